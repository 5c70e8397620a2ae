// Driving locomotives: speed steps of every decoder type on the track, the host speed scale
// both ways, the direction-change sequence, functions F0-F16, coupled second decoders and cab
// cars, and the locomotive events for a P50X host.
#include <gtest/gtest.h>

#include "main/tests/track_fixture.h"

using namespace track_test;

namespace {

// One row: a decoder type at an address gets host speed v; the internal step and what the
// track then carries (DCC: the speed instruction byte; Motorola: the speed value decoded).
struct SpeedCase {
  const char* type;
  int16_t address;
  int16_t v;
  int16_t step;
  int expected;
};

TEST(Speed, HostSpeedToStepToTrack) {
  const SpeedCase cases[] = {
      {"N1 ", 3, 127, 29, 0x7F},    // 01 1 1 1111: step 28
      {"N1 ", 3, 50, 13, 0x77},     // odd 13: C1, 7
      {"N1 ", 3, 1, 1, 0x61},       // emergency stop
      {"N1 ", 3, 0, 0, 0x60},
      {"N3 ", 1234, 127, 29, 0x7F},
      {"NB ", 3, 127, 15, 0x6F},    // 01 1 F0 1111
      {"NB ", 3, 1, 0, 0x60},       // no emergency stop from the host on 14 steps
      {"MO ", 7, 50, 7, 7},
      {"MN ", 7, 127, 15, 15},
      {"MN ", 7, 2, 2, 2},
      {"MX ", 7, 40, 6, 6},
      {"M5 ", 7, 10, 4, 3},         // even 4 from 0: no alternation, value 3
      {"M5 ", 7, 127, 28, 15},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " v=" + std::to_string(c.v));
    Reset_Track();
    int16_t n = Add_Loc(c.type, c.address);
    Track_On();
    EXPECT_EQ(Speed_Convert(c.type, c.v), c.step);
    Set_Speed(n, c.step);
    size_t from = pc::track_packets().size();
    Update_LocEvent(n, 1);
    EXPECT_EQ(int{LOC[n].speed}, c.step);
    if (c.type[0] == 'N') {
      std::vector<uint8_t> sp = Dcc_Speeds(c.address, from);
      ASSERT_FALSE(sp.empty());
      EXPECT_EQ(sp.back(), c.expected);
    } else {
      for (int i = 0; i < 3; ++i) Multi_Protocoll(0);
      EXPECT_EQ(pc::machine()->motorola[c.address].speed, c.expected);
    }
  }
}

// What virt_speed reports goes back to the same step through Speed_Convert, for every step
// a host can reach; running 14- and 27-step locomotives are not reported as standing.
TEST(Speed, VirtSpeedIsTheInverseOfSpeedConvert) {
  for (const char* type : {"MO ", "MN ", "MX ", "NB ", "M5 ", "N1 ", "N2 ", "N3 ", "NF "}) {
    SCOPED_TRACE(type);
    std::memcpy(loc.type, type, 4);
    int top = Speed_Convert(type, 127);
    for (int16_t v = 0; v <= 127; ++v) {
      int16_t s = Speed_Convert(type, v);
      int16_t back = virt_speed(s);
      EXPECT_EQ(Speed_Convert(type, back), s) << "v=" << v;
      if (s >= 2) {
        EXPECT_GE(back, 2);
      }
    }
    EXPECT_EQ(Speed_Convert(type, virt_speed(static_cast<int16_t>(top))), top);
  }
  std::memcpy(loc.type, "N1 ", 4);
  EXPECT_EQ(virt_speed(29), 124);
  std::memcpy(loc.type, "MN ", 4);
  EXPECT_EQ(virt_speed(10), 76);
}

struct StepCase {
  const char* type;
  int16_t from, delta, to;
};

TEST(Speed, StepLimits) {
  const StepCase cases[] = {
      {"N1 ", 0, 1, 2}, {"N1 ", 2, -1, 0}, {"N1 ", 29, 1, 29}, {"N1 ", 3, -5, 0},
      {"MN ", 15, 1, 15}, {"M5 ", 28, 1, 28}, {"NB ", 14, 3, 15}, {"NF ", 200, 1, 201},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.type);
    Reset_Track();
    int16_t n = Add_Loc(c.type, 3);
    LOC[n].speed = c.from;
    EXPECT_EQ(Update_Speed(n, c.delta), n);
    EXPECT_EQ(int{LOC[n].speed}, c.to);
    EXPECT_EQ(int{LOC[n].old_speed}, c.from);
  }
  // by address; a companion record's address is not positive; a missing address changes nothing
  Reset_Track();
  Add_Loc("N1 ", 3);
  int16_t comp = Add_Loc("NF ", -4);
  EXPECT_EQ(Update_Speed(-3, 2), 1);
  EXPECT_EQ(Update_Speed(-4, 2), 0);
  EXPECT_EQ(int{LOC[comp].speed}, 0);
  Loc_Record before[3] = {LOC[0], LOC[1], LOC[2]};
  EXPECT_EQ(Update_Speed(-9, 2), 0);
  EXPECT_EQ(std::memcmp(before, LOC, sizeof before), 0);
}

