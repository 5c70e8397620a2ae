// Booster port. Owns BoosterPort, act_DLAB, act_LCR, online, PRG and the frame table.
//
// Called by the DCC and Motorola encoders (frames and characters), the refresh (power, short
// circuit) and start-up (opening). Uses only port I/O and the BIOS data area (pc/dos.h); its
// fatal errors go through the linking program's EXIT (tracksignal/program.h).
#include "tracksignal/booster.h"

#include <cstdio>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/program.h"

int16_t BoosterPort = 0;
int16_t act_DLAB = 0;
int16_t act_LCR = 0;
int16_t online = 0;
int16_t PRG = 0;

// UART registers, offsets from the base.
constexpr uint16_t THR = 0;   // also divisor latch low
constexpr uint16_t IER = 1;   // also divisor latch high
constexpr uint16_t LCR = 3;
constexpr uint16_t MCR = 4;
constexpr uint16_t LSR = 5;
constexpr uint16_t MSR = 6;
constexpr uint8_t LCR_DLAB = 0x80;
constexpr uint8_t LSR_THRE = 0x20;
constexpr uint8_t LSR_TEMT = 0x40;
constexpr uint8_t MSR_DSR = 0x20;

// clang-format off
const Booster_Frame Booster_Frames[BOOSTER_FRAMES] = {
  /* 0 */ {'N', nullptr, '+', 6, 0x03},  // DCC 19200 baud 8N1
  /* 1 */ {'N', nullptr, 0,   7, 0x03},  // DCC 16457 baud 8N1
  /* 2 */ {'M', "ON5X",  0,   3, 0x01},  // Motorola locomotives 38400 baud 6N1
  /* 3 */ {'M', nullptr, '-', 3, 0x01},  // Motorola accessory rate, one character per trit
  /* 4 */ {'M', nullptr, 0,   1, 0x1F},  // Motorola accessory rate 115200 baud 8E2
};
// clang-format on
static_assert(sizeof Booster_Frames / sizeof Booster_Frames[0] == BOOSTER_FRAMES);

static uint16_t port(uint16_t offset) { return static_cast<uint16_t>(BoosterPort + offset); }

static void wait_thre() {
  while ((inportb(port(LSR)) & LSR_THRE) == 0) {
  }
}

// A frame change waits for the last character to leave the shift register as well: the callers'
// 1 ms gap takes no time on a PC without a parallel port (the S88 timer is not calibrated), and
// a character whose frame changes under it reaches the track as another waveform.
static void wait_temt() {
  while ((inportb(port(LSR)) & LSR_TEMT) == 0) {
  }
}

static bool companion() { return Program_Form != FORM_MAIN; }

// The opening of both forms; mcr is the modem control it leaves.
static int16_t open_port(int16_t n, uint8_t mcr) {
  BoosterPort = (n >= 1 && n <= 4) ? peek(0x40, static_cast<uint16_t>(2 * (n - 1))) : 0;
  // Without a UART every wait for the holding register would read an unmapped port; refuse
  // to start instead of driving nothing.
  if (BoosterPort == 0) {
    std::snprintf(txttmp, sizeof txttmp, "no booster port");
    EXIT();
  }
  (void)inportb(port(MSR));
  outportb(port(LCR), LCR_DLAB);
  outportb(port(THR), 7);
  outportb(port(IER), 0);
  outportb(port(LCR), 0x03);
  outportb(port(IER), 0x0D);
  (void)inportb(port(THR));
  (void)inportb(port(LSR));
  outportb(port(MCR), mcr);
  return BoosterPort;
}

int16_t init_Booster_COM(int16_t n) { return open_port(n, MCR_BOOSTER_PRG); }

int16_t init_Booster_COM_Off(int16_t n) {
  open_port(n, companion() ? MCR_TOOL_OFF : MCR_BOOSTER_OFF);
  online = 0;
  PRG = 0;
  return BoosterPort;
}

const Booster_Frame* Booster_Frame_Of(const char* mode) {
  char proto = mode[0];
  char kind = proto ? mode[1] : 0;
  char modifier = kind ? mode[2] : 0;
  for (const Booster_Frame& f : Booster_Frames) {
    if (f.proto != proto) continue;
    if (f.kinds) {
      bool in = false;
      for (const char* k = f.kinds; *k; ++k) in = in || (*k == kind && kind != 0);
      if (!in) continue;
    }
    if (f.modifier && f.modifier != modifier) continue;
    return &f;
  }
  return nullptr;
}

static void write_frame(const Booster_Frame& f) {
  outportb(port(LCR), LCR_DLAB);
  outportb(port(THR), f.divisor);
  outportb(port(IER), 0);
  outportb(port(LCR), f.lcr);
}

void baud_Booster_COM(const char* mode) {
  wait_temt();
  const Booster_Frame* f = Booster_Frame_Of(mode);
  if (!f) {
    std::snprintf(txttmp, sizeof txttmp, "Error : baud_Booster_COM(%s) ", mode);
    gotoxy(1, 20);
    cputs(txttmp);
    EXIT();
  }
  act_DLAB = f->divisor;
  act_LCR = f->lcr;
  write_frame(*f);
}

void B_Init(const char* mode) {
  wait_thre();
  const Booster_Frame* f = Booster_Frame_Of(mode);
  if (!f) {
    std::snprintf(txttmp, sizeof txttmp, "Error : B_init(%.200s)", mode);
    EXIT();
  }
  write_frame(*f);
}

void put_Booster_COM(uint8_t c) {
  wait_thre();
  outportb(port(THR), c);
}

int16_t B_status() { return inportb(port(MSR)) & MSR_DSR; }

void B_online() {
  online = 1;
  if (companion()) {
    PRG = 0;
    outportb(port(MCR), MCR_TOOL_MAIN);
    return;
  }
  outportb(port(MCR), PRG ? MCR_BOOSTER_PRG : MCR_BOOSTER_MAIN);
}

void B_offline() {
  online = 0;
  outportb(port(MCR), companion() ? MCR_TOOL_OFF : MCR_BOOSTER_OFF);
  PRG = 0;
}

void B_offline_When_Sent() {
  wait_temt();
  B_offline();
}

void PRG_on() {
  outportb(port(MCR), companion() ? MCR_TOOL_PRG : MCR_BOOSTER_PRG);
  PRG = 1;
  online = 1;
}

int16_t ONLINE() { return online; }
