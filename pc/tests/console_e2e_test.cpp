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

TEST(ConsoleProgram, TerminalRendererUnderTmux) {
  if (run({"tmux", "-V"}, {}, false).status != 0)
    GTEST_SKIP() << "tmux is not installed: the terminal renderer is not checked end to end";
  std::string dir = fresh_dir("console-tmux");
  std::string socket = "spx-console-" + std::to_string(getpid());
  std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  // the program ends by itself after a while, should this test be stopped before it does
  std::string command = std::string("env SPX_PACE=realtime SPX_MACHINE=") + dir + "/machine " +
                        SPX_CONSOLE_CHECK + " --for 120";
  int started = run({"tmux", "-u", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80",
                     "-y", "25", "-s", "e2e", command},
                    env, false)
                    .status;
  if (started != 0) run({"tmux", "-L", socket, "kill-server"}, env, false);  // whatever it left
  ASSERT_EQ(started, 0);
  std::vector<std::string> pane;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    Ran cap = run({"tmux", "-u", "-L", socket, "capture-pane", "-p", "-t", "e2e"}, env);
    pane = lines_of(cap.out);
    if (pane.size() >= 2 && pane[1].find("│") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  run({"tmux", "-L", socket, "kill-server"}, env, false);
  ASSERT_GE(pane.size(), 25u);
  EXPECT_EQ(pane[0].substr(0, 16), "Spoorvex console");
  EXPECT_EQ(pane[1].substr(0, std::strlen(kGlyphRow)), kGlyphRow);
  EXPECT_NE(pane[24].find("knippert"), std::string::npos);
}

}  // namespace
