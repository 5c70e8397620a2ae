// SPX-WISS driven by keys against wissels.tmp fixtures, in process: the newwis.tmp it leaves
// byte for byte, the groups and the three-light check, the messages on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/editors/tests/editor_fixture.h"
#include "tools/editors/wiss.h"

namespace {

using editor_test::EditorTest;

// The two head lines that come before the rows. The protocol line also decides the type of rows
// inserted later, "MA " or "NA ".
std::string head(bool motorola = false) {
  return std::string("DBF=spoorvex.dbf \n") + (motorola ? "Motorola protocol\n" : "DCC protocol\n");
}
// A row of wissels.tmp, as the main program writes it.
std::string row(const char* type, int number, int kind = 0, int contact = 0) {
  // type must be three characters, with the modifier or a blank as the third ("NA+", "NA "), or
  // the columns after it shift.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %3d %3d %3d \n", type, number, kind, contact);
  return buf;
}
// A line of newwis.tmp.
std::string out(const char* type, int number, int kind = 0, int contact = 0) {
  // The number is one place wider here than in wissels.tmp, and a row marked for deletion has it
  // negative, as in "NA    -7".
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %4d %3d %3d \n", type, number, kind, contact);
  return buf;
}

// Runs the editor in process; its table and selection stay readable after run, which the tests on
// scrolling and on the three-light check use.
class Wiss : public EditorTest {
 protected:
  // The editor on the wissels.tmp given ("" none) with the keys; its exit code.
  int run(const std::string& wissels, const std::string& k) {
    tool_test::fresh(TOOL_WISS);
    // Removed before the run, so that "(none)" really means this run wrote nothing.
    std::filesystem::remove("newwis.tmp");
    std::filesystem::remove("wissels.tmp");
    // "" makes no file and leads to the editor's refusal; a table without rows is head() alone.
    if (!wissels.empty()) spx_test::put_file("wissels.tmp", wissels);
    keys(k);
    return spxwiss::Wiss_Main();
  }
};

// 5 to 8 form decoder group 2 and 9 opens group 3, so a group key on 6 must leave 9 alone.
const std::string kFive = head() + row("NA ", 5) + row("NA ", 6) + row("NA ", 7) + row("NA ", 8) +
                          row("NA ", 9);

// Only rows that differ from what was loaded are expected, in table order. A negative number is a
// deletion, a negative function a delay in seconds and a negative contact a toggle: 2.05 is 1 * 16
// + 5 = 21, and -21 after T. Where a delay is typed, the first Enter closes the number field and
// the next one closes edit mode.
TEST_F(Wiss, KeysLeaveTheChangedRows) {
  const struct {
    const char* what;
    std::string wissels;
    const char* keys;
    std::string newwis;  // "(none)": no file
  } kCases[] = {
      {"no change", kFive, "Esc", "(none)"},
      {"+ on 6 gives the group 5..8 Bplus, not 7 marked for deletion", kFive,
       "Down*2 Del Up Enter + Esc",
       out("NA+", 5) + out("NA+", 6) + out("NA ", -7) + out("NA+", 8)},
      {"- on a DCC row is Bmin", head() + row("NA+", 5) + row("NA+", 6), "Enter - Esc",
       out("NA ", 5) + out("NA ", 6)},
      {"D on a Motorola row: the group DCC", head(true) + row("MA ", 1) + row("MA ", 4) + row("MA ", 5),
       "Enter D Esc", out("NA ", 1) + out("NA ", 4)},
      {"Right on a delay gives 0", head() + row("NA ", 5, -3), "Enter Right Enter Esc", out("NA ", 5, 0)},
      {"Left on 0 nothing, Right stops at 3", head() + row("NA ", 5), "Enter Left Right*5 Enter Esc",
       out("NA ", 5, 3)},
      {"1 2 Enter: 12 s delay", head() + row("NA ", 5), "Enter 1 2 Enter Enter Esc", out("NA ", 5, -12)},
      {"E cancels the delay", head() + row("NA ", 5), "Enter 4 e Enter Esc", "(none)"},
      {"B cancels the delay", head() + row("NA ", 5), "Enter 4 B Enter Esc", "(none)"},
      {"Esc cancels the delay", head() + row("NA ", 5), "Enter 4 Esc Enter Esc", "(none)"},
      {"a '-' in the delay is ignored", head() + row("NA ", 5), "Enter 4 - Enter Enter Esc",
       out("NA ", 5, -4)},
      {"a delay over 99 s is not taken", head() + row("NA ", 5), "Enter 1 0 0 Enter Enter Esc", "(none)"},
      {"Esc in edit mode restores the row", head() + row("NA ", 5, 1, 3), "Enter Right S 2.05 Esc Esc",
       "(none)"},
      {"Del then Backspace", kFive, "Del Backspace Esc", "(none)"},
      {"Del twice", kFive, "Del Del Esc", "(none)"},
      {"Del alone", kFive, "Down Del Esc", out("NA ", -6)},
      {"contact 2.05, then toggle", head() + row("NA ", 5), "Enter S 2.05 T Enter Esc",
       out("NA ", 5, 0, -21)},
      {"toggle, then aan/uit", head() + row("NA ", 5, 0, -21), "Enter A Enter Esc", out("NA ", 5, 0, 21)},
      {"contact module 0 is refused", head() + row("NA ", 5), "Enter S 0.2.05 Enter Esc",
       out("NA ", 5, 0, 21)},
      {"insert 6 between 5 and 9", head() + row("NA ", 5) + row("NA ", 9), "Ins 6 Enter Enter Esc",
       out("NA ", 6)},
      {"insert 6 before 9 marked for deletion", head() + row("NA ", 5) + row("NA ", 9),
       "Down Del Ins 6 Enter Enter Esc", out("NA ", 6) + out("NA ", -9)},
      {"insert 9 over 9 marked for deletion: a change of 9", head() + row("NA ", 5) + row("NA ", 9, 2),
       "Down Del Ins 9 Enter Enter Esc", out("NA ", 9)},
      {"insert 9 in use, then cancelled", head() + row("NA ", 5) + row("NA ", 9),
       "Ins 9 Enter Esc Enter Esc", "(none)"},
      {"an inserted row deleted again writes nothing", head() + row("NA ", 5),
       "Ins 6 Enter Enter Del Esc", "(none)"},
      {"Backspace on an inserted row restores function 0", head() + row("NA ", 5),
       "Ins 6 Enter Right Enter Backspace Esc", out("NA ", 6)},
      {"empty wissels.tmp: Ins adds the first row", head(true), "Ins 1 Enter Enter Esc", out("MA ", 1)},
      {"a number above 320 is not inserted", head(true), "Ins 321 Enter Esc Esc", "(none)"},
      {"row keys on an empty table do nothing", head(), "Enter Del Backspace Down Up Esc", "(none)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The exit code is 0 whether or not a file was written; only a failure gives another one.
    EXPECT_EQ(run(c.wissels, c.keys), 0);
    EXPECT_EQ(file("newwis.tmp"), c.newwis);
  }
}

TEST_F(Wiss, ARowChangedOutOfViewIsWritten) {
  std::string w = head();
  for (int n = 1; n <= 25; ++n) w += row("NA ", n);
  EXPECT_EQ(run(w, "Enter Right Enter Down*24 Esc"), 0);
  EXPECT_EQ(file("newwis.tmp"), out("NA ", 1, 1));
  EXPECT_EQ(spxwiss::Offset, 4);
  EXPECT_EQ(spxwiss::n_Wis, 21);
}

// Groups are four consecutive numbers: 8 gives (8 - 1) / 4 + 1 = 2 and sub-number (8 - 1) % 4 + 1
// = 4. The sign of a row marked for deletion does not count, so -7 is sub-number 3 of group 2.
TEST_F(Wiss, NumberGroupAndSubNumber) {
  const struct {
    int16_t number, group, sub;
  } kCases[] = {{1, 1, 1}, {4, 1, 4}, {5, 2, 1}, {8, 2, 4}, {-7, 2, 3}, {320, 80, 4}};
  for (const auto& c : kCases) {
    EXPECT_EQ(spxwiss::Group(c.number), c.group) << c.number;
    EXPECT_EQ(spxwiss::Sub_Number(c.number), c.sub) << c.number;
  }
  // the list line and the detail of the selected row (window at column 3, row 2)
  run(head() + row("NA ", 5) + row("NA+", 8, 0, 17), "Down Esc");
  // \xFA is the dot that stands for function 0 and for no contact.
  EXPECT_EQ(text(5, 3, 25), " 2 : NA   5   \xFA    \xFA     ");
  // Contact 17 is 16 + 1, the first contact of module 2, hence 2.01.
  EXPECT_EQ(text(5, 4, 25), " 2 : NA+  8   \xFA   2.01   ");
  EXPECT_EQ(text(39, 8, 27), "8  (#4 van decoder groep 2)");
  // The modifier's line is on row 12 and not 11, because the contact of this row takes the line
  // above it.
  EXPECT_EQ(text(39, 12, 26), "DCC-signaal op 19.200 baud");
}

// The place within the group is checked before the neighbour, so function 3 on number 1 gets the
// message about its place and not the one about a missing first half. The neighbour is the next or
// previous row of the table, whatever its number: 5 and 8 pass as a pair while 6 and 7 are absent.
TEST_F(Wiss, ThreeLightCheck) {
  const struct {
    const char* what;
    std::string rows;
    const char* first;   // message of row 1 (nullptr: fine)
    const char* second;  // of row 2
  } kCases[] = {
      {"1 and 2", row("NA ", 1, 2) + row("NA ", 2, 3), nullptr, nullptr},
      {"2 and 3", row("NA ", 2, 2) + row("NA ", 3, 3), "1ste dient op sub.num 1 of 3 te staan",
       "2de dient op sub.num 2 of 4 te staan"},
      {"5 and 8, 6 and 7 missing", row("NA ", 5, 2) + row("NA ", 8, 3), nullptr, nullptr},
      {"1 first with function 3", row("NA ", 1, 3) + row("NA ", 2, 0),
       "2de dient op sub.num 2 of 4 te staan", nullptr},
      {"2 first with function 3", row("NA ", 2, 3) + row("NA ", 3, 2), "1ste drielichtsein ontbreekt",
       "2de drielichtsein ontbreekt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    run(head() + c.rows, "Esc");
    // Three_Light reads the table that run has just left, so it can only be called after it.
    const char* m1 = spxwiss::Three_Light(1);
    const char* m2 = spxwiss::Three_Light(2);
    EXPECT_STREQ(m1 ? m1 : "", c.first ? c.first : "");
    EXPECT_STREQ(m2 ? m2 : "", c.second ? c.second : "");
    // The error flag is set while the list is drawn; one drawing before Esc is enough.
    EXPECT_EQ(spxwiss::WIS[1].error, c.first ? 1 : 0);
  }
  // the list marks it, the detail names it
  run(head() + row("NA ", 2, 2) + row("NA ", 3, 3), "Esc");
  // The word covers the function and contact columns of the list line.
  EXPECT_EQ(text(20, 3, 8), "  fout  ");
  EXPECT_EQ(text(39, 11, 37), "1ste dient op sub.num 1 of 3 te staan");
}

// The messages are gone by the end of the run, so the script dumps the screen while each still
// shows.
TEST_F(Wiss, MessagesOfTheInsertion) {
  // a number in use asks again; a full table refuses
  std::string full = head();
  // Every row has number 1, which the loader accepts; 2 is therefore free, and only the full table
  // can refuse it.
  for (int n = 1; n <= spxwiss::WIS_ROWS; ++n) full += row("NA ", 1);
  const struct {
    std::string wissels;
    const char* keys;
    const char* message;
  } kCases[] = {
      {kFive, "Ins 9 Enter", "nummer 9 wordt reeds gebruikt!"},
      {kFive, "Ins 400 Enter", "nummer 400 is ongeldig (1 t/m 320)!"},
      {full, "Ins 2 Enter", "tabel vol: meer dan 320 wissels!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // Three Esc keys end each case: for a refused number they close the dialog, edit mode and the
    // program. With the full table the dialog is closed already and the last one is left over.
    tool_test::fresh_with_script(TOOL_WISS, timed(std::string(c.keys) + " dump:shown.txt Esc*3"));
    spx_test::put_file("wissels.tmp", c.wissels);
    EXPECT_EQ(spxwiss::Wiss_Main(), 0);
    EXPECT_NE(spx_test::file_bytes("shown.txt").find(c.message), std::string::npos)
        << spx_test::file_bytes("shown.txt");
  }
}

// A missing input file gives exit code 1 here.
TEST_F(Wiss, FailuresAreReported) {
  // without wissels.tmp: the message and exit code 1, nothing written
  EXPECT_EQ(run("", ""), 1);
  EXPECT_TRUE(screen_has(" programma uitsluitend vanuit Spoorvex activeren "));
  EXPECT_EQ(file("newwis.tmp"), "(none)");
  // newwis.tmp that cannot be made
  tool_test::fresh(TOOL_WISS);
  spx_test::put_file("wissels.tmp", kFive);
  // A directory in the file's place makes opening it for writing fail.
  std::filesystem::create_directory("newwis.tmp");
  // The function is changed first, since an unchanged table is never written.
  keys("Enter Right Enter Esc");
  EXPECT_EQ(spxwiss::Wiss_Main(), 1);
  EXPECT_TRUE(screen_has("newwis.tmp kan niet worden geschreven!"));
}

}  // namespace
