// The `track` backend: booster, the line as levels over time, and the DCC receiver.
//
// Owns the track ports (one per COM port set to `track`), the packet list and the DCC side of
// the decoded state in the machine file. Called by the UART through UartBackend and by tests
// and tools through track.h; calls the Motorola receiver (track_motorola.cpp) with the same
// runs of the line.
//
// A character handed over by the UART is turned at once into the edges of its bits (start 0,
// data LSB first, parity, stop 1); the edges are taken in time order as the clock reaches
// them, so the booster's state at each edge is the one in force then. Runs of constant level
// feed both receivers.
#include <cstdio>
#include <deque>
#include <string>

#include "pc/com.h"
#include "pc/machine.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

// DCC half-bit lengths a receiver takes.
constexpr Time kOneMin = 52 * kNsPerUs;
constexpr Time kOneMax = 64 * kNsPerUs;
constexpr Time kZeroMin = 90 * kNsPerUs;
constexpr Time kZeroMax = 10 * kNsPerMs;
constexpr int kPreambleMin = 10;
constexpr Time kForever = UINT64_MAX / 4;
constexpr int kDccMinBytes = 3;
constexpr int kDccMaxBytes = 6;

// The packet list is for tests and diagnosis; a long run keeps the newest.
constexpr size_t kPacketsMax = 1 << 16;

std::vector<TrackPacket> g_packets;
uint64_t g_first_seq = 0;  // sequence number of g_packets[0]

struct Edge {
  Time t;
  bool mark;
};

enum class Half { one, zero, bad };

Half half_kind(Time d) {
  if (d >= kOneMin && d <= kOneMax) return Half::one;
  if (d >= kZeroMin && d <= kZeroMax) return Half::zero;
  return Half::bad;
}

unsigned us(Time t) { return static_cast<unsigned>((t + kNsPerUs / 2) / kNsPerUs); }

class TrackPort;
TrackPort* g_track[5];

class TrackPort : public UartBackend {
 public:
  // The port opens as the chip starts, with DTR and RTS off: a booster another program left
  // on is off from now.
  explicit TrackPort(int com) : com_(com), level_since_(now()), mot_(com) {
    g_track[com] = this;
    uint8_t& lines = machine()->booster_lines[com - 1];
    if (lines & 1) bursts_booster(com, now(), TrackPower{false, false});
    lines = 0;
  }
  ~TrackPort() override {
    if (g_track[com_] == this) g_track[com_] = nullptr;
  }

  void transmit(Uart&, uint8_t byte, const UartFrame& f, Time start) override;
  void modem_control(Uart& u, bool dtr, bool rts, Time t) override;
  void line_break(Uart& u, bool on, Time t) override;
  // booster off: no short-circuit report; RI from the acknowledge circuit
  uint8_t modem_inputs() override { return cv_.ri(now()) ? MSR_RI : 0; }
  void sync(Uart& u, Time t) override;
  void close(Uart& u) override;

  bool powered() const { return dtr_; }
  bool programming() const { return rts_; }
  // Everything sent has been decoded and every burst is closed (the port ends, or the
  // program starts another that will use the line).
  void settle();
  // Another program has used the port: the booster is as that one left it.
  void resume(Uart& u, Time t);

 private:
  void flush(Time t);
  void emit(Time t, bool mark);
  void run(const TrackRun& r);
  void update_modem_inputs(Uart& u, Time t);
  Time quiet_from(Time t) const;

  void dcc_pair(const TrackRun& m, const TrackRun& s);
  void dcc_bit(int bit, Time start, Time end);
  void dcc_violation(const std::string& why, Time end);
  void dcc_end(Time end);

  int com_;
  bool dtr_ = false;
  bool rts_ = false;
  Time power_since_ = 0;  // the booster's last change
  Time ri_seen_ = 0;  // RI was brought up to this time

  // the line
  std::deque<Edge> edges_;  // of characters sent, not yet reached by the clock
  bool char_mark_ = true;   // the level the characters give, break aside
  bool brk_ = false;
  bool level_ = true;
  Time level_since_;
  bool first_run_ = true;

