// Test support: starting a real program of the build in a scratch working directory, and
// reading the screen dump (SPX_SCREEN_DUMP) and the machine file it leaves, for the scenario
// tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/console.h"
#include "pc/machine.h"

namespace spx_test {

namespace fs = std::filesystem;

// A fresh working directory, removed again at the end.
class WorkDir {
 public:
  WorkDir() {
    char tmpl[] = "/tmp/spx-run-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~WorkDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return fs::exists(path_ / name); }

 private:
  fs::path path_;
};

// Runs program with args in dir, with the environment plus env (NAME=value), and returns its
// exit code (-1 when it could not be started, 128 + n when signal n ended it).
inline int run_program(const std::string& program, const std::vector<std::string>& args,
                       const fs::path& dir, const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> all;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq == std::string::npos) continue;
    std::string name = kv.substr(0, eq);
    if (name.rfind("SPX_", 0) == 0) continue;  // only the settings the test gives
    all[name] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> env_s;
  for (const auto& [k, v] : all) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // no terminal for the program: standard input from /dev/null, output to a log
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::string log = (dir / "program.log").string();
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// The settings of a program's scripted run: headless, free-paced, script.txt as its input
// script, its last screen dumped to end.txt, stopped at 600 s at the latest, no host port;
// extra adds settings or replaces these.
inline std::map<std::string, std::string> script_env(
    const std::map<std::string, std::string>& extra = {}) {
  std::map<std::string, std::string> env = {{"SPX_SCREEN", "headless"},
                                            {"SPX_PACE", "free"},
                                            {"SPX_SCRIPT", "script.txt"},
                                            {"SPX_SCREEN_DUMP", "end.txt"},
                                            {"SPX_STOP_AFTER", "600"},
                                            {"SPX_COM2", "none"}};
  for (const auto& [k, v] : extra) env[k] = v;
  return env;
}

// A program started in a scratch directory and left running, headless (output to
// program.log) or on a pseudo-terminal of its own (its screen drawn there and thrown away),
// with the environment plus env; killed at the end unless it has ended.
class Program {
 public:
  Program(const std::string& program, const fs::path& dir,
          const std::map<std::string, std::string>& env, bool terminal = false) {
    std::vector<std::string> env_s;
    for (char** e = environ; e && *e; ++e)
      if (std::string(*e).rfind("SPX_", 0) != 0) env_s.push_back(*e);
    if (terminal) env_s.push_back("TERM=xterm");
    for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : env_s) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    std::string slave;
    if (terminal) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      grantpt(master_);
      unlockpt(master_);
      slave = ptsname(master_);
      // a session of its own, with the pseudo-terminal as its controlling terminal
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
      for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&fa, fd, slave.c_str(), O_RDWR, 0);
      drain_ = std::thread([this] {
        char buf[4096];
        while (!stop_) {
          pollfd p{master_, POLLIN, 0};
          if (poll(&p, 1, 20) > 0 && ::read(master_, buf, sizeof buf) <= 0) break;
        }
      });
    } else {
      std::string log = (dir / "program.log").string();
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      posix_spawn_file_actions_adddup2(&fa, 1, 2);
    }
    if (posix_spawn(&pid_, prog.c_str(), &fa, &attr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    hang_up();
  }

  // The terminal goes away (as when its window is closed).
  void hang_up() {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  void signal(int sig) {
    if (sig == SIGHUP && master_ >= 0) hang_up();
    else kill(pid_, sig);
  }
  // The exit code; -1 when a signal killed it unhandled or it ran over a minute.
  int wait() {
    for (int i = 0; i < 6000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

// The screen dump: 25 rows of text (code page 437 bytes) and the colours of each cell.
struct Dump {
  std::string text[25];
  std::string bg[25];  // one hex digit per cell: background, 8..F with the blink bit
  std::string fg[25];
  bool ok = false;

  // Row y (1-based) from column x (1-based), n characters.
  std::string at(int x, int y, size_t n) const { return text[y - 1].substr(x - 1, n); }
  int fg_at(int x, int y) const { return hex(fg[y - 1][x - 1]); }
  int bg_at(int x, int y) const { return hex(bg[y - 1][x - 1]) & 7; }
  bool blink_at(int x, int y) const { return (hex(bg[y - 1][x - 1]) & 8) != 0; }
  unsigned char ch(int x, int y) const { return static_cast<unsigned char>(text[y - 1][x - 1]); }
  std::string all() const {
    std::string s;
    for (const std::string& r : text) s += r + "\n";
    return s;
  }
  static int hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
};

inline std::string utf8_to_cp437(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t u = c;
    int n = 1;
    if (c >= 0xF0) {
      u = c & 0x07;
      n = 4;
    } else if (c >= 0xE0) {
      u = c & 0x0F;
      n = 3;
    } else if (c >= 0xC0) {
      u = c & 0x1F;
      n = 2;
    }
    for (int k = 1; k < n && i + k < s.size(); ++k)
      u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    int b = pc::unicode_to_cp437(u);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

inline Dump read_dump(const fs::path& file) {
  Dump d;
  std::ifstream f(file);
  std::string line;
  for (int r = 0; r < 25; ++r) {
    if (!std::getline(f, line)) return d;
    d.text[r] = utf8_to_cp437(line);
    d.text[r].resize(80, ' ');
  }
  if (!std::getline(f, line) || line != "-- background") return d;
  for (int r = 0; r < 25; ++r)
    if (!std::getline(f, d.bg[r]) || d.bg[r].size() < 80) return d;
  if (!std::getline(f, line) || line != "-- foreground") return d;
  for (int r = 0; r < 25; ++r)
    if (!std::getline(f, d.fg[r]) || d.fg[r].size() < 80) return d;
  d.ok = true;
  return d;
}

// The machine file of the directory (.spoorvex-pc) into m, as the last program left it: the
// decoded track, the booster's lines and the rest of the layout. False when it is not there
// whole.
inline bool read_machine(const fs::path& dir, pc::Machine* m) {
  std::ifstream f(dir / ".spoorvex-pc", std::ios::binary);
  f.read(reinterpret_cast<char*>(m), sizeof(pc::Machine));
  return f.good();
}

}  // namespace spx_test
