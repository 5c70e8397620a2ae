// The track refresh on the track monitor: round robin and change at once, the gaps between
// packets and frames, idle packets; track on and off; the short circuit with its switch-off
// and automatic restart; a power request made during a redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "main/tests/track_fixture.h"
#include "pc/keyboard.h"
#include "pc/pc.h"

using namespace track_test;

namespace {

TEST(Refresh, RoundRobinSendsEachLocomotiveInTurnWithItsSlots) {
  Reset_Track();
  int16_t a = Add_Loc("N1 ", 3);  // speed and F0-F4
  LOC[a].F[0] = 1;
  LOC[a].send_group[1] = 1;
  Add_Loc("MN ", 5);               // one packet and four function packets, each twice
  Add_Loc("N3 ", 1234);            // speed only
  Track_On();
  pc::track_clear();

  for (int i = 0; i < 6; ++i) Multi_Protocoll(0);

  std::vector<int> order;
  for (const pc::TrackPacket& p : Packets()) {
    EXPECT_EQ(p.violation, "");
    EXPECT_TRUE(p.powered);
    order.push_back(p.address);
  }
  std::vector<int> round = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1234, 3, 3};
  std::vector<int> expected = round;
  expected.insert(expected.end(), round.begin(), round.end());
  EXPECT_EQ(order, expected);
}

TEST(Refresh, GapsBetweenCopiesSlotsAndFrames) {
  Reset_Track();
  Add_Loc("MN ", 5);
  int16_t d = Add_Loc("N1 ", 3);
  LOC[d].send_group[1] = 1;
  Track_On();
  pc::track_clear();
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);

  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_EQ(ps.size(), 24u);
  int firsts = 0, seconds = 0;
  for (size_t i = 1; i < ps.size(); ++i) {
    const pc::TrackPacket& p = ps[i];
    const pc::TrackPacket& q = ps[i - 1];
    double gap = ms(p.start - q.end);
    SCOPED_TRACE(i);
    if (!is_dcc(p) && p.copy == 2) {
      // the copy follows ML + 0.2 ms after the last write, two characters before the end
      ++seconds;
      // (a step of the S88 timer that loads the modules takes longer: +-0.12 ms)
      EXPECT_NEAR(gap, Wait_ms(Marklin_Long + 0.2f) - 2 * CT_MOT, 0.12);
    } else if (is_dcc(p) == is_dcc(q)) {
      // 4.2 ms after the last write of a slot (DCC: its trailing ones come on top)
      if (!is_dcc(p)) ++firsts;
      EXPECT_GE(gap, Wait_ms(4.2f) - 2 * (is_dcc(p) ? CT_DCC : CT_MOT) - 0.12);
      EXPECT_LE(gap, Wait_ms(4.2f) + 1.0);
    } else {
      // a frame change: the last character is out, then 1 ms before the next frame
      EXPECT_GE(gap, 1.0 + Wait_ms(1.0f));
    }
  }
  EXPECT_EQ(seconds, 10);
  EXPECT_EQ(firsts, 8);  // slots 1..4 after slot 0, in both rounds
  // no frame was changed under a character
  ASSERT_NE(pc::com_uart(1), nullptr);
  EXPECT_TRUE(pc::com_uart(1)->frame_log.empty());
}

// NMRA decoders need 5 ms from a packet's end bit to the start bit of the next packet to the
// same address (its preamble included). The closest such pairs: the slots of one locomotive
// back to back, and a changed locomotive sent again right after its turn.
TEST(Refresh, PacketsToTheSameAddressAreAtLeastFiveMillisecondsApart) {
  constexpr double ONE_MS = 2 * 7 / 115.2;  // a DCC one: two bit times at 16457 baud
  for (int n : {1, 100}) {
    SCOPED_TRACE(testing::Message() << n << " locomotives");
    Reset_Track();
    for (int i = 0; i < n; ++i) {
      int16_t r = Add_Loc(i % 2 ? "N1 " : "NB ", static_cast<int16_t>(3 + i));
      LOC[r].F[1] = LOC[r].F[5] = 1;
      for (int g = 0; g < 3; ++g) LOC[r].send_group[g] = 1;
    }
    Track_On();
    pc::track_clear();
    for (int i = 0; i < 2 * n + 20; ++i) {
      Multi_Protocoll(0);
      if (i % 7 == 0) Multi_Protocoll(static_cast<int16_t>(trein_loop % loc_Max + 1));
    }
    std::map<int, pc::Time> end_of;
    double closest = 1e9;
    size_t pairs = 0;
    for (const pc::TrackPacket& p : Packets()) {
      ASSERT_TRUE(is_dcc(p) && p.violation.empty());
      if (auto e = end_of.find(p.address); e != end_of.end()) {
        closest = std::min(closest, ms(p.start - e->second) + p.preamble * ONE_MS);
        ++pairs;
      }
      end_of[p.address] = p.end;
    }
    EXPECT_GT(pairs, 20u);
    EXPECT_GE(closest, 5.0);
  }
}