  // DCC receiver
  bool in_packet_ = false;
  bool have_mark_ = false;
  TrackRun mark_{};
  int ones_ = 0;
  Time last_one_ = 0;  // length of the last one of the preamble
  Time pre_start_ = 0;
  TrackPower pre_power_{};
  TrackPacket pkt_{};
  int nbits_ = 0;  // bits of the byte being read; 8: the next bit is a separator
  uint8_t cur_ = 0;

  MotorolaReceiver mot_;
  CvDecoders cv_;
};

void TrackPort::transmit(Uart&, uint8_t byte, const UartFrame& f, Time start) {
  // levels of the bits before the stop bits: start, data LSB first, parity
  int n = 1 + f.data_bits() + (f.parity() ? 1 : 0);
  bool prev = true;
  for (int j = 0; j <= n; ++j) {
    bool level;
    if (j == 0)
      level = false;
    else if (j <= f.data_bits())
      level = (byte >> (j - 1)) & 1;
    else if (j < n)
      level = f.parity_bit(byte) != 0;
    else
      level = true;  // stop
    if (level != prev) edges_.push_back(Edge{start + f.half_offset(2 * static_cast<uint64_t>(j)), level});
    prev = level;
  }
}

void TrackPort::flush(Time t) {
  while (!edges_.empty() && edges_.front().t <= t) {
    Edge e = edges_.front();
    edges_.pop_front();
    char_mark_ = e.mark;
    if (!brk_) emit(e.t, e.mark);
  }
}

void TrackPort::emit(Time t, bool mark) {
  if (mark == level_) return;
  // before the port's first character the line had been idle since the PC was switched on
  Time dur = first_run_ ? kForever : t - level_since_;
  first_run_ = false;
  run(TrackRun{level_, level_since_, dur});
  level_ = mark;
  level_since_ = t;
}

// The booster is the layout's: its last state is the machine's, whichever program set it.
void TrackPort::modem_control(Uart& u, bool dtr, bool rts, Time t) {
  flush(t);
  uint8_t& lines = machine()->booster_lines[com_ - 1];
  if ((lines & 1) != dtr || (dtr && ((lines & 2) != 0) != rts))
    bursts_booster(com_, t, TrackPower{dtr, rts});
  dtr_ = dtr;
  rts_ = rts;
  power_since_ = t;
  lines = static_cast<uint8_t>((dtr ? 1 : 0) | (rts ? 2 : 0));
  cv_.power(TrackPower{dtr_, rts_});
  update_modem_inputs(u, t);
}

void TrackPort::line_break(Uart&, bool on, Time t) {
  flush(t);
  brk_ = on;
  emit(t, on ? false : char_mark_);
}

void TrackPort::sync(Uart& u, Time t) {
  flush(t);
  mot_.idle(level_, level_since_, t);
  update_modem_inputs(u, t);
  bursts_quiet(com_, quiet_from(t));
}

void TrackPort::close(Uart&) { settle(); }

void TrackPort::settle() {
  flush(UINT64_MAX);
  mot_.idle(level_, level_since_, UINT64_MAX);
  mot_.finish();
  bursts_close(com_);
}

void TrackPort::resume(Uart& u, Time t) {
  flush(t);
  uint8_t lines = machine()->booster_lines[com_ - 1];
  bool dtr = lines & 1, rts = (lines & 2) != 0;
  if (dtr == dtr_ && rts == rts_) return;
  u.mcr = static_cast<uint8_t>((u.mcr & ~(MCR_DTR | MCR_RTS)) | (dtr ? MCR_DTR : 0) | (rts ? MCR_RTS : 0));
  dtr_ = dtr;
  rts_ = rts;
  power_since_ = t;
  cv_.power(TrackPower{dtr_, rts_});
  update_modem_inputs(u, t);
}

