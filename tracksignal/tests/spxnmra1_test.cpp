// DCC builders and translator: the fixed vectors, the slot rules, the address rule, and a
// line-level check that every built packet's characters carry exactly its bit string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/pc.h"
#include "tracksignal/program.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/tests/dcc_expect.h"

namespace {

using dcc_expect::build;
using dcc_expect::fresh_loc;

using Bytes = std::vector<uint8_t>;

Bytes translate(const char* bits) {
  uint8_t out[PACKETSTREAM_SIZE];
  int16_t n = translateBitstream2Packetstream_(bits, out, BITSTREAM_BITS, PACKETSTREAM_SIZE);
  return Bytes(out, out + n);
}

Bytes slot_bytes(const Send_Slot& s) { return Bytes(s.data, s.data + s.length); }

// The DCC bits that 8N1 characters put on the line after an idle (mark) line: each character
// is a start bit (space), eight data bits LSB first, a stop bit (mark). A DCC bit is a mark
// half followed by a space half, one UART bit each for a one, two or more each for a zero;
// the idle line before the first start bit is the mark half of the first one. Returns "" for
// a waveform that is not DCC.
std::string line_bits(const Bytes& chars) {
  std::vector<int> level;
  for (uint8_t c : chars) {
    level.push_back(0);
    for (int i = 0; i < 8; ++i) level.push_back((c >> i) & 1);
    level.push_back(1);
  }
  std::vector<int> runs;  // alternating: space, mark, space, ... (the idle mark comes first)
  for (size_t i = 0; i < level.size();) {
    size_t j = i;
    while (j < level.size() && level[j] == level[i]) ++j;
    runs.push_back(static_cast<int>(j - i));
    i = j;
  }
  std::string bits;
  int mark = 1;  // the idle line, taken as one half
  for (size_t k = 0; k + 1 < runs.size() || k < runs.size(); k += 2) {
    int space = runs[k];
    if (mark == 1 && space == 1) {
      bits += '1';
    } else if (mark >= 2 && space >= 2) {
      bits += '0';
    } else {
      return "";
    }
    if (k + 1 >= runs.size()) break;
    mark = runs[k + 1];  // the last mark run goes on as idle line
  }
  return bits;
}

// The characters must carry two ones, the bit string, then only ones.
void expect_carries(const Bytes& chars, const std::string& bits) {
  std::string got = line_bits(chars);
  ASSERT_GE(got.size(), bits.size() + 2) << bits;
  EXPECT_EQ(got.substr(0, 2 + bits.size()), "11" + bits);
  EXPECT_EQ(got.find('0', 2 + bits.size()), std::string::npos) << bits;
}

const char kIdle[] = "11111111111111111111111111111101111111100000000001111111110";
const char kN1Address3Stop[] = "111111111111111" "0" "00000011" "0" "01100000" "0" "01100011" "1";

struct Vector {
  const char* name;
  const char* bits;
  Bytes chars;
};

TEST(Translator, FixedVectors) {
  const Vector vectors[] = {
      {"idle", kIdle,
       {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x4D, 0x55, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0x54, 0x55,
        0x53}},
      {"N1 address 3 stop", kN1Address3Stop,
       {0x55, 0x55, 0x55, 0xCD, 0xCC, 0xCC, 0x4C, 0xC7, 0xD4, 0xCC, 0xCC, 0xCC, 0xD4, 0xCC, 0x54}},
      {"empty", "", {0x55}},
      {"twenty zeros", "00000000000000000000",
       {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x54}},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.name);
    Bytes got = translate(v.bits);
    EXPECT_EQ(got, v.chars);
    expect_carries(got, v.bits);
  }
}

TEST(Translator, OnlyTheFirst99BitsAreTranslated) {
  std::string bits(99, '0');
  Bytes cut = translate(bits.c_str());
  bits += "0101010101";
  EXPECT_EQ(translate(bits.c_str()), cut);
}

