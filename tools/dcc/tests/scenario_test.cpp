// The road end to end with the real programs: the main program's key p on a DCC locomotive
// starts SPX-PROG, which gives the decoder a new short address and offers the change; the main
// program merges it into its database.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "main/tests/loc_lines.h"
#include "tools/dcc/tests/dcc_fixture.h"

namespace {

class Scenario : public dcc_test::DccRun {
 protected:
  void database() { write("spoorvex.dbf", spx_test::loc_line("N1 ", "BR 218.1", 3)); }
};

// Each of the other keys starts its real program by name on the selected DCC locomotive; Esc
// at the program's first question hands back to the main program, which then quits on its
// own keys (exit code 0).
TEST_F(Scenario, TheOtherKeysStartTheirPrograms) {
  const struct {
    char key;
    const char* shows;
  } keys[] = {{'u', " Uitlezen van DCC-decoder "},
              {'c', " Weergeven van CV's "},
              {'a', " A C K  t e s t p r o g r a m m a "},
              {'o', " Program On Main  (POM) "}};
  for (const auto& k : keys) {
    database();
    std::remove((dir_ / ".spoorvex-pc").c_str());
    int rc = run("spoorvex", std::string("12000 key ") + k.key +
                                 "\n13000 dump program.txt\n13100 key Esc\n"
                                 "16000 key Enter\n16600 key Enter\n");
    ASSERT_EQ(rc, 0) << k.key << "\n" << log();
    EXPECT_TRUE(dcc_test::shows(dump("program.txt"), k.shows)) << k.key << "\n"
                                                                 << dump("program.txt").all();
  }
}

TEST_F(Scenario, KeyPANewShortAddressMergedIntoTheDatabase) {
  database();
  int rc = run("spoorvex", "12000 key p\n"
                           "13000 key Enter\n14000 key Enter\n"  // start and warning screens
                           "15000 text 1\n15100 key Enter\n"
                           "19000 text 5\n19100 key Enter\n"
                           "24000 dump offer.txt\n24100 key Enter\n"
                           "27000 key Esc\n28000 key Enter\n29000 key Esc\n"
                           "32000 dump merged.txt\n"
                           "32100 key Enter\n32600 key Enter\n",
               {{"SPX_TRACE", "trace.txt"}});
  ASSERT_EQ(rc, 0) << log();
  EXPECT_TRUE(dcc_test::shows(dump("offer.txt"), "plaats moet komen van een adres (3) in spoorvex.dbf"));
  EXPECT_EQ(cv(1), 5);
  EXPECT_EQ(file("BR-218_1.DCC"), "  1    5 \n 29    6 \n");
  std::string db = file("spoorvex.dbf");
  size_t at = db.find("\"BR 218.1          \"     5 ");
  ASSERT_NE(at, std::string::npos) << db;
  EXPECT_EQ(db.substr(db.rfind('\n', at) + 1, 2), "N1") << db;
  EXPECT_EQ(db.find("\"BR 218.1          \"     3"), std::string::npos) << db;
  // the main program deleted the exchange files at its end
  EXPECT_FALSE(exists("chd-locs.tmp"));
  EXPECT_FALSE(exists("prog.tmp"));

  // the booster was left off by both programs: the last modem-control write of COM1 is the
  // main program's off (OUT2 only)
  std::istringstream in(file("trace.txt"));
  std::string line, last;
  while (std::getline(in, line))
    if (line.find("COM1 MCR") != std::string::npos) last = line.substr(line.size() - 2);
  EXPECT_EQ(last, "08");
}

}  // namespace
