// SPX-HAND driven by keys against hand.tmp and locs.tmp fixtures, in process: the newhand.tmp
// it leaves byte for byte, the slots it reads, and the live read-out of the game port and the
// S88 bus of the virtual layout (set by the input script).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "main/tests/run_program.h"
#include "tools/editors/hand.h"
#include "tools/editors/tests/editor_fixture.h"

namespace {

using editor_test::EditorTest;
using spxhand::HAND;

// A controller line of hand.tmp as the main program writes it (slot as its character).
std::string hline(char slot, int type, int address, const char* contact, int max, int min,
                  int joystick) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "HA:%c %4d %4d %s%4d %4d %4d \n", slot, type, address,
                contact[0] ? (std::string(" ") + contact).c_str() : " 0   ", max, min, joystick);
  return buf;
}
std::string hand_tmp(const std::string& lines, int primary = 2, int secondary = 0) {
  return "U 224 \n1 " + std::to_string(primary) + " \n2 0 \n3 " + std::to_string(secondary) +
         " \n" + lines;
}
std::string locs_tmp(int n) {
  std::string s = "DBF=spoorvex.dbf \nDCC baseline protocol\n";
  for (int i = 1; i <= n; ++i) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%2d N1  %5d     0 Loc %-14d \n", i, i + 2, i);
    s += buf;
  }
  return s + "UL 224 \n";
}

// Slot 3 a push-button controller, slot 10 the game port on joystick 1, 16 (G) push-buttons.
const std::string kHands = hand_tmp(hline('3', 2, 5, "1.05", 0, 0, 0) +
                                    hline('A', 1, 4, "", 916, 24, 1) +
                                    hline('G', 2, 3, "2.01", 0, 0, 0));

class Hand : public EditorTest {
 protected:
  void files(const std::string& hand, int locs = 4) {
    std::filesystem::remove("newhand.tmp");
    spx_test::put_file("hand.tmp", hand);
    spx_test::put_file("locs.tmp", locs_tmp(locs));
  }
  int run(const std::string& hand, const std::string& k, int locs = 4) {
    tool_test::fresh(TOOL_HAND);
    files(hand, locs);
    keys(k);
    return spxhand::Hand_Main();
  }
  // The keys and the layout inputs as a script (its lines given whole).
  int run_script(const std::string& hand, const std::string& script) {
    tool_test::fresh_with_script(TOOL_HAND, script);
    files(hand);
    return spxhand::Hand_Main();
  }
};

TEST_F(Hand, SlotCharactersAndWhatTheListShows) {
  std::string h = hand_tmp(hline('2', 99, 7, "", 0, 0, 0) + hline('a', 1, 4, "", 900, 30, 1) +
                           hline('A', 1, 6, "", 800, 40, 2) + hline('G', 2, 3, "2.01", 0, 0, 0) +
                           hline('h', 2, 5, "1.01", 0, 0, 0) + hline('5', 0, 5, "", 0, 0, 0) +
                           hline('6', 2, 0, "1.01", 0, 0, 0));
  EXPECT_EQ(run(h, "Down Esc"), 0);
  EXPECT_EQ(HAND[16].address, 3);
  EXPECT_EQ(HAND[10].address, 6);  // a and A are both slot 10: the later line stands
  for (int s : {5, 6, 11, 12})     // type 0, address 0 and slot h are skipped
    EXPECT_EQ(HAND[s].address, 0) << s;
  // the list from screen column 9, slot s on row 5 + s; the detail of slot 2
  EXPECT_EQ(text(9, 21, 17), "G    3 S88 2.01  ");
  EXPECT_EQ(text(9, 15, 17), "A    6 GP2       ");
  EXPECT_EQ(text(9, 7, 17), "2    7 keyboard  ");
  EXPECT_EQ(text(50, 7, 13), "onbekend type");
  EXPECT_EQ(file("newhand.tmp"), "");  // written also without changes
}

