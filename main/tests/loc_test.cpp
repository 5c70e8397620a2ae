// The locomotive table: finding and creating records by address, loading and storing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/loc.h"
#include "pc/console.h"
#include "pc/pc.h"

namespace {

// Checks how locomotive records are found, created, loaded and stored, working on the global table
// LOC, its count loc_Max and the working record loc. Those globals outlive a test, so a test first
// resets the simulated PC and then has make_table lay out the table from short address and display
// pairs. Lookups go through L_Adres, whose second argument decides whether a missing address gets
// a record; L_Nummer and L_Save move data between loc and LOC.
struct Rec {
  int16_t address;
  int16_t display;
};

void make_table(const std::vector<Rec>& recs) {
  std::memset(LOC, 0, sizeof LOC);
  std::memset(&loc, 0, sizeof loc);
  loc_Max = 0;
  for (const Rec& r : recs) {
    // Records count from 1, so the increment comes first and LOC[0] stays zeroed.
    Loc_Record& l = LOC[++loc_Max];
    l.index = loc_Max;
    l.address = r.address;
    l.display = r.display;
    l.dir = 1;
    std::memcpy(l.type, "N1 ", 4);
    std::memcpy(l.second_type, "   ", 4);
  }
}

struct FindCase {
  const char* what;
  std::vector<Rec> table;
  int16_t a;
  int16_t result;
  int16_t record;  // record left in loc; 0: none to check
};

// Both signs are dropped for the comparison, but the result is the stored address with its sign: 5
// sought in 3, -5, 5 stops at record 2 and gives -5. A result of 0 means not found.
TEST(LAdres, FindsByAbsoluteAddressFirstInTableOrder) {
  const FindCase cases[] = {
      {"sign of the request ignored", {{3, 1}, {5, 2}}, -5, 5, 2},
      {"companion first", {{3, 1}, {-5, 0}, {5, 2}}, 5, -5, 2},
      {"master before its companion", {{5, 1}, {-5, 0}}, -5, 5, 1},
      {"not found", {{3, 1}, {5, 2}}, 7, 0, 0},
      {"address 0", {{3, 1}}, 0, 0, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    pc::reset_for_test();
    make_table(c.table);
    int16_t before = loc_Max;
    EXPECT_EQ(L_Adres(c.a, 0), c.result);
    EXPECT_EQ(loc_Max, before);
    if (c.record) {
      EXPECT_EQ(+loc.index, c.record);
    }
  }
}

TEST(LAdres, AddressZeroCreatesNothing) {
  pc::reset_for_test();
  make_table({});
  EXPECT_EQ(L_Adres(0, 1), 0);
  EXPECT_EQ(loc_Max, 0);
}

struct CreateCase {
  const char* what;
  std::vector<Rec> table;
  int16_t a;
  int16_t display;
};

TEST(LAdres, CreatesARecordBehindTheLast) {
  const CreateCase cases[] = {
      {"first of an empty table", {}, 7, 1},
      {"behind a shown record", {{3, 4}}, -7, 5},
      {"behind a master and its hidden companion", {{3, 1}, {-4, 0}}, 7, 2},
      {"behind two hidden records", {{-3, 0}, {-4, 0}}, 7, 0},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    pc::reset_for_test();
    make_table(c.table);
    int16_t n = static_cast<int16_t>(c.table.size() + 1);
    EXPECT_EQ(L_Adres(c.a, 1), 0);
    ASSERT_EQ(loc_Max, n);
    const Loc_Record& r = LOC[n];
    EXPECT_EQ(+r.index, n);
    EXPECT_EQ(+r.address, 7);
    // The number follows the last shown record, past one hidden companion: displays 1, 0 give 2.
    // Behind two hidden records it stays 0.
    EXPECT_EQ(+r.display, c.display);
    // The explicit length 19 includes the closing NUL in the comparison: 11 characters, 7 blanks,
    // NUL.
    EXPECT_EQ(std::string(r.name, 19), std::string("Nieuw adr:7       \0", 19));
    // Here the third character is NUL, not the blank that make_table writes; comparing four bytes
    // shows the difference.
    EXPECT_EQ(std::memcmp(r.type, "N1\0", 4), 0);
    EXPECT_STREQ(r.second_type, "   ");
    EXPECT_EQ(+r.dir, 1);
    EXPECT_EQ(+r.dir_wanted, 1);
    EXPECT_EQ(+r.active, 1);
    EXPECT_EQ(+r.speed, 0);
    // Its packets are built and stored with it: the stop packet for address 7, and F0-F4,
    // so that a light a host switches on reaches the track.
    EXPECT_EQ(r.slot[0].tag, 'N');
    EXPECT_EQ(r.slot[1].tag, 'N');
    EXPECT_EQ(std::memcmp(&loc, &r, sizeof r), 0);
    // And it is found from now on.
    EXPECT_EQ(L_Adres(7, 1), 7);
    EXPECT_EQ(loc_Max, n);
  }
}

TEST(LAdres, ANewAddressBeyondTheShortRangeGetsNoPackets) {
  pc::reset_for_test();
  make_table({});
  EXPECT_EQ(L_Adres(300, 1), 0);
  ASSERT_EQ(loc_Max, 1);
  EXPECT_EQ(+LOC[1].address, 300);
  for (const Send_Slot& s : LOC[1].slot) EXPECT_NE(s.tag, 'N');
}

TEST(LAdres, AFullTableCreatesNothing) {
  pc::reset_for_test();
  std::vector<Rec> full;
  // Fills entries 1 to LOC_SIZE - 1, leaving address 200 both absent and without room.
  for (int i = 1; i < LOC_SIZE; ++i) full.push_back({static_cast<int16_t>(i), static_cast<int16_t>(i)});
  make_table(full);
  Loc_Record last = LOC[LOC_SIZE - 1];
  EXPECT_EQ(L_Adres(200, 1), 0);
  EXPECT_EQ(loc_Max, LOC_SIZE - 1);
  EXPECT_EQ(+loc.index, 0);
  EXPECT_EQ(std::memcmp(&LOC[LOC_SIZE - 1], &last, sizeof last), 0);
  EXPECT_NE(pc::screen_row(25).find("Locomotieftabel vol (100): adres 200 niet toegevoegd"),
            std::string::npos);
  // A found address still is found.
  EXPECT_EQ(L_Adres(100, 1), 100);
}

TEST(LNummer, LoadingRecordZeroFirstStoresTheWorkingRecord) {
  pc::reset_for_test();
  make_table({{3, 1}, {5, 2}});
  L_Nummer(2);
  loc.speed = 9;
  L_Nummer(0);
  EXPECT_EQ(+LOC[2].speed, 9);
  EXPECT_EQ(+loc.index, 0);
  // Another number just loads: the change to loc is not stored.
  L_Nummer(1);
  // This 4 is lost, because loading record 2 overwrites loc without a store.
  loc.speed = 4;
  L_Nummer(2);
  EXPECT_EQ(+LOC[1].speed, 0);
  EXPECT_EQ(+loc.speed, 9);
}

TEST(LSave, StoresAtTheAbsoluteIndex) {
  pc::reset_for_test();
  make_table({{3, 1}, {5, 2}});
  L_Nummer(2);
  loc.speed = 6;
  // A negative index must still reach LOC[2], not memory before the table.
  loc.index = -2;
  L_Save();
  EXPECT_EQ(+LOC[2].speed, 6);
}

}  // namespace
