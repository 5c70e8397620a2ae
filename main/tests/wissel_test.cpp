// Turnouts and signals on the track: packets of both protocols, the coil switch-off after
// the configured time, signal-function decoders and three-light pairs, the turntable, and the
// table that keeps the records sorted.
#include <gtest/gtest.h>

#include "main/screen.h"
#include "main/tests/track_fixture.h"
#include "pc/conio.h"

using namespace track_test;

namespace {

int16_t Add_Turnout(const char* type, int16_t address, int16_t kind = 0, int16_t position = 1) {
  int16_t j = Zoek_Wissel(address, 1, 1);
  WIS[j].kind = kind;
  WIS[j].position = position;
  std::memcpy(WIS[j].type, type, 4);
  return j;
}

// DCC accessory packets for a decoder: the instruction byte 1AAACDDD's C bit (coil on) with
// the time of each.
struct Acc {
  pc::Time t;
  bool on;
  int out;  // the output bit (position)
  int pair;
};
std::vector<Acc> Dcc_Acc(int decoder, size_t from = 0) {
  std::vector<Acc> out;
  for (const pc::TrackPacket& p : Packets(from)) {
    if (!is_dcc(p) || p.address != decoder || p.bytes.size() != 3) continue;
    uint8_t b = p.bytes[1];
    if (!(b & 0x80)) continue;
    out.push_back({p.start, (b & 0x08) != 0, b & 0x01, (b >> 1) & 0x03});
  }
  return out;
}

// Serves the waits (refresh, coil queue) for a while, as the program does between commands.
void Serve(double seconds) {
  pc::Time end = pc::now() + static_cast<pc::Time>(seconds * S);
  while (pc::now() < end) H_Wacht(10);
}

struct CoilCase {
  int16_t kind;
  double hold_s;
};

TEST(Turnout, DccCoilIsSwitchedOffAfterItsTime) {
  const CoilCase cases[] = {{0, 0.2}, {-99, 0.2}, {-3, 3.2}};
  for (const CoilCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Reset_Track();
    B_online();
    Add_Turnout("NA ", 7, c.kind, 1);
    pc::track_clear();
    Trnt(7, 1, 1);
    EXPECT_EQ(Wis_Reset[0], 7);
    Serve(c.hold_s + 0.5);
    std::vector<Acc> a = Dcc_Acc(2);  // output 7: decoder 2, pair 2
    ASSERT_GE(a.size(), 4u);
    EXPECT_TRUE(a[0].on);
    EXPECT_TRUE(a[1].on);  // sent twice
    EXPECT_EQ(a[0].pair, 2);
    EXPECT_EQ(a[0].out, 1);
    EXPECT_FALSE(a[2].on);
    EXPECT_NEAR(sec(a[2].t - a[0].t), c.hold_s, 0.08);
    EXPECT_EQ(Wis_Reset[0], 0);
    EXPECT_EQ(pc::machine()->dcc_accessory[7], 0x01);  // position 1, coil off
  }
}

TEST(Turnout, MotorolaPacketsAndTheCoilOff) {
  Reset_Track();
  B_online();
  Add_Turnout("MA ", 5, 0, 0);
  pc::track_clear();
  Trnt(5, 1, 1);
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_EQ(ps.size(), 2u);  // the packet and its copy
  // decoder 2 (trits 2 0 0 0), trit 5 = 0, trit 6 = position 0, pair 0, coil on
  EXPECT_EQ(ps[0].bytes, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(ps[0].bit_us, 104);
  EXPECT_EQ(ps[1].copy, 2);
  Serve(0.5);
  std::vector<pc::TrackPacket> all;
  for (const pc::TrackPacket& p : Packets())
    if (!is_dcc(p)) all.push_back(p);  // the waits send idle packets meanwhile
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].bytes.back(), 0);  // trit 9: coil off
  EXPECT_NEAR(sec(all[2].start - all[0].start), 0.2, 0.08);
}

