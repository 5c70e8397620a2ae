// The Motorola programming driver of the programmers (SPX-LDW1..3, SPX-MFX): a decoder is
// programmed with ordinary Motorola locomotive packets (an address, a speed step and F0..F4)
// repeated a chosen number of times while the user watches the locomotive.
//
// Offers the driver's state (P_adr, P_waarde, Fmask, MotProt, Familie), Programmeer_MOT,
// call_signaal and the live value entry RijWaarde. The decoder is LOC[1] (txst.h), built by
// the track signal library's Motorola encoder and sent by Send_MOT.
#pragma once

#include <cstdint>

extern int16_t P_adr;     // the Tams programmers' decoder address: 78 entering, then 1..80
extern int16_t P_waarde;  // the value being set as a speed step: 0 or 2..15 (shown 0, 1..14)
extern int16_t Fmask;     // functions sent: bit 0 F0, bit 1 F1 .. bit 4 F4
extern int16_t MotProt;   // 0 old Motorola format ("MO "), else new ("MN ")
extern int16_t Familie;   // the program: 1, 2, 3 the Tams families, 0 the mfx programmer

// The decoder of LOC[1] at address adres, F0..F4 from bits 0..4 of flags, speed step stap
// (step 1 reverses the record's direction first), the status line on the window's bottom
// frame, then sends: count - 1 times in the old format, count / 4 + 1 in the new; count 2 or
// less once.
void Programmeer_MOT(int16_t adres, int16_t flags, int16_t stap, int16_t count);
// Builds loc's packets, stores loc as its record of LOC and sends it once.
void call_signaal();
// Streams: Programmeer_MOT(adres, flags, stap, count) over and over while no key is waiting
// (the key is left for the caller).
void Stroom(int16_t adres, int16_t flags, int16_t stap, int16_t count);
// Confirms a value: F0 on and off again at speed step stap (Programmeer_MOT(P_adr, Fmask | 1,
// stap, 40), then with Fmask & ~1 and count), Fmask keeping bit 0 clear.
void Bevestig(int16_t stap, int16_t count = 40);

// Lets the user set P_waarde with + and - while it is sent (Programmeer_MOT at P_adr, Fmask,
// 40 over and over); ends on Enter and returns P_waarde. The first family writes the label at
// (20, y) in yellow on cyan; the others write it at (10, y) (the third family at (20, y), over
// its own label), "+ / -" at (x + 5, y) and, when hint1 is not empty, the two hints and
// "Enter : bevestig" (" / neem (oude) waarde over" with offer_old) from (25, W_bottom - 5).
int16_t RijWaarde(int16_t x, int16_t y, const char* label, const char* hint1, const char* hint2,
                  int16_t offer_old);

// A speed-step value as the user sees it: 0 for 0 and 1, else value - 1.
int16_t Getoond(int16_t waarde);
