#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "main/config.h"
#include "main/hand.h"
#include "main/loc.h"
#include "main/p50.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

namespace {

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_for_test();
    std::memset(LOC, 0, sizeof LOC);
    std::memset(&loc, 0, sizeof loc);
    std::memset(WIS, 0, sizeof WIS);
    std::memset(&wis, 0, sizeof wis);
    std::memset(HAND, 0, sizeof HAND);
    std::memset(S88bus, 0, sizeof S88bus);
    std::memset(S88Spec, 0, sizeof S88Spec);
    loc_Max = 0;
    wis_Max = 0;
    Actloc = 1;
    LastActloc = 0;
    DisSW = 1;
    Nwind = 0;
    S88start = 0;
    S88debug = 0;
    S88_aantal_1 = 31;
    S88_aantal_sec = 0;
    S88_aantal_2 = 0;
    DRAAI = 0;
    Drichting = 0;
    DEBUG = 0;
    SPEC = 0;
    DisplayScroll = 1;
    online = 0;
    InitBaan = 1;
    IB_prot = 0;
    textattr(0x07);
  }

  // A locomotive record at the end of the table.
  static int16_t add_loc(int16_t address, const char* type, const char* name = nullptr,
                         int16_t second = 0, const char* second_type = "   ") {
    int16_t n = ++loc_Max;
    Loc_Record& r = LOC[n];
    r.index = n;
    r.address = address;
    char buf[32];
    if (!name) {
      std::snprintf(buf, sizeof buf, "Loc %d", address);
      name = buf;
    }
    std::snprintf(r.name, sizeof r.name, "%-18.18s", name);
    std::snprintf(r.type, sizeof r.type, "%s", type);
    r.second_address = second;
    std::snprintf(r.second_type, sizeof r.second_type, "%s", second_type);
    r.dir = r.dir_wanted = 1;
    r.active = 1;
    return n;
  }

  static void add_turnouts(int n) {
    for (int i = 1; i <= n; ++i) {
      Wis_Record& w = WIS[++wis_Max];
      w.index = wis_Max;
      w.address = static_cast<int16_t>(i);
      std::strcpy(w.type, "MA ");
      w.position = 1;
      w.active = 1;
    }
  }

  static void draw_all() {
    for (int16_t i = 1; i <= loc_Max; ++i) Display_loc(i, i == Actloc);
  }

  static std::string at(int col, int row, size_t n) { return pc::screen_row(row).substr(col - 1, n); }
};

// ---- layout ----

TEST_F(Screen, RowsWithoutAndWithTwentyOneTurnoutCells) {
  add_loc(1, "N1 ");
  Init_Screen();
  EXPECT_EQ(W_line, 23);
  EXPECT_EQ(DR_line, 0);
  EXPECT_EQ(L_Screen, 20);
  EXPECT_EQ(KolH, 20);

  add_turnouts(21);
  Init_Screen();
  EXPECT_EQ(wis_Display_max, 21);
  EXPECT_EQ(W_line, 22);
  EXPECT_EQ(L_Screen, 19);
  EXPECT_EQ(Dregels(), 1 + WD_max);
  clrscr();  // as the redraw after a new layout does
  for (int16_t i = 1; i <= wis_Max; ++i) Display_Wissel(i, 0, 1);
  EXPECT_EQ(at(1, 22, 4), "  1 ");
  EXPECT_EQ(at(77, 22, 3), " 20");
  EXPECT_EQ(at(1, 23, 3), " 21");  // the panel takes rows 22 and 23
  EXPECT_EQ(at(1, 24, 80), std::string(80, ' '));
}

