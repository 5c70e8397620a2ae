// The 8250/16450 UART of the virtual PC.
//
// A register record plus one read and one write at offsets from the base. Transmit goes
// through the holding register (THR) and the shift register (TSR): a character enters the
// TSR when that is empty, its frame (word length, parity, stop bits, divisor) is latched
// then, and it lasts (1 + data + parity + stop) x divisor / 115200 s on the line. The two
// deadlines (THR empties, last stop bit ends) are absolute virtual times, computed from the
// start of a back-to-back stream so that rounding never accumulates. Nothing runs on its own:
// every access, and uart_sync() from the platform's entry points, brings the chip up to the
// present.
//
// What is behind the port is a UartBackend (the track layout, a pseudo-terminal, a real
// device). The UART never knows which; pc/com.cpp wires them from the settings.
//
// Receive: characters come in on the line (uart_rx_enqueue, from the backend or a script) and
// the receiver takes them back to back at the programmed rate: a character lands in RBR one
// character time after it arrived or after the one before it. A character that lands while
// RBR still holds an unread one is an overrun only when the program had a whole character
// time to read that one; so a clock jump (a long poll, a busy host) delays characters but
// never loses them. A line-status event is a character with error bits (a break: 00h with BI
// and FE). uart_receive() is the landing itself. Loopback (MCR bit 4) is not modelled.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "pc/pc.h"

namespace pc {

// Register offsets
constexpr uint16_t UART_RBR = 0;  // read, DLAB 0
constexpr uint16_t UART_THR = 0;  // write, DLAB 0
constexpr uint16_t UART_DLL = 0;  // DLAB 1
constexpr uint16_t UART_IER = 1;  // DLAB 0
constexpr uint16_t UART_DLM = 1;  // DLAB 1
constexpr uint16_t UART_IIR = 2;  // read
constexpr uint16_t UART_FCR = 2;  // write (no FIFO on the 16450: ignored)
constexpr uint16_t UART_LCR = 3;
constexpr uint16_t UART_MCR = 4;
constexpr uint16_t UART_LSR = 5;
constexpr uint16_t UART_MSR = 6;
constexpr uint16_t UART_SCR = 7;

// IER
constexpr uint8_t IER_ERBFI = 0x01;  // received data available
constexpr uint8_t IER_ETBEI = 0x02;  // transmitter holding register empty
constexpr uint8_t IER_ELSI = 0x04;   // receiver line status
constexpr uint8_t IER_EDSSI = 0x08;  // modem status

// IIR
constexpr uint8_t IIR_NO_INT = 0x01;
constexpr uint8_t IIR_ID_MASK = 0x06;
constexpr uint8_t IIR_MSI = 0x00;   // modem status
constexpr uint8_t IIR_THRI = 0x02;  // transmitter holding register empty
constexpr uint8_t IIR_RDI = 0x04;   // received data
constexpr uint8_t IIR_RLSI = 0x06;  // receiver line status

// LCR
constexpr uint8_t LCR_WLS_MASK = 0x03;  // word length 5 + n
constexpr uint8_t LCR_STB = 0x04;       // 2 stop bits (1.5 with 5 data bits)
constexpr uint8_t LCR_PEN = 0x08;       // parity enable
constexpr uint8_t LCR_EPS = 0x10;       // even parity
constexpr uint8_t LCR_SPAR = 0x20;      // stick parity
constexpr uint8_t LCR_SBRK = 0x40;      // set break
constexpr uint8_t LCR_DLAB = 0x80;
constexpr uint8_t LCR_FRAME_MASK = 0x3F;  // the bits that shape a character

// MCR
constexpr uint8_t MCR_DTR = 0x01;
constexpr uint8_t MCR_RTS = 0x02;
constexpr uint8_t MCR_OUT1 = 0x04;
constexpr uint8_t MCR_OUT2 = 0x08;  // gates the IRQ line on a PC
constexpr uint8_t MCR_LOOP = 0x10;
constexpr uint8_t MCR_MASK = 0x1F;

// LSR
constexpr uint8_t LSR_DR = 0x01;
constexpr uint8_t LSR_OE = 0x02;
constexpr uint8_t LSR_PE = 0x04;
constexpr uint8_t LSR_FE = 0x08;
constexpr uint8_t LSR_BI = 0x10;
constexpr uint8_t LSR_THRE = 0x20;
constexpr uint8_t LSR_TEMT = 0x40;
constexpr uint8_t LSR_ERRORS = LSR_OE | LSR_PE | LSR_FE | LSR_BI;

// MSR
constexpr uint8_t MSR_DCTS = 0x01;
constexpr uint8_t MSR_DDSR = 0x02;
constexpr uint8_t MSR_TERI = 0x04;
constexpr uint8_t MSR_DDCD = 0x08;
constexpr uint8_t MSR_CTS = 0x10;
constexpr uint8_t MSR_DSR = 0x20;
constexpr uint8_t MSR_RI = 0x40;
constexpr uint8_t MSR_DCD = 0x80;
constexpr uint8_t MSR_DELTAS = 0x0F;
constexpr uint8_t MSR_LINES = 0xF0;

constexpr uint32_t kUartClockHz = 115200;  // divisor base (1.8432 MHz / 16)

// A character's frame as latched when it entered the shift register.
struct UartFrame {
  uint8_t lcr;       // LCR & LCR_FRAME_MASK
  uint16_t divisor;  // 0 counts as 65536
  int data_bits() const { return 5 + (lcr & LCR_WLS_MASK); }
  bool parity() const { return (lcr & LCR_PEN) != 0; }
  // Stop bits in half bits: 2, 3 (1.5 with 5 data bits) or 4.
  int stop_halves() const;
  // Length of the whole character in half bits.
  int halves() const { return 2 * (1 + data_bits() + (parity() ? 1 : 0)) + stop_halves(); }
  // Time from the start bit to the end of half bit n (rounded to the ns).
  Time half_offset(uint64_t n) const;
  // The parity bit sent with data under this frame.
  int parity_bit(uint8_t data) const;
};

struct Uart;

// What is behind a port, as the UART sees it. Out of the device: characters with their frame
// and the time their start bit begins, the levels of DTR and RTS, break on and off. Into the
// device: uart_receive() and uart_set_modem_inputs(). A backend that cannot drive a modem
// input gives a fixed level (see modem_inputs()).
class UartBackend {
 public:
  virtual ~UartBackend() = default;
  virtual void transmit(Uart& u, uint8_t byte, const UartFrame& frame, Time start) = 0;
  virtual void modem_control(Uart& u, bool dtr, bool rts, Time t) = 0;
  virtual void line_break(Uart& u, bool on, Time t) = 0;
  // The modem input levels (MSR_CTS | MSR_DSR | MSR_RI | MSR_DCD) when the port opens.
  virtual uint8_t modem_inputs() = 0;
  // Brings the backend up to time t (the platform's entry points call it).
  virtual void sync(Uart& u, Time t) = 0;
  // The program ends: every character sent has reached the backend.
  virtual void close(Uart& u) = 0;
};

// A frame change made while a character was in the shift register.
struct UartFrameChange {
  Time t;
  uint16_t reg;         // UART_LCR, UART_DLL or UART_DLM
  UartFrame shifting;   // the frame of the character being sent
  UartFrame now;        // the frame that will apply to the next character
};

// A modem line that changed, out of the device (DTR, RTS, OUT2) or into it (CTS, DSR, RI,
// DCD), as MCR_* or MSR_* line bits.
struct UartModemEvent {
  Time t;
  bool output;   // true: an MCR line; false: an MSR line
  uint8_t line;  // MCR_DTR, MCR_RTS, MCR_OUT2 / MSR_CTS, MSR_DSR, MSR_RI, MSR_DCD
  bool level;
};

// A character on the receive line, not yet in RBR.
struct UartRx {
  uint8_t byte;
  uint8_t errors;  // LSR_PE, LSR_FE, LSR_BI
  Time arrival;    // its start bit began no earlier than this
};

struct Uart {
  // the chip's registers
  uint8_t rbr, thr, tsr, ier, iir, lcr, mcr, lsr, msr, scr;
  uint16_t divisor;

