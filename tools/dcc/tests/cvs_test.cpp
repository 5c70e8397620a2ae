// SPX-CVS run for real: only the CVs above 0 are listed, with their bits, and a full page waits
// for Enter before the next.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

using dcc_test::Dump;
using dcc_test::prog_tmp;
using dcc_test::shows;

class Cvs : public dcc_test::DccRun {
 protected:
  void SetUp() override { write("prog.tmp", prog_tmp("N1", 3, "BR 218.1")); }
};

TEST_F(Cvs, OnlyCvsAboveZero) {
  write("BR-218_1.DCC", "  1    3 \n  2    0 \n");
  int rc = run("spx-cvs", "1000 dump list.txt\n1100 key Enter\n");
  ASSERT_EQ(rc, 0) << log();
  Dump d = dump("list.txt");
  EXPECT_TRUE(shows(d, "CV's opgeslagen in bestand  BR-218_1.DCC")) << d.all();
  // the area starts four columns inside the frame, under the divider
  EXPECT_EQ(d.at(5, 5, 16), "  1 \xfa\xfa\xfa\xfa\xfa\xfa" "10 003") << d.all();
  EXPECT_EQ(d.at(5, 6, 16), std::string(16, ' ')) << d.all();
  EXPECT_EQ(d.at(21, 24, 38), "          Afsluiten : Enter ?         ") << d.all();
  EXPECT_TRUE(d.blink_at(45 + 4, 24)) << d.all();
}

TEST_F(Cvs, APageBreak) {
  std::string f;
  for (int cv = 1; cv <= 80; ++cv) {
    char line[16];
    std::snprintf(line, sizeof line, "%3d %4d \n", cv, cv);
    f += line;
  }
  write("BR-218_1.DCC", f);
  int rc = run("spx-cvs", "1000 dump page1.txt\n1100 key Enter\n2000 dump page2.txt\n2100 key Enter\n");
  ASSERT_EQ(rc, 0) << log();
  Dump p1 = dump("page1.txt");
  EXPECT_EQ(p1.at(5 + 54, 5 + 18, 3), " 76") << p1.all();
  EXPECT_EQ(p1.at(21, 24, 38), "     Volgende serie CV's : Enter ?    ") << p1.all();
  EXPECT_FALSE(shows(p1, " 77 ")) << p1.all();
  Dump p2 = dump("page2.txt");
  EXPECT_EQ(p2.at(5, 5, 16), " 77 \xfa" "6\xfa\xfa" "32\xfa" "0 077") << p2.all();
  EXPECT_EQ(p2.at(5, 9, 3), "   ") << p2.all();
  EXPECT_TRUE(shows(p2, "Afsluiten : Enter")) << p2.all();
}

}  // namespace
