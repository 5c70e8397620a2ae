#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/tests/track_streams.h"
#include "pc/track.h"
#include "pc/uart.h"

namespace {

using namespace trackstreams;
using pc::Time;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPorts = "SPX_COM1=track;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none";

// A fresh machine that has been running for a while.
void reset() {
  pc::reset_for_test(kPorts);
  pc::advance(pc::kNsPerS);
}

void booster(uint8_t mcr) { outportb(kCom1 + pc::UART_MCR, mcr); }

// Lets the line finish and returns what the monitor found.
const std::vector<pc::TrackPacket>& settle() {
  delay(10);
  return pc::track_packets();
}

const Bytes kIdle = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x4D, 0x55,
                     0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0x54, 0x55, 0x53};
const Bytes kAddress3Stop = {0x55, 0x55, 0x55, 0xCD, 0xCC, 0xCC, 0x4C, 0xC7,
                             0xD4, 0xCC, 0xCC, 0xCC, 0xD4, 0xCC, 0x54};

TEST(TrackDcc, KnownStreamsDecodeAtBothRates) {
  struct Case {
    const Bytes* chars;
    uint16_t divisor;
    Bytes bytes;
    int preamble;
    int address;
  };
  const Case cases[] = {
      {&kIdle, 7, {0xFF, 0x00, 0xFF}, 32, -1},
      {&kIdle, 6, {0xFF, 0x00, 0xFF}, 32, -1},
      {&kAddress3Stop, 7, {0x03, 0x60, 0x63}, 17, 3},
      {&kAddress3Stop, 6, {0x03, 0x60, 0x63}, 17, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << " bytes " << c.bytes.size());
    reset();
    set_frame(c.divisor, 0x03);
    booster(0x09);
    pc::advance(pc::kNsPerMs);
    Time t = pc::now();
    send(*c.chars);
    const auto& ps = settle();
    ASSERT_EQ(ps.size(), 1u);
    const pc::TrackPacket& p = ps[0];
    EXPECT_EQ(p.protocol, pc::TrackProtocol::dcc);
    EXPECT_EQ(p.com, 1);
    EXPECT_EQ(p.bytes, c.bytes);
    EXPECT_EQ(p.violation, "");
    EXPECT_EQ(p.preamble, c.preamble);
    EXPECT_EQ(p.address, c.address);
    EXPECT_TRUE(p.powered);
    EXPECT_FALSE(p.programming);
    // the first character went out after a poll and a write; the idle-line one before it is
    // counted as long as its space half
    pc::UartFrame f{0x03, c.divisor};
    EXPECT_EQ(p.start, t + 2 * pc::kBusCycleNs - f.half_offset(2));
    EXPECT_GT(p.end, p.start);
    EXPECT_LT(p.end, t + 2 * pc::kBusCycleNs + f.half_offset(20 * c.chars->size()));
    EXPECT_EQ(pc::machine()->track_packets, 1u);
  }
}

// Half bits outside 52-64 us (ones) are no DCC: at 14400 and 23040 baud nothing decodes, and
// the other protocol's decoders see nothing either.
TEST(TrackDcc, RatesOutsideTheWindowGiveNoPackets) {
  for (uint16_t divisor : {5, 8}) {
    reset();
    set_frame(divisor, 0x03);
    booster(0x09);
    send(kIdle);
    send(kIdle);
    EXPECT_TRUE(settle().empty()) << "divisor " << divisor;
  }
}

// A stall of the sender inside a packet stretches a half bit.
TEST(TrackDcc, GapInsideAPacketIsABitTimingViolation) {
  reset();
  set_frame(7, 0x03);
  booster(0x09);
  send(Bytes(kIdle.begin(), kIdle.begin() + 8));  // 0x55 ends on a one's mark half
  wait_idle();
  pc::advance(30 * pc::kNsPerUs);
  send(Bytes(kIdle.begin() + 8, kIdle.end()));
  const auto& ps = settle();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].violation.rfind("bit timing", 0), 0u) << ps[0].violation;
  EXPECT_EQ(pc::machine()->track_violations, 1u);
  EXPECT_EQ(pc::machine()->track_packets, 0u);
}

