// One machine file, several programs: a companion on spxtools programs and reads the decoder
// on the programming track and writes on the main, and the inspection tool sees and changes
// the same machine in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/tests/support/run_in.h"

namespace {

namespace fs = std::filesystem;
using pc_test::Ran;
using pc_test::run_in;

// Runs separate programs one after another in a single scratch directory, so what one leaves in
// the machine there is what the next one finds. The check helper drives the booster, while spx_pc
// inspects or alters the machine between those runs. The steps of the test build on each other, so
// their order matters.
class OneMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::absolute("one-machine-" + std::string(
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of an interrupted run would otherwise give the test a machine with old CV values.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Ran check(const std::vector<std::string>& args) {
    std::vector<std::string> argv{SPX_SERVICE_CHECK};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_in(dir_.string(), argv, {"SPX_PACE=free"});
  }
  Ran spx_pc(const std::vector<std::string>& args) {
    std::vector<std::string> argv{SPX_PC_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_in(dir_.string(), argv);
  }

  fs::path dir_;
};

TEST_F(OneMachine, ProgramReadAndWriteOnTheMain) {
  Ran r = check({"program", "1", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Program Oke / Verify Oke"), std::string::npos) << r.out;
  r = spx_pc({"cv", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CV 1 = 5\n");
  // the tool left the booster off
  r = spx_pc({"prog"});
  EXPECT_NE(r.out.find("programming track: not powered"), std::string::npos) << r.out;

  r = check({"read", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The blank after the 5 keeps a value such as 50 from matching.
  EXPECT_EQ(r.out.substr(0, 2), "5 ");
  EXPECT_NE(r.out.find("Read Oke"), std::string::npos) << r.out;

  r = spx_pc({"prog", "decoder", "off"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("decoder on the programming track: off"), std::string::npos);
  r = check({"read", "1"});
  // The helper exits with 0 after a failed read too, so the failure shows in the text: with no
  // acknowledge no bit is found and the value stays 0.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 2), "0 ");
  EXPECT_NE(r.out.find("........ ? 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Read Error"), std::string::npos) << r.out;

  r = check({"pom", "3", "300", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = spx_pc({"track"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("booster: off"), std::string::npos) << r.out;
  // The helper ignores the result of the write, so this listing is the proof that it arrived. CV
  // 300 needs the two high bits of the packet: 300 - 1 = 299 = 256 + 43, sent as VV = 01 and CV
  // byte 43.
  EXPECT_NE(r.out.find("DCC CVs written on the main:\n  decoder     address    CV  value\n"
                       "  locomotive        3   300     10\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
