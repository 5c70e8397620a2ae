// What the tests of the table editors share: a scratch directory, a fresh machine for one
// program, keys by the input script's names, the files the editor leaves and the screen.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pc/dosfile.h"
#include "pc/keyboard.h"
#include "pc/shutdown.h"
#include "pc/tests/support/work_dir.h"
#include "tools/common/tests/tool_fixture.h"

namespace editor_test {

// A program end the platform took (no more keys, for one) instead of the process exit.
struct Ended {
  int code;
};

// Each word of names, "Name*n" n times.
template <typename F>
void each_key(const std::string& names, F f) {
  std::istringstream in(names);
  std::string w;
  while (in >> w) {
    int times = 1;
    size_t star = w.find('*');
    if (star != std::string::npos && star > 0) {
      times = std::stoi(w.substr(star + 1));
      w.resize(star);
    }
    for (int i = 0; i < times; ++i) f(w);
  }
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::set_exit_hook([](int code) { throw Ended{code}; });
  }
  void TearDown() override { pc::set_exit_hook(nullptr); }

  // Keys separated by blanks: a name of the input script (Enter, Esc, Down, Ins, a single
  // character ...), "Name*n" for n of them, any other word typed character by character.
  static void keys(const std::string& names) {
    each_key(names, [](const std::string& w) {
      pc::BiosKey k{};
      if (pc::key_by_name(w, &k)) pc::key_push(k);
      else tool_test::type(w);
    });
  }
  // The same keys as a script, one every 100 ms from 100 ms on; "dump:FILE" a screen dump.
  static std::string timed(const std::string& names) {
    std::string script;
    int ms = 0;
    each_key(names, [&](const std::string& w) {
      pc::BiosKey k{};
      std::string at = std::to_string(ms += 100);
      if (w.rfind("dump:", 0) == 0) script += at + " dump " + w.substr(5) + "\n";
      else if (pc::key_by_name(w, &k)) script += at + " key " + w + "\n";
      else script += at + " text " + w + "\n";
    });
    return script;
  }
  static std::string file(const char* name) {
    return dos_exists(name) ? spx_test::file_bytes(name) : "(none)";
  }
  // Screen text at column x, row y, n characters.
  static std::string text(int x, int y, int n) { return tool_test::text(y, x, x + n - 1); }
  static bool screen_has(const std::string& s) {
    for (int r = 1; r <= 25; ++r)
      if (pc::screen_row(r).find(s) != std::string::npos) return true;
    return false;
  }

  spx_test::ScopedWorkDir dir_{"editors"};
};

}  // namespace editor_test
