// Motorola encoder (SPXMOT1).
//
// Owns M_adres and the accessory code buffer wis_buf. Builds the packets of the working
// locomotive loc (types MO, MN, M5, MX, MF, ME) into its send slots, computes the value pair
// of the 27-step mode, and builds and sends turnout, signal and signal-function-decoder
// packets for the working turnout record wis.
//
// Called by the refresh, the turnout code and the decoder test programs. Calls the booster
// port (framing and bytes), ClockS88 for the gaps, the console for the optional trit display,
// and reads the MK and SFD settings and the working records loc and wis, which the linking
// program provides (tracksignal/program.h).
//
// A trit (0, 1, 2 = open) is two UART characters, one per Motorola bit, or at the
// one-character accessory rate one character:
//
//   coder                                  framing          trit 0     trit 1     open
//   l_code (locomotives, MF with '-')      38400 6N1        3F 3F      00 00      00 3F
//   f_code / w_code, two characters        115200 8E2       FE FE      00 00      00 FE
//   f_code '-' / w_code non-blank, one     38400 6N1        37         04         34
//
// Code buffers are int16 arrays whose element 0 is the next free index (from 1); once a
// packet is complete element 0 is decremented to the number of codes.
#pragma once

#include <cstdint>

constexpr int M_ADRES_SIZE = 256;
extern const uint16_t M_adres[M_ADRES_SIZE];

constexpr int WIS_BUF_SIZE = 20;
extern int16_t wis_buf[WIS_BUF_SIZE];  // the accessory and signal packet being sent

// Builds loc's packets into its slots; which: 0 speed, 1 m27_speed1, 2 m27_speed2. Returns
// MOT_OK, or MOT_BAD_ADDRESS when the address is one the packet cannot carry (ME above 80,
// the others above 255): then every slot is empty.
constexpr int16_t MOT_OK = 0;
constexpr int16_t MOT_BAD_ADDRESS = -1;
int16_t comp_marklin(int16_t which);
// m27_speed1 and m27_speed2 of loc from speed (0..28) and old_speed.
void comp_marklin_27MN();

// The four address positions of locomotive address a (0..255), two characters each.
void Marklin_Address(int16_t a, int16_t* buf);
void l_code(int16_t* buf, int16_t t);
// f_code and w_code draw the trit at the cursor when x and y are both non-zero.
void f_code(char mod, int16_t* buf, int16_t t, int16_t x, int16_t y);
void w_code(int16_t t, int16_t x, int16_t y);  // into wis_buf, by the modifier of wis

// Turnout or signal output addr (1..320) of wis, coil on (1) or off (0).
void Marklin_Accessory(int16_t addr, int16_t on, int16_t x, int16_t y);
// Signal-function decoder `decoder` (1..80), outputs f1..f4; mod: the record's modifier.
void MOT_SFD(int16_t decoder, char mod, int16_t f1, int16_t f2, int16_t f3, int16_t f4,
             int16_t x, int16_t y);
// Sends wis_buf twice with the MK pause.
void Booster_Mwis();
