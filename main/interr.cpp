// The host port (INTERR): open, interrupt handler, ring, output, rate change, close.
//
// The handler is the only asynchronous code of the program. It writes queue and input_index
// and reads output_index; the reader does the reverse. Each index is one word stored once,
// and the handler stores the entry before it advances input_index, so no lock is needed.
#include "main/interr.h"

#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"

uint16_t queue[INTERR_RING];
volatile uint16_t input_index = 0;
volatile uint16_t output_index = 0;
uint16_t InterrPort = 0;
InterruptHandler old_vector = nullptr;
char Interr_TXT[40] = "";

// clang-format off
const Interr_Rate Interr_Rates[INTERR_RATES] = {
  /* 0 */ {1200,  96, "1200"},
  /* 1 */ {2400,  48, "2400"},
  /* 2 */ {4800,  24, "4800"},
  /* 3 */ {9600,  12, "9600"},
  /* 4 */ {19200,  6, "19200"},
  /* 5 */ {38400,  3, "38400"},
};
// clang-format on
static_assert(sizeof Interr_Rates / sizeof Interr_Rates[0] == INTERR_RATES);

namespace {

// UART registers, offsets from the base
constexpr uint16_t RBR = 0, THR = 0, DLL = 0, IER = 1, DLM = 1, IIR = 2, FCR = 2, LCR = 3,
                   MCR = 4, LSR = 5, MSR = 6;
constexpr uint8_t LSR_THRE = 0x20;
constexpr uint8_t LSR_TEMT = 0x40;
constexpr uint8_t IIR_NO_INT = 0x01;
constexpr uint8_t IIR_ID = 0x0F;       // a 16550's FIFO bits (6, 7) left out
constexpr uint8_t IIR_RLS = 0x06;      // receiver line status
constexpr uint8_t IIR_RDA = 0x04;      // received data available
constexpr uint8_t IIR_CTI = 0x0C;      // a 16550's character time-out: data as well
constexpr uint8_t IIR_THRE = 0x02;
constexpr uint8_t IIR_MSI = 0x00;      // modem status
constexpr uint8_t IER_OPEN = 0x0D;     // received data, line status, modem status
constexpr uint8_t MCR_OPEN = 0x0B;     // DTR, RTS, OUT2
constexpr uint8_t LCR_DLAB = 0x80;
constexpr uint8_t LCR_8N2 = 0x07;
constexpr uint16_t PIC_CMD = 0x20, PIC_IMR = 0x21;
constexpr uint8_t PIC_EOI = 0x20;
// Causes served in one interrupt. A 16450 clears each with one register read; a cause that
// will not clear (a chip that does not answer as one) must not hold the program for ever.
constexpr int ISR_CAUSES_MAX = 16;

bool g_open = false;
int g_vector = 0;        // 0Ch (IRQ4) or 0Bh (IRQ3)
uint8_t g_mask = 0xFF;   // mask value that unmasks the port's IRQ
uint8_t g_divisor = 0;   // the port's current divisor and line control
uint8_t g_lcr = 0;

void store(uint16_t entry) {
  uint16_t next = static_cast<uint16_t>(input_index + 1);
  if (next == INTERR_RING) next = 0;
  if (next == output_index) return;  // full: one position always stays free
  queue[next] = entry;
  input_index = next;
}

void set_divisor(uint8_t dlab, uint8_t divisor, uint8_t lcr) {
  outportb(InterrPort + LCR, dlab);
  outportb(InterrPort + DLL, divisor);
  outportb(InterrPort + DLM, 0);
  outportb(InterrPort + LCR, lcr);
  g_divisor = divisor;
  g_lcr = lcr;
}

}  // namespace

uint8_t Interr_Divisor(unsigned rate) {
  for (const Interr_Rate& r : Interr_Rates)
    if (r.baud == rate) return r.divisor;
  return 0;
}

