#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/tests/track_streams.h"
#include "pc/track.h"
#include "pc/track_internal.h"

namespace {

using namespace trackstreams;
using pc::Time;
using Bytes = std::vector<uint8_t>;
using Trits = std::vector<int>;

constexpr Time kLocoPause = 2200 * pc::kNsPerUs;  // what the sender waits between the copies
constexpr Time kAccPause = 900 * pc::kNsPerUs;

void reset() {
  pc::reset_for_test("SPX_COM1=track;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none");
  pc::advance(pc::kNsPerS);
  outportb(kCom1 + pc::UART_MCR, 0x09);  // booster on, main track
}

// A packet sent as the encoders send it: the characters, a wait, the characters again.
void send_twice(const Bytes& chars, Time pause) {
  send(chars);
  pc::advance(pause);
  send(chars);
}

void send_pair(const Trits& trits, MotStyle style, Time pause) {
  mot_frame(style);
  send_twice(mot_chars(trits, style), pause);
  delay(10);
}

Trits loco_trits(int address, bool f0, int v, const char* seconds) {
  return mot_loco_trits(address, f0, v, seconds);
}

Bytes as_bytes(const Trits& t) { return Bytes(t.begin(), t.end()); }

TEST(MotorolaAddress, CodeTableFollowsItsConstruction) {
  // clang-format off
  const int kTable[256] = {
    85, 3, 1, 12, 15, 13, 4, 7, 5, 48, 51, 49, 60, 63, 61, 52,
    55, 53, 16, 19, 17, 28, 31, 29, 20, 23, 21, 192, 195, 193, 204, 207,
    205, 196, 199, 197, 240, 243, 241, 252, 255, 253, 244, 247, 245, 208, 211, 209,
    220, 223, 221, 212, 215, 213, 64, 67, 65, 76, 79, 77, 68, 71, 69, 112,
    115, 113, 124, 127, 125, 116, 119, 117, 80, 83, 81, 92, 95, 93, 84, 87,
    0, 2, 6, 233, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58,
    62, 66, 70, 74, 78, 82, 86, 90, 94, 98, 102, 106, 110, 114, 118, 122,
    126, 130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 249, 174, 178, 182, 186,
    190, 194, 198, 202, 206, 210, 214, 218, 222, 226, 230, 234, 238, 242, 246, 250,
    254, 8, 24, 40, 56, 72, 88, 104, 120, 136, 152, 168, 184, 200, 216, 232,
    248, 11, 27, 43, 59, 75, 91, 107, 123, 139, 155, 171, 187, 203, 219, 235,
    251, 9, 25, 41, 57, 73, 89, 105, 121, 137, 153, 169, 185, 201, 217, 10,
    170, 32, 96, 160, 224, 35, 99, 163, 227, 33, 97, 161, 225, 44, 108, 172,
    236, 47, 111, 175, 239, 45, 109, 173, 237, 36, 100, 164, 228, 39, 103, 167,
    231, 37, 101, 165, 229, 128, 131, 129, 140, 143, 141, 132, 135, 133, 176, 179,
    177, 188, 191, 189, 180, 183, 181, 144, 147, 145, 156, 159, 157, 148, 151, 149,
  };
  // clang-format on
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(pc::motorola_address_code(a), kTable[a]) << a;
    EXPECT_EQ(pc::motorola_address(static_cast<uint8_t>(kTable[a])), a) << a;
  }
}

