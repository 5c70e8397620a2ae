// The message line and its running light (SPXALG).
//
// Owns the status text of screen row 25 (Kopstr) and what the running light last drew
// (LKopstr), the line's colour while the track is on (KopColor) and the light's step counter
// (kop_loop). Called by everything that reports on row 25 and by the idle keyboard pass.
// Reads the track state (booster: ONLINE); draws through conio. The linking program provides
// (tracksignal/program.h) what the status text shows: the layout and short-circuit state, the
// S88 display flag and SVX, the host protocol, program, sensor polling and port text, the
// version and the host's silence; and the window of the iTrain offline text (MenuWindow).
//
// The line is drawn from column 2 (the running light's column) in both Insert and looplicht,
// on the whole screen whatever window is current; the caller's window is kept.
#pragma once

#include <cstdint>

constexpr int KOPSTR_LEN = 78;

extern char Kopstr[KOPSTR_LEN + 1];   // the status text as last composed by Insert
extern char LKopstr[KOPSTR_LEN + 1];  // the text as last drawn by looplicht; emptied: redraw
extern int16_t KopColor;              // text colour while the track is on: 12 or 3
extern uint16_t kop_loop;             // step counter of the running light

// Shows text (at most 78 characters; longer is cut) on the message line, or with an empty
// text the status text composed from the state of track and host.
void Insert(const char* text);
// One step of the running light.
void looplicht();
