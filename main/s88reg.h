// S88 specials: contacts that set turnouts ('W' follows the level, 'A' sets a fixed position)
// and four S88 push-buttons that form a hand controller ('H').
//
// Owns the table S88REG, the working record S88reg and the count S88EvtScan. Specials are
// appended by the database reader, Configure_Hand (hand.h) and the merge of the S88-specials
// editor; the main loop calls Scan_S88specials once a pass while any exist. Reads the S88
// words S88Spec / S88SpecChanged (spxs881) and clears them after each scan; calls the turnout
// table (Zoek_Wissel, Trnt), the locomotive table and operations (L_Adres, Update_Speed,
// Set_Functions, Update_LocEvent), the refresh (AAN, UIT, Multi_Protocoll, Nu), the turnout
// initialisation, SelectH (hand.h), the screen (LocInfo) and EXIT.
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

// The S88 specials, once per main-loop pass while any are defined: 'W' and 'A' while the
// track is on, 'H' always; then the S88 words of the configured modules are cleared.
void Scan_S88specials();

// 1 when contact's bit differs from the one kept in channel 1 or 2 of S88reg (the new bit is
// kept and S88reg stored), else 0; 0 also when the contact's module completed no scan since
// the last pass.
int16_t S88CmpBit(int16_t contact, int16_t channel);

// The hand code of the four buttons from contact (contact 1, 5, 9 or 13 of a module; else 0):
// 8 b1 + 4 b2 + 2 b3 + b4, with 4000h added for the release of buttons 1-2; 0 when there is
// nothing to do. Keeps the button states in S88reg's channels.
int16_t S88HandBit(int16_t contact);

// Carries out hand code `code` for the hand controller of the special in S88reg.
void verwerk_S88hand(int16_t code);
