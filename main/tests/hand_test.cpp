// Game-port hand controllers on the virtual game port: stick to speed step over calibration
// ranges, the hysteresis, the start from standstill, and the button and switch commands, seen
// on the records and on the track monitor.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/tests/hand_fixture.h"

namespace {

using namespace hand_test;

// Joystick j of the hand controllers: j = 1 is stick A-x with buttons A1, A2; j = 2 stick A-y
// with buttons B1, B2; stick B-y is the track switch.
void Stick(int j, int position) { pc::joy_set_axis(1, j - 1, position); }
void Button(int j, int b, bool on) { pc::joy_set_button(j, b, on); }
void Lever(int position) { pc::joy_set_axis(2, 1, position); }

void Game_Hand(int16_t n, int16_t address, int16_t min, int16_t max) {
  hand = Hand_Record{};
  Configure_Hand(n, 1, address, std::to_string(min).c_str(), max);
}

// One main-loop pass as far as the hand controllers and the refresh go.
void Pass() {
  int16_t r = Verwerk_Gamepoort_Hand();
  if (r > 0) Update_LocEvent(r, 1);
  Multi_Protocoll(0);
}

void Passes(double seconds) {
  pc::Time end = pc::now() + static_cast<pc::Time>(seconds * S);
  while (pc::now() < end) Pass();
}

class GameHand : public HandTest {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    Reset_Hands();
  }
};

TEST_F(GameHand, SpeedStepFromTheStickOverCalibrationRanges) {
  // Counts on the virtual port: position p reads 24 + 3.5 p (rounded down).
  const struct {
    const char* type;
    int16_t min, max;
    int position;
    int16_t speed;  // 0 stop, 2.. drive steps
  } rows[] = {
      {"NB ", 24, 916, 0, 0},     {"NB ", 24, 916, 10, 0},    // 0.55 steps: inside the band
      {"NB ", 24, 916, 20, 2},    {"NB ", 24, 916, 128, 8},   // 1.10 and 7.03 steps, + 0.5
      {"NB ", 24, 916, 255, 15},  {"N1 ", 100, 500, 0, 0},    // below the minimum: stop
      {"N1 ", 100, 500, 30, 3},   {"N1 ", 100, 500, 100, 20}, // 2.03 and 19.18 of 28 steps
      {"N1 ", 100, 500, 150, 29}, {"M5 ", 24, 916, 128, 15},  // beyond the maximum; 27 steps
      {"NB ", 300, 300, 255, 0},                              // not calibrated: no speed
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.min) + ".." +
                 std::to_string(r.max) + " at " + std::to_string(r.position));
    Reset_Hands();
    Add_Loc(r.type, 3);
    Track_On();
    Game_Hand(1, 3, r.min, r.max);
    Stick(1, r.position);
    Verwerk_Gamepoort_Hand();
    EXPECT_EQ(int{LOC[1].speed}, r.speed);
    EXPECT_EQ(int{HAND[1].steps}, r.type[1] == '5' ? 27 : r.type[1] == '1' ? 28 : 14);
  }
}

TEST_F(GameHand, SpeedFollowsOnlyBeyondTheHysteresis) {
  Add_Loc("NB ", 3);
  Track_On();
  Game_Hand(1, 3, 24, 514);  // 14 steps over positions 0..140: one step per 10 positions
  const struct {
    int position;
    int16_t speed;
    float stored;  // the scaled value kept: the stick's value +- 0.5 at each change
  } moves[] = {
      {70, 8, 7.5f},  {78, 8, 7.5f},  // 7.8 lies within 0.8 of 7.5
      {64, 6, 5.9f},  {56, 6, 5.9f},  // down to 6.4: beyond; 5.6: within
      {50, 5, 4.5f},  {60, 7, 6.5f},  // 5.0 beyond, and back up
      {0, 0, -0.5f},  {4, 2, 0.9f},   // the smallest stick movement drives at the lowest step
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.position);
    Stick(1, m.position);
    Verwerk_Gamepoort_Hand();
    EXPECT_EQ(int{LOC[1].speed}, m.speed);
    EXPECT_NEAR(Hbyte[1], m.stored, 1e-4);
  }
  pc::track_set_dcc_speed_steps(3, 14);
  Multi_Protocoll(1);
  EXPECT_EQ(Dcc(3).speed, 2);
}