// The limits are the caller's: the main program's 99 bits and 40 characters, or the tools'
// 199 and 100. out is cleared up to the character limit and not written beyond it.
TEST(Translator, TranslatesAtMostTheBitsAndCharactersItIsGiven) {
  struct Case {
    std::string bits;
    int16_t max_bits, max_chars;
    size_t count;       // characters
    size_t carried;     // bits of the string they carry
  };
  const std::string ones(150, '1');
  const std::string mixed = std::string(60, '0') + std::string(60, '1');
  const Case cases[] = {
      {ones, 99, 40, 21, 99},       // 2 + 99 ones, five a character
      {ones, 199, 100, 31, 150},
      {ones, 199, 20, 20, 0},       // cut by the characters
      {mixed, 99, 40, 39, 99},
      {mixed, 199, 100, 43, 120},   // 31 for the zeros, 12 for the ones
      {mixed, 0, 40, 1, 0},         // only the leading ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits.size() << " bits, limits " << c.max_bits << "/"
                                    << c.max_chars);
    uint8_t out[120];
    std::memset(out, 0xEE, sizeof out);
    int16_t n = translateBitstream2Packetstream_(c.bits.c_str(), out, c.max_bits, c.max_chars);
    EXPECT_EQ(static_cast<size_t>(n), c.count);
    for (int i = n; i < c.max_chars; ++i) EXPECT_EQ(out[i], 0) << i;
    for (size_t i = static_cast<size_t>(c.max_chars); i < sizeof out; ++i) EXPECT_EQ(out[i], 0xEE) << i;
    if (c.carried) expect_carries(Bytes(out, out + n), c.bits.substr(0, c.carried));
  }
}

TEST(Translator, ARestartBackAtTheSameRestartPointEndsTheTranslation) {
  pc::reset_for_test();
  // Five ones and a zero behind the first character's window, which already takes five ones:
  // no entry resolves it, and the unbounded loop would never end.
  uint8_t out[PACKETSTREAM_SIZE];
  int16_t n = translateBitstream2Packetstream_("111111110", out, BITSTREAM_BITS, PACKETSTREAM_SIZE);
  EXPECT_EQ(n, 0);
  const std::string message =
      "sorry, restart algorithm doesn't work as expected for NMRA-Packet 111111110";
  EXPECT_EQ(pc::screen_row(1), message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(pc::screen_row(2), std::string(80, ' '));  // printed once
}

TEST(Translator, ReadNextSixBitsCountsAnythingButZeroAsOne) {
  EXPECT_EQ(read_next_six_bits("000000"), 0);
  EXPECT_EQ(read_next_six_bits("100001"), 33);
  EXPECT_EQ(read_next_six_bits("11111x"), 63);
}

TEST(LocPackets, N1Address3StopIsTheSpeedVector) {
  fresh_loc("N1 ", 3);
  ASSERT_EQ(build(), NMRA_OK);
  EXPECT_STREQ(bitstream, kN1Address3Stop);
  EXPECT_EQ(loc.slot[0].tag, 'N');
  EXPECT_EQ(slot_bytes(loc.slot[0]), translate(kN1Address3Stop));
  for (int k = 1; k < 5; ++k) EXPECT_NE(loc.slot[k].tag, 'N') << k;
}

struct SpeedCase {
  const char* type;
  int16_t speed;
  int16_t dir;
  int16_t f0;
  const char* byte;
};

TEST(LocPackets, SpeedBytes) {
  const SpeedCase cases[] = {
      {"N1 ", 0, 1, 0, "01100000"},   // stop
      {"N1 ", 1, 1, 0, "01100001"},   // emergency stop
      {"N1 ", 2, 1, 0, "01100010"},   // step 1
      {"N1 ", 3, -1, 0, "01010010"},  // step 2, reverse
      {"N1 ", 29, 1, 0, "01111111"},  // step 28
      {"N3 ", 16, 1, 0, "01101001"},  // step 15
      {"NB ", 15, 1, 1, "01111111"},  // step 14 with F0
      {"NB ", 1, -1, 0, "01000001"},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " speed " + std::to_string(c.speed));
    fresh_loc(c.type, 3);
    loc.speed = c.speed;
    loc.dir = c.dir;
    loc.F[0] = c.f0;
    ASSERT_EQ(build(), NMRA_OK);
    EXPECT_STREQ(spdrbyte1, c.byte);
  }
}

