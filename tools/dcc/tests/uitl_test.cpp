// SPX-UITL run for real: the read-out grid and its page break, a CV holding 0 confirmed by one
// byte verify, CVs the decoder lacks keeping the CV file's values, the range refused, the file
// written on J, and the refusal without an acknowledge circuit.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

using dcc_test::Dump;
using dcc_test::prog_tmp;
using dcc_test::shows;

class Uitl : public dcc_test::DccRun {
 protected:
  void SetUp() override {
    machine("spx-uitl");
    write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  }
  // The track log's packets of the programming track, as their bytes ("78-01-E8-91").
  std::vector<std::string> prog_packets() {
    std::vector<std::string> out;
    std::istringstream in(file("track.log"));
    for (std::string line; std::getline(in, line);) {
      if (line.find(" burst prog ") == std::string::npos) continue;
      size_t s = line.find(" send=");
      if (s != std::string::npos) out.push_back(line.substr(s + 6, line.find(' ', s + 6) - s - 6));
    }
    return out;
  }
};

// Two Enters at the countdown read 1..128: four columns of 23, then the pause before CV 93.
TEST_F(Uitl, APageOfNinetyTwoCvsThenThePause) {
  int rc = run("spx-uitl", "1000 key Enter\n1500 key Enter\n"
                           "170000 dump page1.txt\n170100 key Enter\n"
                           "180000 dump page2.txt\n180100 key Esc\n"
                           "181000 key n\n");
  ASSERT_EQ(rc, 0) << log();
  Dump p1 = dump("page1.txt");
  EXPECT_TRUE(shows(p1, " Lees CV1 t/m CV128 ")) << p1.all();
  EXPECT_EQ(p1.at(4, 2, 17), "  1 ......10 003 ") << p1.all();
  EXPECT_EQ(p1.at(4, 24, 3), " 23") << p1.all();
  EXPECT_EQ(p1.at(22, 2, 3), " 24") << p1.all();
  EXPECT_EQ(p1.at(58, 24, 16), " 92 fout/geen CV") << p1.all();
  EXPECT_EQ(p1.at(27, 25, 29), " Volgende serie CV's : Enter ") << p1.all();
  EXPECT_FALSE(shows(p1, " 93 ")) << p1.all();
  Dump p2 = dump("page2.txt");
  EXPECT_EQ(p2.at(4, 2, 3), " 93") << p2.all();
  EXPECT_TRUE(shows(p2, " Lees CV1 - CV128 ")) << p2.all();
  EXPECT_FALSE(exists("BR-218_1.DCC"));
}

TEST_F(Uitl, ReadOutIntoTheCvFile) {
  write("BR-218_1.DCC", "  1    9 \n  3   77 \n");
  set_cv(2, 0);
  int rc = run("spx-uitl", "1000 key Enter\n1500 text 2000\n1600 key Enter\n"
                           "2000 dump range.txt\n"
                           "2100 key Enter\n2200 text 3\n2300 key Enter\n"
                           "20000 dump read.txt\n20100 key j\n",
               {{"SPX_TRACK_LOG", "track.log"}});
  ASSERT_EQ(rc, 0) << log();
  Dump range = dump("range.txt");
  EXPECT_TRUE(shows(range, "   2000 is een te grote waarde   ")) << range.all();
  Dump read = dump("read.txt");
  EXPECT_EQ(read.at(4, 2, 17), "  1 ......10 003 ") << read.all();
  EXPECT_EQ(read.at(4, 3, 17), "  2 ........ 000 ") << read.all();
  EXPECT_EQ(read.at(4, 4, 16), "  3 fout/geen CV") << read.all();
  EXPECT_EQ(read.fg_at(17, 2), 14);  // confirmed: yellow
  EXPECT_EQ(read.fg_at(8, 4), 4);    // not confirmed: red
  EXPECT_TRUE(shows(read, "Overschrijf 'BR-218_1.DCC' met CV-waarden J/N  ?")) << read.all();
  // CV 3 is missing in the decoder: the file keeps its value
  EXPECT_EQ(file("BR-218_1.DCC"), "  1    3 \n  2    0 \n  3   77 \n");

  // CV 2 holds 0: the first byte verify confirms it, no bit is asked
  std::vector<std::string> p = prog_packets();
  auto count = [&](const std::string& start) {
    int n = 0;
    for (const std::string& s : p) n += s.rfind(start, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("74-01-00-"), 1);
  EXPECT_EQ(count("78-01-"), 0);
  EXPECT_EQ(count("78-02-"), 8);  // CV 3: eight bits, then its byte verify
  EXPECT_EQ(count("74-02-"), 2);
}

TEST_F(Uitl, NoCircuitNoReadOut) {
  spx_pc({"prog", "circuit", "off"});
  int rc = run("spx-uitl", "1000 dump refused.txt\n1100 key Enter\n");
  ASSERT_EQ(rc, 0) << log();
  Dump r = dump("refused.txt");
  EXPECT_TRUE(shows(r, "Geen ACK-schakeling gedetecteerd!")) << r.all();
  EXPECT_TRUE(shows(r, "Stop : type Enter")) << r.all();
  EXPECT_FALSE(exists("BR-218_1.DCC"));
}

}  // namespace