TEST(TrackMotorola, OldFormatLocomotivePacketSentTwice) {
  reset();
  // address 1, F0 off, speed 0, as the locomotive coder writes it
  const Bytes chars = {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                       0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
  set_frame(3, 0x01);
  Time t = pc::now();
  send_twice(chars, kLocoPause);
  delay(10);
  const auto& ps = pc::track_packets();
  ASSERT_EQ(ps.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const pc::TrackPacket& p = ps[i];
    EXPECT_EQ(p.protocol, pc::TrackProtocol::motorola);
    EXPECT_EQ(p.violation, "");
    EXPECT_EQ(p.bytes, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.address, 1);
    EXPECT_EQ(p.bit_us, 208);
    EXPECT_EQ(p.copy, i + 1);
    EXPECT_NEAR(static_cast<double>(p.end - p.start), 18 * 208333.3, 20);
  }
  EXPECT_EQ(ps[0].start, t + 2 * pc::kBusCycleNs);
  // the sender's wait less the two characters still in the chip
  EXPECT_NEAR(static_cast<double>(ps[1].pause), 2200e3 - 2 * 208333, 5e3);
  const pc::TrackMotorola& m = pc::machine()->motorola[1];
  EXPECT_EQ(m.packets, 1u);
  EXPECT_EQ(m.speed, 0);
  EXPECT_EQ(m.new_format, 0);
  EXPECT_EQ(pc::machine()->track_packets, 2u);
}

// The new format's second bits: direction, or one of F1-F4 with the alternative patterns
// where the plain one would repeat the speed bits.
TEST(TrackMotorola, NewFormatDirectionAndFunctions) {
  struct Step {
    int address;
    bool f0;
    int v;
    const char* seconds;  // nullptr: old format
    int speed, dir;
    uint8_t functions;    // F1..F4 after the step
  };
  const Step steps[] = {
      {24, true, 5, "0101", 5, 1, 0x0},
      {24, true, 5, "1011", 5, -1, 0x0},
      {24, true, 10, "1010", 10, -1, 0x0},
      {24, true, 10, "0100", 10, 1, 0x0},
      {24, true, 5, "1101", 5, 1, 0x1},   // F1 on
      {24, true, 11, "0101", 11, 1, 0x1},  // F1 on at speed 11: no direction
      {24, true, 3, "1010", 3, 1, 0x0},   // F1 off at speed 3: no direction
      {24, true, 5, "0011", 5, 1, 0x2},   // F2 on
      {24, true, 4, "1010", 4, 1, 0x0},   // F2 off at speed 4
      {24, true, 5, "0111", 5, 1, 0x4},   // F3 on
      {24, true, 14, "0101", 14, 1, 0x4},  // F3 on at 14
      {24, true, 5, "1111", 5, 1, 0xC},   // F4 on
      {24, true, 7, "1010", 7, 1, 0x4},   // F4 off at 7
      {24, false, 9, nullptr, 9, 1, 0x4}, // old format: speed only
  };
  reset();
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "v " << s.v << " seconds " << (s.seconds ? s.seconds : "-"));
    pc::track_clear();
    Trits t = loco_trits(s.address, s.f0, s.v, s.seconds);
    send_pair(t, MotStyle::loco, kLocoPause);
    const auto& ps = pc::track_packets();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1].violation, "");
    EXPECT_EQ(ps[1].bytes, as_bytes(t));
    EXPECT_EQ(ps[1].address, s.address);
    const pc::TrackMotorola& m = pc::machine()->motorola[s.address];
    EXPECT_EQ(m.speed, s.speed);
    EXPECT_EQ(m.dir, s.dir);
    EXPECT_EQ(m.functions, s.functions);
    EXPECT_EQ(m.f0, s.f0 ? 1 : 0);
    EXPECT_EQ(m.new_format, 1);
  }
  EXPECT_EQ(pc::machine()->motorola[24].packets, std::size(steps));
}

// An old-format decoder keeps its own direction: forward from the start, reversed once by
// each direction change (speed 1) that follows another speed, however often it is repeated.
TEST(TrackMotorola, OldFormatDirectionChanges) {
  struct Step {
    int v;
    int dir;
  };
  const Step steps[] = {{1, -1}, {1, -1}, {6, -1}, {1, 1}, {0, 1}, {0, 1}, {1, -1}, {9, -1}};
  reset();
  send_pair(loco_trits(3, false, 6, nullptr), MotStyle::loco, kLocoPause);
  EXPECT_EQ(pc::machine()->motorola[3].dir, 1);
  for (const Step& s : steps) {
    send_pair(loco_trits(3, false, s.v, nullptr), MotStyle::loco, kLocoPause);
    EXPECT_EQ(pc::machine()->motorola[3].dir, s.dir) << "speed " << s.v;
    EXPECT_EQ(pc::machine()->motorola[3].speed, s.v);
  }
  // a first packet that is a direction change reverses the decoder's start direction
  send_pair(loco_trits(4, false, 1, nullptr), MotStyle::loco, kLocoPause);
  EXPECT_EQ(pc::machine()->motorola[4].dir, -1);
  EXPECT_EQ(pc::machine()->motorola[4].new_format, 0);
}

