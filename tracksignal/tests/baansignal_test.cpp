// The slot sender on the track monitor: which slots go out and how often, in which frame, and
// the pauses between the copies of a packet and after each slot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/lpt.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxs881.h"
#include "tracksignal/tests/dcc_expect.h"
#include "tracksignal/tests/test_program.h"

namespace {

constexpr double kNsPerMs = 1e6;
double ms(pc::Time t) { return static_cast<double>(t) / kNsPerMs; }

// One character on the booster line, in milliseconds, by frame.
constexpr double CT_DCC = 10.0 * 7 / 115.2;   // 16457 baud 8N1
constexpr double CT_MOT = 8.0 * 3 / 115.2;    // 38400 baud 6N1
constexpr double CT_ACC = 12.0 * 1 / 115.2;   // 115200 baud 8E2

// A step of the S88 timer that loads the modules takes longer than the others.
constexpr double kStepSlack = 0.12;

// A powered booster on COM1 and an S88 clock of exactly 10 steps per millisecond (two writes
// and a read, 3 us, and two waits of 194 x 0.25 us), so ClockS88(x) lasts x rounded to 0.1 ms.
void start_track(float mk, float ml) {
  pc::reset_for_test();
  Reset_Program_Side();
  Marklin_Short = mk;
  Marklin_Long = ml;
  init_Booster_COM(1);
  B_online();
  S88_port = pc::kLpt1Base;
  S88_delay = 194;
  MsecLoop = 10;
  Aantal_1 = S88_MAX_MODULES;   // no step loads the modules within a test's waits
  S88_1_contact = 0;
  pc::track_clear();
}

double wait_ms(float x) { return ClockS88_Steps(x) * 0.1; }  // MsecLoop 10

std::vector<pc::TrackPacket> sent() {
  std::vector<pc::TrackPacket> ps = pc::track_packets();
  for (const pc::TrackPacket& p : ps) {
    EXPECT_EQ(p.violation, "");
    EXPECT_TRUE(p.powered);
  }
  return ps;
}

TEST(SlotSender, DccSlotsGoOutOnceAndAnEmptySlotIsPassedOver) {
  start_track(1.0f, 2.0f);
  dcc_expect::fresh_loc("N1 ", 3);
  loc.speed = 10;
  loc.send_group[1] = 1;
  loc.send_group[2] = 1;
  ASSERT_EQ(dcc_expect::build(), NMRA_OK);
  loc.slot[1].tag = 'X';   // F0-F4 passed over
  Send_Baan_Signal();

  std::vector<pc::TrackPacket> ps = sent();
  ASSERT_EQ(ps.size(), 2u);
  for (int k : {0, 1}) {
    EXPECT_EQ(ps[k].protocol, pc::TrackProtocol::dcc);
    EXPECT_EQ(ps[k].address, 3);
  }
  EXPECT_EQ(ps[0].bytes[1], dcc_expect::instruction(loc, 0)[0]);
  EXPECT_EQ(ps[1].bytes[1], dcc_expect::instruction(loc, 2)[0]);
  // 4.2 ms after the last write of the slot; the packet's trailing ones come on top
  double gap = ms(ps[1].start - ps[0].end);
  EXPECT_GE(gap, wait_ms(4.2f) - 2 * CT_DCC - kStepSlack);
  EXPECT_LE(gap, wait_ms(4.2f) + 1.0);
  EXPECT_EQ(act_DLAB, 7);
}

struct PauseCase {
  const char* type;
  float mk, ml;
  int packets;      // slots that send, each twice
  int divisor;      // the frame of the type
  double ct;        // its character time
  double copy_ms;   // the pause the copies wait for
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.type << " MK " << c.mk << " ML " << c.ml; }

// A locomotive packet (18 characters) waits ML + 0.2 ms between its copies, an accessory-rate
// packet MK - 0.1 ms; 4.2 ms follow every slot.
const PauseCase kPauses[] = {
    {"MN ", 1.0f, 2.0f, 5, 3, CT_MOT, 2.2},
    {"MN ", 3.0f, 4.0f, 5, 3, CT_MOT, 4.2},
    {"MF-", 1.0f, 3.5f, 1, 3, CT_MOT, 3.7},   // the function decoder at the locomotive rate
    {"ME ", 1.0f, 2.0f, 1, 1, CT_ACC, 0.9},
    {"ME ", 1.5f, 4.0f, 1, 1, CT_ACC, 1.4},
    {"MF ", 1.2f, 2.0f, 1, 1, CT_ACC, 1.1},
};

class SlotSenderPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(SlotSenderPauses, MotorolaCopiesWaitTheirPauseAndEachSlotTheGap) {
  const PauseCase& c = GetParam();
  start_track(c.mk, c.ml);
  std::memset(&loc, 0, sizeof loc);
  std::memcpy(loc.type, c.type, 4);
  loc.address = 5;
  loc.speed = 6;
  loc.dir = 1;
  loc.F[2] = 1;
  comp_marklin(0);
  Send_Baan_Signal();
  EXPECT_EQ(act_DLAB, c.divisor);

  std::vector<pc::TrackPacket> ps = sent();
  ASSERT_EQ(ps.size(), static_cast<size_t>(2 * c.packets));
  for (size_t i = 0; i < ps.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "packet " << i);
    EXPECT_EQ(ps[i].protocol, pc::TrackProtocol::motorola);
    EXPECT_EQ(ps[i].address, 5);
    EXPECT_EQ(ps[i].copy, static_cast<int>(i % 2 + 1));
    if (i == 0) continue;
    // the wait starts at the last write, two characters before the packet's end
    double gap = ms(ps[i].start - ps[i - 1].end);
    double wait = i % 2 ? c.copy_ms : wait_ms(4.2f);
    EXPECT_NEAR(gap, wait - 2 * c.ct, kStepSlack);
    if (i % 2) {
      EXPECT_EQ(ps[i].bytes, ps[i - 1].bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Baansignal, SlotSenderPauses, ::testing::ValuesIn(kPauses));

}  // namespace
