// SPX-S88S driven by keys against s88s88s.tmp fixtures, in process: the specials parsed and
// rendered, the news88s.tmp it leaves byte for byte, the chooser and the contact field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/editors/s88s.h"
#include "tools/editors/tests/editor_fixture.h"

namespace {

using editor_test::EditorTest;
using spxs88s::S88;

// Three specials (an inverted 'W' with a two-digit module among them) and five turnouts, as the
// main program writes them.
const std::string kSpecials =
    "00 W NA    18     1.05\n"
    "01 A SW    2.01   17  \n"
    "03 W MA    20   -12.05\n"
    "NA    17      \n"
    "NA    18   1.05\n"
    "NA    19      \n"
    "MA    20 -12.05\n"
    "NA    21      \n";

// Runs the editor inside the test process, so a test can read both the change list on disk and the
// editor's own variables (S88, s88Max, Row, Offset) as the run left them.
class S88s : public EditorTest {
 protected:
  // Plays the keys k through the editor and returns its exit code. An empty s88s means no input
  // file at all, which is not the same as an empty file; spec, when given, becomes spx-spec.tmp.
  int run(const std::string& s88s, const std::string& k, const char* spec = nullptr) {
    tool_test::fresh(TOOL_S88S);
    // Files of an earlier case go first: a news88s.tmp left behind would pass for the output of a
    // run that writes none.
    std::filesystem::remove("news88s.tmp");
    std::filesystem::remove("s88s88s.tmp");
    std::filesystem::remove("spx-spec.tmp");
    if (!s88s.empty()) spx_test::put_file("S88s88s.tmp", s88s);
    if (spec) spx_test::put_file("spx-spec.tmp", spec);
    keys(k);
    return spxs88s::S88s_Main();
  }
};

// A contact is held as (module - 1) * 16 + contact, negative when inverted or diverging: 12.05 is
// 11 * 16 + 5 = 181, and -3.07 is -(2 * 16 + 7) = -39. Contact 16 still belongs to its own module,
// so 9.16 is 8 * 16 + 16 = 144.
TEST_F(S88s, SpecialsParsedAndRenderedInTheFilesForm) {
  const struct {
    const char* line;
    char kind;
    int16_t contact, turnout;
  } kCases[] = {
      {"00 W NA    18     1.05", 'W', 5, 18},
      {"01 W MA+   20    12.05", 'W', 181, 20},       // two-digit module
      {"02 W NA    21    -3.07", 'W', -39, 21},       // inverted
      {"03 W NA-   22     9.16", 'W', 144, 22},       // contact 16 of module 9
      {"04 A SW    2.01   17  ", 'A', 17, 17},
      {"05 A SW   -12.16  -18  ", 'A', 192, -18},     // diverging
  };
  std::string lines;
  for (const auto& c : kCases) lines += std::string(c.line) + "\n";
  EXPECT_EQ(run(lines, "Esc"), 0);
  // An assertion that stops the test, since the loop below reads S88[0] to S88[5] and needs all
  // six rows loaded.
  ASSERT_EQ(spxs88s::s88Max, 6);
  for (int i = 0; i < 6; ++i) {
    const auto& c = kCases[i];
    SCOPED_TRACE(c.line);
    EXPECT_EQ(S88[i].s.type, c.kind);
    EXPECT_EQ(S88[i].s.index, i);
    EXPECT_EQ(S88[i].s.contact, c.contact);
    EXPECT_EQ(S88[i].s.turnout, c.turnout);
    char text[XCH_LINE];
    spxs88s::Special_Text(S88[i], text, sizeof text);
    // The first five characters, the two-digit index, the kind letter and their blanks, are not
    // part of the rendered text; the rest must come back with the same padding.
    EXPECT_EQ(std::string(text), std::string(c.line + 5));
  }
  EXPECT_EQ(file("news88s.tmp"), "(none)");
}

// Field_Contact only splits the text at the point and does no range check: 5.17 and 5.00 come out
// as typed, and the key cases of KeysLeaveTheMarkedSpecials show them being refused later. A '*'
// is a place not filled in, so "5.1*" is contact 1, and without a point the contact is 0.
TEST_F(S88s, TypedContacts) {
  const struct {
    const char* field;
    int16_t module, contact;
  } kCases[] = {{" 5.01", 5, 1}, {" 5.1*", 5, 1},  {" 5.16", 5, 16},  {" 5.17", 5, 17},
                {" 5.00", 5, 0}, {" *.** ", 0, 0}, {" 12.05 ", 12, 5}, {" 5 01", 5, 0}};
  for (const auto& c : kCases) {
    // Both start at -1, a value no case expects, so an output that is never set makes the case
    // fail.
    int16_t m = -1, k = -1;
    spxs88s::Field_Contact(c.field, &m, &k);
    EXPECT_EQ(m, c.module) << c.field;
    EXPECT_EQ(k, c.contact) << c.field;
  }
}

TEST_F(S88s, KeysLeaveTheMarkedSpecials) {
  // With this spx-spec.tmp the editor takes module 2 and refuses module 3; the other cases run
  // without the file.
  const char* kTwoModules = "x\n 2:0 0 1.0 2.0 200 0 150 1 2 9999 0 10\n";
  const struct {
    const char* what;
    const char* keys;
    const char* spec;
    std::string news88s;
  } kCases[] = {
      {"no change", "Esc", nullptr, "(none)"},
      {"- on a 'W': inverted", "- Esc", nullptr, "CW  0 NA    18    -1.05\n"},
      {"- on an 'A': diverging", "Down - Esc", nullptr, "CA  1 SW   -2.01  -17  \n"},
      {"a contact of a two-digit module edited, the inversion kept", "Down*2 Enter 12.06 Enter Esc",
       nullptr, "CW  3 MA    20   -12.06\n"},
      {"5.1 is contact 1 of module 5", "Enter 5.1 Enter Esc", nullptr, "CW  0 NA    18     5.01\n"},
      {"Esc leaves the field unchanged", "Enter 7 Esc Esc", nullptr, "(none)"},
      {"contact 17 refused, 16 taken", "Enter 5.17 Enter Left 6 Enter Esc", nullptr,
       "CW  0 NA    18     5.16\n"},
      {"module 0 refused", "Enter 0.01 Enter Left*4 1 Enter Esc", nullptr, "CW  0 NA    18     1.01\n"},
      {"a module past the layout refused", "Enter 3.01 Enter Left*4 2 Enter Esc", kTwoModules,
       "CW  0 NA    18     2.01\n"},
      {"deleted", "Del Esc", nullptr, "DW  0 NA    18     1.05\n"},
      {"Del twice", "Del Del Esc", nullptr, "(none)"},
      {"edited, then Del twice: the change stays", "- Del Del Esc", nullptr, "CW  0 NA    18    -1.05\n"},
      {"edited and deleted: only the deletion", "- Del Esc", nullptr, "DW  0 NA    18    -1.05\n"},
      {"deletions from the last, then changes, then insertions",
       "Del Down - Down Del s Enter 5.01 Enter Esc", nullptr,
       "DW  3 MA    20   -12.05\nDW  0 NA    18     1.05\nCA  1 SW   -2.01  -17  \n"
       "IW    NA    17     5.01\n"},
      {"w adds an 'A' special on the turnout chosen", "w Down*2 Enter 3.16 Enter Esc", nullptr,
       "IA    SW    3.16   19  \n"},
      {"a turnout with a contact cannot be chosen", "s Down Enter Esc Esc", nullptr, "(none)"},
      {"Esc in the chooser's field adds nothing", "s Enter Esc Esc Esc", nullptr, "(none)"},
      {"added, then deleted: nothing", "s Enter 5.01 Enter Down*3 Del Esc", nullptr, "(none)"},
      {"a turnout chosen once is not offered again", "s Enter 5.01 Enter s Enter Esc Esc", nullptr,
       "IW    NA    17     5.01\n"},
  };
  // The table and S88 are loaded again for every case, so the cases do not depend on their order.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(kSpecials, c.keys, c.spec), 0);
    EXPECT_EQ(file("news88s.tmp"), c.news88s);
  }
}

