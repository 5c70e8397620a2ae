// The tools' booster port: the port chosen from spx-spec.tmp, the acknowledge circuit test,
// the counted byte stream, the fixed service-mode packets and the wait that keeps the track
// alive (H_Wacht in its three variants).
//
// Owns com_Booster (the track signal library's BoosterPort), ACK, ACKcnt, Bplus, the reset and
// page-preset streams, tekst, Loop and LokProg. Called by the service-mode engine, the text UI
// and the programs. Calls the booster port and the translator of the track signal library,
// the exchange-file reader of spx-spec.tmp, the console and the BIOS clock.
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/spxtools.h"

int16_t& com_Booster = BoosterPort;
int16_t ACK = 0;
int16_t ACKcnt = 0;
int16_t Bplus = 0;

uint8_t Reset_Stream[STREAM_SIZE + 1];
int16_t ResetOke = 0;
uint8_t Page_Stream[STREAM_SIZE + 1];
int16_t PageOke = 0;
int16_t SM_Oke = 0;

char tekst[81];
uint16_t Loop = 0;
int16_t LokProg = 0;

namespace {

constexpr uint16_t MSR = 6;
constexpr uint8_t MSR_RI = 0x40;

const uint16_t kComBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// 30 ones, then 0 00000000 0 00000000 0 00000000 1 and 0 01111101 0 00000001 0 01111100 1.
const char kResetBits[] = "1111111111111111111111111111110000000000000000000000000001";
const char kPageBits[] = "1111111111111111111111111111110011111010000000010011111001";
static_assert(sizeof kResetBits == 59 && sizeof kPageBits == 59);

bool ri_active() { return (inportb(static_cast<uint16_t>(com_Booster + MSR)) & MSR_RI) != 0; }

int16_t translate(const char* bits, uint8_t* out) {
  return translateBitstream2Packetstream_(bits, out, TOOL_BITS, TOOL_CHARS);
}

double seconds() { return static_cast<double>(biosclock()) / CLK_TCK_DOS; }

// The typing animation of H_Wacht B: one more character of tekst on the window's last row.
void animation_step() {
  ++Loop;
  int k = Loop % 66;
  size_t n = std::strlen(tekst);
  gotoxy(k + 3, W_bottom - W_top);
  textcolor(YELLOW);
  textbackground(BLUE);
  putch(static_cast<size_t>(k) < n ? static_cast<unsigned char>(tekst[k]) : ' ');
  if (k < 65) {
    textbackground(CYAN);
    putch(219);
  }
}

// One pass of H_Wacht C: the slots of loc tagged 'N', back to back.
void send_slots() {
  for (const Send_Slot& s : loc.slot) {
    if (s.tag != 'N') continue;
    int n = s.length < 0 ? -s.length : s.length;
    if (n > SLOT_DATA) n = SLOT_DATA;
    for (int i = 0; i < n; ++i) B_putch(s.data[i]);
    ClockS88(2.0f);
  }
}

}  // namespace

int16_t Booster_From_Spec() {
  Spec_Tmp spec;
  com_Booster = 0x3F8;
  if (Read_SpecTmp(&spec) == 1 && spec.booster_com >= 1 && spec.booster_com <= 4)
    com_Booster = static_cast<int16_t>(kComBase[spec.booster_com - 1]);
  return com_Booster;
}

int16_t ACK_Circuit() {
  ACK = ri_active() ? 1 : 0;
  return ACK;
}

int16_t send_stream(const uint8_t* bytes, int16_t count_ack) {
  B_Init("N1 ");
  if (count_ack) ACKcnt = 0;
  for (const uint8_t* p = bytes; *p; ++p) {
    B_putch(*p);
    if (count_ack && !ri_active()) ++ACKcnt;
  }
  return count_ack && ACKcnt > 4 ? 1 : 0;
}

int16_t sm_init() {
  std::memset(Reset_Stream, 0, sizeof Reset_Stream);
  std::memset(Page_Stream, 0, sizeof Page_Stream);
  ResetOke = translate(kResetBits, Reset_Stream);
  IdleOke = translate(Tool_Idle_Bits, Idle_Stream);
  PageOke = translate(kPageBits, Page_Stream);
  SM_Oke = 1;
  return PageOke;
}

void H_Wacht(int16_t ms) {
  if (ms == 0) return;
  double end = ms / 1000.0 + seconds();
  while (seconds() < end && !kbhit()) {
    if (Tool_Choices.wait == 'C' && LokProg == 1)
      send_slots();
    else
      DCC_Idle();
  }
  if (Tool_Choices.wait == 'B' && tekst[0]) animation_step();
  textbackground(CYAN);
}
