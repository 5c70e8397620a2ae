// The host port: register sequences of opening and closing, the receive ring filled by the
// interrupt handler, the rate table, output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/interr.h"
#include "main/tests/host_fixture.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/pic.h"

namespace {

using spx_test::host_error;
using spx_test::host_send;

struct Access {
  char rw;
  uint16_t offset;
  uint8_t value;
  bool operator==(const Access& o) const {
    return rw == o.rw && offset == o.offset && value == o.value;
  }
};
std::vector<Access> g_access;

// A UART that only records what the program does to it; idle, transmitter empty.
uint8_t fake_read(void*, uint16_t off) {
  uint8_t v = off == 5 ? 0x60 : off == 2 ? 0x01 : 0x00;
  g_access.push_back({'R', off, v});
  return v;
}
void fake_write(void*, uint16_t off, uint8_t v) { g_access.push_back({'W', off, v}); }

void stray_handler() {}

class Interr : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_for_test();
    input_index = 0;
    output_index = 0;
    g_access.clear();
  }
  void TearDown() override { Cleanup_Interr(); }
  static int ring_count() { return (input_index - output_index + INTERR_RING) % INTERR_RING; }
};

TEST_F(Interr, OpeningAndClosingFollowTheRegisterSequence) {
  struct Case {
    int16_t com;
    uint16_t base;
    int vector;
    uint8_t irq_bit;
  };
  const Case cases[] = {{1, 0x3F8, 0x0C, 0x10}, {2, 0x2F8, 0x0B, 0x08},
                        {3, 0x3E8, 0x0C, 0x10}, {4, 0x2E8, 0x0B, 0x08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.com);
    pc::reset_for_test();
    g_access.clear();
    pc::set_bios_word(2 * (c.com - 1), c.base);
    pc::map_ports(c.base, 8, nullptr, fake_read, fake_write);
    setvect(c.vector, stray_handler);
    uint8_t imr = inportb(0x21);

    EXPECT_EQ(init_Interr(c.com, 12, 7), c.base);
    const std::vector<Access> open = {{'R', 6, 0},    {'W', 3, 0x80}, {'W', 0, 12},
                                      {'W', 1, 0},    {'W', 3, 7},    {'W', 1, 0x0D},
                                      {'R', 0, 0},    {'R', 5, 0x60}, {'W', 4, 0x0B}};
    EXPECT_EQ(g_access, open);
    EXPECT_EQ(getvect(c.vector), &serial_isr);
    EXPECT_EQ(inportb(0x21), imr & ~c.irq_bit);

    g_access.clear();
    Cleanup_Interr();
    const std::vector<Access> close = {{'W', 1, 0},    {'W', 4, 0}, {'W', 2, 0},
                                       {'W', 3, 0x83}, {'W', 0, 48}, {'W', 1, 0},
                                       {'W', 3, 0x03}};
    EXPECT_EQ(g_access, close);
    EXPECT_EQ(getvect(c.vector), &stray_handler);
    EXPECT_EQ(inportb(0x21), imr | c.irq_bit);

    g_access.clear();
    Cleanup_Interr();  // closed already: nothing is touched
    EXPECT_TRUE(g_access.empty());
  }
}

TEST_F(Interr, APortTheBiosDoesNotListIsNeitherOpenedNorClosed) {
  pc::set_bios_word(4, 0);
  uint8_t imr = inportb(0x21);
  InterruptHandler before = getvect(0x0C);
  EXPECT_EQ(init_Interr(3, 12, 7), 0);
  Cleanup_Interr();
  EXPECT_EQ(inportb(0x21), imr);
  EXPECT_EQ(getvect(0x0C), before);
}

TEST_F(Interr, AfterClosingThePortIsAt2400Baud8N1WithItsLinesDown) {
  init_Interr(2, 3, 7);
  Cleanup_Interr();
  pc::Uart* u = pc::com_uart(2);
  EXPECT_EQ(u->divisor, 48);
  EXPECT_EQ(u->lcr, 0x03);
  EXPECT_EQ(u->mcr, 0x00);
  EXPECT_EQ(u->ier, 0x00);
  EXPECT_TRUE(pc::pic_imr() & 0x08);
}

TEST_F(Interr, TheRingHolds511EntriesAndDropsTheRest) {
  init_Interr(2, 3, 7);  // 38400 baud
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 520; ++i) bytes.push_back(static_cast<uint8_t>(i));
  host_send(2, bytes);
  delay(200);  // 520 characters of 11 bits take 149 ms
  EXPECT_EQ(ring_count(), 511);
  EXPECT_EQ(get_Interr_COM(), 0);
  EXPECT_EQ(get_Interr_COM(), 1);
  host_send(2, {0xAA, 0xBB});
  delay(2);
  EXPECT_EQ(ring_count(), 511);  // two read, two stored
  for (int i = 2; i < 511; ++i) ASSERT_EQ(get_Interr_COM(), i & 0xFF);
  EXPECT_EQ(get_Interr_COM(), 0xAA);
  EXPECT_EQ(get_Interr_COM(), 0xBB);
  EXPECT_EQ(get_Interr_COM(), -1);
}