TEST(TrackDcc, PacketRules) {
  struct Case {
    Bytes bytes;  // as sent, check byte included
    int preamble;
    int baud_divisor;
    const char* violation;  // nullptr: no packet at all
  };
  const Case cases[] = {
      {{0x03, 0x60, 0x63}, 17, 7, ""},
      {{0x03, 0x60, 0x63}, 11, 7, ""},
      {{0x03, 0x60, 0x63}, 9, 7, nullptr},
      {{0x03, 0x60, 0x64}, 17, 7, "XOR: check byte 64, the bytes before give 63"},
      {{0x03, 0x60, 0x64}, 17, 6, "XOR: check byte 64, the bytes before give 63"},
      {{0x03, 0x03}, 17, 7, "packet of 2 bytes"},
      {{0xC3, 0xE8, 0xDE, 0x81, 0x00, 0x74}, 17, 7, ""},
      {{0x03, 0x3F, 0x7F, 0x00, 0x00, 0x00, 0x43}, 17, 7, "more than 6 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preamble " << c.preamble << " bytes " << c.bytes.size()
                                    << " divisor " << c.baud_divisor);
    reset();
    set_frame(static_cast<uint16_t>(c.baud_divisor), 0x03);
    booster(0x09);
    Bytes chars = dcc_chars(dcc_bits(c.bytes, c.preamble));
    ASSERT_FALSE(chars.empty());
    send(chars);
    const auto& ps = settle();
    if (!c.violation) {
      EXPECT_TRUE(ps.empty());
      continue;
    }
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].violation, c.violation);
    if (!*c.violation) {
      EXPECT_EQ(ps[0].bytes, c.bytes);
      EXPECT_EQ(ps[0].preamble, c.preamble);
    }
  }
}

// What the layout's decoders show after a sequence of packets on the main track.
TEST(TrackDcc, DecodedStatePerAddress) {
  reset();
  pc::track_set_dcc_speed_steps(5, 14);
  set_frame(7, 0x03);
  booster(0x09);
  const Bytes packets[] = {
      {0x03, 0x60},        // 3: stop, forward
      {0x03, 0x7F},        // 3: 28-step top speed
      {0x04, 0x41},        // 4: emergency stop, reverse
      {0x05, 0x75},        // 5 (14 steps): step 4 forward, F0 from the speed packet
      {0x05, 0x80},        // 5: group one; F0 bit means nothing in 14-step mode
      {0x03, 0x9F},        // 3: F0-F4
      {0x03, 0xB5},        // 3: F5, F7
      {0x03, 0xAA},        // 3: F10, F12
      {0x03, 0xDE, 0x81},  // 3: F13, F20
      {0x03, 0xDF, 0x01},  // 3: F21
      {0xC3, 0xE8, 0x6A},  // 1000: step 18 forward
      {0xE7, 0xFF, 0x60},  // 10239: stop forward
      {0x82, 0xF9},        // accessory decoder 2 pair 0: output 5, coil 1 on
      {0x82, 0xFA},        // output 6, coil 0 on
      {0x82, 0xF2},        // output 6 off
      {0xBF, 0x8F},        // decoder 511, pair 3: output 2044, coil 1 on
  };
  for (const Bytes& b : packets) {
    send(dcc_chars(dcc_bits(with_xor(b), 17)));
    delay(5);
  }
  const auto& ps = pc::track_packets();
  ASSERT_EQ(ps.size(), std::size(packets));
  for (const pc::TrackPacket& p : ps) EXPECT_EQ(p.violation, "");
  const pc::Machine& m = *pc::machine();
  EXPECT_EQ(m.dcc[3].speed, 29);
  EXPECT_EQ(m.dcc[3].dir, 1);
  EXPECT_EQ(m.dcc[3].steps, 28);
  EXPECT_EQ(m.dcc[3].functions, 0x1Fu | 1u << 5 | 1u << 7 | 1u << 10 | 1u << 12 | 1u << 13 |
                                    1u << 20 | 1u << 21);
  EXPECT_EQ(m.dcc[3].packets, 7u);
  EXPECT_EQ(m.dcc[4].speed, 1);
  EXPECT_EQ(m.dcc[4].dir, -1);
  EXPECT_EQ(m.dcc[5].speed, 5);
  EXPECT_EQ(m.dcc[5].steps, 14);
  EXPECT_EQ(m.dcc[5].functions, 1u);
  EXPECT_EQ(m.dcc[1000].speed, 18);
  EXPECT_EQ(m.dcc[1000].dir, 1);
  EXPECT_EQ(m.dcc[10239].packets, 1u);
  EXPECT_EQ(m.dcc[10239].dir, 1);
  EXPECT_EQ(m.dcc[0xC3].packets, 0u);  // a long address is not its first byte
  EXPECT_EQ(m.dcc_accessory[5], 3);
  EXPECT_EQ(m.dcc_accessory[6], 0);
  EXPECT_EQ(m.dcc_accessory[2044], 3);
  // position 0 with the coil off is an output seen all the same
  for (int output : {5, 6, 2044}) EXPECT_TRUE(pc::accessory_seen(m.dcc_accessory_seen, output));
  for (int output : {7, 8, 2043}) EXPECT_FALSE(pc::accessory_seen(m.dcc_accessory_seen, output));
  EXPECT_EQ(ps[10].address, 1000);
  EXPECT_EQ(ps[12].address, 2);
}

