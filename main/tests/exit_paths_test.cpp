// Every way out of the real program, headless and in a terminal: the quit key, a P50X host's
// end, a fatal host command, a fatal line in the database, a script's stop, SPX_STOP_AFTER,
// the end of input and the signals. Each must leave the booster off (its last modem-control
// write 08h, the machine file's booster unpowered), the host's COM2 link gone, the database
// as a quit would leave it, and the exit code of its kind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/tests/run_program.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;
using spx_test::WorkDir;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

enum class Db { saved, untouched, none };  // what the database must be afterwards

struct ExitCase {
  const char* name;
  bool terminal;
  std::string script;           // inputs; the track goes on at 10 s in every case
  std::map<std::string, std::string> env;
  int signal;                   // sent once the track is on (0: none)
  int code;                     // the exit code
  Db db;
  std::string db_text;          // a database to start with (empty: none)
  std::string says = "";        // on standard error, when headless
};

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The modem-control writes of COM1 in the trace, in order.
std::vector<std::string> booster_mcr(const fs::path& trace) {
  std::vector<std::string> out;
  std::istringstream in(read_file(trace));
  std::string line;
  while (std::getline(in, line))
    if (line.find(" COM1 MCR ") != std::string::npos) out.push_back(line.substr(line.size() - 2));
  return out;
}

bool track_on(const fs::path& trace) {
  std::vector<std::string> m = booster_mcr(trace);
  return !m.empty() && m.back() == "09";
}

const char* kOn = "10000 key Space\n";
// keeps the script from running out, so only the case's own end ends the program
const char* kLater = "500000 key x\n";
const char* kBadDatabase = "X FOO=1\n";

