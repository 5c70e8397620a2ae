/*
 * Checks the status line's messages, with their beeps and clearing, and the countdown bar of a
 * window, against the simulated PC's screen, keyboard, speaker and clock. Each test begins with
 * fresh(), because the settings are globals that outlive a test. The message tests move the clock
 * by wait_until() and look for text in row 25 through shows(); the countdown tests let Aftellen()
 * run on virtual time and then inspect the window it leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main/config.h"
#include "main/helpers.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "pc/conio.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/speaker.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"

namespace {

// Track off, no host: the status text is the "switched off" line.
void fresh() {
  pc::reset_for_test();
  online = 0;
  InitBaan = 1;
  IB_prot = 0;
  SVX = 0;
  S88debug = 0;
  ErrorLoop = 0;
  key_Delay = 0;
  // The full screen, in the W_ globals and in the console alike: the red-window countdown test
  // expects this window back.
  W_left = 1, W_top = 1, W_right = 80, W_bottom = 25;
  window(1, 1, 80, 25);
  textattr(0x07);
}

// Skips the first and last of the 80 columns.
std::string line25() { return pc::screen_row(25).substr(1, 78); }

bool shows(const char* text) { return line25().find(text) != std::string::npos; }

// Takes an absolute time on the virtual clock, not a delay: a message put up at 10 s is looked at
// 4.1 s later with 14.1. The jump is followed by Reset_Error(), which ends a beep or message whose
// time is up.
void wait_until(double seconds) {
  pc::advance_to(static_cast<pc::Time>(seconds * pc::kNsPerS));
  Reset_Error();
}

TEST(Helpers, ErrorBeepsAt2000HzForHalfASecondAndClearsAfterFourSeconds) {
  fresh();
  pc::advance_to(10 * pc::kNsPerS);
  ERROR("wisselnummer 7 niet gevonden");
  EXPECT_TRUE(shows("wisselnummer 7 niet gevonden"));
  EXPECT_EQ(ErrorLoop, 1);
  ASSERT_FALSE(pc::speaker_log().empty());
  EXPECT_EQ(pc::speaker_log()[0].hz, 2000u);
  wait_until(10.4);
  EXPECT_EQ(pc::speaker_hz(), 2000u);
  wait_until(10.6);
  EXPECT_EQ(pc::speaker_hz(), 0u);
  wait_until(13.9);
  EXPECT_TRUE(shows("wisselnummer 7 niet gevonden"));
  wait_until(14.1);
  EXPECT_TRUE(shows("T r e i n b a a n"));
  EXPECT_EQ(ErrorLoop, 0);
  EXPECT_EQ(key_Delay, 0);
  // The tone and its end: the later Reset_Error() calls must log nothing more.
  EXPECT_EQ(pc::speaker_log().size(), 2u);
}

TEST(Helpers, AnEmptyErrorOnlyBeepsAndStillRestoresTheLine) {
  fresh();
  Insert("een melding die blijft staan");
  pc::advance_to(2 * pc::kNsPerS);
  ERROR("");
  EXPECT_EQ(pc::speaker_hz(), 2000u);
  EXPECT_TRUE(shows("een melding die blijft staan"));
  wait_until(5.9);
  EXPECT_TRUE(shows("een melding die blijft staan"));
  wait_until(6.1);
  EXPECT_TRUE(shows("T r e i n b a a n"));
}

TEST(Helpers, MeldingIsSilentAndClearedLikeAnError) {
  fresh();
  pc::advance_to(1 * pc::kNsPerS);
  MELDING("Reset naar S88-wisselstanden");
  // ERROR leaves 1 here.
  EXPECT_EQ(ErrorLoop, -1);
  EXPECT_TRUE(shows("Reset naar S88-wisselstanden"));
  wait_until(4.9);
  EXPECT_TRUE(shows("Reset naar S88-wisselstanden"));
  wait_until(5.1);
  EXPECT_TRUE(shows("T r e i n b a a n"));
  EXPECT_TRUE(pc::speaker_log().empty());
}

// The message line's iTrain offline text asks to quit in the shared framed window.
TEST(Helpers, TheITrainOfflineLineOpensTheQuitWindow) {
  fresh();
  IB_prot = 3;
  Best_Type = 3;
  XEvt_time = 2.5;
  Insert("");
  EXPECT_EQ(pc::screen_row(19).substr(20, 3), " \xC9\xCD");
  EXPECT_EQ(pc::screen_row(20).substr(29, 18), "Spoorvex afsluiten");
  EXPECT_EQ(pc::screen_row(21).substr(29, 16), " toets 2 * Enter");
  // fresh() does not reset Best_Type, so it must not stay at 3 for the next test.
  Best_Type = 0;
  IB_prot = 0;
}

TEST(Helpers, AftellenCountsDownOneStepASecond) {
  fresh();
  MenuWindow(19, 2, 40, 14, 4, "");
  pc::Time t0 = pc::now();
  EXPECT_EQ(Aftellen(), 0);
  EXPECT_NEAR(static_cast<double>(pc::now() - t0) / pc::kNsPerS, 18.0, 0.01);
  // the bar is used up: the bottom frame is whole again
  EXPECT_EQ(pc::screen_row(22).substr(21, 38), "\xC8" + std::string(36, '\xCD') + "\xBC");
  // a red window gives back the window before it
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 1);
  EXPECT_EQ(ti.winright, 80);
}

TEST(Helpers, AftellenEndsAtAKeyAndKeepsACyanWindow) {
  fresh();
  MenuWindow(10, 4, 60, 14, 3, "");
  pc::key_push({'J', 36});
  pc::Time t0 = pc::now();
  EXPECT_EQ(Aftellen(), 'J');  // as typed, not lower-cased
  EXPECT_LT(pc::now() - t0, pc::kNsPerMs);
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, W_left);
  EXPECT_EQ(ti.winbottom, W_bottom);

  // an extended key: 0, and its scan code stays waiting
  pc::key_push({0, 59});
  EXPECT_EQ(Aftellen(), 0);
  EXPECT_EQ(getch(), 59);
  // the bar of the 60-column window starts at W_left + 3 for W_right - W_left - 5 cells
  pc::key_push({'x', 45});
  // The waiting key ends the countdown at once, so the bar still has its full length: 59 - 5 = 54
  // cells.
  Aftellen();
  EXPECT_EQ(pc::screen_row(W_bottom).substr(W_left + 2, 54), std::string(54, '\xDF'));
}

}  // namespace
