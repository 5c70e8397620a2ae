// The game port: the one-shot law as a program measures it (reads counted after the write),
// buttons active low, and the script inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pc/dos.h"
#include "pc/gameport.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// What a program does: fire, then count reads until the axis bit falls (0: not within 999).
int measure(int bit, uint8_t* last = nullptr) {
  // The write starts the timers of the four axes together; a bit reads 1 until its own timer runs
  // out.
  outportb(0x201, 0);
  int count = 0;
  uint8_t v = 0;
  for (int i = 0; i < 999; ++i) {
    v = inportb(0x201);
    // Keeps the first read that finds the bit low. The loop still runs to its end, which at 1 us a
    // read outlasts the longest timer, about 917 us, so the next measurement starts with the
    // timers at rest.
    if (count == 0 && !(v & (1 << bit))) count = i;
  }
  if (last) *last = v;
  return count;
}

TEST(GamePort, AxisCountGrowsWithThePositionAndRepeats) {
  pc::reset_for_test();
  struct Row {
    int position;
    // Read number i comes i + 1 us after the write. Position 1 lasts 27.7 us, so read 27, at 28
    // us, is the first to see the bit low.
    int count;  // reads: the first read after t(p) = 24.2 us + 3.5 us * p, at 1 us a read
  } rows[] = {{0, 24}, {1, 27}, {2, 31}, {100, 374}, {200, 724}, {255, 916}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    // Bit a belongs to joystick a / 2 + 1 and axis a % 2: bit 3 is the second joystick's y.
    for (int a = 0; a < 4; ++a) pc::joy_set_axis(a / 2 + 1, a % 2, r.position);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(measure(a), r.count) << "axis " << a;
    EXPECT_EQ(measure(0), r.count) << "again";
    pc::advance(123456);  // any moment: the count is measured from the write
    EXPECT_EQ(measure(0), r.count) << "later";
  }
}

TEST(GamePort, EachAxisHasItsOwnPosition) {
  pc::reset_for_test();
  pc::joy_set_axis(1, 0, 10);
  pc::joy_set_axis(1, 1, 20);
  pc::joy_set_axis(2, 0, 30);
  pc::joy_set_axis(2, 1, 40);
  // The machine's table counts joysticks from 0, while joy_set_axis counts them from 1.
  EXPECT_EQ(pc::machine()->joy_axis[1][0], 30);
  int c[4];
  for (int a = 0; a < 4; ++a) c[a] = measure(a);
  EXPECT_LT(c[0], c[1]);
  EXPECT_LT(c[1], c[2]);
  EXPECT_LT(c[2], c[3]);
  EXPECT_EQ(c[3] - c[0], 105);  // 30 steps of 3.5 us
  // An unknown joystick or axis is refused with false.
  EXPECT_FALSE(pc::joy_set_axis(3, 0, 1));
  EXPECT_FALSE(pc::joy_set_axis(1, 2, 1));
  EXPECT_EQ(pc::joy_axis(1, 0), 10);
}

TEST(GamePort, AxisBitsReadZeroBeforeTheFirstWrite) {
  pc::reset_for_test();
  EXPECT_EQ(inportb(0x201) & 0x0F, 0);
}

TEST(GamePort, ButtonsPullTheirBitLow) {
  pc::reset_for_test();
  EXPECT_EQ(inportb(0x201) & 0xF0, 0xF0);
  struct Row {
    int joystick, button, bit;
  } rows[] = {{1, 1, 4}, {1, 2, 5}, {2, 1, 6}, {2, 2, 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bit);
    ASSERT_TRUE(pc::joy_set_button(r.joystick, r.button, true));
    // The mask leaves out the axis bits. For joystick 2, button 1 the bit is 6, so 0xF0 becomes
    // 0xB0.
    EXPECT_EQ(inportb(0x201) & 0xF0, 0xF0 & ~(1 << r.bit));
    EXPECT_TRUE(pc::joy_button(r.joystick, r.button));
    pc::joy_set_button(r.joystick, r.button, false);
    EXPECT_EQ(inportb(0x201) & 0xF0, 0xF0);
  }
  EXPECT_FALSE(pc::joy_set_button(1, 3, true));
}

std::string script_file(const std::string& text) {
  // mkstemp rewrites the X's in place, so this must be a writable array. It also creates the file,
  // which is then reopened by name; the caller removes it.
  char tmpl[] = "/tmp/spx-script-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  std::ofstream(tmpl) << text;
  return tmpl;
}

TEST(GamePort, ScriptMovesTheSticksAndPressesTheButtons) {
  std::string path = script_file(
      "10 joy 1 x 200\n"
      "20 joy 2 y 7\n"
      "30 button 2 1 on\n"
      "40 button 2 1 off\n");
  pc::reset_for_test("SPX_SCRIPT=" + path);
  // Moves the clock first and then enters the emulation, so that script lines due by that time
  // take effect.
  auto until = [](int ms) {
    pc::advance_to(static_cast<pc::Time>(ms) * pc::kNsPerMs);
    pc::entry();
  };
  until(9);
  EXPECT_EQ(pc::joy_axis(1, 0), 0);
  until(10);
  EXPECT_EQ(pc::joy_axis(1, 0), 200);
  until(20);
  EXPECT_EQ(pc::joy_axis(2, 1), 7);
  until(30);
  EXPECT_TRUE(pc::joy_button(2, 1));
  EXPECT_EQ(inportb(0x201) & 0x40, 0);
  until(40);
  EXPECT_FALSE(pc::joy_button(2, 1));
  std::remove(path.c_str());
}

TEST(GamePort, BadScriptLinesStopTheStart) {
  // Each line breaks one rule: joystick, axis name, range (255 is the highest position), missing
  // position, button, state, joystick 0.
  const char* lines[] = {"10 joy 3 x 5\n",   "10 joy 1 z 5\n",     "10 joy 1 x 256\n",
                         "10 joy 1 x\n",     "10 button 1 3 on\n", "10 button 1 1 up\n",
                         "10 button 0 1 on\n"};
  for (const char* l : lines) {
    SCOPED_TRACE(l);
    std::string path = script_file(l);
    // The start fails in a child process, so the script file is still there for this process to
    // remove.
    EXPECT_EXIT(
        {
          pc::reset_for_test("SPX_SCRIPT=" + path);
          pc::entry();
        },
        ::testing::ExitedWithCode(2), "expected");
    std::remove(path.c_str());
  }
}

}  // namespace
