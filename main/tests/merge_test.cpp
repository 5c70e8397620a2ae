// The merges of the companions' change lists, as tables of (records before, result file,
// records after, screen marks): locomotives, hand controllers, turnouts and S88 specials, with
// the lines that cannot be applied refused and everything else merged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/hand.h"
#include "main/helpers.h"
#include "main/keyboard.h"
#include "main/merge.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/tests/track_fixture.h"
#include "pc/tests/support/work_dir.h"

namespace {

using spx_test::put_file;

struct L {
  const char* type;
  int16_t address;
  int16_t second;
  const char* second_type;
  const char* name;
};

// The table as "type address second second-type name", one record each, companions included.
std::vector<std::string> table() {
  std::vector<std::string> out;
  for (int16_t i = 1; i <= loc_Max; ++i) {
    const Loc_Record& r = LOC[i];
    std::string name(r.name, strnlen(r.name, 19));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    char b[96];
    std::snprintf(b, sizeof b, "%-3.3s %d %d %-3.3s %s", r.type, r.address, r.second_address,
                  r.second_type, name.c_str());
    out.push_back(b);
  }
  return out;
}

// The 12 characters at offset 27 of the screen line that shows name (its first characters).
std::string mark_of(const std::string& name) {
  for (int y = 2; y <= 24; ++y) {
    std::string row = pc::screen_row(y);
    for (int col : {0, 40})
      if (row.substr(static_cast<size_t>(col) + 1, name.size()) == name)
        return row.substr(static_cast<size_t>(col) + 27, 12);
  }
  return "(" + name + " not shown)";
}

class Merge : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  // The tables emptied, the locomotives laid out (companions built), the screen drawn.
  void start(const std::vector<L>& locs) {
    track_test::Reset_Track();
    std::memset(HAND, 0, sizeof HAND);
    std::memset(S88REG, 0, sizeof S88REG);
    S88EvtScan = 0;
    GameREG = S88hREG = H_aantal = 0;
    Game_no = 1;
    HandKey = 0;
    for (const L& l : locs) {
      int16_t n = track_test::Add_Loc(l.type, l.address);
      LOC[n].second_address = l.second;
      std::snprintf(LOC[n].second_type, 4, "%-3.3s", l.second_type);
      std::snprintf(LOC[n].name, 19, "%-18.18s", l.name);
    }
    Actloc = loc_Max > 0 ? 1 : 0;
    DEBUG = 1;  // companion records get lines of their own, to show their marks
    Merge_Show_Refused();  // nothing left from an earlier test
    Init_Screen();
    RestoreScreen(0, 1, 1, 25);
    ErrorLoop = 0;
  }
  // A line was refused: the message line shows it once the merge is done.
  bool refused() {
    Merge_Show_Refused();
    return pc::screen_row(25).find(" Fout in ") != std::string::npos;
  }

  spx_test::ScopedWorkDir dir_{"merge"};
};

// ---- locomotives ----

struct ChdCase {
  const char* what;
  std::vector<L> before;
  std::string file;
  std::vector<std::string> after;
  std::vector<std::pair<std::string, std::string>> marks;  // name shown, mark at offset 27
  bool refused;
};

std::string pct(const char* n) {
  std::string s = n;
  s.resize(18, ' ');
  for (char& c : s)
    if (c == ' ') c = '%';
  return s;
}

