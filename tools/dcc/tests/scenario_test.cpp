// The road end to end with the real programs: the main program's key p on a DCC locomotive
// starts SPX-PROG, which gives the decoder a new short address and offers the change; the main
// program merges it into its database.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

class Scenario : public dcc_test::DccRun {};

TEST_F(Scenario, KeyPANewShortAddressMergedIntoTheDatabase) {
  std::string loc = "N1  \"BR 218.1          \"     3     0     1  0";
  for (int f = 0; f <= 16; ++f) loc += "  0";
  write("spoorvex.dbf", loc + " \n");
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