TEST(Turnout, SecondCoilOfADecoderWaitsForTheFirst) {
  Reset_Track();
  B_online();
  Add_Turnout("NA ", 1);
  Add_Turnout("NA ", 2);
  pc::track_clear();
  Trnt(1, 1, 1);
  Trnt(2, 1, 1);
  Serve(0.5);
  std::vector<Acc> a = Dcc_Acc(1);
  ASSERT_EQ(a.size(), 8u);
  // 1 on, on; 1 off, off; then 2 on, on; 2 off, off
  EXPECT_EQ(a[0].pair, 0);
  EXPECT_FALSE(a[2].on);
  EXPECT_TRUE(a[4].on);
  EXPECT_EQ(a[4].pair, 1);
  EXPECT_GE(a[4].t, a[2].t);
}

TEST(Turnout, AFullCoilQueueMakesTheNextCoilWait) {
  Reset_Track();
  B_online();
  Wissel_delay = 1.0f;  // nothing is due before all 32 entries are taken
  for (int16_t k = 0; k < 33; ++k) Add_Turnout("NA ", static_cast<int16_t>(4 * k + 1));
  pc::track_clear();
  for (int16_t k = 0; k < 33; ++k) Zet_Wissel(static_cast<int16_t>(4 * k + 1), 1, 1);
  std::vector<Acc> first = Dcc_Acc(1);
  std::vector<Acc> last = Dcc_Acc(33);
  ASSERT_GE(first.size(), 3u);
  ASSERT_FALSE(last.empty());
  // the 33rd coil is energised only after the first was switched off and left the queue
  EXPECT_FALSE(first[2].on);
  EXPECT_LE(first[2].t, last[0].t);
  EXPECT_GE(sec(last[0].t - first[0].t), 1.0 - 0.06);
  bool queued = false;
  for (int16_t e : Wis_Reset) queued = queued || e == 129;
  EXPECT_TRUE(queued);
  Serve(1.5);
  for (int16_t e : Wis_Reset) EXPECT_EQ(e, 0);
}

TEST(Turnout, AddressZeroAndOutOfRangeAreIgnored) {
  Reset_Track();
  B_online();
  pc::track_clear();
  Zet_Wissel(0, 1, 1);
  Trnt(0, 1, 1);
  Zet_Wissel(321, 1, 1);
  EXPECT_EQ(wis_Max, 0);
  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(Wis_Reset[0], 0);
}

TEST(Turnout, HostEventOnlyForLocalChangesWithAP50XHost) {
  Reset_Track();
  IB_prot = 2;
  Add_Turnout("NA ", 3, 0, 1);
  Zet_Wissel(3, 1, 0);
  EXPECT_EQ(XEvtTrn[0].address, 0);
  Zet_Wissel(3, 1, 1);
  EXPECT_EQ(XEvtTrn[0].address, 3);
  EXPECT_EQ(XEvtTrn[0].state, 0xC0);
  EXPECT_EQ(XEvent & 0x20, 0x20);
  Zet_Wissel(3, 0, 1);  // the same entry is updated
  EXPECT_EQ(XEvtTrn[0].state, 0x80);
  EXPECT_EQ(XEvtTrn[1].address, 0);
}

TEST(Turnout, SortedInsertion) {
  Reset_Track();
  Add_Turnout("NA ", 5);
  Add_Turnout("NA ", 9);
  EXPECT_EQ(Zoek_Wissel(7, 1, 1), 2);
  EXPECT_EQ(wis_Max, 3);
  EXPECT_EQ(int{WIS[2].address}, 7);
  EXPECT_EQ(int{WIS[3].address}, 9);
  EXPECT_EQ(int{WIS[3].index}, 3);
  EXPECT_EQ(Zoek_Wissel(9, 0, 0), 3);
  EXPECT_EQ(Zoek_Wissel(11, 0, 0), 0);
  EXPECT_EQ(wis_Max, 3);
}

// A signal-function decoder: the outputs of one decoder go out together in one packet, and no
// coil is queued.
struct SfdCase {
  const char* type;
  int16_t set;                // the output switched
  int16_t kinds[4];           // of outputs 5..8
  int16_t positions[4];
  uint8_t outputs;            // f4..f1 as bits 3..0
};

