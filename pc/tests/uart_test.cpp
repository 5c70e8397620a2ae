#include <gtest/gtest.h>

#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/pic.h"
#include "pc/uart.h"

namespace {

using pc::Time;

// A peer that records what leaves the chip.
struct Sent {
  uint8_t byte;
  pc::UartFrame frame;
  Time start;
};
struct Recorder : pc::UartBackend {
  std::vector<Sent> sent;
  std::vector<std::pair<Time, int>> lines;  // (time, dtr | rts << 1)
  std::vector<std::pair<Time, bool>> breaks;
  uint8_t inputs = 0;
  void transmit(pc::Uart&, uint8_t b, const pc::UartFrame& f, Time t) override {
    sent.push_back({b, f, t});
  }
  void modem_control(pc::Uart&, bool dtr, bool rts, Time t) override {
    lines.push_back({t, dtr | rts << 1});
  }
  void line_break(pc::Uart&, bool on, Time t) override { breaks.push_back({t, on}); }
  uint8_t modem_inputs() override { return inputs; }
  void sync(pc::Uart&, Time) override {}
  void close(pc::Uart&) override {}
};

class Uart : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_for_test("SPX_COM1=none;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none");
    pc::uart_init(u, 1, 0x3F8, 4, &rec);
  }
  // What a program's port access costs, then the access.
  uint8_t in(uint16_t off) {
    pc::advance(pc::kBusCycleNs);
    return pc::uart_read(u, off);
  }
  void out(uint16_t off, uint8_t v) {
    pc::advance(pc::kBusCycleNs);
    pc::uart_write(u, off, v);
  }
  void frame(uint16_t divisor, uint8_t lcr) {
    out(pc::UART_LCR, pc::LCR_DLAB);
    out(pc::UART_DLL, static_cast<uint8_t>(divisor));
    out(pc::UART_DLM, static_cast<uint8_t>(divisor >> 8));
    out(pc::UART_LCR, lcr);
  }
  uint8_t lsr_at(Time t) {  // the status as the clock reaches t, without a poll's jump
    pc::advance_to(t);
    pc::uart_sync(u, t);
    return u.lsr;
  }
  pc::Uart u;
  Recorder rec;
};

TEST_F(Uart, DivisorLatchSharesOffsetsZeroAndOne) {
  out(pc::UART_IER, 0x05);
  frame(0x1234, 0x03);
  EXPECT_EQ(u.divisor, 0x1234);
  EXPECT_EQ(in(pc::UART_IER), 0x05);  // DLAB 0: IER, not DLM
  out(pc::UART_LCR, 0x83);
  EXPECT_EQ(in(pc::UART_DLL), 0x34);
  EXPECT_EQ(in(pc::UART_DLM), 0x12);
  out(pc::UART_DLL, 0x07);  // with DLAB set, offset 0 is no character
  EXPECT_TRUE(rec.sent.empty());
  out(pc::UART_LCR, 0x03);
  EXPECT_EQ(u.divisor, 0x1207);
  out(pc::UART_SCR, 0x5A);
  EXPECT_EQ(in(pc::UART_SCR), 0x5A);
  EXPECT_EQ(in(pc::UART_LCR), 0x03);
}

