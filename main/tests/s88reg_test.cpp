// S88 specials on the virtual S88 bus, over a short chain (2 modules) and a long one (31
// modules, whose last module completes a scan only every few passes): turnouts following a
// contact ('W', inverted too) or set by it ('A'), and the four push-buttons of an S88 hand
// ('H'): speed steps with their repeat times, stop, reverse, the emergency stop, locomotive
// selection; seen on the records and on the track monitor.
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "main/tests/hand_fixture.h"

namespace {

using namespace hand_test;

struct Chain {
  const char* name;
  int modules;
  int module;      // where the buttons and contacts of the test are: the chain's last module
  double period;   // s: the module completes a scan about this often (the refresh clocks the
                   // bus only in its gaps: 13 ms for 2 modules, 143 ms for 31)
  double latency;  // s: press to action, at most (the next load of the chain, a scan, a pass)
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.name << " chain"; }

const Chain kShort{"short", 2, 2, 0.015, 0.09};
const Chain kLong{"long", 31, 31, 0.15, 0.36};

constexpr double TICK = 1 / 18.2;  // the repeat times run on the BIOS tick

// An interval between two actions of a held button with repeat time r: r, rounded up to the
// tick, and at most one scan period later.
void Expect_Repeat(double interval, double r, double period) {
  EXPECT_GE(interval, r - 0.01);
  EXPECT_LE(interval, r + TICK + period + 0.01);
}

// One main-loop pass as far as the S88 specials and the refresh go.
void Pass() {
  Reset_Wissels();
  Scan_S88specials();
  Multi_Protocoll(0);
}

void Passes(double seconds) {
  pc::Time end = pc::now() + static_cast<pc::Time>(seconds * S);
  while (pc::now() < end) Pass();
}

// Passes until cond holds; the virtual seconds it took, or -1 after `limit` seconds.
template <class Cond>
double Until(Cond cond, double limit = 2.0) {
  pc::Time t0 = pc::now();
  pc::Time end = t0 + static_cast<pc::Time>(limit * S);
  while (pc::now() < end) {
    Pass();
    if (cond()) return sec(pc::now() - t0);
  }
  return -1;
}

class S88Special : public HandTest, public ::testing::WithParamInterface<Chain> {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    const Chain& c = GetParam();
    Reset_Hands("SPX_S88_MODULES=" + std::to_string(c.modules));
    S88_aantal_1 = static_cast<int16_t>(c.modules);
    Aantal_1 = static_cast<int16_t>(c.modules);
    first_ = static_cast<int16_t>((c.module - 1) * 16 + 1);
  }

  // Contact k (1..16) of the test's module.
  void Contact(int k, bool on) { ASSERT_TRUE(pc::s88_set_contact(GetParam().module, k, on)); }
  std::string Text(int k) const {
    char t[16];
    std::snprintf(t, sizeof t, "%d.%02d", GetParam().module, k);
    return t;
  }
  int16_t Number(int k) const { return static_cast<int16_t>(first_ + k - 1); }

  // S88 hand n of the given type on the buttons at contacts 1..4 (or from `at`).
  void S88_Hand(int16_t n, int16_t type, int16_t address, int at = 1) {
    hand = Hand_Record{};
    Configure_Hand(n, type, address, Text(at).c_str(), 0);
  }
  void Buttons(int b1, int b2, int b3, int b4, int at = 1) {
    Contact(at, b1);
    Contact(at + 1, b2);
    Contact(at + 2, b3);
    Contact(at + 3, b4);
  }
  double Latency() const { return GetParam().latency; }

  int16_t first_ = 0;
};

// ---- S88 hands ----

