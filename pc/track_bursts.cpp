// The track monitor's bursts and the track log (SPX_TRACK_LOG).
//
// Owns the grouping state of each track port, the closed bursts and the log file. Called by
// the receivers (track.cpp, track_motorola.cpp) with each settled packet and the time before
// which nothing can start any more, by the booster and the speaker with their changes, by
// com.cpp when the ports open and close and by the runner before it starts a program; tests
// read the bursts through track.h.
//
// A burst is written when it closes, stamped with its start; a booster or speaker change with
// its own time. So that the log stays in time order, a line is held until nothing can come
// any more with an earlier time: no open burst, no send still taking shape and no packet
// under way on any track port started before it.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "pc/machine.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

constexpr Time kSilence = 20 * kNsPerMs;
constexpr int kSendMax = 8;

struct Unit {
  TrackPacket p;    // a DCC packet, or the first copy of a Motorola pair
  Time end;
  Time pause;       // Motorola pair: before its repeat
  Time before;      // end of the port's unit before it (kTrackNone: none)
  std::string violation;
};

struct PortBursts {
  bool open = false;
  TrackBurst b;
  std::vector<Unit> send;    // the open burst's send
  std::vector<Unit> tail;    // the send under way
  std::deque<Unit> pending;  // the next burst's first packets, its send not yet known
  Time last_end = kTrackNone;
  Time quiet = kTrackNone;   // nothing can start before this (kTrackNone: no port)
};

PortBursts g_ports[5];
std::vector<TrackBurst> g_bursts;
std::multimap<Time, std::string> g_lines;  // waiting to be written, by time
std::FILE* g_log = nullptr;

Time ns_min(Time a, Time b) { return a < b ? a : b; }
unsigned long long us(Time t) { return (t + kNsPerUs / 2) / kNsPerUs; }

TrackPowerState power_of(const TrackPacket& p) {
  if (!p.powered) return TrackPowerState::off;
  return p.programming ? TrackPowerState::programming : TrackPowerState::main;
}

bool is_accessory(const TrackPacket& p) {
  if (p.protocol == TrackProtocol::motorola) return p.bit_us == 104;
  return !p.bytes.empty() && p.bytes[0] >= 0x80 && p.bytes[0] <= 0xBF;
}

// Packets of one burst (of one port): same protocol, rate and power, nothing broken, no
// silence between.
bool same_line(const Unit& first, const Unit& u) {
  const TrackPacket &a = first.p, &b = u.p;
  return u.violation.empty() && first.violation.empty() && a.protocol == b.protocol &&
         a.bit_us == b.bit_us && power_of(a) == power_of(b) && u.before != kTrackNone &&
         b.start - u.before <= kSilence;
}

// Packets of one send: to the same decoder as well.
bool joins(const Unit& first, const Unit& u) {
  return same_line(first, u) && first.p.address >= 0 && first.p.address == u.p.address &&
         is_accessory(first.p) == is_accessory(u.p);
}

bool same_packet(const Unit& a, const Unit& b) { return a.p.bytes == b.p.bytes; }

// ---- decoding a send ----

void decode_motorola(TrackBurst& b) {
  if (b.send.empty() || b.send[0].size() != 9) return;
  if (!b.accessory) {
    for (const std::vector<uint8_t>& t : b.send) {
      MotorolaLoco r = motorola_loco(t);
      if (t == b.send[0]) {
        b.f0 = r.f0;
        b.speed = r.speed == 0 ? 0 : r.speed == 1 ? kTrackDirectionChange : r.speed - 1;
        b.format = 0;
        b.dir = 0;
      }
      if (r.new_format) b.format = 1;
      if (r.dir) b.dir = r.dir;
      if (r.function >= 0) b.f[r.function] = r.on ? 1 : 0;
    }
    return;
  }
  const std::vector<uint8_t>& t = b.send[0];
  for (int i = 5; i < 9; ++i)
    if (t[i] > 1) return;
  if (t[4] == 1) {
    for (int k = 0; k < 4; ++k) b.f[k] = t[8 - k];  // trits 6-9 are F4..F1
  } else if (t[4] == 0 && b.address >= 1) {
    b.output = (b.address - 1) * 4 + (t[6] | t[7] << 1) + 1;
    b.position = t[5];
    b.coil = t[8];
  }
}