uint16_t init_Interr(int16_t n, int16_t divisor, int16_t lcr) {
  if (n < 1 || n > 4) return 0;
  uint16_t base = static_cast<uint16_t>(peek(0x40, static_cast<uint16_t>(2 * (n - 1))));
  if (base == 0) return 0;  // no such port: run without a host
  if (n == 1 || n == 3) {
    g_vector = 0x0C;
    g_mask = 0xEF;
  } else {
    g_vector = 0x0B;
    g_mask = 0xF7;
  }
  InterrPort = base;
  inportb(InterrPort + MSR);
  set_divisor(LCR_DLAB, static_cast<uint8_t>(divisor), static_cast<uint8_t>(lcr));
  outportb(InterrPort + IER, IER_OPEN);
  inportb(InterrPort + RBR);
  inportb(InterrPort + LSR);
  old_vector = getvect(g_vector);
  setvect(g_vector, serial_isr);
  outportb(PIC_IMR, static_cast<uint8_t>(inportb(PIC_IMR) & g_mask));
  outportb(InterrPort + MCR, MCR_OPEN);
  g_open = true;
  return InterrPort;
}

// Serves every pending cause before the end of interrupt: with an edge-triggered controller a
// cause left pending would keep the line high and the port would never interrupt again.
void serial_isr() {
  enable();
  for (int served = 0; served < ISR_CAUSES_MAX; ++served) {
    uint8_t iir = static_cast<uint8_t>(inportb(InterrPort + IIR) & IIR_ID);
    if (iir & IIR_NO_INT) break;
    if (iir == IIR_RLS) {
      uint8_t s = inportb(InterrPort + LSR);
      inportb(InterrPort + RBR);  // the byte that came with the event is lost
      store(static_cast<uint16_t>(s * 256 + 255));
    } else if (iir == IIR_RDA || iir == IIR_CTI) {
      store(inportb(InterrPort + RBR));
    } else if (iir == IIR_MSI) {
      inportb(InterrPort + MSR);
    } else if (iir != IIR_THRE) {
      break;  // reading IIR ends a THRE cause; nothing else is known
    }
  }
  outportb(PIC_CMD, PIC_EOI);
}

int get_Interr_COM() {
  uint16_t out = output_index;
  if (out == input_index) return -1;
  uint16_t next = static_cast<uint16_t>(out + 1);
  if (next == INTERR_RING) next = 0;
  uint16_t entry = queue[next];
  output_index = next;
  return entry;
}

void put_Interr_COM(uint8_t c) {
  if (!g_open) return;
  while (!(inportb(InterrPort + LSR) & LSR_THRE)) {
  }
  outportb(InterrPort + THR, c);
}

void write_Interr_COM(const char* text) {
  for (const char* p = text; *p; ++p) put_Interr_COM(static_cast<uint8_t>(*p));
  put_Interr_COM(0x0D);
  put_Interr_COM(']');
}

int16_t baud_Interr_COM(unsigned rate) {
  if (!g_open) return 0;
  // a reply still being sent leaves at the old rate
  while (!(inportb(InterrPort + LSR) & LSR_TEMT)) {
  }
  uint8_t divisor = Interr_Divisor(rate);
  if (divisor == 0) {
    cprintf("\n>>> %u is een verkeerde baudrate <<\n", rate);
    return 0;
  }
  // While DLAB is set the data register is the divisor latch: a handler run then would read
  // the latch and never see its byte.
  disable();
  set_divisor(LCR_DLAB, divisor, LCR_8N2);
  enable();
  Make_Interr_TXT(divisor, LCR_8N2);  // the text tells the frame the port now runs
  return 1;
}

void Cleanup_Interr() {
  if (!g_open) return;
  outportb(InterrPort + IER, 0);
  outportb(InterrPort + MCR, 0);
  outportb(InterrPort + FCR, 0);
  outportb(PIC_IMR, static_cast<uint8_t>(inportb(PIC_IMR) | static_cast<uint8_t>(~g_mask)));
  setvect(g_vector, old_vector);
  set_divisor(LCR_DLAB | 0x03, 115200 / 2400, 0x03);
  g_open = false;
}

void Make_Interr_TXT(int16_t divisor, int16_t lcr) {
  const char* rate = "baudrate error";
  for (const Interr_Rate& r : Interr_Rates)
    if (r.divisor == divisor) rate = r.text;
  const char* stop = lcr == 3 ? "/1stb" : lcr == 7 ? "/2stb" : "?stb";
  std::snprintf(Interr_TXT, sizeof Interr_TXT, "%sb/8bt%s/np\n ", rate, stop);
}
