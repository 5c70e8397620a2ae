// Booster_Sequence: a record's packets are rebuilt by its type and stored with it.
#include <gtest/gtest.h>

#include <cstring>

#include "main/config.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxs881.h"

namespace {

void one_record(const char* type, int16_t address) {
  std::memset(LOC, 0, sizeof LOC);
  std::memset(&loc, 0, sizeof loc);
  loc_Max = 2;
  for (int16_t i = 1; i <= 2; ++i) {
    Loc_Record& r = LOC[i];
    r.index = i;
    r.address = static_cast<int16_t>(address + i - 1);
    r.dir = 1;
    r.active = 1;
    std::memcpy(r.type, type, 4);
    std::memcpy(r.second_type, "   ", 4);
  }
}

bool same_slots(const Loc_Record& a, const Loc_Record& b) {
  return std::memcmp(a.slot, b.slot, sizeof a.slot) == 0;
}

TEST(BoosterSequence, BuildsTheNumberedRecordByItsType) {
  struct Case {
    const char* type;
    int16_t address;
    char tag;
  };
  const Case cases[] = {
      {"N1 ", 3, 'N'}, {"NB ", 3, 'N'}, {"N3 ", 1000, 'N'}, {"MN ", 24, 'M'}, {"MO ", 24, 'M'},
      {"N2 ", 3, 0},     // a code outside the table builds nothing
      {"N1 ", 200, 0},   // an address the type cannot carry: the slots stay empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    pc::reset_for_test();
    one_record(c.type, c.address);
    L_Nummer(1);
    Booster_Sequence(2);
    EXPECT_EQ(LOC[2].slot[0].tag == 'N' || LOC[2].slot[0].tag == 'M' ? LOC[2].slot[0].tag : 0,
              c.tag);
    EXPECT_EQ(+loc.index, 2);
    EXPECT_TRUE(same_slots(loc, LOC[2]));
    EXPECT_EQ(LOC[1].slot[0].tag, 0);  // the record that was in loc is only stored back
  }
}

TEST(BoosterSequence, ZeroBuildsTheWorkingRecordAndNegativeNothing) {
  pc::reset_for_test();
  one_record("N1 ", 3);
  L_Nummer(1);
  loc.speed = 5;
  Booster_Sequence(-1);
  EXPECT_EQ(+LOC[1].speed, 0);
  EXPECT_EQ(loc.slot[0].tag, 0);
  Booster_Sequence(0);
  EXPECT_EQ(+LOC[1].speed, 5);
  EXPECT_EQ(LOC[1].slot[0].tag, 'N');
  EXPECT_TRUE(same_slots(loc, LOC[1]));
}

// 27 steps: with two alternating values the first is sent twice at once, then the second,
// whose packets stay in the slots.
TEST(BoosterSequence, TwentySevenStepsSendTheAlternationAndKeepTheSecondValue) {
  pc::reset_for_test();
  // the gaps between Motorola packets are made by the calibrated S88 clock: calibrated anew
  // here, at the default rate, whatever count or target a test before left
  Init_Defaults();
  delayC = 0;
  ClockFreq = DefClockFreq;
  S88_Init(0);
  ASSERT_GT(MsecLoop, 0);
  init_Booster_COM(1);
  B_online();
  pc::track_clear();
  one_record("M5 ", 24);
  LOC[1].speed = 5;
  LOC[1].old_speed = 0;
  Loc_Record want = LOC[1];
  loc = want;
  comp_marklin_27MN();
  ASSERT_NE(+loc.m27_speed2, 0);
  comp_marklin(2);
  want = loc;
  int m_slots = 0;
  for (const Send_Slot& s : want.slot) m_slots += s.tag == 'M';
  ASSERT_GT(m_slots, 0);

  std::memset(&loc, 0, sizeof loc);
  Booster_Sequence(1);
  EXPECT_TRUE(same_slots(LOC[1], want));
  EXPECT_EQ(+LOC[1].m27_speed2, +want.m27_speed2);
  delay(20);
  int motorola = 0;
  for (const pc::TrackPacket& p : pc::track_packets()) {
    EXPECT_EQ(p.protocol, pc::TrackProtocol::motorola);
    EXPECT_EQ(p.violation, "");
    ++motorola;
  }
  EXPECT_EQ(motorola, 3 * 2 * m_slots);  // three sends, each packet twice
}

}  // namespace