TEST_F(Merge, LocomotiveChanges) {
  const ChdCase cases[] = {
      {"a tool's line changes only the address; name, modifier and cab car stay",
       {{"N1+", 3, -4, "N1 ", "BR 23"}},
       "+ 3 N1 5 X ",
       {"N1+ 5 -4 N1  BR 23", "N1  -4 -5     # stuurstand"},
       {{"BR 23", " changed    "}, {"# stuur", " changed    "}},
       false},
      {"a tool's type replaces the first two characters and keeps the modifier",
       {{"N1+", 3, 0, "", "BR 23"}},
       "+ 3 N3 1003 X \n",
       {"N3+ 1003 0     BR 23"},
       {{"BR 23", " changed    "}},
       false},
      {"an editor's two-character type is a blank modifier: N1+ -> N1, and N1 -> N1+",
       {{"N1+", 3, 0, "", "BR 23"}, {"N1 ", 4, 0, "", "V 100"}},
       "+ 3 N1 3 " + pct("BR 23") + " 0 \n+ 4 N1+ 4 " + pct("V 200") + " 0 \n",
       {"N1  3 0     BR 23", "N1+ 4 0     V 200"},
       {{"BR 23", " changed    "}, {"V 200", " changed    "}},
       false},
      {"second address 0 removes a cab car",
       {{"N1 ", 3, -4, "N1 ", "BR 23"}},
       "+ 3 N1  3 " + pct("BR 23") + " 0 \n",
       {"N1  3 0     BR 23", "N1  -4 -3     # stuurstand"},
       {{"BR 23", " del. SLV   "}, {"# stuur", " deactivated"}},
       false},
      {"a second decoder added",
       {{"N1 ", 3, 0, "", "BR 23"}},
       "+ 3 N1  3 " + pct("BR 23") + " 7 NF  \n",
       {"N1  3 7 NF  BR 23", "NF  -7 3     + extra"},
       {{"BR 23", " changed    "}},
       false},
      {"an insertion at -4 onto a companion lands at 5",
       {{"N1 ", 1, 0, "", "A"}, {"N1 ", 2, 0, "", "B"}, {"N1 ", 3, -9, "N1 ", "C"}, {"N1 ", 5, 0, "", "D"}},
       "+ -4 MN  7 " + pct("Nieuw") + " 0 \n",
       {"N1  1 0     A", "N1  2 0     B", "N1  3 -9 N1  C", "N1  -9 -3     # stuurstand",
        "MN  7 0     Nieuw", "N1  5 0     D"},
       {{"Nieuw", " inserted   "}},
       false},
      {"an insertion beyond the table appends",
       {{"N1 ", 1, 0, "", "A"}},
       "+ -50 N1  7 " + pct("Nieuw") + " 0 \n",
       {"N1  1 0     A", "N1  7 0     Nieuw"},
       {{"Nieuw", " inserted   "}},
       false},
      {"two deletions take their companions with them",
       {{"N1 ", 1, -9, "N1 ", "A"}, {"N1 ", 2, 8, "NF ", "B"}, {"N1 ", 3, 0, "", "C"}},
       "-    1 \n-    2 \n",
       {"N1  3 0     C"},
       {},
       false},
      {"a deletion of an unknown address is skipped, the rest merged",
       {{"N1 ", 3, 0, "", "BR 23"}},
       "-   99 \n+ 3 N1 5 X \n",
       {"N1  5 0     BR 23"},
       {},
       true},
      {"only a master is looked up: a companion's address is neither deleted nor changed",
       {{"N1 ", 3, -9, "N1 ", "BR 23"}},
       "-    9 \n+ 9 N1 12 X \n",
       {"N1  3 -9 N1  BR 23", "N1  -9 -3     # stuurstand"},
       {},
       true},
      {"a companion is deleted only when the next record really is it",
       {{"N1 ", 3, 12, "   ", "A"}, {"N1 ", 13, 0, "", "B"}},
       "-    3 \n",
       {"N1  13 0     B"},
       {},
       false},
      {"a change of a missing locomotive creates it",
       {{"N1 ", 3, 0, "", "A"}},
       "+ 40 MN 40 X \n",
       {"N1  3 0     A", "MN  40 0     Nieuw adr:40"},
       {},
       false},
      {"a type code that no database line holds is refused",
       {{"N1 ", 3, 0, "", "A"}},
       "+0 NM  9 X \n+ 3 NZ 4 X \n",
       {"N1  3 0     A"},
       {},
       true},
  };
  for (const ChdCase& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.before);
    put_file("chd-locs.tmp", c.file);
    EXPECT_EQ(Change_Locs(), 1);
    // the marks are drawn line by line; the layout is rebuilt after the last line
    for (const auto& [name, m] : c.marks) EXPECT_EQ(mark_of(name), m) << name;
    EXPECT_EQ(table(), c.after);
    EXPECT_EQ(refused(), c.refused) << pc::screen_row(25);
    EXPECT_EQ(Specs_Changed, 1);
    EXPECT_TRUE(Test_File(file_write));
    Specs_Changed = 0;
  }
}

