// What the tests of the DCC programs share: a scratch working directory with a machine of its
// own, the real programs of the build run there headless in free pacing on an input script,
// the decoder on the programming track set and read through the inspection tool, and the
// screen dumps and files the programs leave.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/run_program.h"
#include "pc/tests/support/run_in.h"

namespace dcc_test {

using spx_test::Dump;

inline std::string bin(const std::string& program) { return std::string(SPX_BIN_DIR) + "/" + program; }

// prog.tmp as the main program writes it for a DCC locomotive.
inline std::string prog_tmp(const std::string& type, int address, const std::string& name) {
  std::string n = name;
  n.resize(18, ' ');
  char line[64];
  std::snprintf(line, sizeof line, "%-3.3s %4d %s\n", type.c_str(), address, n.c_str());
  return "spoorvex.dbf \n" + std::string(line);
}

class DccRun : public ::testing::Test {
 protected:
  // A fresh machine: the program started once and stopped at its first step (the inspection
  // tool makes none).
  void machine(const std::string& program) {
    dir_.write("seed.txt", "0 stop\n");
    ASSERT_EQ(spx_test::run_program(bin(program), {}, dir_.path(),
                                    {{"SPX_SCREEN", "headless"},
                                     {"SPX_PACE", "free"},
                                     {"SPX_SCRIPT", "seed.txt"},
                                     {"SPX_COM2", "none"}}),
              0)
        << log();
  }

  // Runs the program on the script; returns its exit code. Its last screen is "end.txt".
  int run(const std::string& program, const std::string& script,
          const std::map<std::string, std::string>& extra = {}) {
    dir_.write("script.txt", script);
    return spx_test::run_program(bin(program), {}, dir_.path(), spx_test::script_env(extra));
  }

  // The inspection tool on the directory's machine; its standard output.
  std::string spx_pc(const std::vector<std::string>& args) {
    std::vector<std::string> argv{bin("spx-pc")};
    argv.insert(argv.end(), args.begin(), args.end());
    pc_test::Ran r = pc_test::run_in(dir_.path().string(), argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  void set_cv(int n, int value) { spx_pc({"cv", std::to_string(n), std::to_string(value)}); }
  // The decoder's CV n, -1 when it lacks it.
  int cv(int n) {
    std::string out = spx_pc({"cv", std::to_string(n)});
    int got = -1;
    return std::sscanf(out.c_str(), "CV %*d = %d", &got) == 1 ? got : -1;
  }

  Dump dump(const std::string& name) {
    Dump d = spx_test::read_dump(dir_ / name);
    EXPECT_TRUE(d.ok) << name << "\n" << log();
    return d;
  }
  std::string log() { return dir_.read("program.log"); }
  std::string file(const std::string& name) { return dir_.read(name); }
  bool exists(const std::string& name) { return dir_.exists(name); }
  void write(const std::string& name, const std::string& text) { dir_.write(name, text); }

  spx_test::WorkDir dir_;
};

// Whether any row of the screen holds text.
inline bool shows(const Dump& d, const std::string& text) {
  return d.all().find(text) != std::string::npos;
}

}  // namespace dcc_test
