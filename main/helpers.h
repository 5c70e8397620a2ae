// Message helpers of the main program (HELPERS).
//
// Owns the message-line timer (ErrorLoop, key_Delay). Every screen-facing module calls these;
// they call the message line (tracksignal/spxalg: Insert), the console (conio), the speaker and
// the BIOS clock. The framed window MenuWindow, the window state it keeps, the release date
// Datum and the countdown Aftellen are shared with the companion programs
// (tools/common/shared/spxshared.h, included here).
#pragma once

#include <cstdint>

#include "tools/common/shared/spxshared.h"  // MenuWindow and the window state

extern int16_t ErrorLoop;   // 0 no timed message; 1 an error is shown; -1 a notice
extern double key_Delay;    // seconds (BIOS ticks / 18.2) when the message went up; 0 none

// Beeps at 2000 Hz and shows text on the message line (an empty text only beeps); the line
// returns to the status text 4 s later.
void ERROR(const char* text);
// Shows text on the message line (also when empty), without a sound; cleared like an error.
void MELDING(const char* text);
// Called on every idle pass: ends the beep after 0.5 s, the message after 4 s.
void Reset_Error();