// The earliest start a packet not yet settled can have: a DCC packet or its preamble under
// way, a Motorola train or a first copy waiting for its repeat, else a bit that may begin
// with the run on the line now.
Time TrackPort::quiet_from(Time t) const {
  Time q = t;
  if (in_packet_) {
    q = pkt_.start;
  } else if (ones_ > 0 && !(level_ && t - level_since_ > kZeroMax)) {
    q = pre_start_;
  } else if (level_) {
    q = t > kOneMax ? t - kOneMax : 0;  // a one may begin with this mark, or just before it ends
  } else {
    Time before = level_since_ > kOneMax ? level_since_ - kOneMax : 0;
    q = have_mark_ && mark_.start < before ? mark_.start : before;
  }
  q = mot_.busy_from(q < t ? q : t);
  return q;
}

// The booster reports a short circuit on DSR only while it is on; the acknowledge circuit
// drives RI.
void TrackPort::update_modem_inputs(Uart& u, Time t) {
  uint8_t lines = u.msr & MSR_LINES;
  uint8_t dsr = dtr_ && machine()->short_circuit ? MSR_DSR : 0;
  if ((lines & MSR_DSR) != dsr) {
    lines = static_cast<uint8_t>((lines & ~MSR_DSR) | dsr);
    uart_set_modem_inputs(u, lines, t);
  }
  uint8_t ri = cv_.ri(t) ? MSR_RI : 0;
  if ((lines & MSR_RI) != ri) {
    // logged when the pulse began or ended, though the port may only be looked at later
    uart_set_modem_inputs(u, static_cast<uint8_t>((lines & ~MSR_RI) | ri), cv_.ri_edge(ri_seen_, t));
  }
  ri_seen_ = t;
}

void TrackPort::run(const TrackRun& r) {
  if (r.mark) {
    mark_ = r;
    have_mark_ = true;
  } else if (have_mark_) {
    have_mark_ = false;
    dcc_pair(mark_, r);
  }
  mot_.run(r, TrackPower{dtr_, rts_});
}

// ---- DCC ----

// A DCC bit is a mark half followed by a space half.
void TrackPort::dcc_pair(const TrackRun& m, const TrackRun& s) {
  Half hm = half_kind(m.dur), hs = half_kind(s.dur);
  Time end = s.start + s.dur;
  if (hm == Half::one && hs == Half::one) return dcc_bit(1, m.start, end);
  if (hm == Half::zero && hs == Half::zero) return dcc_bit(0, m.start, end);
  if (!in_packet_ && m.dur > kOneMax && hs == Half::one) {
    // An idle line ends any run of ones before it: the preamble starts with this one.
    ones_ = 0;
    // (not before the booster last changed: the packet begins in the power it is sent in)
    Time start = s.start > s.dur ? s.start - s.dur : 0;
    return dcc_bit(1, start > power_since_ ? start : power_since_, end);
  }
  if (in_packet_) {
    char why[80];
    std::snprintf(why, sizeof why, "bit timing: mark half %u us, space half %u us", us(m.dur),
                  us(s.dur));
    dcc_violation(why, end);
  }
  ones_ = 0;
}

void TrackPort::dcc_bit(int bit, Time start, Time end) {
  if (!in_packet_) {
    if (bit) {
      if (ones_ == 0) {
        pre_start_ = start;
        pre_power_ = TrackPower{dtr_, rts_};
      }
      ++ones_;
      last_one_ = end - start;
      return;
    }
    if (ones_ >= kPreambleMin) {
      in_packet_ = true;
      pkt_ = TrackPacket{};
      pkt_.protocol = TrackProtocol::dcc;
      pkt_.com = com_;
      pkt_.start = pre_start_;
      pkt_.powered = pre_power_.powered;
      pkt_.programming = pre_power_.programming;
      pkt_.preamble = ones_;
      pkt_.bit_us = static_cast<int>(us(last_one_));
      pkt_.address = -1;
      nbits_ = 0;
      cur_ = 0;
    }
    ones_ = 0;
    return;
  }
  if (nbits_ < 8) {
    cur_ = static_cast<uint8_t>((cur_ << 1) | bit);
    if (++nbits_ == 8) pkt_.bytes.push_back(cur_);
    return;
  }
  if (bit) return dcc_end(end);
  if (static_cast<int>(pkt_.bytes.size()) >= kDccMaxBytes)
    return dcc_violation("more than 6 bytes", end);
  nbits_ = 0;
  cur_ = 0;
}

