// End-to-end checks of the console through a real program (spx-console-check): headless with
// a script and the screen dump, and the terminal renderer under tmux.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Ran {
  int status = -1;  // exit code, or -1
  std::string out;
};

// Runs argv with the environment plus extra ("NAME=value"), collecting standard output when
// capture is set (otherwise it goes to /dev/null: a daemon the command leaves behind, such as
// the tmux server, must not hold the pipe open).
Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
        bool capture = true, bool and_stderr = false) {
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SPX_", 0) == 0) continue;  // the test's settings only
    env_s.push_back(v);
  }
  for (const std::string& v : extra) env_s.push_back(v);
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& v : env_s) env.push_back(v.data());
  env.push_back(nullptr);

  int pipefd[2];
  Ran r;
  if (pipe2(pipefd, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (capture) posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (and_stderr) posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", 0, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc == 0) {
    // a program that hangs fails its test (status -1) instead of holding up the whole run
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto left_ms = [&] {
      auto left = deadline - std::chrono::steady_clock::now();
      return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
    };
    char buf[4096];
    for (;;) {
      pollfd p{pipefd[0], POLLIN, 0};
      int ready = left_ms() > 0 ? poll(&p, 1, left_ms()) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) break;
      r.out.append(buf, static_cast<size_t>(n));
    }
    int st = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &st, WNOHANG)) == 0 && left_ms() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    } else if (done == pid) {
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
  }
  close(pipefd[0]);
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string fresh_dir(const char* name) {
  // inside the test program's scratch directory, which goes with the program
  std::string dir = std::filesystem::current_path().string() + "/" + name + "-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kGlyphRow = "╔══╗ ► ▀ é · ☺ │";

TEST(ConsoleProgram, HeadlessWithScriptAndDumpAtExit) {
  std::string dir = fresh_dir("console-headless");
  std::ofstream(dir + "/keys.script") << "100 key x\n200 key F1\n300 stop\n";
  Ran r = run({SPX_CONSOLE_CHECK},
              {"SPX_SCREEN=headless", "SPX_PACE=free", "SPX_MACHINE=" + dir + "/machine",
               "SPX_SCRIPT=" + dir + "/keys.script", "SPX_SCREEN_DUMP=" + dir + "/dump.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");  // headless: nothing on standard output
  std::vector<std::string> dump = lines_of(read_file(dir + "/dump.txt"));
  ASSERT_EQ(dump.size(), 77u);
  EXPECT_EQ(dump[0].substr(0, 16), "Spoorvex console");
  EXPECT_EQ(dump[1].substr(0, std::strlen(kGlyphRow)), kGlyphRow);
  EXPECT_EQ(dump[3].substr(0, 9), "120 0 59 ");
  EXPECT_EQ(dump[26].substr(0, 16), std::string(16, '1'));  // yellow on blue
  EXPECT_EQ(dump[52].substr(0, 16), std::string(16, 'E'));
  EXPECT_EQ(dump[50].substr(59, 8), std::string(8, 'C'));  // blinking yellow on red
  EXPECT_EQ(dump[76].substr(59, 8), std::string(8, 'E'));
}

TEST(ConsoleProgram, EndsWhenTheScriptRunsOutWhileItWaits) {
  std::string dir = fresh_dir("console-exhausted");
  std::ofstream(dir + "/keys.script") << "100 key x\n";
  Ran r = run({SPX_CONSOLE_CHECK},
              {"SPX_SCREEN=headless", "SPX_PACE=free", "SPX_MACHINE=" + dir + "/machine",
               "SPX_SCRIPT=" + dir + "/keys.script", "SPX_SCREEN_DUMP=" + dir + "/dump.txt"});
  EXPECT_EQ(r.status, 3);
  std::vector<std::string> dump = lines_of(read_file(dir + "/dump.txt"));
  ASSERT_EQ(dump.size(), 77u);
  EXPECT_EQ(dump[3].substr(0, 4), "120 ");
}

TEST(ConsoleProgram, HeadlessByDefaultSaysSoAndHowToChoose) {
  std::string dir = fresh_dir("console-default");
  std::ofstream(dir + "/keys.script") << "100 key q\n";
  std::vector<std::string> env = {"SPX_PACE=free", "SPX_MACHINE=" + dir + "/machine",
                                  "SPX_SCRIPT=" + dir + "/keys.script"};
  // standard output into a pipe, as `make run | tee log` has it
  Ran r = run({SPX_CONSOLE_CHECK}, env, true, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("the screen is headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("standard output is not a terminal"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SPX_SCREEN=headless"), std::string::npos) << r.out;
  env[1] = "SPX_MACHINE=" + dir + "/machine2";  // the script from its start again
  env.push_back("SPX_SCREEN=headless");       // chosen: no word
  r = run({SPX_CONSOLE_CHECK}, env, true, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// A tmux server of the test's own with one session of cols x rows that runs the console
// check in real time under the given TERM; the server goes with the object.
class Tmux {
 public:
  Tmux(const char* name, const std::string& term, const std::string& args, int cols = 80,
       int rows = 25)
      : socket_("spx-console-" + std::string(name) + "-" + std::to_string(getpid())) {
    std::string dir = fresh_dir(name);
    // the program ends by itself after a while, should the test be stopped before it does
    std::string command = "env TERM=" + term + " SPX_PACE=realtime SPX_MACHINE=" + dir +
                          "/machine " + SPX_CONSOLE_CHECK + " " + args;
    started_ = tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
                     std::to_string(rows), "-s", "e2e", command}) == 0;
  }
  ~Tmux() { tmux({"kill-server"}); }
  bool started() const { return started_; }

  // The pane's rows, with the attributes as escape sequences when asked.
  std::vector<std::string> pane(bool attributes = false) const {
    std::vector<std::string> args = {"tmux", "-u", "-L", socket_,
                                     "capture-pane", "-p", "-t", "e2e"};
    if (attributes) args.push_back("-e");
    return lines_of(run(args, kEnv).out);
  }
  // The pane once cond holds of it, or as it was after a generous wait.
  template <class Cond>
  std::vector<std::string> pane_when(Cond cond, bool attributes = false) const {
    std::vector<std::string> p;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      p = pane(attributes);
      if (cond(p)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return p;
  }
  // Bytes typed into the pane, as a terminal would send them ("1b 4f 75").
  void type(const std::string& hex) const {
    std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
    std::istringstream in(hex);
    for (std::string b; in >> b;) args.push_back(b);
    tmux(args);
  }
  void resize(int cols, int rows) const {
    tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

 private:
  int tmux(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"tmux", "-u", "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, kEnv, false).status;
  }
  static inline const std::vector<std::string> kEnv = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  std::string socket_;
  bool started_ = false;
};

// The colours and weights of each cell of a row of a pane captured with its attributes (SGR
// escape sequences, as tmux writes them: a row goes on from the state the row before left),
// with the terminal's default colours as light grey on black.
struct Look {
  int fg = 7, bg = 0;
  bool bold = false, dim = false;
  bool operator==(const Look&) const = default;
};
std::vector<Look> looks(const std::vector<std::string>& pane, size_t r) {
  std::vector<Look> cells;
  Look now;
  for (size_t k = 0; k <= r && k < pane.size(); ++k) {
    const std::string& row = pane[k];
    for (size_t i = 0; i < row.size();) {
      if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        size_t end = row.find('m', i);
        if (end == std::string::npos) break;
        std::istringstream params(row.substr(i + 2, end - i - 2));
        std::vector<int> codes;
        for (std::string p; std::getline(params, p, ';');)
          codes.push_back(p.empty() ? 0 : std::stoi(p));
        if (codes.empty()) codes.push_back(0);
        for (int c : codes) {
          if (c == 0)
            now = Look{};
          else if (c == 1)
            now.bold = true;
          else if (c == 2)
            now.dim = true;
          else if (c == 22)
            now.bold = now.dim = false;
          else if (c >= 30 && c <= 37)
            now.fg = c - 30;
          else if (c == 39)
            now.fg = 7;
          else if (c >= 40 && c <= 47)
            now.bg = c - 40;
          else if (c == 49)
            now.bg = 0;
        }
        i = end + 1;
        continue;
      }
      unsigned char b = static_cast<unsigned char>(row[i]);
      if (k == r && (b & 0xC0) != 0x80) cells.push_back(now);  // the first byte of a character
      ++i;
    }
  }
  return cells;
}

bool have_tmux() { return run({"tmux", "-V"}, {}, false).status == 0; }

bool shows_glyphs(const std::vector<std::string>& p) {
  return p.size() >= 2 && p[1].find("│") != std::string::npos;
}

TEST(ConsoleProgram, TerminalRendererUnderTmux) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed: the terminal renderer is not checked end to end";
  Tmux tmux("console-tmux", "tmux-256color", "--for 120");
  ASSERT_TRUE(tmux.started());
  std::vector<std::string> pane = tmux.pane_when(shows_glyphs);
  ASSERT_GE(pane.size(), 25u);
  EXPECT_EQ(pane[0].substr(0, 16), "Spoorvex console");
  EXPECT_EQ(pane[1].substr(0, std::strlen(kGlyphRow)), kGlyphRow);
  EXPECT_NE(pane[24].find("knippert"), std::string::npos);
}

// A terminal smaller than 80x25 says so instead of hiding the message line; once it is large
// enough the screen is drawn whole.
TEST(ConsoleProgram, ATooSmallTerminalSaysSoUntilItIsLargeEnough) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed: the terminal size is not checked end to end";
  Tmux tmux("console-small", "tmux-256color", "--keys 120", 70, 20);
  ASSERT_TRUE(tmux.started());
  auto says_size = [](const std::vector<std::string>& p) {
    return !p.empty() &&
           p[0].find("The terminal is 70x20; Spoorvex needs 80x25") != std::string::npos;
  };
  EXPECT_TRUE(says_size(tmux.pane_when(says_size)));
  tmux.resize(80, 25);
  std::vector<std::string> pane = tmux.pane_when(shows_glyphs);
  ASSERT_GE(pane.size(), 25u);
  EXPECT_EQ(pane[0].substr(0, 16), "Spoorvex console");
  EXPECT_NE(pane[24].find("knippert"), std::string::npos);
}

// On a terminal of 8 colours dark grey has a look of its own, so an F0 cell that is off does
// not look like one that is on (white).
TEST(ConsoleProgram, DarkGreyOnEightColoursUnderTmux) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed: the terminal colours are not checked end to end";
  for (const char* term : {"xterm", "linux"}) {
    SCOPED_TRACE(term);
    Tmux tmux("console-grey", term, "--for 120");
    ASSERT_TRUE(tmux.started());
    std::vector<std::string> pane = tmux.pane_when(shows_glyphs, true);
    ASSERT_GE(pane.size(), 3u);
    std::vector<Look> cells = looks(pane, 2);
    ASSERT_GE(cells.size(), 3u);
    Look grey = cells[0], white = cells[1], light = cells[2];
    EXPECT_FALSE(grey == white);
    EXPECT_FALSE(grey == light);
    EXPECT_FALSE(white == light);
  }
}

