// Starting a program of the build in a working directory with a clean environment, for the
// end-to-end tests of pc/: its exit code and what it wrote on its outputs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pc_test {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // exit code, or -1
  std::string out, err;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv in dir with the environment stripped of SPX_ settings plus extra ("NAME=value").
inline Ran run_in(const std::string& dir, const std::vector<std::string>& argv,
           const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SPX_", 4) != 0) env_s.emplace_back(*e);
  env_s.insert(env_s.end(), extra.begin(), extra.end());
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& v : env_s) env.push_back(v.data());
  env.push_back(nullptr);

  // the outputs go outside the working directory, which the tests also check for strays
  std::string base = fs::current_path().string() + "/spx-pc-run-" + std::to_string(getpid());
  std::string out_path = base + ".out", err_path = base + ".err";
  Ran r;
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  // a program that hangs fails its test (status -1) instead of holding up the whole run
  int st = 0;
  pid_t done = -1;
  if (pid > 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = waitpid(pid, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
  }
  if (done == pid) r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

}  // namespace pc_test