void TrackPort::dcc_violation(const std::string& why, Time end) {
  pkt_.end = end;
  pkt_.violation = why;
  track_record(pkt_);
  mot_.other_packet(pkt_.start);
  bursts_unit(pkt_, pkt_.end, kTrackNone, pkt_.violation);
  in_packet_ = false;
  ones_ = 0;
}

}  // namespace

int dcc_speed_code(uint8_t ins, int steps) {
  if (steps == 14) return ins & 0x0F;
  int v = ((ins & 0x0F) << 1) | ((ins >> 4) & 1);  // C is the low bit
  return v < 2 ? 0 : v < 4 ? 1 : v - 2;
}

bool dcc_loco_address(const std::vector<uint8_t>& b, int* address, int* instruction) {
  const int n = static_cast<int>(b.size()) - 1;
  if (b[0] <= 0x7F) {
    *address = b[0];
    *instruction = 1;
  } else if (b[0] >= 0xC0 && b[0] <= 0xE7 && n >= 3) {
    *address = ((b[0] & 0x3F) << 8) | b[1];
    *instruction = 2;
  } else {
    return false;
  }
  return *instruction < n;
}

namespace {

// Whom a valid packet is for, and (apply) what the decoder on the main track makes of it.
void dcc_decode(TrackPacket& p, bool apply) {
  const std::vector<uint8_t>& b = p.bytes;
  const int n = static_cast<int>(b.size()) - 1;  // without the XOR byte
  Machine* m = machine();
  int a0 = b[0];
  int kind = 0, cv_address = 0, cv = 0, value = 0;
  if (dcc_cv_write(b, &kind, &cv_address, &cv, &value)) {
    p.address = cv_address;  // taken by CvDecoders on its second copy
    return;
  }
  if (a0 >= 0x80 && a0 <= 0xBF) {
    // basic accessory: 10AAAAAA 1AAACDDD, the high address bits inverted; a longer packet
    // is no switching command
    if (n != 2 || !(b[1] & 0x80)) return;
    int decoder = (a0 & 0x3F) | (((~b[1] >> 4) & 0x07) << 6);
    p.address = decoder;
    if (decoder < 1 || !apply) return;
    int output = (decoder - 1) * 4 + ((b[1] >> 1) & 0x03) + 1;
    m->dcc_accessory[output] = static_cast<uint8_t>((b[1] & 0x01) | ((b[1] >> 2) & 0x02));
    mark_accessory_seen(m->dcc_accessory_seen, output);
    return;
  }
  int address, i;
  if (!dcc_loco_address(b, &address, &i)) return;  // idle packet, reserved addresses
  TrackLoco scratch{};
  TrackLoco& loco = apply ? m->dcc[address] : scratch;
  uint8_t ins = b[i];
  auto set_functions = [&loco](int first, int count, unsigned bits) {
    for (int k = 0; k < count; ++k) {
      uint32_t mask = 1u << (first + k);
      loco.functions = (bits >> k) & 1 ? (loco.functions | mask) : (loco.functions & ~mask);
    }
  };
  if ((ins & 0xC0) == 0x40) {
    // 01DCSSSS: speed and direction
    if (loco.steps == 0) loco.steps = 28;
    loco.dir = (ins & 0x20) ? 1 : -1;
    loco.speed = static_cast<int16_t>(dcc_speed_code(ins, loco.steps));
    if (loco.steps == 14) set_functions(0, 1, (ins >> 4) & 1);
  } else if ((ins & 0xE0) == 0x80) {
    // 100DDDDD: F0 (28-step mode only), F4..F1
    set_functions(1, 4, ins & 0x0F);
    if (loco.steps != 14) set_functions(0, 1, (ins >> 4) & 1);
  } else if ((ins & 0xF0) == 0xB0) {
    set_functions(5, 4, ins & 0x0F);
  } else if ((ins & 0xF0) == 0xA0) {
    set_functions(9, 4, ins & 0x0F);
  } else if ((ins == 0xDE || ins == 0xDF) && i + 1 < n) {
    set_functions(ins == 0xDE ? 13 : 21, 8, b[i + 1]);
  } else {
    return;  // instructions the layout's decoders do not show
  }
  p.address = address;
  ++loco.packets;
}

void TrackPort::dcc_end(Time end) {
  in_packet_ = false;
  ones_ = 0;
  pkt_.end = end;
  uint8_t x = 0;
  for (uint8_t v : pkt_.bytes) x ^= v;
  if (static_cast<int>(pkt_.bytes.size()) < kDccMinBytes) {
    pkt_.violation = "packet of " + std::to_string(pkt_.bytes.size()) + " bytes";
  } else if (x != 0) {
    char why[64];
    std::snprintf(why, sizeof why, "XOR: check byte %02X, the bytes before give %02X",
                  pkt_.bytes.back(), static_cast<uint8_t>(x ^ pkt_.bytes.back()));
    pkt_.violation = why;
  } else {
    // off the main track nobody acts on it, but it still says whom it was for
    dcc_decode(pkt_, pkt_.powered && !pkt_.programming);
    cv_.packet(pkt_, TrackPower{dtr_, rts_});
  }
  track_record(pkt_);
  mot_.other_packet(pkt_.start);
  bursts_unit(pkt_, pkt_.end, kTrackNone, pkt_.violation);
}

}  // namespace

