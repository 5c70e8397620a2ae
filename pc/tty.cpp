// termios through termios2 (any rate), the PARMRK decoder and the `tty:DEVICE` backend.
//
// This file speaks to the kernel's termios2 directly and so must not see <termios.h>.
#include "pc/tty.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

struct StandardRate {
  unsigned baud;
  unsigned code;
};
// Holds the rates that have a termios constant. 115200 can end the table because tty_rate never
// returns more: divisor 1 gives exactly that.
constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// A rate missing from the table keeps BOTHER, which makes the kernel take the number from c_ispeed
// and c_ospeed. Divisor 7 gives 16457 baud, for example, and goes this way.
void set_speed(termios2& t, unsigned baud) {
  unsigned code = BOTHER;
  for (const StandardRate& r : kStandardRates)
    if (r.baud == baud) code = r.code;
  // Input rate bits sit IBSHIFT above the output bits. Both fields are cleared first, since old
  // bits ORed with the new code would select another rate.
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= code | (code << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
}

}  // namespace

unsigned tty_rate(uint16_t divisor) {
  unsigned d = divisor ? divisor : 65536u;
  // Adding d / 2 rounds to the nearest whole rate: divisor 12 gives 9600, and divisor 0 gives
  // 147968 / 65536 = 2.
  return (kUartClockHz + d / 2) / d;
}

// Changes only rate and frame bits of the current settings, so raw mode set earlier survives. An
// lcr of 1Bh becomes CS8 with PARENB, that is 8 data bits and even parity.
bool tty_set_line(int fd, unsigned baud, uint8_t lcr) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  set_speed(t, baud);
  static const unsigned kSizes[4] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= kSizes[lcr & LCR_WLS_MASK];
  if (lcr & LCR_STB) t.c_cflag |= CSTOPB;
  if (lcr & LCR_PEN) {
    t.c_cflag |= PARENB;
    // With CMSPAR, PARODD selects a parity bit fixed at 1 and its absence one fixed at 0, which
    // matches UartFrame::parity_bit.
    if (!(lcr & LCR_EPS)) t.c_cflag |= PARODD;
    if (lcr & LCR_SPAR) t.c_cflag |= CMSPAR;
  }
  if (ioctl(fd, TCSETS2, &t) != 0) return false;
  // TCSETS2 can succeed although the driver chose another rate, so the settings are read back and
  // the output rate must match exactly.
  termios2 check{};
  if (ioctl(fd, TCGETS2, &check) != 0) return false;
  return check.c_ospeed == baud;
}

bool tty_make_raw(int fd, bool mark_errors) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                 IXANY | IGNPAR | INPCK);
  if (mark_errors) t.c_iflag |= PARMRK | INPCK;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Hardware flow control would let the driver move RTS, which belongs to modem_control. CLOCAL
  // below makes the line ignore carrier loss.
  t.c_cflag &= ~CRTSCTS;
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

// State 1 means FFh was seen, state 2 FFh 00h. It persists between calls, so an escape split over
// two reads still decodes. The outputs are written only when the result is true. With parity on,
// FFh 00h 41h yields 41h with LSR_PE.
bool ParmrkDecoder::feed(uint8_t c, bool parity_on, uint8_t* byte, uint8_t* errors) {
  switch (state) {
    case 0:
      if (c == 0xFF) {
        state = 1;
        return false;
      }
      *byte = c;
      *errors = 0;
      return true;
    case 1:
      state = c == 0x00 ? 2 : 0;
      if (state == 2) return false;
      *byte = c;  // FFh FFh is a data FFh
      *errors = 0;
      return true;
    default:
      state = 0;
      *byte = c;
      if (c == 0x00)
        *errors = LSR_BI | LSR_FE;  // a break reads as a 0 without stop bit
      else
        *errors = parity_on ? LSR_PE : LSR_FE;
      // The kernel's mark does not tell parity from framing errors, so the parity setting decides
      // which bit is reported.
      return true;
  }
}