TEST_F(Merge, AnInsertedLocomotiveStartsFromItsDefaults) {
  start({{"N1 ", 3, 0, "", "A"}});
  // a record that leaves functions on and host state behind where the new one will be
  LOC[2] = LOC[1];
  LOC[2].F[13] = 1;
  LOC[2].host_driven = 1;
  LOC[2].hand = 4;
  put_file("chd-locs.tmp", "+ 0 MN  7 " + pct("Nieuw") + " 8 MF  \n");
  ASSERT_EQ(Change_Locs(), 1);
  const Loc_Record& r = LOC[2];
  EXPECT_STREQ(r.type, "MN ");
  EXPECT_EQ(+r.address, 7);
  EXPECT_EQ(+r.second_address, 8);
  for (int f = 0; f <= 16; ++f) EXPECT_EQ(+r.F[f], 0) << f;
  EXPECT_EQ(+r.host_driven, 0);
  EXPECT_EQ(+r.hand, 0);
  EXPECT_EQ(+r.speed, 0);
  EXPECT_EQ(+r.dir, 1);
  EXPECT_EQ(+r.active, 1);
  // Motorola with a second decoder: the speed and F5-F8 groups, as the database reads it
  EXPECT_EQ(+r.send_group[0], 1);
  EXPECT_EQ(+r.send_group[1], 0);
  EXPECT_EQ(+r.send_group[2], 1);
}

TEST_F(Merge, AnInsertionIntoAFullTableIsRefused) {
  std::vector<L> full;
  static char names[100][8];
  for (int16_t a = 1; a <= 100; ++a) {
    std::snprintf(names[a - 1], 8, "L%d", a);
    full.push_back({"N1 ", a, 0, "", names[a - 1]});
  }
  start(full);
  put_file("chd-locs.tmp", "+ 0 N1  200 " + pct("Te veel") + " 0 \n+ 5 N1 105 X \n");
  ASSERT_EQ(Change_Locs(), 1);
  EXPECT_EQ(loc_Max, 100);
  EXPECT_EQ(+LOC[5].address, 105);  // the line after it is merged
  EXPECT_TRUE(refused());
}

TEST_F(Merge, NoChangeListOnlySchedulesTheStartScreen) {
  start({{"N1 ", 3, 0, "", "A"}});
  double now = Nu();
  EXPECT_EQ(Change_Locs(), 0);
  EXPECT_NEAR(StopTijd, now - SpecRefresh, 0.5);
  put_file("chd-locs.tmp", "+ 3 N1 4 X \n");
  now = Nu();
  EXPECT_EQ(Change_Locs(), 1);
  EXPECT_NEAR(StopTijd, now - SpecRefresh + 10.0, 0.5);
}

TEST_F(Merge, ADeletedLocomotiveTakesItsHandControllersWithIt) {
  start({{"N1 ", 3, 0, "", "A"}, {"N1 ", 4, 0, "", "B"}});
  put_file("newhand.tmp", "+01    1    3   10  200    1 \n+02    2    3   17 \n+03    1    4   10  200    2 \n");
  Merge_NewHand();
  ASSERT_EQ(S88EvtScan, 1);
  put_file("chd-locs.tmp", "-    3 \n");
  ASSERT_EQ(Change_Locs(), 1);
  EXPECT_EQ(+HAND[1].type, 0);
  EXPECT_EQ(+HAND[2].type, 0);
  EXPECT_EQ(+HAND[3].type, 1);
  EXPECT_EQ(S88EvtScan, 0);  // the S88 hand's special went with it
  EXPECT_EQ(H_aantal, 1);
}

// ---- hand controllers ----

