/*
 * Checks how port accesses, delays and spins move virtual time, each test resetting first so that
 * its counts start at zero.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/pc.h"

namespace {

TEST(Clock, PortAccessCostsABusCycleAndUnmappedPortsReadFF) {
  pc::reset_for_test();
  EXPECT_EQ(pc::now(), 0u);
  EXPECT_EQ(inportb(0x300), 0xFF);
  outportb(0x300, 0x12);
  EXPECT_EQ(inportb(0x300), 0xFF);
  // Two reads and one write make three cycles.
  EXPECT_EQ(pc::now(), 3 * pc::kBusCycleNs);
}

TEST(Clock, BiosTickFollowsVirtualTime) {
  pc::reset_for_test();
  EXPECT_EQ(biosclock(), 0);
  pc::advance_to(10 * pc::kNsPerS);
  // 10 s at 18.2065 ticks per second
  EXPECT_EQ(biosclock(), 182);
  delay(1000);
  // 11 s in all: 11 * 18.2065 = 200.27, counted as 200.
  EXPECT_EQ(biosclock(), 200);
}

TEST(Clock, SpinCostsItsFixedTimePerIteration) {
  pc::reset_for_test();
  pc::spin(4000);
  EXPECT_EQ(pc::now(), 4000 * pc::kSpinNs);
  // A count of zero or below adds no time.
  pc::spin(0);
  pc::spin(-5);
  EXPECT_EQ(pc::now(), 4000 * pc::kSpinNs);
}

}  // namespace
