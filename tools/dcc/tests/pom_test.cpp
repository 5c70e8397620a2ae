// SPX-POM run for real on the main track: a locomotive driven while one of its CVs is written
// (and a value entry left with Esc writes nothing), an accessory decoder's outputs and a CV,
// the address asked without prog.tmp, and the top speed of a 14-step decoder.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

using dcc_test::Dump;
using dcc_test::prog_tmp;
using dcc_test::shows;

class Pom : public dcc_test::DccRun {
 protected:
  void SetUp() override { machine("spx-pom"); }
  // The line of the inspection tool's track report that starts with these words (blanks
  // squeezed), "" when none.
  std::string track_line(const std::string& start) {
    std::istringstream in(spx_pc({"track"}));
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string squeezed, word;
      while (w >> word) squeezed += (squeezed.empty() ? "" : " ") + word;
      if (squeezed.rfind(start, 0) == 0) return squeezed;
    }
    return "";
  }
};

// Every screen of the program is a window from screen column 6, row 3: its (x, y) is the
// screen's (x + 5, y + 2).

// Main menu L, the introduction's Enter, then the locomotive screen.
const char kLocScreen[] = "1000 key l\n2000 key Enter\n";

TEST_F(Pom, ALocomotiveDrivenWhileItsCvIsWritten) {
  write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  write("BR-218_1.DCC", "  1    3 \n");
  int rc = run("spx-pom", std::string(kLocScreen) +
                              "3000 key +\n3200 key +\n3400 key +\n3600 key F1\n"
                              "4000 key c\n4100 key 3\n4200 key Enter\n4500 text 10\n4600 key Enter\n"
                              "6000 dump written.txt\n"
                              "6100 key c\n6200 key 5\n6300 key Enter\n6500 key Esc\n"  // left
                              "7100 key Esc\n"
                              "8000 dump closing.txt\n8100 key Enter\n9000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump w = dump("written.txt");
  EXPECT_EQ(w.at(35, 6, 17), "3   .1" + std::string(11, '.')) << w.all();  // speed 3, F1 on
  EXPECT_TRUE(shows(w, "POM : 00000011 11101100 00000010 00001010")) << w.all();
  EXPECT_TRUE(shows(dump("closing.txt"), " CV-waarden zijn in 'BR-218_1.DCC' opgeslagen."));

  EXPECT_NE(track_line("3 28 forward step 3").find(" F1"), std::string::npos) << spx_pc({"track"});
  EXPECT_EQ(track_line("locomotive 3 3"), "locomotive 3 3 10") << spx_pc({"track"});
  EXPECT_EQ(track_line("locomotive 3 5"), "") << spx_pc({"track"});
  EXPECT_EQ(file("BR-218_1.DCC"), "  1    3 \n  3   10 \n");
}

TEST_F(Pom, AnAccessoryDecodersOutputsAndCv) {
  int rc = run("spx-pom", "1000 key w\n2000 key Enter\n3000 text 5\n3100 key Enter\n"
                          "4000 dump turnout.txt\n"
                          "4100 key Backspace\n5000 dump set.txt\n"
                          "5100 key Space\n6000 dump reset.txt\n"
                          "6100 key c\n6200 text 513\n6300 key Enter\n6500 text 7\n6600 key Enter\n"
                          "8000 key Esc\n9000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump t = dump("turnout.txt");
  EXPECT_EQ(t.at(60, 6, 5), "2 - 0") << t.all();
  EXPECT_EQ(t.at(30, 5, 9), "Recht    ") << t.all();
  Dump s = dump("set.txt");
  EXPECT_EQ(s.at(30, 5, 15), "Afbuigend - SET") << s.all();
  EXPECT_EQ(s.fg_at(26, 5), 0);  // black while the coil is set
  EXPECT_TRUE(shows(dump("reset.txt"), "Afbuigend - RESET")) << dump("reset.txt").all();
  EXPECT_EQ(track_line("5 0"), "5 0 off") << spx_pc({"track"});
  EXPECT_EQ(track_line("accessory 2 513"), "accessory 2 513 7") << spx_pc({"track"});
  EXPECT_FALSE(exists("cv.dcc"));
}

TEST_F(Pom, WithoutProgTmpTheLongAddressThree) {
  int rc = run("spx-pom", std::string(kLocScreen) + "3000 dump address.txt\n3100 key Enter\n"
                                                    "5000 key Esc\n6000 key Esc\n",
               {{"SPX_TRACK_LOG", "track.log"}});
  ASSERT_EQ(rc, 0) << log();
  Dump a = dump("address.txt");
  EXPECT_TRUE(shows(a, "0t/m9 Enter : geef het decoderadres")) << a.all();
  std::string t = file("track.log");
  EXPECT_NE(t.find(" burst main dcc "), std::string::npos) << t;
  EXPECT_NE(t.find("send=C0-03-"), std::string::npos) << t;
  EXPECT_EQ(t.find("send=03-"), std::string::npos) << t;
}

TEST_F(Pom, AFourteenStepLocomotiveStopsAtFourteen) {
  write("prog.tmp", prog_tmp("NB", 3, "Baseline"));
  std::string keys = kLocScreen;
  for (int i = 0; i < 20; ++i) keys += std::to_string(3000 + 100 * i) + " key +\n";
  int rc = run("spx-pom", keys + "6000 dump top.txt\n6100 key Esc\n7000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump d = dump("top.txt");
  EXPECT_EQ(d.at(34, 6, 4), " 14 ") << d.all();
}

}  // namespace
