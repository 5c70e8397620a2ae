// SPX-INIT driven by keys as the keyboard delivers them (an extended key as 0 and its scan
// code), in process: the settings it leaves, the file SAVE writes and the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "pc/console.h"
#include "pc/dosfile.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/tests/support/work_dir.h"
#include "tools/editors/init.h"

namespace {

using namespace spxinit;
using spx_test::file_bytes;
using spx_test::put_file;

const char kDefaultIni[] = "versie:8.0.g \n";

class Keys : public ::testing::Test {
 protected:
  // Runs the editor on the ini file with the keys: names as the input script has them,
  // separated by blanks; "Down*13" is the key 13 times.
  int run(const std::string& keys, const std::string& ini = kDefaultIni) {
    pc::reset_for_test();
    std::remove("spx-init.tmp");
    put_file("Spoorvex.ini", ini);
    std::istringstream in(keys);
    std::string name;
    while (in >> name) {
      int times = 1;
      size_t star = name.find('*');
      if (star != std::string::npos && star > 0) {
        times = std::stoi(name.substr(star + 1));
        name.resize(star);
      }
      pc::BiosKey k{};
      EXPECT_TRUE(pc::key_by_name(name, &k)) << name;
      for (int i = 0; i < times; i++) pc::key_push(k);
    }
    int rc = Init_Main();
    EXPECT_EQ(pc::keys_waiting(), 0) << "keys left after " << keys;
    return rc;
  }
  static std::string text(int x, int y, size_t n) { return pc::screen_row(y).substr(x - 1, n); }
  static std::string saved() { return dos_exists("spx-init.tmp") ? file_bytes("Spoorvex.ini") : ""; }