TEST_F(Merge, HandControllers) {
  start({{"N1 ", 3, 0, "", "BR 23"}, {"MN ", 24, 0, "", "Krokodil"}, {"N1 ", 5, 0, "", "V 100"}});
  // new: the line's joystick, then the smallest one free; an S88 hand with its special
  put_file("newhand.tmp",
           "+01    1    3   10  200    2 \n+02    1   24   10  200 \n+03    2    5   17 \n");
  Merge_NewHand();
  EXPECT_EQ(+HAND[1].joystick, 2);
  EXPECT_EQ(+HAND[2].joystick, 1);
  EXPECT_EQ(+HAND[1].min, 10);
  EXPECT_EQ(+HAND[1].max, 200);
  EXPECT_EQ(+HAND[3].contact, 17);
  EXPECT_EQ(H_aantal, 3);
  EXPECT_EQ(S88EvtScan, 1);
  EXPECT_EQ(+LOC[1].hand, 1);
  EXPECT_FALSE(refused());

  // a third game-port hand finds no joystick; the other lines are merged
  put_file("newhand.tmp", "+04    1    5   10  200 \n+05    2   24   33 \n");
  Merge_NewHand();
  EXPECT_EQ(+HAND[4].type, 0);
  EXPECT_EQ(+HAND[5].type, 2);
  EXPECT_TRUE(refused());

  // a '+' line for a configured slot replaces it: the old locomotive let go, the joystick
  // kept, the count unchanged; an S88 hand's special replaced, not doubled
  put_file("newhand.tmp", "+01    1    5   20  100    1 \n+03    2    5   49 \n");
  Merge_NewHand();
  EXPECT_EQ(+HAND[1].address, 5);
  EXPECT_EQ(+HAND[1].joystick, 2);
  EXPECT_EQ(+HAND[1].min, 20);
  EXPECT_EQ(+LOC[1].hand, 0);
  EXPECT_EQ(H_aantal, 4);
  int h3 = 0;
  for (int16_t k = 0; k < S88EvtScan; ++k)
    if (S88REG[k].type == 'H' && S88REG[k].target == 3) {
      ++h3;
      EXPECT_EQ(+S88REG[k].contact, 49);
    }
  EXPECT_EQ(h3, 1);

  // a deletion clears only the field that names the controller; deleting a game-port hand
  // leaves every S88 special in place
  int16_t specials = S88EvtScan;
  L_Nummer(3);
  loc.hand2 = 9;
  L_Save();
  put_file("newhand.tmp", "-01 \n");
  Merge_NewHand();
  EXPECT_EQ(+HAND[1].type, 0);
  EXPECT_EQ(+LOC[3].hand2, 9);
  EXPECT_EQ(S88EvtScan, specials);
  EXPECT_EQ(H_aantal, 3);
}

TEST_F(Merge, HandLinesTheHandModuleWouldFindFatalAreRefused) {
  start({{"N1 ", 3, 0, "", "BR 23"}});
  for (int16_t k = 0; k < S88REG_SIZE; ++k) Add_S88special('A', 17, 5);
  put_file("newhand.tmp",
           "+01    5    3    0 \n+02    2    0   17 \n+03    1   77   10  200 \n+04    2    3   17 \n"
           "+05    1    3   10  200 \n");
  Merge_NewHand();
  for (int16_t n = 1; n <= 4; ++n) EXPECT_EQ(+HAND[n].type, 0) << n;
  EXPECT_EQ(+HAND[5].type, 1);  // the line after them is merged
  EXPECT_EQ(S88EvtScan, S88REG_SIZE);
  EXPECT_TRUE(refused());
}

TEST_F(Merge, TheMarksOfTheHandMerge) {
  start({{"N1 ", 3, 0, "", "BR 23"}});
  DEBUG = 0;
  put_file("newhand.tmp", "+02    1    3   10  200    1 \n");
  Merge_NewHand();
  int16_t d = 0;
  for (int y = 2; y <= 24 && d == 0; ++y)
    if (pc::screen_row(y).substr(1, 5) == "BR 23") d = static_cast<int16_t>(y);
  ASSERT_NE(d, 0);
  EXPECT_EQ(pc::screen_row(d).substr(13, 15), " add HandReg > ");
  EXPECT_EQ(pc::screen_attr(14, d), 0x4E);
}

// ---- turnouts ----

int16_t specials_of(char type, int16_t target) {
  int16_t n = 0;
  for (int16_t k = 0; k < S88EvtScan; ++k)
    if (S88REG[k].type == type && std::abs(S88REG[k].target) == target) ++n;
  return n;
}

