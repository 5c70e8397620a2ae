// The serial ports of the virtual PC: four 8250/16450 UARTs built from SPX_COM1..SPX_COM4.
//
// Owns the UART records, their backends and the SPX_TRACE file. Called by devices.cpp (reset,
// shutdown) and by the platform's entry points (through a hook it registers); tests reach a
// port's chip with com_uart(). Internal to pc/.
#pragma once

#include <cstdint>

#include "pc/uart.h"

namespace pc {

// BIOS bases and IRQ lines of COM1..COM4.
constexpr uint16_t kComBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kComIrq[4] = {4, 3, 4, 3};

// Builds the ports from the settings: maps the ports and sets the BIOS word of each port that
// exists; a port set to `none` keeps word 0 and nothing is mapped (its ports read FFh).
void com_reset();
// The program ends: characters still in a chip go out, backends close, the trace is closed.
void com_shutdown();

// The chip of COM n (1..4), or nullptr when the port does not exist.
Uart* com_uart(int n);

// Brings every chip and backend up to the present.
void com_sync();

}  // namespace pc