void decode_dcc(TrackBurst& b) {
  if (b.send.empty() || b.address < 0) return;
  const std::vector<uint8_t>& first = b.send[0];
  if (b.accessory) {
    if (first.size() != 3 || b.address < 1) return;  // a CV write on the main, a broadcast
    b.output = (b.address - 1) * 4 + ((first[1] >> 1) & 0x03) + 1;
    b.position = first[1] & 0x01;
    b.coil = (first[1] >> 3) & 0x01;
    return;
  }
  int address = 0, i = 0;
  if (!dcc_loco_address(first, &address, &i) || address > kDccAddressMax) return;
  int steps = machine()->dcc[address].steps == 14 ? 14 : 28;
  b.format = steps;
  for (const std::vector<uint8_t>& p : b.send) {
    if (!dcc_loco_address(p, &address, &i)) continue;
    uint8_t ins = p[static_cast<size_t>(i)];
    if ((ins & 0xC0) == 0x40) {
      int code = dcc_speed_code(ins, steps);
      b.speed = code == 0 ? 0 : code == 1 ? kTrackEmergencyStop : code - 1;
      b.dir = ins & 0x20 ? 1 : -1;
      if (steps == 14) b.f0 = (ins >> 4) & 1;
    } else if ((ins & 0xE0) == 0x80) {
      for (int k = 0; k < 4; ++k) b.f[k] = (ins >> k) & 1;
      if (steps == 28) b.f0 = (ins >> 4) & 1;
    }
  }
}

// ---- the log ----

std::string pair_text(Time lo, Time hi) {
  if (lo == kTrackNone) return "-";
  return std::to_string(us(lo)) + ".." + std::to_string(us(hi));
}

std::string field(int v) { return v == kTrackUnknown ? "-" : std::to_string(v); }

const char* power_word(TrackPowerState p) {
  return p == TrackPowerState::off ? "off" : p == TrackPowerState::main ? "main" : "prog";
}

// The moment before which every line may be written: nothing earlier can come any more.
Time horizon() {
  Time h = kTrackNone;
  for (const PortBursts& s : g_ports) {
    h = ns_min(h, s.quiet);
    if (s.open) h = ns_min(h, s.b.start);
    if (!s.pending.empty()) h = ns_min(h, s.pending.front().p.start);
  }
  return h;
}

void write_due(Time before) {
  while (!g_lines.empty() && (before == kTrackNone || g_lines.begin()->first < before)) {
    if (g_log) std::fprintf(g_log, "%s\n", g_lines.begin()->second.c_str());
    g_lines.erase(g_lines.begin());
  }
  if (g_log) std::fflush(g_log);
}

void queue_line(Time t, std::string text) {
  if (!g_log) return;
  g_lines.emplace(t, std::move(text));
}

// ---- grouping ----

void add_times(TrackBurst& b, const std::vector<Unit>& send) {
  for (const Unit& u : send) {
    if (u.pause == kTrackNone) continue;
    b.pause_min = b.pause_min == kTrackNone ? u.pause : std::min(b.pause_min, u.pause);
    b.pause_max = b.pause_max == kTrackNone ? u.pause : std::max(b.pause_max, u.pause);
  }
}

// The list is for tests and diagnosis; a long run keeps the newest.
constexpr size_t kBurstsMax = 1 << 14;

void close_burst(PortBursts& s) {
  s.open = false;
  if (g_bursts.size() >= kBurstsMax)
    g_bursts.erase(g_bursts.begin(), g_bursts.begin() + kBurstsMax / 2);
  g_bursts.push_back(s.b);
  queue_line(s.b.start, track_burst_line(s.b));
}

void feed(PortBursts& s, const Unit& u);

