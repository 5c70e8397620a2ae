// The tools' booster port: the fixed packets, the translator's limits, the frame setting, the
// port choice, the modem-control values, the counted stream, the idle packet and the waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/shutdown.h"
#include "pc/uart.h"
#include "tools/common/tests/tool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tool_test::fresh;

Bytes bytes_of(const uint8_t* p, int n) { return Bytes(p, p + n); }

Bytes repeat(uint8_t b, int n) { return Bytes(static_cast<size_t>(n), b); }

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ToolPort, TheFixedPacketsByteForByte) {
  fresh(TOOL_PROG);
  EXPECT_EQ(sm_init(), 17);
  EXPECT_EQ(SM_Oke, 1);
  EXPECT_EQ(bytes_of(Reset_Stream, ResetOke), cat({repeat(0x55, 6), {0xCD}, repeat(0xCC, 12), {0x4C}}));
  EXPECT_EQ(bytes_of(Idle_Stream, IdleOke),
            cat({repeat(0x55, 6), {0x4D, 0x55, 0xCD}, repeat(0xCC, 4), {0x54, 0x55, 0x55}}));
  EXPECT_EQ(bytes_of(Page_Stream, PageOke),
            cat({repeat(0x55, 6), {0xCD, 0x54, 0x1D, 0xC7}, repeat(0xCC, 3), {0x9A, 0x54, 0xCD, 0x54}}));
  EXPECT_EQ(Reset_Stream[ResetOke], 0);  // zero-terminated for send_stream
}

TEST(ToolPort, TheTranslatorTakesAt199Characters) {
  std::string bits(199, '1');
  bits.replace(150, 10, "0000000000");
  uint8_t a[TOOL_CHARS], b[TOOL_CHARS];
  int16_t na = translateBitstream2Packetstream_(bits.c_str(), a, TOOL_BITS, TOOL_CHARS);
  std::string longer = bits + std::string(60, '0');
  int16_t nb = translateBitstream2Packetstream_(longer.c_str(), b, TOOL_BITS, TOOL_CHARS);
  EXPECT_EQ(bytes_of(a, na), bytes_of(b, nb));
  EXPECT_GT(na, PACKETSTREAM_SIZE);  // past the main program's 40
  // the main program's limits cut the same string at 99 characters and 40 bytes
  uint8_t c[PACKETSTREAM_SIZE];
  EXPECT_LE(translateBitstream2Packetstream_(longer.c_str(), c, BITSTREAM_BITS, PACKETSTREAM_SIZE),
            PACKETSTREAM_SIZE);
}

// The divisor and line control the UART holds now.
std::pair<int, int> uart_frame(uint16_t base) {
  uint8_t lcr = inportb(base + 3);
  outportb(base + 3, lcr | 0x80);
  int divisor = inportb(base) | inportb(base + 1) << 8;
  outportb(base + 3, lcr);
  return {divisor, lcr};
}

TEST(ToolPort, BInitFrames) {
  struct Case {
    const char* mode;
    int divisor, lcr;
  } cases[] = {{"N1 ", 7, 0x03}, {"NB+", 6, 0x03}, {"N3-", 7, 0x03}, {"MF-", 3, 0x01},
               {"MO ", 3, 0x01}, {"MA ", 1, 0x1F}, {"ME+", 1, 0x1F}};
  fresh(TOOL_PROG);
  for (const Case& c : cases) {
    B_Init(c.mode);
    EXPECT_EQ(uart_frame(0x3F8), std::make_pair(c.divisor, c.lcr)) << c.mode;
  }
  // it waits for the holding register only: the character before is still on the line
  B_Init("N1 ");
  B_putch(0x55);
  B_Init("NB+");
  EXPECT_EQ(inportb(0x3F8 + 5) & 0x40, 0);
}

// What the fatal end leaves: the exit code after the shutdown, and the modem control then.
void report_mcr(int code) {
  std::fprintf(stderr, "MCR %02x\n", inportb(0x3F8 + 4));
  std::fflush(stderr);
  std::_Exit(code);
}

TEST(ToolPortDeathTest, BInitOfAnUnknownModeEndsWithTheBoosterOff) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fresh(TOOL_PROG);
        pc::set_exit_hook(report_mcr);
        PRG_on();
        B_Init("XA ");
      },
      testing::ExitedWithCode(1), "Error : B_init\\(XA \\)\nMCR 00");
}

TEST(ToolPort, TheBoosterPortFromSpxSpec) {
  struct Case {
    const char* line2;
    int16_t base;
  } cases[] = {
      {" 31:0 0 1.0 2.0 1000 0 500 3 2 9999 0 10", 0x3E8},
      {" 31:0 0 1.0 2.0 1000 0 500 2 1 9999 0 10", 0x2F8},
      {" 31:0 0 1.0 2.0 1000 0 500 4 2 9999 0 10", 0x2E8},
      {" 31:0 0 1.0 2.0 1000 0 500 5 2 9999 0 10", 0x3F8},
      {nullptr, 0x3F8},  // no file
  };
  for (const Case& c : cases) {
    fresh(TOOL_PROG);
    std::remove("spx-spec.tmp");
    if (c.line2) {
      FILE* f = std::fopen("spx-spec.tmp", "w");
      std::fprintf(f, "v8.0.g \n%s\n", c.line2);
      std::fclose(f);
    }
    com_Booster = 0;
    EXPECT_EQ(Booster_From_Spec(), c.base) << (c.line2 ? c.line2 : "none");
    EXPECT_EQ(BoosterPort, c.base);  // one variable under two names
  }
  std::remove("spx-spec.tmp");
}