TEST_P(S88Special, SpeedButtonActsAtOnceThenAfterHalfASecondThenEveryFifthOfASecond) {
  Add_Loc("NB ", 3);
  Track_On();
  pc::track_set_dcc_speed_steps(3, 14);
  S88_Hand(1, 2, 3);
  Passes(0.2);
  std::vector<double> at;  // seconds from the press, at each new speed step
  pc::Time t0 = pc::now();
  Buttons(1, 0, 0, 0);
  int16_t last = LOC[1].speed;
  while (pc::now() < t0 + static_cast<pc::Time>(2.0 * S)) {
    Pass();
    if (LOC[1].speed != last) {
      at.push_back(sec(pc::now() - t0));
      last = LOC[1].speed;
    }
  }
  ASSERT_GE(at.size(), 5u);
  EXPECT_LE(at[0], Latency());
  Expect_Repeat(at[1] - at[0], 0.5, GetParam().period);
  for (size_t i = 2; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    Expect_Repeat(at[i] - at[i - 1], 0.2, GetParam().period);
  }
  EXPECT_EQ(int{LOC[1].speed}, static_cast<int>(at.size()) + 1);  // 0, 2, 3, ...
  EXPECT_EQ(Dcc(3).speed, int{LOC[1].speed});

  // Released, the next press acts at once again; button 2 steps down.
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  int16_t before = LOC[1].speed;
  Buttons(0, 1, 0, 0);
  EXPECT_GE(Until([&] { return LOC[1].speed != before; }), 0.0);
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  EXPECT_EQ(int{LOC[1].speed}, before - 1);
  EXPECT_EQ(Dcc(3).speed, before - 1);
}

TEST_P(S88Special, EmergencyStopOnceWhileHeldThenPowerOnThenStopAgain) {
  Add_Loc("NB ", 3);
  Track_On();
  S88_Hand(1, 2, 3);
  Passes(0.2);
  size_t edges = Dtr_Edges().size();

  Buttons(1, 1, 0, 0);
  double t = Until([] { return !ONLINE(); });
  EXPECT_GE(t, 0.0);
  EXPECT_LE(t, Latency());
  EXPECT_EQ(HAstop, 1);
  Passes(2.0);  // held: the track stays off, whatever the chain's scans bring
  EXPECT_FALSE(ONLINE());
  EXPECT_EQ(Dtr_Edges().size(), edges + 1);

  Buttons(0, 0, 0, 0);
  Passes(0.3);
  Buttons(1, 1, 0, 0);
  EXPECT_GE(Until([] { return ONLINE() != 0; }), 0.0);
  Passes(1.0);  // held after the power-on: nothing
  EXPECT_TRUE(ONLINE());
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  Buttons(1, 1, 0, 0);  // within the 5 s after the power-on: the emergency stop still acts
  t = Until([] { return !ONLINE(); });
  EXPECT_GE(t, 0.0);
  EXPECT_LE(t, Latency());
  std::vector<Edge> e = Dtr_Edges();
  ASSERT_EQ(e.size(), edges + 3);
  EXPECT_FALSE(e[edges].on);
  EXPECT_TRUE(e[edges + 1].on);
  EXPECT_FALSE(e[edges + 2].on);
}

TEST_P(S88Special, EmergencyStopDoesNotWaitForTheRepeatTimeOfASpeedButton) {
  Add_Loc("NB ", 3);
  Track_On();
  S88_Hand(1, 2, 3);
  Passes(0.2);
  Buttons(1, 0, 0, 0);
  ASSERT_GE(Until([] { return LOC[1].speed == 2; }), 0.0);
  Passes(0.05);  // the next speed step is due 0.5 s after the first
  Buttons(1, 1, 0, 0);
  double t = Until([] { return !ONLINE(); });
  EXPECT_GE(t, 0.0);
  EXPECT_LE(t, Latency());
}