TEST(TrackMotorola, ExtendedAddresses) {
  for (int address : {0, 80, 83, 123, 200, 255}) {
    reset();
    send_pair(loco_trits(address, false, 6, "0101"), MotStyle::loco, kLocoPause);
    const auto& ps = pc::track_packets();
    ASSERT_EQ(ps.size(), 2u) << address;
    EXPECT_EQ(ps[1].violation, "") << address;
    EXPECT_EQ(ps[1].address, address);
    EXPECT_EQ(pc::machine()->motorola[address].speed, 6) << address;
  }
}

// Accessory packets at the accessory rate, in both framings: 8E2 with two characters per
// trit, and 6N1 with one character per trit.
TEST(TrackMotorola, AccessoryAndFunctionDecoderPackets) {
  struct Case {
    Trits trits;
    int address;
    int output;     // motorola_accessory index, 0: a function decoder's packet
    uint8_t state;  // accessory output or function byte
  };
  const Case cases[] = {
      {{2, 0, 0, 0, 0, 1, 0, 0, 1}, 2, 5, 3},    // output 5, position 1, coil on
      {{2, 0, 0, 0, 0, 0, 1, 0, 0}, 2, 6, 0},    // output 6, position 0, off
      {{2, 2, 2, 2, 0, 1, 1, 1, 1}, 80, 320, 3}, // decoder 80, pair 3
      {{1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 1, 2},    // output 1, other coil, on
      {{1, 1, 0, 0, 1, 1, 0, 0, 1}, 4, 0, 0x89}, // function decoder 4: F1 and F4
  };
  for (MotStyle style : {MotStyle::acc8e2, MotStyle::acc1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (style == MotStyle::acc1 ? "6N1 " : "8E2 ")
                                      << "address " << c.address << " output " << c.output);
      reset();
      send_pair(c.trits, style, kAccPause);
      const auto& ps = pc::track_packets();
      ASSERT_EQ(ps.size(), 2u);
      EXPECT_EQ(ps[0].violation, "");
      EXPECT_EQ(ps[1].violation, "");
      EXPECT_EQ(ps[1].bit_us, 104);
      EXPECT_EQ(ps[1].bytes, as_bytes(c.trits));
      EXPECT_EQ(ps[1].address, c.address);
      EXPECT_NEAR(static_cast<double>(ps[1].end - ps[1].start), 18 * 104166.7, 20);
      const pc::Machine& m = *pc::machine();
      if (c.output) {
        EXPECT_EQ(m.motorola_accessory[c.output], c.state);
        EXPECT_TRUE(pc::accessory_seen(m.motorola_accessory_seen, c.output));
        EXPECT_FALSE(pc::accessory_seen(m.motorola_accessory_seen, c.output + 1));
      } else
        EXPECT_EQ(m.motorola_function[c.address], c.state);
    }
  }
}

TEST(TrackMotorola, TwiceSentRule) {
  const Trits a = loco_trits(12, false, 3, nullptr);
  const Trits b = loco_trits(12, false, 4, nullptr);
  const Bytes ca = mot_chars(a, MotStyle::loco), cb = mot_chars(b, MotStyle::loco);

  // sent once: reported when the window has passed
  reset();
  set_frame(3, 0x01);
  send(ca);
  delay(2);
  ASSERT_EQ(pc::track_packets().size(), 1u);
  EXPECT_EQ(pc::track_packets()[0].violation, "");  // its repeat may still come
  delay(10);
  EXPECT_EQ(pc::track_packets()[0].violation, "not repeated");
  EXPECT_EQ(pc::machine()->track_violations, 1u);
  EXPECT_EQ(pc::machine()->track_packets, 0u);
  EXPECT_EQ(pc::machine()->motorola[12].packets, 0u);

  // the copy differs: neither acts
  reset();
  set_frame(3, 0x01);
  send(ca);
  pc::advance(kLocoPause);
  send(cb);
  delay(10);
  ASSERT_EQ(pc::track_packets().size(), 2u);
  EXPECT_EQ(pc::track_packets()[0].violation, "not repeated");
  EXPECT_EQ(pc::track_packets()[1].violation, "not repeated");
  EXPECT_EQ(pc::machine()->motorola[12].packets, 0u);

  // a pause below the window
  reset();
  pc::track_set_motorola_pause(208, 3 * pc::kNsPerMs, 6 * pc::kNsPerMs);
  send_pair(a, MotStyle::loco, kLocoPause);
  ASSERT_EQ(pc::track_packets().size(), 2u);
  EXPECT_EQ(pc::track_packets()[1].violation.rfind("repeated after 17", 0), 0u)
      << pc::track_packets()[1].violation;
  EXPECT_EQ(pc::machine()->motorola[12].packets, 0u);

  // no pause at all: one long train
  reset();
  set_frame(3, 0x01);
  send(ca);
  send(ca);
  delay(10);
  ASSERT_EQ(pc::track_packets().size(), 1u);
  EXPECT_EQ(pc::track_packets()[0].violation, "more than 18 bits without a pause");

  // a pair, then the same packet again after the pause between different packets: two pairs
  reset();
  send_pair(a, MotStyle::loco, kLocoPause);
  delay(4);
  send_pair(a, MotStyle::loco, kLocoPause);
  ASSERT_EQ(pc::track_packets().size(), 4u);
  for (const pc::TrackPacket& p : pc::track_packets()) EXPECT_EQ(p.violation, "");
  EXPECT_EQ(pc::track_packets()[2].copy, 1);
  EXPECT_EQ(pc::machine()->motorola[12].packets, 2u);
}

