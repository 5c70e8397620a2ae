// The companions' text UI: the number field and its variants, the yes/no question, the
// divider, the running light, the bit displays and the countdown in the companions' forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/speaker.h"
#include "tools/common/tests/tool_fixture.h"

namespace {

using tool_test::fresh;
using tool_test::text;
using tool_test::type;

const std::string kDots(1, '\xFA');

struct FieldCase {
  const char* name;
  int16_t tool;
  int16_t key;       // Key on entry
  const char* keys;  // typed
  int16_t def;
  int16_t line;
  int16_t result;
};

TEST(GetIntXY, Keys) {
  const FieldCase cases[] = {
      {"a digit in Key is the first digit", TOOL_PROG, '7', "\r", 12, 0, 7},
      {"a first digit replaces the default", TOOL_PROG, 0, "3\r", 12, 0, 3},
      {"Enter alone keeps the default", TOOL_PROG, 0, "\r", 12, 0, 12},
      {"minus then digits", TOOL_WISS, 0, "-5\r", 12, 0, -5},
      {"minus in Key", TOOL_WISS, '-', "5\r", 12, 0, -5},
      {"minus twice", TOOL_WISS, 0, "-5-\r", 12, 0, 5},
      {"Esc after digits gives the default", TOOL_ACK, 0, "5\x1b", 12, 0, 12},
      {"Esc after minus gives the default unnegated", TOOL_ACK, 0, "-\x1b", 12, 0, 12},
      {"Backspace drops a digit", TOOL_UITL, 0, "123\b\r", 0, 0, 12},
      {"a digit that would leave 16 bits is ignored", TOOL_HAND, 0, "400009\r", 0, 0, 4000},
      {"the largest", TOOL_HAND, 0, "32767\r", 0, 0, 32767},
      {"E", TOOL_PROG, 0, "12e", 5, 6, -101},
      {"B", TOOL_POM, 0, "B", 5, 6, -98},
      {"the locomotive editor has no E and B", TOOL_LOCS, 0, "b9E\r", 5, 0, 59},
      {"74 is a number", TOOL_PROG, 0, "\r", 74, 0, 74},
      {"74 typed", TOOL_S88S, 0, "74\r", 3, 0, 74},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(c.tool);
    Key = c.key;
    type(c.keys);
    EXPECT_EQ(Get_Int_XY(20, 5, c.def, c.line, ""), c.result);
    EXPECT_EQ(pc::keys_waiting(), 0);
  }
}

TEST(GetIntXY, EnterInKeyReturnsAtOnce) {
  fresh(TOOL_PROG);
  Key = 13;
  type("9");
  pc::Time t0 = pc::now();
  EXPECT_EQ(Get_Int_XY(20, 5, 12, 0, ""), 12);
  EXPECT_EQ(pc::keys_waiting(), 1);  // nothing read
  EXPECT_LT(pc::now() - t0, pc::kNsPerMs);
}

TEST(GetIntXY, FieldPromptAndCleanRows) {
  fresh(TOOL_WISS);
  gotoxy(1, 6);
  cputs("old text on the prompt row");
  Key = '7';
  type("\b42");
  type("B");
  EXPECT_EQ(Get_Int_XY(20, 5, 12, 6, "geef het nummer"), -98);
  // the field: white on blue, the value after each key at column x - 1
  EXPECT_EQ(text(5, 19, 24), "42    ");
  EXPECT_EQ(tool_test::foreground(19, 5), WHITE);
  EXPECT_EQ(tool_test::background(19, 5), BLUE);
  // the prompt row is blank from column 3 to Br - 2, on cyan
  EXPECT_EQ(text(6, 3, 78), std::string(76, ' '));
  EXPECT_EQ(tool_test::background(3, 6), CYAN);
  EXPECT_EQ(text(6, 1, 2), "ol");

  // a prompt on row |line| (negative: no clearing), centred on Br
  fresh(TOOL_WISS);
  type("\r");
  Get_Int_XY(20, 5, -3, -8, "abcd");
  EXPECT_EQ(text(8, 39, 42), "abcd");  // 80 / 2 - 4 / 2 + 1
  EXPECT_EQ(tool_test::foreground(39, 8), BLUE);
  EXPECT_EQ(text(5, 19, 22), "  -3");  // the untouched field: "%4d" of the default
}

TEST(GetIntXY, AnExtendedKeyIsOneKeyThatChangesNothing) {
  fresh(TOOL_PROG);
  tool_test::type_extended(66);  // F8: its scan code is 'B'
  tool_test::type_extended(18);  // and 'E' would be another
  type("\r");
  EXPECT_EQ(Get_Int_XY(20, 5, 12, 0, ""), 12);
  EXPECT_EQ(Key, 13);
}

// Between keys: A sends idle packets and runs the light, U only sends, B and L pause.
TEST(GetIntXY, TheIdleStepOfEachVariant) {
  struct Case {
    int16_t tool;
    bool packets;
    bool light;
  } cases[] = {{TOOL_PROG, true, true}, {TOOL_UITL, true, false}, {TOOL_ACK, false, false},
               {TOOL_WISS, false, false}, {TOOL_LOCS, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    tool_test::fresh_with_script(c.tool, "300 key Enter\n");
    MenuWindow(4, 18, 70, 1, 3, "");
    std::strcpy(tekst, "  gehele baan actief");
    std::strcpy(LKopstr, "x");
    pc::track_clear();
    EXPECT_EQ(Get_Int_XY(20, 5, 12, 0, ""), 12);
    EXPECT_GE(pc::now(), 300 * pc::kNsPerMs);
    size_t idle = 0;
    for (const auto& p : tool_test::dcc_packets())
      if (p == std::vector<uint8_t>{0xFF, 0x00}) ++idle;
    if (c.packets)
      EXPECT_GT(idle, 20u);
    else
      EXPECT_EQ(idle, 0u);
    // the window's last row (screen row 22) holds the running text only with the light
    EXPECT_EQ(text(22, 8, 27) == "  gehele baan actief", c.light);
    EXPECT_EQ(LKopstr[0] == 0, c.tool == TOOL_PROG || c.tool == TOOL_UITL);
  }
}

TEST(GetJNXY, OneKeyAnswers) {
  struct Case {
    const char* keys;
    int16_t result;
  } cases[] = {{"j", 74}, {"J", 74}, {"n", 78}, {"x", 78}, {"\r", 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fresh(TOOL_PROG);
    Key = '5';  // what an earlier field left does not answer the question
    type(c.keys);
    EXPECT_EQ(Get_JN_XY(20, 5, 7, "CV29 aanpassen"), c.result);
    EXPECT_EQ(text(5, 19, 23), "J/N ?");
    EXPECT_NE(text(7, 3, 78), std::string(76, ' '));  // the prompt stays
  }
  fresh(TOOL_PROG);
  tool_test::type_extended(74);  // grey minus, whose scan code is the code of J
  EXPECT_EQ(Get_JN_XY(20, 5, 0, ""), 78);
  EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST(ToolUi, MenuLineAndClearLine) {
  fresh(TOOL_PROG);
  MenuWindow(4, 18, 70, 1, 3, "");  // screen columns 6..75
  MenuLine(10);
  EXPECT_EQ(text(13, 7, 75), "\xCC" + std::string(66, '\xCD') + "\xB9 ");
  ClearLine(10, 10);
  EXPECT_EQ(text(13, 7, 7), "\xCC");   // window column 2 and the last two stay
  EXPECT_EQ(text(13, 8, 73), std::string(66, ' '));
  EXPECT_EQ(text(13, 74, 75), "\xB9 ");
}

// The light over Kopstr on the window's last row: w = 66 in a 70-column window, so the
// step counter runs over 132 positions.
TEST(ToolUi, LoopLichtRunsBackAndForth) {
  struct Case {
    uint16_t before;   // kop_loop before the call
    int lit;           // window column of the cell on cyan
    int blue;          // window column written on blue
    const char* cells; // what those two columns show, left to right
    uint16_t after;
  } cases[] = {
      {0, 5, 4, "bc", 1},        // b = 2
      {130, 3, 2, " a", 131},    // b = 0: a blank before the text
      {129, 0, 0, "", 131},      // b = -1: skipped
      {99, 32, 33, "DE", 100},   // b = -31, moving left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fresh(TOOL_PROG);
    MenuWindow(4, 18, 70, 1, 3, "");
    std::strcpy(Kopstr, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
    LKopstr[0] = 0;
    kop_loop = c.before;
    LoopLicht();
    EXPECT_EQ(kop_loop, c.after);
    EXPECT_STREQ(LKopstr, Kopstr);
    int row = 22;  // W_bottom - W_top = 18 -> screen row 4 + 18
    if (c.lit == 0) continue;
    int left = c.lit < c.blue ? c.lit : c.blue;
    EXPECT_EQ(text(row, 5 + left, 6 + left), c.cells);
    EXPECT_EQ(tool_test::background(5 + c.lit, row), CYAN);
    EXPECT_EQ(tool_test::background(5 + c.blue, row), BLUE);
    EXPECT_EQ(tool_test::foreground(5 + c.lit, row), YELLOW);
  }
  // SPX-POM and SPX-UITL leave the background cyan
  for (int16_t tool : {TOOL_POM, TOOL_UITL, TOOL_PROG}) {
    fresh(tool);
    MenuWindow(4, 18, 70, 1, 3, "");
    kop_loop = 99;  // moving left: the last cell written is on blue
    LoopLicht();
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ((ti.attribute >> 4 & 7) == CYAN, tool != TOOL_PROG) << tool;
  }
}

TEST(ToolUi, BitDisplays) {
  struct Case {
    int16_t value, n;
    std::string shown;
  } cases[] = {
      {5, 8, std::string(5, '\xFA') + "2" + kDots + "0"},
      {255, 3, "3210"},
      {0x80, 7, "7" + std::string(7, '\xFA')},
  };
  for (const Case& c : cases) {
    fresh(TOOL_PROG);
    gotoxy(1, 3);
    prtbyte(c.value, c.n);
    EXPECT_EQ(text(3, 1, static_cast<int>(c.shown.size())), c.shown) << c.value;
  }
  // a module word with the four contacts of a hand controller on red
  fresh(TOOL_HAND);
  gotoxy(1, 3);
  prtword(5, 0x8912);  // contacts 1, 5, 8, 12, 15
  EXPECT_EQ(text(3, 1, 16), "1\xFA\xFA\xFA" "5\xFA\xFA" "8\xFA\xFA\xFA" "2\xFA\xFA" "5\xFA");
  for (int i = 1; i <= 16; ++i)
    EXPECT_EQ(tool_test::background(i, 3), i >= 5 && i <= 8 ? RED : CYAN) << i;
}

TEST(ToolUi, CountdownInTheCompanionForms) {
  // the tools leave line 25 and step once a second
  fresh(TOOL_PROG);
  gotoxy(1, 25);
  cputs("status");
  MenuWindow(19, 2, 40, 14, 4, "");
  pc::Time t0 = pc::now();
  EXPECT_EQ(Aftellen(), 0);
  EXPECT_NEAR(static_cast<double>(pc::now() - t0) / pc::kNsPerS, 18.0, 0.01);
  EXPECT_EQ(text(25, 1, 6), "status");
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 1);  // a red window gives back the one before it

  // the CV list: half a second a step, and the menu window stays
  fresh(TOOL_CVS);
  MenuWindow(19, 2, 40, 14, 4, "");
  t0 = pc::now();
  EXPECT_EQ(Aftellen(), 0);
  EXPECT_NEAR(static_cast<double>(pc::now() - t0) / pc::kNsPerS, 9.0, 0.01);
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 21);
}

TEST(ToolUi, TheCvListWindow) {
  fresh(TOOL_CVS);
  MenuWindow(5, 10, 60, 14, 1, "");
  MenuWindow(10, 4, 40, 14, 4, "");
  // the window before is not kept, the date shows on a red window, the text stays dark grey
  EXPECT_EQ(w1, 1);
  EXPECT_EQ(text(14, 48, 57), "01-05-2012");
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.attribute & 15, DARKGRAY);
}

}  // namespace
