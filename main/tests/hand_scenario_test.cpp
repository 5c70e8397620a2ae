// The real program driven by hand controllers: a script moves the stick of a game-port hand
// and presses the buttons of an S88 hand; the track monitor, the screen and the saved
// database show the result.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"
#include "pc/machine.h"

namespace {

using spx_test::Dump;
using spx_test::loc_line;
using spx_test::WorkDir;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

TEST(HandScenario, StickAndPushButtonsDriveTheirLocomotivesAndStopTheTrack) {
  WorkDir dir;
  dir.write("spoorvex.dbf",
            "HA:1   1     3     24   916 // Gamepoort \n"
            "HA:2   2     4   2.01          // S88-4C-drukknop  0-max \n" +
                loc_line("N1 ", "Stick Loc", 3) + loc_line("N1 ", "Knop Loc", 4));
  dir.write("script.txt",
            "10000 key Space\n"            // track on
            "11000 joy 1 x 128\n"          // hand 1: half way, 14 of 28 steps
            "12000 s88 2.01 on\n"          // hand 2, button 1: one step up
            "12200 s88 2.01 off\n"
            "13000 s88 2.03 on\n"          // buttons 3 + 4: reverse
            "13000 s88 2.04 on\n"
            "13200 s88 2.03 off\n"
            "13200 s88 2.04 off\n"
            "14000 dump drive.txt\n"
            "15000 s88 2.01 on\n"          // buttons 1 + 2: emergency stop
            "15000 s88 2.02 on\n"
            "16500 s88 2.01 off\n"
            "16500 s88 2.02 off\n"
            "17000 dump stop.txt\n"
            "18000 key Enter\n"
            "18600 key Enter\n");
  int rc = spx_test::run_program(kSpoorvex, {"S88=2"}, dir.path(),
                                 {{"SPX_SCREEN", "headless"},
                                  {"SPX_PACE", "free"},
                                  {"SPX_SCRIPT", "script.txt"},
                                  {"SPX_STOP_AFTER", "60"},
                                  {"SPX_COM2", "none"},
                                  {"SPX_S88_MODULES", "2"},
                                  {"SPX_TRACE", "trace.txt"}});
  ASSERT_EQ(rc, 0) << dir.read("program.log");

  Dump drive = spx_test::read_dump(dir / "drive.txt");
  ASSERT_TRUE(drive.ok);
  EXPECT_EQ(drive.at(2, 2, 9), "Stick Loc") << drive.all();
  EXPECT_EQ(drive.at(1, 2, 1), "1");  // the hand cells
  EXPECT_EQ(drive.at(1, 3, 1), "2");

  Dump stop = spx_test::read_dump(dir / "stop.txt");
  ASSERT_TRUE(stop.ok);
  EXPECT_NE(stop.text[24].find("T r e i n b a a n    A f g e s c h a k e l d"), std::string::npos)
      << stop.all();

  // what the decoders saw while the track was on
  auto m = std::make_unique<pc::Machine>();
  ASSERT_TRUE(spx_test::read_machine(dir.path(), m.get()));
  EXPECT_EQ(m->dcc[3].speed, 15);  // 14 steps + 0.5, from the drive step 1 on
  EXPECT_EQ(m->dcc[3].dir, 1);
  EXPECT_EQ(m->dcc[4].speed, 2);   // one step up
  EXPECT_EQ(m->dcc[4].dir, -1);
  EXPECT_EQ(m->track_violations, 0u);

  // after the Space key the track went off once, from the emergency stop, and stayed off
  std::istringstream trace(dir.read("trace.txt"));
  std::string line;
  std::vector<std::pair<double, int>> mcr;
  while (std::getline(trace, line))
    if (line.find("COM1 MCR") != std::string::npos)
      mcr.push_back({std::stod(line) / 1e6, std::stoi(line.substr(line.size() - 2), nullptr, 16)});
  int offs = 0;
  bool was_on = false;
  for (const auto& [t, v] : mcr) {
    if (t < 10.0) continue;  // the port's opening and the clock calibration
    bool on = v & 1;  // DTR
    if (was_on && !on) {
      ++offs;
      EXPECT_GE(t, 15.0);
      EXPECT_LT(t, 15.2);
    }
    was_on = on;
  }
  EXPECT_EQ(offs, 1);
  EXPECT_FALSE(was_on);

  // the hands are in the database saved at the switch-off
  std::string db = dir.read("spoorvex.dbf");
  EXPECT_NE(db.find("HA:1   1     3     24   916"), std::string::npos) << db;
  EXPECT_NE(db.find("HA:2   2     4   2.01"), std::string::npos) << db;
}

// A result of the local inputs is a record number, 99 included: a hand driving the locomotive
// of record 99 must not open the quit question.
TEST(HandScenario, AHandOnTheLocomotiveOfRecord99AsksNoQuitQuestion) {
  WorkDir dir;
  std::string db = "HA:1   1    99     24   916 // Gamepoort \n";
  for (int a = 1; a <= 99; ++a) db += loc_line("N1 ", "L" + std::to_string(a), a);
  dir.write("spoorvex.dbf", db);
  dir.write("script.txt",
            "10000 key Space\n"    // track on
            "11000 joy 1 x 128\n"  // hand 1: half way
            "12000 dump drive.txt\n"
            "12500 key Space\n"    // track off
            "13000 key Enter\n"
            "13600 key Enter\n");
  int rc = spx_test::run_program(kSpoorvex, {}, dir.path(),
                                 {{"SPX_SCREEN", "headless"},
                                  {"SPX_PACE", "free"},
                                  {"SPX_SCRIPT", "script.txt"},
                                  {"SPX_STOP_AFTER", "60"},
                                  {"SPX_COM2", "none"}});
  ASSERT_EQ(rc, 0) << dir.read("program.log");
  Dump drive = spx_test::read_dump(dir / "drive.txt");
  ASSERT_TRUE(drive.ok);
  EXPECT_EQ(drive.all().find("afsluiten"), std::string::npos) << drive.all();
  auto m = std::make_unique<pc::Machine>();
  ASSERT_TRUE(spx_test::read_machine(dir.path(), m.get()));
  EXPECT_EQ(m->dcc[99].speed, 15);  // the stick's speed reached the track
}

}  // namespace