TEST(Refresh, IdlePacketsWithoutLocomotives) {
  Reset_Track();
  B_online();
  pc::track_clear();
  for (int i = 0; i < 3; ++i) Multi_Protocoll(0);
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_EQ(ps.size(), 3u);
  for (size_t i = 0; i < ps.size(); ++i) {
    EXPECT_TRUE(is_dcc(ps[i]));
    EXPECT_EQ(ps[i].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
    // 16 characters, the last two still on the line during the 10 ms wait (the monitor
    // counts the idle line into the next preamble, so the packets are timed by their ends)
    if (i > 0) {
      EXPECT_NEAR(ms(ps[i].end - ps[i - 1].end), 14 * CT_DCC + Wait_ms(10.0f), 0.12);
    }
  }
}

TEST(Refresh, ChangedLocomotiveGoesOutAtOnceAndInactiveOnesAreSkipped) {
  Reset_Track();
  Add_Loc("N1 ", 3);
  Add_Loc("N1 ", 4);
  int16_t off = Add_Loc("N1 ", 6);
  LOC[off].active = 0;
  Track_On();
  pc::track_clear();

  // the round robin would send record 2 next; the changed record 1 goes first
  L_Nummer(1);
  Update_Speed(1, 12);
  Multi_Protocoll(1);  // as the main loop does after a local change
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps[0].address, 3);
  EXPECT_EQ(Dcc_Speeds(3), (std::vector<uint8_t>{0x67}));  // step 12: C0, (12 + 2) / 2

  pc::track_clear();
  for (int i = 0; i < 6; ++i) Multi_Protocoll(0);
  std::vector<int> order;
  for (const pc::TrackPacket& p : Packets()) order.push_back(p.address);
  EXPECT_EQ(order, (std::vector<int>{4, 3, 4, 3}));
}

