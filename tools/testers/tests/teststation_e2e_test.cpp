// The decoder test station end to end. Through the main program: an MN and an N1 locomotive,
// a turnout and a three-light signal; key t starts the real SPX-TEST through the runner, the
// MN locomotive is driven (speed code 4 and F1, alone on the track), then the turnout is
// switched for two seconds, and the station switches the booster off as it ends. Alone: a
// stop in the turnout test with the track on leaves the booster off too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/tests/loc_lines.h"
#include "tools/testers/tests/run_programmer.h"

namespace {

using txst_test::Event;
using txst_test::Programmer;

// The bursts between two times (ms), in order.
std::vector<Event> bursts_between(const std::vector<Event>& e, long from_ms, long to_ms) {
  std::vector<Event> out;
  for (const Event& x : e)
    if (x.kind == "burst" && x.us >= from_ms * 1000 && x.us < to_ms * 1000) out.push_back(x);
  return out;
}

TEST(FromTheMainProgram, KeyTDrivesOneLocomotiveThenSwitchesTheTurnout) {
  Programmer p;
  p.write("spoorvex.dbf", spx_test::loc_line("MN ", "BR 01", 5) + spx_test::loc_line("N1 ", "ICE", 7) +
                              "MA     9    1 \nMA-   13    0  2 \nMA-   14    1  3 \n");
  ASSERT_EQ(p.run("spoorvex",
                  "11000 key t\n"
                  // the locomotive list, the MN locomotive below the TEST entry
                  "16000 key Left\n16500 key Down\n17000 key Enter\n"
                  "18000 key +\n18200 key +\n18400 key +\n18600 key F1\n20000 dump loc.txt\n"
                  "20100 key Esc\n"
                  // the turnout list, the turnout below the TEST decoder, two seconds
                  "21000 key Right\n21500 key Down\n22000 key Enter\n24000 dump wis.txt\n"
                  "24100 key Esc\n25000 key Esc\n"
                  "31000 key Enter\n32000 key Enter\n"),
            0)
      << p.log();

  spx_test::Dump loc = p.dump("loc.txt");
  ASSERT_TRUE(loc.ok);
  EXPECT_NE(loc.text[0].find("  BR 01  :  Motorola NEW (14 speedsteps / F0t/mF4 functies)  "),
            std::string::npos)
      << loc.all();
  EXPECT_EQ(loc.at(40, 3, 3), "MN ");
  EXPECT_EQ(loc.at(40, 4, 2), "5 ");
  EXPECT_EQ(loc.at(40, 5, 3), "+3 ");  // speed code 4, shown as 3
  EXPECT_EQ(loc.at(40, 6, 5), ".1...");
  EXPECT_EQ(loc.at(25, 19, 20).size(), 20u);
  EXPECT_EQ(loc.at(15, 20, 8), "      F1");

  spx_test::Dump wis = p.dump("wis.txt");
  ASSERT_TRUE(wis.ok);
  EXPECT_NE(wis.text[0].find(" *.DBF wissel- /seindecoder "), std::string::npos) << wis.all();
  EXPECT_EQ(wis.at(25, 3, 3), "MA ");
  EXPECT_EQ(wis.at(25, 4, 2), "9 ");
  EXPECT_EQ(wis.at(25, 6, 11), "200   msec.");  // WisB=0.2 from the main program
  EXPECT_EQ(wis.at(25, 7, 3), "1.0");
  EXPECT_EQ(wis.at(55, 3, 13), "       Jumper");

  const std::vector<Event>& e = p.events();
  // the locomotive test: the booster on at its Enter, off at its Esc, and between only
  // the MN locomotive, at last with speed code 4 (the decoder's step 3) and F1
  long on = 0, off = 0;
  for (const Event& x : e) {
    if (x.kind != "booster") continue;
    if (x.us > 16000000 && on == 0 && x.power == "main") on = x.us;
    if (on != 0 && off == 0 && x.power == "off") off = x.us;
  }
  ASSERT_GT(on, 17000000);
  ASSERT_GT(off, 20100000);
  std::vector<Event> driven = bursts_between(e, on / 1000, off / 1000);
  ASSERT_FALSE(driven.empty());
  for (const Event& x : driven) EXPECT_EQ(x.address, "5") << x.brief();
  EXPECT_EQ(driven.back().brief(), "main 5 new f0=0 f1-4=1000 3 x" + driven.back().f.at("count"));
  EXPECT_GT(driven.back().count(), 10);

  // the turnout test: turnout 9 (decoder 3) on, 20 idle packets, off, 80 idle packets
  std::vector<Event> cycle;
  for (const Event& x : bursts_between(e, 22000, 24100))
    if (x.power == "main") cycle.push_back(x);
  ASSERT_GE(cycle.size(), 8u);
  for (size_t i = 0; i + 4 <= 8; i += 4) {
    EXPECT_EQ(cycle[i].address, "3");
    EXPECT_EQ(cycle[i].f.at("output"), "9");
    EXPECT_EQ(cycle[i].f.at("coil"), "on");
    EXPECT_EQ(cycle[i + 1].address, "-");
    EXPECT_EQ(cycle[i + 1].count(), 20);
    EXPECT_EQ(cycle[i + 2].f.at("coil"), "off");
    EXPECT_EQ(cycle[i + 3].count(), 80);
  }
  EXPECT_NE(cycle[0].f.at("position"), cycle[4].f.at("position"));

  // the station leaves the track on after the turnout test and switches the booster off as
  // it ends (its Esc at 25 s), not the main program at its own end
  const Event* last_booster = nullptr;
  for (const Event& x : e)
    if (x.kind == "booster") last_booster = &x;
  ASSERT_NE(last_booster, nullptr);
  EXPECT_EQ(last_booster->power, "off");
  EXPECT_GE(last_booster->us, 25000000);
  EXPECT_LT(last_booster->us, 26000000);
  for (const Event& x : e) {
    if (x.kind == "burst" && x.us > last_booster->us) {
      EXPECT_NE(x.power, "main") << x.brief();
    }
  }
}

TEST(Alone, AStopWithTheTrackOnLeavesTheBoosterOff) {
  Programmer p;
  p.write("locs.tmp", "DBF=spoorvex.dbf \nMotorola Oud protocol\nUL 201 \n");
  p.write("wissels.tmp", "DBF=spoorvex.dbf \nMotorola protocol\nWisB=0.2 \nKort=1.0 \n");
  ASSERT_EQ(p.run("spx-test", "4000 key Right\n4300 key Enter\n6000 stop\n"), 0) << p.log();
  const std::vector<Event>& e = p.events();
  ASSERT_FALSE(e.empty());
  bool switched = false;
  for (const Event& x : e)
    if (x.kind == "burst" && x.power == "main" && x.f.at("coil") == "on") switched = true;
  EXPECT_TRUE(switched);
  EXPECT_EQ(e.back().kind, "booster");
  EXPECT_EQ(e.back().power, "off");
  EXPECT_GE(e.back().us, 6000000);
}

}  // namespace