// ---- the packet list ----

uint64_t track_record(const TrackPacket& p) {
  if (g_packets.size() >= kPacketsMax) {
    g_packets.erase(g_packets.begin(), g_packets.begin() + kPacketsMax / 2);
    g_first_seq += kPacketsMax / 2;
  }
  g_packets.push_back(p);
  Machine* m = machine();
  if (p.violation.empty())
    ++m->track_packets;
  else
    ++m->track_violations;
  return g_first_seq + g_packets.size() - 1;
}

TrackPacket* track_packet_at(uint64_t seq) {
  if (seq < g_first_seq || seq - g_first_seq >= g_packets.size()) return nullptr;
  return &g_packets[seq - g_first_seq];
}

std::unique_ptr<UartBackend> track_backend(int com) { return std::make_unique<TrackPort>(com); }

void track_reset() {
  g_packets.clear();
  g_first_seq = 0;
  bursts_reset();
  for (TrackPort*& p : g_track) p = nullptr;
  track_set_motorola_pause(208, 500 * kNsPerUs, 4 * kNsPerMs);
  track_set_motorola_pause(104, 250 * kNsPerUs, 2 * kNsPerMs);
}

const std::vector<TrackPacket>& track_packets() {
  track_sync();
  return g_packets;
}

void track_clear() {
  track_sync();
  g_first_seq += g_packets.size();
  g_packets.clear();
  bursts_clear();
}

void track_resume() {
  for (int com = 1; com <= 4; ++com)
    if (Uart* u = com_uart(com); u && g_track[com]) g_track[com]->resume(*u, now());
}

void track_close_bursts() {
  // the chips finish what they hold first, as at a program's end
  Time end = now();
  for (int com = 1; com <= 4; ++com) {
    Uart* u = com_uart(com);
    if (!g_track[com] || !u) continue;
    while (u->tsr_full) {
      if (u->tsr_end > end) end = u->tsr_end;
      uart_sync(*u, u->tsr_end);
    }
  }
  advance_to(end);
  track_sync();
  for (TrackPort* p : g_track)
    if (p) p->settle();
  track_log_flush();
}

void track_sync() { com_sync(); }

void track_set_dcc_speed_steps(int address, int steps) {
  if (address < 0 || address >= static_cast<int>(sizeof(Machine::dcc) / sizeof(TrackLoco))) return;
  if (steps != 14 && steps != 28) return;
  machine()->dcc[address].steps = static_cast<uint8_t>(steps);
}

bool booster_powered(int com) {
  return com >= 1 && com <= 4 && g_track[com] && g_track[com]->powered();
}

bool booster_programming(int com) {
  return com >= 1 && com <= 4 && g_track[com] && g_track[com]->programming();
}

void set_short_circuit(bool on) {
  machine()->short_circuit = on ? 1 : 0;
  com_sync();
}

}  // namespace pc