// Opens a burst of the first k pending packets as its send.
void open_burst(PortBursts& s, size_t k) {
  s.send.assign(s.pending.begin(), s.pending.begin() + static_cast<long>(k));
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(k));
  const Unit& first = s.send.front();
  TrackBurst& b = s.b;
  b = TrackBurst{};
  b.com = first.p.com;
  b.start = first.p.start;
  b.end = s.send.back().end;
  b.power = power_of(first.p);
  b.protocol = first.p.protocol;
  b.bit_us = first.p.bit_us;
  b.address = first.p.address;
  b.accessory = is_accessory(first.p);
  for (const Unit& u : s.send) b.send.push_back(u.p.bytes);
  b.count = 1;
  b.format = b.f0 = b.speed = b.output = b.position = b.coil = kTrackUnknown;
  b.dir = 0;
  for (int& f : b.f) f = kTrackUnknown;
  b.pause_min = b.pause_max = b.gap_min = b.gap_max = kTrackNone;
  add_times(b, s.send);
  b.silence = first.before == kTrackNone ? kTrackNone : first.p.start - first.before;
  b.violation = first.violation;
  if (b.violation.empty()) {
    if (b.protocol == TrackProtocol::motorola)
      decode_motorola(b);
    else
      decode_dcc(b);
  }
  s.open = true;
  s.tail.clear();
  std::deque<Unit> rest;
  rest.swap(s.pending);
  if (!b.violation.empty()) close_burst(s);
  for (const Unit& u : rest) feed(s, u);
}

// Opens what the pending packets decide: the send up to the first packet's recurrence, or
// that packet alone; waits while it is open.
void discover(PortBursts& s, bool force) {
  while (!s.open && !s.pending.empty()) {
    const Unit& u0 = s.pending.front();
    size_t k = 0;
    if (!u0.violation.empty() || u0.p.address < 0) k = 1;
    for (size_t i = 1; k == 0 && i < s.pending.size(); ++i) {
      const Unit& u = s.pending[i];
      if (!joins(u0, u))
        k = 1;
      else if (same_packet(u0, u))
        k = i;
      else if (i == kSendMax)
        k = 1;
    }
    if (k == 0 && !force) return;
    open_burst(s, k == 0 ? 1 : k);
  }
}

void feed(PortBursts& s, const Unit& u) {
  if (s.open) {
    if (same_line(s.send.front(), u) && same_packet(u, s.send[s.tail.size()])) {
      s.tail.push_back(u);
      if (s.tail.size() == s.send.size()) {
        TrackBurst& b = s.b;
        Time gap = s.tail.front().p.start - b.end;
        b.gap_min = b.gap_min == kTrackNone ? gap : std::min(b.gap_min, gap);
        b.gap_max = b.gap_max == kTrackNone ? gap : std::max(b.gap_max, gap);
        add_times(b, s.tail);
        b.end = s.tail.back().end;
        ++b.count;
        s.tail.clear();
      }
      return;
    }
    close_burst(s);
    std::vector<Unit> back;
    back.swap(s.tail);
    back.push_back(u);
    for (const Unit& x : back) feed(s, x);
    return;
  }
  s.pending.push_back(u);
  discover(s, false);
}

// Everything of the port closes: after a silence, or at its end.
void close_all(PortBursts& s) {
  for (;;) {
    if (s.open) {
      close_burst(s);
      std::vector<Unit> back;
      back.swap(s.tail);
      s.pending.insert(s.pending.begin(), back.begin(), back.end());
    }
    if (s.pending.empty()) return;
    discover(s, true);
  }
}

}  // namespace

// ---- from the receivers ----

void bursts_unit(const TrackPacket& first, Time end, Time pause, const std::string& violation) {
  if (first.com < 1 || first.com > 4) return;
  PortBursts& s = g_ports[first.com];
  Unit u{first, end, pause, s.last_end, violation};
  s.last_end = end;
  feed(s, u);
}

void bursts_quiet(int com, Time t) {
  if (com < 1 || com > 4) return;
  PortBursts& s = g_ports[com];
  s.quiet = t;
  if (s.last_end != kTrackNone && t > s.last_end && t - s.last_end > kSilence &&
      (s.open || !s.pending.empty()))
    close_all(s);
  if (!g_lines.empty() && g_lines.begin()->first < t) write_due(horizon());
}