TEST_F(Merge, Turnouts) {
  start({{"N1 ", 3, 0, "", "BR 23"}});
  Zoek_Wissel(17, 1, 1);
  Zoek_Wissel(18, 1, 1);
  Add_S88special('A', -17, 40);
  put_file("newwis.tmp", "NA    17   0  21 \nNA    18   0 -22 \nNA    30   0   0 \n");
  Merge_NewWis();
  EXPECT_EQ(+WIS[Zoek_Wissel(18, 0, 0)].contact, -22);
  EXPECT_EQ(specials_of('W', 17), 1);
  EXPECT_EQ(specials_of('W', 18), 1);
  EXPECT_NE(Zoek_Wissel(30, 0, 0), 0);
  EXPECT_EQ(specials_of('W', 30), 0);

  // a changed contact replaces the special; contact 0 removes it; a signal output completes
  // its decoder's group
  put_file("newwis.tmp", "NA    17   0  25 \nNA    18   0   0 \nNA    30   1   0 \n");
  Merge_NewWis();
  EXPECT_EQ(specials_of('W', 17), 1);
  for (int16_t k = 0; k < S88EvtScan; ++k) {
    if (S88REG[k].type == 'W') {
      EXPECT_EQ(+S88REG[k].contact, 25);
    }
  }
  EXPECT_EQ(specials_of('W', 18), 0);
  for (int16_t a = 29; a <= 32; ++a) EXPECT_NE(Zoek_Wissel(a, 0, 0), 0) << a;
  EXPECT_EQ(+WIS[Zoek_Wissel(29, 0, 0)].kind, 1);

  // a deleted turnout takes its 'W' and 'A' specials; an unknown one is refused
  int16_t before = wis_Max;
  put_file("newwis.tmp", "NA   -17   0   0 \nNA   -99   0   0 \n");
  Merge_NewWis();
  EXPECT_EQ(wis_Max, before - 1);
  EXPECT_EQ(specials_of('W', 17), 0);
  EXPECT_EQ(specials_of('A', 17), 0);
  EXPECT_TRUE(refused());
  std::string db = spx_test::file_bytes(file_write);
  EXPECT_EQ(db.find("NA    17"), std::string::npos) << db;
}

// ---- S88 specials ----

TEST_F(Merge, S88Specials) {
  start({{"N1 ", 3, 0, "", "BR 23"}});
  Zoek_Wissel(7, 1, 1);
  Add_S88special('A', 12, 5);   // 0
  Add_S88special('W', 7, 17);   // 1
  WIS[Zoek_Wissel(7, 0, 0)].contact = 17;
  Add_S88special('H', 2, 33);   // 2
  put_file("news88s.tmp",
           "DA  0 SW    1.05   12  \n"
           "CW  1 NA     7    -2.02\n"
           "CW  2 NA     7     2.02\n"   // special 2 is no 'W'
           "IA    SW    -3.01  -40  \n"
           "IW    NA     9     4.01\n"
           "DW  9 NA     7     2.01\n");  // no special 9
  Merge_NewS88s();
  EXPECT_EQ(+S88REG[0].type, ' ');
  EXPECT_EQ(+S88REG[1].contact, 18);
  EXPECT_EQ(+WIS[Zoek_Wissel(7, 0, 0)].contact, -18);
  EXPECT_EQ(+S88REG[2].type, 'H');
  ASSERT_EQ(S88EvtScan, 5);
  EXPECT_EQ(+S88REG[3].type, 'A');
  EXPECT_EQ(+S88REG[3].target, -40);
  EXPECT_EQ(+S88REG[3].contact, 33);
  EXPECT_EQ(+S88REG[3].last_code, -1);
  EXPECT_EQ(+S88REG[4].type, 'W');
  EXPECT_EQ(+S88REG[4].target, 9);
  EXPECT_EQ(+WIS[Zoek_Wissel(9, 0, 0)].contact, 49);
  EXPECT_TRUE(refused());
  // the report window, one row a line merged
  EXPECT_EQ(pc::screen_row(5).substr(17, 43),
            " \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD verwerking S88 specials \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD ");
  EXPECT_EQ(pc::screen_row(6).substr(17, 40), " delete SW bediening van wissel 12      ");
  EXPECT_EQ(pc::screen_row(7).substr(17, 40), " change -2.02 bediening voor wissel 7   ");
  EXPECT_EQ(pc::screen_row(8).substr(17, 40), " insert -3.01 SW bediening voor wissel -");
  EXPECT_EQ(pc::screen_row(9).substr(17, 40), " insert  4.01 bediening voor wissel 9   ");

  // a 65th special is refused, the other lines are merged
  while (S88EvtScan < S88REG_SIZE) Add_S88special('A', 12, 5);
  put_file("news88s.tmp", "IA    SW     1.01   12  \nDA  0 SW    1.05   12  \n");
  S88REG[0].type = 'A';
  Merge_NewS88s();
  EXPECT_EQ(S88EvtScan, S88REG_SIZE);
  EXPECT_EQ(+S88REG[0].type, ' ');
  EXPECT_TRUE(refused());
}

}  // namespace