TEST(LocPackets, FunctionBytes) {
  fresh_loc("N1 ", 3);
  for (int f = 0; f <= 16; ++f) loc.F[f] = f % 2;  // odd functions on
  calc_function_group_one_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10000101");  // F0 off, F4 off, F3 on, F2 off, F1 on
  calc_function_group_twoA_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10110101");
  calc_function_group_twoB_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10100101");
  calc_function_group_three_byte(funcbyte, funcbyte2);
  EXPECT_STREQ(funcbyte, "11011110");
  EXPECT_STREQ(funcbyte2, "00000101");
  // Groups two and three count a function only when it is exactly 1 (F9 of a cab car is -1).
  loc.F[9] = -1;
  calc_function_group_twoB_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10100100");
  // A function decoder sends F1 and F2 only while F0 is on.
  std::memcpy(loc.type, "NF ", 3);
  loc.F[1] = loc.F[2] = 1;
  calc_function_group_one_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10000100");
  loc.F[0] = 1;
  calc_function_group_one_byte(funcbyte);
  EXPECT_STREQ(funcbyte, "10010111");
}

TEST(LocPackets, N3WithF13ToF16ExactlyFillsASlot) {
  fresh_loc("N3 ", 4);  // zeros take the most characters
  for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
  ASSERT_EQ(build(), NMRA_OK);
  EXPECT_STREQ(addrbyte1, "11000000");
  EXPECT_STREQ(addrbyte2, "00000100");
  EXPECT_STREQ(funcbyte, "11011110");
  EXPECT_STREQ(funcbyte2, "00000000");
  EXPECT_EQ(loc.slot[4].tag, 'N');
  EXPECT_EQ(loc.slot[4].length, SLOT_DATA);
}

TEST(LocPackets, FunctionDecoderHasNoSpeedSlot) {
  fresh_loc("NF ", 5);
  for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
  ASSERT_EQ(build(), NMRA_OK);
  EXPECT_NE(loc.slot[0].tag, 'N');
  EXPECT_EQ(loc.slot[0].length, 0);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(loc.slot[k].tag, 'N') << k;
}

TEST(LocPackets, SecondAddressLeavesOnlySpeedAndF0ToF4) {
  fresh_loc("N1 ", 5);
  for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
  loc.second_address = 6;
  ASSERT_EQ(build(), NMRA_OK);
  EXPECT_EQ(loc.slot[0].tag, 'N');
  EXPECT_EQ(loc.slot[1].tag, 'N');
  for (int k = 2; k < 5; ++k) EXPECT_NE(loc.slot[k].tag, 'N') << k;
}

