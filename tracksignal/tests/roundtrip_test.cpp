// Round trip: packets built from locomotive records, accessory and signal-function-decoder
// packets and the idle packet go out of the booster port as UART characters, and the track
// monitor must decode each back to the bytes the format asks for, with a valid XOR byte and
// no timing or framing violation, at both DCC rates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/tests/dcc_expect.h"

namespace {

using dcc_expect::build;
using dcc_expect::fresh_loc;

using dcc_expect::Bytes;

std::string hex(const Bytes& b) {
  std::string s;
  char t[4];
  for (uint8_t x : b) {
    std::snprintf(t, sizeof t, "%02X ", x);
    s += t;
  }
  return s;
}

// Opens the track port with the booster on the main track.
void open_track() {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  pc::track_clear();
}

// The DCC packets the monitor found, each checked for a clean decode.
std::vector<Bytes> decoded() {
  delay(10);  // let the last character leave the line
  std::vector<Bytes> out;
  for (const pc::TrackPacket& p : pc::track_packets()) {
    EXPECT_EQ(p.protocol, pc::TrackProtocol::dcc);
    EXPECT_EQ(p.violation, "") << hex(p.bytes);
    EXPECT_GE(p.preamble, 10) << hex(p.bytes);
    EXPECT_TRUE(p.powered);
    uint8_t x = 0;
    for (uint8_t b : p.bytes) x ^= b;
    EXPECT_EQ(x, 0) << hex(p.bytes);
    out.push_back(p.bytes);
  }
  return out;
}

// Writes the slots as the refresh does: the record's frame, then each DCC slot with a gap.
void send_slots() {
  baud_Booster_COM(loc.type);
  for (const Send_Slot& s : loc.slot) {
    if (s.tag != 'N') continue;
    for (int i = 0; i < s.length; ++i) put_Booster_COM(s.data[i]);
    delay(5);
  }
}

struct Type {
  char kind;
  std::vector<int16_t> addresses;
  std::vector<int16_t> speeds;
};

const Type kTypes[] = {
    {'B', {1, 3, 127}, {0, 1, 2, 9, 15}},
    {'1', {1, 3, 127}, {0, 1, 2, 16, 29}},
    {'3', {1, 3, 127, 128, 9999, 10239}, {0, 1, 2, 16, 29}},
    {'F', {1, 3, 127}, {0}},
};

// Function states: all off, all on, and two alternating patterns with reverse direction.
void set_functions(int pattern) {
  loc.dir = pattern & 1 ? -1 : 1;
  for (int f = 0; f <= 16; ++f) loc.F[f] = pattern == 0 ? 0 : pattern == 1 ? 1 : (f + pattern) % 2;
  for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
}

class RoundTrip : public testing::TestWithParam<char> {};

TEST_P(RoundTrip, EveryLocomotivePacketDecodesToItsBytes) {
  const char modifier = GetParam();
  for (const Type& t : kTypes) {
    for (int16_t a : t.addresses) {
      open_track();
      std::vector<Bytes> sent;
      for (int16_t speed : t.speeds) {
        for (int pattern = 0; pattern < 4; ++pattern) {
          char type[4] = {'N', t.kind, modifier, 0};
          fresh_loc(type, a);
          loc.speed = speed;
          set_functions(pattern);
          ASSERT_EQ(build(), NMRA_OK) << type << " " << a;
          for (int k = 0; k < 5; ++k) {
            Bytes p = dcc_expect::packet(loc, k);
            if (!p.empty()) sent.push_back(p);
          }
          send_slots();
        }
      }
      SCOPED_TRACE(std::string("type N") + t.kind + modifier + " address " + std::to_string(a));
      std::vector<Bytes> got = decoded();
      ASSERT_EQ(got.size(), sent.size());
      for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(hex(got[i]), hex(sent[i])) << i;
    }
  }
}

TEST_P(RoundTrip, AccessoryPacketsDecodeToTheirBytes) {
  const char modifier = GetParam();
  struct Case {
    int16_t addr;
    int16_t on;
    int16_t position;
  };
  const Case cases[] = {{1, 1, 1}, {1, 0, 0}, {4, 1, 0}, {5, 1, 1}, {225, 1, 1},
                        {256, 0, 1}, {320, 1, 0}, {2040, 1, 1}};
  open_track();
  std::vector<Bytes> sent;
  for (const Case& c : cases) {
    std::memset(&wis, 0, sizeof wis);
    std::memcpy(wis.type, "NA ", 4);
    wis.type[2] = modifier;
    wis.address = c.addr;
    wis.position = c.position;
    ASSERT_EQ(NMRA_Accessory(c.addr, c.on), NMRA_OK);
    delay(5);
    int decoder = (c.addr - 1) / 4 + 1;
    int pair = (c.addr - 1) % 4;
    uint8_t b1 = static_cast<uint8_t>(0x80 | (decoder & 0x3F));
    uint8_t b2 = static_cast<uint8_t>(0x80 | (~decoder >> 6 & 7) << 4 | c.on << 3 | pair << 1 |
                                      (c.position == RECHT));
    Bytes p = {b1, b2, static_cast<uint8_t>(b1 ^ b2)};
    sent.push_back(p);  // sent twice
    sent.push_back(p);
  }
  EXPECT_EQ(act_DLAB, modifier == '+' ? 6 : 7);
  std::vector<Bytes> got = decoded();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(hex(got[i]), hex(sent[i])) << i;
}

TEST_P(RoundTrip, SignalDecoderPacketsDecodeToTheirBytes) {
  const char modifier = GetParam();
  open_track();
  std::vector<Bytes> sent;
  for (int16_t decoder : {1, 2, 63, 64, 80, 510}) {
    for (int s = 0; s < 16; s += 5) {
      int f1 = s & 1, f2 = s >> 1 & 1, f3 = s >> 2 & 1, f4 = s >> 3 & 1;
      ASSERT_EQ(NMRA_SFD(decoder, modifier, static_cast<int16_t>(f1), static_cast<int16_t>(f2),
                         static_cast<int16_t>(f3), static_cast<int16_t>(f4)),
                NMRA_OK);
      delay(5);
      uint8_t b1 = static_cast<uint8_t>(0x80 | (decoder & 0x3F));
      uint8_t b2 = static_cast<uint8_t>(0x80 | (~decoder >> 6 & 7) << 4 | f4 << 3 | f3 << 2 |
                                        f2 << 1 | f1);
      sent.push_back({b1, b2, static_cast<uint8_t>(b1 ^ b2)});
    }
  }
  std::vector<Bytes> got = decoded();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(hex(got[i]), hex(sent[i])) << i;
}

TEST_P(RoundTrip, IdlePacketsFollowEachOther) {
  open_track();
  baud_Booster_COM(GetParam() == '+' ? "N*+" : "N ");
  for (int i = 0; i < 3; ++i) DCC_Idle();
  std::vector<Bytes> got = decoded();
  ASSERT_EQ(got.size(), 3u);
  for (const Bytes& b : got) EXPECT_EQ(hex(b), hex({0xFF, 0x00, 0xFF}));
}

INSTANTIATE_TEST_SUITE_P(Rates, RoundTrip, testing::Values(' ', '+'),
                         [](const testing::TestParamInfo<char>& i) {
                           return i.param == '+' ? std::string("Baud19200") : std::string("Baud16457");
                         });

// Addresses that would be cut into another decoder's or a broadcast address send nothing.
TEST(RoundTripRefused, AccessoryAddressesOutsideTheDecoderRangeSendNothing) {
  open_track();
  std::memset(&wis, 0, sizeof wis);
  std::memcpy(wis.type, "NA ", 4);
  EXPECT_EQ(NMRA_Accessory(0, 1), NMRA_BAD_ADDRESS);
  EXPECT_EQ(NMRA_Accessory(2041, 1), NMRA_BAD_ADDRESS);
  EXPECT_EQ(NMRA_SFD(0, ' ', 1, 1, 1, 1), NMRA_BAD_ADDRESS);
  EXPECT_EQ(NMRA_SFD(511, ' ', 1, 1, 1, 1), NMRA_BAD_ADDRESS);
  EXPECT_TRUE(decoded().empty());
}

}  // namespace