TEST_F(GameHand, FromStandstillTheLowestStepFirstThenTheStick) {
  Add_Loc("NB ", 3);
  Track_On();
  pc::track_set_dcc_speed_steps(3, 14);
  Game_Hand(1, 3, 24, 514);
  Stick(1, 70);  // 7 steps
  pc::track_clear();
  Verwerk_Gamepoort_Hand();
  std::vector<std::pair<pc::Time, int>> sent;  // DCC speed code of address 3, 0 1 stop, 2.. steps
  for (const pc::TrackPacket& p : Packets())
    if (is_dcc(p) && p.address == 3 && p.violation.empty() && (p.bytes[1] & 0xC0) == 0x40)
      sent.push_back({p.start, p.bytes[1] & 0x0F});
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().second, 2);
  EXPECT_EQ(sent.back().second, 8);
  pc::Time first8 = 0;
  for (const auto& s : sent)
    if (s.second == 8 && first8 == 0) first8 = s.first;
  EXPECT_GE(ms(first8 - sent.front().first), 200.0);
  EXPECT_LT(ms(first8 - sent.front().first), 300.0);
  EXPECT_EQ(Dcc(3).speed, 8);
}

TEST_F(GameHand, HeldButtonFreezesTheStick) {
  Add_Loc("NB ", 3);
  Track_On();
  Game_Hand(1, 3, 24, 514);
  Stick(1, 70);
  Pass();
  ASSERT_EQ(int{LOC[1].speed}, 8);
  Button(1, 1, true);  // reverse: the stick's position during the press picks the command
  Stick(1, 130);
  Passes(0.3);
  EXPECT_EQ(int{LOC[1].speed}, 8);
  EXPECT_EQ(int{LOC[1].dir}, -1);
  Button(1, 1, false);
  Passes(0.1);
  EXPECT_EQ(int{LOC[1].speed}, 14);
}

// Hand 1 on locomotive 3 (record 1), calibrated over the whole stick: lo = 135, mid = 446.
class GameCommands : public GameHand {
 protected:
  void SetUp() override {
    GameHand::SetUp();
    Add_Loc("NB ", 3);
    Add_Loc("NB ", 4);
    Add_Loc("N1 ", 5);
    for (int16_t i = 1; i <= 3; ++i) LOC[i].send_group[0] = LOC[i].send_group[1] = LOC[i].send_group[2] = 1;
    Number_Lines();
    Track_On();
    pc::track_set_dcc_speed_steps(3, 14);
    pc::track_set_dcc_speed_steps(4, 14);
    Game_Hand(1, 3, 24, 916);
    Pass();
  }
};

TEST_F(GameCommands, Button1WithTheStickUpReversesOncePerPress) {
  Stick(1, 128);
  Passes(0.1);
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    Button(1, 1, true);
    Passes(0.5);
    EXPECT_EQ(Hmask[1], 3);
    EXPECT_EQ(int{LOC[1].dir}, press == 1 ? -1 : 1);
    EXPECT_EQ(Dcc(3).dir, press == 1 ? -1 : 1);
    Button(1, 1, false);
    Passes(0.1);
  }
}

TEST_F(GameCommands, Button2WithTheStickDownTogglesTheFunctionKeyOncePerPress) {
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    Button(1, 2, true);
    Passes(0.5);
    EXPECT_EQ(Hmask[1], 14);
    EXPECT_EQ(int{LOC[1].F[0]}, press == 1 ? 1 : 0);
    EXPECT_EQ(Dcc(3).functions & 1, press == 1 ? 1u : 0u);
    Button(1, 2, false);
    Passes(0.1);
  }
}

TEST_F(GameCommands, Button2ThenStickUpStepsTheFunctionKeyOncePerRepeatTime) {
  Button(1, 2, true);
  Pass();  // the stick still down: taken for a toggle at first
  ASSERT_EQ(int{LOC[1].F[0]}, 1);
  Stick(1, 60);  // count 234, above lo
  std::vector<int> seen;
  pc::Time end = pc::now() + static_cast<pc::Time>(3.0 * S);
  int passes = 0;
  while (pc::now() < end) {
    Pass();
    ++passes;
    EXPECT_EQ(Hmask[1], 15);
    if (seen.empty() || seen.back() != LOC[1].hand_func) seen.push_back(LOC[1].hand_func);
  }
  EXPECT_EQ(int{LOC[1].F[0]}, 0);  // the toggle was undone
  EXPECT_EQ(Dcc(3).functions & 1, 0u);
  // 0.25 s between steps, on the 18.2 Hz tick: 9 to 12 steps in 3 s, however many passes
  EXPECT_GT(passes, 40);
  ASSERT_GE(seen.size(), 10u);
  EXPECT_LE(seen.size(), 13u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i + 1) % 9) << i;
}