TEST(LocPackets, SendFlagsSelectTheFunctionSlotsAndARebuildClearsTheRest) {
  fresh_loc("N1 ", 5);
  for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
  ASSERT_EQ(build(), NMRA_OK);
  loc.send_group[2] = loc.send_group[4] = 0;
  ASSERT_EQ(build(), NMRA_OK);
  const char want[] = {'N', 'N', 0, 'N', 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(loc.slot[k].tag == 'N', want[k] == 'N') << k;
}

// Addresses a type cannot carry would be cut into another decoder's or the broadcast address.
TEST(LocPackets, AnAddressOutsideTheTypesRangeBuildsNothing) {
  struct Case {
    const char* type;
    int16_t address;
    bool ok;
  };
  const Case cases[] = {
      {"N1 ", 1, true},      {"N1 ", 127, true},    {"N1 ", 128, false},  {"N1 ", 0, false},
      {"N1 ", -3, true},     {"N1 ", -200, false},  {"NB ", 128, false},  {"NF ", 256, false},
      {"N3 ", 1, true},      {"N3 ", 10239, true},  {"N3 ", 10240, false}, {"N3 ", 0, false},
      {"N3 ", -16384, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " address " + std::to_string(c.address));
    fresh_loc("N1 ", 3);
    loc.send_group[1] = 1;
    ASSERT_EQ(build(), NMRA_OK);  // slots full from an earlier build
    std::memcpy(loc.type, c.type, 3);
    loc.address = c.address;
    EXPECT_EQ(build(), c.ok ? NMRA_OK : NMRA_BAD_ADDRESS);
    if (!c.ok) {
      for (int k = 0; k < 5; ++k) EXPECT_NE(loc.slot[k].tag, 'N') << k;
    }
  }
}

// Every packet the builders make, over types, addresses, speeds and functions: each slot holds
// the packet the format asks for, its characters carry exactly that bit string on the line,
// and the sizes stay in their bounds.
TEST(LocPackets, EverySlotCarriesItsPacket) {
  struct Type {
    const char* type;
    std::vector<int16_t> addresses;
    int max_speed_chars;
  };
  const Type types[] = {
      {"NB ", {1, 3, 85, 127}, 16},
      {"N1 ", {1, 3, 85, 127}, 16},
      {"NF ", {1, 3, 127}, 16},
      {"N3 ", {1, 3, 127, 128, 2730, 9999, 10239}, 20},
  };
  int longest = 0;
  for (const Type& t : types) {
    for (int16_t a : t.addresses) {
      for (int16_t speed : {0, 1, 2, 3, 14, 15, 21, 28, 29}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
          SCOPED_TRACE(std::string(t.type) + " address " + std::to_string(a) + " speed " +
                       std::to_string(speed) + " pattern " + std::to_string(pattern));
          fresh_loc(t.type, a);
          loc.speed = speed;
          loc.dir = pattern & 1 ? -1 : 1;
          for (int f = 0; f <= 16; ++f) {
            loc.F[f] = pattern == 0 ? 0 : pattern == 1 ? 1 : (f + pattern) % 2;
          }
          for (int g = 1; g <= 4; ++g) loc.send_group[g] = 1;
          ASSERT_EQ(build(), NMRA_OK);
          for (int k = 0; k < 5; ++k) {
            dcc_expect::Bytes want = dcc_expect::packet(loc, k);
            if (want.empty()) {
              EXPECT_NE(loc.slot[k].tag, 'N') << k;
              continue;
            }
            ASSERT_EQ(loc.slot[k].tag, 'N') << k;
            ASSERT_LE(loc.slot[k].length, SLOT_DATA);
            if (k == 0) {
              EXPECT_LE(loc.slot[k].length, t.max_speed_chars);
            }
            longest = std::max<int>(longest, loc.slot[k].length);
            expect_carries(slot_bytes(loc.slot[k]), dcc_expect::bits(want));
          }
        }
      }
    }
  }
  EXPECT_EQ(longest, SLOT_DATA);
}

// The decoder test programs show each bit string with its bytes marked.
TEST(BitStringDisplay, ShowsTheStringAndItsBytesOnlyWhenSwitchedOn) {
  pc::reset_for_test();
  fresh_loc("N1 ", 3);
  TsT = 0;
  ASSERT_EQ(build(), NMRA_OK);
  EXPECT_EQ(pc::screen_row(19), std::string(80, ' '));
  TsT = 1;
  ASSERT_EQ(build(), NMRA_OK);
  TsT = 0;
  std::string row = pc::screen_row(19);
  EXPECT_EQ(row.substr(7, 9), "    speed");
  EXPECT_EQ(row.substr(18, 43), kN1Address3Stop);
  auto fg = [](int col) { return pc::screen_attr(col, 19) & 0x0F; };
  auto bg = [](int col) { return pc::screen_attr(col, 19) >> 4 & 7; };
  EXPECT_EQ(fg(8), 15);
  EXPECT_EQ(fg(19), 4);   // preamble in red
  EXPECT_EQ(fg(34), 4);   // start bit
  EXPECT_EQ(fg(35), 14);  // address byte in yellow
  EXPECT_EQ(fg(42), 14);
  EXPECT_EQ(fg(44), 14);  // speed byte
  EXPECT_EQ(fg(53), 4);   // XOR byte stays red
  EXPECT_EQ(bg(19), 3);
  EXPECT_EQ(bg(53), 3);
}

}  // namespace
