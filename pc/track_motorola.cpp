// The Motorola receiver of the track monitor: bits from the line's runs, packets of nine
// trits, the twice-sent rule, and the Motorola side of the decoded state.
//
// A bit begins where the line leaves mark and lasts to the next such edge; the pulse (the
// time at space) is short for 0 and long for 1. The bit time is recovered from the first
// whole bit of a train and every later bit must keep it. A train that breaks the rules
// before its eighth bit is taken for the other protocol's signal and passed over.
#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

constexpr Time kLocoBitNs = 208333;  // 38400 baud x 8 bits: 208.33 us
constexpr Time kAccBitNs = 104167;   // 104.17 us
constexpr int kPacketBits = 18;
constexpr int kReportFrom = 8;       // valid bits before a broken train counts as Motorola

Time g_pause[2][2];  // [locomotive rate, accessory rate][min, max]

int rate_index(int bit_us) { return bit_us == 104 ? 1 : 0; }

bool near(Time d, Time nominal) {
  Time tol = nominal / 10;
  return d + tol >= nominal && d <= nominal + tol;
}

// Beyond this much mark after the start of a bit, the train has ended.
Time end_gap(Time bit_ns) { return (bit_ns ? bit_ns : kLocoBitNs) * 3 / 2; }

unsigned us(Time t) { return static_cast<unsigned>((t + kNsPerUs / 2) / kNsPerUs); }

// bit pairs <-> trit values: "00" 0, "11" 1, "10" 2 (open), "01" 3
uint8_t trit_of(int first, int second) {
  if (first == second) return static_cast<uint8_t>(first);
  return first ? 2 : 3;
}
int first_bit(uint8_t t) { return t == 1 || t == 2; }
int second_bit(uint8_t t) { return t == 1 || t == 3; }

// Address-code values per position: 0 "00", 1 "10", 2 "01", 3 "11".
int code_value(uint8_t t) {
  static const int kValue[4] = {0, 3, 1, 2};
  return kValue[t & 3];
}

uint8_t build_code(int address) {
  static const int kDigit[3] = {0, 3, 1};  // base-3 digit -> position value
  int a = address;
  if (a == 0) return 85;
  if (a <= 79) {
    int code = 0;
    for (int pos = 0; pos < 4; ++pos, a /= 3) code |= kDigit[a % 3] << (2 * pos);
    return static_cast<uint8_t>(code);
  }
  if (a == 80) return 0;
  if (a == 83) return 233;
  if (a == 123) return 249;
  if (a <= 144) return static_cast<uint8_t>(2 + 4 * (a - 81));
  if (a <= 160) return static_cast<uint8_t>(8 + 16 * (a - 145));
  if (a <= 176) return static_cast<uint8_t>(11 + 16 * (a - 161));
  if (a <= 190) return static_cast<uint8_t>(9 + 16 * (a - 177));
  if (a == 191) return 10;
  if (a == 192) return 170;
  if (a <= 228) {
    int j = a - 193;  // position 4 fastest, then 1, then 2; position 3 value 2
    return static_cast<uint8_t>(kDigit[(j / 4) % 3] | kDigit[j / 12] << 2 | 2 << 4 | (j % 4) << 6);
  }
  int j = a - 229;  // position 1 fastest, then 2, then 3; position 4 value 2
  return static_cast<uint8_t>(kDigit[j % 3] | kDigit[(j / 3) % 3] << 2 | kDigit[j / 9] << 4 | 2 << 6);
}

uint8_t g_code[256];
int16_t g_address[256];
bool g_tables = false;

void make_tables() {
  if (g_tables) return;
  for (int c = 0; c < 256; ++c) g_address[c] = -1;
  for (int a = 0; a < 256; ++a) {
    g_code[a] = build_code(a);
    g_address[g_code[a]] = static_cast<int16_t>(a);
  }
  g_tables = true;
}

