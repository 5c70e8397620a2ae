#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/lpt.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"
#include "tracksignal/tests/s88_state.h"
#include "tracksignal/tests/test_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fake S88 interface at 378h: records the data-register writes and answers with the data
// lines the test sets.
struct FakeBus {
  Bytes writes;
  bool primary = false;    // closed contact on the primary data line
  bool secondary = false;
  long reads = 0;          // status reads, one per clock step
};
FakeBus fake;

uint8_t fake_read(void*, uint16_t offset) {
  if (offset != 1) return 0xFF;
  ++fake.reads;
  return static_cast<uint8_t>(0x5F | (fake.primary ? 0 : 0x80) | (fake.secondary ? 0x20 : 0));
}

void fake_write(void*, uint16_t offset, uint8_t v) {
  if (offset == 0) fake.writes.push_back(v);
}

// Everything the module keeps between calls, as at program start.
// Also the settings back at their defaults: the chain lengths of a fake bus change what a
// clock step costs, and so the calibration of a test that follows.
void clear_s88_state() {
  Reset_Program_Side();
  Reset_S88_Scan();
  Aantal_1 = 16;
  MsecLoop = 0;
  ClockFreq = 10;
  S88_delay = 1;
  S88_port = 0;
  XEvent = 0;
  IB_prot = 0;
  delayC = 0;
  S88_aantal_1 = 31;  // the settings' defaults: the chain length sets the time of a step
  S88_aantal_sec = 0;
  S88n_count = 0;
}

// The module initialised on the fake bus with a fixed count (no doubling), then one clock
// step per ClockS88 millisecond.
void start_fake(int n1, int n2, int debounce) {
  pc::reset_for_test("SPX_LPT1=none");
  pc::set_bios_word(pc::kBiosLpt1, pc::kLpt1Base);
  pc::map_ports(pc::kLpt1Base, 3, nullptr, fake_read, fake_write);
  clear_s88_state();
  S88_aantal_1 = static_cast<int16_t>(n1);
  S88_aantal_sec = static_cast<int16_t>(n2);
  S88n_count = static_cast<int16_t>(debounce);
  delayC = 1;
  S88_Init(0);
  MsecLoop = 1;
  fake = FakeBus{};
}

void steps(long n) { ClockS88(static_cast<float>(n)); }

struct WriteCase {
  int n1, n2;
  long step;  // the step after start whose writes are checked
  Bytes want;
};

const Bytes kClock = {0x81, 0x01};
const Bytes kLoad1 = {0x21, 0xA1, 0x09, 0x01};
const Bytes kLoad2 = {0x05, 0x85, 0x03, 0x01};
const Bytes kLoadBoth = {0x25, 0xA5, 0x0B, 0x01};

TEST(S88Scan, WriteSequencesAtAndBetweenTheChainStarts) {
  const WriteCase cases[] = {
      {1, 0, 1, kClock},      {1, 0, 15, kClock},     {1, 0, 16, kLoad1},
      {1, 0, 17, kClock},     {1, 0, 32, kLoad1},
      {2, 1, 5, kClock},      {2, 1, 16, kLoad2},     {2, 1, 32, kLoadBoth},
      {2, 1, 48, kLoad2},
      {1, 2, 16, kLoad1},     {1, 2, 32, kLoadBoth},  {1, 2, 33, kClock},
      // more than 31 modules: the primary is clamped to 31, the secondary to what is left
      {40, 0, 16, kClock},    {40, 0, 31 * 16, kLoad1},
      {30, 5, 16, kLoad2},    {30, 5, 30 * 16, kLoadBoth},
      {31, 4, 16, kClock},    {31, 4, 31 * 16, kLoad1},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n1 << "+" << c.n2 << " modules, step " << c.step);
    start_fake(c.n1, c.n2, 0);
    steps(c.step - 1);
    fake.writes.clear();
    steps(1);
    EXPECT_EQ(fake.writes, c.want);
  }
}

TEST(S88Scan, InitResetsBothChainsAndClearsTheArrays) {
  start_fake(2, 1, 0);
  S88bus[1] = S88IBX[1] = S88IBXset[1] = S88IBXchanged[1] = 1;
  fake.writes.clear();
  delayC = 1;
  S88_Init(0);
  EXPECT_EQ(Bytes(fake.writes.end() - 2, fake.writes.end()), Bytes({0x0B, 0x01}));
  EXPECT_EQ(S88bus[1] | S88IBX[1] | S88IBXset[1] | S88IBXchanged[1], 0);
  EXPECT_EQ(Aantal_1, 2);
}

