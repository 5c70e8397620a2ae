// The CV file: lines read into the table (later lines win, bad ones skipped and reported), the
// table written back in CV order, and a save that fails leaving the old file whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dosfile.h"
#include "pc/tests/support/work_dir.h"
#include "tools/common/shared/cvfile.h"

namespace {

using spx_test::file_bytes;
using spx_test::put_file;

std::vector<std::string> reports;
void collect(const char* text) { reports.emplace_back(text); }

class CvFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    CV_Clear(table_);
  }
  spx_test::ScopedWorkDir dir_{"cvfile"};
  int16_t table_[CV_TABLE];
};

TEST_F(CvFile, LinesReadLaterOnesWinBadOnesSkipped) {
  put_file("BR-23---.DCC",
           "  1    3 \r\n"
           " 29    6 \n"
           "\n"
           "   1   5\n"       // replaces the first line's value
           "  0    7 \n"      // no CV 0
           "1025   1 \n"      // beyond the table
           " 30  256 \n"      // no byte
           " 31   -1 \n"
           " 32 \n"           // no value
           "x 33 4\n"
           "1024 255\n"
           "12345678901 1\n");
  EXPECT_EQ(CV_Read("br-23---.dcc", table_, collect), 4);  // found without regard to case
  EXPECT_EQ(table_[1], 5);
  EXPECT_EQ(table_[29], 6);
  EXPECT_EQ(table_[1024], 255);
  for (int cv : {0, 30, 31, 32, 33}) EXPECT_EQ(table_[cv], -1) << cv;
  ASSERT_EQ(reports.size(), 7u);
  EXPECT_EQ(reports[0], " Fout in br-23---.dcc, regel 5: >>  0    7 << overgeslagen ");
}

TEST_F(CvFile, MissingFileLeavesTheTable) {
  table_[8] = 13;
  EXPECT_EQ(CV_Read("none.DCC", table_, collect), -1);
  EXPECT_EQ(table_[8], 13);
  EXPECT_TRUE(reports.empty());
}

TEST_F(CvFile, WrittenInCvOrderWithTheValueWidth) {
  table_[29] = 38;
  table_[1] = 3;
  table_[1024] = 0;
  table_[17] = -1;
  ASSERT_EQ(CV_Write("cv.dcc", table_), 0);
  EXPECT_EQ(file_bytes("cv.dcc"), "  1    3 \n 29   38 \n1024    0 \n");
  ASSERT_EQ(CV_Write("copy.DCC", table_, 3), 0);
  EXPECT_EQ(file_bytes("copy.DCC"), "  1   3 \n 29  38 \n1024   0 \n");

  int16_t back[CV_TABLE];
  CV_Clear(back);
  EXPECT_EQ(CV_Read("cv.dcc", back, collect), 3);
  for (int cv = 0; cv < CV_TABLE; cv++) ASSERT_EQ(back[cv], table_[cv]) << cv;
}

TEST_F(CvFile, AFailedSaveKeepsTheOldFile) {
  put_file("cv.dcc", "  1    3 \n");
  table_[1] = 9;
  pc::dosfile_fault(pc::DosFault::write);
  EXPECT_EQ(CV_Write("cv.dcc", table_), -1);
  pc::dosfile_fault(pc::DosFault::none);
  EXPECT_EQ(file_bytes("cv.dcc"), "  1    3 \n");
}

}  // namespace