TEST_P(S88Special, StopAndReverseOncePerPress) {
  Add_Loc("NB ", 3);
  Track_On();
  pc::track_set_dcc_speed_steps(3, 14);
  LOC[1].speed = 6;
  S88_Hand(1, 2, 3);
  Passes(0.2);

  Buttons(0, 0, 1, 1);  // 3 + 4: reverse
  Passes(1.0);
  EXPECT_EQ(int{LOC[1].dir}, -1);
  EXPECT_EQ(Dcc(3).dir, -1);
  EXPECT_EQ(int{LOC[1].speed}, 6);
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  Buttons(0, 0, 1, 1);
  Passes(0.5);
  EXPECT_EQ(int{LOC[1].dir}, 1);
  Buttons(0, 0, 0, 0);
  Passes(0.3);

  Buttons(0, 0, 1, 0);  // 3: stop
  Passes(0.5);
  EXPECT_EQ(int{LOC[1].speed}, 0);
  EXPECT_EQ(Dcc(3).speed, 0);
}

TEST_P(S88Special, RotaryHandTurnsItsButtonsRoundInReverse) {
  Add_Loc("NB ", 3);
  Track_On();
  LOC[1].dir = LOC[1].dir_wanted = -1;
  LOC[1].speed = 5;
  S88_Hand(1, 3, 3);
  Passes(0.2);
  auto tap = [this](int b1, int b2) {
    Buttons(b1, b2, 0, 0);
    Passes(0.3);
    Buttons(0, 0, 0, 0);
    Passes(0.3);
  };
  tap(1, 0);
  EXPECT_EQ(int{LOC[1].speed}, 4);  // button 1 slows a rotary hand in reverse
  L_Nummer(1);  // through the working record, which the refresh stores back
  loc.speed = 0;
  L_Save();
  tap(1, 0);
  EXPECT_EQ(int{LOC[1].speed}, 0);  // at standstill: not through zero
  EXPECT_EQ(int{LOC[1].dir}, -1);
  tap(0, 1);
  EXPECT_EQ(int{LOC[1].speed}, 2);
  EXPECT_EQ(int{LOC[1].dir}, -1);
}

TEST_P(S88Special, Buttons1And4SelectTheNextLocomotiveEvery400ms) {
  for (int16_t a = 3; a <= 7; ++a) Add_Loc("NB ", a);
  Number_Lines();
  Track_On();
  S88_Hand(2, 2, 3);
  Passes(0.2);
  std::vector<double> at;
  pc::Time t0 = pc::now();
  Buttons(1, 0, 0, 1);
  int16_t last = HAND[2].address;
  while (pc::now() < t0 + static_cast<pc::Time>(1.0 * S)) {
    Pass();
    if (HAND[2].address != last) {
      at.push_back(sec(pc::now() - t0));
      last = HAND[2].address;
    }
  }
  ASSERT_GE(at.size(), 2u);
  for (size_t i = 1; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    Expect_Repeat(at[i] - at[i - 1], 0.4, GetParam().period);
  }
  EXPECT_EQ(int{HAND[2].address}, 3 + static_cast<int>(at.size()));
  EXPECT_EQ(int{LOC[1].hand}, 0);
  EXPECT_EQ(int{LOC[1 + at.size()].hand}, 2);
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  int16_t now_on = HAND[2].address;
  Buttons(0, 1, 0, 1);  // 2 + 4: previous
  EXPECT_GE(Until([&] { return HAND[2].address == now_on - 1; }), 0.0);
}

TEST_P(S88Special, HandWhoseLocomotiveIsGoneDrivesNothingButItsEmergencyStopActs) {
  Add_Loc("NB ", 3);
  Add_Loc("NB ", 4);
  Track_On();
  S88_Hand(1, 2, 4);
  loc_Max = 1;
  Passes(0.2);
  Buttons(1, 0, 0, 0);
  Passes(0.6);
  EXPECT_EQ(int{LOC[1].speed}, 0);
  Buttons(1, 1, 0, 0);
  double t = Until([] { return !ONLINE(); });
  EXPECT_GE(t, 0.0);
  EXPECT_LE(t, Latency());
  Buttons(0, 0, 0, 0);
  Passes(0.3);
  Buttons(1, 1, 0, 0);  // with the track off, such a hand does not switch it on again
  Passes(0.5);
  EXPECT_FALSE(ONLINE());
}