TEST_F(Screen, TurntableLineAboveThePanel) {
  add_loc(1, "N1 ");
  add_turnouts(3);
  DRAAI = 5;
  Init_Screen();
  EXPECT_EQ(W_line, 23);
  EXPECT_EQ(DR_line, 21);
  EXPECT_EQ(L_Screen, 18);
  EXPECT_EQ(Dregels(), 1 + WD_max + 1);
  ASSERT_EQ(DraaiPos(), 1);
  EXPECT_EQ(wherex(), 26);
  EXPECT_EQ(wherey(), 21);
  Display_Draai(0);
  EXPECT_EQ(at(26, 21, 28), "Draaischijf spoor 5 rechtsom");
  // not before the track was first switched on, nor with the panel off
  InitBaan = 0;
  EXPECT_EQ(DraaiPos(), 0);
  InitBaan = 1;
  DisSW = 0;
  Init_Screen();
  EXPECT_EQ(DraaiPos(), 0);
  EXPECT_EQ(L_Screen, 22);
}

TEST_F(Screen, S88DebugRowsOfThirtyOneModules) {
  add_loc(1, "N1 ");
  S88debug = 1;
  S88_aantal_1 = 28;
  S88_aantal_sec = 3;
  S88_aantal_2 = 3;
  S88Spec[0] = 0x8001;  // contacts 1 and 16
  Init_Screen();
  EXPECT_EQ(W_line, 15);
  EXPECT_EQ(L_Screen, 12);
  for (int c = 1; c <= 80; ++c) {
    gotoxy(c, 24);
    putch('#');  // the rest of the last module's row must be cleared
  }
  DebugS88();
  EXPECT_EQ(S88start, 16);
  EXPECT_EQ(at(1, 17, 4), " 1.1");
  EXPECT_EQ(pc::screen_char(19, 17), '6');
  EXPECT_EQ(pc::screen_char(5, 17), 250);
  EXPECT_EQ(pc::screen_attr(1, 17), 0x0E);   // primary chain yellow
  EXPECT_EQ(pc::screen_attr(4, 17), 0x03);   // contacts cyan
  EXPECT_EQ(at(21, 17, 3), " 2.");
  EXPECT_EQ(at(41, 23, 3), "27.");
  EXPECT_EQ(at(61, 23, 3), "28.");
  EXPECT_EQ(at(1, 24, 3), "29.");
  EXPECT_EQ(pc::screen_attr(1, 24), 0x04);   // secondary chain red
  EXPECT_EQ(at(41, 24, 3), "31.");
  EXPECT_EQ(at(61, 24, 20), std::string(20, ' '));
  EXPECT_EQ(S88Display[0], 0x8001);
  EXPECT_NE(pc::screen_row(25).find("status S88 terugmelders (S88=28:3)"), std::string::npos);
  // a turnout cell at or below the row above the debug rows is not drawn
  EXPECT_EQ(WisPos(1), 1);
  W_line = 16;
  EXPECT_EQ(WisPos(1), 0);
}

TEST_F(Screen, TwentyLinesFitInTwoColumns) {
  // 31 modules of S88 debug rows and a turntable leave 10 rows per column
  S88debug = 1;
  DRAAI = 3;
  for (int a = 1; a <= 20; ++a) add_loc(static_cast<int16_t>(a), "N1 ");
  Init_Screen();
  EXPECT_EQ(DR_line, 13);
  EXPECT_EQ(L_Screen, 10);
  EXPECT_EQ(KolH, 10);
  draw_all();
  EXPECT_EQ(at(2, 2, 5), "Loc 1");
  EXPECT_EQ(at(2, 11, 6), "Loc 10");
  EXPECT_EQ(at(42, 2, 6), "Loc 11");
  EXPECT_EQ(at(42, 11, 6), "Loc 20");
  online = 1;
  Scroll_Hints();  // nothing to hint at: the list does not scroll
  EXPECT_EQ(at(1, 1, 80), std::string(80, ' '));
}