// THRE sets when the character in the shift register ends and the next one moves in; TEMT
// when the line is idle. Character length = (1 + data + parity + stop) x divisor / 115200 s.
TEST_F(Uart, HoldingAndShiftRegisterFollowTheClock) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    uint64_t halves;  // half bits per character
  };
  const Case cases[] = {
      {7, 0x03, 20},    // 8N1, 10 bits at 16457 baud: 607.6 us
      {6, 0x03, 20},    // 8N1 at 19200: 520.8 us
      {3, 0x01, 16},    // 6N1, 8 bits at 38400: 208.3 us
      {1, 0x1F, 24},    // 8E2, 12 bits at 115200: 104.2 us
      {12, 0x07, 22},   // 8N2, 11 bits at 9600
      {1, 0x04, 15},    // 5 data bits, 1.5 stop: 7.5 bits
      {384, 0x1B, 22},  // 8E1 at 300 baud: 11 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << " lcr " << int(c.lcr));
    SetUp();
    rec.sent.clear();
    // k characters from the stream's start, rounded once
    auto chars = [&c](uint64_t k) {
      return (k * c.halves * c.divisor * pc::kNsPerS + 115200) / 230400;
    };
    frame(c.divisor, c.lcr);
    out(pc::UART_THR, 0x41);
    Time t0 = pc::now();
    out(pc::UART_THR, 0x42);
    EXPECT_EQ(u.lsr & (pc::LSR_THRE | pc::LSR_TEMT), 0);
    EXPECT_EQ(lsr_at(t0 + chars(1) - 1) & pc::LSR_THRE, 0);
    EXPECT_EQ(lsr_at(t0 + chars(1)) & (pc::LSR_THRE | pc::LSR_TEMT), pc::LSR_THRE);
    EXPECT_EQ(lsr_at(t0 + chars(2) - 1) & pc::LSR_TEMT, 0);
    EXPECT_EQ(lsr_at(t0 + chars(2)) & pc::LSR_TEMT, pc::LSR_TEMT);
    ASSERT_EQ(rec.sent.size(), 2u);
    EXPECT_EQ(rec.sent[0].start, t0);
    EXPECT_EQ(rec.sent[1].start, t0 + chars(1));
    EXPECT_EQ(rec.sent[1].frame.lcr, c.lcr);
    EXPECT_EQ(rec.sent[1].frame.divisor, c.divisor);
  }
}

// A poll of LSR while THR is full jumps to the moment it empties, so a polling sender keeps
// the stream back to back, and character k starts at start + k x length, rounded once.
TEST_F(Uart, PollingSenderStaysBackToBackWithoutDrift) {
  frame(7, 0x03);
  for (int i = 0; i < 1000; ++i) {
    int polls = 0;
    while (!(in(pc::UART_LSR) & pc::LSR_THRE)) ++polls;
    EXPECT_EQ(polls, 0) << "the first poll must land on THRE";
    out(pc::UART_THR, static_cast<uint8_t>(i));
  }
  Time last_write = pc::now();
  lsr_at(last_write + 2 * pc::kNsPerMs);
  ASSERT_EQ(rec.sent.size(), 1000u);
  Time t0 = rec.sent[0].start;
  for (uint64_t k : {1ull, 2ull, 3ull, 999ull}) {
    // 10 bits x 7 / 115200 s = 607638.89 ns
    Time expect = t0 + (k * 70 * pc::kNsPerS + 57600) / 115200;
    EXPECT_EQ(rec.sent[k].start, expect) << k;
  }
  // The last poll jumped to the moment character 998 moved into the shift register, not past.
  EXPECT_EQ(last_write, rec.sent[998].start + pc::kBusCycleNs);
}

TEST_F(Uart, FrameChangeWhileShiftingIsLoggedAndTheCharacterKeepsItsFrame) {
  frame(7, 0x03);
  out(pc::UART_THR, 0x55);
  Time t = pc::now();
  frame(3, 0x01);  // while 0x55 shifts: three logged writes (LCR to DLAB, DLL, LCR)
  ASSERT_EQ(u.frame_log.size(), 3u);
  EXPECT_EQ(u.frame_log[0].reg, pc::UART_LCR);
  EXPECT_EQ(u.frame_log[1].reg, pc::UART_DLL);
  EXPECT_EQ(u.frame_log[2].reg, pc::UART_LCR);
  for (const pc::UartFrameChange& c : u.frame_log) {
    EXPECT_EQ(c.shifting.lcr, 0x03);
    EXPECT_EQ(c.shifting.divisor, 7);
    EXPECT_GT(c.t, t);
  }
  EXPECT_EQ(u.frame_log[2].now.lcr, 0x01);
  EXPECT_EQ(u.frame_log[2].now.divisor, 3);
  out(pc::UART_THR, 0x3F);
  lsr_at(pc::now() + pc::kNsPerMs);
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_EQ(rec.sent[0].frame.lcr, 0x03);
  EXPECT_EQ(rec.sent[1].frame.lcr, 0x01);
  EXPECT_EQ(rec.sent[1].frame.divisor, 3);
  // the second character waited in THR: it starts where the first ended, a new stream
  EXPECT_EQ(rec.sent[1].start, rec.sent[0].start + 607639);
  // idle line: a frame change is nothing to log
  frame(7, 0x03);
  EXPECT_EQ(u.frame_log.size(), 3u);
  // setting DLAB alone does not change the frame
  out(pc::UART_THR, 0x00);
  out(pc::UART_LCR, 0x83);
  out(pc::UART_LCR, 0x03);
  EXPECT_EQ(u.frame_log.size(), 3u);
}