void bursts_close(int com) {
  if (com < 1 || com > 4) return;
  close_all(g_ports[com]);
  g_ports[com].quiet = kTrackNone;
  write_due(horizon());
}

void bursts_booster(int com, Time t, TrackPower now) {
  TrackPowerState p = !now.powered      ? TrackPowerState::off
                      : now.programming ? TrackPowerState::programming
                                        : TrackPowerState::main;
  queue_line(t, std::to_string(us(t)) + " COM" + std::to_string(com) + " booster " + power_word(p));
}

void track_log_speaker(Time t, unsigned hz) {
  queue_line(t, std::to_string(us(t)) + " speaker " + std::to_string(hz));
  write_due(horizon());
}

void track_log_open() {
  std::string path = setting("SPX_TRACK_LOG");
  if (path.empty() || g_log) return;
  // appended: every program of the working directory writes its own stretch of time
  g_log = std::fopen(path.c_str(), "ae");
  if (!g_log) fatal("SPX_TRACK_LOG=" + path + ": cannot open the file for writing");
}

void track_log_flush() { write_due(horizon()); }

void track_log_end() {
  for (int com = 1; com <= 4; ++com) close_all(g_ports[com]);
  write_due(kTrackNone);
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

void bursts_clear() {
  for (PortBursts& s : g_ports) {
    Time quiet = s.quiet;
    s = PortBursts{};
    s.quiet = quiet;
  }
  g_bursts.clear();
}

void bursts_reset() {
  for (PortBursts& s : g_ports) s = PortBursts{};
  g_bursts.clear();
  g_lines.clear();
}

const std::vector<TrackBurst>& track_bursts() {
  track_sync();
  return g_bursts;
}

std::string track_burst_line(const TrackBurst& b) {
  std::string s = std::to_string(us(b.start)) + " COM" + std::to_string(b.com) + " burst " +
                  power_word(b.power) + (b.protocol == TrackProtocol::dcc ? " dcc " : " mm ") +
                  std::to_string(b.bit_us) + " " + (b.address < 0 ? "-" : std::to_string(b.address));
  s += " count=" + std::to_string(b.count) + " end=" + std::to_string(us(b.end));
  bool dcc = b.protocol == TrackProtocol::dcc;
  s += " format=" + (b.format == kTrackUnknown ? std::string("-")
                     : dcc                     ? std::to_string(b.format)
                     : b.format                ? std::string("new")
                                               : std::string("old"));
  s += " f0=" + field(b.f0);
  s += " speed=" + (b.speed == kTrackEmergencyStop      ? std::string("estop")
                    : b.speed == kTrackDirectionChange ? std::string("change")
                                                       : field(b.speed));
  s += std::string(" dir=") + (b.dir > 0 ? "fwd" : b.dir < 0 ? "rev" : "-");
  s += " f1-4=";
  for (int f : b.f) s += f == kTrackUnknown ? '-' : static_cast<char>('0' + f);
  s += " output=" + field(b.output) + " position=" + field(b.position);
  s += std::string(" coil=") + (b.coil == kTrackUnknown ? "-" : b.coil ? "on" : "off");
  s += " pause=" + pair_text(b.pause_min, b.pause_max) + " gap=" + pair_text(b.gap_min, b.gap_max);
  s += " silence=" + (b.silence == kTrackNone ? std::string("-") : std::to_string(us(b.silence)));
  s += " send=";
  for (size_t i = 0; i < b.send.size(); ++i) {
    if (i) s += ',';
    for (size_t j = 0; j < b.send[i].size(); ++j) {
      char buf[4];
      if (dcc)
        std::snprintf(buf, sizeof buf, j ? "-%02X" : "%02X", b.send[i][j]);
      else
        std::snprintf(buf, sizeof buf, "%u", b.send[i][j]);
      s += buf;
    }
  }
  if (!b.violation.empty()) s += " violation=" + b.violation;
  return s;
}

}  // namespace pc
