// The keyboard commands, number entry and the turntable menu, in process: keys pushed into the
// BIOS buffer, one Keyboard() pass each, effects read from the tables, the screen and the
// track.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "main/hand.h"
#include "main/helpers.h"
#include "main/keyboard.h"
#include "main/numentry.h"
#include "main/screen.h"
#include "main/tests/track_fixture.h"
#include "pc/conio.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "main/tests/run_program.h"
#include "pc/tests/support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using track_test::Add_Loc;

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.emplace("keys");
    fresh();
  }
  // A new machine and empty tables (also between the cases of one test).
  void fresh() {
    track_test::Reset_Track("SPX_SCREEN=headless");
    Key = 0;
    N_action = 0;
    waarde = 0;
    n_waarde = 0;
    wal = 0;
    key_Tijd = 0;
    SPEC = 0;
    DisSW = 1;
    Nwind = 0;
    HandKey = 0;
    ErrorLoop = 0;
    key_Delay = 0;
  }
  void TearDown() override { work_.reset(); }
  // One key, one pass.
  int16_t press(const char* name) {
    pc::BiosKey k{};
    EXPECT_TRUE(pc::key_by_name(name, &k)) << name;
    pc::key_push(k);
    return Keyboard();
  }
  int16_t type(const std::vector<const char*>& keys) {
    int16_t r = 0;
    for (const char* k : keys) r = press(k);
    return r;
  }
  void layout(int n_locs) {
    for (int i = 0; i < n_locs; ++i) Add_Loc("N1 ", static_cast<int16_t>(3 + i));
    Actloc = 1;
    Init_Screen();
  }
  bool beeped() {
    for (const pc::SpeakerEvent& e : pc::speaker_log())
      if (e.hz == 2000) return true;
    return false;
  }
  std::string row25() { return pc::screen_row(25); }
  std::optional<spx_test::ScopedWorkDir> work_;
};

// ---- the track-on table ----

struct OnCase {
  const char* key;
  const char* type;  // of the selected locomotive
  int16_t speed;     // before
  int16_t speed_after;
  int16_t f;         // function expected toggled, -1 none
  int16_t dir_wanted_after;
  bool returns_record;
};

TEST_F(Keys, TrackOnKeysDriveTheSelectedLocomotive) {
  // clang-format off
  const OnCase cases[] = {
    {"+",     "N1 ", 0,  2, -1,  1, true},   // stepping up skips the emergency stop
    {"-",     "N1 ", 2,  0, -1,  1, true},
    {"PgUp",  "N1 ", 2, 12, -1,  1, true},
    {"PgDn",  "N1 ", 12, 2, -1,  1, true},
    {"Ins",   "N1 ", 20, 0, -1,  1, true},
    {"+",     "N1 ", 29, 29, -1, 1, true},   // the 28-step limit
    {"Esc",   "N1 ", 5,  5,  0,  1, true},
    {"F1",    "N1 ", 5,  5,  1,  1, true},
    {"F4",    "N1 ", 5,  5,  4,  1, true},
    {"F10",   "N1 ", 5,  5, 10,  1, true},
    {"S-F3",  "N1 ", 5,  5, 13,  1, true},
    {"F11",   "N1 ", 5,  5, -1, -1, true},   // reverse: the opposite of dir
    {"/",     "MN ", 5,  5, -1, -1, true},
    {"F11",   "N1 ", 1,  1, -1,  1, true},   // emergency stop: no reverse, still the record
    {"F12",   "N1 ", 5,  5, -1,  1, false},
    {"a",     "N1 ", 5,  5, -1,  1, false},
    {"m",     "N1 ", 5,  5, -1,  1, false},
  };
  // clang-format on
  for (const OnCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " on " + c.type);
    fresh();
    int16_t n = Add_Loc(c.type, 3);
    LOC[n].speed = c.speed;
    Actloc = n;
    Init_Screen();  // leaves the record in the working record
    track_test::Track_On();
    int16_t r = press(c.key);
    EXPECT_EQ(r, c.returns_record ? n : 0);
    EXPECT_EQ(+LOC[n].speed, c.speed_after);
    EXPECT_EQ(+LOC[n].dir_wanted, c.dir_wanted_after);
    for (int f = 0; f <= 16; ++f) EXPECT_EQ(+LOC[n].F[f], f == c.f ? 1 : 0) << "F" << f;
    EXPECT_NE(Key, 13);
  }
}

