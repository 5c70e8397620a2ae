#include <gtest/gtest.h>

#include <vector>

#include "pc/dos.h"
#include "pc/lpt.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t kData = pc::kLpt1Base;
constexpr uint16_t kStatus = pc::kLpt1Base + 1;
constexpr uint16_t kControl = pc::kLpt1Base + 2;

// The data lines as the program sees them: primary (S7 inverted) and secondary (S5).
bool primary() { return !(inportb(kStatus) & pc::LPT_SR_BUSY); }
bool secondary() { return inportb(kStatus) & pc::LPT_SR_PE; }

// LOAD with a rising CLOCK, then RESET, as at the start of a chain.
void load(uint8_t load_bits, uint8_t reset_bits) {
  outportb(kData, static_cast<uint8_t>(0x01 | load_bits));
  outportb(kData, static_cast<uint8_t>(0x81 | load_bits));
  outportb(kData, static_cast<uint8_t>(0x01 | reset_bits));
  outportb(kData, 0x01);
}

void clock() {
  outportb(kData, 0x81);
  outportb(kData, 0x01);
}

// The primary chain's contacts as shifted out after one load, contact 1 of module 1 first.
std::vector<bool> read_primary(int contacts) {
  std::vector<bool> out;
  load(pc::S88_LOAD1, pc::S88_RESET1);
  for (int i = 0; i < contacts; ++i) {
    out.push_back(primary());
    clock();
  }
  return out;
}

TEST(Lpt, RegistersAtTheBiosBase) {
  pc::reset_for_test();
  EXPECT_EQ(peek(0x40, 8), 0x378);
  outportb(kData, 0x5A);
  EXPECT_EQ(inportb(kData), 0x5A);
  outportb(kControl, 0x00);
  EXPECT_EQ(inportb(kControl), 0xE0);
  // nothing loaded: both data lines open
  EXPECT_EQ(inportb(kStatus), pc::LPT_SR_IDLE | pc::LPT_SR_BUSY);
}

TEST(Lpt, NoneLeavesTheBiosWordZeroAndThePortsUnmapped) {
  pc::reset_for_test("SPX_LPT1=none");
  EXPECT_EQ(peek(0x40, 8), 0);
  outportb(kData, 0x01);
  EXPECT_EQ(inportb(kData), 0xFF);
  EXPECT_EQ(inportb(kStatus), 0xFF);
}

TEST(Lpt, ModuleCountsComeFromTheSettings) {
  pc::reset_for_test("SPX_S88_MODULES=3;SPX_S88_MODULES2=2");
  EXPECT_EQ(pc::machine()->s88_modules[0], 3);
  EXPECT_EQ(pc::machine()->s88_modules[1], 2);
  // modules are numbered over both chains; module 6 does not exist
  EXPECT_TRUE(pc::s88_set_contact(4, 16, true));
  EXPECT_EQ(pc::machine()->s88_contacts[1][0], 0x0001);
  EXPECT_TRUE(pc::s88_contact(4, 16));
  EXPECT_FALSE(pc::s88_set_contact(6, 1, true));
  EXPECT_FALSE(pc::s88_set_contact(1, 17, true));
  EXPECT_FALSE(pc::s88_set_contact(0, 1, true));
}

TEST(LptDeathTest, AModuleCountOutOfRangeStopsTheStart) {
  EXPECT_EXIT(pc::reset_for_test("SPX_S88_MODULES=40"), testing::ExitedWithCode(2),
              "SPX_S88_MODULES=40");
  EXPECT_EXIT(pc::reset_for_test("SPX_S88_MODULES2=1.5"), testing::ExitedWithCode(2),
              "SPX_S88_MODULES2=1.5");
}

TEST(Lpt, LoadPutsContactOneOfModuleOneOnTheDataLineAndClockShifts) {
  pc::reset_for_test("SPX_S88_MODULES=2");
  pc::s88_set_contact(1, 1, true);
  pc::s88_set_contact(1, 3, true);
  pc::s88_set_contact(2, 16, true);
  std::vector<bool> got = read_primary(34);
  std::vector<bool> want(34, false);
  want[0] = want[2] = want[31] = true;  // past contact 32 the far end shifts in open
  EXPECT_EQ(got, want);
}

TEST(Lpt, TheLatchHoldsAContactThatClosedSinceTheLastReset) {
  pc::reset_for_test("SPX_S88_MODULES=1");
  read_primary(16);                   // reset after load: latches follow the contacts
  pc::s88_set_contact(1, 5, true);    // a wheel passes between two scans
  pc::s88_set_contact(1, 5, false);
  EXPECT_TRUE(read_primary(16)[4]);
  EXPECT_FALSE(read_primary(16)[4]);  // that load's reset cleared it
  pc::s88_set_contact(1, 5, true);    // held closed: seen at every load
  EXPECT_TRUE(read_primary(16)[4]);
  EXPECT_TRUE(read_primary(16)[4]);
}

TEST(Lpt, ChainsHaveTheirOwnLoadAndResetAndShareTheClock) {
  pc::reset_for_test("SPX_S88_MODULES=1;SPX_S88_MODULES2=1");
  pc::s88_set_contact(1, 2, true);   // primary, contact 2
  pc::s88_set_contact(2, 1, true);   // secondary, contact 1
  load(pc::S88_LOAD2, pc::S88_RESET2);  // only the secondary loads
  EXPECT_TRUE(secondary());
  EXPECT_FALSE(primary());
  load(pc::S88_LOAD1, pc::S88_RESET1);  // the primary loads, the secondary shifts once
  EXPECT_FALSE(primary());
  EXPECT_FALSE(secondary());
  clock();
  EXPECT_TRUE(primary());
  EXPECT_FALSE(secondary());
  load(pc::S88_LOAD1 | pc::S88_LOAD2, pc::S88_RESET1 | pc::S88_RESET2);
  EXPECT_FALSE(primary());
  EXPECT_TRUE(secondary());
}

TEST(Lpt, OnlyARisingClockActs) {
  pc::reset_for_test("SPX_S88_MODULES=1");
  pc::s88_set_contact(1, 2, true);
  load(pc::S88_LOAD1, 0);
  outportb(kData, 0x81);
  outportb(kData, 0x81);  // CLOCK held high: no second shift
  EXPECT_TRUE(primary());
}

}  // namespace
