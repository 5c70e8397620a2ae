// The decoder test programs' shared part (SPX-TXST): what the five programs built from it
// (SPX-LDW1, SPX-LDW2, SPX-LDW3, SPX-MFX and SPX-TEST) have in common.
//
// Offers:
//   - the locomotive table LOC (record 1 is the decoder being driven; the working record loc
//     is the track signal library's, tracksignal/program.h) and the last key, Key;
//   - Txst_Start, the start of every one of these programs: its shutdown (booster off on every
//     way out, once the character on the line has gone out), the main program's forms of the
//     track signal library's routines (FORM_MAIN), the date line of its windows
//     ("Versie:<Datum>": spxshared's MenuWindow in the window form WINDOW_TXST) and the
//     Motorola pauses;
//   - the booster port: Kies_Booster (com_B from spx-spec.tmp) and Open_Booster (opens it with
//     the booster off: power comes only with a signal);
//   - the text helpers Space, Wis_Regels, Tekst, Kop, Error_Tekst and Edit_String, the key reads
//     Lees_Toets and Toetsen_Weg;
//   - the sending wait H_Wacht, which sends LOC[1] with the program's slot sender while it
//     waits: Send_MOT, the Motorola-only sender (the programmers), or the track signal
//     library's Send_Baan_Signal (the test station), chosen with Zender;
//   - Lees_Getal, the range-checked decimal read of a typed number.
// MenuWindow and the window state (W_left .. W_bottom, Br, Datum) are spxshared's.
//
// Calls the console and keyboard (conio), the tick clock (dos.h), the booster port and the
// slot sender of the track signal library, and spxshared's spx-spec.tmp reader. The names the
// track signal library asks of its program (tracksignal/program.h) are the companions' one
// definition in tools/common (program_names.cpp); these programs take nothing else of
// spxtools, whose H_Wacht and Key are the DCC tools' own.
#pragma once

#include <cstdint>

#include "tracksignal/records.h"

constexpr int LOC_RECORDS = 102;  // record 0 unused; SPX-TEST: its TEST entry and 100 locomotives
extern Loc_Record LOC[LOC_RECORDS];

extern int16_t Key;     // the last key read: a character, or an extended key as -scan code
extern int16_t com_B;   // booster COM port 1..4

// Key codes as Key holds them.
constexpr int16_t K_ENTER = 13;
constexpr int16_t K_ESC = 27;
constexpr int16_t K_BACKSPACE = 8;
constexpr int16_t K_F1 = -59, K_F2 = -60, K_F3 = -61, K_F4 = -62;
constexpr int16_t K_LEFT = -75, K_RIGHT = -77, K_INS = -82, K_DEL = -83;

// The program's start: its shutdown (pc/shutdown.h), the date line of its windows, the
// Motorola pauses (1.0 and 2.0 ms) and the sender H_Wacht uses. Call first.
void Txst_Start(void (*sender)());
// The slot sender H_Wacht calls for LOC[1] (set by Txst_Start).
extern void (*Zender)();
// The Motorola-only sender of the programmers: the Motorola packets of loc up to its first
// slot that holds none, each twice (the library's pauses), never a DCC packet; a record that
// starts with another slot sends nothing at all.
void Send_MOT();

// com_B from line 2 of spx-spec.tmp (the booster's COM number), 1 when the file is missing
// or names no port 1..4.
void Kies_Booster();
// Opens the booster port of com_B into BoosterPort with the booster off: it is never powered
// before the program switches it on.
void Open_Booster();

// Blanks the current window's line from (x, y) up to the column before its right frame;
// x or y 0: from the cursor.
void Space(int16_t x, int16_t y);

// Rows first..last of the current window blanked from column x (Space on each).
void Wis_Regels(int16_t x, int16_t first, int16_t last);
// Text at window position (x, y) in colour kleur, the background kept.
void Tekst(int16_t x, int16_t y, int16_t kleur, const char* text);
// A heading: text at (x, y) in cyan on blue; the colours return to yellow on cyan.
void Kop(int16_t x, int16_t y, const char* text);
// " error " at window position (x, y) in yellow on red; the background returns to cyan.
void Error_Tekst(int16_t x, int16_t y);

// Edits text (a buffer of at least max + 2 characters) at window position (x, y), sending
// LOC[1] while no key is waiting. Enter: the text with a leading blank, drawn once more one
// column to the left in red on cyan; Esc: the constant "0" (the buffer keeps what was typed).
const char* Edit_String(int16_t x, int16_t y, char* text, int16_t max);

// Waits ms milliseconds on the tick clock, sending LOC[1] with Zender over and over; returns
// at once, without reading it, when a key is waiting. 0 ms sends nothing.
void H_Wacht(int16_t ms);

// Reads a key into Key (an extended key whole, as its negative scan code) and returns it.
int16_t Lees_Toets();
// Reads and drops every waiting key.
void Toetsen_Weg();

// The decimal number at the start of text (blanks skipped, as "%d" reads it): 0 when there is
// none; a number beyond 16 bits comes back as LEES_TE_GROOT, so no range check takes it.
constexpr int32_t LEES_TE_GROOT = 99999;
int32_t Lees_Getal(const char* text);
