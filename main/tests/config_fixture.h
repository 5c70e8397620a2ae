// Shared by the configuration, ini and database tests: every setting and table back to the
// program's start values, and a fresh working directory per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/inifile.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "tracksignal/spxs881.h"
#include "main/tests/program_state.h"
#include "pc/tests/support/work_dir.h"

// A test that works in a directory of its own, with the program's start values.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_for_test();
    Reset_Config();
    work_.emplace("config");
  }
  void TearDown() override {
    pc::dosfile_fault(pc::DosFault::none);
    work_.reset();
  }

  static void put(const char* name, const std::string& bytes) { spx_test::put_file(name, bytes); }
  static std::string get(const char* name) { return spx_test::file_bytes(name); }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
  }
  static void scan(const char* text) {
    std::vector<char> buf(text, text + std::strlen(text) + 1);
    ScanParameters(buf.data());
  }

  std::optional<spx_test::ScopedWorkDir> work_;
};

// Fatal exits end the process: the message is handed to the death test on stderr.
inline void Print_Message_At_Exit() {
  std::atexit([] { std::fputs(txttmp, stderr); });
}

// The text as a regular expression that matches it literally.
inline std::string Literal(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) r += '\\';
    r += c;
  }
  return r;
}
