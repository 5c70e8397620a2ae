// S88 bus on LPT1 and the calibrated fine timer (SPXS881).
//
// Owns the S88 contact arrays (S88bus, S88IBXset, S88IBX, S88IBXchanged, S88Spec,
// S88SpecChanged), the chain positions and debounce counters, and the timer: MsecLoop,
// ClockFreq and the delay count. Every millisecond delay of the system is ClockS88(ms),
// which clocks the S88 bus for a calibrated number of steps, so the contacts are read while
// packets wait for their gaps.
//
// Called by the encoders (packet gaps), the refresh, the host protocols, the S88 specials,
// the screen and the companion programs. Calls the parallel port through dos.h, the console
// (PRT, prtword, the calibration progress), the message line (Insert), and reads the
// S88 settings and the host state IB_prot, and reports sensor events in XEvent: these the
// linking program provides (tracksignal/program.h).
#pragma once

#include <cstdint>

constexpr int S88_MAX_MODULES = 31;  // both chains together
constexpr int S88_WORDS = 32;        // module words per contact array

// Data register values of the S88 interface.
constexpr uint8_t S88_IDLE = 0x01;    // supply bit, always set
constexpr uint8_t S88_CLK = 0x80;
constexpr uint8_t S88_LD1 = 0x20;     // LOAD, primary chain
constexpr uint8_t S88_RST1 = 0x08;    // RESET, primary chain
constexpr uint8_t S88_LD2 = 0x04;     // LOAD, secondary chain
constexpr uint8_t S88_RST2 = 0x02;    // RESET, secondary chain

// Contact arrays: index = module number from 0 (the secondary chain's after the primary's);
// contact 1 of a module is bit 15, contact 16 bit 0.
extern uint16_t S88bus[S88_WORDS];         // debounced contact state
extern uint16_t S88IBXset[S88_WORDS];      // changed since last reported to a P50X host
extern uint16_t S88IBX[S88_WORDS];         // module state latched for the P50X host
extern uint16_t S88IBXchanged[S88_WORDS];  // 1: S88IBX holds an unread report
extern uint16_t S88Spec[S88_WORDS];        // OR of S88bus since the S88 specials cleared it
extern uint16_t S88SpecChanged[S88_WORDS]; // 1: the module completed a scan since cleared

// Scan state.
extern uint16_t S88_1_contact;   // position on the primary chain, 0 .. modules * 16 - 1
extern uint16_t S88_2_contact;   // position on the secondary chain
extern int16_t Module_1;         // S88_1_contact / 16
extern int16_t Module_2;         // S88_2_contact / 16
extern int16_t Contact;          // position mod 16 (both chains share it)
extern uint16_t Mask;            // 0x8000 >> Contact
extern int16_t Aantal_1;         // modules clocked on the primary chain (16 until S88_Init)
extern int16_t ContactState_1;   // last bit read from each chain
extern int16_t ContactState_2;
extern uint16_t S88Count[S88_MAX_MODULES * 16];  // debounce counters
extern int16_t Steller;          // full scans of the longer chain

// Timer.
extern uint16_t MsecLoop;    // clock steps per millisecond; 0 until calibrated
extern int16_t ClockFreq;    // wanted clock rate in kHz (steps per millisecond)
constexpr int16_t DefClockFreq = 10;  // kHz, the calibration's built-in target
extern int32_t S88_delay;    // iterations of S88_Wait after each port write, 1..32767
extern uint16_t S88_port;    // LPT1 base from the BIOS; 0: no parallel port

constexpr int32_t S88_DELAY_MAX = 32767;

// Clocks ClockS88_Steps(ms) steps of the bus: MsecLoop * ms rounded up, so with the rate
// that CountLoop rounds up a wait is never shorter than asked; none while MsecLoop is 0.
// When S88_Init found no parallel port, the main form waits ms, rounded up to whole
// milliseconds, with the platform's delay; the companion forms' waits then take no time, as
// every wait does before S88_Init.
// Main form: Aantal_1 primary modules, debounced, with the P50X reports and the specials'
// arrays. Companion forms: the primary chain over 16 modules, each read stored at once in
// S88bus below S88_aantal_1, the secondary's (S88_aantal_sec modules) from S88_aantal_1 on.
void ClockS88(float ms);
int32_t ClockS88_Steps(float ms);
// Finds the port, calibrates, clears the contact arrays and resets the modules. Returns the
// delay count, or 3 when the BIOS reports no parallel port (no calibration: delays as ClockS88
// says). row > 0: the screen row for the messages. Companion forms: no message without the
// port, the arrays and Aantal_1 are left as they are.
int16_t S88_Init(int16_t row);
// Sets the delay count so that one clock step lasts 1 / ClockFreq ms (or takes delayC).
// Main form: shows its progress on the message line and keeps the rate reached as ClockFreq.
// Companion forms: a negative delayC asks for the rate -delayC (then calibrates), nothing on
// the message line, ClockFreq stays.
int32_t S88_Calibrate(int16_t row);
// Clock steps per millisecond at the present delay count, rounded up (measured from the edge
// of a BIOS tick over 20000 steps).
int16_t CountLoop();
// The calibrated busy wait: S88_delay iterations.
void S88_Wait();
// At column 18 of row (row > 0): " ? " before calibration, else " %d " with MsecLoop.
// Companion forms: at column 24 "S88 klokfrequentie: " and " ? kHz." or "%2d kHz. ".
void PRT(int16_t row);
// The 16 contacts of a module word at the cursor, contact 1 first: a set contact as its
// number's last digit, a clear one as character 250. Companion forms: each on red when it is
// one of the four contacts group..group+3 (group 1, 5, 9 or 13), else on cyan; the main form
// passes group 0 and sets no colour.
void prtword(int16_t group, uint16_t w);