TEST(TrackMotorola, BrokenPackets) {
  const Bytes good = mot_chars(loco_trits(7, true, 9, "0100"), MotStyle::loco);
  struct Case {
    Bytes chars;
    const char* violation;
  };
  Bytes stretched = good;
  stretched[10] = 0x07;  // a short and a long bit of 104 us inside one 208 us character
  Bytes half_pulse = good;
  half_pulse[12] = 0x38;  // 104 us of 208: neither short nor long
  const Case cases[] = {
      {Bytes(good.begin(), good.begin() + 10), "10 bits"},
      {stretched, "bit 11 lasts 104 us"},
      {half_pulse, "bit 13: pulse of 104 us is neither short nor long"},
      {Bytes(good.begin(), good.begin() + 6), nullptr},  // too short to be taken for Motorola
  };
  for (const Case& c : cases) {
    reset();
    set_frame(3, 0x01);
    send_twice(c.chars, kLocoPause);
    delay(10);
    const auto& ps = pc::track_packets();
    if (!c.violation) {
      EXPECT_TRUE(ps.empty());
      continue;
    }
    ASSERT_EQ(ps.size(), 2u) << c.violation;
    EXPECT_EQ(ps[0].violation, c.violation);
    EXPECT_EQ(pc::machine()->motorola[7].packets, 0u);
  }
}

TEST(TrackMotorola, OffTheMainTrack) {
  reset();
  outportb(kCom1 + pc::UART_MCR, 0x08);
  send_pair(loco_trits(9, true, 5, "0101"), MotStyle::loco, kLocoPause);
  ASSERT_EQ(pc::track_packets().size(), 2u);
  EXPECT_FALSE(pc::track_packets()[1].powered);
  EXPECT_EQ(pc::track_packets()[1].violation, "");
  EXPECT_EQ(pc::machine()->motorola[9].packets, 0u);
}

// DCC and Motorola on one line: each receiver passes over the other's signal.
TEST(TrackMotorola, MixedWithDcc) {
  const Bytes idle = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x4D, 0x55,
                      0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0x54, 0x55, 0x53};
  for (uint16_t dcc_divisor : {7, 6}) {
    reset();
    for (int round = 0; round < 2; ++round) {
      set_frame(dcc_divisor, 0x03);
      send(idle);
      send(idle);
      delay(5);
      send_pair(loco_trits(30, false, 8, "0100"), MotStyle::loco, kLocoPause);
      send_pair({2, 0, 0, 0, 0, 1, 0, 0, 1}, MotStyle::acc8e2, kAccPause);
      send_pair({2, 0, 0, 0, 0, 1, 0, 0, 1}, MotStyle::acc1, kAccPause);
    }
    const auto& ps = pc::track_packets();
    ASSERT_EQ(ps.size(), 16u) << dcc_divisor;
    for (const pc::TrackPacket& p : ps) EXPECT_EQ(p.violation, "");
    EXPECT_EQ(ps[0].protocol, pc::TrackProtocol::dcc);
    EXPECT_EQ(ps[2].protocol, pc::TrackProtocol::motorola);
    EXPECT_EQ(pc::machine()->motorola[30].packets, 2u);
  }
}

}  // namespace
