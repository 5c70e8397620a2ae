// The track fixture with the hand controllers and S88 specials emptied, a scratch working
// directory (a track switch-off saves the database), and helpers for the game port and the
// S88 chains of the virtual layout. Shared by the hand-controller and S88-special tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "main/hand.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/tests/track_fixture.h"
#include "pc/gameport.h"
#include "pc/lpt.h"
#include "pc/tests/support/work_dir.h"

namespace hand_test {

using namespace track_test;

inline void Reset_Hands(const std::string& overrides = "") {
  Reset_Track(overrides);
  std::memset(HAND, 0, sizeof HAND);
  std::memset(&hand, 0, sizeof hand);
  std::memset(Hmask, 0, sizeof Hmask);
  std::memset(OldMask, 0, sizeof OldMask);
  std::memset(Gval, 0, sizeof Gval);
  std::memset(GvalO, 0, sizeof GvalO);
  std::memset(Hbyte, 0, sizeof Hbyte);
  LastCmd = HAstop = 0;
  GameREG = S88hREG = HandKey = H_aantal = 0;
  Game_no = 1;
  std::memset(S88REG, 0, sizeof S88REG);
  std::memset(&S88reg, 0, sizeof S88reg);
  S88EvtScan = 0;
  std::memset(S88Spec, 0, sizeof S88Spec);
  std::memset(S88SpecChanged, 0, sizeof S88SpecChanged);
  DEBUG = 0;
  loc_Display_max = Lmax = 0;
}

// Locomotive lines as the screen numbers them.
inline void Number_Lines() {
  loc_Display_max = 0;
  for (int16_t i = 1; i <= loc_Max; ++i)
    LOC[i].display = LOC[i].address > 0 ? ++loc_Display_max : 0;
  Lmax = loc_Display_max;
}

// A test in a directory of its own (a track switch-off writes the database there).
class HandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.emplace("hand");
  }
  void TearDown() override { work_.reset(); }

  std::optional<spx_test::ScopedWorkDir> work_;
};

// The decoded state of a DCC address, brought up to the present.
inline pc::TrackLoco Dcc(int address) {
  pc::track_sync();
  return pc::machine()->dcc[address];
}

inline uint8_t Dcc_Accessory(int address) {
  pc::track_sync();
  return pc::machine()->dcc_accessory[address];
}

}  // namespace hand_test