TEST_F(Screen, TwentyOneLinesScrollWithHintsOfExistingLinesOnly) {
  S88debug = 1;
  DRAAI = 3;
  for (int a = 1; a <= 21; ++a) add_loc(static_cast<int16_t>(a), "N1 ");
  Init_Screen();
  EXPECT_EQ(L_Screen, 10);
  EXPECT_EQ(KolH, 11);
  draw_all();
  EXPECT_EQ(at(2, 11, 6), "Loc 10");
  EXPECT_EQ(at(42, 2, 6), "Loc 12");  // line 12 at the top of the right column
  EXPECT_EQ(at(42, 11, 6), "Loc 21");
  EXPECT_EQ(at(1, 12, 80), std::string(80, ' '));  // line 11 is below the window
  Scroll_Hints();
  EXPECT_EQ(at(2, 12, 6), "Loc 11");
  EXPECT_EQ(pc::screen_attr(2, 12), 0x04);
  EXPECT_EQ(at(42, 12, 6), "      ");  // line 22 does not exist
  EXPECT_EQ(DisplayScroll, 0);

  // one line down: line 2 at the top, line 1 and 12 named above
  for (int r = 1; r <= 12; ++r) {
    gotoxy(1, r);
    clreol();
  }
  Nwind = 1;
  DisplayScroll = 1;
  draw_all();
  EXPECT_EQ(at(2, 2, 5), "Loc 2");
  EXPECT_EQ(at(2, 11, 6), "Loc 11");
  EXPECT_EQ(at(42, 2, 6), "Loc 13");
  Scroll_Hints();
  EXPECT_EQ(at(2, 1, 6), "Loc 1 ");
  EXPECT_EQ(at(42, 1, 6), "Loc 12");
  EXPECT_EQ(at(1, 12, 80), std::string(80, ' '));  // nothing more below
}

// ---- companion records ----

TEST_F(Screen, CompanionRecordsOfCoupledSecondDecoders) {
  add_loc(3, "N1 ", "Eerste", 0);
  add_loc(5, "M5 ", "Met extra", 6, "MF ");
  add_loc(8, "N3 ", "Met stuurstand", -9, "NF ");
  add_loc(-9, "NF ", "# stuurstand", -8);  // its existing companion
  add_loc(10, "N1 ", "Laatste", 11, "MN ");
  Actloc = 5;  // "Laatste"
  LOC[2].F[5] = 1;
  LOC[2].F[0] = 1;
  LOC[3].F[9] = -4;
  LOC[3].F[0] = 1;
  Init_Screen();
  ASSERT_EQ(loc_Max, 7);
  // inserted after its master; the records behind it moved up, the selection with them
  EXPECT_EQ(+LOC[3].address, -6);
  EXPECT_STREQ(LOC[3].name, "+ extra           ");
  EXPECT_STREQ(LOC[3].type, "MF ");
  EXPECT_EQ(+LOC[3].second_address, 5);
  EXPECT_EQ(+LOC[3].F[1], 1);  // the master's F5
  EXPECT_EQ(+LOC[3].F[0], 1);
  EXPECT_EQ(+LOC[3].index, 3);
  EXPECT_EQ(+LOC[2].send_group[2], 1);
  // an existing companion is rebuilt in place, once
  EXPECT_EQ(+LOC[4].address, 8);
  EXPECT_EQ(+LOC[4].F[9], -1);
  EXPECT_EQ(+LOC[5].address, -9);
  EXPECT_STREQ(LOC[5].name, "# stuurstand      ");
  EXPECT_EQ(+LOC[5].second_address, -8);
  EXPECT_EQ(+LOC[5].F[1], 1);  // cab car of a function decoder: light follows the direction
  EXPECT_EQ(+LOC[5].F[2], 0);
  // a master at the end gets its companion appended
  EXPECT_EQ(+LOC[6].address, 10);
  EXPECT_EQ(+LOC[7].address, -11);
  EXPECT_EQ(+LOC[7].index, 7);
  EXPECT_EQ(Actloc, 6);
  // companions are hidden and the lines numbered without them
  EXPECT_EQ(loc_Display_max, 4);
  EXPECT_EQ(+LOC[3].display, 0);
  EXPECT_EQ(+LOC[6].display, 4);

  Init_Screen();  // a second time changes nothing
  EXPECT_EQ(loc_Max, 7);
}