// Under tmux (no keypad 5 in its terminfo entry) keypad 5 arrives as Esc O u; a sequence of
// no key is dropped with all its characters, never taken as Esc and letters.
TEST(ConsoleProgram, KeypadAndCursorSequencesThatTerminfoLacksUnderTmux) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed: the terminal keys are not checked end to end";
  Tmux tmux("console-keys", "tmux-256color", "--keys 120");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(shows_glyphs(tmux.pane_when(shows_glyphs)));
  const char* const expected = "0 76 0 72 0 71 0 79 0 59 120 27 121";
  tmux.type("1b 4f 75");        // keypad 5, SS3 form
  tmux.type("1b 5b 41");        // Up, CSI form
  tmux.type("1b 5b 37 7e");     // Home, rxvt form
  tmux.type("1b 4f 46");        // End, SS3 form
  tmux.type("1b 5b 31 31 7e");  // F1, VT220 form
  tmux.type("1b 5b 39 39 7a");  // no key: nothing
  tmux.type("78");              // x
  tmux.type("1b");              // the Esc key itself
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // apart from the next key
  tmux.type("79");              // y
  std::vector<std::string> pane = tmux.pane_when([&](const std::vector<std::string>& p) {
    return p.size() >= 4 && p[3].find("121") != std::string::npos;
  });
  ASSERT_GE(pane.size(), 4u);
  EXPECT_EQ(pane[3].substr(0, std::strlen(expected)), expected);
}

}  // namespace
