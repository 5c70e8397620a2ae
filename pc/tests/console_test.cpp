/*
 * Draws through the conio calls and the DOS console device, then reads the screen back through the
 * pc:: accessors as characters, attributes and a written dump. Most of the drawing is table
 * driven: a case draws on a freshly reset screen, and one shared test compares cells and the final
 * cursor. The screen, window, cursor and current attribute are state shared by the whole process,
 * so the tests that draw start with pc::reset_for_test(). The last tests cover the dump setting,
 * where a bad path must end the program, and the code page 437 conversions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/pc.h"

namespace {

// Columns count from 1, so column 1 is index 0 of the row. substr stops at the end of the row, so
// an expected text running past it compares as shorter and fails.
std::string text_at(int col, int row, size_t len) { return pc::screen_row(row).substr(col - 1, len); }

// Positions are screen coordinates even when the case sets a window: with window(11, 5, ...) the
// window position (2, 3) is screen cell (11+2-1, 5+3-1) = (12, 7).
struct Cell {
  int col, row;
  std::string text;  // code page 437 bytes expected from (col, row)
};

struct ConioCase {
  const char* name;
  std::function<void()> draw;
  std::vector<Cell> cells;
  // Relative to the window's top left corner, so they can be zero or negative once the DOS device
  // has moved the cursor outside it.
  int x, y;  // wherex(), wherey() afterwards
};

// GoogleTest finds this by argument type and prints the case name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const ConioCase& c, std::ostream* os) { *os << c.name; }

// Each case starts on a blank screen with the full window and light grey on black.
const ConioCase kConioCases[] = {
    {"gotoxy is relative to the window",
     [] {
       window(11, 5, 30, 10);
       gotoxy(2, 3);
       cputs("ab");
     },
     {{12, 7, "ab"}}, 4, 3},
    {"gotoxy outside the window is ignored",
     [] {
       // The window is 20 columns by 6 rows, so column 21 and row 7 are each one too far. The
       // cursor must stay at (5, 2), which is screen cell (15, 6).
       window(11, 5, 30, 10);
       gotoxy(5, 2);
       gotoxy(21, 1);
       gotoxy(1, 7);
       putch('x');
     },
     {{15, 6, "x"}}, 6, 2},
    {"a line feed keeps the column, a return goes to column 1",
     [] {
       gotoxy(5, 3);
       // The line feed moves from (7, 3) to (7, 4), so "cd" lands in columns 7 and 8; the return
       // then puts X in column 1, leaving five blanks between.
       cputs("ab\ncd\rX");
     },
     {{5, 3, "ab"}, {1, 4, "X     cd"}}, 2, 4},
    {"text wraps at the window's right edge",
     [] {
       window(1, 1, 10, 25);
       gotoxy(9, 1);
       cputs("abcd");
     },
     {{9, 1, "ab"}, {1, 2, "cd"}, {11, 1, " "}}, 3, 2},
    {"scrolling moves only the window",
     [] {
       gotoxy(1, 6);
       cputs("left of it");
       gotoxy(21, 7);
       cputs("right of it");
       // The window is three rows high, so the fourth line pushes "one" out. The texts in columns
       // 1-10 and 21 onwards border it on both sides and would show a scroll that moved too much.
       window(11, 5, 20, 7);
       cputs("one\r\ntwo\r\nthree\r\nfour");
     },
     {{11, 5, "two "}, {11, 6, "three"}, {11, 7, "four      "}, {1, 6, "left of it"}, {21, 7, "right of it"}},
     5, 3},
    {"clreol clears to the window's right edge",
     [] {
       gotoxy(1, 2);
       cputs("abcdefghijklmnopqrstuvwxyz");
       window(3, 2, 12, 4);
       // Window column 4 is screen column 6, so columns 6 to 12 (f to l) are cleared and m in
       // column 13 survives.
       gotoxy(4, 1);
       clreol();
     },
     {{1, 2, "abcde       mnop"}}, 4, 1},
    {"writing the screen's last cell does not scroll",
     [] {
       gotoxy(1, 1);
       cputs("top");
       gotoxy(80, 25);
       putch('Z');
     },
     {{1, 1, "top"}, {80, 25, "Z"}}, 80, 25},
    {"the next character scrolls",
     [] {
       gotoxy(1, 1);
       cputs("top");
       gotoxy(1, 2);
       cputs("second");
       gotoxy(80, 25);
       // Z fills the last cell and leaves the cursor there; Y then causes the scroll, which
       // carries Z to row 24 and puts Y at the start of row 25.
       cputs("ZY");
     },
     {{1, 1, "second"}, {80, 24, "Z"}, {1, 25, "Y "}}, 2, 25},
    {"backspace and control-range glyphs",
     [] {
       gotoxy(1, 1);
       // The backspace only moves the cursor left; it is the following c that replaces b.
       cputs("ab\bc");
       putch(16);
       putch(1);
     },
     {{1, 1, "ac\x10\x01"}}, 5, 1},
    {"puttext writes control codes as glyphs, outside the window, and keeps the cursor",
     [] {
       window(11, 5, 30, 10);
       gotoxy(2, 2);
       // Pairs of character and attribute, row by row. Codes 7, 8, 10 and 13 are chosen because a
       // console would act on them instead of showing them.
       static const uint8_t cells[] = {7, 0x1E, 8, 0x1E, 10, 0x1E, 13, 0x1E};
       puttext(1, 1, 2, 2, cells);
       putch('x');
     },
     {{1, 1, "\x07\x08"}, {1, 2, "\x0a\x0d"}, {12, 6, "x"}}, 3, 2},
    {"cprintf formats at the cursor",
     [] {
       gotoxy(30, 10);
       cprintf("%5d %s", 42, "N1 ");
     },
     {{30, 10, "   42 N1 "}}, 39, 10},
    {"the DOS console device: return and line feed, over the whole screen",
     [] {
       window(11, 5, 20, 7);
       gotoxy(2, 2);
       // The line feed returns to screen column 1, not window column 1. The cursor ends at screen
       // (3, 7), which wherex() reports as 3-11+1 = -7.
       dos_printf("ab\ncd");
     },
     {{12, 6, "ab"}, {1, 7, "cd"}}, -7, 3},
};

class ConioTable : public ::testing::TestWithParam<ConioCase> {};

TEST_P(ConioTable, Semantics) {
  pc::reset_for_test();
  const ConioCase& c = GetParam();
  c.draw();
  for (const Cell& e : c.cells) EXPECT_EQ(text_at(e.col, e.row, e.text.size()), e.text) << e.col << "," << e.row;
  EXPECT_EQ(wherex(), c.x);
  EXPECT_EQ(wherey(), c.y);
}

INSTANTIATE_TEST_SUITE_P(Conio, ConioTable, ::testing::ValuesIn(kConioCases),
                         [](const ::testing::TestParamInfo<ConioCase>& param) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name and needs the names to be distinct, so two cases must not differ
                           // in punctuation alone.
                           std::string n;
                           // The cast in the loop matters because isalnum is undefined for a
                           // negative char.
                           for (const char* p = param.param.name; *p; ++p)
                             n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return n;
                         });

TEST(Conio, AttributesOfColoursAndBlink) {
  pc::reset_for_test();
  struct {
    std::function<void()> set;
    // The low four bits are the foreground, the next three the background and bit 7 the blink:
    // textcolor(142) is 0x8E, and with background 4 it gives 0xCE.
    uint8_t attr;
  } rows[] = {
      {[] {}, 0x07},
      {[] { textcolor(14); textbackground(4); }, 0x4E},
      {[] { textbackground(4); textcolor(142); }, 0xCE},  // blinking yellow on red
      {[] { textcolor(142); textbackground(4); }, 0xCE},  // the order does not matter
      {[] { textcolor(1); textbackground(15); }, 0xF1},   // background 15: bit 7 over light grey
      {[] { textattr(0x1F); }, 0x1F},
      {[] { textattr(0x1F); textcolor(12); }, 0x1C},
  };
  int col = 1;
  for (auto& r : rows) {
    // Setters change part of the attribute and keep the rest, so every row starts again from light
    // grey on black.
    textattr(0x07);
    r.set();
    gotoxy(col, 1);
    putch('x');
    EXPECT_EQ(pc::screen_attr(col, 1), r.attr) << "row " << col;
    ++col;
  }
  // clearing uses the current attribute, and the DOS device keeps the cell's
  textattr(0x1E);
  window(1, 3, 80, 4);
  clrscr();
  EXPECT_EQ(pc::screen_attr(40, 4), 0x1E);
  EXPECT_EQ(wherey(), 1);
  // Differs from the 0x1E already in the cells, so the check below can tell which of the two
  // attributes the DOS device used.
  textattr(0x4F);
  dos_printf("dos");
  EXPECT_EQ(pc::screen_attr(1, 3), 0x1E);
  EXPECT_EQ(pc::screen_char(1, 3), 'd');
}

TEST(Conio, PuttextTakesTheAttributesAndRefusesARectangleOffTheScreen) {
  pc::reset_for_test();
  const uint8_t cells[] = {'a', 0x1E, 'b', 0xCF};
  EXPECT_EQ(puttext(79, 25, 80, 25, cells), 1);
  EXPECT_EQ(pc::screen_attr(79, 25), 0x1E);
  EXPECT_EQ(pc::screen_attr(80, 25), 0xCF);
  // Column 81 is off the screen, and the next call has its left edge beyond its right. Both must
  // return 0 without a partial write: a clipped first call would have put 'a' in column 80.
  EXPECT_EQ(puttext(80, 25, 81, 25, cells), 0);
  EXPECT_EQ(puttext(2, 1, 1, 1, cells), 0);
  EXPECT_EQ(pc::screen_char(80, 25), 'b');
  EXPECT_EQ(pc::screen_char(2, 1), ' ');
}

TEST(Conio, DumpIsTextThenBackgroundAndForegroundMaps) {
  pc::reset_for_test();
  gotoxy(1, 1);
  textattr(0x4E);
  putch(201);
  putch(205);
  textattr(0xF1);
  putch(16);
  putch(130);
  std::string path = "console_dump.txt";
  ASSERT_TRUE(pc::write_screen_dump(path));
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Three blocks of 25 rows with a heading line before the second and third: 25 + 1 + 25 + 1 + 25
  // = 77.
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(lines[0], "╔═►é" + std::string(76, ' '));
  EXPECT_EQ(lines[25], "-- background");
  // One hexadecimal digit per cell: attribute 0x4E gives 4 here and E in the foreground map.
  EXPECT_EQ(lines[26], "44FF" + std::string(76, '0'));
  EXPECT_EQ(lines[51], "-- foreground");
  EXPECT_EQ(lines[52], "EE11" + std::string(76, '7'));
  EXPECT_EQ(lines[76], std::string(80, '7'));
}

TEST(ConsoleDeathTest, ADumpThatCannotBeWrittenStopsTheStartNamingTheSetting) {
  // EXPECT_EXIT runs the statement in a child process, so the exit with code 2 does not end the
  // test program.
  EXPECT_EXIT(pc::reset_for_test("SPX_SCREEN_DUMP=missing/dump.txt"), ::testing::ExitedWithCode(2),
              "SPX_SCREEN_DUMP=missing/dump.txt: the directory missing does not exist");
  std::ofstream("plain") << "a file, not a directory";
  EXPECT_EXIT(pc::reset_for_test("SPX_SCREEN_DUMP=plain/dump.txt"), ::testing::ExitedWithCode(2),
              "SPX_SCREEN_DUMP=plain/dump.txt: the directory plain does not exist");
  pc::reset_for_test("SPX_SCREEN_DUMP=dump.txt");  // the working directory: fine
  pc::reset_for_test();
}

TEST(Cp437, GlyphsAndTheirWayBack) {
  EXPECT_EQ(pc::cp437_to_utf8(std::string("\x10\xDF\xFA\xB3\x82 A", 7)), "►▀·│é A");
  EXPECT_EQ(pc::cp437_to_unicode(1), U'\u263A');
  EXPECT_EQ(pc::cp437_to_unicode(0), U' ');
  // Codes 0 and 0x20 both become a space, so a space can lead back to just one of them; the round
  // trip leaves both out.
  for (int c = 1; c < 256; ++c) {
    if (c == 0x20) continue;
    EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(static_cast<uint8_t>(c))), c) << c;
  }
  EXPECT_EQ(pc::unicode_to_cp437(U'\u20AC'), -1);  // no euro sign in code page 437
}

}  // namespace
