/*
 * Checks how dos_system starts programs and deletes files, using a throwaway directory tree. Tests
 * put small scripts or junk into the bin directory that SPX_BIN names, run command lines from the
 * work directory, and judge by the return value, dos_errno and the files left behind. The result
 * is the program's exit code, or -1 with the reason in dos_errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/runner.h"

namespace fs = std::filesystem;

namespace {

// A bin directory with fake programs and a working directory, both fresh per test.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/spx-runner-XXXXXX";
    root_ = mkdtemp(tmpl);
    bin_ = root_ / "bin";
    work_ = root_ / "work";
    fs::create_directories(bin_);
    fs::create_directories(work_);
    // The working directory belongs to the whole process, so it is kept here for TearDown to
    // restore.
    old_cwd_ = fs::current_path();
    fs::current_path(work_);
    pc::reset_for_test("SPX_BIN=" + bin_.string());
  }
  // Steps out of the tree before deleting it; otherwise the process would stand in a directory
  // that no longer exists and the next current_path() would throw.
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  void program(const std::string& name, const std::string& body, bool exec = true) {
    fs::path p = bin_ / name;
    // The temporary stream closes at the end of the statement, so the file is complete and no
    // longer open for writing when it is started.
    std::ofstream(p) << body;
    chmod(p.c_str(), exec ? 0755 : 0644);
  }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path root_, bin_, work_, old_cwd_;
};

TEST_F(Runner, StartsAProgramByNameWithoutRegardToCaseAndWaitsForIt) {
  // The fake program records its arguments and working directory, then ends with 3.
  program("spx-spec", "#!/bin/sh\necho \"$# $1 $2\" > args.txt\npwd >> args.txt\nexit 3\n");
  EXPECT_EQ(dos_program_exists("SPX-SPEC.exe"), 1);
  EXPECT_EQ(dos_program_exists("Spx-Spec"), 1);
  EXPECT_EQ(dos_program_exists("SPX-HELP.EXE"), 0);

  // Repeated blanks separate arguments without making empty ones, so the script counts two.
  EXPECT_EQ(dos_system("SPX-SPEC.exe  one   two"), 3);
  // it has ended when the call returns, in the same working directory
  EXPECT_EQ(read(work_ / "args.txt"), "2 one two\n" + fs::canonical(work_).string() + "\n");
}

TEST_F(Runner, StartFailuresAreReportedWithTheirDosReasons) {
  program("spx-junk", "this is not a program\n");           // executable bit, no format
  program("spx-plain", "#!/bin/sh\nexit 0\n", /*exec=*/false);  // no executable bit
  std::ofstream(work_ / "victim.txt") << "x";
  struct Case {
    std::string cmd;
    int err;
    const char* text;
  };
  // The blank before the arguments counts towards the tail: 1 + 127 is 128 and too long, and that
  // is reported ahead of the bad format. A name with a path is refused even if the file exists,
  // while a bare rm is looked for in the bin directory only and not found.
  const std::vector<Case> cases = {
      {"SPX-HELP.exe", DOS_ENOENT, "No such file or directory"},
      {"spx-plain", DOS_ENOENT, "No such file or directory"},
      {"spx-junk", DOS_ENOEXEC, "Exec format error"},
      {"spx-junk " + std::string(127, 'a'), DOS_E2BIG, "Arg list too long"},
      {"../bin/spx-junk", DOS_EACCES, "Permission denied"},
      {"/bin/rm victim.txt", DOS_EACCES, "Permission denied"},
      {"rm victim.txt", DOS_ENOENT, "No such file or directory"},
      {"", DOS_EINVAL, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    // Cleared so that the number left by the case before cannot pass for this one.
    dos_errno = 0;
    EXPECT_EQ(dos_system(c.cmd.c_str()), -1);
    EXPECT_EQ(dos_errno, c.err);
    EXPECT_STREQ(dos_strerror(dos_errno), c.text);
  }
  EXPECT_TRUE(fs::exists(work_ / "victim.txt"));
  // a tail of exactly 126 characters still runs
  program("spx-ok", "#!/bin/sh\nexit 0\n");
  // One blank plus 125 letters makes the 126.
  EXPECT_EQ(dos_system(("spx-ok " + std::string(125, 'a')).c_str()), 0);
}

TEST_F(Runner, HostStartFailuresMapToTheDosNumbers) {
  EXPECT_EQ(pc::dos_error_from_errno(ENOMEM), DOS_ENOMEM);
  EXPECT_EQ(pc::dos_error_from_errno(EAGAIN), DOS_ENOMEM);
  EXPECT_EQ(pc::dos_error_from_errno(E2BIG), DOS_E2BIG);
  EXPECT_EQ(pc::dos_error_from_errno(ENOEXEC), DOS_ENOEXEC);
  EXPECT_EQ(pc::dos_error_from_errno(ENOENT), DOS_ENOENT);
}

TEST_F(Runner, DelRemovesOnePlainFileOfTheWorkingDirectoryAndNothingElse) {
  std::ofstream(work_ / "locs.tmp") << "x";
  std::ofstream(root_ / "outside.tmp") << "x";
  fs::create_directories(work_ / "sub");
  std::ofstream(work_ / "sub" / "inner.tmp") << "x";
  std::ofstream(work_ / "a.tmp") << "x";
  std::ofstream(work_ / "b.tmp") << "x";
  std::ofstream(work_ / ".spoorvex-pc") << "x";

  EXPECT_EQ(dos_system("del LOCS.TMP"), 0);  // found without regard to case
  EXPECT_FALSE(fs::exists(work_ / "locs.tmp"));
  EXPECT_EQ(dos_system("DEL gone.tmp"), 0);  // a missing file is no error, as in DOS

  // These cover paths, a wildcard, two names, a directory, a drive letter, no name at all and the
  // machine file.
  const std::vector<std::string> refused = {
      "del ../outside.tmp", "del sub/inner.tmp", "del sub\\inner.tmp", "del *.tmp",
      "del a.tmp b.tmp",    "del sub",           "del c:a.tmp",        "del",
      "del .spoorvex-pc",
  };
  for (const std::string& cmd : refused) {
    SCOPED_TRACE(cmd);
    dos_errno = 0;
    EXPECT_EQ(dos_system(cmd.c_str()), -1);
    EXPECT_EQ(dos_errno, DOS_EACCES);
  }
  EXPECT_TRUE(fs::exists(root_ / "outside.tmp"));
  EXPECT_TRUE(fs::exists(work_ / "sub" / "inner.tmp"));
  EXPECT_TRUE(fs::exists(work_ / "a.tmp"));
  EXPECT_TRUE(fs::exists(work_ / "b.tmp"));
  EXPECT_TRUE(fs::exists(work_ / ".spoorvex-pc"));  // the machine file is no plain file name
}

}  // namespace
