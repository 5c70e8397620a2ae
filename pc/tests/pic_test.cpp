/*
 * Drives the emulated interrupt controller through its ports and checks when handlers run and what
 * state they see. The handlers for vectors 0x0B (IRQ3) and 0x0C (IRQ4) append to g_calls. A test
 * opens a line in the mask, raises it, then makes a port access at which a pending request is
 * taken. The fixture resets machine, recording and vectors, since g_calls and g_send_eoi outlive a
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/pic.h"

namespace {

struct Call {
  int vector;
  bool if_flag;
  uint8_t isr;
};
std::vector<Call> g_calls;
// When false the handler leaves its in-service bit set, which holds back equal and lower
// priorities.
bool g_send_eoi = true;

void record(int vector) {
  // Recorded before the end of interrupt goes out, so isr still shows the line being served: 0x10
  // for IRQ4.
  g_calls.push_back({vector, pc::cpu_interrupts_enabled(), pc::pic_isr()});
  if (g_send_eoi) outportb(0x20, 0x20);
}
void isr_0b() { record(0x0B); }
void isr_0c() { record(0x0C); }

class Pic : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_for_test();
    g_calls.clear();
    g_send_eoi = true;
    setvect(0x0B, isr_0b);
    setvect(0x0C, isr_0c);
  }
  static void unmask(int irq) {
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~(1u << irq)));
  }
  // The request stays latched after the line drops; the drop lets the next rise count as a new
  // edge.
  static void pulse(int irq) {
    pc::pic_set_irq(irq, true);
    pc::pic_set_irq(irq, false);
  }
};

TEST_F(Pic, BootMaskHoldsTheSerialLinesUntilTheProgramOpensThem) {
  // 0xB8 has bits 3, 4, 5 and 7 set, so IRQ3 and IRQ4 start masked.
  EXPECT_EQ(inportb(0x21), 0xB8);
  pc::pic_set_irq(4, true);
  inportb(0x300);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(pc::pic_irr(), 0x10);
  unmask(4);  // the write itself is an entry point, the next access delivers
  inportb(0x300);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].vector, 0x0C);
  EXPECT_FALSE(g_calls[0].if_flag);
  EXPECT_EQ(g_calls[0].isr, 0x10);
  EXPECT_TRUE(pc::cpu_interrupts_enabled());
  EXPECT_EQ(pc::pic_isr(), 0);
}

TEST_F(Pic, EdgeTriggeredALineHeldHighRequestsOnce) {
  unmask(3);
  pc::pic_set_irq(3, true);
  inportb(0x300);
  inportb(0x300);
  pc::pic_set_irq(3, true);  // still high: no new edge
  inportb(0x300);
  EXPECT_EQ(g_calls.size(), 1u);
  // The line is already high here, so only the fall matters: it makes the next rise the second
  // request.
  pulse(3);
  pc::pic_set_irq(3, true);
  inportb(0x300);
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Pic, NothingOfEqualOrLowerPriorityRunsBeforeTheEndOfInterrupt) {
  unmask(3);
  unmask(4);
  g_send_eoi = false;
  pulse(4);
  inportb(0x300);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(pc::pic_isr(), 0x10);
  pulse(4);  // latched, waits for the end of interrupt
  inportb(0x300);
  EXPECT_EQ(g_calls.size(), 1u);
  pulse(3);  // higher priority gets through
  inportb(0x300);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].vector, 0x0B);
  outportb(0x20, 0x20);  // non-specific: ends IRQ3 first
  EXPECT_EQ(pc::pic_isr(), 0x10);
  outportb(0x20, 0x64);  // specific end of IRQ4
  inportb(0x300);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[2].vector, 0x0C);
}

TEST_F(Pic, DisableHoldsRequestsAndEnableTakesThemAtOnce) {
  unmask(4);
  disable();
  pulse(4);
  inportb(0x300);
  delay(5);
  EXPECT_TRUE(g_calls.empty());
  enable();
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Pic, Ocw3SelectsWhichRequestRegisterPort20Reads) {
  unmask(4);
  g_send_eoi = false;
  pc::pic_set_irq(3, true);  // masked: stays requested
  pulse(4);
  inportb(0x300);
  outportb(0x20, 0x0A);
  EXPECT_EQ(inportb(0x20), 0x08);
  outportb(0x20, 0x0B);
  EXPECT_EQ(inportb(0x20), 0x10);
}

TEST_F(Pic, VectorsStartAtTheBiosHandlerWhichEndsTheInterrupt) {
  // The second reset puts back the vectors that SetUp replaced.
  pc::reset_for_test();
  InterruptHandler bios = getvect(0x0C);
  ASSERT_NE(bios, nullptr);
  unmask(4);
  pulse(4);
  inportb(0x300);
  EXPECT_EQ(pc::pic_delivered(4), 1u);
  EXPECT_EQ(pc::pic_isr(), 0);
  setvect(0x0C, isr_0c);
  EXPECT_EQ(getvect(0x0C), &isr_0c);
  setvect(0x0C, bios);
  EXPECT_EQ(getvect(0x0C), bios);
}

}  // namespace
