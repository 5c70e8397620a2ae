// The booster port: a polled 8250/16450 UART whose transmit line is the track signal, whose
// DTR switches the booster, RTS the programming track, and whose DSR reports a short circuit.
#pragma once

#include <cstdint>

extern int16_t BoosterPort;   // I/O base of the UART, from the BIOS data area
extern int16_t act_DLAB;      // divisor of the frame last set
extern int16_t act_LCR;       // line control of the frame last set
extern int16_t online;        // 1 while the booster output is on
extern int16_t PRG;           // 1 while the programming track is selected

// Modem-control values of the main program (OUT2 always on).
constexpr uint8_t MCR_BOOSTER_PRG = 0x0B;   // DTR, RTS: booster on, programming track
constexpr uint8_t MCR_BOOSTER_MAIN = 0x09;  // DTR: booster on, main track
constexpr uint8_t MCR_BOOSTER_OFF = 0x08;
// Those of the companion programs (FORM_TOOL, FORM_EDITOR): they take no interrupt, no OUT2.
constexpr uint8_t MCR_TOOL_PRG = 0x03;
constexpr uint8_t MCR_TOOL_MAIN = 0x01;
constexpr uint8_t MCR_TOOL_OFF = 0x00;

// One row of the frame table: a mode matches when its protocol letter is `proto`, and its kind
// is in `kinds` (nullptr: any), and its modifier is `modifier` (0: any). First match wins.
struct Booster_Frame {
  char proto;
  const char* kinds;
  char modifier;
  uint8_t divisor;   // of 115200 Hz
  uint8_t lcr;
};
constexpr int BOOSTER_FRAMES = 5;
extern const Booster_Frame Booster_Frames[BOOSTER_FRAMES];

// Opens COM n (1..4) with the DCC frame and the booster on the programming-track value.
// Returns the base. A port the BIOS does not list is a fatal start-up error.
int16_t init_Booster_COM(int16_t n);
// The same opening with the booster left off (08h; the companion form 00h), online and PRG
// cleared: for the programs that power the track only where they switch it on themselves.
int16_t init_Booster_COM_Off(int16_t n);
// The row of Booster_Frames for a mode (a decoder type code or "N* ", "N*+", "M* ", "M*-",
// "N "), nullptr when its first character is neither 'N' nor 'M'.
const Booster_Frame* Booster_Frame_Of(const char* mode);
// Sets the frame for a mode, after the last character has left the line, and keeps it in
// act_DLAB and act_LCR. An unknown mode is fatal ("Error : baud_Booster_COM(..)", row 20).
void baud_Booster_COM(const char* mode);
// The companion programs' frame setting: waits for the holding register only (the UART
// latches a character's frame when it starts, so the frame of the one still on the line
// stays) and keeps no record. An unknown mode is fatal: "Error : B_init(mode)" at the cursor.
void B_Init(const char* mode);
// Waits for the transmit holding register (no time-out) and writes c.
void put_Booster_COM(uint8_t c);
int16_t B_status();   // non-zero: the booster reports a short circuit
// Booster on the main track (09h; on the programming track 0Bh while PRG is set), off (08h,
// PRG cleared), on the programming track (0Bh). The companion forms write 01h, 00h and 03h.
void B_online();
void B_offline();
void PRG_on();
// B_offline once the last character has left the line (holding and shift register empty; a
// port without a UART reads FFh, empty): the end of a program, which then cuts no packet.
void B_offline_When_Sent();
int16_t ONLINE();
