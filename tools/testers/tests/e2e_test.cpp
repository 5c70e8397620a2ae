// End to end through the main program: an MN locomotive at 5 whose settings file holds 12.
// Key p, answer 1: the real SPX-LDW1 through the runner shows the conflict box; address 7 is
// entered and Esc leaves at the first function output. The decoder gets F0 on for 11 sends at
// 7 and F0 off until the booster goes off; the main program merges the change: the database
// holds the locomotive at 7, the settings file starts with 7.
#include <gtest/gtest.h>

#include <string>

#include "main/tests/loc_lines.h"
#include "tools/testers/tests/run_programmer.h"

namespace {

using txst_test::Event;
using txst_test::Programmer;

TEST(FromTheMainProgram, KeyPAnswer1ProgramsTheAddressAndTheDatabaseFollows) {
  Programmer p;
  p.write("spoorvex.dbf", spx_test::loc_line("MN ", "BR 01", 5));
  p.write("BR01.TA1", "12 ");
  ASSERT_EQ(p.run("spoorvex", "11000 key p\n12000 key 1\n13000 key Enter\n18000 dump conflict.txt\n"
                              "19000 key Enter\n20000 key Backspace\n20100 key Backspace\n"
                              "20200 key 7\n20500 key Enter\n23000 key Esc\n"
                              "31000 key Enter\n32000 key Enter\n"),
            0)
      << p.log();

  spx_test::Dump d = p.dump("conflict.txt");
  ASSERT_TRUE(d.ok);
  std::string all = d.all();
  EXPECT_NE(all.find("Programmeer TAMS LD-G/W-1 decoder"), std::string::npos) << all;
  EXPECT_NE(all.find("Er is een mogelijk adressen conflict."), std::string::npos) << all;
  EXPECT_NE(all.find("is 12, maar het adres in 'spoorvex.dbf' is  5!"), std::string::npos);
  EXPECT_NE(all.find("Bovenste Menu"), std::string::npos);

  // on the track: F0 on for 11 sends at 7, then F0 off at 7 until the booster is off
  const std::vector<Event>& e = p.events();
  size_t i = 0;
  while (i < e.size() && !(e[i].kind == "burst" && e[i].address == "7")) ++i;
  ASSERT_LT(i, e.size());
  EXPECT_EQ(e[i].brief(), "main 7 new f0=1 f1-4=0000 0 x11");
  ++i;
  for (; i < e.size() && e[i].kind == "burst"; ++i) {
    EXPECT_EQ(e[i].address, "7");
    EXPECT_EQ(e[i].f.at("f0"), "0");
  }
  ASSERT_LT(i, e.size());
  EXPECT_EQ(e[i].kind, "booster");
  EXPECT_EQ(e[i].power, "off");
  for (++i; i < e.size(); ++i) EXPECT_NE(e[i].kind, "burst") << "after the programmer";

  EXPECT_EQ(p.read("BR01.TA1").substr(0, 2), "7 ");
  std::string dbf = p.read("spoorvex.dbf");
  EXPECT_NE(dbf.find("\"BR 01             \"     7"), std::string::npos) << dbf;
  EXPECT_EQ(dbf.find("\"BR 01             \"     5"), std::string::npos);
}

}  // namespace