TEST(Speed, SetSpeedIgnoresWhatTheHostAlreadySaw) {
  Reset_Track();
  int16_t n = Add_Loc("N1 ", 3);
  LOC[n].host_speed = 13;  // step 12 as last reported
  EXPECT_EQ(Set_Speed(n, 12), 0);
  EXPECT_EQ(int{LOC[n].speed}, 0);
  EXPECT_EQ(Set_Speed(n, 10), n);
  EXPECT_EQ(int{LOC[n].speed}, 10);
  int16_t f = Add_Loc("MF ", 9);
  EXPECT_EQ(Set_Speed(f, 10), 0);
}

// Reversing a running locomotive: five stop refreshes in the old direction, then the old
// speed in the new one, or with SR standing still.
TEST(Direction, ChangeSequenceWithAndWithoutSR) {
  for (int16_t sr : {0, 1}) {
    SCOPED_TRACE(sr);
    Reset_Track();
    StopDirection = sr;
    int16_t n = Add_Loc("N1 ", 3);
    LOC[n].speed = 12;
    Track_On();
    L_Nummer(n);  // the callers change the working record
    loc.dir_wanted = -1;
    size_t from = pc::track_packets().size();
    Update_LocEvent(n, 1);
    std::vector<uint8_t> expected(5, 0x60);      // stop, forward
    expected.push_back(sr ? 0x40 : 0x47);        // reverse: stop, or step 12 (C0, 0111)
    EXPECT_EQ(Dcc_Speeds(3, from), expected);
    EXPECT_EQ(int{LOC[n].dir}, -1);
    EXPECT_EQ(int{LOC[n].speed}, sr ? 0 : 12);
  }
}