TEST_F(Uart, ModemControlDrivesTheLinesAndIsLogged) {
  out(pc::UART_MCR, 0x0B);
  out(pc::UART_MCR, 0x09);
  out(pc::UART_MCR, 0x09);  // no change: nothing to tell
  out(pc::UART_MCR, 0xE8);  // bits 5-7 do not exist
  Time t = pc::now();
  EXPECT_EQ(in(pc::UART_MCR), 0x08);
  ASSERT_EQ(rec.lines.size(), 3u);
  EXPECT_EQ(rec.lines[0].second, 3);
  EXPECT_EQ(rec.lines[1].second, 1);
  EXPECT_EQ(rec.lines[2].second, 0);
  // the log: DTR, RTS, OUT2 on; RTS off; DTR off
  ASSERT_EQ(u.modem_log.size(), 5u);
  EXPECT_TRUE(u.modem_log[0].output);
  EXPECT_EQ(u.modem_log[0].line, pc::MCR_DTR);
  EXPECT_EQ(u.modem_log[2].line, pc::MCR_OUT2);
  EXPECT_EQ(u.modem_log[3].line, pc::MCR_RTS);
  EXPECT_FALSE(u.modem_log[3].level);
  EXPECT_EQ(u.modem_log[4].line, pc::MCR_DTR);
  EXPECT_EQ(u.modem_log[4].t, t);
  out(pc::UART_LCR, 0x43);
  out(pc::UART_LCR, 0x03);
  ASSERT_EQ(rec.breaks.size(), 2u);
  EXPECT_TRUE(rec.breaks[0].second);
  EXPECT_FALSE(rec.breaks[1].second);
}

// Deltas set on a change of an input and cleared by reading MSR; TERI only on RI's trailing
// edge.
TEST_F(Uart, ModemStatusDeltaBits) {
  struct Step {
    uint8_t lines;     // inputs now (0xFF: no change, just read)
    uint8_t expected;  // MSR as read
  };
  const Step steps[] = {
      {0xFF, 0x00},
      {pc::MSR_DSR, pc::MSR_DSR | pc::MSR_DDSR},
      {0xFF, pc::MSR_DSR},
      {pc::MSR_DSR | pc::MSR_RI, pc::MSR_DSR | pc::MSR_RI},  // RI rising: no TERI
      {pc::MSR_DSR, pc::MSR_DSR | pc::MSR_TERI},
      {0x00, pc::MSR_DDSR},
      {pc::MSR_CTS | pc::MSR_DCD, pc::MSR_CTS | pc::MSR_DCD | pc::MSR_DCTS | pc::MSR_DDCD},
      {0xFF, pc::MSR_CTS | pc::MSR_DCD},
  };
  for (const Step& s : steps) {
    if (s.lines != 0xFF) pc::uart_set_modem_inputs(u, s.lines);
    EXPECT_EQ(in(pc::UART_MSR), s.expected) << "after inputs " << int(s.lines);
  }
  // two changes before a read: one delta
  pc::uart_set_modem_inputs(u, pc::MSR_DSR);
  pc::uart_set_modem_inputs(u, 0);
  EXPECT_EQ(in(pc::UART_MSR), pc::MSR_DDSR | pc::MSR_DCTS | pc::MSR_DDCD);
  EXPECT_EQ(in(pc::UART_MSR), 0);
}

