// The `pty` backend: a pseudo-terminal behind a COM port, for a host program on this machine.
//
// At open the backend makes the link COMn in the working directory pointing at the slave
// (mode 0600: no other user reads it) and removes it at close. The link is owned: the
// program that made it holds the lock file .COMn.lock beside it locked while it runs. A link
// whose lock is held is left alone (its program still runs: a companion program started by
// the main program does not take the host's port); any other is stale and replaced, also
// when its pseudo-terminal number now serves another program's terminal. It keeps a slave
// descriptor of its own open, so a host may close and reopen the port (hosts do, while they
// detect the rate) without the master failing; the slave is raw, so nothing is echoed or
// translated.
// The UART's rate and frame are applied to the slave's termios, so a host reading its
// settings sees them. A pty carries no breaks, framing or parity errors and no modem lines:
// CTS, DSR and DCD are held on, RI off; DTR and RTS are only logged by the UART. Output while
// no host holds the slave waits in the pty's buffer and is dropped when that is full: a
// missing peer never blocks the machine. Input is taken only while the UART's receive line
// is short, so bytes a host sends in a burst wait in the pty, not in a ring that overflows.
#pragma once

#include <memory>
#include <string>

#include "pc/uart.h"

namespace pc {

std::unique_ptr<UartBackend> pty_backend(int com);

// The slave's path of the pty behind COM n, empty when it has none (tests).
std::string pty_slave_path(int com);

}  // namespace pc