std::vector<ExitCase> cases() {
  std::vector<ExitCase> c = {
      {"QuitKey", false, std::string(kOn) + "12000 key Space\n13000 key Enter\n13600 key Enter\n",
       {}, 0, 0, Db::saved, ""},
      {"HostEnd", false, std::string(kOn) + "12000 host 78\n12500 host A6\n" + kLater, {}, 0, 0,
       Db::saved, ""},
      {"UnknownP50xCommand", false, std::string(kOn) + "12000 host 78 EE\n" + kLater, {}, 0, 1,
       Db::none, "", "EEh : onbekend (hexadecimaal) P50xb commando"},
      {"FatalFileError", false, kOn, {}, 0, 1, Db::untouched, kBadDatabase,
       ">>FOO=1<< onbekende / verkeerde parameter"},
      {"ScriptStop", false, std::string(kOn) + "12000 stop\n" + kLater, {}, 0, 0, Db::saved, ""},
      {"StopAfter", false, std::string(kOn) + kLater, {{"SPX_STOP_AFTER", "12"}}, 0, 0, Db::saved,
       ""},
      {"InputRunOut", false, kOn, {}, 0, 3, Db::saved, ""},
      {"Sigterm", false, std::string(kOn) + kLater, {}, SIGTERM, 128 + SIGTERM, Db::saved, ""},
      {"Sigint", false, std::string(kOn) + kLater, {}, SIGINT, 128 + SIGINT, Db::saved, ""},
      {"Sighup", false, std::string(kOn) + kLater, {}, SIGHUP, 128 + SIGHUP, Db::saved, ""},
      {"TerminalQuitKey", true,
       std::string(kOn) + "12000 key Space\n13000 key Enter\n13600 key Enter\n", {}, 0, 0,
       Db::saved, ""},
      {"TerminalScriptStop", true, std::string(kOn) + "12000 stop\n" + kLater, {}, 0, 0, Db::saved,
       ""},
      {"TerminalSigterm", true, std::string(kOn) + kLater, {}, SIGTERM, 128 + SIGTERM, Db::saved,
       ""},
      {"TerminalSigint", true, std::string(kOn) + kLater, {}, SIGINT, 128 + SIGINT, Db::saved, ""},
      {"TerminalHangUp", true, std::string(kOn) + kLater, {}, SIGHUP, 128 + SIGHUP, Db::saved, ""},
  };
  return c;
}

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitPath : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitPath, LeavesTheBoosterOffTheLinkGoneAndTheDatabaseAsAQuitWould) {
  const ExitCase& c = GetParam();
  WorkDir dir;
  dir.write("script.txt", c.script);
  if (!c.db_text.empty()) dir.write("spoorvex.dbf", c.db_text);
  std::map<std::string, std::string> env = {
      {"SPX_PACE", "free"},       {"SPX_SCRIPT", "script.txt"}, {"SPX_TRACE", "trace.txt"},
      {"SPX_COM2", "pty"},        {"SPX_STOP_AFTER", "600"},
  };
  if (!c.terminal) env["SPX_SCREEN"] = "headless";
  for (const auto& [k, v] : c.env) env[k] = v;

  spx_test::Program p(kSpoorvex, dir.path(), env, c.terminal);
  ASSERT_TRUE(p.started());
  if (c.signal != 0) {
    // the signal comes while the track is on
    for (int i = 0; i < 6000 && !track_on(dir / "trace.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(track_on(dir / "trace.txt"));
    p.signal(c.signal);
  }
  EXPECT_EQ(p.wait(), c.code) << dir.read("program.log");
  if (!c.says.empty()) {
    EXPECT_NE(dir.read("program.log").find(c.says), std::string::npos);
  }

  std::vector<std::string> mcr = booster_mcr(dir / "trace.txt");
  if (c.db != Db::untouched) {
    ASSERT_FALSE(mcr.empty());
    EXPECT_NE(std::find(mcr.begin(), mcr.end(), "09"), mcr.end());  // it was on
  }
  if (!mcr.empty()) {
    EXPECT_EQ(mcr.back(), "08");
  }
  auto m = std::make_unique<pc::Machine>();
  ASSERT_TRUE(spx_test::read_machine(dir.path(), m.get()));
  EXPECT_EQ(m->booster_lines[0] & 1, 0);  // unpowered
  EXPECT_FALSE(fs::is_symlink(dir / "COM2"));

  std::string db = dir.read("spoorvex.dbf");
  switch (c.db) {
    case Db::saved: EXPECT_NE(db.find("\"Motorola Oud"), std::string::npos) << db; break;
    case Db::untouched: EXPECT_EQ(db, c.db_text); break;
    case Db::none: EXPECT_FALSE(dir.exists("spoorvex.dbf")); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Every, ExitPath, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The program named name that pid started (a child process of pid), or -1.
pid_t child_of(pid_t pid, const std::string& name) {
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    std::ifstream f(e.path() / "stat");
    std::string stat;
    if (!std::getline(f, stat)) continue;
    size_t paren = stat.rfind(')');  // the name may hold blanks
    if (paren == std::string::npos) continue;
    std::istringstream rest(stat.substr(paren + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == pid && stat.find("(" + name + ")") != std::string::npos)
      return static_cast<pid_t>(std::stol(e.path().filename().string()));
  }
  return -1;
}

// The signal reaches the program while it waits for a companion: the companion is ended
// through its own shutdown first, then the program through its own.
TEST(ExitPathCompanion, ASignalWhileACompanionRunsEndsItThenTheProgram) {
  WorkDir dir;
  dir.write("script.txt", "10000 key ?\n500000 key x\n");  // the help program waits for a key
  spx_test::Program p(kSpoorvex, dir.path(),
                      {{"SPX_PACE", "free"}, {"SPX_SCREEN", "headless"}, {"SPX_COM2", "pty"},
                       {"SPX_SCRIPT", "script.txt"}, {"SPX_TRACE", "trace.txt"},
                       {"SPX_STOP_AFTER", "600"}});
  ASSERT_TRUE(p.started());
  pid_t companion = -1;
  for (int i = 0; i < 6000 && (companion = child_of(p.pid(), "spx-help")) < 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(companion, 0);
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait(), 128 + SIGTERM) << dir.read("program.log");
  EXPECT_NE(kill(companion, 0), 0);  // ended, and waited for
  // ended by the signal, not by the key it waited for
  auto m = std::make_unique<pc::Machine>();
  std::ifstream f(dir / ".spoorvex-pc", std::ios::binary);
  f.read(reinterpret_cast<char*>(m.get()), sizeof(pc::Machine));
  EXPECT_LT(m->now_ns, 500 * pc::kNsPerS);
  std::vector<std::string> mcr = booster_mcr(dir / "trace.txt");
  ASSERT_FALSE(mcr.empty());
  EXPECT_EQ(mcr.back(), "08");
  EXPECT_FALSE(fs::is_symlink(dir / "COM2"));
}

// ---- files that cannot be read, a last save that fails ----

namespace unreadable {

// Runs the program to its end in dir with the settings of the exit cases, as user nobody
// when asked (a root test cannot make a file unreadable for itself); the exit code or -1.
int run(const WorkDir& dir, const std::vector<std::string>& args, bool as_nobody) {
  std::vector<std::string> env_s;
  for (char** e = environ; e && *e; ++e)
    if (std::string(*e).rfind("SPX_", 0) != 0) env_s.push_back(*e);
  for (const char* s : {"SPX_PACE=free", "SPX_SCREEN=headless", "SPX_SCRIPT=script.txt",
                        "SPX_COM2=none", "SPX_STOP_AFTER=100"})
    env_s.push_back(s);
  std::vector<char*> envp;
  for (std::string& s : env_s) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s{kSpoorvex};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string log = (dir / "program.log").string();
  if (as_nobody && chown(dir.path().c_str(), 65534, 65534) != 0) return -1;

  pid_t pid = fork();
  if (pid == 0) {
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(120);
    if (chdir(dir.path().c_str()) != 0) _exit(121);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) _exit(122);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(123);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Case {
  const char* name;
  const char* file;
  bool directory;  // a directory in its place, else a file of mode 000
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Unreadable : public ::testing::TestWithParam<Case> {};

TEST_P(Unreadable, StopsTheProgramAndLeavesTheFileAsItWas) {
  const Case& c = GetParam();
  WorkDir dir;
  dir.write("script.txt", "10000 key Space\n12000 key Space\n13000 key Enter\n13600 key Enter\n");
  fs::path p = dir / c.file;
  const std::string text = "// kept as it is\n";
  if (c.directory) {
    fs::create_directory(p);
  } else {
    dir.write(c.file, text);
    fs::permissions(p, fs::perms::none);
  }
  bool as_nobody = !c.directory && geteuid() == 0;

  EXPECT_EQ(run(dir, {}, as_nobody), 1);
  EXPECT_NE(dir.read("program.log").find("niet leesbaar"), std::string::npos)
      << dir.read("program.log");
  if (c.directory) {
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_TRUE(fs::is_empty(p));
  } else {
    EXPECT_EQ(fs::status(p).permissions(), fs::perms::none);
    fs::permissions(p, fs::perms::owner_read);
    EXPECT_EQ(dir.read(c.file), text);
  }
  // nothing was saved at all: the program stopped before its first write
  EXPECT_FALSE(dir.exists(std::string(c.file) == "Spoorvex.ini" ? "spoorvex.dbf" : "Spoorvex.ini"));
  EXPECT_FALSE(dir.exists("spx-spec.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Files, Unreadable,
                         ::testing::Values(Case{"DatabaseDirectory", "spoorvex.dbf", true},
                                           Case{"IniDirectory", "Spoorvex.ini", true},
                                           Case{"DatabaseMode000", "spoorvex.dbf", false},
                                           Case{"IniMode000", "Spoorvex.ini", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// With DEBUG the database is saved under its name less the last character: a directory of
// that name makes every save fail while the database reads as usual.
TEST(LastSave, ThatFailedEndsTheProgramWithExitCode1AndSaysWhy) {
  WorkDir dir;
  fs::create_directory(dir / "spoorvex.db");
  dir.write("script.txt", "10000 key Space\n12000 key Space\n13000 key Enter\n13600 key Enter\n");
  EXPECT_EQ(run(dir, {"DEBUG"}, false), 1);
  EXPECT_NE(dir.read("program.log").find("Database spoorvex.db niet opgeslagen"),
            std::string::npos)
      << dir.read("program.log");
}

}  // namespace unreadable

}  // namespace
