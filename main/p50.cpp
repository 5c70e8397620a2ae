// Host detection and P50: the host poll, line-status events, the P50 command table.
//
// Host input never indexes past a table: addresses and module numbers are checked before they
// reach a record, and a record is created only while its table has room. Address 0 changes
// nothing.
#include "main/p50.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/interr.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/spxs881.h"

int16_t IB_prot = 0;
int16_t IBchar = 0;

namespace {

// Polls of an empty ring (each a clock read, at least 10 us) before a wait for the rest of a
// command refreshes the track: the booster must not stay on without a signal while a host
// is slow, and a command that arrives whole never pays for a refresh.
constexpr long kWaitPollsBeforeRefresh = 2000;

bool g_waiting = false;  // a command's bytes are being read: no nested host poll takes them

// A command whose bytes stop coming is given up: meanwhile nothing but the track is served
// (no key, no hand controller, no S88 emergency stop), and a host that pauses this long inside
// a command has lost the conversation anyway.
constexpr double kCommandTimeoutS = 1.0;
double g_command_end = 0;  // seconds on the BIOS clock by which the command must be whole

double clock_s() { return static_cast<double>(biosclock()) / CLK_TCK_DOS; }

bool line_event(int entry) { return entry > 255; }

// "Break Detect" at column 33 of row 25, in the colours of the track state.
void show_break(const char* text) {
  int on = ONLINE();
  textbackground(on ? BLUE : RED);
  textcolor(on ? CYAN : YELLOW);
  gotoxy(1, 25);
  clreol();
  gotoxy(33, 25);
  cputs(text);
}

[[noreturn]] void fatal_p50(int16_t cmd, int16_t second) {
  std::snprintf(txttmp, sizeof txttmp, "%d %d : onbekende Marklin Comp.Int. commando's", cmd,
                second);
  EXIT();
}

int16_t p50_loc(int16_t cmd, int a) {
  int16_t r = Host_Loc(a);
  if (r == 0) return 0;
  int16_t v;
  if (cmd < 16) {
    v = cmd;
    Set_Func(0, 0);
    loc.dir_wanted = 1;  // a light-off command always sets forward first
    loc.dir = 1;
    L_Save();
    Update_LocEvent(r, 0);
    for (int i = 0; i < 10; ++i) Multi_Protocoll(r);
  } else {
    v = static_cast<int16_t>(cmd - 16);
    Set_Func(0, 1);
    if (loc.type[1] == 'B') loc.send_group[0] = 1;
    L_Save();
    Update_LocEvent(r, 0);
    for (int i = 0; i < 5; ++i) Multi_Protocoll(r);
  }
  L_Nummer(r);
  if (v == 15) {
    loc.host_dir_now = 1;
    loc.dir_wanted = static_cast<int16_t>(-loc.dir);
    L_Save();
  } else {
    Set_Speed(r, v == 0 ? 0 : static_cast<int16_t>(v + 1));
  }
  L_Nummer(r);
  Host_Reported();
  return r;
}

int16_t p50_functions(int16_t cmd, int a) {
  int16_t r = Host_Loc(a);
  if (r == 0) return 0;
  loc.send_group[0] = 1;
  loc.send_group[1] = 1;
  int bits = cmd - 64;
  for (int f = 1; f <= 4; ++f) Set_Func(static_cast<int16_t>(f), (bits >> (f - 1)) & 1);
  Host_Reported();
  return r;
}

void p50_turnout(int16_t cmd, int a) {
  int16_t j = a >= 1 ? Zoek_Wissel(static_cast<int16_t>(a), 1, 1) : 0;
  if (j <= 0) return;  // address 0, or the table is full
  wis = WIS[j];
  wis.position = cmd == 33 ? 1 : 0;
  WIS[j] = wis;
  Trnt(static_cast<int16_t>(a), 1, 0);
}

void send_module(int m) {
  uint16_t w = 0;
  if (m >= 1 && m <= S88_WORDS) {
    w = S88bus[m - 1];
    S88bus[m - 1] = 0;
  }
  put_Interr_COM(static_cast<uint8_t>(w >> 8));
  put_Interr_COM(static_cast<uint8_t>(w & 0xFF));
}

}  // namespace

int16_t Host_Loc(int a, bool* created) {
  if (created) *created = false;
  if (a <= 0 || a > HOST_LOC_ADDRESS_MAX) return 0;
  if (L_Adres(static_cast<int16_t>(a), 1) != 0) return loc.index;
  int16_t n = loc.index;
  if (n <= 0) return 0;  // no room
  if (created) *created = true;
  if (a > DCC_SHORT_MAX) {
    std::memcpy(loc.type, "N3\0", 4);
    L_Save();
    LocInfo(n);
    Booster_Sequence(n);
    L_Nummer(n);
  }
  return n;
}

void Host_Reported() {
  loc.host_speed = static_cast<int16_t>((loc.speed + 1) * loc.dir);
  loc.host_funcs = loc.func_bits;
  L_Save();
}