TEST(Direction, OldMotorolaFormatGetsItsDirectionCommand) {
  Reset_Track();
  int16_t n = Add_Loc("MO ", 1);
  Track_On();
  L_Nummer(n);
  loc.dir_wanted = -1;
  size_t from = pc::track_packets().size();
  Update_LocEvent(n, 1);
  std::vector<int> speeds;
  for (const pc::TrackPacket& p : Packets(from))
    if (p.copy == 1 && p.address == 1) speeds.push_back(Mot_Speed(p));
  EXPECT_EQ(speeds, (std::vector<int>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(int{LOC[n].speed}, 0);
}

TEST(Functions, F0ToF16ReachTheDecoder) {
  Reset_Track();
  int16_t n = Add_Loc("N1 ", 3);
  LOC[n].send_group[1] = 1;  // as the database starts a DCC locomotive
  Track_On();
  uint32_t want = 0;
  for (int16_t f = 0; f <= 16; ++f) {
    SCOPED_TRACE(f);
    L_Nummer(n);
    EXPECT_EQ(Set_Functions(f, 'T'), n);
    Update_LocEvent(n, 1);
    for (int i = 0; i < 2; ++i) Multi_Protocoll(0);
    want |= 1u << f;
    EXPECT_EQ(pc::machine()->dcc[3].functions, want);
  }
  EXPECT_EQ(int{LOC[n].func_bits}, 0xFFFF);  // F1..F16, F0 and F9 share bit 0x100
  // and off again
  L_Nummer(n);
  Set_Functions(13, 'T');
  Update_LocEvent(n, 1);
  Multi_Protocoll(0);
  EXPECT_EQ(pc::machine()->dcc[3].functions, want & ~(1u << 13));
}

// Every way of switching a function raises its group's flag in the record, before the caller
// builds the packets; switching it off again leaves the flag set.
TEST(Functions, EveryPathRaisesTheGroupFlagAndNoneClearsIt) {
  struct Case {
    const char* what;
    int group;
    void (*on)();
    void (*off)();
  };
  const Case cases[] = {
      {"host F1-F4", 1, [] { Set_Function4(0x01); }, [] { Set_Function4(0); }},
      {"host F5-F8", 2, [] { Set_Function8(0x10); }, [] { Set_Function8(0); }},
      {"host F9-F12", 3, [] { Set_Function16(0x01); }, [] { Set_Function16(0); }},
      {"host F13-F16", 4, [] { Set_Function16(0x10); }, [] { Set_Function16(0); }},
      {"hand controller's function key on F10", 3, [] { Set_Functions(-1, 'T'); },
       [] { Set_Functions(-1, 'T'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset_Track();
    int16_t n = Add_Loc("N1 ", 3);
    LOC[n].hand = 1;
    LOC[n].hand_func = 10;
    L_Nummer(n);
    c.on();
    EXPECT_EQ(int{loc.send_group[c.group]}, 1);
    c.off();
    L_Save();
    EXPECT_EQ(int{LOC[n].send_group[c.group]}, 1);
  }
}

TEST(Functions, WhatAKindCannotCarryIsLeftAlone) {
  Reset_Track();
  int16_t m = Add_Loc("MN ", 5);
  int16_t o = Add_Loc("MO ", 6);
  int16_t f = Add_Loc("MF ", 7);
  Track_On();
  L_Nummer(m);
  Set_Functions(3, 1);
  Update_LocEvent(m, 1);
  for (int i = 0; i < 3; ++i) Multi_Protocoll(0);
  EXPECT_EQ(pc::machine()->motorola[5].functions, 0x04);
  L_Nummer(o);
  Set_Functions(5, 1);
  EXPECT_EQ(int{LOC[o].F[5]}, 0);
  L_Nummer(f);
  Set_Functions(0, 1);
  EXPECT_EQ(int{LOC[f].F[0]}, 0);
  EXPECT_EQ(int{LOC[f].func_bits}, 0);
}

// A master with its hidden companion record directly after it.
int16_t Couple(const char* master_type, int16_t address, const char* second_type,
               int16_t second) {
  int16_t m = Add_Loc(master_type, address);
  LOC[m].second_address = second;
  std::memcpy(LOC[m].second_type, second_type, 4);
  LOC[m].send_group[2] = 1;
  int16_t c = Add_Loc(second_type, static_cast<int16_t>(-std::abs(second)));
  LOC[c].second_address = second > 0 ? address : static_cast<int16_t>(-address);
  LOC[c].display = 0;
  LOC[c].send_group[0] = LOC[c].send_group[1] = 1;
  if (second < 0) LOC[m].F[9] = 1;
  return m;
}

TEST(SecondDecoder, ExtraDecoderCarriesF5ToF9) {
  Reset_Track();
  int16_t m = Couple("N1 ", 3, "NF ", 4);
  Track_On();
  L_Nummer(m);
  Set_Functions(5, 1);
  L_Nummer(m);
  Set_Functions(8, 1);
  L_Nummer(m);
  Set_Function16(0x01);  // F9: the extra decoder's F0
  Update_LocEvent(m, 1);
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);
  const pc::Machine* pm = pc::machine();
  EXPECT_EQ(pm->dcc[4].functions & 0x1F, 0x01u | 0x02u | 0x10u);  // F0, F1 (F5), F4 (F8)
  EXPECT_EQ(pm->dcc[3].functions & ~0x1Fu, 0u);  // the master sends only F0-F4
}

TEST(SecondDecoder, CabCarLightsFollowTheDirection) {
  Reset_Track();
  int16_t m = Couple("N1 ", 3, "NF ", -6);
  Track_On();
  L_Nummer(m);
  Set_Functions(0, 1);
  Update_LocEvent(m, 1);
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);
  const pc::Machine* pm = pc::machine();
  EXPECT_EQ(pm->dcc[6].functions & 0x07, 0x03u);  // F0, front light F1

  L_Nummer(m);
  loc.dir_wanted = -1;
  Update_LocEvent(m, 1);
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);
  EXPECT_EQ(int{LOC[m].F[9]}, -1);
  EXPECT_EQ(int{LOC[m + 1].dir}, -1);
  EXPECT_EQ(pm->dcc[6].functions & 0x07, 0x05u);  // F0, rear light F2
  EXPECT_EQ(pm->dcc[3].dir, -1);
}

TEST(SecondDecoder, ARecordThatIsNoCompanionIsLeftAlone) {
  Reset_Track();
  int16_t m = Add_Loc("N1 ", 3);
  LOC[m].second_address = 4;
  std::memcpy(LOC[m].second_type, "NF ", 4);
  int16_t other = Add_Loc("N1 ", 8);  // not the companion of 3
  Track_On();
  Loc_Record before = LOC[other];
  L_Nummer(m);
  Set_Functions(5, 1);
  Update_LocEvent(m, 1);
  L_Nummer(m);
  Set_Function8(0xF0);
  EXPECT_EQ(std::memcmp(&before, &LOC[other], sizeof before), 0);
  EXPECT_EQ(int{loc.index}, m);
}

TEST(HostEvents, LocalChangesAreQueuedOnceAndOverflowIsReported) {
  Reset_Track();
  IB_prot = 2;
  for (int16_t a = 1; a <= 33; ++a) Add_Loc("N1 ", a);
  for (int16_t n = 1; n <= 33; ++n) {
    LOC[n].speed = 5;
    Update_LocEvent(n, 1);
  }
  for (int k = 0; k < 32; ++k) EXPECT_EQ(XEvtLok[k], k + 1);
  EXPECT_EQ(XEvent & 0x01, 0x01);
  EXPECT_NE(pc::screen_row(25).find("XEvtLok buffer overflow"), std::string::npos);
  // a second change of a queued locomotive takes no new entry
  XEvtLok[31] = 0;
  LOC[3].speed = 7;
  Update_LocEvent(3, 1);
  EXPECT_EQ(XEvtLok[31], 0);
  // a change the host made itself is not queued back
  std::memset(XEvtLok, 0, sizeof XEvtLok);
  LOC[4].speed = 9;
  Update_LocEvent(4, 0);
  EXPECT_EQ(XEvtLok[0], 0);
}

}  // namespace
