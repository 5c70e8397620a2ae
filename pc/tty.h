// The `tty:DEVICE` backend: a real serial device behind a COM port, and the termios work that
// the `pty` backend shares.
//
// The device is put in raw mode with PARMRK and INPCK, so that breaks and framing or parity
// errors come in band (FFh 00h x); they become line-status bits of the character at its
// receive time. The UART's divisor and frame are applied through termios2 (any rate: BOTHER
// where no standard constant fits); a divisor the device refuses is said once on stderr.
// DTR and RTS go through the modem-control ioctls (both off at open, as the chip starts), a
// break through TIOCSBRK/TIOCCBRK, and the modem inputs are read with TIOCMGET (a device
// without them holds CTS, DSR and DCD on). The device's settings are restored on close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/uart.h"

namespace pc {

// Rate of a divisor of 115200 Hz, rounded (0 counts as 65536).
unsigned tty_rate(uint16_t divisor);

// Applies a rate and the frame of an 8250 line control value to a terminal. Returns false
// when the device refuses.
bool tty_set_line(int fd, unsigned baud, uint8_t lcr);
// No echo, no translation, reads return what is there; mark_errors: PARMRK and INPCK, breaks
// read as FFh 00h 00h.
bool tty_make_raw(int fd, bool mark_errors);

// The PARMRK escapes of a raw device, byte by byte.
struct ParmrkDecoder {
  int state = 0;
  // Feeds one byte read from the device. Returns true when a received character is complete:
  // its value and its LSR error bits (LSR_BI | LSR_FE for a break, LSR_PE or LSR_FE for a
  // character received with an error) are in *byte and *errors.
  bool feed(uint8_t c, bool parity_on, uint8_t* byte, uint8_t* errors);
};

// Opens the device for COM n; a device that cannot be opened stops the start and names itself.
std::unique_ptr<UartBackend> tty_backend(int com, const std::string& device);

}  // namespace pc
