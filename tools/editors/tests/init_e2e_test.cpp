// SPX-INIT through the real programs: the main program's key i starts it, a change is saved,
// the main program asks to be started again and ends with exit code 1, and its next start
// runs on the new ini file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "main/tests/run_program.h"

namespace {

using spx_test::Dump;
using spx_test::WorkDir;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

int run_spoorvex(const WorkDir& dir, const std::string& script) {
  dir.write("script.txt", script);
  return spx_test::run_program(kSpoorvex, {}, dir.path(),
                               {{"SPX_SCREEN", "headless"},
                                {"SPX_PACE", "free"},
                                {"SPX_SCRIPT", "script.txt"},
                                {"SPX_SCREEN_DUMP", "end.txt"},
                                {"SPX_STOP_AFTER", "120"},
                                {"SPX_COM2", "none"}});
}

// Line n (1-based) of a text.
std::string line_of(const std::string& text, int n) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < n && std::getline(in, line); i++) {
  }
  return line;
}

TEST(InitEndToEnd, KeyIChangeSaveRestart) {
  WorkDir dir;
  // Down to the decoder type, Right for DCC, Down to KO (row 12), 700 ms, then S and SAVE.
  int rc = run_spoorvex(dir,
                        "11000 key i\n"
                        "11500 key Down\n"
                        "11600 key Right\n"
                        "11700 key Down\n11800 key Down\n11900 key Down\n12000 key Down\n"
                        "12100 key Down\n12200 key Down\n12300 key Down\n"
                        "12400 text 700\n"
                        "12500 key Enter\n"
                        "12600 dump editor.txt\n"
                        "12700 key S\n"
                        "12800 key Enter\n");
  EXPECT_EQ(rc, 1) << dir.read("program.log");
  Dump editor = spx_test::read_dump(dir / "editor.txt");
  ASSERT_TRUE(editor.ok);
  EXPECT_EQ(editor.at(27, 1, 29), "Onderhouden Opstartparameters");
  EXPECT_EQ(editor.at(12, 12, 3), "700");
  EXPECT_NE(editor.text[23].find("S : SAVE 2 verandering(en) in SPOORVEX.INI"), std::string::npos)
      << editor.text[23];

  // the restart message of the main program
  Dump end = spx_test::read_dump(dir / "end.txt");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(end.at(19, 20, 43), "Mogelijk zijn er in SPOORVEX.INI parameters");
  EXPECT_EQ(end.at(15, 21, 52), "veranderd, Spoorvex dient opnieuw te worden gestart.");
  EXPECT_TRUE(dir.exists("spx-init.tmp"));
  // the main program's UL= and clock line are not the editor's: the next start calibrates
  EXPECT_EQ(dir.read("Spoorvex.ini"), "versie:8.0.g DCC KO=700  \nGamepoort\n");

  // started again (a fresh machine), the main program runs on the new settings and writes
  // them into its own files
  spx_test::fs::remove(dir / ".spoorvex-pc");
  rc = run_spoorvex(dir, "11000 key Enter\n11600 key Enter\n");
  EXPECT_EQ(rc, 0) << dir.read("program.log");
  std::string ini = line_of(dir.read("Spoorvex.ini"), 1);
  EXPECT_NE(ini.find(" DCC "), std::string::npos) << ini;
  EXPECT_NE(ini.find(" KO=700 "), std::string::npos) << ini;
  EXPECT_NE(ini.find(" UL="), std::string::npos) << ini;
  std::string spec = dir.read("spx-spec.tmp");
  EXPECT_NE(line_of(spec, 1).find(" DCC "), std::string::npos) << spec;
  std::istringstream fields(line_of(spec, 2));
  std::string f;
  for (int i = 0; i < 7; i++) fields >> f;
  EXPECT_EQ(f, "700") << spec;  // the short-circuit time in ms
}

}  // namespace
