/*
 * Exercises the DOS-style file calls on real files and checks both the return values and what is
 * left in the directory. The fixture gives a test its own working directory, where files are
 * planted directly, worked on through the dos_ calls, and read back directly. A save runs from
 * dos_create through writes to dos_commit, and the old file must stay intact until the commit
 * succeeds. The last test starts a separate program to check the clean-up of temporary files,
 * which depends on a lock shared between programs.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "pc/dosfile.h"
#include "pc/tests/support/work_dir.h"

namespace {

// Each test works in a fresh directory of its own.
class DosFileTest : public ::testing::Test {
 protected:
  // The directory is held in an optional so that its life runs from here to the reset in TearDown,
  // not from construction of the fixture.
  void SetUp() override {
    work_.emplace("dosfile");
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, perhaps with a fault still armed; clearing it here
    // keeps it from breaking a save in the next test.
    pc::dosfile_fault(pc::DosFault::none);
    work_.reset();
  }
  static void put(const char* name, const std::string& bytes) { spx_test::put_file(name, bytes); }
  static std::string get(const char* name) { return spx_test::file_bytes(name); }
  // size is the whole buffer with its terminating zero, so a returned line has at most size - 1
  // characters. A file that cannot be opened gives an empty list, the same as an empty file.
  static std::vector<std::string> lines(const char* name, int size) {
    std::vector<std::string> out;
    DosFile* f = dos_open_read(name);
    if (!f) return out;
    std::vector<char> buf(size);
    while (dos_read_line(f, buf.data(), size)) out.emplace_back(buf.data());
    dos_close(f);
    return out;
  }
  // Counts hidden names too, so a leftover temporary file shows up. exists() follows links, so a
  // link to nothing is not counted.
  int entries() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(work_->path())) n += e.exists() ? 1 : 0;
    return n;
  }
  std::optional<spx_test::ScopedWorkDir> work_;
};

TEST_F(DosFileTest, ReadsDosTextLinesAndStopsAtCtrlZ) {
  // Mixes both line endings. The empty line must come back as "" and not be taken for the end, and
  // the last line counts although Ctrl-Z, not a line end, closes it.
  put("layout.dbf", "first\r\nsecond\nthird\r\n\r\nlast no end\x1Ajunk after\r\n");
  EXPECT_EQ(lines("layout.dbf", 120),
            (std::vector<std::string>{"first", "second", "third", "", "last no end"}));
}

TEST_F(DosFileTest, LongLineIsCutNotSplit) {
  // With a buffer of 120 the first read keeps 119 characters and must skip the other 181, or they
  // would appear as a second line.
  put("long.txt", std::string(300, 'x') + "\r\nnext\r\n");
  auto l = lines("long.txt", 120);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], std::string(119, 'x'));
  EXPECT_EQ(l[1], "next");

  // read whole, the same line keeps all of its characters
  DosFile* f = dos_open_read("long.txt");
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_EQ(dos_read_line(f, &line), 1);
  EXPECT_EQ(line, std::string(300, 'x'));
  ASSERT_EQ(dos_read_line(f, &line), 1);
  EXPECT_EQ(line, "next");
  EXPECT_EQ(dos_read_line(f, &line), 0);
  dos_close(f);
}

TEST_F(DosFileTest, NamesResolveWithoutRegardToCase) {
  put("layout.dbf", "x\n");
  char real[64];
  // The third argument receives the spelling found on disk, not the one asked for.
  ASSERT_EQ(dos_find("LAYOUT.DBF", real, sizeof real), 1);
  EXPECT_STREQ(real, "layout.dbf");
  EXPECT_EQ(dos_exists("Layout.Dbf"), 1);
  EXPECT_EQ(dos_exists("other.dbf"), 0);

  // A save under another spelling replaces the file that is there, leaving no twin.
  DosFile* f = dos_create("LAYOUT.dbf");
  ASSERT_NE(f, nullptr);
  dos_fprintf(f, "new %d\n", 7);
  ASSERT_EQ(dos_commit(f), 0);
  EXPECT_EQ(get("layout.dbf"), "new 7\n");
  EXPECT_EQ(entries(), 1);

  EXPECT_EQ(dos_delete("LAYOUT.DBF"), 0);
  EXPECT_EQ(entries(), 0);
  // A missing file counts as deleted and returns 0; -1 is kept for names or entries that are
  // refused.
  EXPECT_EQ(dos_delete("layout.dbf"), 0);  // already gone
}

TEST_F(DosFileTest, NamesOutsideTheWorkingDirectoryAreRefused) {
  // sub/x.dbf really exists, so its refusal must come from the form of the name and not from a
  // failed lookup.
  std::filesystem::create_directory("sub");
  put("sub/x.dbf", "secret\n");
  for (const char* bad : {"../x.dbf", "sub/x.dbf", "/etc/passwd", "..", "a..b", "C:X.DBF",
                          "sub\\x.dbf", ".hidden", ".", ".~spx-save-abc123", ".TA1.", "",
                          "a\tb"}) {
    EXPECT_EQ(dos_name_ok(bad), 0) << bad;
    EXPECT_EQ(dos_open_read(bad), nullptr) << bad;
    EXPECT_EQ(dos_create(bad), nullptr) << bad;
    EXPECT_EQ(dos_delete(bad), -1) << bad;
    // The text belongs to the latest failure, here the dos_delete just above.
    EXPECT_NE(std::string(dos_error()).find("not a plain file name"), std::string::npos) << bad;
  }
  EXPECT_EQ(dos_name_ok("spx-spec.tmp"), 1);
  EXPECT_EQ(dos_name_ok(".TA1"), 1);  // a name that is only an extension, as DOS had it
}

TEST_F(DosFileTest, LinksAndDevicesAreNotFiles) {
  ASSERT_EQ(symlink("/dev/null", "COM2"), 0);
  ASSERT_EQ(symlink("/etc/hostname", "link.dbf"), 0);
  EXPECT_EQ(dos_exists("com2"), 0);
  EXPECT_EQ(dos_exists("link.dbf"), 0);
  // A missing file would give 0, so -1 shows that the link was found under the other spelling and
  // refused.
  EXPECT_EQ(dos_delete("COM2"), -1);
  // Creating succeeds; the refusal comes at the commit, so a caller that ignores the result of
  // dos_commit would miss it. The link itself must be left as it was.
  DosFile* f = dos_create("link.dbf");
  ASSERT_NE(f, nullptr);
  dos_write(f, "x");
  EXPECT_EQ(dos_commit(f), -1);
  EXPECT_EQ(std::filesystem::read_symlink("link.dbf"), "/etc/hostname");
}

TEST_F(DosFileTest, FailedSaveLeavesTheOldFile) {
  put("spoorvex.dbf", "old contents\r\n");
  std::string big(10000, 'n');
  // Breaks the save at two stages, while writing the temporary file and while renaming it over the
  // old one. Both must end the same way: old contents, one directory entry, and an error that
  // names the file.
  for (pc::DosFault fault : {pc::DosFault::write, pc::DosFault::rename}) {
    pc::dosfile_fault(fault);
    DosFile* f = dos_create("spoorvex.dbf");
    ASSERT_NE(f, nullptr);
    dos_write(f, big.c_str());
    EXPECT_EQ(dos_commit(f), -1);
    EXPECT_EQ(get("spoorvex.dbf"), "old contents\r\n");
    EXPECT_EQ(entries(), 1) << "the temporary file is removed";
    EXPECT_NE(std::string(dos_error()).find("spoorvex.dbf"), std::string::npos);
  }
  // A save abandoned before its commit (the program killed mid-save) changes nothing either.
  DosFile* f = dos_create("spoorvex.dbf");
  dos_write(f, "half");
  // Closing without a commit discards what was written.
  dos_close(f);
  EXPECT_EQ(get("spoorvex.dbf"), "old contents\r\n");
  // The next save works and keeps the file's permissions.
  chmod("spoorvex.dbf", 0600);
  // Nothing clears the rename fault set in the loop, so this save relies on an armed fault being
  // used up by the save it breaks.
  f = dos_create("spoorvex.dbf");
  dos_write(f, big.c_str());
  EXPECT_EQ(dos_commit(f), 0);
  EXPECT_EQ(get("spoorvex.dbf"), big);
  struct stat st;
  ASSERT_EQ(stat("spoorvex.dbf", &st), 0);
  // The mask drops the file type bits. The mode needs checking because the rename puts a new file
  // in place of the old one.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A program that starts alone in its directory removes what a killed save left (only files
// of that exact form); while another program of the directory lives (holding the machine
// file), nothing is removed.
TEST_F(DosFileTest, AProgramStartingAloneRemovesTheTemporaryFilesOfKilledSaves) {
  // Runs the helper program in the current directory with just the two settings below as its
  // environment, and waits for it. Returns its exit code, or -1 if it could not be started or did
  // not exit normally.
  auto start_program = [] {
    char prog[] = SPX_CONSOLE_CHECK;
    char a1[] = "--for", a2[] = "0";
    char* argv[] = {prog, a1, a2, nullptr};
    char e1[] = "SPX_SCREEN=headless", e2[] = "SPX_PACE=free";
    char* envp[] = {e1, e2, nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, prog, nullptr, nullptr, argv, envp) != 0) return -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The form is the prefix and exactly six letters or digits. The names to keep miss it by one
  // character less, one more, a dot among the six, or text before the prefix.
  const std::vector<std::string> stale = {".~spx-save-a1B2c3", ".~spx-save-XXXXXX"};
  const std::vector<std::string> kept = {".~spx-save-a1B2c", ".~spx-save-a1B2c34",
                                         ".~spx-save-a1B2.3", "x.~spx-save-a1B2c3"};
  for (const std::string& n : stale) put(n.c_str(), "half a save");
  for (const std::string& n : kept) put(n.c_str(), "someone's");
  // This name and the link's have the right form, but they are not regular files and must survive.
  std::filesystem::create_directory(".~spx-save-dir123");
  std::filesystem::create_symlink("spoorvex.dbf", ".~spx-save-link12");

  int other = open(".spoorvex-pc", O_RDWR | O_CREAT, 0600);  // another program lives here
  ASSERT_GE(other, 0);
  // The shared lock stands for a living program: the one started next cannot be alone, so it must
  // leave even the stale files.
  ASSERT_EQ(flock(other, LOCK_SH), 0);
  ASSERT_EQ(start_program(), 0);
  for (const std::string& n : stale) EXPECT_TRUE(std::filesystem::exists(n)) << n;
  // Gives up the lock. The first child has already been waited for, so no process still holds the
  // descriptor.
  close(other);

  ASSERT_EQ(start_program(), 0);
  for (const std::string& n : stale) EXPECT_FALSE(std::filesystem::exists(n)) << n;
  for (const std::string& n : kept) EXPECT_EQ(get(n.c_str()), "someone's") << n;
  EXPECT_TRUE(std::filesystem::is_directory(".~spx-save-dir123"));
  EXPECT_TRUE(std::filesystem::is_symlink(".~spx-save-link12"));
}

}  // namespace
