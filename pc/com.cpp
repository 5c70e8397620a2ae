// The serial ports: UARTs wired to the backends the settings name, and the SPX_TRACE file.
#include "pc/com.h"

#include <memory>
#include <string>

#include "pc/pic.h"
#include "pc/pty.h"
#include "pc/track_internal.h"
#include "pc/tty.h"

namespace pc {

namespace {

struct ComPort {
  std::unique_ptr<Uart> uart;
  std::unique_ptr<UartBackend> backend;
};

ComPort g_ports[4];
std::FILE* g_trace = nullptr;

uint8_t com_ioport_read(void* dev, uint16_t offset) {
  return uart_read(*static_cast<Uart*>(dev), offset);
}

void com_ioport_write(void* dev, uint16_t offset, uint8_t value) {
  uart_write(*static_cast<Uart*>(dev), offset, value);
}

// COM1 and COM3 share IRQ4, COM2 and COM4 IRQ3: the line is high while either drives it.
void com_irq(int irq, bool) {
  bool level = false;
  for (const ComPort& p : g_ports)
    if (p.uart && p.uart->irq == irq && p.uart->irq_level) level = true;
  pic_set_irq(irq, level);
}

void com_entry() { com_sync(); }

void close_trace() {
  if (g_trace) std::fclose(g_trace);
  g_trace = nullptr;
}

}  // namespace

void com_reset() {
  for (ComPort& p : g_ports) p = ComPort{};
  close_trace();
  track_reset();
  track_log_open();
  uart_set_irq_hook(com_irq);
  const char* names[4] = {"SPX_COM1", "SPX_COM2", "SPX_COM3", "SPX_COM4"};
  std::string trace_file = setting("SPX_TRACE");
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    std::string kind = setting(names[i]);
    if (kind == "none") continue;
    ComPort& p = g_ports[i];
    if (kind == "track")
      p.backend = track_backend(i + 1);
    else if (kind == "pty")
      p.backend = pty_backend(i + 1);
    else
      p.backend = tty_backend(i + 1, kind.substr(4));
    if (!trace_file.empty() && !g_trace) {
      // appended: the programs of one working directory share the machine and its lines
      g_trace = std::fopen(trace_file.c_str(), "ae");
      if (!g_trace) fatal("SPX_TRACE=" + trace_file + ": cannot open the file for writing");
      std::setvbuf(g_trace, nullptr, _IOLBF, 0);
    }
    p.uart = std::make_unique<Uart>();
    uart_init(*p.uart, i + 1, kComBase[i], kComIrq[i], p.backend.get());
    p.uart->trace = g_trace;
    map_ports(kComBase[i], 8, p.uart.get(), com_ioport_read, com_ioport_write);
    set_bios_word(2 * i, kComBase[i]);
    any = true;
  }
  if (any) add_entry_hook(com_entry);
}

void com_shutdown() {
  Time end = 0;
  bool any = false;
  for (ComPort& p : g_ports) {
    if (!p.uart) continue;
    any = true;
    Time e = uart_drain(*p.uart);
    if (e > end) end = e;
  }
  // the chips finish what they hold before the next program can use the line
  if (any) advance_to(end);
  track_log_end();
  for (ComPort& p : g_ports) p = ComPort{};
  close_trace();
  track_reset();
}

Uart* com_uart(int n) {
  if (n < 1 || n > 4) return nullptr;
  return g_ports[n - 1].uart.get();
}

void com_sync() {
  Time t = now();
  for (ComPort& p : g_ports)
    if (p.uart) uart_sync(*p.uart, t);
}

}  // namespace pc