int Wait_Cinterface() {
  bool nested = g_waiting;
  g_waiting = true;
  long polls = 0;
  int entry;
  while ((entry = get_Interr_COM()) < 0) {
    if (clock_s() > g_command_end) break;  // an entry point: the handler runs, time passes
    if (++polls >= kWaitPollsBeforeRefresh) {
      polls = 0;
      if (ONLINE()) Multi_Protocoll(0);
    }
  }
  g_waiting = nested;
  return entry;
}

int16_t Read_Cinterface(int16_t, int16_t n, int16_t* values) {
  for (int i = 0; i < n; ++i) {
    int entry = Wait_Cinterface();
    if (entry < 0 || Interr_Error(entry)) return 1;
    values[i] = static_cast<int16_t>(entry & 0xFF);
  }
  return 0;
}

int16_t Interr_Error(int entry) {
  if (!line_event(entry)) return 0;
  int s = (entry >> 8) & 0xFF;
  int on = ONLINE();
  if (((s & 0x01) && Best_Type != 3 && !on) || (on && IB_prot == 0)) {
    IB_prot = 1;
    baud_Interr_COM(2400);
    br_Detected = 1;
    show_break("Break Detect");
    return 1;
  }
  if (Best_Type == 3) {
    if (on) {
      PwrOn = 0;
      S88readFLG = 0;
      nosound();
      UIT();
    }
    return 1;
  }
  std::snprintf(txttmp, sizeof txttmp, "COMPOORT Status bits %02X (hex) : %s%s%s%s ERROR", s,
                (s & 0x08) ? "framing / " : "", (s & 0x04) ? "parity / " : "",
                (s & 0x02) ? "overrun / " : "", (s & 0x10) ? "break / " : "");
  EXIT();
}

int16_t C_interface() {
  if (g_waiting) return 0;  // the bytes belong to the command being read
  int entry = get_Interr_COM();
  if (entry < 0) return 0;
  Interr_Error(entry);
  int b = entry & 0xFF;
  if (IBchar == 0 || line_event(entry)) {
    InitKopl = 1;
    if (line_event(entry)) return 0;
    if (b == 0xC4) {
      put_Interr_COM(0x00);
      IBchar = 1;
      IB_prot = 2;
      return 0;
    }
    if (b == 'Z') {
      IB_prot = 3;
      IBchar = 1;
    } else if (b == 'x' || b == 'X') {
      IBchar = 1;
      if (IB_prot == 0) IB_prot = 1;
    } else {
      return 0;
    }
  }
  if ((b == 'x' || b == 'X') && IB_prot == 1) IB_prot = 2;
  g_command_end = clock_s() + kCommandTimeoutS;
  if (IB_prot == 1) return P50(static_cast<int16_t>(b), 0);
  if (IB_prot == 2 || IB_prot == 3) return P50x(static_cast<int16_t>(b));
  return 0;
}

// First byte (decimal) | second byte | effect | reply
//   0..15    address  locomotive, light off, speed value = byte          -
//  16..31    address  locomotive, light on, speed value = byte - 16      -
//  32        -        nothing (coils are switched off by the program)    -
//  33, 34    address  turnout to position 1 / 0, switched on             -
//  35..63    address  fatal                                              -
//  64..79    address  F1..F4 := bits 0..3 of byte - 64                   -
//  80..95    address  fatal                                              -
//  96, 97    -        go (track on) / stop (track off)                   -
//  98..128   address  fatal                                              -
// 129..191   -        read modules 1..byte - 128                         2 bytes each
// 192        -        read no module                                     00h 00h
// 193..223   -        read module byte - 192                             2 bytes
// 224..255   -        nothing                                            00h
int16_t P50(int16_t cmd, int16_t arg) {
  bool two_bytes = cmd <= 31 || (cmd >= 33 && cmd <= 95) || (cmd >= 98 && cmd <= 128);
  int a = arg;
  if (two_bytes) {
    if (arg == 0) {
      int entry = Wait_Cinterface();
      if (entry < 0 || Interr_Error(entry)) return 0;
      a = entry & 0xFF;
    }
  } else if (arg != 0) {
    fatal_p50(cmd, arg);  // a one-byte command given a second byte
  }
  if (cmd <= 31) return p50_loc(cmd, a);
  if (cmd == 32) return 0;
  if (cmd == 33 || cmd == 34) {
    p50_turnout(cmd, a);
    return 0;
  }
  if (cmd >= 64 && cmd <= 79) return p50_functions(cmd, a);
  if (cmd == 96) {
    InitKopl = 0;
    nosound();
    RestoreScreen(1, 0, 1, 25);
    return 0;
  }
  if (cmd == 97) {
    RestoreScreen(0, 0, 1, 25);
    return 0;
  }
  if (two_bytes) fatal_p50(cmd, static_cast<int16_t>(a));
  if (cmd >= 129 && cmd <= 191) {
    for (int m = 1; m <= cmd - 128; ++m) {
      send_module(m);
      if (m == 1 || m == 17 || m == 33 || m == 49) Multi_Protocoll(0);
    }
  } else if (cmd == 192) {
    put_Interr_COM(0x00);
    put_Interr_COM(0x00);
  } else if (cmd >= 193 && cmd <= 223) {
    send_module(cmd - 192);
  } else {
    put_Interr_COM(0x00);
  }
  return 0;
}

void P50_Reset() {
  g_waiting = false;
  g_command_end = 0;
}