int loco_address(const std::vector<uint8_t>& t) {
  int code = 0;
  for (int pos = 0; pos < 4; ++pos) code |= code_value(t[pos]) << (2 * pos);
  return motorola_address(static_cast<uint8_t>(code));
}

// The accessory decoders count in base 3 (open = 2); a code with the "01" shape is an
// extended address (a function decoder sent at this rate).
int accessory_address(const std::vector<uint8_t>& t) {
  int a = 0;
  for (int pos = 3; pos >= 0; --pos) {
    if (t[pos] > 2) return loco_address(t);
    a = a * 3 + t[pos];
  }
  return a;
}

void set_bit(uint8_t& bits, int n, bool on) {
  bits = static_cast<uint8_t>(on ? (bits | (1u << n)) : (bits & ~(1u << n)));
}

void apply_loco(const std::vector<uint8_t>& t, int address) {
  TrackMotorola& m = machine()->motorola[address];
  MotorolaLoco r = motorola_loco(t);
  ++m.packets;
  if (r.f0 >= 0) m.f0 = static_cast<uint8_t>(r.f0);
  m.speed = static_cast<int16_t>(r.speed);
  bool change = r.speed == 1 && m.last_speed != 1;
  m.last_speed = static_cast<uint8_t>(r.speed);
  if (!r.new_format) {
    // old format: the decoder keeps its own direction, forward until told to change
    if (m.dir == 0) m.dir = 1;
    if (change) m.dir = static_cast<int8_t>(-m.dir);
    return;
  }
  m.new_format = 1;
  if (r.dir) m.dir = static_cast<int8_t>(r.dir);
  if (r.function >= 0) set_bit(m.functions, r.function, r.on);
}

void apply_accessory(const std::vector<uint8_t>& t, int address) {
  for (int i = 5; i < 9; ++i)
    if (t[i] > 1) return;
  Machine* m = machine();
  if (t[4] == 1) {
    // function decoder: trits 6-9 are F4, F3, F2, F1
    m->motorola_function[address] =
        static_cast<uint8_t>(0x80 | t[8] | t[7] << 1 | t[6] << 2 | t[5] << 3);
    return;
  }
  if (t[4] != 0 || address < 1) return;
  int output = (address - 1) * 4 + (t[6] | t[7] << 1) + 1;
  if (output >= static_cast<int>(sizeof m->motorola_accessory)) return;
  m->motorola_accessory[output] = static_cast<uint8_t>(t[5] | t[8] << 1);
  mark_accessory_seen(m->motorola_accessory_seen, output);
}

}  // namespace

// F0, the speed in the first bits of trits 6-9, and in the new format the second bits of
// trits 6-9 carry the direction or one function.
MotorolaLoco motorola_loco(const std::vector<uint8_t>& t) {
  MotorolaLoco r{0, t[4] <= 1 ? t[4] : -1, false, 0, -1, false};
  int firsts = 0, seconds = 0;
  for (int i = 0; i < 4; ++i) {
    r.speed |= first_bit(t[5 + i]) << i;
    firsts = firsts << 1 | first_bit(t[5 + i]);
    seconds = seconds << 1 | second_bit(t[5 + i]);
  }
  if (seconds == firsts) return r;
  r.new_format = true;
  const int v = r.speed;
  auto function = [&r](int f, bool on) {
    r.function = f;
    r.on = on;
  };
  // seconds as written for trits 6, 7, 8, 9 from left to right
  switch (seconds) {
    case 0b0101:
      if (v <= 7) r.dir = 1;
      else if (v == 11) function(0, true);
      else if (v == 12) function(1, true);
      else if (v == 14) function(2, true);
      else if (v == 15) function(3, true);
      break;
    case 0b1010:
      if (v >= 8) r.dir = -1;
      else if (v == 3) function(0, false);
      else if (v == 4) function(1, false);
      else if (v == 6) function(2, false);
      else if (v == 7) function(3, false);
      break;
    case 0b1011: r.dir = -1; break;
    case 0b0100: r.dir = 1; break;
    case 0b1101: function(0, true); break;
    case 0b1100: function(0, false); break;
    case 0b0011: function(1, true); break;
    case 0b0010: function(1, false); break;
    case 0b0111: function(2, true); break;
    case 0b0110: function(2, false); break;
    case 0b1111: function(3, true); break;
    case 0b1110: function(3, false); break;
    default: break;  // a pattern no decoder of ours knows: the speed alone counts
  }
  return r;
}