// ---- turnouts ----

int16_t Add_Turnout(int16_t address, int16_t contact) {
  int16_t j = Zoek_Wissel(address, 1, 1);
  std::strcpy(WIS[j].type, "NA ");
  WIS[j].contact = contact;
  return j;
}

// DCC accessory packets of the decoder of a turnout, from packet `from` on.
int Accessory_Packets(int16_t turnout, size_t from) {
  int n = 0;
  for (const pc::TrackPacket& p : Packets(from))
    if (is_dcc(p) && p.violation.empty() && p.bytes.size() == 3 && (p.bytes[0] & 0xC0) == 0x80 &&
        p.address == (turnout - 1) / 4 + 1)
      ++n;
  return n;
}

TEST_P(S88Special, TurnoutFollowsTheContactAndItsInversion) {
  Track_On();
  const int16_t c = Number(5);
  Add_Turnout(9, c);
  Add_Turnout(13, static_cast<int16_t>(-Number(6)));
  Add_S88special('W', 9, c);
  Add_S88special('W', 13, Number(6));
  Passes(0.2);
  const struct {
    bool on;
    int16_t position;
  } steps[] = {{true, RECHT}, {false, AFB}, {true, RECHT}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.on);
    Contact(5, s.on);
    Contact(6, s.on);
    Passes(Latency() + 0.3);
    EXPECT_EQ(int{WIS[Zoek_Wissel(9, 0, 0)].position}, s.position);
    EXPECT_EQ(Dcc_Accessory(9) & 1, s.position);
    EXPECT_EQ(int{WIS[Zoek_Wissel(13, 0, 0)].position}, 1 - s.position);
    EXPECT_EQ(Dcc_Accessory(13) & 1, 1 - s.position);
  }

  // A change while the track is off is carried out after the next switch-on.
  RestoreScreen(0, 0, 1, 25);
  ASSERT_FALSE(ONLINE());
  Contact(5, false);
  Passes(0.5);
  EXPECT_EQ(int{WIS[Zoek_Wissel(9, 0, 0)].position}, RECHT);
  RestoreScreen(1, 0, 1, 25);
  Passes(Latency() + 0.3);
  EXPECT_EQ(int{WIS[Zoek_Wissel(9, 0, 0)].position}, AFB);
  EXPECT_EQ(Dcc_Accessory(9) & 1, 0);
}

TEST_P(S88Special, ContactSetsAFixedPositionOnceAndTheNextSpecialIsStillScanned) {
  Track_On();
  Add_Turnout(7, 0);
  Add_Turnout(12, 0);
  WIS[Zoek_Wissel(12, 0, 0)].position = AFB;
  Add_S88special('A', -7, Number(3));  // diverging
  Add_S88special('A', 12, Number(3));  // straight
  Passes(0.2);
  size_t from = pc::track_packets().size();
  Contact(3, true);
  // one pass with news sets both
  ASSERT_GE(Until([] { return WIS[Zoek_Wissel(7, 0, 0)].position == AFB; }), 0.0);
  EXPECT_EQ(int{WIS[Zoek_Wissel(12, 0, 0)].position}, RECHT);
  Passes(0.4);
  EXPECT_EQ(Dcc_Accessory(7) & 1, 0);
  EXPECT_EQ(Dcc_Accessory(12) & 1, 1);
  int sent7 = Accessory_Packets(7, from);
  EXPECT_GT(sent7, 0);
  size_t later = pc::track_packets().size();
  Contact(3, false);  // further changes: the turnouts stand where they are set
  Passes(Latency() + 0.3);
  Contact(3, true);
  Passes(Latency() + 0.3);
  EXPECT_EQ(Accessory_Packets(7, later), 0);
  EXPECT_EQ(Accessory_Packets(12, later), 0);
}

