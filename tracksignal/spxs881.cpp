// S88 bus and calibrated timer. Owns the S88 arrays, the scan state, the debounce counters,
// MsecLoop, ClockFreq and the delay count. Called by every module that waits or reads
// contacts; calls the parallel port (dos.h), the console, Insert, and reads the settings and
// the host state that the linking program provides.
#include "tracksignal/spxs881.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"

uint16_t S88bus[S88_WORDS];
uint16_t S88IBXset[S88_WORDS];
uint16_t S88IBX[S88_WORDS];
uint16_t S88IBXchanged[S88_WORDS];
uint16_t S88Spec[S88_WORDS];
uint16_t S88SpecChanged[S88_WORDS];

uint16_t S88_1_contact = 0;
uint16_t S88_2_contact = 0;
int16_t Module_1 = 0;
int16_t Module_2 = 0;
int16_t Contact = 0;
uint16_t Mask = 0x8000;
int16_t Aantal_1 = 16;
int16_t ContactState_1 = 0;
int16_t ContactState_2 = 0;
uint16_t S88Count[S88_MAX_MODULES * 16];
int16_t Steller = 0;

uint16_t MsecLoop = 0;
int16_t ClockFreq = 10;
int32_t S88_delay = 1;
uint16_t S88_port = 0;

namespace {

constexpr int kCountSteps = 20000;
// The BIOS tick rate exactly (the C library's CLK_TCK of 18.2 is its rounded value, which
// would make the measured rate and every wait 0.04 % short).
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

bool companion() { return Program_Form != FORM_MAIN; }

// S88_Init found no parallel port (main form): the waits use the platform's delay.
bool g_no_port = false;

// The companion programs clock the primary chain over 16 modules whatever it holds, the
// secondary over S88_aantal_sec; they store the primary's words below S88_aantal_1 and the
// secondary's from there on, never past the array.
constexpr int kToolPrimary = 16;

int tool_secondary() {
  if (S88_aantal_sec <= 0) return 0;
  return S88_aantal_sec > S88_WORDS ? S88_WORDS : S88_aantal_sec;
}

void store_bit(int word, int16_t state) {
  if (word < 0 || word >= S88_WORDS) return;
  if (state)
    S88bus[word] |= Mask;
  else
    S88bus[word] = static_cast<uint16_t>(S88bus[word] & ~Mask);
}

// The module counts as clocked: at least one primary module, both chains together at most 31,
// whatever the settings say.
int primary_modules() {
  if (Aantal_1 < 1) return 1;
  return Aantal_1 > S88_MAX_MODULES ? S88_MAX_MODULES : Aantal_1;
}

int secondary_modules(int primary) {
  int n = S88_aantal_sec;
  if (n < 0) return 0;
  return n > S88_MAX_MODULES - primary ? S88_MAX_MODULES - primary : n;
}

void put(uint8_t v) {
  outportb(S88_port, v);
  S88_Wait();
}

// Levels, not edges: a counter at the top with the bit clear sets it, a counter at 0 with the
// bit set clears it, so a bit cleared by S88_Init comes back at the next read.
void debounce(int module, int16_t state) {
  uint16_t& count = S88Count[module * 16 + Contact];
  int full = S88n_count + 1;
  if (state) {
    if (count < full) ++count;
    if (count >= full && !(S88bus[module] & Mask)) {
      S88bus[module] |= Mask;
      S88IBXset[module] |= Mask;
    }
  } else {
    if (count > 0) --count;
    if (count == 0 && (S88bus[module] & Mask)) {
      S88bus[module] = static_cast<uint16_t>(S88bus[module] & ~Mask);
      S88IBXset[module] |= Mask;
    }
  }
}

// The module's last contact was read: report its scan to the S88 specials and, when a P50X
// host has read the previous report, latch a new one.
void module_done(int module) {
  S88Spec[module] |= S88bus[module];
  S88SpecChanged[module] = 1;
  if (IB_prot >= 2 && S88IBXset[module] != 0 && S88IBXchanged[module] == 0) {
    S88IBXset[module] = 0;
    S88IBX[module] = S88bus[module];
    S88IBXchanged[module] = 1;
    XEvent |= 0x04;
  } else if (!(XEvent & 0x04) && S88IBXchanged[module] == 1) {
    XEvent |= 0x04;
  }
}

void clock_step() {
  int n1 = companion() ? kToolPrimary : primary_modules();
  int n2 = companion() ? tool_secondary() : secondary_modules(n1);

  if (++S88_1_contact >= n1 * 16) S88_1_contact = 0;
  Module_1 = static_cast<int16_t>(S88_1_contact / 16);
  Contact = static_cast<int16_t>(S88_1_contact % 16);
  Mask = static_cast<uint16_t>(0x8000 >> Contact);
  if (n2 > 0) {
    if (++S88_2_contact >= n2 * 16) S88_2_contact = 0;
    Module_2 = static_cast<int16_t>(S88_2_contact / 16);
  }

  bool secondary_longer = n2 > 0 && n2 >= n1;
  if ((secondary_longer ? Module_2 : Module_1) == 0 && Contact == 0) ++Steller;

  // At a chain's start: LOAD, LOAD with CLOCK, RESET, idle; elsewhere CLOCK, idle.
  bool start1 = S88_1_contact == 0;
  bool start2 = n2 > 0 && S88_2_contact == 0;
  if (start1 || start2) {
    uint8_t ld = static_cast<uint8_t>((start1 ? S88_LD1 : 0) | (start2 ? S88_LD2 : 0));
    uint8_t rst = static_cast<uint8_t>((start1 ? S88_RST1 : 0) | (start2 ? S88_RST2 : 0));
    put(static_cast<uint8_t>(S88_IDLE | ld));
    put(static_cast<uint8_t>(S88_IDLE | ld | S88_CLK));
    put(static_cast<uint8_t>(S88_IDLE | rst));
    put(S88_IDLE);
  } else {
    put(S88_IDLE | S88_CLK);
    put(S88_IDLE);
  }

  uint8_t status = inportb(static_cast<uint16_t>(S88_port + 1));
  ContactState_1 = (status & 0x80) ? 0 : 1;
  ContactState_2 = (status & 0x20) ? 1 : 0;

  if (companion()) {
    // no debounce, no reports: the read is the contact
    if (Module_1 < S88_aantal_1) store_bit(Module_1, ContactState_1);
    if (n2 > 0) store_bit(S88_aantal_1 + Module_2, ContactState_2);
    return;
  }
  debounce(Module_1, ContactState_1);
  if (n2 > 0) debounce(n1 + Module_2, ContactState_2);

  if (Contact == 15) {
    module_done(Module_1);
    if (n2 > 0) module_done(n1 + Module_2);
  }
}

}  // namespace