TEST_F(Interr, LineStatusEventsAreEntriesOfTheirOwnAndCostTheirByte) {
  init_Interr(2, 12, 7);
  host_send(2, {0xFF});
  host_error(2, 0x55, pc::LSR_FE);
  host_send(2, {0x41});
  delay(10);
  EXPECT_EQ(get_Interr_COM(), 0xFF);
  // LSR as the handler read it: transmitter empty, framing error, data ready
  EXPECT_EQ(get_Interr_COM(), 0x69FF);
  EXPECT_EQ(get_Interr_COM(), 0x41);
  EXPECT_EQ(get_Interr_COM(), -1);
}

// Two causes pending at one interrupt: both are served, so the line drops and the next byte
// interrupts again.
TEST_F(Interr, TheHandlerServesEveryPendingCauseAndThePortStaysAwake) {
  init_Interr(2, 12, 7);
  disable();
  host_send(2, {0x41});
  delay(3);
  pc::uart_set_modem_inputs(*pc::com_uart(2), pc::MSR_DSR | pc::MSR_DCD);  // CTS drops
  enable();
  host_send(2, {0x42});
  delay(3);
  EXPECT_EQ(get_Interr_COM(), 0x41);
  EXPECT_EQ(get_Interr_COM(), 0x42);
  EXPECT_EQ(get_Interr_COM(), -1);
}

TEST_F(Interr, RatesOfTheTableAreTakenOthersRefused) {
  init_Interr(2, 12, 3);
  pc::Uart* u = pc::com_uart(2);
  for (const Interr_Rate& r : Interr_Rates) {
    SCOPED_TRACE(r.baud);
    EXPECT_EQ(baud_Interr_COM(r.baud), 1);
    EXPECT_EQ(u->divisor, r.divisor);
    EXPECT_EQ(u->lcr, 0x07);  // always 8N2 after a change
  }
  EXPECT_EQ(baud_Interr_COM(57600), 0);
  EXPECT_EQ(u->divisor, 3);
  EXPECT_EQ(u->lcr, 0x07);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    if (pc::screen_row(row).find(">>> 57600 is een verkeerde baudrate <<") != std::string::npos)
      shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(Interr, ARateChangeWaitsUntilTheLastStopBitHasLeft) {
  init_Interr(2, 12, 7);
  spx_test::RecordingBackend& rec = spx_test::record_com(2);
  write_Interr_COM("OK");
  baud_Interr_COM(2400);
  pc::Uart* u = pc::com_uart(2);
  EXPECT_TRUE(u->frame_log.empty());  // no frame change while a character was shifting
  ASSERT_EQ(rec.bytes(), (std::vector<uint8_t>{'O', 'K', 0x0D, ']'}));
  for (const spx_test::HostTx& t : rec.tx) EXPECT_EQ(t.frame.divisor, 12);
  write_Interr_COM("");
  delay(10);
  ASSERT_EQ(rec.tx.size(), 6u);
  EXPECT_EQ(rec.tx[4].byte, 0x0D);
  EXPECT_EQ(rec.tx[4].frame.divisor, 48);
  EXPECT_EQ(rec.tx[5].byte, ']');
}

// A byte halfway in when the rate goes up is due at once at the new rate: it lands while the
// divisor latch is open, and the handler must not run until the latch is closed again.
TEST_F(Interr, AByteLandingDuringARateChangeIsReceivedWhole) {
  init_Interr(2, 12, 7);
  host_send(2, {0x41, 0x42});
  pc::advance(600 * pc::kNsPerUs);  // half of the first character at 9600 baud
  ASSERT_EQ(baud_Interr_COM(38400), 1);
  delay(5);
  EXPECT_EQ(get_Interr_COM(), 0x41);
  EXPECT_EQ(get_Interr_COM(), 0x42);
  EXPECT_EQ(get_Interr_COM(), -1);
}

// A cause the handler cannot clear (here the latch left open by hand) costs it a bounded
// number of reads; the program goes on.
TEST_F(Interr, AHandlerWhoseCauseDoesNotClearReturns) {
  init_Interr(2, 12, 7);
  uint16_t base = InterrPort;
  outportb(base + 3, 0x87);
  host_send(2, {0x41});
  delay(5);
  outportb(base + 3, 0x07);
  EXPECT_LE(ring_count(), 16);
}

TEST_F(Interr, SettingsTextByDivisorAndLineControl) {
  struct Case {
    int16_t divisor, lcr;
    const char* text;
  };
  const Case cases[] = {
      {12, 7, "9600b/8bt/2stb/np\n "},
      {3, 3, "38400b/8bt/1stb/np\n "},
      {96, 7, "1200b/8bt/2stb/np\n "},
      {5, 7, "baudrate errorb/8bt/2stb/np\n "},
      {12, 6, "9600b/8bt?stb/np\n "},
  };
  for (const Case& c : cases) {
    Make_Interr_TXT(c.divisor, c.lcr);
    EXPECT_STREQ(Interr_TXT, c.text);
  }
}

}  // namespace
