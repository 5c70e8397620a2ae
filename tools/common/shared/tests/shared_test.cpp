// The shared routines: the framed window, the file test and the float reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "pc/tests/support/work_dir.h"
#include "tools/common/shared/spxshared.h"

namespace {

void fresh() {
  pc::reset_for_test();
  W_left = 1, W_top = 1, W_right = 80, W_bottom = 25;
  window(1, 1, 80, 25);
  textattr(0x07);
}

TEST(Window, MenuWindowFrameAndGeometry) {
  fresh();
  MenuWindow(19, 2, 40, 14, 4, "");
  EXPECT_EQ(W_left, 21);
  EXPECT_EQ(W_right, 60);
  EXPECT_EQ(W_top, 19);
  EXPECT_EQ(W_bottom, 22);
  EXPECT_EQ(w1, 1);
  EXPECT_EQ(w4, 25);
  const std::string top = pc::screen_row(19), mid = pc::screen_row(20), bottom = pc::screen_row(22);
  EXPECT_EQ(top.substr(20, 40), " \xC9" + std::string(36, '\xCD') + "\xBB ");
  EXPECT_EQ(mid.substr(20, 40), " \xBA" + std::string(36, ' ') + "\xBA ");
  EXPECT_EQ(bottom.substr(20, 40), " \xC8" + std::string(36, '\xCD') + "\xBC ");
  EXPECT_EQ(pc::screen_attr(21, 19), 0x4E);
  EXPECT_EQ(pc::screen_attr(60, 22), 0x4E);
  EXPECT_EQ(pc::screen_attr(20, 19), 0x07);  // outside
  EXPECT_EQ(pc::screen_attr(61, 19), 0x07);
  // the caller writes in window coordinates
  gotoxy(10, 2);
  cputs("afsluiten : Enter");
  EXPECT_EQ(pc::screen_row(20).substr(29, 17), "afsluiten : Enter");

  MenuWindow(5, 3, 41, 14, 4, "");
  EXPECT_EQ(W_left, 20);
  EXPECT_EQ(W_right, 61);  // an odd width gives one column more
  EXPECT_EQ(w1, 21);
  EXPECT_EQ(w3, 60);
}

TEST(Window, MenuWindowTitleAndDate) {
  fresh();
  MenuWindow(10, 7, 50, 14, 3, "  Programmeren Motorola decoders  ");
  // title from column (50 - 34) / 2 + 2 = 10 of the window, yellow over the top border
  EXPECT_EQ(pc::screen_row(10).substr(15 + 9, 34), "  Programmeren Motorola decoders  ");
  EXPECT_EQ(pc::screen_attr(25, 10), 0x3E);
  // a cyan window shows the date in dark grey on its last interior row
  int x = W_right - W_left - 11, y = W_bottom - W_top;
  EXPECT_EQ(pc::screen_row(W_top + y - 1).substr(W_left + x - 2, 10), "14-05-2012");
  EXPECT_EQ(pc::screen_attr(W_left + x - 1, W_top + y - 1), 0x38);
  // a title wider than the window is cut to its top row
  MenuWindow(2, 2, 20, 14, 4, "een titel die veel te lang is voor dit venster");
  EXPECT_EQ(pc::screen_row(2).substr(30, 20), std::string("een titel die veel t"));
  EXPECT_EQ(pc::screen_char(31, 3), ' ');
}

TEST(Files, TestFileTellsAReadableFileOfTheWorkingDirectory) {
  spx_test::ScopedWorkDir dir("shared");
  spx_test::put_file("prog.tmp", "spoorvex.dbf \n");
  mkdir("sub", 0755);
  EXPECT_EQ(Test_File("prog.tmp"), 1);
  EXPECT_EQ(Test_File("PROG.TMP"), 1);  // found without regard to case, as DOS did
  EXPECT_EQ(Test_File("locs.tmp"), 0);
  EXPECT_EQ(Test_File("sub"), 0);       // a directory is no file
  EXPECT_EQ(Test_File("../prog.tmp"), 0);
}

TEST(Params, ReadFloatTakesAPlainFractionAfterTheKeyOnly) {
  const struct {
    const char* token;
    bool read;
    float value;
  } kCases[] = {
      {"MK=1.5", true, 1.5f},   {"ML=-2", true, -2.0f},    {"MK=.5", true, 0.5f},
      {"MK=+3.", true, 3.0f},   {"MK=", false, 0},         {"MK=1e5", false, 0},
      {"MK=inf", false, 0},     {"MK=1.2.3", false, 0},    {"MK=1.5x", false, 0},
      {"MK=-", false, 0},       {"MK=1234567890123", false, 0},  // 13 digits
      // 11 digits before the point at most: written back with one decimal, it reads again
      {"ML=12345678901", true, 12345678901.0f}, {"ML=123456789012", false, 0},
      {"ML=1.23456789012", true, 1.23456789f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.token);
    float v = -99.0f;
    EXPECT_EQ(Read_Float(c.token, &v), c.read ? 1 : 0);
    EXPECT_FLOAT_EQ(v, c.read ? c.value : -99.0f);
  }
}

}  // namespace
