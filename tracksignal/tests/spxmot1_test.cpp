/*
 * Tests the Motorola address table and packet builders, first by the characters the builders leave
 * in loc.slot or wis_buf, then by sending packets through the booster port and reading what the
 * track monitor decoded. A packet is nine trits: four for the address, a fifth, and four for
 * speed, functions or an accessory output. The records and settings are globals shared by all
 * tests, so a test fills loc or wis before building, and starts the port before anything is sent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/lpt.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxs881.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- the address table against its construction rules ----

int base3_code(int a) {
  // The lowest digit goes into the lowest two bits. Address 5 has the digits 2, 1, 0, 0, which
  // gives 1 | 3 << 2 = 13.
  static const int value[3] = {0, 3, 1};  // digit 0, 1, 2 as the two-bit position value
  int code = 0;
  for (int pos = 0; pos < 4; ++pos, a /= 3) code |= value[a % 3] << (2 * pos);
  return code;
}

// Works out the code of an address by rule, independently of the table under test. The position
// values 0, 3 and 1 give 81 codes for addresses 0 to 80, with 0 and 80 exchanged: address 0 gets
// 85, the code of four digits 2, and address 80 gets 0. The other 175 addresses use the codes in
// which at least one position has the value 2.
int construction(int a) {
  static const int cycle[3] = {0, 3, 1};
  if (a == 0) return 85;
  if (a <= 79) return base3_code(a);
  if (a == 80) return 0;
  // Two pairs of addresses are exchanged. By the formulas below, 83 would get 2 + 4 * 2 = 10 and
  // 191 would get 9 + 16 * 14 = 233, but each has the other's code. The same holds for 123 and 192
  // with 170 and 249. These tests must therefore stay ahead of the range tests.
  if (a == 83) return 233;
  if (a == 123) return 249;
  if (a <= 144) return 2 + 4 * (a - 81);
  if (a <= 160) return 8 + 16 * (a - 145);
  if (a <= 176) return 11 + 16 * (a - 161);
  if (a <= 190) return 9 + 16 * (a - 177);
  if (a == 191) return 10;
  if (a == 192) return 170;
  if (a <= 228) {  // position 3 = 2; position 4 fastest, then 1, then 2
    // Address 198 gives k = 5, so p4 = 1, p1 = 3 and p2 = 0, and the code is 3 + 32 + 64 = 99.
    int k = a - 193;
    int p4 = k % 4, p1 = cycle[k / 4 % 3], p2 = cycle[k / 12 % 3];
    return p1 | p2 << 2 | 2 << 4 | p4 << 6;
  }
  // The last address, 255, gives k = 26, so the first three positions are all 1 and the code is 1
  // + 4 + 16 + 128 = 149.
  int k = a - 229;  // position 4 = 2; position 1 fastest, then 2, then 3
  int p1 = cycle[k % 3], p2 = cycle[k / 3 % 3], p3 = cycle[k / 9 % 3];
  return p1 | p2 << 2 | p3 << 4 | 2 << 6;
}

TEST(MotorolaAddress, TableFollowsTheConstructionRulesAndIsUnique) {
  std::vector<bool> seen(256, false);
  for (int a = 0; a < M_ADRES_SIZE; ++a) {
    EXPECT_EQ(M_adres[a], construction(a)) << "address " << a;
    ASSERT_LT(M_adres[a], 256);
    EXPECT_FALSE(seen[M_adres[a]]) << "address " << a << " shares its code";
    seen[M_adres[a]] = true;
  }
}

TEST(MotorolaAddress, PositionsBecomeCharacterPairs) {
  int16_t buf[22] = {1};
  // Element 0 is the index of the next free place: it starts at 1 and ends at 9 after eight
  // characters. Each position sends its low bit first, with 0x00 for a set bit and 0x3F for a
  // clear one, so value 1 becomes 0x00, 0x3F and value 2 the reverse.
  Marklin_Address(83, buf);  // 233 = positions 1, 2, 2, 3
  EXPECT_EQ(buf[0], 9);
  const int16_t want[8] = {0x00, 0x3F, 0x3F, 0x00, 0x3F, 0x00, 0x00, 0x00};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[1 + i], want[i]) << i;
}

// ---- locomotive packets ----

void new_loc(const char* type, int address, int speed, int dir) {
  std::memset(&loc, 0, sizeof loc);
  std::memcpy(loc.type, type, 3);
  loc.address = static_cast<int16_t>(address);
  loc.speed = static_cast<int16_t>(speed);
  loc.dir = static_cast<int16_t>(dir);
  for (Send_Slot& s : loc.slot) s.tag = 'X';  // stale tags: every build sets or clears all
}

Bytes slot_bytes(int k) {
  const Send_Slot& s = loc.slot[k];
  // The sign of a length tells the rate, not the size, so the count is its absolute value.
  int n = s.length < 0 ? -s.length : s.length;
  return Bytes(s.data, s.data + n);
}

bool empty(int k) { return loc.slot[k].tag != 'M' && loc.slot[k].tag != 'N'; }

// The second characters of trits 6..9.
Bytes seconds(int k) {
  // Characters 0 to 7 are the address and 8 and 9 the fifth trit, so trit 6 starts at character 10
  // and its second character is 11.
  const uint8_t* d = loc.slot[k].data;
  return {d[11], d[13], d[15], d[17]};
}

const uint8_t S = 0x3F, L = 0x00;  // short and long pulse at the locomotive rate

TEST(MotorolaLoco, OldFormatAddressOneStop) {
  pc::reset_for_test();
  new_loc("MO ", 1, 0, 1);
  comp_marklin(0);
  EXPECT_EQ(loc.slot[0].tag, 'M');
  EXPECT_EQ(loc.slot[0].length, 18);
  // Address 1 has code 3, so only its first position is long, long. F0 off and speed 0 leave the
  // other 16 characters short.
  Bytes want = {L, L};
  for (int i = 0; i < 8; ++i) want.push_back(S);
  Bytes rest(8, S);
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(slot_bytes(0), want);
  for (int k = 1; k < 5; ++k) EXPECT_TRUE(empty(k)) << k;
}

TEST(MotorolaLoco, OldFormatCarriesF0AndTheSpeedBits) {
  pc::reset_for_test();
  new_loc("MO ", 80, 13, -1);  // 13 = bits 1, 0, 1, 1; direction is not coded
  loc.F[0] = 1;
  comp_marklin(0);
  Bytes want(8, S);            // address 80: all positions trit 0
  Bytes tail = {L, L, L, L, S, S, L, L, L, L};
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(slot_bytes(0), want);
}

TEST(MotorolaLoco, NewFormatDirectionPatterns) {
  // The first character of trits 6 to 9 holds a speed bit, which leaves the second for the
  // direction. Direction 1 begins with S, L, S and direction -1 with L, S, L; the last one is L up
  // to speed 7 and S from 8 on. The cases lie on both sides of that step.
  struct Case {
    int speed, dir;
    Bytes want;
  } cases[] = {
      {9, -1, {L, S, L, S}}, {8, -1, {L, S, L, S}}, {7, -1, {L, S, L, L}},
      {1, -1, {L, S, L, L}}, {0, -1, {L, S, L, L}}, {0, 1, {S, L, S, L}},
      {7, 1, {S, L, S, L}},  {8, 1, {S, L, S, S}},  {15, 1, {S, L, S, S}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dir " << c.dir);
    pc::reset_for_test();
    new_loc("MN ", 1, c.speed, c.dir);
    comp_marklin(0);
    EXPECT_EQ(seconds(0), c.want);
    // first characters still carry the speed bits
    for (int bit = 0; bit < 4; ++bit)
      EXPECT_EQ(loc.slot[0].data[10 + 2 * bit], (c.speed >> bit & 1) ? L : S);
  }
}

TEST(MotorolaLoco, FunctionSlotsAndTheirAlternativePatterns) {
  // The usual pattern of F1 on is L, L, S, L, which read as bits 1, 1, 0, 1 is speed 11. At that
  // speed the second characters would equal the first ones, and the packet would look like the old
  // format, so S, L, S, L is expected instead. A function that is off changes to L, S, L, S in the
  // same way: F1 off, L, L, S, S, clashes at speed 3.
  struct Case {
    int f, on, speed;
    Bytes want;
  } cases[] = {
      {1, 1, 5, {L, L, S, L}},  {1, 1, 11, {S, L, S, L}}, {1, 0, 5, {L, L, S, S}},
      {1, 0, 3, {L, S, L, S}},  {2, 1, 5, {S, S, L, L}},  {2, 1, 12, {S, L, S, L}},
      {2, 0, 5, {S, S, L, S}},  {2, 0, 4, {L, S, L, S}},  {3, 1, 5, {S, L, L, L}},
      {3, 1, 14, {S, L, S, L}}, {3, 0, 5, {S, L, L, S}},  {3, 0, 6, {L, S, L, S}},
      {4, 1, 5, {L, L, L, L}},  {4, 1, 15, {S, L, S, L}}, {4, 0, 5, {L, L, L, S}},
      {4, 0, 7, {L, S, L, S}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F" << c.f << (c.on ? " on" : " off") << ", speed "
                                    << c.speed);
    pc::reset_for_test();
    new_loc("MN ", 42, c.speed, -1);
    loc.F[c.f] = static_cast<int16_t>(c.on);
    comp_marklin(0);
    const Send_Slot& s = loc.slot[c.f];
    EXPECT_EQ(s.tag, 'M');
    EXPECT_EQ(s.length, 18);
    EXPECT_EQ(seconds(c.f), c.want);
    // everything else is slot 0's packet
    for (int i = 0; i < 18; ++i)
      if (i < 11 || i % 2 == 0) {
        EXPECT_EQ(s.data[i], loc.slot[0].data[i]) << i;
      }
  }
}

TEST(MotorolaLoco, TwentySevenStepValuesSelectTheSpeedTrits) {
  pc::reset_for_test();
  new_loc("M5 ", 3, 5, 1);
  // The argument of comp_marklin picks the value: 1 takes m27_speed1 and 2 takes m27_speed2. The
  // speed of 5 in the record must not show in the trits.
  loc.m27_speed1 = 4;
  loc.m27_speed2 = 3;
  comp_marklin(1);
  EXPECT_EQ(loc.slot[0].data[10], S);  // 4 = bits 0, 0, 1, 0
  EXPECT_EQ(loc.slot[0].data[14], L);
  comp_marklin(2);
  EXPECT_EQ(loc.slot[0].data[10], L);  // 3 = bits 1, 1, 0, 0
  EXPECT_EQ(loc.slot[0].data[12], L);
  EXPECT_EQ(loc.slot[0].data[14], S);
}

TEST(MotorolaLoco, TwentySevenStepPairs) {
  struct Case {
    int a, p, s1, s2;
  } cases[] = {
      {3, 0, 3, 2},  {2, 3, 0, 2},  {4, 0, 3, 0},   {0, 5, 0, 0},  {5, 7, 3, 0},
      {6, 9, 3, 4},  {27, 0, 15, 14}, {28, 27, 15, 0}, {28, 28, 14, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " from " << c.p);
    new_loc("M5 ", 3, c.a, 1);
    loc.old_speed = static_cast<int16_t>(c.p);
    // No case expects -7, so a value that the function failed to write would show up.
    loc.m27_speed1 = loc.m27_speed2 = -7;
    comp_marklin_27MN();
    EXPECT_EQ(loc.m27_speed1, c.s1);
    EXPECT_EQ(loc.m27_speed2, c.s2);
  }
  for (int a : {-1, 29}) {  // out of range: nothing changes
    new_loc("M5 ", 3, a, 1);
    loc.m27_speed1 = 6;
    loc.m27_speed2 = 5;
    comp_marklin_27MN();
    EXPECT_EQ(loc.m27_speed1, 6);
    EXPECT_EQ(loc.m27_speed2, 5);
  }
}

TEST(MotorolaLoco, FunctionDecoderAtBothRates) {
  struct Case {
    const char* type;
    int length;
    uint8_t zero;   // the short-pulse character of the rate
    bool fifth;
  } cases[] = {
      {"MF-", 18, 0x3F, false},
      {"MF ", -18, 0xFE, false},
      {"MF+", -18, 0xFE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    pc::reset_for_test();
    // Speed 9 is set only to show that it stays out of the packet: its bits 1, 0, 0, 1 differ from
    // the function trits 0, 1, 0, 1 expected below.
    new_loc(c.type, 1, 9, 1);
    loc.F[1] = 1;
    loc.F[3] = 1;
    comp_marklin(0);
    EXPECT_EQ(loc.slot[0].length, c.length);
    uint8_t z = c.zero;
    Bytes want = {L, L, z, z, z, z, z, z};            // address 1
    Bytes fifth = c.fifth ? Bytes{L, L} : Bytes{z, z};
    Bytes funcs = {z, z, L, L, z, z, L, L};           // F4 off, F3 on, F2 off, F1 on
    want.insert(want.end(), fifth.begin(), fifth.end());
    want.insert(want.end(), funcs.begin(), funcs.end());
    EXPECT_EQ(slot_bytes(0), want);
    for (int k = 1; k < 5; ++k) EXPECT_TRUE(empty(k));
  }
}

TEST(MotorolaLoco, CoachDecoderLengthsAndCodes) {
  pc::reset_for_test();
  new_loc("ME-", 5, 0, 1);  // 5 = digits 2, 1, 0, 0
  loc.F[4] = 1;
  comp_marklin(0);
  EXPECT_EQ(loc.slot[0].length, 9);
  // At this setting one character carries a whole trit: 0x37 is 0, 0x04 is 1 and 0x34 is 2. Nine
  // characters thus hold the address 2, 1, 0, 0, a fifth trit of 1, and F4 to F1. The \"ME \"
  // record below sends the same trits as 18 characters.
  EXPECT_EQ(slot_bytes(0), Bytes({0x34, 0x04, 0x37, 0x37, 0x04, 0x04, 0x37, 0x37, 0x37}));

  new_loc("ME ", 5, 0, 1);
  loc.F[4] = 1;
  comp_marklin(0);
  EXPECT_EQ(loc.slot[0].length, -18);
  EXPECT_EQ(slot_bytes(0), Bytes({0x00, 0xFE, 0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0x00, 0x00,
                                  0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}));
  for (int k = 1; k < 5; ++k) EXPECT_TRUE(empty(k));
}

TEST(MotorolaLoco, AnAddressThePacketCannotCarryBuildsNothing) {
  // Four base-3 digits end at 80, so 81 is the first address a coach decoder packet cannot carry.
  // For \"MN \" the limit is 255, and it applies to the absolute value.
  struct Case {
    const char* type;
    int address;
  } cases[] = {{"MN ", 256}, {"MO ", -300}, {"MF ", 1000}, {"ME ", 81}, {"ME-", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.address);
    new_loc(c.type, c.address, 4, 1);
    EXPECT_EQ(comp_marklin(0), MOT_BAD_ADDRESS);  // the caller reports it
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(empty(k)) << k;
  }
  new_loc("MN ", -255, 4, 1);  // a companion record: the absolute address
  EXPECT_EQ(comp_marklin(0), MOT_OK);
  EXPECT_EQ(loc.slot[0].tag, 'M');
}

// ---- accessory and signal-function-decoder packets ----

void new_wis(const char* type, int address, int position) {
  std::memset(&wis, 0, sizeof wis);
  std::memcpy(wis.type, type, 3);
  wis.address = static_cast<int16_t>(address);
  wis.position = static_cast<int16_t>(position);
}

Bytes wis_codes() {
  // Element 0 of wis_buf is the number of codes, which follow from element 1.
  Bytes out;
  for (int i = 1; i <= wis_buf[0]; ++i) out.push_back(static_cast<uint8_t>(wis_buf[i]));
  return out;
}

// A booster on COM1 with a calibrated S88 clock, so the gaps take their time.
void start_booster() {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  delayC = 194;
  S88_Init(0);
  delayC = 0;
}

TEST(MotorolaAccessory, OutputFiveOnAtBothRates) {
  start_booster();
  new_wis("MA ", 5, 1);
  Marklin_Accessory(5, 1, 0, 0);
  // decoder 2 (trits 2, 0, 0, 0), trit 5 0, position 1, pair 0 (0, 0), on
  EXPECT_EQ(wis_codes(), Bytes({0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE,
                                0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0x00, 0x00}));
  EXPECT_EQ(act_DLAB, 1);
  EXPECT_EQ(act_LCR, 0x1F);

  new_wis("MA-", 5, 1);
  Marklin_Accessory(5, 1, 0, 0);
  EXPECT_EQ(wis_codes(), Bytes({0x34, 0x37, 0x37, 0x37, 0x37, 0x04, 0x37, 0x37, 0x04}));
  EXPECT_EQ(act_DLAB, 3);
  EXPECT_EQ(act_LCR, 0x01);
}

TEST(MotorolaAccessory, PairAndCoilTrits) {
  start_booster();
  // Output 320 is (320 - 1) / 4 + 1 = decoder 80 with pair 319 % 4 = 3. The pair goes out low bit
  // first, so pair 2 below becomes the trits 0, 1.
  new_wis("MA-", 320, 0);  // decoder 80 (2, 2, 2, 2), pair 3
  Marklin_Accessory(320, 0, 0, 0);
  EXPECT_EQ(wis_codes(), Bytes({0x34, 0x34, 0x34, 0x34, 0x37, 0x37, 0x04, 0x04, 0x37}));
  new_wis("MA-", 7, 1);    // decoder 2, pair 2
  Marklin_Accessory(7, 1, 0, 0);
  EXPECT_EQ(wis_codes(), Bytes({0x34, 0x37, 0x37, 0x37, 0x37, 0x04, 0x37, 0x04, 0x04}));
}

TEST(MotorolaAccessory, TheTritsAreDrawnWhereAsked) {
  start_booster();
  new_wis("MA ", 5, 1);
  Marklin_Accessory(5, 1, 10, 3);
  // Each trit is drawn as two marks, - for long and _ for short, with a space on both sides of the
  // fifth. The first trit, 2, is therefore \"-_\". The drawing has two marks per trit even for the
  // '-' packets, which send one character per trit.
  EXPECT_EQ(pc::screen_row(3).substr(9, 20), "-_______ __ --____--");
  EXPECT_EQ(pc::screen_attr(10, 3) & 0x0F, 1);
  MOT_SFD(2, '-', 1, 0, 0, 1, 10, 4);
  EXPECT_EQ(pc::screen_row(4).substr(9, 20), "-_______ -- --____--");
}

TEST(MotorolaAccessory, AnotherRecordsAddressSendsNothing) {
  start_booster();
  new_wis("MA ", 5, 1);
  // The count is cleared beforehand, so a count still at 0 shows that no packet was built.
  wis_buf[0] = 0;
  Marklin_Accessory(6, 1, 0, 0);
  EXPECT_EQ(wis_buf[0], 0);
  new_wis("MA ", 400, 1);  // not an accessory address
  Marklin_Accessory(400, 1, 0, 0);
  EXPECT_EQ(wis_buf[0], 0);
}

TEST(MotorolaAccessory, SignalFunctionDecoder) {
  start_booster();
  SFD = 1;
  MOT_SFD(2, '-', 1, 0, 0, 1, 0, 0);
  // decoder 2, fifth trit from SFD, then f4, f3, f2, f1
  EXPECT_EQ(wis_codes(), Bytes({0x34, 0x37, 0x37, 0x37, 0x04, 0x04, 0x37, 0x37, 0x04}));
  SFD = 0;
  MOT_SFD(2, ' ', 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(wis_codes(), Bytes({0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE,
                                0xFE, 0xFE, 0xFE, 0xFE, 0x00, 0x00, 0xFE, 0xFE}));
  EXPECT_EQ(act_DLAB, 1);
  // SFD outlives the test, and the drawing test above expects a fifth trit of 1 from it.
  SFD = 1;
}

// ---- round trip: every packet decodes on the track monitor ----

// A powered booster on COM1 and an S88 clock of exactly 10 steps per millisecond (two writes
// and a read, 3 us, and two waits of 194 x 0.25 us).
void start_track() {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  S88_port = pc::kLpt1Base;
  S88_aantal_sec = 0;
  S88_delay = 194;
  MsecLoop = 10;
  Marklin_Short = 1.0f;  // the MK and ML defaults
  Marklin_Long = 2.0f;
  pc::track_clear();
}

std::vector<pc::TrackPacket> motorola_packets() {
  std::vector<pc::TrackPacket> out;
  for (const pc::TrackPacket& p : pc::track_packets())
    if (p.protocol == pc::TrackProtocol::motorola) out.push_back(p);
  return out;
}

// Pairs of clean copies at one bit time; returns the trits of each pair.
std::vector<Bytes> pairs(int bit_us, int address) {
  std::vector<pc::TrackPacket> ps = motorola_packets();
  std::vector<Bytes> out;
  // The monitor reports both copies of a packet, so an odd count means that one was lost. The loop
  // condition then leaves the unpaired packet out instead of reading past the end.
  EXPECT_EQ(ps.size() % 2, 0u);
  for (size_t i = 0; i + 1 < ps.size(); i += 2) {
    SCOPED_TRACE(testing::Message() << "packet " << i);
    for (size_t j = i; j < i + 2; ++j) {
      EXPECT_EQ(ps[j].violation, "");
      EXPECT_EQ(ps[j].bit_us, bit_us);
      EXPECT_EQ(ps[j].address, address);
      EXPECT_EQ(ps[j].copy, static_cast<int>(j - i + 1));
      EXPECT_TRUE(ps[j].powered);
    }
    EXPECT_EQ(ps[i].bytes, ps[i + 1].bytes);
    out.push_back(ps[i].bytes);
  }
  return out;
}

// Trit 1 is long, long and trit 2 is long, short: both start with a long pulse, which is a set
// speed bit.
int first_bit(uint8_t t) { return t == 1 || t == 2; }

// Holds the first and last address of the ranges in construction, and the four exchanged addresses
// 83, 123, 191 and 192.
const int kAddresses[] = {0,   1,   2,   79,  80,  81,  82,  83,  122, 123, 124, 144, 145,
                          160, 161, 176, 177, 190, 191, 192, 193, 228, 229, 254, 255};

TEST(MotorolaRoundTrip, LocomotivePacketsDecodeToTheirAddressSpeedDirectionAndFunctions) {
  const char* types[] = {"MN ", "M5 ", "MX ", "MO "};
  int i = 0;
  for (const char* type : types) {
    for (int v = 0; v < 16; ++v) {
      for (int dir : {1, -1}) {
        for (int fset = 0; fset < 3; ++fset, ++i) {
          // The 384 combinations walk round the 25 addresses instead of multiplying with them,
          // which keeps the run short but still visits every address.
          int a = kAddresses[i % (sizeof kAddresses / sizeof kAddresses[0])];
          SCOPED_TRACE(testing::Message() << type << " address " << a << " speed " << v
                                          << " dir " << dir << " functions " << fset);
          start_track();
          new_loc(type, a, v, dir);
          uint8_t funcs = fset == 0 ? 0x0 : (fset == 1 ? 0xF : static_cast<uint8_t>(v & 0xF));
          for (int f = 1; f <= 4; ++f) loc.F[f] = (funcs >> (f - 1)) & 1;
          loc.F[0] = static_cast<int16_t>((v + fset) & 1);
          if (type[1] == '5') {
            // With speed at 0, the value seen on the track can only have come from m27_speed1.
            loc.speed = 0;
            loc.m27_speed1 = static_cast<int16_t>(v);
            comp_marklin(1);
          } else {
            comp_marklin(0);
          }
          Send_Baan_Signal();

          bool old_format = type[1] == 'O';
          std::vector<Bytes> got = pairs(208, a);
          // The new format sends slot 0 and one packet for each of F1 to F4; the old format has
          // only slot 0.
          ASSERT_EQ(got.size(), old_format ? 1u : 5u);
          for (const Bytes& t : got) {
            EXPECT_EQ(t[4], loc.F[0]);
            for (int bit = 0; bit < 4; ++bit) EXPECT_EQ(first_bit(t[5 + bit]), (v >> bit) & 1);
          }
          const pc::TrackMotorola& m = pc::machine()->motorola[a];
          EXPECT_EQ(m.speed, v);
          EXPECT_EQ(m.f0, loc.F[0]);
          if (old_format) {
            EXPECT_EQ(m.new_format, 0);
          } else {
            EXPECT_EQ(m.new_format, 1);
            EXPECT_EQ(m.dir, dir);
            EXPECT_EQ(m.functions, funcs);
          }
        }
      }
    }
  }
}

TEST(MotorolaRoundTrip, EveryLocomotiveAddress) {
  for (int a = 0; a < M_ADRES_SIZE; ++a) {
    SCOPED_TRACE(testing::Message() << "address " << a);
    start_track();
    new_loc("MN ", a, 9, 1);
    comp_marklin(0);
    Send_Baan_Signal();
    EXPECT_EQ(pairs(208, a).size(), 5u);
  }
}

// Trits of a base-3 number, least significant first.
Bytes base3(int n) {
  Bytes out;
  for (int i = 0; i < 4; ++i, n /= 3) out.push_back(static_cast<uint8_t>(n % 3));
  return out;
}

TEST(MotorolaRoundTrip, FunctionDecoderAtBothRates) {
  struct Case {
    const char* type;
    int bit_us;
    uint8_t fifth;
  } cases[] = {{"MF-", 208, 0}, {"MF ", 104, 0}, {"MF+", 104, 1}};
  for (const Case& c : cases) {
    for (int a : {1, 42, 79, 81, 200, 255}) {
      SCOPED_TRACE(testing::Message() << c.type << " address " << a);
      start_track();
      new_loc(c.type, a, 0, 1);
      loc.F[1] = 1;
      loc.F[2] = static_cast<int16_t>(a & 1);
      loc.F[4] = 1;
      comp_marklin(0);
      Send_Baan_Signal();
      std::vector<Bytes> got = pairs(c.bit_us, a);
      ASSERT_EQ(got.size(), 1u);
      const Bytes& t = got[0];
      EXPECT_EQ(t[4], c.fifth);
      EXPECT_EQ(Bytes(t.begin() + 5, t.end()),
                Bytes({1, 0, static_cast<uint8_t>(a & 1), 1}));  // F4, F3, F2, F1
      if (c.fifth) {
        // F1 is bit 0 and F4 bit 3, which makes 0x09, and F2 adds bit 1 for odd addresses: address
        // 1 gives 0x8B.
        EXPECT_EQ(pc::machine()->motorola_function[a], 0x80 | 0x09 | (a & 1) << 1);
      }
    }
  }
}

TEST(MotorolaRoundTrip, CoachDecoderAtBothRates) {
  for (const char* type : {"ME ", "ME-"}) {
    for (int a : {0, 1, 5, 40, 79, 80}) {
      SCOPED_TRACE(testing::Message() << type << " address " << a);
      start_track();
      new_loc(type, a, 0, 1);
      loc.F[2] = 1;
      loc.F[3] = 1;
      comp_marklin(0);
      Send_Baan_Signal();
      std::vector<Bytes> got = pairs(104, a);
      ASSERT_EQ(got.size(), 1u);
      // Coach addresses are plain base 3, so 0 is 0, 0, 0, 0 and 80 is 2, 2, 2, 2. The locomotive
      // table has these two the other way round.
      Bytes want = base3(a);
      Bytes tail = {1, 0, 1, 1, 0};  // fifth trit, F4, F3, F2, F1
      want.insert(want.end(), tail.begin(), tail.end());
      EXPECT_EQ(got[0], want);
      EXPECT_EQ(pc::machine()->motorola_function[a], 0x80 | 0x06);
    }
  }
}

TEST(MotorolaRoundTrip, AccessoryPacketsAtBothRates) {
  for (const char* type : {"MA ", "MA-"}) {
    for (int addr : {1, 2, 4, 5, 7, 100, 240, 319, 320}) {
      for (int position : {0, 1}) {
        for (int on : {1, 0}) {
          SCOPED_TRACE(testing::Message() << type << " output " << addr << " position "
                                          << position << " on " << on);
          start_track();
          new_wis(type, addr, position);
          Marklin_Accessory(static_cast<int16_t>(addr), static_cast<int16_t>(on), 0, 0);
          // Output 7 is pair 2 of decoder 2. The monitor reports the decoder as the packet's
          // address but keeps the accessory state under the output number.
          int decoder = (addr - 1) / 4 + 1, pair = (addr - 1) % 4;
          std::vector<Bytes> got = pairs(104, decoder);
          ASSERT_EQ(got.size(), 1u);
          Bytes want = base3(decoder);
          Bytes tail = {0, static_cast<uint8_t>(position), static_cast<uint8_t>(pair & 1),
                        static_cast<uint8_t>(pair >> 1), static_cast<uint8_t>(on)};
          want.insert(want.end(), tail.begin(), tail.end());
          EXPECT_EQ(got[0], want);
          EXPECT_EQ(pc::machine()->motorola_accessory[addr], position | on << 1);
        }
      }
    }
  }
}

TEST(MotorolaRoundTrip, SignalFunctionDecoderPacketsAtBothRates) {
  for (char mod : {' ', '-'}) {
    for (int decoder : {1, 2, 41, 80}) {
      for (int16_t form : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "'" << mod << "' decoder " << decoder << " SFD "
                                        << form);
        start_track();
        SFD = form;
        MOT_SFD(static_cast<int16_t>(decoder), mod, 1, 1, 0, 1, 0, 0);
        // The global is set back before the ASSERT below, which would leave the test at once on a
        // failure.
        SFD = 1;
        std::vector<Bytes> got = pairs(104, decoder);
        ASSERT_EQ(got.size(), 1u);
        Bytes want = base3(decoder);
        Bytes tail = {static_cast<uint8_t>(form), 1, 0, 1, 1};  // f4, f3, f2, f1
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(got[0], want);
      }
    }
  }
}

TEST(MotorolaRoundTrip, AccessoryCopiesKeepTheShortPause) {
  start_track();
  new_wis("MA ", 9, 1);
  Marklin_Accessory(9, 1, 0, 0);
  std::vector<pc::TrackPacket> ps = motorola_packets();
  ASSERT_EQ(ps.size(), 2u);
  // MK - 0.1 ms after the last character was handed over, two characters still on the line
  double pause_ms = static_cast<double>(ps[1].pause) / pc::kNsPerMs;
  // Marklin_Short is 1.0 here, so the next copy starts 0.9 ms after the last character was handed
  // over. The characters still being sent take up part of that time, so the pause on the track
  // must be shorter than 0.9 ms.
  EXPECT_GT(pause_ms, 0.5);
  EXPECT_LT(pause_ms, 0.9);
}

}  // namespace