TEST(ToolPort, ModemControlValues) {
  fresh(TOOL_PROG);
  pc::Uart* u = pc::com_uart(1);
  struct Step {
    void (*call)();
    uint8_t mcr;
  } steps[] = {{PRG_on, 0x03}, {PRG_off, 0x00}, {B_online, 0x01}, {PRG_on, 0x03},
               {B_online, 0x01}, {B_offline, 0x00}};
  for (const Step& s : steps) {
    s.call();
    EXPECT_EQ(inportb(0x3F8 + 4), s.mcr);
    // the lines as the modem log has them: DTR, RTS and OUT2 (never on: no interrupt)
    uint8_t lines = 0;
    for (const pc::UartModemEvent& e : u->modem_log)
      if (e.output) lines = static_cast<uint8_t>(e.level ? lines | e.line : lines & ~e.line);
    EXPECT_EQ(lines, s.mcr);
  }
  EXPECT_FALSE(pc::booster_powered(1));
}

TEST(ToolPort, TheCountedStreamWithoutACircuit) {
  // no circuit: RI is inactive at every sample, so five bytes are an acknowledge
  fresh(TOOL_PROG);
  pc::track_set_ack_circuit(false);
  EXPECT_EQ(ACK_Circuit(), 0);
  const uint8_t four[] = {0x55, 0x55, 0x55, 0x55, 0};
  const uint8_t five[] = {0x55, 0x55, 0x55, 0x55, 0x55, 0};
  EXPECT_EQ(send_stream(four, 1), 0);
  EXPECT_EQ(ACKcnt, 4);
  EXPECT_EQ(send_stream(five, 1), 1);
  EXPECT_EQ(ACKcnt, 5);
  EXPECT_EQ(send_stream(four, 0), 0);
  EXPECT_EQ(ACKcnt, 5);  // not counted: left as it was
  // with the circuit RI is active at rest: nothing counted
  pc::track_set_ack_circuit(true);
  EXPECT_EQ(ACK_Circuit(), 1);
  EXPECT_EQ(send_stream(five, 1), 0);
  EXPECT_EQ(ACKcnt, 0);
}

TEST(ToolPort, IdlePacketsAndTheirFrame) {
  fresh(TOOL_PROG);
  B_Init("MA ");
  DCC_Idle();
  EXPECT_EQ(uart_frame(0x3F8), std::make_pair(7, 0x03));
  DCC_Idle();
  pc::advance(5 * pc::kNsPerMs);  // the last character leaves the line
  std::vector<Bytes> expect(2, Bytes{0xFF, 0x00});
  EXPECT_EQ(tool_test::dcc_packets(), expect);
  // an editor's idle drives nothing: 50 ms
  fresh(TOOL_WISS);
  pc::Time t0 = pc::now();
  DCC_Idle();
  EXPECT_EQ(pc::now() - t0, 50 * pc::kNsPerMs);
  EXPECT_TRUE(tool_test::dcc_packets().empty());
}

TEST(ToolPort, HWacht) {
  // 0 ms: nothing sent, no colour set
  fresh(TOOL_PROG);
  textattr(0x47);
  H_Wacht(0);
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.attribute, 0x47);
  EXPECT_TRUE(tool_test::dcc_packets().empty());

  // A: idle packets for the time, then a cyan background; a waiting key ends it unread
  H_Wacht(200);
  EXPECT_NEAR(static_cast<double>(pc::now()) / pc::kNsPerMs, 200.0, 60.0);
  EXPECT_GT(tool_test::dcc_packets().size(), 10u);
  gettextinfo(&ti);
  EXPECT_EQ(ti.attribute >> 4 & 7, CYAN);
  tool_test::type("k");
  pc::Time t0 = pc::now();
  H_Wacht(500);
  EXPECT_LT(pc::now() - t0, pc::kNsPerMs);
  EXPECT_EQ(pc::keys_waiting(), 1);

  // C: loc's slots while LokProg is 1
  fresh(TOOL_POM);
  std::memcpy(loc.type, "N1 ", 4);
  loc.address = 3;
  loc.dir = 1;
  loc.speed = 10;
  loc.send_group[0] = 1;
  comp_nmra_f4b7s28();
  LokProg = 1;
  B_Init("N1 ");  // the wait keeps the caller's frame
  pc::track_clear();
  H_Wacht(100);
  auto packets = tool_test::dcc_packets();
  ASSERT_GT(packets.size(), 4u);
  EXPECT_EQ(packets[0], (Bytes{0x03, 0x66}));  // step 10: 0110 0110
  EXPECT_EQ(packets[1], (Bytes{0x03, 0x80}));
  LokProg = 0;
  pc::track_clear();
  H_Wacht(100);
  packets = tool_test::dcc_packets();
  ASSERT_GT(packets.size(), 4u);
  EXPECT_EQ(packets.back(), (Bytes{0xFF, 0x00}));  // the first may be a slot still on the line

  // B: one step of the typing animation on the window's last row
  fresh(TOOL_ACK);
  MenuWindow(2, 18, 70, 1, 3, "");
  std::strcpy(tekst, "ACK test");
  Loop = 3;
  H_Wacht(20);
  EXPECT_EQ(Loop, 4);
  EXPECT_EQ(tool_test::text(20, 12, 13), "t\xDB");  // tekst[4] at column 4 + 3, then 219
  EXPECT_EQ(tool_test::background(12, 20), BLUE);
  EXPECT_EQ(tool_test::background(13, 20), CYAN);
}

}  // namespace