TEST_F(GameCommands, Button1ThenStickSelectsTheNextOrPreviousLocomotive) {
  Button(1, 1, true);
  Pass();  // taken for a reverse at first
  ASSERT_EQ(int{LOC[1].dir}, -1);
  Stick(1, 60);  // between lo and mid: next
  Pass();
  EXPECT_EQ(Hmask[1], 9);
  EXPECT_EQ(int{LOC[1].dir}, 1);  // the reverse was undone
  EXPECT_EQ(Dcc(3).dir, 1);
  EXPECT_EQ(int{HAND[1].address}, 4);
  EXPECT_EQ(int{LOC[1].hand}, 0);
  EXPECT_EQ(int{LOC[2].hand}, 1);
  EXPECT_EQ(Actloc, 2);
  Pass();  // held: every pass, with its 500 ms wait
  EXPECT_EQ(int{HAND[1].address}, 5);
  EXPECT_EQ(int{HAND[1].steps}, 28);
  Button(1, 1, false);
  Stick(1, 0);
  Pass();

  Button(1, 1, true);
  Pass();
  Stick(1, 200);  // above mid: previous
  pc::Time t0 = pc::now();
  Pass();
  EXPECT_EQ(Hmask[1], 5);
  EXPECT_GE(ms(pc::now() - t0), 500.0);
  EXPECT_EQ(int{HAND[1].address}, 4);
  EXPECT_EQ(int{LOC[2].hand}, 1);
  EXPECT_EQ(int{LOC[3].hand}, 0);
  EXPECT_EQ(int{LOC[3].dir}, 1);
}

TEST_F(GameCommands, TrackSwitchOffOnItsEdgeAndOnAgain) {
  Lever(200);
  Passes(0.1);
  ASSERT_TRUE(ONLINE());
  size_t edges = Dtr_Edges().size();
  Lever(0);
  Passes(0.5);
  EXPECT_FALSE(ONLINE());
  EXPECT_EQ(HAstop, 1);
  Lever(200);
  Passes(0.5);
  EXPECT_FALSE(ONLINE());
  Lever(0);
  Passes(0.5);
  EXPECT_TRUE(ONLINE());
  std::vector<Edge> e = Dtr_Edges();
  ASSERT_EQ(e.size(), edges + 2);
  EXPECT_FALSE(e[edges].on);
  EXPECT_TRUE(e[edges + 1].on);
}

TEST_F(GameCommands, TrackSwitchActsWhileAButtonIsHeld) {
  Lever(200);
  Stick(1, 128);
  Button(1, 1, true);
  Passes(0.2);
  Lever(0);
  Passes(0.2);
  EXPECT_FALSE(ONLINE());
}

TEST_F(GameHand, EmptySlotsAndMissingLocomotivesArePassedOver) {
  Add_Loc("NB ", 3);
  Add_Loc("NB ", 4);
  Track_On();
  Game_Hand(2, 4, 24, 916);  // joystick 1, on a locomotive that goes away
  Game_Hand(3, 3, 24, 916);  // joystick 2
  ASSERT_EQ(int{HAND[3].joystick}, 2);
  loc_Max = 1;
  Stick(1, 255);
  Stick(2, 128);
  EXPECT_EQ(Verwerk_Gamepoort_Hand(), 1);
  EXPECT_EQ(int{LOC[1].speed}, 8);
}

TEST_F(GameHand, ConfiguringAHandForAMissingLocomotiveIsFatal) {
  Add_Loc("NB ", 3);
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs(txttmp, stderr); });
        Game_Hand(1, 33, 24, 916);
      },
      ::testing::ExitedWithCode(1), "handregelaar 1 heeft geen locomotief adres \\(33 bestaat niet\\)");
}

}  // namespace