TEST_F(Keys, TrackOnMessagesAndEnter) {
  layout(1);
  track_test::Track_On();
  press("F12");
  EXPECT_NE(row25().find("F12 : S88-debugmode AAN/UIT alleen bij baan-UIT"), std::string::npos);
  EXPECT_TRUE(beeped());
  press("a");
  EXPECT_NE(row25().find("Reset naar S88-wisselstanden"), std::string::npos);
  // with the track on Enter never leads to the quit question
  press("Enter");
  EXPECT_EQ(Key, 0);
}

TEST_F(Keys, F9FlipsACabCarsRelationAndSwitchesF9OtherwiseOnTheTrack) {
  int16_t m = Add_Loc("N1 ", 3);
  LOC[m].second_address = -4;
  std::memcpy(LOC[m].second_type, "NF ", 4);
  Actloc = m;
  Init_Screen();  // builds the cab car's record and sets F9 to +1
  track_test::Track_On();
  ASSERT_EQ(+LOC[m].F[9], 1);
  EXPECT_EQ(press("F9"), m);
  EXPECT_EQ(+LOC[m].F[9], -1);
  for (int f = 0; f <= 16; ++f) {
    if (f == 9) continue;
    EXPECT_EQ(+LOC[m].F[f], 0) << "F" << f;
  }

  // a plain DCC locomotive: F9 on, and its F9-F12 packet goes out at once
  fresh();
  int16_t n = Add_Loc("N1 ", 7);
  Actloc = n;
  Init_Screen();
  track_test::Track_On();
  EXPECT_EQ(press("F9"), n);
  EXPECT_EQ(+LOC[n].F[9], 1);
  size_t from = pc::track_packets().size();
  Update_LocEvent(n, 1);
  bool f9 = false;
  for (const pc::TrackPacket& p : track_test::Packets(from))
    if (p.address == 7 && p.bytes.size() >= 2 && (p.bytes[1] & 0xF0) == 0xA0 &&
        (p.bytes[1] & 0x01))
      f9 = true;
  EXPECT_TRUE(f9);
}

TEST_F(Keys, AFunctionDecoderWithACabCarKeepsF1AndF2ForTheDirection) {
  int16_t n = Add_Loc("MF ", 10);
  LOC[n].second_address = -11;
  std::memcpy(LOC[n].second_type, "MF ", 4);
  Actloc = n;
  Init_Screen();
  track_test::Track_On();
  EXPECT_EQ(press("F1"), 0);
  EXPECT_EQ(press("F2"), 0);
  EXPECT_EQ(+LOC[n].F[1], 0);
  EXPECT_EQ(+LOC[n].F[2], 0);
  EXPECT_EQ(press("F3"), n);
  EXPECT_EQ(+LOC[n].F[3], 1);
}

// ---- the track-off table ----

TEST_F(Keys, TrackOffKeys) {
  layout(2);
  ASSERT_EQ(ONLINE(), 0);
  // Backspace takes the selected locomotive out of use and back
  press("Backspace");
  EXPECT_EQ(+LOC[1].active, 0);
  press("Backspace");
  EXPECT_EQ(+LOC[1].active, 1);
  // F12 switches the S88 debug display and writes the ini file
  press("F12");
  EXPECT_EQ(S88debug, 1);
  EXPECT_TRUE(fs::exists(work_->path() / "Spoorvex.ini"));
  press("F12");
  EXPECT_EQ(S88debug, 0);
  // digits and driving keys do nothing with the track off
  press("5");
  press("+");
  EXPECT_EQ(N_action, 0);
  EXPECT_EQ(+LOC[1].speed, 0);
  // Enter is left for the main loop's quit question
  EXPECT_EQ(press("Enter"), 0);
  EXPECT_EQ(Key, 13);
  // every key restarts the 30 s before the start screen returns
  EXPECT_GT(StopTijd, 0.0);
}