uint8_t motorola_address_code(int address) {
  make_tables();
  return address >= 0 && address < 256 ? g_code[address] : 0;
}

int motorola_address(uint8_t code) {
  make_tables();
  return g_address[code];
}

void track_set_motorola_pause(int bit_us, Time min, Time max) {
  int r = rate_index(bit_us);
  g_pause[r][0] = min;
  g_pause[r][1] = max;
}

void motorola_pause_window(int bit_us, Time* min, Time* max) {
  int r = rate_index(bit_us);
  *min = g_pause[r][0];
  *max = g_pause[r][1];
}

// ---- the receiver ----

void MotorolaReceiver::run(const TrackRun& r, TrackPower power) {
  if (r.mark) return;  // a bit's mark part ends where the next bit begins
  if (in_train_) {
    Time gap = r.start - bits_[nbits_ - 1].start;
    if (gap > end_gap(bit_ns_)) {
      end_train(r.start);
    } else if (!foreign_) {
      if (bit_ns_ == 0) {
        if (near(gap, kLocoBitNs))
          bit_ns_ = kLocoBitNs;
        else if (near(gap, kAccBitNs))
          bit_ns_ = kAccBitNs;
        else
          train_invalid("no Motorola bit time", 0, r.start);
      }
      if (!foreign_ && check_bit(nbits_ - 1, gap, r.start) && nbits_ == kPacketBits)
        train_invalid("more than 18 bits without a pause", nbits_, r.start);
    }
  }
  if (!in_train_) {
    in_train_ = true;
    foreign_ = false;
    bit_ns_ = 0;
    nbits_ = 0;
    power_ = power;
  }
  if (foreign_) nbits_ = 0;  // only the last edge is kept, for the pause
  bits_[nbits_++] = Bit{r.start, r.dur, 0};
}

bool MotorolaReceiver::check_bit(int i, Time period, Time t) {
  char why[80];
  Bit& b = bits_[i];
  if (!near(period, bit_ns_)) {
    std::snprintf(why, sizeof why, "bit %d lasts %u us", i + 1, us(period));
    train_invalid(why, i, t);
    return false;
  }
  if (b.pulse * 3 < bit_ns_) {
    b.value = 0;
  } else if (b.pulse * 3 > 2 * bit_ns_) {
    b.value = 1;
  } else {
    std::snprintf(why, sizeof why, "bit %d: pulse of %u us is neither short nor long", i + 1,
                  us(b.pulse));
    train_invalid(why, i, t);
    return false;
  }
  return true;
}

void MotorolaReceiver::idle(bool mark, Time since, Time t) {
  if (in_train_ && mark && since >= bits_[nbits_ - 1].start &&
      t - bits_[nbits_ - 1].start > end_gap(bit_ns_))
    end_train(t);
  // a train under way may be the repeat: what counts is when it began
  if (pending_) pending_timeout(in_train_ && !foreign_ ? bits_[0].start : t);
}

void MotorolaReceiver::other_packet(Time start) {
  if (pending_ && start >= first_.end) pending_timeout(UINT64_MAX);
}

Time MotorolaReceiver::busy_from(Time t) const {
  if (pending_ && first_.start < t) t = first_.start;
  if (in_train_ && !foreign_ && nbits_ > 0 && bits_[0].start < t) t = bits_[0].start;
  return t;
}

