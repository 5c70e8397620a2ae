// The help driven key byte by key byte, as getch delivers them: where each sequence of keys
// leads, the menu's fixed texts, the page marks of every page, the layout of the page data and
// the character table's cells.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "tools/help/help.h"

namespace {

// Screen columns count from 1 and the row string from 0, hence x - 1: text_at(35, 3, 11) takes
// characters 34 to 44 of row 3.
std::string text_at(int x, int y, size_t n) { return pc::screen_row(y).substr(x - 1, n); }
int fg_at(int x, int y) { return pc::screen_attr(x, y) & 0x0F; }
// Three bits, so the blink bit above them is left out: attribute 0x9E gives 14 (yellow) from fg_at
// and 1 (blue) here.
int bg_at(int x, int y) { return (pc::screen_attr(x, y) >> 4) & 0x07; }

// An unknown letter fails the test, but a reference must still be returned, so the first topic
// stands in and the caller runs on.
const Help_Onderwerp& topic(char letter) {
  for (const Help_Onderwerp& t : Help_Topics)
    if (t.letter == letter) return t;
  ADD_FAILURE() << "no topic " << letter;
  return Help_Topics[0];
}

class Help : public ::testing::Test {
 protected:
  // The place in the help lives in globals that outlast a test. They are set back after the
  // console reset and before Help_Start, so each test built on this class begins at a fresh menu,
  // whatever ran earlier.
  void SetUp() override {
    pc::reset_for_test();
    Onderwerp = 0;
    Pagina = 1;
    Help_Start();
  }
};

// ---- navigation ----

constexpr int16_t X = 0;  // the first byte of an extended key
constexpr int16_t ESC = 27;
constexpr int16_t END = -1;  // the program ended

// The page is compared when topic is a letter other than 'A'; for the menu, the character table
// and END its 0 is just a filler.
struct NavCase {
  const char* name;
  std::vector<int16_t> keys;
  int16_t topic;  // 0 menu, 'A' character table, a letter, or END
  int16_t page;
};

// googletest finds this by argument lookup, so it must stay in the namespace of NavCase.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

// An extended key reaches Help_Key as two calls, 0 and then a scan code that is also a letter: 72
// is H, 73 I, 79 O, 81 Q, 68 D and 65 A. So Up in the menu redraws it for the 0 and opens H for
// the 72, while on a topic with several pages the 0 changes nothing and 81 turns the page.
const NavCase kNavCases[] = {
    {"letters open their topic on page 1", {'o'}, 'O', 1},
    {"upper case is the same", {'W'}, 'W', 1},
    {"PgDn is 0 and then 81", {'o', X, 81}, 'O', 2},
    {"PgDn on the last page keeps it", {'o', X, 81, X, 81, X, 81, X, 81, X, 81, X, 81}, 'O', 5},
    {"PgUp on page 2 goes back", {'h', X, 81, X, 73}, 'H', 1},
    {"PgUp on page 1 goes to the menu", {'o', X, 73}, 0, 0},
    {"Q is a page key", {'l', 'Q'}, 'L', 2},
    {"I is a page key", {'l', 'Q', 'I'}, 'L', 1},
    {"I on page 1 goes to the menu", {'w', 'I'}, 0, 0},
    {"lower case i and q only redraw", {'l', 'q', 'i'}, 'L', 1},
    {"Esc on a page goes to the menu", {'l', 'Q', ESC}, 0, 0},
    {"Up in the menu opens H", {X, 72}, 'H', 1},
    {"End in the menu opens O", {X, 79}, 'O', 1},
    {"PgUp in the menu opens I", {X, 73}, 'I', 1},
    {"F10 in the menu opens D", {X, 68}, 'D', 1},
    {"F7 in the menu shows the character table", {X, 65}, 'A', 0},
    {"a shows the character table", {'a'}, 'A', 0},
    {"any key leaves the character table", {'A', X}, 0, 0},
    {"any key leaves a single page", {'i', 'Q'}, 0, 0},
    {"an extended key on a single page: 0 leaves it, Up opens H", {'d', X, 72}, 'H', 1},
    {"PgDn on a single page: 0 leaves it, 81 redraws the menu", {'i', X, 81}, 0, 0},
    {"an unknown key redraws the menu", {'x', '?', X, 59}, 0, 0},
    {"Esc in the menu ends the help", {ESC}, END, 0},
    {"Esc from a page, then Esc again, ends it", {'h', 'Q', ESC, ESC}, END, 0},
};

// WithParamInterface rather than TestWithParam, because Help already derives from testing::Test
// and a second Test base would be ambiguous.
class Navigation : public Help, public ::testing::WithParamInterface<NavCase> {};

TEST_P(Navigation, KeysLeadToTopicAndPage) {
  const NavCase& c = GetParam();
  bool ended = false;
  for (size_t i = 0; i < c.keys.size(); ++i) {
    // Help_Key returns 0 when the help ends, and no key but the last of a case may bring that
    // about.
    ASSERT_FALSE(ended) << "a key after the end, key " << i;
    ended = Help_Key(c.keys[i]) == 0;
  }
  if (c.topic == END) {
    EXPECT_TRUE(ended);
    EXPECT_EQ(pc::screen_attr(40, 12), LIGHTGRAY);  // light grey on black, cleared
    EXPECT_EQ(text_at(1, 2, 80), std::string(80, ' '));
    return;
  }
  ASSERT_FALSE(ended);
  EXPECT_EQ(Onderwerp, c.topic);
  if (c.topic == 0) {
    EXPECT_EQ(text_at(35, 3, 11), "versie 7.30");  // the menu is on the screen
  } else if (c.topic != 'A') {
    // Pagina counts from 1 and the pagina array from 0: for page 2 the text comes from pagina[1].
    EXPECT_EQ(Pagina, c.page);
    // the page on the screen is that page: its first text is there
    const Help_Regel& first = topic(static_cast<char>(c.topic)).pagina[c.page - 1].regels[0];
    EXPECT_EQ(text_at(first.x, first.y, std::strlen(first.tekst)), first.tekst);
  }
}

INSTANTIATE_TEST_SUITE_P(Help, Navigation, ::testing::ValuesIn(kNavCases),
                         [](const ::testing::TestParamInfo<NavCase>& p) {
                           // googletest takes letters, digits and underscores in a parameter name
                           // and wants each name unique, so case names that differ in punctuation
                           // alone would collide.
                           std::string n;
                           for (const char* s = p.param.name; *s; ++s)
                             n.push_back(std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_');
                           return n;
                         });

// ---- the menu ----

TEST_F(Help, TheMenuHasItsFixedTexts) {
  EXPECT_EQ(bg_at(1, 1), BLUE);
  EXPECT_EQ(fg_at(1, 1), LIGHTGRAY);
  // row 2: 22 double lines, the title, 23 double lines, in yellow
  const std::string title = " S P O O R V E X   H E L P ";
  EXPECT_EQ(text_at(5, 2, 22), std::string(22, '\xCD'));
  EXPECT_EQ(text_at(27, 2, title.size()), title);
  // The title is 27 characters long and covers columns 27 to 53, so the right-hand line runs from
  // 54 to 76. The blank at 77 is read along to prove that it stops there.
  EXPECT_EQ(text_at(27 + static_cast<int>(title.size()), 2, 24), std::string(23, '\xCD') + " ");
  EXPECT_EQ(fg_at(5, 2), YELLOW);
  EXPECT_EQ(fg_at(76, 2), YELLOW);

  EXPECT_EQ(text_at(35, 3, 11), "versie 7.30");
  EXPECT_EQ(fg_at(35, 3), CYAN);
  const std::string first = "Selecteer de help mbv de eerste letter van de onderstaande helpschermen.";
  EXPECT_EQ(text_at(5, 4, first.size()), first);
  EXPECT_NE(pc::screen_row(5).find("PgUp"), std::string::npos);
  EXPECT_NE(pc::screen_row(6).find("Esc"), std::string::npos);
  // Screen texts are code page 437 bytes, where 0x89 is an e with diaeresis. The escape ends there
  // because the i after it is no hex digit.
  EXPECT_EQ(text_at(30, 25, 21), "Esc = be\x89indigen Help");
  EXPECT_EQ(fg_at(30, 25), CYAN);

  struct Entry {
    int row;
    const char* text;
  } entries[] = {
      {11, "DirectDive (baan)signaal generatie"},
      {13, "Initialisatie bestanden"},
      {15, "Opstart parameters"},
      {17, "Locomotiefdecoder initialisatie / definities"},
      {19, "Wissel-, sein- en schakeldecoder initialisatie / definities"},
      {21, "Handregelaars initialisatie / definities"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(text_at(10, e.row, std::strlen(e.text)), e.text);
    // The letter that opens the topic stands on cyan; the blue behind its neighbour shows that the
    // highlight is one cell wide.
    EXPECT_EQ(fg_at(10, e.row), YELLOW);
    EXPECT_EQ(bg_at(10, e.row), CYAN);
    EXPECT_EQ(fg_at(11, e.row), YELLOW);
    EXPECT_EQ(bg_at(11, e.row), BLUE);
  }
}

// ---- the pages ----

// Every page through the keys: its marks where they belong and nowhere else.
TEST_F(Help, EveryPageHasItsMarks) {
  for (const Help_Onderwerp& t : Help_Topics) {
    Help_Key(t.letter);
    for (int p = 1; p <= t.paginas; ++p) {
      SCOPED_TRACE(std::string(1, t.letter) + " page " + std::to_string(p));
      ASSERT_EQ(Onderwerp, t.letter);
      ASSERT_EQ(Pagina, p);
      EXPECT_EQ(bg_at(40, 24), BLUE);
      std::string row1 = pc::screen_row(1), row25 = pc::screen_row(25);
      // The continue below also skips the page key. Any key leaves a single page, so an 81 would
      // already lead to the menu, and the Esc after the loop would then end the help.
      if (t.paginas == 1) {
        if (t.letter == 'D') EXPECT_EQ(text_at(22, 25, 36), "--- Esc : terug naar hoofdscherm ---");
        else EXPECT_EQ(text_at(30, 25, 21), "-- Esc : Hoofdmenu --");
        EXPECT_EQ(fg_at(30, 25), CYAN);
        EXPECT_EQ(row1.find("PgUp"), std::string::npos);
        continue;
      }
      if (t.letter == 'O' && p == 1) {
        EXPECT_EQ(text_at(25, 1, 31), "--- PgUp : hoofd Helpscherm ---");
      } else {
        EXPECT_EQ(text_at(35, 1, 12), "--- PgUp ---");
        EXPECT_EQ(row1.find("hoofd"), std::string::npos);
      }
      EXPECT_EQ(fg_at(35, 1), CYAN);
      if (p < t.paginas) {
        EXPECT_EQ(text_at(35, 25, 12), "--- PgDn ---");
        EXPECT_EQ(fg_at(35, 25), CYAN);
      } else {
        EXPECT_EQ(row25, std::string(80, ' '));
      }
      // On the last page 81 changes nothing, so the loop ends still inside the topic and the Esc
      // below leads to the menu, ready for the next letter.
      Help_Key(81);
    }
    Help_Key(ESC);
    ASSERT_EQ(Onderwerp, 0);
  }
}

// The page data draws as written: every text on the screen, between the marks, not over
// another one, in printable characters (no code that the console takes as a control).
TEST(HelpPages, EveryTextFitsItsRowAndOverlapsNoOther) {
  for (const Help_Onderwerp& t : Help_Topics) {
    ASSERT_GE(t.paginas, 1);
    for (int p = 0; p < t.paginas; ++p) {
      const Help_Pagina& pg = t.pagina[p];
      // The spare row and column let 1-based screen coordinates index the grid directly.
      std::vector<std::string> used(26, std::string(81, '.'));
      for (int i = 0; i < pg.aantal; ++i) {
        const Help_Regel& r = pg.regels[i];
        SCOPED_TRACE(std::string(1, t.letter) + std::to_string(p + 1) + ": " + r.tekst);
        int n = static_cast<int>(std::strlen(r.tekst));
        EXPECT_GE(r.y, 2);
        EXPECT_LE(r.y, 24);
        EXPECT_GE(r.x, 1);
        EXPECT_LE(r.x + n - 1, 80);
        for (const char* c = r.tekst; *c; ++c)
          EXPECT_TRUE(std::strchr("\a\b\n\r", *c) == nullptr) << "control code in the text";
        // The bound of 80 keeps a text that is too long inside the grid row, since the failed
        // width check above does not stop the test.
        for (int x = r.x; x < r.x + n && x <= 80; ++x) {
          EXPECT_EQ(used[r.y][x], '.') << "overlap at column " << x << ", row " << r.y;
          used[r.y][x] = '#';
        }
      }
    }
  }
}

// ---- the character table ----

TEST_F(Help, TheCharacterTableWritesEveryCodeAsItsGlyph) {
  Help_Key('a');
  ASSERT_EQ(Onderwerp, 'A');
  char number[8];
  for (int c = 0; c <= 255; ++c) {
    // Codes run down columns of 24, each 7 cells wide. Code 65 gives k = 2 and r = 17, so its
    // number starts at column 15 of row 19 and its glyph stands at column 19.
    int k = c / 24, r = c % 24;
    std::snprintf(number, sizeof number, "%3d ", c);
    EXPECT_EQ(text_at(7 * k + 1, r + 2, 4), number) << c;
    EXPECT_EQ(pc::screen_char(7 * k + 5, r + 2), c) << c;
  }
  // 0, 7, 8, 10 and 13 in their cells, nothing moved by them
  EXPECT_EQ(pc::screen_char(5, 9), 7);
  EXPECT_EQ(pc::screen_char(5, 10), 8);
  EXPECT_EQ(pc::screen_char(5, 12), 10);
  EXPECT_EQ(pc::screen_char(5, 15), 13);
  EXPECT_EQ(pc::screen_char(5, 2), 0);
  // the last column holds 240 to 255, nothing follows
  EXPECT_EQ(text_at(71, 2, 3), "240");
  EXPECT_EQ(text_at(71, 17, 3), "255");
  for (int y = 18; y <= 25; ++y) EXPECT_EQ(text_at(71, y, 10), std::string(10, ' ')) << y;
  EXPECT_EQ(text_at(1, 1, 80), std::string(80, ' '));
}

}  // namespace
