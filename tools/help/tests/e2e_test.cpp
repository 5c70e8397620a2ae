// End to end: the real main program with the track off, its help key starting the real help
// program through the runner, pages turned by script keys, Esc back to the menu and Esc out,
// and the main program's next idle pass bringing the real start screen.
#include <gtest/gtest.h>

#include <string>

#include "main/tests/run_program.h"

namespace {

using spx_test::Dump;
using spx_test::WorkDir;

class HelpFromTheMainProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpFromTheMainProgram, KeyPagesEscAndTheStartScreenAfter) {
  WorkDir dir;
  dir.write("script.txt", std::string("10100 key ") + GetParam() + "\n"
                              "10500 dump menu.txt\n"
                              "10600 key o\n"
                              "10700 key PgDn\n"
                              "11000 dump o2.txt\n"
                              "11100 key PgUp\n"
                              "11200 key PgUp\n"  // page 1: back to the menu
                              "11300 key End\n"   // its scan code is an O
                              "11400 key Esc\n"
                              "11500 key h\n"
                              "11600 key Q\n"
                              "12000 dump h2.txt\n"
                              "12100 key Esc\n"
                              "12200 key Esc\n"   // out of the help
                              "13000 dump after.txt\n"
                              "13500 key Enter\n"
                              "14100 key Enter\n");
  int rc = spx_test::run_program(std::string(SPX_BIN_DIR) + "/spoorvex", {}, dir.path(),
                                 {{"SPX_SCREEN", "headless"},
                                  {"SPX_PACE", "free"},
                                  {"SPX_SCRIPT", "script.txt"},
                                  {"SPX_COM2", "none"},
                                  {"SPX_STOP_AFTER", "60"}});
  ASSERT_EQ(rc, 0) << dir.read("program.log");

  Dump menu = spx_test::read_dump(dir / "menu.txt");
  ASSERT_TRUE(menu.ok);
  EXPECT_EQ(menu.at(35, 3, 11), "versie 7.30") << menu.all();
  EXPECT_EQ(menu.at(10, 15, 18), "Opstart parameters");

  Dump o2 = spx_test::read_dump(dir / "o2.txt");
  ASSERT_TRUE(o2.ok);
  EXPECT_EQ(o2.at(3, 3, 8), " KO=150 ") << o2.all();
  EXPECT_EQ(o2.at(35, 1, 12), "--- PgUp ---");
  EXPECT_EQ(o2.at(35, 25, 12), "--- PgDn ---");

  Dump h2 = spx_test::read_dump(dir / "h2.txt");
  ASSERT_TRUE(h2.ok);
  EXPECT_EQ(h2.at(3, 2, 21), " S88 handregelaar(s) ") << h2.all();
  EXPECT_EQ(h2.at(35, 25, 12), std::string(12, ' '));  // the last page

  // the help has ended; the main program's next idle pass ran the start screen
  Dump after = spx_test::read_dump(dir / "after.txt");
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.ch(2, 3), 201) << after.all();
  EXPECT_EQ(after.at(30, 3, 19), "  S p o o r v e x  ");
  EXPECT_EQ(after.at(5, 11, 4), "H?lp");
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpFromTheMainProgram, ::testing::Values("?", "e"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param[0] == '?' ? "question_mark" : "e");
                         });

}  // namespace