TEST(S88Scan, ModuleEndUpdatesTheSpecialsWordEverySixteenthStep) {
  start_fake(1, 0, 0);
  S88Spec[0] = 0x8000;  // from an earlier scan
  fake.primary = true;  // contacts 2..16 read closed
  steps(14);
  EXPECT_EQ(S88SpecChanged[0], 0);
  steps(1);
  EXPECT_EQ(S88SpecChanged[0], 1);
  EXPECT_EQ(S88Spec[0], 0xFFFF);  // ORed, not replaced
  S88SpecChanged[0] = 0;
  steps(15);
  EXPECT_EQ(S88SpecChanged[0], 0);
  steps(1);
  EXPECT_EQ(S88SpecChanged[0], 1);
}

TEST(S88Scan, StellerCountsScansOfTheLongerChain) {
  struct Case {
    int n1, n2;
    long steps;
    int16_t want;
  } cases[] = {
      {1, 0, 15, 0}, {1, 0, 16, 1}, {1, 0, 48, 3},
      {1, 2, 16, 0}, {1, 2, 32, 1},   // secondary longer
      {2, 1, 16, 0}, {2, 1, 32, 1},   // primary longer
      {1, 1, 16, 1},                  // equal: the secondary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n1 << "+" << c.n2 << " modules, " << c.steps);
    start_fake(c.n1, c.n2, 0);
    steps(c.steps);
    EXPECT_EQ(Steller, c.want);
  }
}

// One scan of a single-module primary chain: contacts 2..16 read open, then the load step
// reads contact 1 at `level`.
void scan(bool level) {
  fake.primary = false;
  steps(15);
  fake.primary = level;
  steps(1);
  fake.primary = false;
}

bool contact1() { return S88bus[0] & 0x8000; }

