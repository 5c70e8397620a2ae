// The 8250/16450 UART model: registers, transmit pipeline, modem lines, interrupt output.
#include "pc/uart.h"

#include <cinttypes>

namespace pc {

namespace {

UartIrqHook g_irq_hook = nullptr;

// Logs are for tests and diagnosis; a program that runs for hours must not grow them
// without end, so the older half goes when one fills.
constexpr size_t kLogMax = 1 << 14;

template <typename T>
void log_push(std::vector<T>& log, const T& e) {
  if (log.size() >= kLogMax) log.erase(log.begin(), log.begin() + kLogMax / 2);
  log.push_back(e);
}

UartFrame current_frame(const Uart& u) {
  return UartFrame{static_cast<uint8_t>(u.lcr & LCR_FRAME_MASK), u.divisor};
}

bool same_frame(const UartFrame& a, const UartFrame& b) {
  return a.lcr == b.lcr && a.divisor == b.divisor;
}

unsigned effective_divisor(uint16_t d) { return d ? d : 65536u; }

void update_lsr(Uart& u) {
  u.lsr = static_cast<uint8_t>(u.lsr & ~(LSR_THRE | LSR_TEMT));
  if (!u.thr_full) u.lsr |= LSR_THRE;
  if (!u.thr_full && !u.tsr_full) u.lsr |= LSR_TEMT;
}

void trace_tx(const Uart& u, uint8_t byte, const UartFrame& f, Time start) {
  std::fprintf(u.trace, "%" PRIu64 " COM%d TX %u %02x %02x\n", start / kNsPerUs, u.com,
               effective_divisor(f.divisor), f.lcr, byte);
}

void trace_rx(const Uart& u, uint8_t byte, uint8_t errors, Time t) {
  if (errors)
    std::fprintf(u.trace, "%" PRIu64 " COM%d RX-LSR %02x\n", t / kNsPerUs, u.com, u.lsr);
  else
    std::fprintf(u.trace, "%" PRIu64 " COM%d RX %02x\n", t / kNsPerUs, u.com, byte);
}

void trace_mcr(const Uart& u, uint8_t v, Time t) {
  std::fprintf(u.trace, "%" PRIu64 " COM%d MCR %02x\n", t / kNsPerUs, u.com, v);
}

// The THR's character enters the shift register at t. back_to_back: the previous character's
// last stop bit ends at t, so the stream goes on unless the frame changed.
void load_tsr(Uart& u, Time t, bool back_to_back) {
  UartFrame f = current_frame(u);
  if (back_to_back && same_frame(f, u.tsr_frame)) {
    ++u.stream_k;
  } else {
    u.stream_start = t;
    u.stream_k = 0;
  }
  uint64_t halves = static_cast<uint64_t>(f.halves());
  u.tsr = u.thr;
  u.tsr_frame = f;
  u.tsr_start = u.stream_start + f.half_offset(u.stream_k * halves);
  u.tsr_end = u.stream_start + f.half_offset((u.stream_k + 1) * halves);
  u.tsr_full = true;
  u.thr_full = false;
  u.thr_ipending = true;
  update_lsr(u);
  if (u.trace) trace_tx(u, u.tsr, f, u.tsr_start);
  if (u.backend) u.backend->transmit(u, u.tsr, f, u.tsr_start);
  uart_update_irq(u);
}

// A register write that may change the frame: logged when a character is shifting.
void frame_written(Uart& u, uint16_t reg, const UartFrame& before) {
  UartFrame after = current_frame(u);
  if (u.tsr_full && !same_frame(before, after))
    log_push(u.frame_log, UartFrameChange{now(), reg, u.tsr_frame, after});
}

void modem_event(Uart& u, bool output, uint8_t line, bool level, Time t) {
  log_push(u.modem_log, UartModemEvent{t, output, line, level});
}

Time char_time(const Uart& u) {
  UartFrame f = current_frame(u);
  return f.half_offset(static_cast<uint64_t>(f.halves()));
}

// When the character at the head of the receive line lands, RBR permitting.
Time rx_due(const Uart& u) {
  const UartRx& c = u.rx_line.front();
  return (c.arrival > u.rx_last_due ? c.arrival : u.rx_last_due) + char_time(u);
}

// Characters whose time has come land in RBR, one at a time.
void rx_land(Uart& u, Time t) {
  while (!u.rx_line.empty()) {
    Time due = rx_due(u);
    if (due > t) return;
    if ((u.lsr & LSR_DR) && t < u.rx_landed + char_time(u)) return;  // not yet an overrun
    UartRx c = u.rx_line.front();
    u.rx_line.pop_front();
    u.rx_last_due = due;
    u.rx_landed = t;
    uart_receive(u, c.byte, c.errors);
    if (u.trace) trace_rx(u, c.byte, c.errors, due);
  }
}

// The next moment at which LSR can change by itself: the transmitter's next step, or a
// received character landing.
Time lsr_next_change(const Uart& u) {
  Time t = uart_thr_empty_at(u);
  if (!u.rx_line.empty() && !(u.lsr & LSR_DR)) {
    Time due = rx_due(u);
    if (due < t) t = due;
  }
  return t;
}

}  // namespace

int UartFrame::stop_halves() const {
  if (!(lcr & LCR_STB)) return 2;
  return data_bits() == 5 ? 3 : 4;
}

Time UartFrame::half_offset(uint64_t n) const {
  // n x divisor / (2 x 115200) s, in ns, rounded once; split so that it cannot overflow
  const uint64_t num = static_cast<uint64_t>(effective_divisor(divisor)) * kNsPerS;
  const uint64_t den = 2ull * kUartClockHz;
  const uint64_t q = num / den, r = num % den;
  return n * q + (n * r + den / 2) / den;
}

int UartFrame::parity_bit(uint8_t data) const {
  if (lcr & LCR_SPAR) return (lcr & LCR_EPS) ? 0 : 1;  // stick: EPS set sends 0
  int ones = 0;
  for (int i = 0; i < data_bits(); ++i) ones += (data >> i) & 1;
  return (lcr & LCR_EPS) ? (ones & 1) : !(ones & 1);
}

void uart_set_irq_hook(UartIrqHook hook) { g_irq_hook = hook; }

void uart_init(Uart& u, int com, uint16_t base, int irq, UartBackend* backend) {
  u.rbr = u.thr = u.tsr = 0;
  u.ier = 0;
  u.iir = IIR_NO_INT;
  u.lcr = 0;
  u.mcr = 0;
  u.lsr = LSR_THRE | LSR_TEMT;
  u.msr = 0;
  u.scr = 0;
  u.divisor = 12;  // 9600 baud, as the BIOS leaves a port
  u.thr_full = u.tsr_full = u.thr_ipending = false;
  u.tsr_frame = UartFrame{0, 12};
  u.tsr_start = u.tsr_end = u.stream_start = 0;
  u.stream_k = 0;
  u.irq_level = false;
  u.rx_last_due = u.rx_landed = 0;
  u.rx_line.clear();
  u.com = com;
  u.base = base;
  u.irq = irq;
  u.backend = backend;
  u.trace = nullptr;
  u.frame_log.clear();
  u.modem_log.clear();
  if (backend) u.msr = static_cast<uint8_t>(backend->modem_inputs() & MSR_LINES);
}

void uart_update_irq(Uart& u) {
  uint8_t id = IIR_NO_INT;
  if ((u.ier & IER_ELSI) && (u.lsr & LSR_ERRORS))
    id = IIR_RLSI;
  else if ((u.ier & IER_ERBFI) && (u.lsr & LSR_DR))
    id = IIR_RDI;
  else if ((u.ier & IER_ETBEI) && u.thr_ipending)
    id = IIR_THRI;
  else if ((u.ier & IER_EDSSI) && (u.msr & MSR_DELTAS))
    id = IIR_MSI;
  u.iir = id;
  // On a PC the chip's INTRPT output reaches the bus only through OUT2.
  bool level = id != IIR_NO_INT && (u.mcr & MCR_OUT2);
  if (level != u.irq_level) {
    u.irq_level = level;
    if (g_irq_hook) g_irq_hook(u.irq, level);
  }
}

void uart_sync(Uart& u, Time t) {
  while (u.tsr_full && u.tsr_end <= t) {
    Time end = u.tsr_end;
    u.tsr_full = false;
    if (u.thr_full) load_tsr(u, end, true);
  }
  update_lsr(u);
  if (u.backend) u.backend->sync(u, t);
  rx_land(u, t);
}

Time uart_thr_empty_at(const Uart& u) {
  if (!u.thr_full) return now();
  return u.tsr_end;  // the TSR takes it when the character on the line ends
}

Time uart_drain(Uart& u) {
  Time end = now();
  while (u.tsr_full) {
    end = u.tsr_end;
    uart_sync(u, end);
  }
  if (u.backend) u.backend->close(u);
  return end;
}

uint8_t uart_read(Uart& u, uint16_t off) {
  uart_sync(u, now());
  switch (off) {
    case 0:
      if (u.lcr & LCR_DLAB) return static_cast<uint8_t>(u.divisor & 0xFF);
      u.lsr = static_cast<uint8_t>(u.lsr & ~LSR_DR);
      uart_update_irq(u);
      return u.rbr;
    case 1:
      if (u.lcr & LCR_DLAB) return static_cast<uint8_t>(u.divisor >> 8);
      return u.ier;
    case 2: {
      uint8_t v = u.iir;
      if ((v & (IIR_NO_INT | IIR_ID_MASK)) == IIR_THRI) {
        u.thr_ipending = false;
        uart_update_irq(u);
      }
      return v;
    }
    case 3:
      return u.lcr;
    case 4:
      return u.mcr;
    case 5: {
      // A poll that cannot change before the next event jumps there.
      if (!(u.lsr & LSR_THRE)) {
        advance_to(lsr_next_change(u));
        uart_sync(u, now());
      }
      uint8_t v = u.lsr;
      u.lsr = static_cast<uint8_t>(u.lsr & ~LSR_ERRORS);
      uart_update_irq(u);
      return v;
    }
    case 6: {
      uint8_t v = u.msr;
      u.msr = static_cast<uint8_t>(u.msr & ~MSR_DELTAS);
      uart_update_irq(u);
      return v;
    }
    case 7:
      return u.scr;
  }
  return 0xFF;
}

void uart_write(Uart& u, uint16_t off, uint8_t v) {
  Time t = now();
  uart_sync(u, t);
  switch (off) {
    case 0:
      if (u.lcr & LCR_DLAB) {
        UartFrame before = current_frame(u);
        u.divisor = static_cast<uint16_t>((u.divisor & 0xFF00) | v);
        frame_written(u, UART_DLL, before);
        break;
      }
      u.thr = v;
      u.thr_ipending = false;
      if (u.tsr_full) {
        // a second character while THR is still full overwrites it, as on the chip
        u.thr_full = true;
        update_lsr(u);
        uart_update_irq(u);
      } else {
        u.thr_full = true;
        load_tsr(u, t, false);
      }
      break;
    case 1:
      if (u.lcr & LCR_DLAB) {
        UartFrame before = current_frame(u);
        u.divisor = static_cast<uint16_t>((u.divisor & 0x00FF) | (v << 8));
        frame_written(u, UART_DLM, before);
        break;
      }
      if ((v & IER_ETBEI) && !(u.ier & IER_ETBEI) && (u.lsr & LSR_THRE)) u.thr_ipending = true;
      u.ier = static_cast<uint8_t>(v & 0x0F);
      uart_update_irq(u);
      break;
    case 2:
      break;  // FCR: the 16450 has no FIFO
    case 3: {
      UartFrame before = current_frame(u);
      bool was_break = (u.lcr & LCR_SBRK) != 0;
      u.lcr = v;
      frame_written(u, UART_LCR, before);
      bool is_break = (v & LCR_SBRK) != 0;
      if (is_break != was_break && u.backend) u.backend->line_break(u, is_break, t);
      break;
    }
    case 4: {
      uint8_t old = u.mcr;
      u.mcr = static_cast<uint8_t>(v & MCR_MASK);
      if (u.trace) trace_mcr(u, u.mcr, t);
      uint8_t changed = old ^ u.mcr;
      for (uint8_t line : {MCR_DTR, MCR_RTS, MCR_OUT2})
        if (changed & line) modem_event(u, true, line, (u.mcr & line) != 0, t);
      if ((changed & (MCR_DTR | MCR_RTS)) && u.backend)
        u.backend->modem_control(u, (u.mcr & MCR_DTR) != 0, (u.mcr & MCR_RTS) != 0, t);
      uart_update_irq(u);
      break;
    }
    case 5:
    case 6:
      break;  // status registers: writes are for factory test only
    case 7:
      u.scr = v;
      break;
  }
}

void uart_rx_enqueue(Uart& u, uint8_t byte, uint8_t lsr_errors, Time t) {
  u.rx_line.push_back(UartRx{byte, static_cast<uint8_t>(lsr_errors & (LSR_PE | LSR_FE | LSR_BI)), t});
}

size_t uart_rx_pending(const Uart& u) { return u.rx_line.size(); }

void uart_receive(Uart& u, uint8_t byte, uint8_t lsr_errors) {
  if (u.lsr & LSR_DR) u.lsr |= LSR_OE;
  u.rbr = byte;
  u.lsr = static_cast<uint8_t>(u.lsr | LSR_DR | (lsr_errors & (LSR_PE | LSR_FE | LSR_BI)));
  uart_update_irq(u);
}

void uart_set_modem_inputs(Uart& u, uint8_t lines) { uart_set_modem_inputs(u, lines, now()); }

void uart_set_modem_inputs(Uart& u, uint8_t lines, Time t) {
  lines &= MSR_LINES;
  uint8_t old = u.msr & MSR_LINES;
  uint8_t changed = old ^ lines;
  if (!changed) return;
  uint8_t deltas = 0;
  if (changed & MSR_CTS) deltas |= MSR_DCTS;
  if (changed & MSR_DSR) deltas |= MSR_DDSR;
  if (changed & MSR_DCD) deltas |= MSR_DDCD;
  if ((old & MSR_RI) && !(lines & MSR_RI)) deltas |= MSR_TERI;  // trailing edge only
  for (uint8_t line : {MSR_CTS, MSR_DSR, MSR_RI, MSR_DCD})
    if (changed & line) modem_event(u, false, line, (lines & line) != 0, t);
  u.msr = static_cast<uint8_t>((u.msr & MSR_DELTAS) | deltas | lines);
  uart_update_irq(u);
}

}  // namespace pc