  // hidden state of the chip
  bool thr_full;         // THR holds a character not yet in the shift register
  bool tsr_full;         // a character is on the line
  bool thr_ipending;     // THRE interrupt condition, cleared by reading IIR or writing THR
  UartFrame tsr_frame;   // latched when the character entered the TSR
  Time tsr_start;        // its start bit begins
  Time tsr_end;          // its last stop bit ends: the next deadline
  Time stream_start;     // start bit of character 0 of the present back-to-back stream
  uint64_t stream_k;     // index in that stream of the character in the TSR
  bool irq_level;        // the chip's interrupt output, after OUT2 gating
  Time rx_last_due;      // the last received character's stop bit ended
  Time rx_landed;        // when it landed in RBR (the program's time to read it starts)

  // the receive line: characters on their way into the receiver
  std::deque<UartRx> rx_line;

  // wiring
  int com;               // 1..4
  uint16_t base;
  int irq;               // 4 or 3
  UartBackend* backend;
  std::FILE* trace;      // SPX_TRACE, or nullptr

  // logs, stamped with virtual time
  std::vector<UartFrameChange> frame_log;
  std::vector<UartModemEvent> modem_log;
};

// A fresh chip as after power-on, with its backend's modem inputs.
void uart_init(Uart& u, int com, uint16_t base, int irq, UartBackend* backend);

uint8_t uart_read(Uart& u, uint16_t off);
void uart_write(Uart& u, uint16_t off, uint8_t v);

// Brings the chip up to time t: characters move THR -> TSR -> line as their deadlines pass.
void uart_sync(Uart& u, Time t);
// The program ends: what the chip holds goes out at its times; returns when the last stop bit
// ends (the present when nothing was pending).
Time uart_drain(Uart& u);

// Into the device. uart_rx_enqueue puts a character on the line at time t (paced by the
// receiver); uart_receive lands one in RBR at once.
void uart_rx_enqueue(Uart& u, uint8_t byte, uint8_t lsr_errors, Time t);
size_t uart_rx_pending(const Uart& u);
void uart_receive(Uart& u, uint8_t byte, uint8_t lsr_errors);
void uart_set_modem_inputs(Uart& u, uint8_t lines);
// The same for a change the backend knows happened at t (no later than now), for the log.
void uart_set_modem_inputs(Uart& u, uint8_t lines, Time t);

// The one place that recomputes IIR and the interrupt output; every change calls it.
void uart_update_irq(Uart& u);

// The interrupt line of a UART goes to the 8259 through this hook; several UARTs can share
// one line (COM1 and COM3 on IRQ4), the line is high while any of them drives it.
using UartIrqHook = void (*)(int irq, bool level);
void uart_set_irq_hook(UartIrqHook hook);

// When the THR will be empty (now when it is).
Time uart_thr_empty_at(const Uart& u);

}  // namespace pc