// k with the track off: codes 1..250 with their glyphs, the control codes among them drawn as
// glyphs too (never rung, backspaced or taken as line ends), until a key.
TEST_F(Keys, TheCharacterTableShowsEveryCodeAsItsGlyph) {
  // well after the start-up of the fixture (an S88 calibration among it)
  std::ofstream("chars.script") << "60000 dump chars.txt\n60100 key x\n";
  track_test::Reset_Track("SPX_SCREEN=headless;SPX_SCRIPT=chars.script");
  layout(1);
  press("k");
  spx_test::Dump d = spx_test::read_dump(work_->path() / "chars.txt");
  ASSERT_TRUE(d.ok);
  for (int n : {1, 7, 8, 9, 10, 13, 26, 27, 130, 223, 250}) {
    int x = 8 * ((n - 1) / 25) + 1, y = (n - 1) % 25 + 1;
    SCOPED_TRACE(n);
    char number[8];
    std::snprintf(number, sizeof number, "%3d ", n);
    EXPECT_EQ(d.at(x, y, 4), number);
    EXPECT_EQ(d.ch(x + 4, y), n);
    EXPECT_EQ(d.fg_at(x + 4, y), 14);
    EXPECT_EQ(d.bg_at(x + 4, y), 3);
  }
  EXPECT_TRUE(pc::speaker_log().empty());  // code 7 did not ring
}

TEST_F(Keys, ProgrammingAMotorolaLocomotiveAsksForTheDecoderFamily) {
  // the menu takes the answer that follows p; without its programmer an mfx locomotive gets
  // the menu as well
  for (const char* type : {"MN ", "MX "}) {
    fresh();
    Add_Loc(type, 5);
    Actloc = 1;
    Init_Screen();
    for (const char* name : {"p", "1"}) {
      pc::BiosKey k{};
      ASSERT_TRUE(pc::key_by_name(name, &k));
      pc::key_push(k);
    }
    Keyboard();
    EXPECT_FALSE(kbhit()) << type;
    EXPECT_EQ(Key, 0) << type;
  }
}

TEST_F(Keys, SpaceSwitchesTheTrackOnAndTheFirstTimeInitialisesTheTurnouts) {
  layout(1);
  InitBaan = 0;
  Zoek_Wissel(5, 1, 1);
  press("Space");
  EXPECT_EQ(ONLINE(), 1);
  EXPECT_EQ(InitBaan, 1);
  EXPECT_EQ(press("Space"), 0);
  EXPECT_EQ(ONLINE(), 0);
}

// ---- selection ----

TEST_F(Keys, SelectionStaysOnShownLines) {
  layout(3);
  EXPECT_EQ(Actloc, 1);
  press("Up");  // the first line of the left column
  EXPECT_EQ(Actloc, 1);
  EXPECT_TRUE(beeped());
  press("Down");
  EXPECT_EQ(Actloc, 2);
  press("Down");
  EXPECT_EQ(Actloc, 3);

  // a master with a hidden companion at the end: Down does not land on the companion
  fresh();
  Add_Loc("N1 ", 3);
  int16_t m = Add_Loc("N1 ", 5);
  LOC[m].second_address = 6;
  std::memcpy(LOC[m].second_type, "NF ", 4);
  Actloc = m;
  Init_Screen();
  ASSERT_EQ(loc_Max, 3);
  ASSERT_EQ(+LOC[3].display, 0);
  pc::speaker_clear();
  press("Down");
  EXPECT_EQ(Actloc, m);
  EXPECT_TRUE(beeped());
}

TEST_F(Keys, DownOnTheLastVisibleLineScrollsBothColumns) {
  layout(30);
  L_Screen = 10;  // as a layout with a large turnout panel gives
  KolH = 15;
  Nwind = 0;
  for (int i = 0; i < 9; ++i) press("Down");
  ASSERT_EQ(Actloc, 10);
  EXPECT_EQ(Nwind, 0);
  press("Down");
  EXPECT_EQ(Nwind, 1);
  EXPECT_EQ(Actloc, 11);
  // Right moves to the same row of the right column, Left back
  press("Right");
  EXPECT_EQ(Actloc, 26);
  press("Left");
  EXPECT_EQ(Actloc, 11);
}

// ---- number entry ----

TEST_F(Keys, TurnoutsByNumber) {
  layout(1);
  int16_t r12 = Zoek_Wissel(12, 1, 1);
  Zoek_Wissel(7, 1, 1);
  track_test::Track_On();
  int16_t before = WIS[Zoek_Wissel(12, 1, 0)].position;
  type({"1", "2"});
  EXPECT_NE(row25().find("    wissel 12   "), std::string::npos);
  press("Enter");
  r12 = Zoek_Wissel(12, 1, 0);
  EXPECT_EQ(+WIS[r12].position, 1 - before);  // typed: toggled
  EXPECT_EQ(wal, 12);
  press("Backspace");  // the last one again: toggled back
  EXPECT_EQ(+WIS[Zoek_Wissel(12, 1, 0)].position, before);
  type({"0", "Enter"});  // sent again unchanged
  EXPECT_EQ(+WIS[Zoek_Wissel(12, 1, 0)].position, before);
  type({"3", "2", "1", "Enter"});  // above 320: nothing
  EXPECT_EQ(+WIS[Zoek_Wissel(12, 1, 0)].position, before);
  EXPECT_EQ(N_action, 0);
  EXPECT_EQ(Key, 0);
}