TEST_F(Screen, ALocomotiveOfItsOwnIsNeverTakenForACompanion) {
  add_loc(5, "N1 ", "Met extra", 6, "NF ");
  add_loc(6, "N1 ", "Eigen loc 6");
  Init_Screen();
  ASSERT_EQ(loc_Max, 3);
  EXPECT_EQ(+LOC[2].address, -6);
  EXPECT_EQ(+LOC[3].address, 6);
  EXPECT_STREQ(LOC[3].name, "Eigen loc 6       ");
}

TEST_F(Screen, AFullTableRefusesACompanion) {
  for (int a = 1; a < 100; ++a) add_loc(static_cast<int16_t>(a), "N1 ");
  add_loc(200, "N1 ", "Te veel", 201, "NF ");
  Init_Screen();
  EXPECT_EQ(loc_Max, 100);
  EXPECT_EQ(+LOC[100].address, 200);
  EXPECT_NE(pc::screen_row(25).find("LOC-tabel vol"), std::string::npos);
}

// ---- locomotive lines ----

TEST_F(Screen, TrackOffShowsNineNameCharactersTrackOnThirteen) {
  add_loc(3, "N1 ", "ABCDEFGHIJKLMNOPQR");
  HAND[1].type = 99;
  LOC[1].hand = 1;
  Init_Screen();
  Display_loc(1, 0);
  EXPECT_EQ(at(1, 2, 38), "1ABCDEFGHI    3 N1            keyboard");
  EXPECT_EQ(pc::screen_attr(1, 2), 0x30);   // hand 1: cyan, black number
  EXPECT_EQ(pc::screen_attr(2, 2), 0x30);   // the line in the hand's colour
  EXPECT_EQ(pc::screen_attr(11, 2), 0x0E);  // the address fields yellow on black
  online = 1;
  Display_loc(1, 0);
  EXPECT_EQ(at(2, 2, 14), "ABCDEFGHIJKLM ");
  EXPECT_EQ(pc::screen_attr(2, 2), 0x0E);   // not selected, track on: yellow on black
}

TEST_F(Screen, UnknownTypesAreShownAsErrorsAndDeactivated) {
  add_loc(3, "N2 ");
  add_loc(4, "M7 ");
  add_loc(5, "MX ");
  Init_Screen();
  draw_all();
  EXPECT_EQ(at(11, 2, 20), "  >>> type ERROR <<<");
  EXPECT_EQ(at(11, 3, 20), "  >>> type ERROR <<<");
  EXPECT_EQ(+LOC[1].active, 0);
  EXPECT_EQ(+LOC[2].active, 0);
  EXPECT_EQ(+LOC[3].active, 1);
  draw_all();  // now inactive
  EXPECT_EQ(at(2, 2, 38), "Loc 3                  niet actief    ");
  EXPECT_EQ(pc::screen_attr(2, 2) & 0x0F, 12);
}

TEST_F(Screen, ADoubleAddressBlinksOnRed) {
  add_loc(7, "N1 ", "Dubbel");
  LOC[1].active = 0;
  LOC[1].double_address = 1;
  Init_Screen();
  Display_loc(1, 0);
  EXPECT_EQ(at(2, 2, 39), "Dubbel             7 is een dubbeladres");
  EXPECT_EQ(pc::screen_attr(2, 2), 0xCE);
}

TEST_F(Screen, FunctionCellsAndTheBarFollowTheGroupsInUse) {
  add_loc(3, "N1 ", "Functies");
  Init_Screen();
  online = 1;
  LOC[1].F[10] = 1;
  LOC[1].F[0] = 1;
  LOC[1].speed = 5;
  Display_loc(1, 0);
  EXPECT_EQ(at(16, 2, 13), "\xDF.........0..");  // F0..F12
  EXPECT_EQ(pc::screen_attr(16, 2), 0x0F);        // F0 on, forward: white
  EXPECT_EQ(at(29, 2, 1), " ");
  EXPECT_EQ(+LOC[1].send_group[3], 1);
  EXPECT_EQ(at(30, 2, 4), "4\xCD\x10 ");          // bar from offset 29: (5+2)/3 = 2 cells
  LOC[1].F[10] = 0;  // the group stays in use: its "F10 off" packet must go out
  Display_loc(1, 0);
  EXPECT_EQ(at(16, 2, 13), "\xDF............");
  EXPECT_EQ(+LOC[1].send_group[3], 1);
  EXPECT_EQ(at(30, 2, 4), "4\xCD\x10 ");
}

