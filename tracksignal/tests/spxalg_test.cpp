/*
 * Checks the status line on screen row 25: which text and colours Insert chooses for a given
 * program state, and how looplicht moves a highlight over that text. Each test sets the globals
 * through apply, calls Insert, and reads characters and colour attributes back from the screen.
 * The text area is 78 characters from column 2, so comparisons start at string index 1. Insert
 * comes before looplicht because the light runs over the text it left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/tests/test_program.h"

namespace {

// Cases fill this by position, so the field order matters: {0, 1, 0, 3, 3, 0, 0, 0, 1.0} means
// online 0, InitBaan 1, IB_prot 3, Best_Type 3 and XEvt_time 1.0. Fields left out keep the
// defaults given here.
struct LineState {
  int16_t on = 0, init = 1, s88debug = 0, prot = 0, host = 0, polls = 0, shortc = 0, svx = 0;
  double silence = 0;
  const char* port = "";
};

// The resets come first so that they cannot overwrite the state of the case. Emptying both text
// buffers and zeroing kop_loop keeps the text and light position of an earlier test out of this
// one.
void apply(const LineState& s) {
  pc::reset_for_test();
  Reset_Program_Side();
  online = s.on;
  InitBaan = s.init;
  S88debug = s.s88debug;
  IB_prot = s.prot;
  Best_Type = s.host;
  S88readFLG = s.polls;
  Kortsl = s.shortc;
  SVX = s.svx;
  XEvt_time = s.silence;
  std::snprintf(Interr_TXT, sizeof Interr_TXT, "%s", s.port);
  std::strcpy(Version, "8.0.g");
  Kopstr[0] = LKopstr[0] = '\0';
  kop_loop = 0;
  textattr(0x07);
}

// The division rounds down: 12 characters get 33 spaces on each side, while 77 give n = 0 and come
// back unpadded, so that case adds its own trailing space.
std::string centred(const std::string& t) {
  int n = (78 - static_cast<int>(t.size())) / 2;
  if (n <= 0) return t;
  std::string s = std::string(static_cast<size_t>(n), ' ') + t;
  s.resize(78, ' ');
  return s;
}

std::string row25() { return pc::screen_row(25); }

struct LineCase {
  const char* name;
  LineState state;
  std::string text;   // passed to Insert
  std::string shown;  // the 78 characters from column 2
  uint8_t attr;       // of the line
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const std::string kAfgeschakeld = "T r e i n b a a n    A f g e s c h a k e l d      Enter:Stop";

// In an attribute the high digit is the background and the low digit the text colour: 0x4E is
// yellow on red, 0x13 cyan on blue. The SVX text is not centred again, as 4 + 14 + 60 characters
// already fill the 78.
const LineCase kLineCases[] = {
    {"initialisation banner on red", {1, 0}, "",
     centred("=================== I N I T I A L I S A T I E ===================="), 0x43},
    {"no host: the version", {1, 1}, "", centred("Spoorvex 8.0.g"), 0x13},
    {"P50 host with the port settings", {1, 1, 0, 1, 0, 0, 0, 0, 0, "9600b/8bt/2stb/np\n "}, "",
     centred(" Power on  : Marklin interface 9600b/8bt/2stb/np"), 0x13},
    {"Koploper on P50X", {1, 1, 0, 3, 1, 0, 0, 0, 0, "19200b/8bt/1stb/np\n "}, "",
     centred(" Koploper - groen spiegelei : IB P50x(b) 19200b/8bt/1stb/np"), 0x13},
    {"track on with the S88 display: line kept", {1, 1, 1}, "", std::string(78, ' '), 0x07},
    {"a message with I is light red", {1, 1}, "Initialiseer wissels", centred("Initialiseer wissels"), 0x1C},
    {"another message is cyan", {1, 1}, "Kortsluiting", centred("Kortsluiting"), 0x13},
    {"a message of 77 characters is not centred", {1, 1}, std::string(77, 'x'), std::string(77, 'x') + " ", 0x13},
    {"track off, no host", {0}, "", centred(kAfgeschakeld), 0x4E},
    {"track off, no host, SVX", {0, 1, 0, 0, 0, 0, 0, 1}, "", "/SVX" + std::string(14, ' ') + kAfgeschakeld, 0x4E},
    {"track off, S88 display", {0, 1, 1}, "",
     centred("              status S88 terugmelders             Enter:Stop"), 0x4E},
    {"track off, host text replaces SVX", {0, 1, 0, 2, 2, 0, 0, 1}, "", centred(" Railroad & Co. - Power off "), 0x4E},
    {"host polling sensors, short circuit", {0, 1, 0, 3, 1, 1, 1}, "", centred("KORTSLUITING"), 0x4E},
    {"host polling sensors: emergency stop", {0, 1, 0, 3, 1, 1}, "", centred(" Koploper - Noodstop"), 0x4E},
    {"other host, power off", {0, 1, 0, 2}, "", centred(" Power off "), 0x4E},
    {"iTrain still talking", {0, 1, 0, 3, 3, 0, 0, 0, 1.0}, "", centred(" iTrain - Online Stop "), 0x4E},
};

class MessageLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MessageLine, TextAndColours) {
  const LineCase& c = GetParam();
  apply(c.state);
  Insert(c.text.c_str());
  EXPECT_EQ(row25().substr(1, 78), c.shown);
  EXPECT_EQ(pc::screen_attr(2, 25), c.attr);
  EXPECT_EQ(pc::screen_attr(1, 25), c.attr);  // the whole row in the line's background
  EXPECT_EQ(pc::screen_attr(80, 25) & 0xF0, c.attr & 0xF0);
}

INSTANTIATE_TEST_SUITE_P(Spxalg, MessageLine, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& param) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so the other characters of the sentence become underscores.
                           std::string n;
                           for (const char* p = param.param.name; *p; ++p)
                             n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return n;
                         });

TEST(MessageLineEdges, BannerHasItsMarkAtPosition21AndLongTextsAreCut) {
  apply({1, 0});
  Insert("");
  EXPECT_EQ(Kopstr[20], '=');
  apply({1, 1});
  // 79 characters are compared, one more than the text may have, to see that column 80 stays
  // blank.
  Insert(std::string(90, 'y').c_str());
  EXPECT_EQ(std::strlen(Kopstr), 78u);
  EXPECT_EQ(row25().substr(1, 79), std::string(78, 'y') + " ");
}

TEST(MessageLineEdges, ITrainOfflineAsksToQuit) {
  // The silence of 2.5, against 1.0 in the table's online case, is what makes the host offline and
  // opens the quit window.
  apply({0, 1, 0, 3, 3, 0, 0, 0, 2.5});
  Insert("");
  EXPECT_EQ(row25().substr(1, 78), centred(" iTrain - Offline"));
  // the program's quit window of 40 columns from row 19, its lines at window column 10
  EXPECT_EQ(Last_MenuWindow.calls, 1);
  EXPECT_EQ(Last_MenuWindow.top, 19);
  EXPECT_EQ(Last_MenuWindow.rows, 2);
  EXPECT_EQ(Last_MenuWindow.width, 40);
  EXPECT_EQ(Last_MenuWindow.textcolor, 14);
  EXPECT_EQ(Last_MenuWindow.background, 4);
  EXPECT_EQ(Last_MenuWindow.title, "");
  EXPECT_EQ(pc::screen_row(20).substr(29, 18), "Spoorvex afsluiten");
  EXPECT_EQ(pc::screen_row(21).substr(29, 16), " toets 2 * Enter");
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 1);
  EXPECT_EQ(ti.winbottom, 25);
}

TEST(MessageLineEdges, TheCallersWindowIsKept) {
  apply({0});
  window(10, 5, 30, 8);
  Insert("in een venster");
  EXPECT_EQ(row25().substr(1, 78), centred("in een venster"));
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 10);
  EXPECT_EQ(ti.winbottom, 8);
}

// The running light: one highlighted character that sweeps right to column 78, back to
// column 2, and skips one step at the turn; the text itself stays.
TEST(RunningLight, SweepsBothWaysOverTheText) {
  for (int16_t on : {1, 0}) {
    apply({on, 1});
    Insert("Spoorvex");
    const std::string line = row25();
    const uint8_t normal = on ? 0x13 : 0x4E;
    const uint8_t light = on ? 0xF1 : 0x0E;
    std::vector<int> columns;
    // A full cycle takes 75 + 76 + 1 = 152 steps, so 160 steps also show the start of the next
    // sweep.
    for (int step = 0; step < 160; ++step) {
      looplicht();
      int lit = 0, at = 0;
      for (int x = 2; x <= 79; ++x) {
        uint8_t a = pc::screen_attr(x, 25);
        if (a == light) {
          ++lit;
          at = x;
        } else {
          ASSERT_EQ(a, normal) << "step " << step << " column " << x;
        }
      }
      // A single lit cell proves that the previous one got its normal colour back.
      ASSERT_EQ(lit, 1) << "step " << step;
      EXPECT_EQ(wherex(), at) << "step " << step;
      columns.push_back(at);
      ASSERT_EQ(row25(), line) << "step " << step;
    }
    // right from column 4 to 78 (75 steps), left from 77 to 2 (76 steps), one step without
    // drawing, then right again from column 3
    EXPECT_EQ(columns[0], 4);
    EXPECT_EQ(columns[74], 78);
    EXPECT_EQ(columns[75], 77);
    EXPECT_EQ(columns[150], 2);
    // Nothing is drawn on this step, so the light is still found at column 2.
    EXPECT_EQ(columns[151], 2);
    EXPECT_EQ(columns[152], 3);
    EXPECT_EQ(kop_loop, 161);
  }
}

TEST(RunningLight, ADifferentTextIsDrawnFirst) {
  apply({1, 1});
  Insert("eerste");
  looplicht();
  // LKopstr holds the text last drawn; a Kopstr that differs from it must be drawn before the
  // light moves on.
  std::strcpy(Kopstr, "tweede");  // as a caller changing the status text
  looplicht();
  EXPECT_EQ(row25().substr(1, 6), "tweede");
  EXPECT_STREQ(LKopstr, "tweede");
}

}  // namespace