TEST_F(Keys, TypedNumbersSaturate) {
  layout(1);
  track_test::Track_On();
  type({"9", "9", "9", "9", "9", "9", "9"});
  EXPECT_EQ(waarde, 32767);
  press("Enter");  // above 320: no turnout, no wrap to a small number
  EXPECT_EQ(wis_Max, 0);
}

TEST_F(Keys, ALocomotiveByAddress) {
  layout(3);  // addresses 3, 4, 5
  track_test::Track_On();
  type({"l", "5", "Enter"});
  EXPECT_EQ(Actloc, 3);
  type({"t", "9", "9", "Enter"});
  EXPECT_EQ(Actloc, 3);
  EXPECT_NE(row25().find("locomotief met adres 99 niet gevonden"), std::string::npos);
  // l and Enter without digits do nothing, even with a last turnout to repeat
  wal = 4;
  type({"l", "Enter"});
  EXPECT_EQ(Actloc, 3);
  EXPECT_EQ(N_action, 0);
}

TEST_F(Keys, AnEntryTimesOutAfterFiveSeconds) {
  layout(1);
  track_test::Track_On();
  press("5");
  EXPECT_EQ(waarde, 5);
  pc::advance(4 * pc::kNsPerS);
  Keyboard();
  EXPECT_EQ(waarde, 5);
  pc::advance(1 * pc::kNsPerS + pc::kNsPerMs * 100);
  Keyboard();
  EXPECT_EQ(waarde, 0);
  EXPECT_EQ(N_action, 0);
  press("7");
  EXPECT_EQ(waarde, 7);
}

// ---- the turntable ----

TEST_F(Keys, TheTurntableTurnsToATypedTrack) {
  layout(1);
  DRAAI = 3;
  track_test::Track_On();
  // d, 1, 2: the second digit ends the number
  pc::key_push({'d', 0x20});
  pc::key_push({'1', 0x02});
  pc::key_push({'2', 0x03});
  Keyboard();
  int16_t r = Zoek_Wissel(234, 0, 0);
  ASSERT_NE(r, 0);
  EXPECT_EQ(+WIS[r].position, 1);  // track 12: address 234, position 1
  EXPECT_EQ(Key, 0);

  // d, 7 and nothing more: track 7 once 1.5 s have passed
  pc::key_push({'d', 0x20});
  pc::key_push({'7', 0x08});
  pc::Time start = pc::now();
  Keyboard();
  r = Zoek_Wissel(232, 0, 0);
  ASSERT_NE(r, 0);
  EXPECT_EQ(+WIS[r].position, 0);  // track 7: address 232, position 0
  EXPECT_GE(pc::now() - start, 1400 * pc::kNsPerMs);

  // an extended key after the digit abandons the menu and is consumed whole
  pc::key_push({'d', 0x20});
  pc::key_push({'4', 0x05});
  pc::key_push({0, 0x48});  // Up
  Keyboard();
  EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(Keys, TurntableCommandKeysAndTheTimeOut) {
  layout(1);
  DRAAI = 3;
  track_test::Track_On();
  pc::key_push({'d', 0x20});
  pc::key_push({'k', 0x25});
  Keyboard();
  int16_t r = Zoek_Wissel(226, 0, 0);
  ASSERT_NE(r, 0);
  EXPECT_EQ(+WIS[r].position, 1);
  EXPECT_EQ(+WIS[r].kind, Draai_Keer);
  EXPECT_NE(row25().find(" 180 gr draaien "), std::string::npos);

  // d and no key: the menu ends after 2 s
  pc::key_push({'d', 0x20});
  pc::Time start = pc::now();
  Keyboard();
  EXPECT_GE(pc::now() - start, 1900 * pc::kNsPerMs);
  EXPECT_LE(pc::now() - start, 2300 * pc::kNsPerMs);

  // without a turntable d does nothing
  DRAAI = 0;
  pc::key_push({'d', 0x20});
  start = pc::now();
  Keyboard();
  EXPECT_LT(pc::now() - start, 100 * pc::kNsPerMs);
}

}  // namespace
