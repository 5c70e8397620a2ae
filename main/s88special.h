// S88 specials: contacts that set turnouts ('W' follows the level, 'A' sets a fixed position)
// and four S88 push-buttons that form a hand controller ('H').
//
// Owns the table S88REG, the working record S88reg and the count S88EvtScan. Specials are
// appended by the database reader, Configure_Hand (hand.h) and the merge of the S88-specials
// editor; the per-pass scan joins this module with the S88 specials' logic.
#pragma once

#include "main/records.h"

constexpr int16_t S88_CONTACT_MAX = 31 * 16;  // contacts of 31 modules

extern S88Reg_Record S88REG[S88REG_SIZE];
extern S88Reg_Record S88reg;
extern int16_t S88EvtScan;  // specials in use, S88REG[0 .. S88EvtScan - 1]

// Appends a special (left in S88reg). More than 64 specials, or a contact outside
// 0..S88_CONTACT_MAX, is fatal.
void Add_S88special(char type, int16_t target, int16_t contact);

// Modules of the S88 bus that the specials use, and the chain they are on (0 primary, 1
// secondary); set at start-up (spx80g).
extern int16_t S88_aantal;
extern int16_t Bus;

// The S88 specials, once per main-loop pass while any are defined. (A seam until the S88
// specials' logic is built: it changes nothing.)
void Scan_S88specials();
