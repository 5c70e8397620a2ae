// What the tests of the companions' base share: a fresh machine for one program, keys typed
// at once or at virtual times, the screen as text, and the DCC packets on the track.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tools/common/spxtools.h"

namespace tool_test {

// A fresh machine (settings overrides as pc::reset_for_test takes them) running program tool,
// the whole screen as the window.
inline void fresh(int16_t tool, const std::string& overrides = "") {
  pc::reset_for_test(overrides);
  Tool_Start(tool);
  W_left = 1, W_top = 1, W_right = 80, W_bottom = 25, Br = 80;
  w1 = 1, w2 = 1, w3 = 80, w4 = 25;
  window(1, 1, 80, 25);
  textattr(0x07);
}

// Keys as typed: '\r' Enter, '\x1b' Esc, '\b' Backspace; any other character itself.
inline void type(const std::string& keys) {
  for (unsigned char c : keys) pc::key_push({c, pc::scan_of_ascii(c)});
}
inline void type_extended(uint8_t scan) { pc::key_push({0, scan}); }

// A fresh machine whose input script holds these lines ("<ms> key Enter" ...); the script is
// a file of the test's scratch directory.
inline void fresh_with_script(int16_t tool, const std::string& lines,
                              const std::string& overrides = "") {
  static int n = 0;
  std::string name = "keys-" + std::to_string(++n) + ".script";
  std::ofstream(name) << lines;
  fresh(tool, "SPX_SCRIPT=" + name + (overrides.empty() ? "" : ";" + overrides));
}

// Screen text: columns from..to (1-based, inclusive) of a row.
inline std::string text(int row, int from, int to) {
  return pc::screen_row(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}
inline int background(int col, int row) { return pc::screen_attr(col, row) >> 4 & 7; }
inline int foreground(int col, int row) { return pc::screen_attr(col, row) & 15; }

// The valid DCC packets the track monitor found, in order: their bytes without the XOR byte,
// or with it.
inline std::vector<std::vector<uint8_t>> dcc_packets(bool with_check = false) {
  std::vector<std::vector<uint8_t>> out;
  for (const pc::TrackPacket& p : pc::track_packets()) {
    if (p.protocol != pc::TrackProtocol::dcc || !p.violation.empty()) continue;
    out.emplace_back(p.bytes.begin(), p.bytes.end() - (with_check ? 0 : 1));
  }
  return out;
}

}  // namespace tool_test