TEST(Refresh, PoweredTrackWithoutASendingRecordCarriesIdlePackets) {
  Reset_Track();
  int16_t shelved = Add_Loc("N1 ", 3);
  LOC[shelved].active = 0;
  Add_Loc("N1 ", 200);  // no packet for a short address beyond 127
  Track_On();
  pc::track_clear();
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_EQ(ps.size(), 4u);
  for (const pc::TrackPacket& p : ps) {
    EXPECT_EQ(p.violation, "");
    EXPECT_EQ(p.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
  }

  // as soon as one record sends again, the round robin alone drives the track
  L_Nummer(shelved);
  loc.active = 1;
  L_Save();
  pc::track_clear();
  for (int i = 0; i < 4; ++i) Multi_Protocoll(0);
  std::vector<int> order;
  for (const pc::TrackPacket& p : Packets()) order.push_back(p.address);
  EXPECT_EQ(order, (std::vector<int>{3, 3}));
}

TEST(Refresh, CraneRecordTakesEveryThirdStep) {
  Reset_Track();
  Add_Loc("N1 ", 3);
  Add_Loc("N1 ", 4);
  Add_Loc("N1 ", 9);
  RKraan = 9;
  RKraanRefresh = 3;  // the crane's record is found by its address
  Track_On();
  pc::track_clear();
  for (int i = 0; i < 6; ++i) Multi_Protocoll(0);
  std::vector<int> order;
  for (const pc::TrackPacket& p : Packets()) order.push_back(p.address);
  // steps 1..6 take records 2, 3, crane, 2, 3, crane
  EXPECT_EQ(order, (std::vector<int>{4, 9, 9, 4, 9, 9}));
}

TEST(Power, OnAndOffWithStopPacketsAndHostEvents) {
  Reset_Track();
  IB_prot = 2;
  int16_t a = Add_Loc("N1 ", 3);
  LOC[a].speed = 12;
  Actloc = a;
  AAN(0);
  EXPECT_TRUE(pc::booster_powered(1));
  EXPECT_EQ(XEvent & 0x80, 0x80);
  EXPECT_EQ(XEvent2 & 0x40, 0x40);
  Multi_Protocoll(0);
  ASSERT_FALSE(Dcc_Speeds(3).empty());
  EXPECT_EQ(Dcc_Speeds(3).back(), 0x67);

  XEvent = XEvent2 = 0;
  std::remove(file_write);
  double before = Nu();
  UIT();
  EXPECT_FALSE(pc::booster_powered(1));
  EXPECT_GE(StopTijd, before);
  EXPECT_EQ(int{LOC[a].speed}, 0);
  EXPECT_EQ(XEvent & 0x80, 0x80);
  EXPECT_EQ(XEvent2 & 0x40, 0x40);
  EXPECT_EQ(Test_File(file_write), 1);  // the database was saved

  // with PA the stop packets keep going out while the booster is off
  Pauze = 1;
  pc::track_clear();
  Multi_Protocoll(0);
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_FALSE(ps.empty());
  EXPECT_FALSE(ps.back().powered);
  EXPECT_EQ(Dcc_Speeds(3), (std::vector<uint8_t>{0x60}));
  Pauze = 0;
  pc::track_clear();
  Multi_Protocoll(0);
  EXPECT_TRUE(Packets().empty());
}

TEST(Power, DoubleAddressesAreDeactivatedAndOnlyThoseComeBack) {
  Reset_Track();
  Add_Loc("N1 ", 3);
  Add_Loc("MN ", 3);
  int16_t shelved = Add_Loc("N1 ", 8);  // inactive in the database
  LOC[shelved].active = 0;
  Add_Loc("N1 ", 8);
  AAN(0);
  UIT();
  EXPECT_EQ(int{LOC[1].active}, 0);
  EXPECT_EQ(int{LOC[2].active}, 0);
  EXPECT_EQ(int{LOC[1].double_address}, 1);
  EXPECT_EQ(int{LOC[shelved].active}, 0);
  EXPECT_EQ(int{LOC[shelved].double_address}, 0);
  EXPECT_EQ(int{LOC[4].active}, 1);  // its namesake is not active

  LOC[2].address = 5;
  AAN(0);
  UIT();
  EXPECT_EQ(int{LOC[1].active}, 1);
  EXPECT_EQ(int{LOC[2].active}, 1);
  EXPECT_EQ(int{LOC[shelved].active}, 0);
}

// A short circuit that a serving wait inside the track-on redraw sees: the redraw waits for
// the turntable's decoder (a coil of its group is still on), the wait's refresh finds the
// short and asks for the track off; that comes after the redraw, not inside it.
TEST(Power, RequestDuringARedrawWaitsForIt) {
  Reset_Track();
  KortAfsl = 0.15f;
  Add_Loc("N1 ", 3);
  DRAAI = 3;
  for (int16_t a : {226, 227, 228, 230}) {
    int16_t j = Zoek_Wissel(a, 1, 1);
    std::memcpy(WIS[j].type, "NA ", 4);
  }
  Zet_Wissel(227, 1, 0);  // its coil is queued for 0.2 s
  ASSERT_EQ(Wis_Reset[0], 227);
  pc::set_short_circuit(true);
  pc::track_clear();
  AAN(0);
  EXPECT_EQ(ONLINE(), 0);
  EXPECT_EQ(Kortsl, 1);
  std::vector<Edge> e = Dtr_Edges();
  ASSERT_GE(e.size(), 2u);
  EXPECT_TRUE(e[e.size() - 2].on);
  EXPECT_FALSE(e.back().on);
  // the redraw went through to the end: the turntable's direction and track were sent again
  bool sent_228 = false, sent_230 = false;
  for (const pc::TrackPacket& p : Packets()) {
    sent_228 = sent_228 || (is_dcc(p) && p.address == 57 && (p.bytes[1] & 0x06) == 0x06);
    sent_230 = sent_230 || (is_dcc(p) && p.address == 58 && (p.bytes[1] & 0x06) == 0x02);
  }
  EXPECT_TRUE(sent_228);
  EXPECT_TRUE(sent_230);
}

// The short circuit: switched off after the whole seconds of KO, retried after 0.2, 0.7,
// 1.2, ... 3.7 s, on again once the line is clear, the rising tone off on every way out.
struct ShortCase {
  float ko_s;
  double off_after_s;  // expected switch-off time after the short began
};

TEST(ShortCircuit, SwitchOffAfterTheWholeSecondsOfKO) {
  const ShortCase cases[] = {{0.15f, 0.0}, {2.5f, 2.0}};
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.ko_s);
    Reset_Track();
    KortAfsl = c.ko_s;
    Add_Loc("N1 ", 3);
    Track_On();
    for (int i = 0; i < 3; ++i) Multi_Protocoll(0);
    pc::set_short_circuit(true);
    double t0 = sec(pc::now());
    Multi_Protocoll(0);  // the first step that sees it
    ASSERT_TRUE(Run_Until([] { return ONLINE() == 0; }, 5.0));
    double off = sec(Dtr_Edges().back().t) - t0;
    EXPECT_GE(off, c.off_after_s - 0.06);
    EXPECT_LE(off, c.off_after_s + 0.06);
    EXPECT_FALSE(pc::booster_powered(1));
  }
}