TEST_P(S88Special, TurnoutThatCannotBeHadIsPassedOver) {
  Track_On();
  for (int16_t a = 1; a <= WIS_RECORDS_MAX; ++a) Zoek_Wissel(a, 1, 1);  // the table is full
  ASSERT_EQ(wis_Max, WIS_RECORDS_MAX);
  WIS[Zoek_Wissel(5, 0, 0)].position = AFB;
  Add_S88special('A', 320, Number(3));  // not in the table, and no room to make it
  Add_S88special('A', 5, Number(3));
  Passes(0.2);
  Contact(3, true);
  EXPECT_GE(Until([] { return WIS[Zoek_Wissel(5, 0, 0)].position == RECHT; }), 0.0);
  EXPECT_EQ(wis_Max, WIS_RECORDS_MAX);
  EXPECT_EQ(Zoek_Wissel(320, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Chains, S88Special, ::testing::Values(kShort, kLong),
                         [](const ::testing::TestParamInfo<Chain>& i) { return i.param.name; });

// ---- the bit tests on their own ----

class S88Bits : public HandTest {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    Reset_Hands();
    S88reg = S88Reg_Record{};
  }
};

TEST_F(S88Bits, ContactBitAndNoNews) {
  const struct {
    int16_t contact;
    int module;
    uint16_t bit;
  } rows[] = {{1, 0, 0x8000}, {15, 0, 0x0002}, {16, 0, 0x0001}, {17, 1, 0x8000}, {496, 30, 0x0001}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.contact);
    S88reg = S88Reg_Record{};
    S88Spec[r.module] = r.bit;
    EXPECT_EQ(S88CmpBit(r.contact, 1), 0);  // the module completed no scan
    S88SpecChanged[r.module] = 1;
    EXPECT_EQ(S88CmpBit(r.contact, 3), 0);
    EXPECT_EQ(S88CmpBit(r.contact, 1), 1);
    EXPECT_EQ(S88CmpBit(r.contact, 1), 0);
    S88Spec[r.module] = static_cast<uint16_t>(~r.bit);
    EXPECT_EQ(S88CmpBit(r.contact, 1), 1);
    S88Spec[r.module] = 0;
    S88SpecChanged[r.module] = 0;
  }
  EXPECT_EQ(S88CmpBit(0, 1), 0);
  EXPECT_EQ(S88CmpBit(-3, 1), 0);
}

TEST_F(S88Bits, HandCodesOfTheFourButtons) {
  // buttons as 4 bits b1 b2 b3 b4 at the group of contact 5 (bits 0x0800 .. 0x0100)
  S88SpecChanged[0] = 1;
  const struct {
    int buttons;
    int16_t code;
  } seq[] = {
      {0x0, 0},       {0x8, 8},       {0x8, 8},      // button 1: every pass while held
      {0x0, 0x4000},  {0x0, 0},                      // its release, once
      {0x2, 2},       {0x2, 0},       {0x0, 0},      // button 3: on its change only
      {0x3, 3},       {0x3, 0},                      // 3 + 4
      {0xB, 0},                                      // 1 added: the 3-4 pair did not change
      {0x9, 9},       {0x9, 9},                      // 1 + 4: every pass while held
      {0x5, 5},       {0xF, 15},                     // 2 + 4; all four
      {0xC, 12},      {0xE, 14},      {0xE, 0},      // 1 + 2; 3 added: on its change only
      {0xC, 12},      {0x0, 0x4000},
  };
  for (size_t i = 0; i < sizeof seq / sizeof seq[0]; ++i) {
    S88Spec[0] = static_cast<uint16_t>(seq[i].buttons << 8);
    EXPECT_EQ(S88HandBit(5), seq[i].code) << i;
  }
  S88Spec[0] = 0x0800;
  EXPECT_EQ(S88HandBit(6), 0);  // not the first contact of a group
  S88SpecChanged[0] = 0;
  EXPECT_EQ(S88HandBit(5), 0);
}

}  // namespace
