// The parallel port LPT1 and the virtual S88 bus behind it.
//
// LPT1 sits at 378h (BIOS word 40:0008; the word is 0 and nothing is mapped with
// SPX_LPT1=none). Registers: data (latched, reads back what was written), status (inputs),
// control (latched). An S88 interface drives two chains of modules from the data register
// and answers on two status lines:
//
//   data  D7 CLOCK (both chains)   D5 LOAD primary    D3 RESET primary
//         D2 LOAD secondary        D1 RESET secondary D0 supply, always 1
//   status S7 primary data, inverted by the port (0 = contact closed)
//          S5 secondary data (1 = contact closed)
//
// A module is 16 contact latches and a 16-bit shift register. A latch holds a contact that
// closed since the last RESET; RESET (while high) sets each latch to its contact's present
// state. A rising CLOCK while the chain's LOAD is high copies latches or closed contacts into
// the shift register, so that contact 1 of module 1 is on the data line; a rising CLOCK with
// LOAD low shifts by one contact, and the far end of the chain shifts in "open".
//
// The contacts and the module counts live in the machine file (Machine::s88_contacts,
// ::s88_modules), so scripts and the inspection tool can set them; the latches and shift
// registers are the interface's own state.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kLpt1Base = 0x378;
constexpr unsigned kBiosLpt1 = 8;  // offset of the LPT1 base in the BIOS data area

// Data register bits as the S88 interface wires them.
constexpr uint8_t S88_SUPPLY = 0x01;
constexpr uint8_t S88_RESET2 = 0x02;
constexpr uint8_t S88_LOAD2 = 0x04;
constexpr uint8_t S88_RESET1 = 0x08;
constexpr uint8_t S88_LOAD1 = 0x20;
constexpr uint8_t S88_CLOCK = 0x80;

// Status register bits.
constexpr uint8_t LPT_SR_BUSY = 0x80;  // pin 11, inverted by the port: primary data
constexpr uint8_t LPT_SR_PE = 0x20;    // pin 12: secondary data
// Bits 0-2 are not wired and read 1; ACK (6), SELECT (4) and ERROR (3) are pulled up.
constexpr uint8_t LPT_SR_IDLE = 0x5F;

// Build LPT1 from the settings (SPX_LPT1, SPX_S88_MODULES, SPX_S88_MODULES2). Called by
// devices_reset().
void lpt_reset();

// Contact (1..16) of module (1..): the modules of the primary chain first, then those of the
// secondary chain, as the programs number them. Returns false (and changes nothing) for a
// module or contact that the layout does not have. A contact that closes is latched at once.
bool s88_set_contact(int module, int contact, bool on);
bool s88_contact(int module, int contact);
// Whether the layout has that contact; the modules of both chains.
bool s88_has_contact(int module, int contact);
int s88_module_count();

}  // namespace pc
