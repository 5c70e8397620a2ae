// The table editors through the real programs: the main program's keys w, h and s start
// SPX-WISS, SPX-HAND and SPX-S88S through the runner, the script types into the editor, the
// main program merges the change list and saves its database, and the layout behaves
// accordingly once the track is on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"
#include "pc/machine.h"

namespace {

using spx_test::Dump;
using spx_test::loc_line;
using spx_test::WorkDir;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

struct Outcome {
  int rc = -1;
  std::string log, db;
  std::unique_ptr<pc::Machine> machine;
};

// The main program on the database with the script; the machine as it was left.
Outcome run_spoorvex(const WorkDir& dir, const std::string& db, const std::string& script) {
  dir.write("spoorvex.dbf", db);
  dir.write("script.txt", script);
  Outcome r;
  r.rc = spx_test::run_program(kSpoorvex, {}, dir.path(),
                               {{"SPX_SCREEN", "headless"},
                                {"SPX_PACE", "free"},
                                {"SPX_SCRIPT", "script.txt"},
                                {"SPX_STOP_AFTER", "120"},
                                {"SPX_COM2", "none"},
                                {"SPX_S88_MODULES", "4"}});
  r.log = dir.read("program.log");
  r.db = dir.read("spoorvex.dbf");
  r.machine = std::make_unique<pc::Machine>();
  if (!spx_test::read_machine(dir.path(), r.machine.get())) r.machine.reset();
  return r;
}

const std::string kLoc = loc_line("N1 ", "BR 23", 3);

TEST(TablesEndToEnd, KeyWGivesATurnoutAContactThatItFollows) {
  WorkDir dir;
  // turnout 17 (position 0) gets contact 1.05 in the editor; with the track on, the contact
  // closes and the turnout follows it to position 1
  Outcome r = run_spoorvex(dir, kLoc + "NA   17    0 \nNA   18    0 \n",
                       "11000 key w\n"
                       "14000 key Enter\n14100 key S\n14200 text 1.05\n14300 key Enter\n"
                       "14400 dump editor.txt\n"
                       "14500 key Esc\n"
                       "16000 key Space\n"
                       "18000 s88 1.05 on\n"
                       "20000 key Space\n"
                       "21000 key Enter\n21600 key Enter\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump editor = spx_test::read_dump(dir / "editor.txt");
  ASSERT_TRUE(editor.ok);
  EXPECT_NE(editor.all().find("S88-contact 1.05 (aan/uit) actie"), std::string::npos) << editor.all();
  // saved at the merge and again, in its new position, when the track went off
  EXPECT_NE(r.db.find("NA    17    1  0  1.05"), std::string::npos) << r.db;
  ASSERT_TRUE(r.machine);
  EXPECT_TRUE(pc::accessory_seen(r.machine->dcc_accessory_seen, 17));
  EXPECT_EQ(r.machine->dcc_accessory[17] & 1, 1);
}

TEST(TablesEndToEnd, KeyHDefinesAGamePortHandThatDrivesItsLocomotive) {
  WorkDir dir;
  // a game-port controller in slot 1 for locomotive 3, calibrated at the stick's ends; with
  // the track on the stick half way drives the locomotive
  Outcome r = run_spoorvex(dir, kLoc,
                       "11000 key h\n"
                       "15000 key Ins\n15100 key Right\n15200 key Ins\n15300 key Enter\n"
                       "15400 key Enter\n"
                       "15500 joy 1 x 0\n16500 key -\n"
                       "17000 joy 1 x 255\n18000 key +\n"
                       "18500 dump editor.txt\n"
                       "18600 key Esc\n"
                       "20000 key Space\n"
                       "21000 joy 1 x 128\n"
                       "24000 dump drive.txt\n"
                       "24500 key Space\n"
                       "25000 key Enter\n25600 key Enter\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump editor = spx_test::read_dump(dir / "editor.txt");
  ASSERT_TRUE(editor.ok);
  EXPECT_NE(editor.all().find("1    3 GP1"), std::string::npos) << editor.all();
  EXPECT_NE(r.db.find("HA:1   1     3     36   824"), std::string::npos) << r.db;
  ASSERT_TRUE(r.machine);
  EXPECT_GT(r.machine->dcc[3].speed, 5);
  EXPECT_LT(r.machine->dcc[3].speed, 25);
}

TEST(TablesEndToEnd, KeySAddsAContactThatSetsATurnout) {
  WorkDir dir;
  // an 'A' special for turnout 17 (position 1) on contact 2.01, made diverging with '-'; with
  // the track on, the contact sets the turnout to position 0
  Outcome r = run_spoorvex(dir, kLoc + "NA   17    1 \nNA   18    1 \n",
                       "11000 key s\n"
                       "14000 key w\n14100 key Enter\n14200 text 2.01\n14300 key Enter\n"
                       "14400 key -\n"
                       "14500 dump editor.txt\n"
                       "14600 key Esc\n"
                       "17000 key Space\n"
                       "19000 s88 2.01 on\n"
                       "21000 key Space\n"
                       "22000 key Enter\n22600 key Enter\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump editor = spx_test::read_dump(dir / "editor.txt");
  ASSERT_TRUE(editor.ok);
  EXPECT_NE(editor.all().find(" 0 SW   -2.01  -17    // aan > afbuigend"), std::string::npos)
      << editor.all();
  EXPECT_NE(r.db.find("SA -2.01   17"), std::string::npos) << r.db;
  ASSERT_TRUE(r.machine);
  EXPECT_TRUE(pc::accessory_seen(r.machine->dcc_accessory_seen, 17));
  EXPECT_EQ(r.machine->dcc_accessory[17] & 1, 0);
}

}  // namespace

// The change lists of whole editing runs, merged by the main program into its database.
class RoundTrip : public ::testing::Test {
 protected:
  std::string run(const std::string& db, const std::string& editing) {
    Outcome r = run_spoorvex(dir_, kLoc + loc_line("N1 ", "V 100", 4) + db,
                             editing + "30000 key Enter\n30600 key Enter\n");
    EXPECT_EQ(r.rc, 0) << r.log;
    return r.db;
  }
  WorkDir dir_;
};

TEST_F(RoundTrip, Turnouts) {
  // 7 deleted; + on 6 for the group 5..8; 9 delayed 12 s; 10 inserted (Motorola, the main
  // program's default) as a two-light output
  std::string db = run("NA    5    0 \nNA    6    0 \nNA    7    0 \nNA    8    0 \nNA    9    0 \n",
                       "11000 key w\n"
                       "14000 key Down\n14100 key Down\n14200 key Del\n"
                       "14300 key Up\n14400 key Enter\n14500 key +\n"
                       "14600 key Down\n14700 key Down\n14800 key Down\n14900 key Enter\n"
                       "15000 text 12\n15100 key Enter\n15200 key Enter\n"
                       "15300 key Ins\n15400 text 10\n15500 key Enter\n15600 key Right\n"
                       "15700 key Enter\n"
                       "15800 key Esc\n");
  const char* kLines[] = {"NA+    5    0 \n", "NA+    6    0 \n", "NA+    8    0 \n",
                          "NA     9    0 -12", "MA    10    1  1"};
  for (const char* l : kLines) EXPECT_NE(db.find(l), std::string::npos) << l << "\n" << db;
  EXPECT_EQ(db.find("NA     7"), std::string::npos) << db;
}

TEST_F(RoundTrip, HandControllers) {
  // slot 2 deleted; slot 4 a new push-button controller (min-0-max) on 2.01 for locomotive 4
  std::string db = run("HA:2   2     3   1.05 \nHA:3   1     4     30   900 \n",
                       "11000 key h\n"
                       "15000 key Down\n15100 key Del\n15200 key Down\n15300 key Down\n"
                       "15400 key Ins\n15500 key Right\n15600 key Right\n15700 key Right\n"
                       "15800 text 2.01\n16000 key Ins\n16100 key Down\n16200 key Enter\n"
                       "16300 key Enter\n"
                       "16400 key Esc\n");
  EXPECT_EQ(db.find("HA:2"), std::string::npos) << db;
  EXPECT_NE(db.find("HA:3   1     4     30   900"), std::string::npos) << db;
  EXPECT_NE(db.find("HA:4   3     4   2.01"), std::string::npos) << db;
}

TEST_F(RoundTrip, S88Specials) {
  // the 'W' special of turnout 17 deleted; the 'A' one on 2.01 made diverging; a new 'A' one
  // on 4.01 for turnout 18
  std::string db = run("NA   17    1  0  1.05 \nNA   18    1 \nSA  2.01   17 \nSA  3.01   18 \n",
                       "11000 key s\n"
                       "14000 key Del\n14100 key Down\n14200 key -\n"
                       "14300 key w\n14400 key Down\n14500 key Enter\n14600 text 4.01\n"
                       "14700 key Enter\n"
                       "14800 key Esc\n");
  const char* kLines[] = {"NA    17    1 \n", "SA -2.01   17", "SA  3.01   18", "SA  4.01   18"};
  for (const char* l : kLines) EXPECT_NE(db.find(l), std::string::npos) << l << "\n" << db;
  EXPECT_EQ(db.find("1.05"), std::string::npos) << db;
}