TEST(ShortCircuit, RestartIntervalsGrowToTheirLimitThenTheTrackComesBack) {
  Reset_Track();
  KortAfsl = 0.15f;
  Add_Loc("N1 ", 3);
  Track_On();
  pc::set_short_circuit(true);
  ASSERT_TRUE(Run_Until([] { return ONLINE() == 0; }, 1.0));
  const size_t at_off = Dtr_Edges().size();
  const double t_off = sec(Dtr_Edges().back().t);
  auto attempts = [at_off] { return (Dtr_Edges().size() - at_off) / 2; };
  ASSERT_TRUE(Run_Until([&] { return attempts() >= 10; }, 40.0));

  // each attempt: DTR on for 200 ms, then off; the intervals from one off to the next on
  std::vector<Edge> e = Dtr_Edges();
  const double expected[] = {0.2, 0.7, 1.2, 1.7, 2.2, 2.7, 3.2, 3.7, 3.7, 3.7};
  double last_off = t_off;
  for (size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const Edge& on = e[at_off + 2 * k];
    const Edge& off = e[at_off + 2 * k + 1];
    ASSERT_TRUE(on.on);
    ASSERT_FALSE(off.on);
    // the tick clock (55 ms) and the 50 ms steps of the track-off wait
    EXPECT_NEAR(sec(on.t) - last_off, expected[k], 0.11);
    EXPECT_NEAR(ms(off.t - on.t), Wait_ms(200.0f), 0.5);
    last_off = sec(off.t);
  }

  // a rising tone from the second attempt on
  bool rising = false;
  unsigned last = 0;
  for (const pc::SpeakerEvent& s : pc::speaker_log()) {
    if (s.hz > last && last > 0) rising = true;
    last = s.hz;
  }
  EXPECT_TRUE(rising);

  // the short is gone: the next attempt switches the track on, the tone is off
  pc::set_short_circuit(false);
  ASSERT_TRUE(Run_Until([] { return ONLINE() != 0; }, 5.0));
  pc::track_clear();
  for (int i = 0; i < 3; ++i) Multi_Protocoll(0);
  EXPECT_EQ(Kortsl, 0);
  EXPECT_EQ(pc::speaker_hz(), 0u);
  EXPECT_TRUE(pc::booster_powered(1));
  EXPECT_FALSE(Dcc_Speeds(3).empty());
}

TEST(ShortCircuit, NoRestartWithKOZeroOrLessUntilAKey) {
  for (float ko : {0.0f, -1.0f}) {
    SCOPED_TRACE(ko);
    Reset_Track();
    KortAfsl = ko;
    Add_Loc("N1 ", 3);
    Track_On();
    pc::set_short_circuit(true);
    ASSERT_TRUE(Run_Until([] { return ONLINE() == 0; }, 1.5));  // |KO| whole seconds
    size_t edges = Dtr_Edges().size();
    Run_Until([] { return false; }, 10.0);
    EXPECT_EQ(Dtr_Edges().size(), edges);
    EXPECT_EQ(ONLINE(), 0);
    EXPECT_NE(Kortsl, 0);
    EXPECT_EQ(pc::speaker_hz(), 0u);

    // a key ends the short-circuit state; the track stays off
    pc::key_push({' ', 0x39});
    Multi_Protocoll(0);
    EXPECT_EQ(Kortsl, 0);
    EXPECT_EQ(pc::keys_waiting(), 0);
    EXPECT_EQ(ONLINE(), 0);
  }
}

TEST(ShortCircuit, AKeyDuringTheWaitEndsItAndTheTone) {
  Reset_Track();
  KortAfsl = 0.15f;
  Add_Loc("N1 ", 3);
  Track_On();
  pc::set_short_circuit(true);
  ASSERT_TRUE(Run_Until([] { return ONLINE() == 0; }, 1.0));
  // from the second attempt on the tone rises while the program waits
  ASSERT_TRUE(Run_Until([] { return Kcyclus >= 1 && pc::speaker_hz() != 0; }, 5.0));
  pc::key_push({' ', 0x39});
  Multi_Protocoll(0);
  EXPECT_EQ(Kortsl, 0);
  EXPECT_EQ(pc::speaker_hz(), 0u);
  size_t edges = Dtr_Edges().size();
  Run_Until([] { return false; }, 5.0);
  EXPECT_EQ(Dtr_Edges().size(), edges);  // no more attempts
}

}  // namespace