  spx_test::ScopedWorkDir dir_{"spx-init-keys"};
};

// Rows from row 3 by Down: 5 Mot/DCC, 6 NSR/SR, 7 SFD, 8 EX/NE, 9 F12, 10 Cal, 11 WD, 12 KO,
// 13 ML, 14 MK, 15 S88, 16 8N, 17 CB, 18 CI, then SAVE.
TEST_F(Keys, MovesSwitchesAndSavesByTheRawKeyBytes) {
  const struct {
    const char* keys;
    const char* saved;  // "" when nothing is saved
  } kCases[] = {
      {"Down Right S Enter", "versie:8.0.g DCC  \n"},               // arrows: 0 then H P K M
      {"P M S Enter", "versie:8.0.g DCC  \n"},                      // the capitals act alike
      {"Down Right Del Enter", "versie:8.0.g DCC  \n"},             // Del is 0 and S
      {"F1 Home Down Right s Enter", "versie:8.0.g DCC  \n"},       // other extended keys: nothing
      {"Up Up Down Down Right S Enter", "versie:8.0.g SR  \n"},     // nothing above row 3
      {"Down*3 Right Down Right Down Right S Enter", "versie:8.0.g NE F12 SFD-  \n"},
      {"Down*6 Right Left S Enter Esc", ""},  // no switch on the Cal row
      {"Down Right Left S Enter Esc", ""},     // changed back: no change, so no SAVE
      {"Down*15 Enter Esc", ""},               // the SAVE row without changes
      {"Down*14 3 Enter S Up 4 Enter S Enter", "versie:8.0.g CI=4  \n"},  // from SAVE up to CI
      {"Down*13 3 Enter Down 2 Enter S Enter", "versie:8.0.g CB=3  \n"},  // CI entered unchanged
      {"Down Right Esc", ""},                  // Esc writes nothing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(saved(), c.saved);
  }
}

TEST_F(Keys, EqualPortsShowTheConflictAndBlockSave) {
  run("Down*13 2 Enter Esc");
  EXPECT_EQ(text(15, 17, 7), "confict");
  EXPECT_EQ(text(15, 18, 7), "confict");
  EXPECT_EQ(pc::screen_char(4, 17), 175);  // the change mark
  EXPECT_EQ(pc::screen_attr(4, 17), 0x30 | 132);
  EXPECT_NE(pc::screen_row(24).find("S : SAVE 1 verandering(en) in SPOORVEX.INI"), std::string::npos);

  // changed back: no conflict, no mark, no change
  run("Down*13 2 Enter 1 Enter Esc");
  EXPECT_EQ(text(15, 17, 7), "       ");
  EXPECT_EQ(text(15, 18, 7), "       ");
  EXPECT_EQ(pc::screen_char(4, 17), ' ');
  EXPECT_NE(pc::screen_row(24).find("geen veranderingen in SPOORVEX.INI"), std::string::npos);

  // the main program refuses one port for booster and host: SAVE says so and writes nothing
  run("Down*14 1 Enter S Enter Esc");
  EXPECT_EQ(saved(), "");
  EXPECT_NE(pc::screen_row(24).find("CB en CI gelijk"), std::string::npos) << pc::screen_row(24);
}

TEST_F(Keys, NumberFields) {
  const struct {
    const char* keys;
    const char* saved;
  } kCases[] = {
      {"Down*9 1 . 5 Enter", "ML=1.5"},
      {"Down*9 1 . 5 0", "ML=1.5"},              // two decimals end the field by themselves
      {"Down*9 1 . 5 Backspace Enter", "ML=0.2"},  // 0.15, written with one decimal
      {"Down*10 - 2 Enter", "MK=-2.0"},
      {"Down*7 7 0 0 Enter", "WD=700"},
      {"Down*8 5 0 Backspace 1 Enter", "KO=51"},
      {"Down*12 - 3 Enter", "8N=-3"},            // the sign applies to what is typed
      {"Down*6 1 2 Enter", "Cal=12"},
      {"Down*6 . 5 Enter", "Cal=5"},             // a key that is no digit keeps the value, the first digit replaces it
      {"Down*13 4 Enter", "CB=4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run(std::string(c.keys) + " S Enter"), 0);
    EXPECT_NE(saved().find(c.saved), std::string::npos) << saved();
  }
}

TEST_F(Keys, EscInAFieldAndRefusedValuesChangeNothing) {
  const struct {
    const char* keys;
    const char* message;  // on row 24, "" for none
  } kCases[] = {
      {"Down*8 - 5 Esc", ""},         // the value it started with, no sign applied
      {"Down*9 - . 5 Esc", ""},
      {"Down*13 5 Enter", "CB= geweigerd: alleen 1 t/m 4"},
      {"Down*14 0 Enter", "CI= geweigerd: alleen 1 t/m 4"},
      {"Down*8 9 9 9 9 9 Enter", "KO= geweigerd: alleen -32768 t/m 32767"},
      {"Down*11 3 1 : 2 Enter", "S88= geweigerd: 0 t/m 31, samen hoogstens 31"},
      {"Down*11 1 : : 2 Enter", "S88= geweigerd: geef aantal of prim:sec"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    run(std::string(c.keys) + " Esc", "versie:8.0.g KO=150 \n");
    EXPECT_EQ(KortAfsl, init_KortAfsl);
    EXPECT_EQ(Marklin_Long, init_Marklin_Long);
    EXPECT_EQ(com_B, 1);
    EXPECT_EQ(com_I, 2);
    EXPECT_EQ(S88_aantal_1, 31);
    EXPECT_EQ(S88_aantal_2, 0);
    if (c.message[0]) {
      EXPECT_NE(pc::screen_row(24).find(c.message), std::string::npos) << pc::screen_row(24);
    }
  }
}

TEST_F(Keys, AValueTheMainProgramWouldNotTakeAsItStandsIsNotSaved) {
  // more than 31 modules in all: the main program cuts the secondary chain of such a file
  run("Down Right S Enter Esc", "versie:8.0.g S88=31:2 \n");
  EXPECT_EQ(saved(), "");
  EXPECT_NE(pc::screen_row(24).find("S88= geweigerd"), std::string::npos) << pc::screen_row(24);
  // put right on its row, the file is saved
  run("Down Right Down*10 3 1 Enter S Enter", "versie:8.0.g S88=31:2 \n");
  EXPECT_EQ(saved(), "versie:8.0.g DCC  \n");
}

TEST_F(Keys, TheS88Row) {
  run("Down*11 2 0 : 2 Enter Esc");
  EXPECT_EQ(S88_aantal_1, 20);
  EXPECT_EQ(S88_aantal_2, 2);
  EXPECT_EQ(text(12, 15, 4), "20:2");

  run("Down*11 5 Enter Esc", "versie:8.0.g S88=20:2 \n");
  EXPECT_EQ(S88_aantal_1, 5);
  EXPECT_EQ(S88_aantal_2, 0);
  EXPECT_EQ(text(12, 15, 5), "5    ");

  // only the secondary count changed: the row is marked
  run("Down*11 2 0 : 3 Enter Esc", "versie:8.0.g S88=20:2 \n");
  EXPECT_EQ(pc::screen_char(4, 15), 175);
  EXPECT_NE(pc::screen_row(24).find("SAVE 1 verandering"), std::string::npos);

  // nine characters at most: the tenth key is ignored
  run("Down*11 0 0 0 0 0 0 0 0 0 5 Enter Esc");
  EXPECT_EQ(S88_aantal_1, 0);
}

TEST_F(Keys, TheDatabaseName) {
  const struct {
    const char* keys;
    const char* name;
  } kCases[] = {
      {"Enter l a y o u t Enter", "layout.dbf"},
      {"Enter b a a n . t x t Enter", "baan.txt"},        // a name with a point as typed
      {"Enter Enter", "spoorvex.dbf"},                    // Enter twice: unchanged
      {"Enter a b Backspace c Enter", "ac.dbf"},
      {"Enter x y Esc", "spoorvex.dbf"},                  // Esc keeps the old name
      {"Enter a Backspace Enter", "spoorvex.dbf"},        // so does an empty one
      {"Enter a / b Space * Enter", "ab.dbf"},            // no path, blank or wildcard
      {"Enter Up a Enter", "a.dbf"},                      // an extended key is no character
      {"Enter a b c d e f g h i j k l m n o . t x t X Enter", "abcdefghijklmno.txt"},  // 19 at most
      {"Enter a b c d e f g h i j k l m n o p Enter", "spoorvex.dbf"},  // too long with .dbf
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    run(std::string(c.keys) + " Esc");
    EXPECT_STREQ(file_DBF, c.name);
    EXPECT_EQ(text(12, 3, std::strlen(c.name) + 1), std::string(c.name) + " ");
  }
  EXPECT_NE(pc::screen_row(24).find("DBF= geweigerd: geen geldige bestandsnaam"), std::string::npos);

  run("Enter b a a n Enter S Enter");
  EXPECT_EQ(saved(), "versie:8.0.g DBF=baan.dbf  \n");
}

TEST_F(Keys, TheScreenShowsTheLoadedValuesBesideTheDefaults) {
  run("Esc", "versie:8.0.g WD=700 KO=290 ML=2.5 DCC DBF=LAYOUT \nClockFreq 11 \n");
  EXPECT_EQ(text(12, 3, 10), "layout.dbf");
  EXPECT_EQ(text(13, 5, 3), "DCC");
  EXPECT_EQ(pc::screen_attr(13, 5) & 0x0F, 4);  // the current choice in red
  EXPECT_EQ(text(12, 10, 2), "11");
  EXPECT_EQ(text(12, 11, 4), "700 ");  // as it was read, not 699
  EXPECT_EQ(text(12, 12, 4), "290 ");
  EXPECT_EQ(text(12, 13, 3), "2.5");
  EXPECT_EQ(text(25, 11, 4), " 200");  // the defaults
  EXPECT_EQ(text(25, 12, 4), " 150");
  EXPECT_EQ(text(21, 15, 8), "  31(:0)");
  EXPECT_EQ(text(19, 2, 15), "default waarden");
}

TEST_F(Keys, WithoutAnIniFileTheProgramEndsWithoutReadingAKey) {
  pc::reset_for_test();
  pc::key_push({'x', 0});
  EXPECT_EQ(Init_Main(), 1);
  EXPECT_EQ(pc::keys_waiting(), 1);
  EXPECT_FALSE(dos_exists("spx-init.tmp"));
  EXPECT_EQ(text(19, 2, 15), "default waarden");
  EXPECT_EQ(text(68, 24, 10), "01-05-2012");
}

}  // namespace
