// The host's line in scripts and in the trace: bytes and breaks at virtual times.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/uart.h"

namespace {

std::string temp_file(const std::string& text) {
  char tmpl[] = "/tmp/spx-host-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  std::ofstream(tmpl) << text;
  return tmpl;
}

std::vector<uint16_t> g_got;  // data bytes, and 0x100 | LSR for an error

void isr() {
  for (;;) {
    uint8_t iir = inportb(0x2FA);
    if (iir & 1) break;
    uint8_t lsr = inportb(0x2FD);
    uint8_t b = inportb(0x2F8);
    g_got.push_back((lsr & 0x1E) ? static_cast<uint16_t>(0x100 | lsr) : b);
  }
  outportb(0x20, 0x20);
}

TEST(HostLine, ScriptBytesAndBreaksArriveAtTheirTimesAndJoinTheTrace) {
  std::string script = temp_file("10 host C4 78\n20 host-break\n");
  std::string trace = temp_file("");
  pc::reset_for_test("SPX_SCRIPT=" + script + ";SPX_TRACE=" + trace);
  g_got.clear();
  outportb(0x2FB, 0x80);
  outportb(0x2F8, 12);  // 9600
  outportb(0x2F9, 0);
  outportb(0x2FB, 0x03);
  outportb(0x2F9, 0x05);
  setvect(0x0B, isr);
  outportb(0x21, inportb(0x21) & ~0x08);
  outportb(0x2FC, 0x0B);
  delay(9);
  EXPECT_TRUE(g_got.empty());
  delay(11);
  EXPECT_EQ(g_got, (std::vector<uint16_t>{0xC4, 0x78}));
  delay(10);
  ASSERT_EQ(g_got.size(), 3u);
  EXPECT_EQ(g_got[2], 0x100 | 0x79);  // break, framing error, data ready, transmitter empty
  outportb(0x2F8, 0x5D);
  delay(2);
  pc::reset_for_test("SPX_COM2=none");  // closes the trace

  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " COM2 MCR 0b");
  lines.erase(lines.begin());
  // a character lands one character time (10 bits at 9600 baud: 1042 us) after it starts
  EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " COM2 RX c4");
  EXPECT_EQ(lines[1].substr(lines[1].find(' ')), " COM2 RX 78");
  EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " COM2 RX-LSR 79");
  EXPECT_EQ(lines[3].substr(lines[3].find(' ')), " COM2 TX 12 03 5d");
  long t0 = std::stol(lines[0]), t1 = std::stol(lines[1]), t2 = std::stol(lines[2]);
  EXPECT_NEAR(t0, 10000 + 1042, 1);
  EXPECT_NEAR(t1 - t0, 1042, 1);
  EXPECT_NEAR(t2, 20000 + 1042, 1);
  std::remove(script.c_str());
  std::remove(trace.c_str());
}

TEST(HostLine, AReceiverNotReadInTimeOverrunsButAClockJumpLosesNothing) {
  pc::reset_for_test("SPX_COM2=pty");
  pc::Uart& u = *pc::com_uart(2);
  outportb(0x2FB, 0x80);
  outportb(0x2F8, 12);
  outportb(0x2FB, 0x03);
  for (uint8_t b : {0x31, 0x32, 0x33}) pc::uart_rx_enqueue(u, b, 0, pc::now());
  // the program polls only after 10 ms: the characters land one a poll
  pc::advance_to(pc::now() + 10 * pc::kNsPerMs);
  std::string got;
  for (int i = 0; i < 3; ++i) {
    while (!(inportb(0x2FD) & 0x01)) {
    }
    got += static_cast<char>(inportb(0x2F8));
  }
  EXPECT_EQ(got, "123");
  // without reads for longer than a character time each: overrun
  for (uint8_t b : {0x34, 0x35}) pc::uart_rx_enqueue(u, b, 0, pc::now());
  delay(5);
  EXPECT_EQ(inportb(0x2FD) & (pc::LSR_OE | pc::LSR_DR), pc::LSR_OE | pc::LSR_DR);
  EXPECT_EQ(inportb(0x2F8), 0x35);
}

}  // namespace
