// The tools' packets: the companion form of the track signal library's builders, call_nmra's
// display, and programming on the main as the track monitor and the main track's decoders
// take it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/speaker.h"
#include "tools/common/tests/tool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tool_test::fresh;
using tool_test::text;

std::vector<Bytes> sent() {
  pc::advance(5 * pc::kNsPerMs);
  return tool_test::dcc_packets(true);
}

// The packets after the idle ones (H_Wacht's, between the bytes shown).
std::vector<Bytes> sent_without_idle() {
  std::vector<Bytes> out;
  for (const Bytes& p : sent())
    if (p != Bytes{0xFF, 0x00, 0xFF}) out.push_back(p);
  return out;
}

void pom_loc(const char* type, int16_t address) {
  fresh(TOOL_POM);
  std::memcpy(loc.type, type, 4);
  loc.address = address;
  B_Init("N1 ");
  B_online();
}

TEST(Pom, LocomotiveWrites) {
  struct Case {
    const char* type;
    int16_t address, cv, value;
    Bytes packet;
  } cases[] = {
      {"N1 ", 3, 3, 10, {0x03, 0xEC, 0x02, 0x0A, 0xE7}},
      {"N3 ", 1234, 1, 5, {0xC4, 0xD2, 0xEC, 0x00, 0x05, 0xFF}},
      {"N1 ", 3, 300, 1, {0x03, 0xED, 0x2B, 0x01, 0xC4}},  // bits 9..8 of 299 in 1110 11VV
      {"NB ", 127, 256, 255, {0x7F, 0xEC, 0xFF, 0xFF, 0x93}},
      {"N3 ", 10239, 1024, 0, {0xE7, 0xFF, 0xEF, 0xFF, 0x00, 0x08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    pom_loc(c.type, c.address);
    EXPECT_EQ(comp_nmra_CVAI_Lok(c.cv, c.value), NMRA_OK);
    EXPECT_EQ(sent_without_idle(), std::vector<Bytes>(2, c.packet));
    // one write taken by the decoder at that address
    const pc::Machine* m = pc::machine();
    ASSERT_EQ(m->cv_writes_count, 1u);
    EXPECT_EQ(m->cv_writes[0].kind, pc::kCvWriteLoco);
    EXPECT_EQ(m->cv_writes[0].address, c.address);
    EXPECT_EQ(m->cv_writes[0].cv, c.cv);
    EXPECT_EQ(m->cv_writes[0].value, c.value);
  }
}

TEST(Pom, TheLocomotiveWriteOnTheScreen) {
  pom_loc("N1 ", 3);
  comp_nmra_CVAI_Lok(3, 10);
  EXPECT_EQ(text(10, 4, 11), "   POM :");
  EXPECT_EQ(text(10, 13, 20), "00000011");
  EXPECT_EQ(text(10, 22, 29), "11101100");
  EXPECT_EQ(text(10, 31, 38), "00000010");
  EXPECT_EQ(text(10, 40, 47), "00001010");
  EXPECT_EQ(text(10, 49, 57), std::string(9, ' '));  // no check byte
  EXPECT_EQ(tool_test::foreground(13, 10), RED);
}

TEST(Pom, OneCopyWritesNothing) {
  pom_loc("N1 ", 3);
  comp_nmra_CVAI_Lok(3, 10);
  int n = 0;
  while (n < STREAM_SIZE && cvai_stream[n]) ++n;
  sent();  // its second copy has reached the decoder
  pc::machine()->cv_writes_count = 0;
  pc::machine()->cv_writes_taken = 0;
  for (int i = 0; i < n; ++i) B_putch(cvai_stream[i]);
  DCC_Idle();
  DCC_Idle();
  sent();
  EXPECT_EQ(pc::machine()->cv_writes_taken, 0u);
  for (int i = 0; i < n; ++i) B_putch(cvai_stream[i]);
  for (int i = 0; i < n; ++i) B_putch(cvai_stream[i]);
  sent();
  EXPECT_EQ(pc::machine()->cv_writes_taken, 1u);
}

TEST(Pom, AccessoryWrite) {
  fresh(TOOL_POM);
  std::memcpy(wis.type, "NA ", 4);
  B_online();
  pc::speaker_clear();
  EXPECT_EQ(NMRA_Accessory_CVAI(1, 1, 513, 7), NMRA_OK);
  EXPECT_EQ(sent_without_idle(), std::vector<Bytes>(2, Bytes{0x81, 0xF0, 0xEE, 0x00, 0x07, 0x98}));
  int preamble = 0;
  for (const pc::TrackPacket& p : pc::track_packets())
    if (p.bytes.size() == 6) preamble = p.preamble;
  EXPECT_GE(preamble, 30);
  const pc::Machine* m = pc::machine();
  ASSERT_EQ(m->cv_writes_count, 1u);
  EXPECT_EQ(m->cv_writes[0].kind, pc::kCvWriteAccessory);
  EXPECT_EQ(m->cv_writes[0].address, 1);
  EXPECT_EQ(m->cv_writes[0].cv, 513);
  EXPECT_EQ(m->cv_writes[0].value, 7);
  // the speaker marks the write
  ASSERT_EQ(pc::speaker_log().size(), 2u);
  EXPECT_EQ(pc::speaker_log()[0].hz, 1000u);
  EXPECT_EQ(pc::speaker_hz(), 0u);
  EXPECT_EQ(text(9, 15, 20), " POM :");
  EXPECT_EQ(text(9, 22, 29), "10000001");
  EXPECT_EQ(text(9, 31, 38), "11110000");
  EXPECT_EQ(text(9, 58, 65), "00000111");

  // the decoder of output 2040 is 510; its high address bits go inverted into byte 2
  fresh(TOOL_POM);
  std::memcpy(wis.type, "NA ", 4);
  B_online();
  NMRA_Accessory_CVAI(2040, 0, 1, 0);
  EXPECT_EQ(sent_without_idle(), std::vector<Bytes>(2, Bytes{0xBE, 0x80, 0xEC, 0x00, 0x00, 0xD2}));
}

TEST(Pom, AnythingOutOfRangeSendsNothing) {
  struct Case {
    const char* type;
    int16_t address, cv, value;
  } loco[] = {{"N1 ", 0, 1, 1},    {"N1 ", 128, 1, 1}, {"N1 ", -3, 1, 1}, {"N3 ", 10240, 1, 1},
              {"N3 ", 0, 1, 1},    {"N1 ", 3, 0, 1},   {"N1 ", 3, 1025, 1}, {"N1 ", 3, 1, 256},
              {"N1 ", 3, 1, -1}};
  for (const Case& c : loco) {
    SCOPED_TRACE(c.address);
    pom_loc(c.type, c.address);
    EXPECT_EQ(comp_nmra_CVAI_Lok(c.cv, c.value), NMRA_BAD_ADDRESS);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(text(10, 4, 11), std::string(8, ' '));
  }
  const Case acc[] = {{"NA ", 0, 1, 1}, {"NA ", 2041, 1, 1}, {"NA ", 1, 0, 1}, {"NA ", 1, 1, 300}};
  for (const Case& c : acc) {
    SCOPED_TRACE(c.address);
    fresh(TOOL_POM);
    std::memcpy(wis.type, c.type, 4);
    B_online();
    EXPECT_EQ(NMRA_Accessory_CVAI(c.address, 0, c.cv, c.value), NMRA_BAD_ADDRESS);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(pc::speaker_log().empty());
  }
}

// A fresh tools' record in loc.
void tool_loc(const char* type, int16_t address, int16_t speed) {
  std::memset(&loc, 0, sizeof loc);
  std::memcpy(loc.type, type, 4);
  loc.address = address;
  loc.speed = speed;
  loc.dir = 1;
}

Bytes slot_packet(int k) {
  // the slot's characters on the track: send them and read the monitor
  pc::track_clear();
  B_Init("N1 ");
  for (int i = 0; i < loc.slot[k].length; ++i) B_putch(loc.slot[k].data[i]);
  DCC_Idle();
  std::vector<Bytes> p = sent();
  return p.empty() ? Bytes{} : p.front();
}

TEST(ToolBuilders, SlotsByTheSendFlags) {
  fresh(TOOL_POM);
  B_online();
  // no flag: the speed packet alone, also for a function decoder
  tool_loc("NF ", 5, 0);
  EXPECT_EQ(comp_nmra_f4b7s28(), NMRA_OK);
  EXPECT_EQ(loc.slot[0].tag, 'N');
  for (int k = 1; k < 5; ++k) EXPECT_NE(loc.slot[k].tag, 'N') << k;
  EXPECT_EQ(slot_packet(0), (Bytes{0x05, 0x60, 0x65}));
  EXPECT_STREQ(speedstr, "00000101 01100000");
  EXPECT_STREQ(grp1str, "");

  // F5-F8 only: slot 2, slot 1 stays empty
  tool_loc("N1 ", 3, 0);
  loc.send_group[2] = 1;
  loc.F[5] = 1;
  loc.F[8] = 2;  // only exactly 1 is on for F5 and up
  comp_nmra_f4b7s28();
  EXPECT_NE(loc.slot[1].tag, 'N');
  EXPECT_EQ(loc.slot[2].tag, 'N');
  EXPECT_EQ(slot_packet(2), (Bytes{0x03, 0xB1, 0xB2}));
  EXPECT_STREQ(grp2astr, "00000011 10110001");

  // the light flag brings group one; a function decoder's F1 without F0
  tool_loc("NF ", 5, 0);
  loc.send_group[0] = 1;
  loc.F[1] = 1;
  comp_nmra_f4b7s28();
  EXPECT_EQ(slot_packet(1), (Bytes{0x05, 0x81, 0x84}));

  // baseline: F0 is not in the speed byte; F9-F12 to slot 3; slot 4 never
  tool_loc("NB ", 3, 5);
  loc.F[0] = 1;
  loc.send_group[3] = loc.send_group[4] = 1;
  loc.F[9] = 1;
  loc.F[13] = 1;
  comp_nmra_baseline();
  EXPECT_EQ(slot_packet(0), (Bytes{0x03, 0x65, 0x66}));
  EXPECT_EQ(slot_packet(3), (Bytes{0x03, 0xA1, 0xA2}));
  EXPECT_NE(loc.slot[4].tag, 'N');

  // long address
  tool_loc("N3 ", 1234, 2);
  comp_nmra_f4b14s28();
  EXPECT_EQ(slot_packet(0), (Bytes{0xC4, 0xD2, 0x62, 0x74}));

  // a negative address is no address here
  tool_loc("N1 ", -3, 0);
  EXPECT_EQ(comp_nmra_f4b7s28(), NMRA_BAD_ADDRESS);
  EXPECT_NE(loc.slot[0].tag, 'N');
}

TEST(ToolBuilders, CallNmra) {
  fresh(TOOL_POM);
  tool_loc("N1 ", 3, 0);
  loc.send_group[1] = 1;
  loc.F[2] = 1;
  gotoxy(4, 9);
  cputs("an old line on row 9");
  call_nmra('L');
  EXPECT_EQ(text(6, 4, 29), " Speed : 00000011 01100000");
  EXPECT_EQ(text(7, 4, 29), " Func1 : 00000011 10000010");
  EXPECT_EQ(text(8, 4, 12), std::string(9, ' '));  // no group two A
  EXPECT_EQ(text(9, 4, 58), std::string(55, ' '));
  EXPECT_EQ(tool_test::foreground(5, 6), RED);

  // the accessory: 30 ones, the frame of its type code, the bytes on row 8
  std::memcpy(wis.type, "NA+", 4);
  wis.address = 1;
  wis.coil_on = 1;
  wis.position = 1;
  B_online();
  pc::track_clear();
  call_nmra('W');
  EXPECT_EQ(text(8, 5, 38), "wisselcommando : 10000001 11111001");
  std::vector<Bytes> p = sent();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (Bytes{0x81, 0xF9, 0x78}));
  EXPECT_GE(pc::track_packets()[0].preamble, 30);
  EXPECT_EQ(pc::machine()->dcc_accessory[1], 3);  // output 1: straight, coil on
}

}  // namespace
