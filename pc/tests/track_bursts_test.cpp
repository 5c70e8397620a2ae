// The track monitor's bursts, from packets sent on COM1 as the senders of the programs send
// them, and the track log written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/tests/support/run_in.h"
#include "pc/tests/support/work_dir.h"
#include "pc/tests/track_streams.h"
#include "pc/track.h"
#include "pc/uart.h"

namespace {

using namespace trackstreams;
using pc::Time;
using Bytes = std::vector<uint8_t>;
using Trits = std::vector<int>;

constexpr const char* kPorts = "SPX_COM1=track;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none";

void reset(const std::string& more = "") {
  pc::reset_for_test(std::string(kPorts) + more);
  pc::advance(pc::kNsPerS);
  outportb(kCom1 + pc::UART_MCR, 0x09);  // booster on, main track
}

// ---- senders, as the programs' ----

const Bytes kIdle = with_xor({0xFF, 0x00});

// DCC packets once each, back to back, 1 ms after a frame switch.
void dcc(const std::vector<Bytes>& packets) {
  set_frame(7, 0x03);
  pc::advance(pc::kNsPerMs);
  for (const Bytes& p : packets) send(dcc_chars(dcc_bits(p, 17)));
}

// Motorola pairs as the slot sender sends them: each packet, a pause, its copy, 4.2 ms.
void motorola(const std::vector<Trits>& packets, MotStyle style, Time pause) {
  mot_frame(style);
  for (const Trits& t : packets) {
    Bytes c = mot_chars(t, style);
    send(c);
    pc::advance(pause);
    send(c);
    wait_idle();
    pc::advance(4200 * pc::kNsPerUs);
  }
}

// Lets the line go quiet for 30 ms, so every burst closes.
const std::vector<pc::TrackBurst>& bursts() {
  wait_idle();
  delay(30);
  return pc::track_bursts();
}

Trits loco(int address, bool f0, int v, const char* seconds) {
  return mot_loco_trits(address, f0, v, seconds);
}

Bytes bytes_of(const Trits& t) { return Bytes(t.begin(), t.end()); }

// (count, address, send size) of each burst
struct Shape {
  int count, address;
  size_t send;
  bool operator==(const Shape&) const = default;
};
std::vector<Shape> shapes(const std::vector<pc::TrackBurst>& bs) {
  std::vector<Shape> v;
  for (const pc::TrackBurst& b : bs) v.push_back({b.count, b.address, b.send.size()});
  return v;
}
std::ostream& operator<<(std::ostream& o, const Shape& s) {
  return o << "{" << s.count << " x " << s.send << " to " << s.address << "}";
}

TEST(TrackBursts, DccIdlePackets) {
  reset();
  std::vector<Bytes> idles(20, kIdle);
  dcc(idles);
  wait_idle();
  delay(25);  // silence: a new burst
  dcc({kIdle, kIdle, kIdle});
  const auto& bs = bursts();
  ASSERT_EQ(bs.size(), 2u);
  const pc::TrackBurst& b = bs[0];
  EXPECT_EQ(b.count, 20);
  EXPECT_EQ(b.address, -1);
  EXPECT_EQ(b.send, std::vector<Bytes>{kIdle});
  EXPECT_EQ(b.protocol, pc::TrackProtocol::dcc);
  EXPECT_EQ(b.power, pc::TrackPowerState::main);
  EXPECT_EQ(b.bit_us, 122);  // a one at 16457 baud
  EXPECT_EQ(b.violation, "");
  EXPECT_EQ(b.silence, pc::kTrackNone);
  // the idle line between the packets (the test's streams end in a stop bit)
  const auto& ps = pc::track_packets();
  EXPECT_NEAR(static_cast<double>(b.gap_min), static_cast<double>(ps[1].start - ps[0].end), 10);
  EXPECT_LE(b.gap_max - b.gap_min, 10u);
  EXPECT_EQ(b.pause_min, pc::kTrackNone);
  EXPECT_EQ(bs[1].count, 3);
  EXPECT_GT(bs[1].silence, 25 * pc::kNsPerMs);
  EXPECT_EQ(bs[1].start - b.end, bs[1].silence);
}

// A DCC locomotive's cycle (speed, group one, group two) is one send, decoded in the mode of
// the layout's decoder; a cycle cut short leaves its packets to bursts of their own.
TEST(TrackBursts, DccLocomotiveCycles) {
  struct Case {
    int steps;
    Bytes speed;
    int step, dir, f0;
  };
  const Case cases[] = {
      {28, with_xor({0x03, 0x65}), 7, 1, 1},  // 0110 0101: step 7 forward, F0 from group one
      {14, with_xor({0x03, 0x47}), 6, -1, 0},  // 14 steps: step 6 reverse, F0 from the speed packet
      {28, with_xor({0x03, 0x41}), pc::kTrackEmergencyStop, -1, 1},
  };
  const Bytes group1 = with_xor({0x03, 0x95});  // F0, F1, F3
  const Bytes group2 = with_xor({0x03, 0xB1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    reset();
    pc::track_set_dcc_speed_steps(3, c.steps);
    std::vector<Bytes> cycles;
    for (int i = 0; i < 5; ++i) cycles.insert(cycles.end(), {c.speed, group1, group2});
    cycles.insert(cycles.end(), {c.speed, group1, kIdle});
    dcc(cycles);
    const auto& bs = bursts();
    ASSERT_EQ(shapes(bs), (std::vector<Shape>{{5, 3, 3}, {1, 3, 1}, {1, 3, 1}, {1, -1, 1}}));
    const pc::TrackBurst& b = bs[0];
    EXPECT_EQ(b.send, (std::vector<Bytes>{c.speed, group1, group2}));
    EXPECT_EQ(b.format, c.steps);
    EXPECT_EQ(b.speed, c.step);
    EXPECT_EQ(b.dir, c.dir);
    EXPECT_EQ(b.f0, c.f0);
    EXPECT_EQ(b.f[0], 1);
    EXPECT_EQ(b.f[1], 0);
    EXPECT_EQ(b.f[2], 1);
    EXPECT_EQ(b.f[3], 0);
    EXPECT_EQ(bs[1].send, std::vector<Bytes>{c.speed});
    EXPECT_EQ(bs[2].send, std::vector<Bytes>{group1});
  }
}

// Motorola locomotive sends: one pair in the old format, the direction pair and four
// function pairs in the new, each with its pauses and gaps.
TEST(TrackBursts, MotorolaLocomotiveSends) {
  reset();
  const Trits old1 = loco(78, false, 1, nullptr);
  std::vector<Trits> olds(49, old1);
  motorola(olds, MotStyle::loco, 2200 * pc::kNsPerUs);
  // new format, address 24, speed 5 forward, F0 and F2 on: direction, F1 off, F2 on, F3 off
  // (the alternative pattern at this speed), F4 off
  const std::vector<Trits> send = {loco(24, true, 6, "0101"), loco(24, true, 6, "1100"),
                                   loco(24, true, 6, "0011"), loco(24, true, 6, "1010"),
                                   loco(24, true, 6, "1110")};
  std::vector<Trits> sends;
  for (int i = 0; i < 11; ++i) sends.insert(sends.end(), send.begin(), send.end());
  motorola(sends, MotStyle::loco, 2200 * pc::kNsPerUs);
  const auto& bs = bursts();
  ASSERT_EQ(bs.size(), 2u) << testing::PrintToString(shapes(bs));
  const pc::TrackBurst& o = bs[0];
  EXPECT_EQ(o.count, 49);
  EXPECT_EQ(o.address, 78);
  EXPECT_EQ(o.bit_us, 208);
  EXPECT_EQ(o.send, std::vector<Bytes>{bytes_of(old1)});
  EXPECT_EQ(o.format, 0);
  EXPECT_EQ(o.speed, pc::kTrackDirectionChange);
  EXPECT_EQ(o.dir, 0);
  EXPECT_EQ(o.f0, 0);
  // the sender's waits less the characters still in the chip
  EXPECT_NEAR(static_cast<double>(o.pause_min), 2200e3 - 2 * 208333, 5e3);
  EXPECT_LE(o.pause_max - o.pause_min, 2000u);
  EXPECT_NEAR(static_cast<double>(o.gap_min), 4200e3, 5e3);
  EXPECT_LE(o.gap_max - o.gap_min, 2000u);
  const pc::TrackBurst& n = bs[1];
  EXPECT_EQ(n.count, 11);
  EXPECT_EQ(n.send.size(), 5u);
  EXPECT_EQ(n.format, 1);
  EXPECT_EQ(n.speed, 5);
  EXPECT_EQ(n.dir, 1);
  EXPECT_EQ(n.f0, 1);
  EXPECT_EQ(std::vector<int>(n.f, n.f + 4), (std::vector<int>{0, 1, 0, 0}));
}

// Accessory and signal-function pairs at the accessory rate, in both framings: the on pair,
// the off pair, each a burst of its repeats.
TEST(TrackBursts, AccessoryAndSignalFunctionPairs) {
  const Trits on = {2, 0, 0, 0, 0, 1, 0, 0, 1};   // output 5, position 1, coil on
  const Trits off = {2, 0, 0, 0, 0, 1, 0, 0, 0};  // coil off
  const Trits sfd = {1, 1, 0, 0, 1, 1, 0, 0, 1};  // function decoder 4: F4 and F1
  for (MotStyle style : {MotStyle::acc8e2, MotStyle::acc1}) {
    SCOPED_TRACE(style == MotStyle::acc1 ? "6N1" : "8E2");
    reset();
    motorola({on, on}, style, 900 * pc::kNsPerUs);
    std::vector<Bytes> idles(20, kIdle);
    dcc(idles);
    motorola({off, off, off}, style, 900 * pc::kNsPerUs);
    motorola({sfd}, style, 900 * pc::kNsPerUs);
    const auto& bs = bursts();
    ASSERT_EQ(shapes(bs), (std::vector<Shape>{{2, 2, 1}, {20, -1, 1}, {3, 2, 1}, {1, 4, 1}}));
    EXPECT_TRUE(bs[0].accessory);
    EXPECT_EQ(bs[0].bit_us, 104);
    EXPECT_EQ(bs[0].output, 5);
    EXPECT_EQ(bs[0].position, 1);
    EXPECT_EQ(bs[0].coil, 1);
    EXPECT_EQ(bs[2].coil, 0);
    // the sender's wait less the two characters still in the chip
    double chars = style == MotStyle::acc1 ? 2 * 208333 : 2 * 104167;
    EXPECT_NEAR(static_cast<double>(bs[0].pause_min), 900e3 - chars, 5e3);
    EXPECT_EQ(bs[3].output, pc::kTrackUnknown);
    EXPECT_EQ(std::vector<int>(bs[3].f, bs[3].f + 4), (std::vector<int>{1, 0, 0, 1}));
  }
}

// What ends a burst: another decoder, another power state, a malformed packet (a burst of
// its own), more than 8 packets before the first comes again.
TEST(TrackBursts, WhatEndsABurst) {
  const Bytes a = with_xor({0x03, 0x60}), b = with_xor({0x04, 0x60});
  const Bytes broken = {0x03, 0x60, 0x64};
  struct Case {
    const char* what;
    std::vector<Bytes> first, then;  // `then` after switching to the programming track
    std::vector<Shape> shapes;
  };
  std::vector<Bytes> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(with_xor({0x03, static_cast<uint8_t>(0x80 + i)}));
  std::vector<Bytes> nine_twice = nine;
  nine_twice.insert(nine_twice.end(), nine.begin(), nine.end());
  std::vector<Bytes> eight(nine.begin(), nine.begin() + 8);
  std::vector<Bytes> eight_twice = eight;
  eight_twice.insert(eight_twice.end(), eight.begin(), eight.end());
  const Case cases[] = {
      {"two decoders in turn", {a, b, a, b}, {}, {{1, 3, 1}, {1, 4, 1}, {1, 3, 1}, {1, 4, 1}}},
      {"the same packet on another track", {a, a}, {a, a}, {{2, 3, 1}, {2, 3, 1}}},
      {"a malformed packet", {a, a, broken, a}, {}, {{2, 3, 1}, {1, -1, 1}, {1, 3, 1}}},
      {"eight packets in a send", eight_twice, {}, {{2, 3, 8}}},
      {"nine are no send", {nine_twice.begin(), nine_twice.begin() + 10}, {},
       std::vector<Shape>(10, Shape{1, 3, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    std::vector<Bytes> all = c.first;
    dcc(c.first);
    if (!c.then.empty()) {
      wait_idle();
      outportb(kCom1 + pc::UART_MCR, 0x0B);
      dcc(c.then);
    }
    const auto& bs = bursts();
    EXPECT_EQ(shapes(bs), c.shapes);
    for (const pc::TrackBurst& x : bs) {
      if (x.send.front() == broken) {
        EXPECT_EQ(x.violation, "XOR: check byte 64, the bytes before give 63");
      }
    }
    if (!c.then.empty()) {
      EXPECT_EQ(bs.back().power, pc::TrackPowerState::programming);
    }
  }
}

TEST(TrackBursts, AMotorolaPacketNotRepeatedIsABurstOfItsOwn) {
  reset();
  const Trits t = loco(5, false, 3, nullptr);
  motorola({t, t}, MotStyle::loco, 2200 * pc::kNsPerUs);
  send(mot_chars(t, MotStyle::loco));  // no copy
  wait_idle();
  dcc({kIdle});
  const auto& bs = bursts();
  ASSERT_EQ(shapes(bs), (std::vector<Shape>{{2, 5, 1}, {1, 5, 1}, {1, -1, 1}}));
  EXPECT_EQ(bs[1].violation, "not repeated");
  EXPECT_LT(bs[1].start, bs[2].start);
}

// The log: every burst as its line, the booster's and the speaker's changes, in time order,
// and the last burst written when the program ends.
TEST(TrackLog, LinesInTimeOrder) {
  spx_test::ScopedWorkDir dir("tracklog");
  reset(";SPX_TRACK_LOG=track.log");
  std::vector<Bytes> idles(30, kIdle);
  dcc({idles.begin(), idles.begin() + 10});
  sound(1000);  // while the idle burst goes on
  dcc({idles.begin(), idles.begin() + 10});
  wait_idle();
  nosound();
  delay(25);
  const Trits t = loco(1, true, 2, nullptr);
  motorola({t, t, t}, MotStyle::loco, 2200 * pc::kNsPerUs);
  outportb(kCom1 + pc::UART_MCR, 0x0B);
  dcc(idles);
  wait_idle();
  std::vector<pc::TrackBurst> seen = pc::track_bursts();
  Time end = pc::now();
  pc::reset_for_test(kPorts);  // the program's end writes its last burst
  std::ifstream in("track.log");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(seen.size(), 2u);  // the last one was still open
  auto us = [](Time x) { return std::to_string((x + 500) / 1000); };
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " COM1 booster main");
  EXPECT_EQ(lines[1], pc::track_burst_line(seen[0]));
  EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " speaker 1000");
  EXPECT_EQ(lines[3].substr(lines[3].find(' ')), " speaker 0");
  EXPECT_EQ(lines[4], pc::track_burst_line(seen[1]));
  EXPECT_EQ(lines[5].substr(lines[5].find(' ')), " COM1 booster prog");
  EXPECT_NE(lines[6].find(" COM1 burst prog dcc 122 - count=30 "), std::string::npos) << lines[6];
  std::vector<unsigned long long> times;
  for (const std::string& l : lines) times.push_back(std::stoull(l));
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_LE(times.back(), std::stoull(us(end + 10 * pc::kNsPerMs)));
  EXPECT_EQ(lines[1].rfind(us(seen[0].start) + " COM1 burst main dcc 122 - count=20 end=", 0), 0u)
      << lines[1];
  EXPECT_NE(lines[4].find(" mm 208 1 count=3 "), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find(" format=old f0=1 speed=1 dir=- f1-4=---- "), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find(" send=100010100"), std::string::npos) << lines[4];
}

// Two programs of one working directory, the second started by the first: each writes what it
// sent before the other goes on, and its last burst when it ends (the second by its script's
// stop, through its shutdown), so the file is in time order.
TEST(TrackLog, EveryProgramOfTheDirectoryAppendsInTimeOrder) {
  spx_test::ScopedWorkDir dir("tracklog-e2e");
  std::ofstream("stop.script") << "200 stop\n";
  std::ofstream("track.log") << "1 earlier run\n";
  pc_test::Ran r = pc_test::run_in(std::filesystem::current_path().string(), {SPX_TRACK_CHECK, "parent"},
                                   {"SPX_PACE=free", "SPX_SCREEN=headless", "SPX_COM1=track",
                                    "SPX_COM2=none", "SPX_SCRIPT=stop.script",
                                    "SPX_TRACK_LOG=track.log"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in("track.log");
  std::vector<std::string> lines, what;
  std::vector<unsigned long long> times;
  for (std::string l; std::getline(in, l);) {
    lines.push_back(l);
    std::istringstream w(l);
    std::string t, a, b, c, d, e, f, g;
    w >> t >> a >> b >> c >> d >> e >> f >> g;
    times.push_back(std::stoull(t));
    what.push_back(b == "burst" ? a + " burst " + c + " " + f + " " + g : l.substr(t.size() + 1));
  }
  ASSERT_GE(what.size(), 10u);
  EXPECT_EQ(what[0], "earlier run");  // appended to, never emptied
  EXPECT_EQ(what[1], "COM1 booster main");
  EXPECT_EQ(what[2], "COM1 burst main - count=10");
  EXPECT_EQ(what[3], "COM1 booster off");  // the companion's port opens with the booster off
  EXPECT_EQ(what[4], "COM1 booster prog");
  EXPECT_EQ(what[5].substr(0, 24), "COM1 burst prog - count=");
  EXPECT_EQ(what[6], "COM1 booster off");  // the companion's shutdown
  EXPECT_EQ(what[7], "COM1 booster main");
  EXPECT_EQ(what[8], "COM1 burst main - count=5");
  EXPECT_EQ(what[9], "COM1 booster off");
  EXPECT_EQ(what.size(), 10u);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // the companion's resets ran up to its stop at 200 ms
  EXPECT_NE(lines[5].find(" send=00-00-00"), std::string::npos) << lines[5];
  EXPECT_LT(times[5], 200000u);
  EXPECT_GE(times[6], 200000u);
  EXPECT_GE(std::stoi(what[5].substr(24)), 10);
}

TEST(TrackLog, TheLineOfABurst) {
  pc::TrackBurst b{};
  b.com = 2;
  b.start = 1234567890;
  b.end = 1300000000;
  b.power = pc::TrackPowerState::main;
  b.protocol = pc::TrackProtocol::dcc;
  b.bit_us = 122;
  b.address = 1000;
  b.send = {{0xC3, 0xE8, 0x6A, 0x41}, {0xC3, 0xE8, 0x90, 0xBB}};
  b.count = 4;
  b.format = 28;
  b.f0 = 1;
  b.speed = 17;
  b.dir = -1;
  b.f[0] = 0;
  b.f[1] = 1;
  b.f[2] = b.f[3] = pc::kTrackUnknown;
  b.output = b.position = b.coil = pc::kTrackUnknown;
  b.pause_min = b.pause_max = pc::kTrackNone;
  b.gap_min = 0;
  b.gap_max = 1500;
  b.silence = 20000400;
  EXPECT_EQ(pc::track_burst_line(b),
            "1234568 COM2 burst main dcc 122 1000 count=4 end=1300000 format=28 f0=1 speed=17 "
            "dir=rev f1-4=01-- output=- position=- coil=- pause=- gap=0..2 silence=20000 "
            "send=C3-E8-6A-41,C3-E8-90-BB");
  b.violation = "bit timing: mark half 80 us, space half 58 us";
  b.speed = pc::kTrackEmergencyStop;
  EXPECT_NE(pc::track_burst_line(b).find(" speed=estop "), std::string::npos);
  EXPECT_NE(pc::track_burst_line(b).find(" violation=bit timing: mark half 80 us"), std::string::npos);
}

}  // namespace