void S88_Wait() {
  // The calibrated busy loop of two words exchanged in memory; the virtual PC charges its
  // iterations in one go, so a wait costs the host no more than one call.
  pc::spin(S88_delay);
}

int32_t ClockS88_Steps(float ms) {
  if (MsecLoop == 0) return 0;
  // Rounded up, so a wait is never shorter than asked; what lies within 1e-4 of a step count
  // is the float's own error (4.2 ms is held as 4.19999981).
  double steps = std::ceil(MsecLoop * static_cast<double>(ms) - 1e-4);
  if (steps <= 0) return 0;
  return steps >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(steps);
}

void ClockS88(float ms) {
  if (MsecLoop == 0 && g_no_port) {
    // No S88 interface to clock: the gaps between packets (the Motorola repeat's pause, the
    // settling after a frame change) still take their time, rounded up to whole ms.
    double whole = std::ceil(static_cast<double>(ms) - 1e-4);
    if (whole > 0) delay(whole >= 60000 ? 60000u : static_cast<unsigned>(whole));
    return;
  }
  int32_t steps = ClockS88_Steps(ms);
  for (int32_t i = 0; i < steps; ++i) clock_step();
}

int16_t CountLoop() {
  // The count starts on a tick's edge, so the ticks counted never exceed the time the steps
  // took, and the rate is rounded up: together a calibrated wait is never shorter than asked.
  long edge = biosclock();
  long start;
  do {
    start = biosclock();
  } while (start == edge);
  for (int i = 0; i < kCountSteps; ++i) {
    put(S88_IDLE | S88_CLK);
    put(S88_IDLE);
    inportb(static_cast<uint16_t>(S88_port + 1));
  }
  long ticks = biosclock() - start;
  // Less than a tick: faster than any target, so the calibration goes on doubling.
  if (ticks <= 0) return INT16_MAX;
  double per_ms = std::ceil(kCountSteps / (ticks * 1000.0 / kTicksPerSecond));
  return per_ms >= INT16_MAX ? INT16_MAX : static_cast<int16_t>(per_ms);
}

