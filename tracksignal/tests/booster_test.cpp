// The booster port: opening, the frame table, the modem-control values and the short-circuit
// line, read back through the UART's registers and the virtual booster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/uart.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/booster.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;

// The divisor and line control the UART holds now, read back through the divisor latch.
struct Frame {
  int divisor;
  int lcr;
};
Frame uart_frame() {
  uint8_t lcr = inportb(kCom1 + 3);
  outportb(kCom1 + 3, lcr | 0x80);
  int divisor = inportb(kCom1) | inportb(kCom1 + 1) << 8;
  outportb(kCom1 + 3, lcr);
  return {divisor, lcr};
}

TEST(Booster, OpeningSetsTheDccFrameAndTheProgrammingTrackValue) {
  pc::reset_for_test();
  EXPECT_EQ(init_Booster_COM(1), kCom1);
  EXPECT_EQ(BoosterPort, kCom1);
  Frame f = uart_frame();
  EXPECT_EQ(f.divisor, 7);
  EXPECT_EQ(f.lcr, 0x03);
  EXPECT_EQ(inportb(kCom1 + 1), 0x0D);  // interrupt enable
  EXPECT_EQ(inportb(kCom1 + 4), 0x0B);  // DTR, RTS, OUT2
  EXPECT_TRUE(pc::booster_powered(1));
  EXPECT_TRUE(pc::booster_programming(1));
}

// The programs that power the track only where they switch it on open the port with the
// booster off: DTR is never raised, not even for a moment (the modem log has every change).
TEST(Booster, OpeningWithTheBoosterOffNeverPowersIt) {
  pc::reset_for_test();
  PRG = 1;
  online = 1;
  EXPECT_EQ(init_Booster_COM_Off(1), kCom1);
  EXPECT_EQ(BoosterPort, kCom1);
  Frame f = uart_frame();
  EXPECT_EQ(f.divisor, 7);
  EXPECT_EQ(f.lcr, 0x03);
  EXPECT_EQ(inportb(kCom1 + 1), 0x0D);
  EXPECT_EQ(inportb(kCom1 + 4), 0x08);  // OUT2 only
  EXPECT_EQ(ONLINE(), 0);
  EXPECT_EQ(PRG, 0);
  EXPECT_FALSE(pc::booster_powered(1));
  for (const pc::UartModemEvent& e : pc::com_uart(1)->modem_log)
    EXPECT_FALSE(e.output && e.line == pc::MCR_DTR && e.level) << e.t;
}

TEST(BoosterDeathTest, APortTheBiosDoesNotListIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pc::reset_for_test();  // COM3 is none: BIOS word 0
        init_Booster_COM(3);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        pc::reset_for_test();
        init_Booster_COM(0);
      },
      testing::ExitedWithCode(1), "");
}

struct FrameCase {
  const char* mode;
  int divisor;
  int lcr;
};

TEST(Booster, FrameTable) {
  const FrameCase cases[] = {
      {"N ", 7, 0x03},  {"N* ", 7, 0x03}, {"N1 ", 7, 0x03}, {"N3", 7, 0x03},  {"NB-", 7, 0x03},
      {"N1+", 6, 0x03}, {"N*+", 6, 0x03}, {"NF+", 6, 0x03}, {"MO ", 3, 0x01}, {"MN ", 3, 0x01},
      {"M5 ", 3, 0x01}, {"MX ", 3, 0x01}, {"MO+", 3, 0x01}, {"MN-", 3, 0x01}, {"M5+", 3, 0x01},
      {"MF-", 3, 0x01}, {"ME-", 3, 0x01}, {"M*-", 3, 0x01}, {"MF ", 1, 0x1F}, {"ME ", 1, 0x1F},
      {"M* ", 1, 0x1F}, {"MF+", 1, 0x1F}, {"MA ", 1, 0x1F}, {"M", 1, 0x1F},
  };
  pc::reset_for_test();
  init_Booster_COM(1);
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(std::string("mode \"") + c.mode + "\"");
    baud_Booster_COM(c.mode);
    EXPECT_EQ(act_DLAB, c.divisor);
    EXPECT_EQ(act_LCR, c.lcr);
    Frame f = uart_frame();
    EXPECT_EQ(f.divisor, c.divisor);
    EXPECT_EQ(f.lcr, c.lcr);
  }
}

