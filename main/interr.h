// The host port (INTERR): the second serial port, on which a host program talks P50/P50X.
//
// Owns the receive ring (queue, input_index, output_index), the port's base InterrPort, the
// saved vector and the settings text Interr_TXT. Received bytes and line-status events come
// in by interrupt (serial_isr on IRQ4 for COM1/COM3, IRQ3 for COM2/COM4) and are taken one at
// a time by the host poll (p50, p50x); replies go out by polling. Opened and closed by the
// start-up and the fatal exit (spx80g); the settings com_I, Comm_DLAB, Comm_LCR, Comm_baud
// are the configuration's (config).
// Uses pc/dos.h: port I/O, the BIOS data area, getvect/setvect, the 8259 at 20h/21h.
#pragma once

#include <cstdint>

#include "pc/dos.h"
#include "tracksignal/program.h"

constexpr int INTERR_RING = 512;

// Ring entries: 0..255 a data byte; S * 256 + 255 a line-status event with LSR value S.
extern uint16_t queue[INTERR_RING];
extern volatile uint16_t input_index;   // written by the handler only
extern volatile uint16_t output_index;  // written by the reader only
extern uint16_t InterrPort;             // I/O base of the host UART, 0 while closed
extern InterruptHandler old_vector;     // the vector before serial_isr
// Interr_TXT, "9600b/8bt/2stb/np\n ", is declared in tracksignal/program.h.

// One row of the host rate table (divisor of 115200 Hz; only its low byte is programmed).
struct Interr_Rate {
  uint16_t baud;
  uint8_t divisor;
  const char* text;
};
constexpr int INTERR_RATES = 6;
extern const Interr_Rate Interr_Rates[INTERR_RATES];

// Divisor for a rate of the table, 0 for any other rate.
uint8_t Interr_Divisor(unsigned rate);

// Opens COM n with divisor and line control, installs serial_isr, unmasks its IRQ. Returns
// the base; 0 when the BIOS lists no such port (then nothing is touched and the program runs
// without a host).
uint16_t init_Interr(int16_t n, int16_t divisor, int16_t lcr);
void serial_isr();
// The next ring entry, or -1 when the ring is empty.
int get_Interr_COM();
void put_Interr_COM(uint8_t c);
// The text, then 0Dh and "]".
void write_Interr_COM(const char* text);
// Switches the open port to a rate of the table (8N2), after the transmitter has emptied, and
// rebuilds Interr_TXT for it. Returns 1; an unknown rate prints the refusal, leaves the port
// and the text as they were and returns 0.
int16_t baud_Interr_COM(unsigned rate);
// Closes the port (interrupts off, lines dropped, mask and vector restored, 2400 8N1).
// Does nothing when the port was never opened.
void Cleanup_Interr();
// Builds Interr_TXT from a divisor (0: "baudrate error") and a line control value.
void Make_Interr_TXT(int16_t divisor, int16_t lcr);