void MotorolaReceiver::finish() {
  if (in_train_) end_train(UINT64_MAX);
  if (pending_) pending_timeout(UINT64_MAX);
}

// The train breaks the rules at bit `valid` (the bits before it were good). With enough good
// bits it was a Motorola packet gone wrong; else it was never one.
void MotorolaReceiver::train_invalid(const char* why, int valid, Time t) {
  foreign_ = true;
  if (valid < kReportFrom) return;
  TrackPacket p = received(bit_ns_, t, valid);
  p.address = -1;
  p.violation = why;
  if (pending_) pending_timeout(UINT64_MAX);
  track_record(p);
  bursts_unit(p, p.end, kTrackNone, p.violation);
}

void MotorolaReceiver::end_train(Time t) {
  in_train_ = false;
  if (foreign_ || bit_ns_ == 0) return;
  // the last bit has no next edge: its pulse alone counts
  if (!check_bit(nbits_ - 1, bit_ns_, t)) return;
  if (nbits_ != kPacketBits) {
    char why[32];
    std::snprintf(why, sizeof why, "%d bits", nbits_);
    train_invalid(why, nbits_, t);
    return;
  }
  packet(bit_ns_, bits_[kPacketBits - 1].start + bit_ns_);
}

// The packet record of the train so far: its first `bits` bits as trits.
TrackPacket MotorolaReceiver::received(Time bit_ns, Time end, int bits) const {
  TrackPacket p{};
  p.protocol = TrackProtocol::motorola;
  p.com = com_;
  p.start = bits_[0].start;
  p.end = end;
  p.powered = power_.powered;
  p.programming = power_.programming;
  p.bit_us = static_cast<int>(us(bit_ns));
  for (int i = 0; i + 1 < bits; i += 2) p.bytes.push_back(trit_of(bits_[i].value, bits_[i + 1].value));
  return p;
}

void MotorolaReceiver::packet(Time bit_ns, Time end) {
  TrackPacket p = received(bit_ns, end, kPacketBits);
  p.address = p.bit_us == 208 ? loco_address(p.bytes) : accessory_address(p.bytes);
  p.pause = last_end_ ? p.start - last_end_ : 0;
  last_end_ = end;

  if (pending_) {
    Time min, max;
    motorola_pause_window(p.bit_us, &min, &max);
    bool same = p.bytes == first_.bytes && p.bit_us == first_.bit_us;
    if (same && p.pause <= max) {
      pending_ = false;
      p.copy = 2;
      if (p.pause < min) {
        char why[80];
        std::snprintf(why, sizeof why, "repeated after %u us, less than %u us", us(p.pause),
                      us(min));
        p.violation = why;
      }
      track_record(p);
      bursts_unit(first_, p.end, p.pause, p.violation);
      if (p.violation.empty() && p.powered && !p.programming) apply(p);
      return;
    }
    pending_timeout(UINT64_MAX);
  }
  p.copy = 1;
  pending_ = true;
  first_ = p;
  pending_seq_ = track_record(p);
}

void MotorolaReceiver::apply(const TrackPacket& p) {
  if (p.address < 0) return;
  if (p.bit_us == 208)
    apply_loco(p.bytes, p.address);
  else
    apply_accessory(p.bytes, p.address);
}

void MotorolaReceiver::pending_timeout(Time t) {
  Time min, max;
  motorola_pause_window(first_.bit_us, &min, &max);
  if (t != UINT64_MAX && (t < first_.end || t - first_.end <= max)) return;
  pending_ = false;
  bursts_unit(first_, first_.end, kTrackNone, "not repeated");
  TrackPacket* q = track_packet_at(pending_seq_);
  if (!q || !q->violation.empty()) return;
  q->violation = "not repeated";
  Machine* m = machine();
  --m->track_packets;
  ++m->track_violations;
}

}  // namespace pc
