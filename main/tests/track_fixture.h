// A fresh virtual PC with the booster on COM1 and a calibrated S88 timer, the tables of the
// main program emptied, and small helpers to lay out locomotives and turnouts and to read the
// track monitor. Shared by the refresh, locomotive and turnout tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main/config.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/tests/program_state.h"
#include "main/wissel.h"
#include "pc/com.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/speaker.h"
#include "pc/track.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxs881.h"
#include "tracksignal/tests/s88_state.h"

namespace track_test {

constexpr double MS = 1e6;  // virtual nanoseconds per millisecond
constexpr double S = 1e9;

inline double ms(pc::Time t) { return static_cast<double>(t) / MS; }
inline double sec(pc::Time t) { return static_cast<double>(t) / S; }

// One character on the booster line, in milliseconds.
constexpr double CT_DCC = 10.0 * 7 / 115.2;    // 16457 baud 8N1
constexpr double CT_MOT = 8.0 * 3 / 115.2;     // 38400 baud 6N1

// How long ClockS88(x) lasts on this machine, in ms: its steps times the step time of the
// calibrated timer (measured at every reset).
inline double Step_ms = 0.1;
inline double Wait_ms(float x) { return ClockS88_Steps(x) * Step_ms; }

// Empties every table and state the track code keeps, opens the booster and calibrates the
// S88 timer (the count is measured once per test program and reused).
inline void Reset_Track(const std::string& overrides = "") {
  static int32_t calibrated = 0;
  pc::reset_for_test(overrides);
  Reset_Config();  // every setting and table, whatever a test before read or left
  std::memset(Wis_Reset, 0, sizeof Wis_Reset);
  std::memset(Wis_Reset_Delay, 0, sizeof Wis_Reset_Delay);
  Drichting = 0;
  DisSW = 1;  // the panel shown, as at start
  InitWis = 0;
  trein_loop = 0;
  Kortsl = 0;
  Ktijd = 0;
  Kcyclus = 0;
  StopTijd = 0;
  InitBaan = 1;
  InitSpec = 0;
  StopDirection = 0;
  S88_aantal_1 = 2;
  IB_prot = 0;
  IBchar = 0;
  Best_Type = 0;
  XEvent = XEvent2 = 0;
  std::memset(XEvtLok, 0, sizeof XEvtLok);
  std::memset(XEvtTrn, 0, sizeof XEvtTrn);
  std::strcpy(file_write, "trktest.dbf");
  init_Booster_COM(1);
  baud_Booster_COM("N ");
  B_offline();
  Reset_S88_Scan();
  delayC = calibrated;
  calibrated = S88_Init(0);
  pc::Time t0 = pc::now();
  ClockS88(100.0f);
  Step_ms = ms(pc::now() - t0) / ClockS88_Steps(100.0f);
  pc::track_clear();
  pc::speaker_clear();
}

// Appends a locomotive record; returns its number.
inline int16_t Add_Loc(const char* type, int16_t address) {
  int16_t n = ++loc_Max;
  Loc_Record& l = LOC[n];
  std::memset(&l, 0, sizeof l);
  l.index = n;
  l.display = n;
  l.address = address;
  std::memcpy(l.type, type, 3);
  l.type[3] = 0;
  std::memcpy(l.second_type, "   ", 4);
  std::memcpy(l.name, "test              ", 19);
  l.dir = l.dir_wanted = 1;
  l.active = 1;
  l.host_speed = 1;
  return n;
}

// Rebuilds every record and switches the booster on without the redraw of AAN.
inline void Track_On() {
  for (int16_t i = 1; i <= loc_Max; ++i) Booster_Sequence(i);
  B_online();
}

// Packets from index `from` on.
inline std::vector<pc::TrackPacket> Packets(size_t from = 0) {
  const auto& all = pc::track_packets();
  return std::vector<pc::TrackPacket>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                      all.end());
}

inline bool is_dcc(const pc::TrackPacket& p) { return p.protocol == pc::TrackProtocol::dcc; }

// DCC speed packets (instruction 01DCSSSS) of a locomotive address.
inline std::vector<uint8_t> Dcc_Speeds(int address, size_t from = 0) {
  std::vector<uint8_t> out;
  for (const pc::TrackPacket& p : Packets(from)) {
    if (!is_dcc(p) || p.address != address || !p.violation.empty()) continue;
    size_t i = address > 127 ? 2 : 1;
    if (p.bytes.size() > i + 1 && (p.bytes[i] & 0xC0) == 0x40) out.push_back(p.bytes[i]);
  }
  return out;
}

// The speed value that trits 6..9 of a Motorola old-format packet carry.
inline int Mot_Speed(const pc::TrackPacket& p) {
  int v = 0;
  for (int k = 0; k < 4; ++k)
    if (p.bytes.size() == 9 && p.bytes[5 + k] == 1) v |= 1 << k;
  return v;
}

// Modem-control edges of DTR (the booster's power) on the booster port.
struct Edge {
  pc::Time t;
  bool on;
};
inline std::vector<Edge> Dtr_Edges() {
  std::vector<Edge> out;
  pc::Uart* u = pc::com_uart(1);
  if (!u) return out;
  for (const pc::UartModemEvent& e : u->modem_log)
    if (e.output && e.line == pc::MCR_DTR) out.push_back({e.t, e.level});
  return out;
}

// Runs refresh steps until cond holds or the virtual time limit passes.
template <class Cond>
inline bool Run_Until(Cond cond, double seconds) {
  pc::Time end = pc::now() + static_cast<pc::Time>(seconds * S);
  while (pc::now() < end) {
    if (cond()) return true;
    Multi_Protocoll(0);
  }
  return cond();
}

}  // namespace track_test