TEST(TrackDcc, PacketsOffTheMainTrackChangeNothing) {
  reset();
  set_frame(7, 0x03);
  for (uint8_t mcr : {0x0B, 0x08}) {
    booster(mcr);
    send(dcc_chars(dcc_bits(with_xor({0x06, 0x74}), 17)));
    delay(5);
  }
  const auto& ps = pc::track_packets();
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_TRUE(ps[0].powered);
  EXPECT_TRUE(ps[0].programming);
  EXPECT_FALSE(ps[1].powered);
  EXPECT_EQ(ps[0].address, 6);
  EXPECT_EQ(ps[0].violation, "");
  EXPECT_EQ(pc::machine()->dcc[6].packets, 0u);
  EXPECT_EQ(pc::machine()->dcc[6].dir, 0);
}

// Decoding is incremental: a packet is there as soon as its end bit is on the line.
// The trailing ones of one packet and an idle gap do not belong to the next packet's preamble:
// it starts with the one after the gap, as it does on a line that was idle from the start.
TEST(TrackDcc, APacketAfterAGapStartsAfterTheGap) {
  reset();
  set_frame(7, 0x03);
  booster(0x09);
  send(kIdle);
  wait_idle();
  delay(4);
  Time t = pc::now();
  send(kAddress3Stop);
  const auto& ps = settle();
  ASSERT_EQ(ps.size(), 2u);
  pc::UartFrame f{0x03, 7};
  EXPECT_EQ(ps[1].start, t + 2 * pc::kBusCycleNs - f.half_offset(2));
  EXPECT_EQ(ps[1].preamble, 17);
  EXPECT_EQ(ps[1].violation, "");
}

TEST(TrackDcc, PacketAppearsWhenItsLastBitEnds) {
  reset();
  set_frame(7, 0x03);
  booster(0x09);
  send(kIdle);
  EXPECT_TRUE(pc::track_packets().empty());  // the last characters are still shifting
  wait_idle();
  EXPECT_EQ(pc::track_packets().size(), 1u);
  pc::track_clear();
  EXPECT_TRUE(pc::track_packets().empty());
  EXPECT_EQ(pc::machine()->track_packets, 1u);
}

TEST(Booster, PowerProgrammingTrackAndShortCircuit) {
  reset();
  const uint16_t msr = kCom1 + pc::UART_MSR;
  EXPECT_FALSE(pc::booster_powered(1));
  EXPECT_FALSE(pc::booster_powered(2));
  pc::set_short_circuit(true);
  EXPECT_EQ(inportb(msr) & (pc::MSR_DSR | pc::MSR_DDSR), 0);  // booster off: no report
  struct Step {
    uint8_t mcr;
    bool powered, programming;
    uint8_t msr;  // DSR and DDSR as read after the write
  };
  const Step steps[] = {
      {0x0B, true, true, pc::MSR_DSR | pc::MSR_DDSR},
      {0x09, true, false, pc::MSR_DSR},
      {0x08, false, false, pc::MSR_DDSR},
      {0x09, true, false, pc::MSR_DSR | pc::MSR_DDSR},
  };
  for (const Step& s : steps) {
    booster(s.mcr);
    EXPECT_EQ(pc::booster_powered(1), s.powered) << int(s.mcr);
    EXPECT_EQ(pc::booster_programming(1), s.programming) << int(s.mcr);
    EXPECT_EQ(inportb(msr) & (pc::MSR_DSR | pc::MSR_DDSR), s.msr) << int(s.mcr);
  }
  pc::set_short_circuit(false);
  EXPECT_EQ(inportb(msr) & (pc::MSR_DSR | pc::MSR_DDSR), pc::MSR_DDSR);
  // a short set in the machine file by another program is seen at the next entry point
  pc::machine()->short_circuit = 1;
  EXPECT_EQ(inportb(msr) & pc::MSR_DSR, pc::MSR_DSR);
}

TEST(Trace, EveryTrackCharacterAndModemControlWrite) {
  std::string path = "spx_trace_test.txt";
  std::remove(path.c_str());
  pc::reset_for_test(std::string(kPorts) + ";SPX_TRACE=" + path);
  pc::advance(1234567);
  outportb(kCom1 + pc::UART_MCR, 0x0B);
  Time t1 = pc::now();
  set_frame(7, 0x03);
  outportb(kCom1, 0x55);
  Time t2 = pc::now();
  outportb(kCom1, 0xCD);
  delay(3);
  set_frame(1, 0x1F);
  outportb(kCom1, 0xFE);
  Time t3 = pc::now();
  outportb(kCom1 + pc::UART_MCR, 0x08);
  Time t4 = pc::now();
  outportb(kCom1 + pc::UART_MCR, 0x08);
  pc::reset_for_test(kPorts);  // closes the file
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto us = [](Time t) { return std::to_string(t / 1000); };
  const std::vector<std::string> expected = {
      us(t1) + " COM1 MCR 0b",
      us(t2) + " COM1 TX 7 03 55",
      us(t2 + 607639) + " COM1 TX 7 03 cd",
      us(t3) + " COM1 TX 1 1f fe",
      us(t4) + " COM1 MCR 08",
      us(t4 + pc::kBusCycleNs) + " COM1 MCR 08",
  };
  EXPECT_EQ(lines, expected);
  std::remove(path.c_str());
}

}  // namespace
