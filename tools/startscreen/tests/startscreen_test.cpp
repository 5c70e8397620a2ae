// The start screen, drawn by the real program from a fixture spx-spec.tmp and read back from
// its screen dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "main/tests/run_program.h"

namespace {

using spx_test::Dump;
using spx_test::WorkDir;

// The file as the main program writes it for a host on COM2 at 19200 baud with one stop bit,
// a turntable of 12 tracks with an order of its own and the routes count -1; line 1 lists
// more switches than fit 39 characters.
const char* kFixture =
    " BA=19200 1stp F12 DCC NE SVX SR PA SFD- \n"
    " 12:3 2 1.5 2.0 200 0 290 3 2 9999 12:13579BACDE24 10\n"
    " 1 16 4 -1 64 \n"
    "dEBUG \n"
    "DBF=layout.dbf \n"
    "Gamepoort\n"
    "IB-P50x(b) : 19200b/8bt/1stb/np\n ";

// The text at column x of row y.
#define EXPECT_TEXT(d, x, y, s) EXPECT_EQ((d).at(x, y, std::string(s).size()), std::string(s))

class StartScreen : public ::testing::Test {
 protected:
  // Runs SPX-SPEC with only the given companion programs installed.
  Dump run(const std::vector<std::string>& programs) {
    spx_test::fs::create_directories(dir_ / "bin");
    for (const std::string& p : programs) {
      dir_.write("bin/" + p, "");
      chmod((dir_ / ("bin/" + p)).c_str(), 0755);
    }
    int rc = spx_test::run_program(SPX_SPEC_BIN, {}, dir_.path(),
                                   {{"SPX_SCREEN", "headless"},
                                    {"SPX_PACE", "free"},
                                    {"SPX_BIN", (dir_ / "bin").string()},
                                    {"SPX_SCREEN_DUMP", "dump.txt"}});
    EXPECT_EQ(rc, 0) << dir_.read("program.log");
    Dump d = spx_test::read_dump(dir_ / "dump.txt");
    EXPECT_TRUE(d.ok);
    return d;
  }
  WorkDir dir_;
};

TEST_F(StartScreen, ShowsTheConfigurationOfTheFile) {
  dir_.write("spx-spec.tmp", kFixture);
  Dump d = run({"spx-help", "spx-init"});

  // frame and title, yellow on blue
  EXPECT_EQ(d.ch(2, 3), 201);
  EXPECT_EQ(d.ch(79, 3), 187);
  EXPECT_EQ(d.ch(2, 22), 200);
  EXPECT_EQ(d.ch(79, 22), 188);
  EXPECT_EQ(d.ch(2, 12), 186);
  EXPECT_TEXT(d, 30, 3, "  S p o o r v e x  ");
  EXPECT_EQ(d.fg_at(2, 3), 14);
  EXPECT_EQ(d.bg_at(40, 10), 1);
  // rows 1, 2 and 23 black, row 25 untouched (blank)
  EXPECT_EQ(d.bg_at(1, 1), 0);
  EXPECT_EQ(d.bg_at(40, 23), 0);

  // host wording with the three program names in yellow
  EXPECT_TEXT(d, 5, 6, "het Motorola-protocol. Baansignaal / Booster op COM3 (CB=3).");
  EXPECT_TEXT(d, 5, 7, "Computerinterface tbv Koploper, iTrain of Railroad & Co op COM2 (CI=2).");
  EXPECT_EQ(d.fg_at(27, 7), 14);  // Koploper
  EXPECT_EQ(d.fg_at(5, 7), 3);

  // only the help program and the configuration editor: the legend, two cells
  EXPECT_TEXT(d, 5, 9, "In afgeschakelde baan situatie zijn, d.m.v. het intoetsen van het ");
  EXPECT_TEXT(d, 71, 9, "geel");
  EXPECT_TEXT(d, 5, 11, "H?lp");
  EXPECT_EQ(d.fg_at(6, 11), 14);   // '?'
  EXPECT_EQ(d.fg_at(5, 11), 12);   // 'H'
  EXPECT_TEXT(d, 17, 11, "Initialisatie");
  EXPECT_EQ(d.fg_at(17, 11), 14);  // 'I'
  EXPECT_EQ(d.fg_at(18, 11), 12);
  EXPECT_EQ(d.at(30, 11, 10), std::string(10, ' '));

  // the long first line did not disturb lines 2 and 3
  EXPECT_TEXT(d, 5, 14, "calibratie op 10 kH");
  EXPECT_TEXT(d, 5, 15, "Parameters : ");
  EXPECT_TEXT(d, 18, 15, " BA=19200 1STP F12 DCC NE SVX SR PA SFD- DEBUG DBF=layout.dbf");
  EXPECT_EQ(d.ch(79, 15), 186);  // the frame, not the database name's last blank
  EXPECT_TRUE(d.blink_at(60, 15));  // DEBUG blinks
  EXPECT_TEXT(d, 5, 16, "MK=1.5 msec.  ");
  EXPECT_TEXT(d, 5, 17, "ML=2.0 mse");
  EXPECT_TEXT(d, 5, 18, "WD=200 msec.  ");
  EXPECT_TEXT(d, 5, 19, "KO=290 msec. ");
  EXPECT_TEXT(d, 22, 16, "S88=12:3");
  EXPECT_TEXT(d, 23, 17, "8N=2");
  EXPECT_TEXT(d, 23, 18, "CB=3 Booster ");
  EXPECT_TEXT(d, 23, 19, "CI=2 Comp.interf");
  EXPECT_TEXT(d, 28, 20, "IB-P50x(b) : 19200b/8bt/1stb/np ");
  EXPECT_EQ(d.fg_at(28, 20), 8);

  // game port yes, crane none; the routes count -1 covers the turntable text
  EXPECT_TEXT(d, 39, 16, "GamePoort Ja ");
  EXPECT_TEXT(d, 39, 17, "RocoKraan Nee");
  EXPECT_EQ(d.fg_at(49, 17), 12);
  EXPECT_TEXT(d, 39, 18, "Wisselstr Nee      ");
  EXPECT_TEXT(d, 58, 16, "#S88handreg  1 (16)");
  EXPECT_TEXT(d, 58, 17, "#S88wissels  3 (64)");
}

// The longest first line the main program writes, DEBUG and a long database name: the row is
// cut at the frame, which stays whole.
TEST_F(StartScreen, TheParameterRowEndsInsideTheFrame) {
  const std::string switches = " BA=19200 1stp F12 DCC NE SVX SR PA SFD- WI ";  // 42 before its end
  dir_.write("spx-spec.tmp", switches + "\n 31:0 0 1.0 2.0 200 0 150 1 2 9999 0 10\n" +
                                 " 0 16 0 -1 64 \ndEBUG \nDBF=averylongname.dbf \n" +
                                 "IB-P50x(b) : 9600b/8bt/2stb/np\n ");
  Dump d = run({});
  std::string row = " BA=19200 1STP F12 DCC NE SVX SR PA SFD- WI DEBUG DBF=averylongname.dbf";
  EXPECT_TEXT(d, 18, 15, row.substr(0, 61));  // columns 18 to 78
  EXPECT_EQ(d.ch(79, 15), 186);
  EXPECT_EQ(d.ch(80, 15), ' ');
  EXPECT_EQ(d.ch(2, 16), 186);
  EXPECT_TEXT(d, 5, 16, "MK=1.0 msec.");
}

TEST_F(StartScreen, WithoutTheFileTheDefaultsShow) {
  Dump d = run({});
  EXPECT_TEXT(d, 5, 6, "het Motorola-protocol. Booster en LocoNet-interface d.m.v. speciaal");
  EXPECT_TEXT(d, 5, 7, "stukje hardware gemeenschappelijk op COM1 (CB=1).");
  // no program installed: no legend, no cell
  EXPECT_EQ(d.at(5, 9, 70), std::string(70, ' '));
  EXPECT_EQ(d.at(5, 11, 70), std::string(70, ' '));
  EXPECT_TEXT(d, 39, 17, "RocoKraan Ja");
  EXPECT_TEXT(d, 39, 16, "GamePoort Nee");
  EXPECT_TEXT(d, 39, 18, "DR=");
  EXPECT_TEXT(d, 23, 19, "CB=1 Booster +");
}

TEST_F(StartScreen, ATurntableOfNoTracksIsNotShown) {
  dir_.write("spx-spec.tmp",
             " \n 31:0 0 1.0 2.0 200 0 150 1 2 9999 0 10\n 0 16 0 5 64 \nGamepoort\n");
  Dump d = run({"spx-help", "spx-test", "spx-locs", "spx-wiss", "spx-hand", "spx-s88s",
                "spx-ack", "spx-prog", "spx-pom", "spx-uitl", "spx-cvs", "spx-init"});
  EXPECT_TEXT(d, 39, 18, "   ");
  EXPECT_TEXT(d, 58, 18, "#Wisselstr.  5 (64");
  // all twelve cells, six to a row
  EXPECT_TEXT(d, 5, 11, "H?lp        Test        Locs        Wissels     HandReg.    S88-spec.   ");
  EXPECT_TEXT(d, 5, 12, "ACK-test    Prog.Locs   POM-progr.  Uitl.DCC    CV's        Initialisatie");
  EXPECT_EQ(d.fg_at(30, 12), 14);  // 'O' of POM-progr.
}

}  // namespace
