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

TEST(MakeRun, RefusesARunDirectoryWhereAProgramOfAnEarlierRunStillRuns) {
  spx_test::WorkDir top;
  fs::create_directory(top / "run");
  top.write("run/.spoorvex-run", "");
  top.write("run/spoorvex.dbf", "// the live run's\n");
  top.write("script.txt", "10000 key Enter\n10600 key Enter\n");
  const std::string run_sh = std::string(SPX_SOURCE_DIR) + "/scripts/run.sh";
  const std::string build = fs::path(SPX_BIN_DIR).parent_path().string();
  const std::map<std::string, std::string> env = {{"SPX_PACE", "free"},
                                                  {"SPX_SCREEN", "headless"},
                                                  {"SPX_COM2", "none"},
                                                  {"SPX_SCRIPT", (top / "script.txt").string()}};

  // the earlier run's program holds its machine file
  int live = open((top / "run/.spoorvex-pc").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_SH), 0);
  EXPECT_EQ(spx_test::run_program(run_sh, {build, "run"}, top.path(), env), 2);
  EXPECT_NE(top.read("program.log").find("still runs in 'run'"), std::string::npos);
  EXPECT_EQ(top.read("run/spoorvex.dbf"), "// the live run's\n");

  // once it has ended, the directory is emptied and the new run starts there
  close(live);
  EXPECT_EQ(spx_test::run_program(run_sh, {build, "run"}, top.path(), env), 0)
      << top.read("program.log");
  EXPECT_FALSE(top.exists("run/spoorvex.dbf"));
  EXPECT_TRUE(top.exists("run/Spoorvex.ini"));
}

// The ini file stays across runs, and with it the calibration: a second run starts at once
// with the count the first one measured (here one set by hand), while the layout is the
// example again.
TEST(MakeRun, KeepsTheIniFileAndEmptiesTheRest) {
  spx_test::WorkDir top;
  top.write("script.txt", "10000 key Enter\n10600 key Enter\n");
  const std::string run_sh = std::string(SPX_SOURCE_DIR) + "/scripts/run.sh";
  const std::string build = fs::path(SPX_BIN_DIR).parent_path().string();
  const std::map<std::string, std::string> env = {{"SPX_PACE", "free"},
                                                  {"SPX_SCREEN", "headless"},
                                                  {"SPX_COM2", "none"},
                                                  {"SPX_SCRIPT", (top / "script.txt").string()}};
  ASSERT_EQ(spx_test::run_program(run_sh, {build, "run"}, top.path(), env), 0)
      << top.read("program.log");
  std::string ini = top.read("run/Spoorvex.ini");
  size_t ul = ini.find("UL=");
  ASSERT_NE(ul, std::string::npos) << ini;
  ini.replace(ul, ini.find(' ', ul) - ul, "UL=1234");
  top.write("run/Spoorvex.ini", ini);
  top.write("run/spoorvex.dbf", "// the earlier run's layout\n");
  top.write("run/locs.tmp", "left behind\n");

  ASSERT_EQ(spx_test::run_program(run_sh, {build, "run", "DC"}, top.path(), env), 0)
      << top.read("program.log");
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
  EXPECT_NE(plan.find("run.sh " + (top / "b").string() + " run DC DR=8"), std::string::npos) << plan;
}

}  // namespace