namespace {

// Owns the descriptor; fd_ is -1 once shut, and the methods test for that before using it.
class TtyBackend : public UartBackend {
 public:
  TtyBackend(int com, const std::string& device) : com_(com), device_(device) {
    // O_NONBLOCK keeps the open from waiting for carrier and later reads and writes from stalling
    // the emulation.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
      fatal("SPX_COM" + std::to_string(com) + "=tty:" + device + ": " + std::strerror(errno));
    // Saved before raw mode is applied, so that shut can put back what was there.
    saved_ok_ = ioctl(fd_, TCGETS2, &saved_) == 0;
    if (!saved_ok_ || !tty_make_raw(fd_, true))
      fatal("SPX_COM" + std::to_string(com) + "=tty:" + device + ": not a serial device");
    // Opening the device raised DTR and RTS; the chip starts with both off. A booster on
    // this port would otherwise power the track before the program sends it a signal.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);
  }
  ~TtyBackend() override { shut(); }

  void transmit(Uart&, uint8_t byte, const UartFrame&, Time) override {
    if (fd_ >= 0) (void)::write(fd_, &byte, 1);  // a full output buffer drops, never blocks
  }

  void modem_control(Uart&, bool dtr, bool rts, Time) override {
    if (fd_ < 0) return;
    int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    if (set) ioctl(fd_, TIOCMBIS, &set);
    if (clear) ioctl(fd_, TIOCMBIC, &clear);
  }

  void line_break(Uart&, bool on, Time) override {
    if (fd_ >= 0) ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
  }

  uint8_t modem_inputs() override { return read_modem(); }

  void sync(Uart& u, Time t) override {
    if (fd_ < 0) return;
    apply_line(u);
    // The peer is asked once per read slice, not at every port access (a system call each):
    // what arrived is paced by the UART's receiver, and half a millisecond is less than the
    // main loop's own pass.
    if (t < next_read_) return;
    next_read_ = t + kReadSliceNs;
    uint8_t buf[64];
    // The limit is tested only between reads: with 15 pending, one more read can still add up to
    // 64 bytes.
    while (uart_rx_pending(u) < kRxBacklog) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        uint8_t byte, errors;
        if (parmrk_.feed(buf[i], (u.lcr & LCR_PEN) != 0, &byte, &errors))
          uart_rx_enqueue(u, byte, errors, t);
      }
    }
    if (t >= next_modem_poll_) {
      next_modem_poll_ = t + kNsPerMs;
      uart_set_modem_inputs(u, read_modem());
    }
  }

  void close(Uart&) override { shut(); }

 private:
  static constexpr size_t kRxBacklog = 16;
  static constexpr Time kReadSliceNs = 500 * kNsPerUs;
  Time next_read_ = 0;

  uint8_t read_modem() {
    int bits = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return MSR_CTS | MSR_DSR | MSR_DCD;
    uint8_t msr = 0;
    if (bits & TIOCM_CTS) msr |= MSR_CTS;
    if (bits & TIOCM_DSR) msr |= MSR_DSR;
    if (bits & TIOCM_RNG) msr |= MSR_RI;
    if (bits & TIOCM_CAR) msr |= MSR_DCD;
    return msr;
  }

  void apply_line(const Uart& u) {
    uint8_t frame = u.lcr & LCR_FRAME_MASK;
    // applied_ forces the first call through, since divisor 0 with frame 0 is a valid setting
    // equal to the initial fields.
    if (applied_ && u.divisor == divisor_ && frame == frame_) return;
    // Remembered before the device answers, so a refused setting is not retried at every sync.
    applied_ = true;
    divisor_ = u.divisor;
    frame_ = frame;
    unsigned baud = tty_rate(u.divisor);
    if (!tty_set_line(fd_, baud, frame) && !refused_said_) {
      refused_said_ = true;
      std::fprintf(stderr, "spoorvex pc: COM%d=tty:%s: the device does not take %u baud (divisor %u)\n",
                   com_, device_.c_str(), baud, u.divisor ? u.divisor : 65536u);
    }
  }

  // Reached from both close and the destructor; the second call finds fd_ at -1 and does nothing.
  // Settings are restored first because the ioctl needs the open descriptor.
  void shut() {
    if (fd_ < 0) return;
    if (saved_ok_) ioctl(fd_, TCSETS2, &saved_);
    ::close(fd_);
    fd_ = -1;
  }

  int com_;
  std::string device_;
  int fd_ = -1;
  termios2 saved_{};
  bool saved_ok_ = false;
  bool applied_ = false;
  uint16_t divisor_ = 0;
  uint8_t frame_ = 0;
  bool refused_said_ = false;
  Time next_modem_poll_ = 0;
  ParmrkDecoder parmrk_;
};

}  // namespace

std::unique_ptr<UartBackend> tty_backend(int com, const std::string& device) {
  return std::make_unique<TtyBackend>(com, device);
}

}  // namespace pc