// IIR priority line status > received data > THRE > modem status; the IRQ line only with
// OUT2; reading IIR clears THRE, reading MSR clears the modem status.
TEST_F(Uart, InterruptIdentificationAndOut2Gating) {
  EXPECT_EQ(in(pc::UART_IIR), pc::IIR_NO_INT);
  out(pc::UART_IER, pc::IER_ETBEI | pc::IER_EDSSI | pc::IER_ERBFI | pc::IER_ELSI);
  EXPECT_EQ(u.iir, pc::IIR_THRI);  // enabling with THR empty raises it
  EXPECT_FALSE(u.irq_level);       // OUT2 off
  out(pc::UART_MCR, pc::MCR_OUT2);
  EXPECT_TRUE(u.irq_level);
  pc::uart_set_modem_inputs(u, pc::MSR_CTS);
  EXPECT_EQ(in(pc::UART_IIR), pc::IIR_THRI);  // THRE above modem status; the read clears it
  EXPECT_EQ(in(pc::UART_IIR), pc::IIR_MSI);
  pc::uart_receive(u, 0x41, 0);
  EXPECT_EQ(u.iir, pc::IIR_RDI);
  pc::uart_receive(u, 0x42, pc::LSR_FE);  // overrun and framing error
  EXPECT_EQ(u.iir, pc::IIR_RLSI);
  EXPECT_EQ(in(pc::UART_LSR) & (pc::LSR_OE | pc::LSR_FE | pc::LSR_DR),
            pc::LSR_OE | pc::LSR_FE | pc::LSR_DR);
  EXPECT_EQ(u.iir, pc::IIR_RDI);
  EXPECT_EQ(in(pc::UART_RBR), 0x42);
  EXPECT_EQ(u.iir, pc::IIR_MSI);
  in(pc::UART_MSR);
  EXPECT_EQ(u.iir, pc::IIR_NO_INT);
  EXPECT_FALSE(u.irq_level);
  out(pc::UART_THR, 0x00);  // THR empties into the shift register at once
  EXPECT_EQ(u.iir, pc::IIR_THRI);
  out(pc::UART_THR, 0x01);  // full again: cleared
  EXPECT_EQ(u.iir, pc::IIR_NO_INT);
  lsr_at(pc::now() + 2 * pc::kNsPerMs);
  EXPECT_EQ(u.iir, pc::IIR_THRI);
  out(pc::UART_MCR, 0);
  EXPECT_FALSE(u.irq_level);
  EXPECT_EQ(u.iir, pc::IIR_THRI);  // the chip still has it; the bus does not
}

TEST(ComPorts, BiosWordsAndAbsentPorts) {
  struct Case {
    const char* settings;
    uint16_t words[4];
  };
  const Case cases[] = {
      {"SPX_COM1=track;SPX_COM2=none;SPX_COM3=track;SPX_COM4=none", {0x3F8, 0, 0x3E8, 0}},
      {"SPX_COM1=none;SPX_COM2=none;SPX_COM3=none;SPX_COM4=track", {0, 0, 0, 0x2E8}},
  };
  for (const Case& c : cases) {
    pc::reset_for_test(c.settings);
    for (int n = 0; n < 4; ++n) {
      SCOPED_TRACE(testing::Message() << c.settings << " COM" << n + 1);
      EXPECT_EQ(static_cast<uint16_t>(peek(0x40, static_cast<uint16_t>(2 * n))), c.words[n]);
      uint16_t base = pc::kComBase[n];
      if (c.words[n] == 0) {
        EXPECT_EQ(pc::com_uart(n + 1), nullptr);
        for (uint16_t off = 0; off < 8; ++off) EXPECT_EQ(inportb(base + off), 0xFF);
        outportb(base + 4, 0x0B);  // ignored
        EXPECT_EQ(inportb(base + 4), 0xFF);
      } else {
        ASSERT_NE(pc::com_uart(n + 1), nullptr);
        EXPECT_EQ(inportb(base + 5), pc::LSR_THRE | pc::LSR_TEMT);
        EXPECT_EQ(inportb(base + 2), pc::IIR_NO_INT);
      }
    }
  }
}

// COM1 and COM3 share IRQ4 on the 8259: the line stays up while either drives it.
TEST(ComPorts, SharedInterruptLine) {
  pc::reset_for_test("SPX_COM1=track;SPX_COM2=none;SPX_COM3=track;SPX_COM4=none");
  outportb(0x3F8 + 4, pc::MCR_OUT2);
  outportb(0x3E8 + 4, pc::MCR_OUT2);
  outportb(0x3F8 + 1, pc::IER_ETBEI);
  EXPECT_TRUE(pc::pic_irr() & 0x10);
  outportb(0x3E8 + 1, pc::IER_ETBEI);
  inportb(0x3F8 + 2);  // COM1's THRE taken: COM3 still drives the line
  EXPECT_TRUE(pc::com_uart(3)->irq_level);
  EXPECT_FALSE(pc::com_uart(1)->irq_level);
}

}  // namespace