TEST(S88Debounce, AContactChangesAfterCountPlusOneNetReads) {
  struct Case {
    int n;
    std::string reads;  // contact 1 at each scan
    std::string want;   // its S88bus bit after each scan
  } cases[] = {
      {2, "111", "001"},
      {2, "11011", "00001"},
      {2, "11100", "00111"},
      {2, "11101000", "00111110"},
      {0, "101", "101"},
      {1, "1101", "0111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.n) + ", reads " + c.reads);
    start_fake(1, 0, c.n);
    std::string got;
    uint16_t changed = 0;
    for (char r : c.reads) {
      bool before = contact1();
      scan(r == '1');
      got += contact1() ? '1' : '0';
      if (contact1() != before) changed = 1;
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ((S88IBXset[0] & 0x8000) != 0, changed != 0);
  }
}

TEST(S88Debounce, ASetContactClearsAfterCountPlusOneReadsOfOpen) {
  start_fake(1, 0, 2);
  for (int i = 0; i < 3; ++i) scan(true);
  ASSERT_TRUE(contact1());
  std::string got;
  for (char r : std::string("00100")) {
    scan(r == '1');
    got += contact1() ? '1' : '0';
  }
  EXPECT_EQ(got, "11110");  // counter 3 -> 2, 1, 2, 1, 0
}

TEST(S88Debounce, DoesNotStickAfterInitClearedTheBus) {
  start_fake(1, 0, 2);
  for (int i = 0; i < 3; ++i) scan(true);
  ASSERT_TRUE(contact1());
  delayC = 1;
  S88_Init(0);  // clears S88bus; the counter stays at the top
  MsecLoop = 1;
  EXPECT_FALSE(contact1());
  scan(true);
  EXPECT_TRUE(contact1());
}

TEST(S88Debounce, SecondaryChainModulesFollowThePrimaryOnes) {
  start_fake(2, 1, 0);
  // both chains load at step 32; the secondary's contact 1 is module 3 (index 2)
  steps(31);
  fake.secondary = true;
  steps(1);
  fake.secondary = false;
  EXPECT_EQ(S88bus[2], 0x8000);
  EXPECT_EQ(S88bus[0], 0);
}

TEST(S88Report, AChangeIsLatchedForTheHostOncePerRead) {
  start_fake(1, 0, 0);
  IB_prot = 2;
  scan(true);   // contact 1 closes
  scan(false);  // the module's end reports it; then contact 1 opens again
  EXPECT_EQ(S88IBX[0], 0x8000);
  EXPECT_EQ(S88IBXchanged[0], 1);
  EXPECT_TRUE(XEvent & 0x04);
  EXPECT_EQ(S88IBXset[0], 0x8000);  // the opening, not yet reported

  scan(false);  // the host has not read: the old report stays
  EXPECT_EQ(S88IBX[0], 0x8000);
  EXPECT_EQ(S88IBXset[0], 0x8000);

  XEvent = 0;   // the host reads the report
  S88IBXchanged[0] = 0;
  scan(false);
  EXPECT_EQ(S88IBX[0], 0);
  EXPECT_EQ(S88IBXchanged[0], 1);
  EXPECT_EQ(S88IBXset[0], 0);
  EXPECT_TRUE(XEvent & 0x04);

  XEvent = 0;   // an unread report raises the event bit again
  scan(false);
  EXPECT_TRUE(XEvent & 0x04);
}

TEST(S88Report, NothingIsLatchedWithoutAP50xHost) {
  start_fake(1, 0, 0);
  IB_prot = 1;
  scan(true);
  scan(true);
  EXPECT_EQ(S88IBXchanged[0], 0);
  EXPECT_EQ(XEvent, 0);
  EXPECT_EQ(S88IBXset[0], 0x8000);
}

TEST(S88Timer, ClockS88StepCounts) {
  struct Case {
    uint16_t msec_loop;
    float ms;
    long want;
  } cases[] = {
      // rounded up: never shorter than asked
      {10, 1.0f, 10}, {10, 0.04f, 1}, {10, 0.05f, 1}, {10, 0.9f, 9}, {10, 0.11f, 2},
      {9, 4.2f, 38}, {10, 4.2f, 42}, {10, 0.0f, 0}, {10, -1.0f, 0},
      {10, 5000.0f, 50000},  // past a 16-bit step count
      {1, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.msec_loop << " steps/ms, " << c.ms << " ms");
    start_fake(1, 0, 0);
    MsecLoop = c.msec_loop;
    ClockS88(c.ms);
    EXPECT_EQ(fake.reads, c.want);
  }
}

TEST(S88Timer, UncalibratedDelaysTakeNoTime) {
  start_fake(1, 0, 0);
  MsecLoop = 0;
  pc::Time t = pc::now();
  ClockS88(100.0f);
  EXPECT_EQ(pc::now(), t);
  EXPECT_EQ(fake.reads, 0);
}

// Without a parallel port nothing is calibrated; the main form's waits then take their time
// in whole milliseconds (rounded up), the companions' none.
TEST(S88Timer, NoParallelPortInitReturnsThreeAndDelaysUseThePlatformsDelay) {
  pc::reset_for_test("SPX_LPT1=none");
  clear_s88_state();
  pc::Time t0 = pc::now();
  ClockS88(250.0f);  // before S88_Init: no time, as without a calibration
  EXPECT_EQ(pc::now(), t0);
  MsecLoop = 7;  // from an earlier calibration
  EXPECT_EQ(S88_Init(0), 3);
  EXPECT_EQ(MsecLoop, 0);
  struct Case {
    float ms;
    pc::Time waited;
  } cases[] = {{250.0f, 250 * pc::kNsPerMs}, {4.2f, 5 * pc::kNsPerMs},
               {0.9f, 1 * pc::kNsPerMs},    {1.0f, 1 * pc::kNsPerMs}, {0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    pc::Time t = pc::now();
    ClockS88(c.ms);
    EXPECT_EQ(pc::now() - t, c.waited);
  }
  Program_Form = FORM_TOOL;
  S88_Init(0);
  pc::Time t = pc::now();
  ClockS88(250.0f);
  EXPECT_EQ(pc::now(), t);
  Program_Form = FORM_MAIN;
}

TEST(S88Timer, ASavedCountIsUsedAsItIs) {
  pc::reset_for_test();
  clear_s88_state();
  delayC = 194;
  EXPECT_EQ(S88_Init(0), 194);
  EXPECT_EQ(ClockFreq, MsecLoop);
  // 2 writes and a read (3 us) and 2 x 194 waits of 0.25 us: 100 us a step
  EXPECT_NEAR(MsecLoop, 10, 1);
}

// Virtual time of n clock steps, in microseconds.
double step_us(long n) {
  pc::Time t = pc::now();
  uint16_t saved = MsecLoop;
  MsecLoop = 1;
  ClockS88(static_cast<float>(n));
  MsecLoop = saved;
  return static_cast<double>(pc::now() - t) / pc::kNsPerUs / n;
}

// The default clock and two slower ones. (The interpolation between the last two counts
// lands low, as it must: the rate goes as 1 / count; MsecLoop is measured after it all and
// rounded up, so no delay is short.)
TEST(S88Timer, CalibrationConvergesToTheWantedClock) {
  for (int16_t target : {10, 5, 7}) {
    SCOPED_TRACE(testing::Message() << target << " kHz");
    pc::reset_for_test();
    clear_s88_state();
    ClockFreq = target;
    int32_t count = S88_Init(0);
    EXPECT_EQ(count, S88_delay);
    EXPECT_NEAR(MsecLoop, target, 1);
    EXPECT_EQ(ClockFreq, MsecLoop);
    // the clock really runs near that rate, and MsecLoop is its rate rounded up
    double per_ms = 1000.0 / step_us(2000);
    EXPECT_NEAR(per_ms, target, 1.5);
    EXPECT_LE(per_ms, MsecLoop);
    EXPECT_GT(per_ms, MsecLoop - 1);
  }
}

// Waits of the calibrated timer are never shorter than asked, whatever the rate calibrated.
TEST(S88Timer, CalibratedWaitsAreNeverShorterThanAsked) {
  for (int16_t target : {10, 7, 3}) {
    pc::reset_for_test();
    clear_s88_state();
    ClockFreq = target;
    S88_Init(0);
    for (float wait : {0.3f, 1.0f, 4.2f, 10.0f, 100.0f}) {
      SCOPED_TRACE(testing::Message() << target << " kHz, " << wait << " ms");
      pc::Time t = pc::now();
      ClockS88(wait);
      double took = static_cast<double>(pc::now() - t) / pc::kNsPerMs;
      EXPECT_GE(took, wait);
      EXPECT_LT(took, wait * 1.2 + 0.4);  // a step and the rounding of the rate at most
    }
  }
}

TEST(S88Timer, ANonPositiveTargetCalibratesToTenKilohertz) {
  pc::reset_for_test();
  clear_s88_state();
  ClockFreq = 0;
  S88_Init(0);
  EXPECT_NEAR(MsecLoop, 10, 1);
}

TEST(S88Timer, AKeyAlreadyWaitingLeavesTheFirstMeasurement) {
  pc::reset_for_test();
  clear_s88_state();
  pc::key_push({'x', pc::scan_of_ascii('x')});
  EXPECT_EQ(S88_Init(0), 1);
  EXPECT_GT(MsecLoop, 100);  // the count-1 rate, uncorrected
  EXPECT_EQ(ClockFreq, MsecLoop);
}

TEST(S88Screen, MessagesAndTheModuleWord) {
  pc::reset_for_test("SPX_LPT1=none");
  clear_s88_state();
  S88_Init(5);
  EXPECT_EQ(pc::screen_row(5).substr(4, 38), "System BIOS reports 'no parallelports'");

  PRT(3);
  EXPECT_EQ(pc::screen_row(3).substr(17, 3), " ? ");
  MsecLoop = 9;
  PRT(3);
  EXPECT_EQ(pc::screen_row(3).substr(17, 3), " 9 ");
  PRT(0);  // no row: nothing

  gotoxy(1, 7);
  prtword(0, 0x8421);  // contacts 1, 6, 11, 16
  std::string dot(1, static_cast<char>(250));
  EXPECT_EQ(pc::screen_row(7).substr(0, 16),
            "1" + dot + dot + dot + dot + "6" + dot + dot + dot + dot + "1" + dot + dot + dot +
                dot + "6");
}

TEST(S88Screen, CalibrationShowsItsTargetOnTheMessageLine) {
  pc::reset_for_test();
  clear_s88_state();
  ClockFreq = 10;
  S88_Init(4);
  EXPECT_NE(pc::screen_row(25).find("Calibreer S88LPT-klokfrequentie op 10 kHz."),
            std::string::npos);
  EXPECT_EQ(pc::screen_row(4).substr(17, 3), " " + std::to_string(MsecLoop) + " ");
}

// ---- round trip through the virtual S88 modules ----

void start_layout(int n1, int n2, int debounce) {
  pc::reset_for_test("SPX_S88_MODULES=" + std::to_string(n1) +
                     ";SPX_S88_MODULES2=" + std::to_string(n2));
  clear_s88_state();
  S88_aantal_1 = static_cast<int16_t>(n1);
  S88_aantal_sec = static_cast<int16_t>(n2);
  S88n_count = static_cast<int16_t>(debounce);
  delayC = 1;
  S88_Init(0);
  MsecLoop = 1;
}

TEST(S88RoundTrip, ContactsOnTheModulesReachS88busAfterCountPlusOneScans) {
  struct Case {
    int n1, n2, debounce;
    std::vector<std::pair<int, int>> contacts;  // module, contact
  } cases[] = {
      {2, 0, 0, {{1, 1}, {1, 9}, {2, 16}}},
      {2, 0, 2, {{1, 2}, {2, 1}, {2, 16}}},
      {1, 1, 1, {{1, 16}, {2, 1}, {2, 7}}},
      {2, 1, 1, {{2, 3}, {3, 16}}},
      {1, 3, 3, {{1, 1}, {2, 5}, {4, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n1 << "+" << c.n2 << " modules, count " << c.debounce);
    start_layout(c.n1, c.n2, c.debounce);
    long scan = std::max(c.n1, c.n2) * 16;
    long both = c.n2 == 0 ? scan : std::lcm<long>(c.n1 * 16, c.n2 * 16);
    steps(both - 1);  // the next step loads every chain
    for (auto [m, k] : c.contacts) ASSERT_TRUE(pc::s88_set_contact(m, k, true));
    auto all_set = [&] {
      for (auto [m, k] : c.contacts)
        if (!(S88bus[m - 1] & (0x8000 >> (k - 1)))) return false;
      return true;
    };
    // the contacts on the longest chain, which is read once a scan
    auto on_longest = [&](int m) { return c.n2 >= c.n1 && c.n2 > 0 ? m > c.n1 : m <= c.n1; };
    auto longest_clear = [&] {
      for (auto [m, k] : c.contacts)
        if (on_longest(m) && (S88bus[m - 1] & (0x8000 >> (k - 1)))) return false;
      return true;
    };
    auto longest_set = [&] {
      for (auto [m, k] : c.contacts)
        if (on_longest(m) && !(S88bus[m - 1] & (0x8000 >> (k - 1)))) return false;
      return true;
    };
    steps(scan * c.debounce);
    EXPECT_TRUE(longest_clear());
    steps(scan);
    EXPECT_TRUE(all_set());
    int set_bits = 0;
    for (int m = 0; m < S88_WORDS; ++m) set_bits += __builtin_popcount(S88bus[m]);
    EXPECT_EQ(set_bits, static_cast<int>(c.contacts.size()));

    // Opened again. The latch holds each contact for one more load, so the longest chain
    // reads it closed once more before the count runs down.
    for (auto [m, k] : c.contacts) pc::s88_set_contact(m, k, false);
    steps(scan * (c.debounce + 1));
    EXPECT_TRUE(longest_set());
    steps(scan);
    for (int m = 0; m < S88_WORDS; ++m) EXPECT_EQ(S88bus[m], 0) << "module " << m + 1;
  }
}

TEST(S88RoundTrip, AShortClosureBetweenTwoLoadsIsSeenOnce) {
  start_layout(1, 0, 0);
  steps(16);  // loaded and reset
  pc::s88_set_contact(1, 4, true);
  pc::s88_set_contact(1, 4, false);
  steps(16);  // shifts out what was loaded before; its last step loads the latch
  EXPECT_EQ(S88bus[0], 0);
  steps(16);
  EXPECT_EQ(S88bus[0], 0x1000);
  steps(16);
  EXPECT_EQ(S88bus[0], 0);
}

}  // namespace