// The first table has a free turnout, 17, so only the full list can stop the insertion. The other
// two have room in the list but no turnout without a contact. The files are put directly and not
// through run, because the last case needs an empty file that does exist.
TEST_F(S88s, NothingToAddIsSaid) {
  std::string full;
  // Fills the list to exactly S88_ENTRIES rows, so one more special would be too many.
  for (int k = 0; k < spxs88s::S88_ENTRIES; ++k) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d A SW    2.01   17  \n", k);
    full += buf;
  }
  const struct {
    std::string file;
    const char* message;
  } kCases[] = {
      {full + "NA    17      \n", "Meer dan 64 S88-specials kan Spoorvex niet aan!"},
      {"00 W NA    18     1.05\nNA    18   1.05\n", "Er is geen wissel zonder S88-bediening!"},
      {"", "Er is geen wissel zonder S88-bediening!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // The screen is dumped right after 's', before the next key can change it; 'w' then has to be
    // refused too, as no news88s.tmp may appear.
    tool_test::fresh_with_script(TOOL_S88S, timed("s dump:said.txt w Esc"));
    spx_test::put_file("s88s88s.tmp", c.file);
    EXPECT_EQ(spxs88s::S88s_Main(), 0);
    EXPECT_NE(spx_test::file_bytes("said.txt").find(c.message), std::string::npos);
    EXPECT_EQ(file("news88s.tmp"), "(none)");
  }
}

// Fourteen steps reach the last special and the fifteenth must change nothing. The list fills
// screen rows 5 to 15, eleven lines, and Row and Offset count from 0: Offset 4 + Row 10 is special
// 14.
TEST_F(S88s, FifteenSpecialsScroll) {
  std::string f;
  for (int k = 0; k < 15; ++k) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d A SW    2.%02d   17  \n", k, k + 1);
    f += buf;
  }
  EXPECT_EQ(run(f, "Down*15 Esc"), 0);
  EXPECT_EQ(spxs88s::Row, 10);
  EXPECT_EQ(spxs88s::Offset, 4);
  EXPECT_EQ(text(70, 15, 3), "   ");           // no more below
  EXPECT_EQ(text(70, 5, 3), "\x1E\x1E\x1E");   // some above
  EXPECT_EQ(text(8, 15, 10), "14 SW    2");    // the last special, selected
}

// A missing input file still ends with exit code 0 here, while an output file that cannot be
// written gives 1.
TEST_F(S88s, FailuresAreReported) {
  // without s88s88s.tmp: the message, exit code 0, nothing written
  EXPECT_EQ(run("", ""), 0);
  EXPECT_TRUE(screen_has("  Programma alleen vanuit Spoorvex te gebruiken  "));
  EXPECT_EQ(file("news88s.tmp"), "(none)");
  // news88s.tmp that cannot be made
  tool_test::fresh(TOOL_S88S);
  spx_test::put_file("s88s88s.tmp", kSpecials);
  // A directory of that name makes opening the file for writing fail, whatever rights the test
  // runs with.
  std::filesystem::create_directory("news88s.tmp");
  // A deletion is needed: without a change the editor would not try to write at all.
  keys("Del Esc");
  EXPECT_EQ(spxs88s::S88s_Main(), 1);
  EXPECT_TRUE(screen_has("news88s.tmp kan niet worden geschreven!"));
}

}  // namespace
