// make run (scripts/run.sh): it empties its run directory but for the ini file and starts
// Spoorvex there with the parameters given, but never while a program of an earlier run still
// runs in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "main/tests/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kRunSh = std::string(SPX_SOURCE_DIR) + "/scripts/run.sh";
const std::string kBuild = fs::path(SPX_BIN_DIR).parent_path().string();

// run.sh in top as make run calls it, the main program quitting at once through a script.
int run_sh(const spx_test::WorkDir& top, const std::vector<std::string>& params = {}) {
  std::vector<std::string> args = {kBuild, "run"};
  args.insert(args.end(), params.begin(), params.end());
  return spx_test::run_program(kRunSh, args, top.path(),
                               {{"SPX_PACE", "free"},
                                {"SPX_SCREEN", "headless"},
                                {"SPX_COM2", "none"},
                                {"SPX_SCRIPT", (top / "script.txt").string()}});
}

TEST(MakeRun, RefusesARunDirectoryWhereAProgramOfAnEarlierRunStillRuns) {
  spx_test::WorkDir top;
  fs::create_directory(top / "run");
  top.write("run/.spoorvex-run", "");
  top.write("run/spoorvex.dbf", "// the live run's\n");
  top.write("script.txt", "10000 key Enter\n10600 key Enter\n");

  // the earlier run's program holds its machine file
  int live = open((top / "run/.spoorvex-pc").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_SH), 0);
  EXPECT_EQ(run_sh(top), 2);
  EXPECT_NE(top.read("program.log").find("still runs in 'run'"), std::string::npos);
  EXPECT_EQ(top.read("run/spoorvex.dbf"), "// the live run's\n");

  // once it has ended, the directory is emptied and the new run starts there
  close(live);
  EXPECT_EQ(run_sh(top), 0) << top.read("program.log");
  EXPECT_FALSE(top.exists("run/spoorvex.dbf"));
  EXPECT_TRUE(top.exists("run/Spoorvex.ini"));
}

// The ini file stays across runs, and with it the calibration: a second run starts at once
// with the count the first one measured (here one set by hand), while the layout is the
// example again.
TEST(MakeRun, KeepsTheIniFileAndEmptiesTheRest) {
  spx_test::WorkDir top;
  top.write("script.txt", "10000 key Enter\n10600 key Enter\n");
  ASSERT_EQ(run_sh(top), 0) << top.read("program.log");
  std::string ini = top.read("run/Spoorvex.ini");
  size_t ul = ini.find("UL=");
  ASSERT_NE(ul, std::string::npos) << ini;
  ini.replace(ul, ini.find(' ', ul) - ul, "UL=1234");
  top.write("run/Spoorvex.ini", ini);
  top.write("run/spoorvex.dbf", "// the earlier run's layout\n");
  top.write("run/locs.tmp", "left behind\n");

  ASSERT_EQ(run_sh(top, {"DC"}), 0) << top.read("program.log");
  EXPECT_NE(top.read("run/Spoorvex.ini").find("UL=1234 "), std::string::npos)
      << top.read("run/Spoorvex.ini");
  EXPECT_FALSE(top.exists("run/spoorvex.dbf"));
  EXPECT_FALSE(top.exists("run/locs.tmp"));
  EXPECT_TRUE(top.exists("run/.spoorvex-run"));
}

// make run builds the programs only and hands ARGS to the main program as its parameters.
TEST(MakeRun, BuildsTheProgramsOnlyAndPassesTheStartParameters) {
  spx_test::WorkDir top;
  int rc = spx_test::run_program(
      "/usr/bin/env",
      {"make", "-n", "-C", SPX_SOURCE_DIR, "run", "BUILD=" + (top / "b").string(), "ARGS=DC DR=8"},
      top.path(), {});
  std::string plan = top.read("program.log");
  ASSERT_EQ(rc, 0) << plan;
  EXPECT_NE(plan.find("--target programs"), std::string::npos) << plan;
  EXPECT_NE(plan.find("run.sh " + (top / "b").string() + " run DC DR=8"), std::string::npos)
      << plan;
}

}  // namespace
