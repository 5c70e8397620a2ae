// The first family's brake and acceleration step as a key table, in process: the phase and
// the shuttle setting the keys lead to, the rates stored, and the functions sent last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/track.h"
#include "tools/testers/ldw1.h"
#include "tools/testers/tests/txst_fixture.h"

namespace {

using txst_test::fresh;
using txst_test::keys;

constexpr int REM = 18, REM_P = 19, OPTREK = 20, OPTREK_P = 21;

struct StepCase {
  const char* name;
  bool shuttle;                    // F3 chosen before the step
  std::vector<std::string> keys;   // Esc last
  int16_t stored[4];               // Waarden 18..21 afterwards (before: 5, 6, 7, 1)
  int16_t fmask;                   // Fmask afterwards: bit 1 acceleration phase, bit 3 shuttle
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

const StepCase kCases[] = {
    {"Esc in the brake phase keeps the brake rate just sent", false, {"+", "Esc"},
     {6, 6, 7, 1}, 0},
    {"- from 2 gives 0, + from 0 gives 2", false, {"-", "-", "-", "-", "Esc"}, {0, 6, 7, 1}, 0},
    {"+ stops at 15", false, {"+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "Esc"},
     {15, 6, 7, 1}, 0},
    {"Enter takes the brake rate and goes on with the acceleration", false,
     {"-", "Enter", "+", "Esc"}, {4, 6, 8, 1}, 2},
    {"a stored 1 is loaded as 0", true, {"Enter", "+", "Esc"}, {5, 6, 7, 2}, 10},
    {"with the shuttle: its own fields", true, {"+", "Enter", "Esc"}, {5, 7, 7, 0}, 10},
    {"F1 goes back to the brake rate", false, {"Enter", "+", "F1", "-", "Esc"}, {4, 6, 8, 1}, 0},
    {"F3 switches the shuttle and loads its acceleration rate", false,
     {"Enter", "+", "F3", "+", "Esc"}, {5, 6, 8, 2}, 10},
    {"F1 and F3 act in the acceleration phase only", false, {"F1", "F3", "+", "Esc"},
     {6, 6, 7, 1}, 0},
};

class BrakeAndAcceleration : public ::testing::TestWithParam<StepCase> {};

TEST_P(BrakeAndAcceleration, KeysStoreTheRatesOfThePhaseAndShuttle) {
  const StepCase& c = GetParam();
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  Familie = 1;
  MotProt = 1;
  P_adr = 7;
  Waarden[REM] = 5;
  Waarden[REM_P] = 6;
  Waarden[OPTREK] = 7;
  Waarden[OPTREK_P] = 1;
  Fmask = c.shuttle ? 8 : 0;
  keys(c.keys);
  pc::track_clear();
  Rem_En_Optrek();
  EXPECT_EQ(pc::keys_waiting(), 0);
  EXPECT_EQ(Waarden[REM], c.stored[0]);
  EXPECT_EQ(Waarden[REM_P], c.stored[1]);
  EXPECT_EQ(Waarden[OPTREK], c.stored[2]);
  EXPECT_EQ(Waarden[OPTREK_P], c.stored[3]);
  EXPECT_EQ(Fmask, c.fmask);

  // the last call confirms with F0 off and the phase and shuttle bits on F1 and F3
  pc::track_close_bursts();
  const std::vector<pc::TrackBurst>& b = pc::track_bursts();
  ASSERT_GE(b.size(), 2u);
  const pc::TrackBurst& last = b.back();
  EXPECT_EQ(last.count, 3);
  EXPECT_EQ(last.f0, 0);
  EXPECT_EQ(last.f[0], (c.fmask & 2) ? 1 : 0);
  EXPECT_EQ(last.f[2], (c.fmask & 8) ? 1 : 0);
  const pc::TrackBurst& before = b[b.size() - 2];
  EXPECT_EQ(before.f0, 1);
  EXPECT_EQ(before.count, 11);
}

INSTANTIATE_TEST_SUITE_P(Keys, BrakeAndAcceleration, ::testing::ValuesIn(kCases));

}  // namespace