TEST(Signal, OutputsOfADecoderGoOutTogether) {
  const SfdCase cases[] = {
      {"NA ", 6, {1, 1, 1, 1}, {0, 1, 1, 0}, 0x6},
      {"NA ", 5, {2, 3, 1, 1}, {1, 0, 0, 0}, 0x1},  // three-light pair: white
      {"NA ", 6, {2, 3, 1, 1}, {1, 1, 0, 1}, 0xB},  // green, output 8 on
      {"MA ", 6, {1, 1, 1, 1}, {0, 1, 1, 0}, 0x6},
  };
  for (const SfdCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + std::to_string(c.outputs));
    Reset_Track();
    B_online();
    for (int16_t k = 0; k < 4; ++k)
      Add_Turnout(c.type, static_cast<int16_t>(5 + k), c.kinds[k], c.positions[k]);
    pc::track_clear();
    Trnt(c.set, 1, 1);
    std::vector<pc::TrackPacket> ps = Packets();
    EXPECT_EQ(Wis_Reset[0], 0);
    if (c.type[0] == 'N') {
      ASSERT_EQ(ps.size(), 1u);
      ASSERT_EQ(ps[0].bytes.size(), 3u);
      EXPECT_EQ(ps[0].address, 2);
      EXPECT_EQ(ps[0].bytes[1] & 0x0F, c.outputs);
    } else {
      ASSERT_EQ(ps.size(), 2u);
      EXPECT_EQ(pc::machine()->motorola_function[2] & 0x0F, c.outputs);
    }
  }
}

// Outputs 7 and 8 have no record: they are made (position 1, inactive) rather than taking
// the positions of whatever records follow in the table.
TEST(Signal, TheGroupIsCompletedWhenOutputsAreMissing) {
  Reset_Track();
  B_online();
  Add_Turnout("NA ", 5, 1, 0);
  Add_Turnout("NA ", 6, 1, 1);
  Add_Turnout("NA ", 20, 0, 0);  // no part of decoder 2
  pc::track_clear();
  Trnt(6, 1, 1);
  std::vector<pc::TrackPacket> ps = Packets();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].bytes[1] & 0x0F, 0xE);
  int16_t j = Zoek_Wissel(8, 0, 0);
  ASSERT_GT(j, 0);
  EXPECT_EQ(int{WIS[j].active}, 0);
}

// The turntable at track 3 turns to track 12: the direction clockwise (track 3 comes first in
// the order), then the track address 234 with position 1.
TEST(Turntable, TurnsToATrack) {
  for (int16_t t : {12, -12}) {
    SCOPED_TRACE(t);
    Reset_Track();
    B_online();
    Prot = 0;  // the track record that DraaiNo makes is a DCC one
    DRAAI = 3;
    Add_Turnout("NA ", 226, Draai_Keer, 0);
    Add_Turnout("NA ", 228, 0, 1);
    Add_Turnout("NA ", 230, 0, 0);
    pc::track_clear();
    DraaiNo(t);
    EXPECT_EQ(int{WIS[Zoek_Wissel(228, 0, 0)].position}, t > 0 ? 0 : 1);
    int16_t j = Zoek_Wissel(234, 0, 0);
    ASSERT_GT(j, 0);
    EXPECT_EQ(int{WIS[j].position}, 1);
    EXPECT_EQ(int{WIS[j].active}, 1);
    Serve(0.5);
    const pc::Machine* m = pc::machine();
    EXPECT_EQ(m->dcc_accessory[228] & 1, t > 0 ? 0 : 1);
    EXPECT_EQ(m->dcc_accessory[234] & 1, 1);
    EXPECT_EQ(DRAAI, 12);
  }
  // a track outside 1..24 does nothing
  Reset_Track();
  DRAAI = 3;
  DraaiNo(25);
  DraaiNo(0);
  EXPECT_EQ(wis_Max, 0);
}

