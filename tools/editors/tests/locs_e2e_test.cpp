// SPX-LOCS through the real programs: the main program's key l writes locs.tmp and starts the
// editor; its keys delete, insert, rename and readdress locomotives; the answer J leaves
// newprog.tmp, on which the main program runs SPX-PROG, which programs the decoder on the
// programming track; then the change list is merged into the database with the screen's change
// marks, and the old CV file named in CHD-naam.tmp is deleted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"
#include "pc/tests/support/run_in.h"

namespace {

using spx_test::Dump;
using spx_test::loc_line;
using spx_test::name18;
using spx_test::WorkDir;

std::string bin(const std::string& program) { return std::string(SPX_BIN_DIR) + "/" + program; }

class LocsRoundTrip : public ::testing::Test {
 protected:
  int run(const std::string& script) {
    dir_.write("script.txt", script);
    return spx_test::run_program(bin("spoorvex"), {}, dir_.path(),
                                 {{"SPX_SCREEN", "headless"},
                                  {"SPX_PACE", "free"},
                                  {"SPX_SCRIPT", "script.txt"},
                                  {"SPX_STOP_AFTER", "200"},
                                  {"SPX_COM2", "none"}});
  }
  // The decoder's CV n on the programming track, -1 when it lacks it.
  int cv(int n) {
    pc_test::Ran r =
        pc_test::run_in(dir_.path().string(), {bin("spx-pc"), "cv", std::to_string(n)});
    int got = -1;
    return std::sscanf(r.out.c_str(), "CV %*d = %d", &got) == 1 ? got : -1;
  }
  Dump dump(const std::string& name) {
    Dump d = spx_test::read_dump(dir_ / name);
    EXPECT_TRUE(d.ok) << name << "\n" << dir_.read("program.log");
    return d;
  }

  WorkDir dir_;
};

TEST_F(LocsRoundTrip, KeyLEditsProgramsAndMerges) {
  dir_.write("spoorvex.dbf", loc_line("N1 ", "BR 23", 3) +
                                 loc_line("N1 ", "Stuurstand", 10, -11, "N1 ") +
                                 loc_line("MN ", "Krokodil", 24) + loc_line("MX ", "Mfx loc", 30));
  dir_.write("BR-23---.DCC", "  1    3 \n  2    4 \n");
  int rc = run(
      "12000 key l\n"
      // Krokodil deleted
      "13000 key Down\n13100 key Down\n13200 key Del\n"
      // a new Motorola locomotive below it, address 7, name Nieuw
      "13300 key Ins\n13400 key 7\n13500 key Enter\n13600 key Space\n"
      "13700 key Ins\n13800 text Nieuw\n13900 key Enter\n14000 key Enter\n"
      // BR 23 renamed V 100, made N3 with address 1234, reprogrammed
      "14100 key Up\n14200 key Up\n14300 key Up\n"
      "14400 key Enter\n14500 key Ins\n14600 key Del\n14700 key Del\n14800 key Del\n"
      "14900 key Del\n15000 key Del\n15100 text V 100\n15200 key Enter\n"
      "15300 key PgDn\n15400 text 1234\n15500 key Enter\n15600 key Space\n"
      "15700 dump editor.txt\n"
      "15800 key Enter\n15900 key j\n"
      // SPX-PROG programs the list unattended (done by 28 s), its countdown ended by a key
      "35000 key Enter\n"
      "38000 dump merged.txt\n"
      "40000 key Enter\n40500 key Enter\n");
  ASSERT_EQ(rc, 0) << dir_.read("program.log");

  // the editor's list: marks of the changed and deleted rows
  Dump editor = dump("editor.txt");
  EXPECT_EQ(editor.at(20, 5, 7), " delete") << editor.all();
  EXPECT_EQ(editor.ch(26, 6), 19);  // the new row
  EXPECT_EQ(editor.at(6, 3, 19), "      EDIT-mode    ");

  // the decoder on the programming track took the long address
  EXPECT_EQ(cv(17), 196);
  EXPECT_EQ(cv(18), 210);
  EXPECT_EQ(cv(29), 34);
  // the CV file followed the name, and SPX-PROG kept its values there
  EXPECT_FALSE(dir_.exists("BR-23---.DCC"));
  EXPECT_EQ(dir_.read("V-100---.DCC"), "  1    3 \n  2    4 \n 17  196 \n 18  210 \n 29   34 \n");

  // the main program merged the change list into its database
  std::string db = dir_.read("spoorvex.dbf");
  size_t v100 = db.find("\"" + name18("V 100") + "\"  1234 ");
  ASSERT_NE(v100, std::string::npos) << db;
  EXPECT_EQ(db.substr(v100 - 4, 3), "N3 ") << db;  // the fourth column marks the selected one
  EXPECT_EQ(db.find("Krokodil"), std::string::npos) << db;
  size_t nieuw = db.find("MO  \"" + name18("Nieuw") + "\"     7 ");
  size_t mfx = db.find("\"" + name18("Mfx loc") + "\"");
  ASSERT_NE(nieuw, std::string::npos) << db;
  EXPECT_LT(nieuw, mfx) << db;  // at the editor's target position
  EXPECT_NE(db.find("\"" + name18("Stuurstand") + "\"    10   -11"), std::string::npos) << db;

  // and marked the lines it changed on its screen
  Dump merged = dump("merged.txt");
  EXPECT_EQ(merged.at(2, 2, 5), "V 100") << merged.all();
  EXPECT_EQ(merged.at(28, 2, 12), " changed    ");
  EXPECT_EQ(merged.at(28, 3, 12), std::string(12, ' '));  // Stuurstand: unchanged
  EXPECT_EQ(merged.at(28, 4, 12), " deleted    ");
  EXPECT_EQ(merged.at(28, 5, 12), " inserted   ");
  EXPECT_EQ(merged.fg_at(29, 2), 14);
  EXPECT_EQ(merged.bg_at(29, 2), 4);
}

}  // namespace
