// The companions' S88 helpers: contact texts, the contact field, the hand controller's four
// contacts, the clock without debounce and its start in the companion form; and prog.tmp's
// locomotive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/lpt.h"
#include "pc/speaker.h"
#include "tools/common/tests/tool_fixture.h"

namespace {

using tool_test::fresh;
using tool_test::text;
using tool_test::type;

TEST(PrtS88, Texts) {
  struct Case {
    int16_t n;
    const char* prefix;
    const char* mode;
    const char* result;
    const char* shown;
  } cases[] = {
      {32, "", "c", "", "2.16 "},
      {17, "", "x", "2.01", ""},
      {0, "W", "", "W*.**", ""},
      {-5, "S88 ", "c", "", ""},
      {16, "", "", "1.16", ""},
      {496, "S88-contact op module ", "", "S88-contact op module 31.16", ""},
      {161, " -", "c", "", " -11.01 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    fresh(TOOL_S88S);
    gotoxy(1, 3);
    EXPECT_STREQ(PrtS88(c.n, c.prefix, c.mode), c.result);
    std::string shown = c.shown;
    EXPECT_EQ(text(3, 1, 10), (shown + std::string(10, ' ')).substr(0, 10));
  }
}

TEST(ReadS88, Texts) {
  struct Case {
    const char* text;
    int16_t contact;
    const char* after;
  } cases[] = {
      {"3.05", 37, "3 05"}, {"1.16", 16, "1 16"}, {" 2.1", 17, " 2 1"},
      {"2", 0, "2"},        {"", 0, ""},          {"x.05", 0, "x 05"},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::strcpy(buf, c.text);
    EXPECT_EQ(ReadS88(buf), c.contact) << c.text;
    EXPECT_STREQ(buf, c.after);
  }
}

TEST(GetS88, Entry) {
  struct Case {
    const char* name;
    int16_t module;    // start module
    const char* keys;
    int16_t contact;
    int beeps;         // 1000 Hz tones
    const char* shown; // the field at the end
  } cases[] = {
      {"module, point, two digits", 0, "2.14", 30, 0, "2.14 "},
      {"a second digit above 16 beeps", 0, "2.184", 30, 1, "2.14 "},
      {"contact 00 beeps", 0, "2.007", 23, 1, "2.07 "},
      {"a first digit above 1 beeps", 0, "2.501", 17, 1, "2.01 "},
      {"module 0 beeps at the point", 0, ".3.16", 48, 1, "3.16 "},
      {"Enter before the contact is whole beeps", 0, "3\r.\r1\r6", 48, 3, "3.16 "},
      {"a start module", 3, ".09", 41, 0, "3.09 "},
      {"more digits to the module", 1, "2.01", 177, 0, "12.01 "},
      {"a module past 31 beeps", 3, "2.01", 33, 1, "3.01 "},
      {"Esc", 0, "4.1\x1b", 0, 0, "4.01 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(TOOL_HAND);
    pc::speaker_clear();
    type(c.keys);
    EXPECT_EQ(GetS88(20, 6, c.module), c.contact);
    int beeps = 0;
    for (const pc::SpeakerEvent& e : pc::speaker_log()) beeps += e.hz == 1000;
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(pc::speaker_hz(), 0u);
    std::string shown = c.shown;
    EXPECT_EQ(text(6, 20, 19 + static_cast<int>(shown.size())), shown);
  }
}

TEST(GetS88, TheFieldAsItIsTyped) {
  fresh(TOOL_HAND);
  type("2.0");
  // the field waits for the second digit: stop it there with Esc and look at it
  type("\x1b");
  GetS88(20, 6, 0);
  EXPECT_EQ(text(6, 20, 23), "2.0*");
  fresh(TOOL_HAND);
  type("\x1b");
  GetS88(20, 6, 5);
  EXPECT_EQ(text(6, 20, 23), "5.**");
  fresh(TOOL_HAND);
  type("\x1b");
  GetS88(20, 6, 0);
  EXPECT_EQ(text(6, 20, 23), "*.**");
  EXPECT_EQ(Key, 27);
}

TEST(GetS88hand, FourContacts) {
  struct Case {
    int16_t contact;
    int16_t result;
  } cases[] = {
      {5, 9},     // contacts 5 and 8: 1001
      {1, 0x8},   // contact 1 of module 1
      {13, 0x3},  // contacts 15 and 16
      {3, 0x3},   // not the start of a group: the module's last four
      {17, 0xF},  // module 2, contacts 1..4
      {0, 0},
      {-5, 0},
      {S88_WORDS * 16 + 1, 0},
  };
  fresh(TOOL_HAND);
  S88bus[0] = 0x8000 | 0x0800 | 0x0100 | 0x0003;  // contacts 1, 5, 8, 15, 16
  S88bus[1] = 0xF000;
  for (const Case& c : cases) EXPECT_EQ(Get_4bit_S88hand(c.contact), c.result) << c.contact;
  // one contact alone
  S88bus[0] = 0x0800;
  EXPECT_EQ(Get_4bit_S88hand(5), 8);
}

TEST(ClockS88, TakesNoTimeUncalibrated) {
  fresh(TOOL_PROG);
  pc::Time t0 = pc::now();
  ClockS88(5.0f);
  EXPECT_EQ(pc::now(), t0);
}

// No debounce, the primary chain's words below S88_aantal_1, the secondary chain's after.
TEST(ClockS88, StoresEachChainInItsOwnWords) {
  fresh(TOOL_HAND, "SPX_S88_MODULES=16;SPX_S88_MODULES2=2");
  S88_aantal_1 = 2;
  S88_aantal_sec = 2;
  S88_port = pc::kLpt1Base;
  MsecLoop = 10;  // as if calibrated
  S88bus[4] = 0x1234;  // past both chains: stays
  ASSERT_TRUE(pc::s88_set_contact(1, 5, true));
  ASSERT_TRUE(pc::s88_set_contact(3, 1, true));    // primary module 3: not stored
  ASSERT_TRUE(pc::s88_set_contact(17, 16, true));  // secondary module 1
  ClockS88(60.0f);                                 // 600 steps: two scans of 256
  EXPECT_EQ(S88bus[0], 0x0800);
  EXPECT_EQ(S88bus[1], 0x0000);
  EXPECT_EQ(S88bus[2], 0x0001);
  EXPECT_EQ(S88bus[3], 0x0000);
  EXPECT_EQ(S88bus[4], 0x1234);
  // a contact that opens is gone once its latch was reset: after the next scan
  pc::s88_set_contact(1, 5, false);
  ClockS88(60.0f);
  EXPECT_EQ(S88bus[0], 0x0000);
}

TEST(S88Init, WithoutAParallelPortWritesNoPort) {
  fresh(TOOL_HAND, "SPX_LPT1=none");
  static int writes = 0;
  writes = 0;
  pc::map_ports(0, 3, nullptr, [](void*, uint16_t) -> uint8_t { return 0xFF; },
                [](void*, uint16_t, uint8_t) { ++writes; });
  EXPECT_EQ(S88_Init(2), 3);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(MsecLoop, 0);
  EXPECT_EQ(text(2, 24, 50), "S88 klokfrequentie:  ? kHz.");
  pc::unmap_ports(0, 3);
}

TEST(S88Init, CalibratesToTheCompanionsRate) {
  struct Case {
    int32_t delay;
    int16_t target;  // ClockFreq afterwards
  } cases[] = {{0, 20}, {-15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    fresh(TOOL_HAND);
    delayC = c.delay;
    int16_t count = S88_Init(2);
    EXPECT_GE(count, 1);
    EXPECT_EQ(ClockFreq, c.target);
    EXPECT_EQ(delayC, 0);
    EXPECT_NEAR(MsecLoop, c.target, 2);
    char shown[40];
    std::snprintf(shown, sizeof shown, "S88 klokfrequentie: %2d kHz. ", MsecLoop);
    EXPECT_EQ(text(2, 24, 23 + static_cast<int>(std::strlen(shown))), shown);
    EXPECT_EQ(inportb(0x378), 0x01);  // the modules were reset: 0Bh, then 01h
  }
  // a count from the exchange file is taken as it is
  fresh(TOOL_HAND);
  delayC = 300;
  EXPECT_EQ(S88_Init(0), 300);
  EXPECT_GT(MsecLoop, 0);
  EXPECT_EQ(ClockFreq, 20);
  // a key already waiting still leaves one measurement
  fresh(TOOL_HAND);
  type("x");
  S88_Init(0);
  EXPECT_GT(MsecLoop, 0);
  EXPECT_EQ(pc::keys_waiting(), 1);
}

TEST(ExtractNaam, TheLocomotiveOfProgTmp) {
  fresh(TOOL_PROG);
  Prog_Tmp p{};
  std::strcpy(p.dbf, "spoorvex.dbf");
  p.has_loc = 1;
  std::strcpy(p.type, "N1+");
  p.address = 1234;
  std::snprintf(p.name, sizeof p.name, "%-18s", "BR 23.1");
  ASSERT_EQ(Write_ProgTmp(p), 0);
  EXPECT_EQ(extract_Naam(), 1);
  EXPECT_EQ(std::string(naam), "BR 23.1" + std::string(13, ' '));
  EXPECT_STREQ(CV_file, "BR-23_1-.DCC");
  EXPECT_EQ(ProgTmp.address, 1234);
  EXPECT_STREQ(ProgTmp.type, "N1+");

  // line 2 empty: as without prog.tmp
  p.has_loc = 0;
  ASSERT_EQ(Write_ProgTmp(p), 0);
  EXPECT_EQ(extract_Naam(), 0);
  EXPECT_STREQ(naam, "");
  EXPECT_STREQ(CV_file, "");
  ASSERT_EQ(dos_delete("prog.tmp"), 0);
  EXPECT_EQ(extract_Naam(), 0);
}

}  // namespace
