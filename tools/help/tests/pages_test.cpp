// The pages agree with the system: every example line that a page shows is read by the main
// program's own readers (the database reader, the parameter parser) and gives what the page
// explains. An example added to a page without an entry here, or an entry whose line is no
// longer on its page, fails too.
#include <functional>
#include <set>

#include "main/tests/config_fixture.h"
#include "tools/help/help.h"

namespace {

// topic, soort and line together identify a text on the pages, and line must match it to the last
// blank. check runs after the line has been read and looks at the globals that the readers filled.
struct Example {
  char topic;  // the topic whose pages show the line
  char soort;  // HS_DATABASE, HS_PARAMETERS or HS_TOKEN
  const char* line;
  std::function<void()> check;
};

// Records are searched from 1 to loc_Max and the first match wins. When none matches, the failure
// is recorded and entry 0 stands in so that the calling check can go on.
const Loc_Record& loc_with(int16_t address) {
  for (int16_t i = 1; i <= loc_Max; i++)
    if (LOC[i].address == address) return LOC[i];
  ADD_FAILURE() << "no locomotive " << address;
  return LOC[0];
}

const Wis_Record& turnout(int16_t address) {
  for (int16_t i = 1; i <= wis_Max; i++)
    if (WIS[i].address == address) return WIS[i];
  ADD_FAILURE() << "no turnout " << address;
  return WIS[0];
}

// target is the controller number for type 'H' and the turnout address for 'W'. The contact is
// given without sign: turnout 34 itself keeps -22 but is found here under 22.
bool special(char type, int16_t target, int16_t contact) {
  for (int i = 0; i < S88EvtScan; i++)
    if (S88REG[i].type == type && S88REG[i].target == target && S88REG[i].contact == contact)
      return true;
  return false;
}

// f may be shorter than F; entries past its end are not looked at. The int{} makes a failure print
// a number even for a field of character size.
void expect_functions(const Loc_Record& l, std::vector<int16_t> f) {
  for (size_t i = 0; i < f.size(); i++) EXPECT_EQ(int{l.F[i]}, f[i]) << "F" << i;
}

// A contact is written as module and input and read as (module - 1) * 16 + input: 1.05 gives 5,
// 2.05 gives 21 and 3.01 gives 33. A token heading that shows a default is compared with the
// program's def_ constant, so changing the default without the page fails here.
const Example kExamples[] = {
    // I: the ini file's first line and a small database
    {'I', HS_PARAMETERS, "versie:8.0.g S88=12:3 8N=2 KO=300 CB=3 UL=1234 ",
     [] {
       EXPECT_EQ(S88_aantal_1, 12);
       EXPECT_EQ(S88_aantal_sec, 3);
       EXPECT_EQ(S88n_count, 2);
       // KO is written in milliseconds and kept in seconds: 300 becomes 0.3.
       EXPECT_FLOAT_EQ(KortAfsl, 0.3f);
       EXPECT_EQ(com_B, 3);
       EXPECT_EQ(delayC, 1234);
     }},
    {'I', HS_DATABASE, "DR=3:13572468",
     [] {
       EXPECT_EQ(DRAAI, 3);
       EXPECT_STREQ(DRAvolgorde, "13572468");
     }},
    {'I', HS_DATABASE, "HA:1   2    3  1.05",
     [] {
       // The number after HA picks the entry in HAND. The S88REG entry carries that controller
       // number, 1, and not the locomotive address 3.
       EXPECT_EQ(int{HAND[1].type}, 2);
       EXPECT_EQ(int{HAND[1].address}, 3);
       EXPECT_EQ(int{HAND[1].contact}, 5);
       EXPECT_TRUE(special('H', 1, 5));
     }},
    {'I', HS_DATABASE, "N1  \"ICE\"       3   0   1  0  1 0 0 0",
     [] {
       const Loc_Record& l = loc_with(3);
       EXPECT_STREQ(l.type, "N1 ");
       // Type and name are padded with blanks to a fixed width, and those blanks count in the
       // comparison.
       EXPECT_STREQ(l.name, "ICE               ");
       EXPECT_EQ(int{l.dir}, 1);
       expect_functions(l, {1, 0, 0, 0});
     }},
    {'I', HS_DATABASE, "MO  \"Krokodil\"  24   0  -1  0  0 1 0 0",
     [] {
       const Loc_Record& l = loc_with(24);
       EXPECT_STREQ(l.type, "MO ");
       EXPECT_EQ(int{l.dir}, -1);
       expect_functions(l, {0, 1, 0, 0});
     }},
    {'I', HS_DATABASE, "MA     5   1",
     [] {
       EXPECT_STREQ(turnout(5).type, "MA ");
       EXPECT_EQ(int{turnout(5).position}, RECHT);
     }},
    {'I', HS_DATABASE, "NA    17   0   0  2.05",
     [] {
       EXPECT_STREQ(turnout(17).type, "NA ");
       EXPECT_EQ(int{turnout(17).position}, AFB);
       EXPECT_EQ(int{turnout(17).contact}, 21);
       EXPECT_TRUE(special('W', 17, 21));
     }},

    // O: a command line, and the headings that are tokens with their defaults
    {'O', HS_PARAMETERS, "spoorvex S88=2:3 KO=500 DCC",
     [] {
       EXPECT_EQ(S88_aantal_1, 2);
       EXPECT_EQ(S88_aantal_sec, 3);
       EXPECT_FLOAT_EQ(KortAfsl, 0.5f);
       EXPECT_EQ(Prot, 0);
     }},
    {'O', HS_TOKEN, " WD=200 ", [] { EXPECT_FLOAT_EQ(Wissel_delay, def_Wissel_delay); }},
    {'O', HS_TOKEN, " KO=150 ", [] { EXPECT_FLOAT_EQ(KortAfsl, def_KortAfsl); }},
    {'O', HS_TOKEN, " ML=2.0 ", [] { EXPECT_FLOAT_EQ(Marklin_Long, def_Marklin_Long); }},
    {'O', HS_TOKEN, " MK=1.0 ", [] { EXPECT_FLOAT_EQ(Marklin_Short, def_Marklin_Short); }},
    {'O', HS_TOKEN, " 8N=0 ", [] { EXPECT_EQ(S88n_count, def_S88n_count); }},
    {'O', HS_TOKEN, " SN=31 ", [] { EXPECT_EQ(S88_aantal_1, def_S88_aantal); }},
    {'O', HS_TOKEN, " S88=31 ", [] { EXPECT_EQ(S88_aantal_1, def_S88_aantal); }},
    {'O', HS_TOKEN, " S88=2:3 ",
     [] {
       EXPECT_EQ(S88_aantal_1, 2);
       EXPECT_EQ(S88_aantal_sec, 3);
     }},
    {'O', HS_TOKEN, " SN=2:3 ",
     [] {
       EXPECT_EQ(S88_aantal_1, 2);
       EXPECT_EQ(S88_aantal_sec, 3);
     }},
    {'O', HS_TOKEN, " DR=1:43215678 ",
     [] {
       EXPECT_EQ(DRAAI, 1);
       EXPECT_STREQ(DRAvolgorde, "43215678");
     }},
    {'O', HS_TOKEN, " Cal=10 ",
     [] {
       EXPECT_EQ(ClockFreq, DefClockFreq);
       EXPECT_EQ(S88_clock, def_S88_clock);
       EXPECT_EQ(delayC, 0);
     }},

    // L: a plain locomotive, one with an extra decoder, one with a cab car
    {'L', HS_DATABASE, "N1  \"ICE\"       3    0     1  0  1 0 0 0 0",
     [] {
       const Loc_Record& l = loc_with(3);
       EXPECT_STREQ(l.type, "N1 ");
       EXPECT_EQ(int{l.second_address}, 0);
       EXPECT_EQ(int{l.F[0]}, 1);
     }},
    {'L', HS_DATABASE, "M5  \"BR 103\"   14   15 MF  1  2  1 0 0 0 0",
     [] {
       const Loc_Record& l = loc_with(14);
       EXPECT_STREQ(l.name, "BR 103            ");
       EXPECT_STREQ(l.type, "M5 ");
       EXPECT_EQ(int{l.second_address}, 15);
       EXPECT_STREQ(l.second_type, "MF ");
       EXPECT_EQ(int{l.hand_func}, 2);
     }},
    {'L', HS_DATABASE, "N1  \"Sprinter\" 40  -41 NF  1  0  1 0 0 0 0",
     [] {
       const Loc_Record& l = loc_with(40);
       // The minus sign of the cab car's address is kept, so code that uses second_address must
       // expect negative values.
       EXPECT_EQ(int{l.second_address}, -41);
       EXPECT_STREQ(l.second_type, "NF ");
       EXPECT_EQ(int{l.F[9]}, 1);  // the cab car's direction relation, 0 in the file
     }},

    // W: turnouts, coil time, contacts, signal-function-decoder outputs
    {'W', HS_DATABASE, "MA    12    1",
     [] {
       EXPECT_STREQ(turnout(12).type, "MA ");
       EXPECT_EQ(int{turnout(12).position}, RECHT);
       // The line stops after the position; the kind column that is left out reads as 0.
       EXPECT_EQ(int{turnout(12).kind}, 0);
     }},
    {'W', HS_DATABASE, "NA    17    0",
     [] {
       EXPECT_STREQ(turnout(17).type, "NA ");
       EXPECT_EQ(int{turnout(17).position}, AFB);
     }},
    {'W', HS_DATABASE, "MA    20    1  -5", [] { EXPECT_EQ(int{turnout(20).kind}, -5); }},
    {'W', HS_DATABASE, "NA    33    1   0  2.05",
     [] {
       EXPECT_EQ(int{turnout(33).contact}, 21);
       EXPECT_TRUE(special('W', 33, 21));
     }},
    {'W', HS_DATABASE, "MA-   34    0   0 -2.06",
     [] {
       // The dash belongs to the type and fills its third character. The contact -2.06 becomes
       // -(16 + 6) = -22 with its sign kept, while the S88REG entry holds 22.
       EXPECT_STREQ(turnout(34).type, "MA-");
       EXPECT_EQ(int{turnout(34).contact}, -22);
       EXPECT_TRUE(special('W', 34, 22));
     }},
    {'W', HS_DATABASE, "MA    41    1   1",
     [] {
       EXPECT_EQ(int{turnout(41).kind}, 1);
       EXPECT_EQ(int{turnout(41).position}, 1);
     }},
    {'W', HS_DATABASE, "MA    42    0   1",
     [] {
       EXPECT_EQ(int{turnout(42).kind}, 1);
       EXPECT_EQ(int{turnout(42).position}, 0);
     }},
    {'W', HS_DATABASE, "MA    43    1   2", [] { EXPECT_EQ(int{turnout(43).kind}, 2); }},
    {'W', HS_DATABASE, "MA    44    0   3", [] { EXPECT_EQ(int{turnout(44).kind}, 3); }},

    // H: push-buttons, game port, rotary switch
    {'H', HS_DATABASE, "HA-1   2     3   1.05",
     [] {
       EXPECT_EQ(int{HAND[1].type}, 2);
       EXPECT_EQ(int{HAND[1].address}, 3);
       EXPECT_EQ(int{HAND[1].contact}, 5);
     }},
    {'H', HS_DATABASE, "HA-2   1     7      1    90",
     [] {
       EXPECT_EQ(int{HAND[2].type}, 1);
       EXPECT_EQ(int{HAND[2].address}, 7);
       // For type 1 the last two columns are the limits min and max, where types 2 and 3 have a
       // contact.
       EXPECT_EQ(int{HAND[2].min}, 1);
       EXPECT_EQ(int{HAND[2].max}, 90);
     }},
    {'H', HS_DATABASE, "HA:3   2    14   3.01",
     [] {
       EXPECT_EQ(int{HAND[3].type}, 2);
       EXPECT_EQ(int{HAND[3].address}, 14);
       EXPECT_EQ(int{HAND[3].contact}, 33);
     }},
    {'H', HS_DATABASE, "HA:4   3    24   3.05",
     [] {
       EXPECT_EQ(int{HAND[4].type}, 3);
       EXPECT_EQ(int{HAND[4].contact}, 37);
       EXPECT_TRUE(special('H', 4, 37));
     }},
};

// Hand controllers need their locomotives in the database.
const char kHandLocs[] =
    "N1  \"drie\"   3  0  1  0\n"
    "N1  \"zeven\"  7  0  1  0\n"
    "M5  \"veertien\"  14  0  1  0\n"
    "MO  \"vierentwintig\"  24  0  1  0\n";

// scan is handed capitals, so Cal=10 goes in as CAL=10. The cast is needed because toupper is
// undefined for negative char values.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The marked lines of a topic's pages, by kind, in page order.
std::vector<std::string> marked(char letter, char soort) {
  // Page order matters here, because the database test writes these texts to its file in this
  // order. A letter or kind without lines gives an empty list.
  std::vector<std::string> out;
  for (const Help_Onderwerp& t : Help_Topics) {
    if (t.letter != letter) continue;
    for (int p = 0; p < t.paginas; p++)
      for (int i = 0; i < t.pagina[p].aantal; i++)
        if (t.pagina[p].regels[i].soort == soort) out.push_back(t.pagina[p].regels[i].tekst);
  }
  return out;
}

class HelpExamples : public ConfigTest {};

TEST_F(HelpExamples, EveryMarkedLineHasItsCheckAndEveryCheckItsLine) {
  for (const Help_Onderwerp& t : Help_Topics) {
    for (char soort : {HS_DATABASE, HS_PARAMETERS, HS_TOKEN}) {
      // Multisets ignore order but count repeats, so a line shown twice needs two entries. A topic
      // without lines of this kind compares two empty sets.
      std::multiset<std::string> expected;
      for (const Example& e : kExamples)
        if (e.topic == t.letter && e.soort == soort) expected.insert(e.line);
      std::vector<std::string> on_pages = marked(t.letter, soort);
      EXPECT_EQ(std::multiset<std::string>(on_pages.begin(), on_pages.end()), expected)
          << t.letter << " " << soort;
    }
  }
}

// Each topic's database lines together form one file; the reader takes it whole.
TEST_F(HelpExamples, TheDatabaseLinesOfEachTopicAreReadAsThePageSays) {
  // O is not listed because its examples are parameter lines and tokens, which the last test
  // reads.
  for (char letter : {'I', 'L', 'W', 'H'}) {
    SCOPED_TRACE(std::string("topic ") + letter);
    Reset_Config();
    std::string file = letter == 'H' ? kHandLocs : "";
    for (const std::string& l : marked(letter, HS_DATABASE)) file += l + "\n";
    put("help.dbf", file);
    Read_File("help.dbf", Version);
    int checked = 0;
    for (const Example& e : kExamples) {
      if (e.topic != letter || e.soort != HS_DATABASE) continue;
      SCOPED_TRACE(e.line);
      e.check();
      checked++;
    }
    // Without this, a topic whose entries had all gone would pass with nothing checked.
    EXPECT_GT(checked, 0);
  }
}

TEST_F(HelpExamples, TheParameterLinesAndTokenHeadingsAreReadAsThePageSays) {
  for (const Example& e : kExamples) {
    if (e.soort == HS_DATABASE) continue;
    SCOPED_TRACE(e.line);
    // Examples set the same globals, as S88=31 and S88=2:3 both do with S88_aantal_1, so each line
    // is read into a fresh configuration.
    Reset_Config();
    // a heading is a token alone: a label goes first, as in every parameter text
    std::string text = upper((e.soort == HS_TOKEN ? "X" : "") + std::string(e.line));
    scan(text.c_str());
    e.check();
  }
}

}  // namespace