// After a DCC accessory the next frame change waits until its last character is out.
TEST(Turnout, NoFrameChangeUnderTheLastAccessoryCharacter) {
  Reset_Track();
  Add_Loc("MN ", 5);
  Track_On();
  Add_Turnout("NA ", 7);
  Trnt(7, 1, 1);
  Multi_Protocoll(0);
  ASSERT_NE(pc::com_uart(1), nullptr);
  EXPECT_TRUE(pc::com_uart(1)->frame_log.empty());
}

// The first switch-on: four passes, each over every fourth record, so that the outputs of a
// decoder go out in different passes; with WI 0 each pass ends with a 100 ms wait; with WI
// negative nothing is sent.
TEST(Initialisation, FourPassesOverTheDecoders) {
  Reset_Track();
  B_online();
  InitBaan = 0;
  for (int16_t a = 1; a <= 8; ++a) Add_Turnout("NA ", a);
  pc::track_clear();
  Init_Wissels();
  EXPECT_EQ(InitBaan, 1);
  std::vector<int> order;
  std::vector<pc::Time> times;
  for (const pc::TrackPacket& p : Packets()) {
    if (!is_dcc(p) || p.bytes.size() != 3 || !(p.bytes[1] & 0x08)) continue;  // coils on
    int output = (p.address - 1) * 4 + ((p.bytes[1] >> 1) & 3) + 1;
    if (order.empty() || order.back() != output) {
      order.push_back(output);
      times.push_back(p.start);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 5, 2, 6, 3, 7, 4, 8}));
  ASSERT_EQ(times.size(), 8u);
  // within a pass 50 ms apart; between passes the extra 100 ms (the tick clock: +-55 ms)
  EXPECT_NEAR(ms(times[1] - times[0]), 50, 56);
  EXPECT_NEAR(ms(times[2] - times[1]), 150, 56);

  Reset_Track();
  B_online();
  Wissel_init = -1;
  for (int16_t a = 1; a <= 4; ++a) Add_Turnout("NA ", a);
  pc::track_clear();
  Init_Wissels();
  EXPECT_EQ(InitBaan, 1);
  EXPECT_TRUE(Dcc_Acc(1).empty());
}

// Panel cells: active records in table order, the second record of a three-light signal in
// its partner's cell; each cell coloured by position, coil and signal aspect.
TEST(Panel, CellsAndTheirColours) {
  Reset_Track();
  B_online();
  Add_Turnout("NA ", 1, 0, 1);
  Add_Turnout("NA ", 2, 0, 0);
  int16_t off = Add_Turnout("NA ", 3, 0, 1);
  WIS[off].active = 0;
  Add_Turnout("NA ", 5, 2, 1);
  Add_Turnout("NA ", 6, 3, 0);
  Index_Wissels();
  EXPECT_EQ(int{WIS[1].cell}, 1);
  EXPECT_EQ(int{WIS[2].cell}, 2);
  EXPECT_EQ(int{WIS[3].cell}, 0);
  EXPECT_EQ(int{WIS[4].cell}, 3);
  EXPECT_EQ(int{WIS[5].cell}, 0);
  EXPECT_EQ(int{WD_max}, 1);

  WIS[1].coil_on = 1;
  for (int16_t i = 1; i <= wis_Max; ++i) Display_Wissel(i, 0, 1);
  auto bg = [](int k) { return pc::screen_attr((k - 1) * 4 + 2, W_line) >> 4 & 7; };
  auto fg = [](int k) { return pc::screen_attr((k - 1) * 4 + 2, W_line) & 0x0F; };
  EXPECT_EQ(bg(1), GREEN);
  EXPECT_EQ(fg(1), BLACK);      // the coil is on
  EXPECT_EQ(bg(2), RED);
  EXPECT_EQ(fg(2), YELLOW);
  EXPECT_EQ(bg(3), LIGHTGRAY);  // three-light: first green, second red: white
  EXPECT_EQ(pc::screen_row(W_line).substr(0, 12), "  1   2   5 ");  // 4 columns a cell
}

}  // namespace