TEST_F(Screen, TwentyEightStepsAtFullSpeed) {
  add_loc(3, "N3 ", "Snel");
  Init_Screen();
  online = 1;
  LOC[1].speed = 29;
  LOC[1].dir = -1;
  Display_loc(1, 1);
  EXPECT_EQ(at(26, 2, 15), "28" + std::string(12, '\xCD') + "\x10");
  EXPECT_EQ(pc::screen_attr(28, 2), 0x0C);  // reversed: light red
  EXPECT_EQ(pc::screen_attr(2, 2), 0x31);   // selected: blue on cyan
}

TEST_F(Screen, FourteenStepBarsStayWithinTheLine) {
  add_loc(3, "NB ", "Veertien");
  Init_Screen();
  online = 1;
  LOC[1].F[13] = 1;
  LOC[1].speed = 15;
  Display_loc(1, 0);
  EXPECT_EQ(at(34, 2, 7), "14\xCD\xCD\xCD\xCD\x10");  // from offset 33: 14 steps over 6 cells
  EXPECT_EQ(at(41, 2, 1), " ");
}

TEST_F(Screen, HandCellsAndHandKinds) {
  add_loc(3, "N1 ", "Hand twee");
  add_loc(4, "N1 ", "Hand zeven");
  HAND[2].type = 2;
  HAND[2].contact = 17;  // module 2
  HAND[7].type = 1;
  HAND[7].joystick = 1;
  HAND[7].min = 1;
  HAND[7].max = 5;
  LOC[1].hand = 2;
  LOC[2].hand = 7;
  S88bus[1] = 0xFFFF;
  Actloc = 0;
  Init_Screen();
  draw_all();
  EXPECT_EQ(at(1, 2, 1), "2");
  EXPECT_EQ(pc::screen_attr(1, 2), 0x20);
  EXPECT_EQ(at(31, 2, 9), "S88\xB3" "ERROR");
  EXPECT_EQ(at(1, 3, 1), "7");
  EXPECT_EQ(at(31, 3, 10), "GP1 kal.fo");  // cut at the end of the line
  EXPECT_EQ(pc::screen_char(41, 3), ' ');
  EXPECT_EQ(pc::screen_attr(2, 3), 0x0F);   // a hand without a colour: not black on black
  S88bus[1] = 0;
  Display_loc(1, 0);
  EXPECT_EQ(at(31, 2, 9), "S88\xB3" "2.01 ");
}

TEST_F(Screen, LocInfoSetsGroupFlagsAndMovesTheSelection) {
  add_loc(3, "N1 ");
  add_loc(4, "N1 ");
  Init_Screen();
  LastActloc = 1;
  Actloc = 2;
  LOC[2].F[6] = 1;
  loc = LOC[1];
  EXPECT_EQ(LocInfo(2), 0);
  EXPECT_EQ(+LOC[2].send_group[0], 1);
  EXPECT_EQ(+LOC[2].send_group[1], 1);
  EXPECT_EQ(+LOC[2].send_group[2], 1);
  EXPECT_EQ(LastActloc, 2);
  EXPECT_EQ(pc::screen_attr(2, 3), 0x31);  // selected
  EXPECT_EQ(pc::screen_attr(2, 2), 0x0F);  // drawn unselected
  // nothing is drawn while the start screen covers the display
  SPEC = 1;
  gotoxy(1, 2);
  clreol();
  Display_loc(1, 0);
  EXPECT_EQ(at(1, 2, 40), std::string(40, ' '));
}

}  // namespace