TEST_F(Hand, KeysLeaveTheChanges) {
  std::string both = hand_tmp(hline('4', 1, 4, "", 900, 30, 1) + hline('5', 1, 5, "", 900, 30, 2));
  const struct {
    const char* what;
    std::string hand;
    const char* keys;
    std::string newhand;
  } kCases[] = {
      {"no change", kHands, "Esc", ""},
      {"a loaded controller deleted", kHands, "Down*2 Del Esc", "-03 \n"},
      {"Del twice", kHands, "Down*2 Del Del Esc", ""},
      {"a new game port on the free joystick 2, its locomotive chosen after Enter", kHands,
       "Ins Right Enter Enter Enter Esc", "+01    1    3    0    0    2 \n"},
      {"a new controller deleted again writes nothing", kHands, "Ins Right Ins Enter Enter Del Esc", ""},
      {"Esc in new mode leaves the slot empty", kHands, "Ins Right Ins Enter Esc Esc", ""},
      {"both joysticks in use: Right goes to push-buttons", both, "Ins Right 2.05 Ins Enter Enter Esc",
       "+01    2    3   21 \n"},
      {"contact 2.06 is refused, 2.05 taken", kHands, "Ins Right*3 2.06 2.05 Ins Enter Enter Esc",
       "+01    3    3   21 \n"},
      {"a contact past the two modules is refused", kHands,
       "Ins Right*2 3.01 1.05 Ins Enter Enter Esc", "+01    2    3    5 \n"},
      {"no contact: Enter asks for it", kHands, "Ins Right*2 Ins Enter Enter 1.09 Enter Esc",
       "+01    2    3    9 \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.hand, c.keys), 0);
    EXPECT_EQ(file("newhand.tmp"), c.newhand);
  }
}

TEST_F(Hand, TheChooserScrollsThroughThirtyLocomotives) {
  EXPECT_EQ(run(kHands, "Ins Right Ins Down*25 Enter Enter Esc", 30), 0);
  EXPECT_EQ(spxhand::loc_W, 19);
  EXPECT_EQ(spxhand::N, 7);
  EXPECT_EQ(file("newhand.tmp"), "+01    1   28    0    0    2 \n");  // locomotive 26
}

TEST_F(Hand, MoreThanAHundredLocomotivesAreCapped) {
  EXPECT_EQ(run(kHands, "Esc", 101), 0);
  EXPECT_EQ(spxhand::loc_Max, 100);
  EXPECT_EQ(spxhand::LOC[100].record, 100);
  EXPECT_EQ(spxhand::LOC[100].address, 102);
}

// The editor's start measures the S88 clock over 20000 steps of the calibrated count (2.2 s
// at 9 kHz); the scripts begin after it.
TEST_F(Hand, CalibrationFromTheStick) {
  // slot 10: joystick 1; the count of a stick at 22 is 101, at 0 it is 24
  std::string script = "3000 joy 1 x 22\n";
  for (int i = 0; i < 9; ++i) script += std::to_string(3100 + 10 * i) + " key Down\n";
  script +=
      "3500 button 1 1 on\n4000 dump stick.txt\n"
      "4100 key +\n4600 joy 1 x 0\n5400 key -\n5500 key Esc\n";
  EXPECT_EQ(run_script(kHands, script), 0);
  spx_test::Dump d = spx_test::read_dump("stick.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(44, 12, 8), "101 SW1 ") << d.all();
  EXPECT_EQ(file("newhand.tmp"), "+10    1    4   36   90    1 \n");
}

TEST_F(Hand, ButtonsShownLiveWithTheirCommand) {
  std::string script = "3000 key Up\n";
  for (int i = 0; i < 15; ++i) script += std::to_string(3100 + 10 * i) + " key Down\n";  // slot G
  script +=
      "3500 s88 2.01 on\n4000 dump b8.txt\n"
      "4100 s88 2.02 on\n4600 dump b12.txt\n"
      "4700 s88 2.02 off\n4700 s88 2.04 on\n5200 dump b9.txt\n"
      "5300 s88 2.01 off\n5300 s88 2.04 off\n5800 dump b0.txt\n"
      "5900 key Esc\n";
  EXPECT_EQ(run_script(kHands, script), 0);
  const struct {
    const char* dump;
    const char* status;  // the module's 16 contacts
    const char* command;
  } kCases[] = {
      {"b8.txt", "2.1\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "stapje hoger     "},
      {"b12.txt", "2.12\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "Noodstop         "},
      {"b9.txt", "2.1\xFA\xFA" "4\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "niet gedefinieerd"},
      {"b0.txt", "2.\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "                 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dump);
    spx_test::Dump d = spx_test::read_dump(c.dump);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(44, 10, 18), c.status) << d.all();
    EXPECT_EQ(d.at(44, 11, 17), c.command);
    for (int k = 0; k < 16; ++k)  // contacts 1 to 4 of the module highlighted
      EXPECT_EQ(d.bg_at(46 + k, 10), k < 4 ? 4 : 3) << k;
  }
}

TEST_F(Hand, CommandTexts) {
  const struct {
    int16_t code;
    const char* text;
  } kCases[] = {{0, "                 "}, {8, "stapje hoger     "}, {4, "stapje lager     "},
                {12, "Noodstop         "}, {2, "Stop             "}, {14, "functie          "},
                {1, "Shift            "}, {3, "Richting         "}, {9, "niet gedefinieerd"},
                {5, "niet gedefinieerd"}, {15, "niet gedefinieerd"}};
  for (const auto& c : kCases) EXPECT_STREQ(spxhand::Command_Text(c.code), c.text) << c.code;
}

TEST_F(Hand, WithoutAParallelPortTheStatusRowIsEmpty) {
  std::string script = "3000 key Up\n";
  for (int i = 0; i < 15; ++i) script += std::to_string(3100 + 10 * i) + " key Down\n";
  script += "3500 s88 2.01 on\n4000 dump nolpt.txt\n4100 key Esc\n";
  tool_test::fresh_with_script(TOOL_HAND, script, "SPX_LPT1=none");
  files(kHands);
  EXPECT_EQ(spxhand::Hand_Main(), 0);
  spx_test::Dump d = spx_test::read_dump("nolpt.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(44, 10, 19), std::string(19, ' ')) << d.all();
  EXPECT_EQ(d.at(44, 11, 17), std::string(17, ' '));
}

TEST_F(Hand, WithoutLocsTmp) {
  tool_test::fresh(TOOL_HAND);
  std::filesystem::remove("locs.tmp");
  EXPECT_EQ(spxhand::Hand_Main(), 1);
  EXPECT_TRUE(screen_has(" programma uitsluitend vanuit Spoorvex activeren "));
  EXPECT_EQ(file("newhand.tmp"), "(none)");
}

}  // namespace