TEST(BoosterDeathTest, AModeOfAnotherProtocolIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* mode : {"X1 ", "n1 ", ""}) {
    EXPECT_EXIT(
        {
          pc::reset_for_test();
          init_Booster_COM(1);
          baud_Booster_COM(mode);
        },
        testing::ExitedWithCode(1), "")
        << mode;
  }
}

struct ModemStep {
  const char* what;
  void (*op)();
  int mcr;
  int on;
  int prg;
  bool powered;
  bool programming;
};

TEST(Booster, ModemControlFollowsPowerAndProgrammingTrack) {
  const ModemStep steps[] = {
      {"on", B_online, 0x09, 1, 0, true, false},
      {"off", B_offline, 0x08, 0, 0, false, false},
      {"programming track", PRG_on, 0x0B, 1, 1, true, true},
      {"on keeps the programming track", B_online, 0x0B, 1, 1, true, true},
      {"off clears it", B_offline, 0x08, 0, 0, false, false},
      {"so on is the main track", B_online, 0x09, 1, 0, true, false},
  };
  pc::reset_for_test();
  init_Booster_COM(1);
  for (const ModemStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.op();
    EXPECT_EQ(inportb(kCom1 + 4), s.mcr);
    EXPECT_EQ(ONLINE(), s.on);
    EXPECT_EQ(PRG, s.prg);
    EXPECT_EQ(pc::booster_powered(1), s.powered);
    EXPECT_EQ(pc::booster_programming(1), s.programming);
  }
}

TEST(Booster, ShortCircuitShowsWhilePowered) {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  EXPECT_EQ(B_status(), 0);
  pc::set_short_circuit(true);
  EXPECT_NE(B_status(), 0);
  B_offline();
  EXPECT_EQ(B_status(), 0);
  pc::set_short_circuit(false);
  B_online();
  EXPECT_EQ(B_status(), 0);
}

TEST(Booster, WritesWaitForTheHoldingRegister) {
  pc::reset_for_test();
  init_Booster_COM(1);
  baud_Booster_COM("N1 ");
  pc::Time t0 = pc::now();
  for (int i = 0; i < 11; ++i) put_Booster_COM(0x55);
  // The eleventh character can enter the holding register only when the first nine have
  // left it and the tenth shifts: nine whole characters of 10 bits at 16457 baud.
  EXPECT_GE(pc::now() - t0, 9 * 10 * 7 * pc::kNsPerS / 115200);
}

const uint8_t kIdle[] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x4D, 0x55,
                         0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0x54, 0x55, 0x53};

// A program's end switches the booster off once the last character has left the line: the
// packet written just before reaches the track whole and powered, and DTR falls after its end
// bit.
TEST(Booster, OffWhenSentLetsThePacketOnTheLineGoOutWhole) {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  baud_Booster_COM("N  ");
  for (uint8_t c : kIdle) put_Booster_COM(c);
  B_offline_When_Sent();
  EXPECT_EQ(inportb(kCom1 + 4), 0x08);
  EXPECT_EQ(ONLINE(), 0);
  EXPECT_FALSE(pc::booster_powered(1));
  pc::advance(5 * pc::kNsPerMs);
  const std::vector<pc::TrackPacket>& p = pc::track_packets();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].violation, "");
  EXPECT_EQ(p[0].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
  EXPECT_TRUE(p[0].powered);
  pc::Time off = 0;
  for (const pc::UartModemEvent& e : pc::com_uart(1)->modem_log)
    if (e.output && e.line == pc::MCR_DTR && !e.level) off = e.t;
  EXPECT_GE(off, p[0].end);
}

// With no wait between the packets (no parallel port: the S88 timer takes no time), a frame
// change still waits for the last character to leave the line: no character changes its frame
// while it shifts, and each packet decodes.
TEST(Booster, AFrameChangeWaitsForTheLastCharacterToLeave) {
  pc::reset_for_test();
  init_Booster_COM(1);
  B_online();
  for (const char* mode : {"N  ", "MN ", "N  ", "MF ", "N1+"}) {
    baud_Booster_COM(mode);
    for (uint8_t c : kIdle) put_Booster_COM(c);
  }
  baud_Booster_COM("N  ");
  EXPECT_TRUE(pc::com_uart(1)->frame_log.empty());
}

}  // namespace