int32_t S88_Calibrate(int16_t row) {
  if (S88_port == 0) S88_port = static_cast<uint16_t>(peek(0x40, 8));
  outportb(static_cast<uint16_t>(S88_port + 2), 0);
  PRT(row);
  if (companion() && delayC < 0) {
    // a negative count is the companions' way of asking for another clock rate
    ClockFreq = static_cast<int16_t>(delayC < -INT16_MAX ? INT16_MAX : -delayC);
    delayC = 0;
  }
  if (delayC != 0) {
    S88_delay = delayC < 1 ? 1 : (delayC > S88_DELAY_MAX ? S88_DELAY_MAX : delayC);
    MsecLoop = static_cast<uint16_t>(CountLoop());
  } else {
    if (ClockFreq <= 0) ClockFreq = DefClockFreq;
    if (!companion()) {
      char text[80];
      std::snprintf(text, sizeof text, "Calibreer S88LPT-klokfrequentie op %d kHz.", ClockFreq);
      Insert(text);
      textbackground(4);
      textcolor(0x8E);
    }

    // Double the count until a step is slow enough; the first measurement is also the
    // first prev, so a key that is already waiting leaves nothing to correct.
    S88_delay = 1;
    MsecLoop = static_cast<uint16_t>(CountLoop());
    PRT(row);
    int prev = MsecLoop;
    bool capped = false;
    while (MsecLoop > ClockFreq && !kbhit()) {
      if (S88_delay >= S88_DELAY_MAX) {
        capped = true;  // the machine is too fast for the count: keep the rate measured
        break;
      }
      S88_delay = S88_delay * 2 > S88_DELAY_MAX ? S88_DELAY_MAX : S88_delay * 2;
      prev = MsecLoop;
      MsecLoop = static_cast<uint16_t>(CountLoop());
      PRT(row);
    }

    // Interpolate between the last two counts.
    int now = MsecLoop;
    if (!capped && now != ClockFreq && now != prev) {
      double f = 1.0 - (ClockFreq - now) / ((prev - now) * 2.0);
      double count = f * S88_delay;
      if (count < 1) count = 1;
      if (count > S88_DELAY_MAX) count = S88_DELAY_MAX;
      S88_delay = static_cast<int32_t>(count);
      MsecLoop = static_cast<uint16_t>(CountLoop());
    }
  }
  if (!companion()) {
    // the main program keeps the rate it reached as its target
    textcolor(14);
    ClockFreq = static_cast<int16_t>(MsecLoop);
  }
  PRT(row);
  return S88_delay;
}

int16_t S88_Init(int16_t row) {
  S88_port = static_cast<uint16_t>(peek(0x40, 8));
  g_no_port = S88_port == 0 && !companion();
  if (S88_port == 0 && companion()) {
    MsecLoop = 0;
    PRT(row);
    return 3;
  }
  if (companion()) {
    int32_t count = S88_Calibrate(row);
    put(S88_IDLE | S88_RST1 | S88_RST2);
    put(S88_IDLE);
    return static_cast<int16_t>(count);
  }
  if (S88_port == 0) {
    MsecLoop = 0;
    if (row > 0) {
      gotoxy(5, row);
      cprintf("System BIOS reports 'no parallelports'");
    }
    return 3;
  }
  int32_t count = S88_Calibrate(row);
  std::memset(S88bus, 0, sizeof S88bus);
  std::memset(S88IBX, 0, sizeof S88IBX);
  std::memset(S88IBXset, 0, sizeof S88IBXset);
  std::memset(S88IBXchanged, 0, sizeof S88IBXchanged);
  put(S88_IDLE | S88_RST1 | S88_RST2);
  put(S88_IDLE);
  if (S88_aantal_1 != 0)
    Aantal_1 = S88_aantal_1 < 1 ? 1
               : (S88_aantal_1 > S88_MAX_MODULES ? S88_MAX_MODULES : S88_aantal_1);
  return static_cast<int16_t>(count);
}

void PRT(int16_t row) {
  if (row <= 0) return;
  if (companion()) {
    gotoxy(24, row);
    cputs("S88 klokfrequentie: ");
    if (MsecLoop == 0)
      cputs(" ? kHz.");
    else
      cprintf("%2d kHz. ", MsecLoop);
    return;
  }
  gotoxy(18, row);
  if (MsecLoop == 0)
    cprintf(" ? ");
  else
    cprintf(" %d ", MsecLoop);
}

void prtword(int16_t group, uint16_t w) {
  for (int n = 1; n <= 16; ++n) {
    if (companion()) textbackground(group >= 1 && n >= group && n < group + 4 ? RED : CYAN);
    if (w & (0x8000 >> (n - 1)))
      cprintf("%d", n % 10);
    else
      putch(250);
  }
}
