// DOS_command in the main program's own process: a program that cannot be started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "main/companions.h"
#include "main/tests/track_fixture.h"
#include "pc/speaker.h"
#include "pc/tests/support/work_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(CompanionStart, AProgramThatCannotBeStartedSoundsItsToneAndReportsNoRun) {
  spx_test::ScopedWorkDir dir("companions");
  fs::create_directories("bin");
  std::ofstream("bin/SPX-ACK") << "no program\n";
  fs::permissions("bin/SPX-ACK", fs::perms::owner_all);
  track_test::Reset_Track("SPX_BIN=" + (dir.path() / "bin").string());
  pc::Time t0 = pc::now();
  EXPECT_EQ(DOS_command("SPX-ACK.exe"), 0);
  const auto& log = pc::speaker_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hz, 100u);
  EXPECT_EQ(log[1].hz, 0u);
  EXPECT_NEAR(track_test::ms(log[1].t - log[0].t), 50.0, 5.0);  // the serving wait's steps
  // the message stood for a second before the status text came back
  EXPECT_NEAR(track_test::ms(pc::now() - t0), 1050.0, 100.0);
  EXPECT_NEAR(StopTijd, Nu(), 0.1);
  // a program that is not there is not started and shows nothing
  pc::speaker_clear();
  EXPECT_EQ(DOS_command("SPX-CVs.exe"), 0);
  EXPECT_TRUE(pc::speaker_log().empty());
}

}  // namespace
