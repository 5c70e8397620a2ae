// Message, window and countdown helpers of the main program (HELPERS).
//
// Owns the message-line timer (ErrorLoop, key_Delay), the current text window (W_left ..
// W_bottom, its colours and Br), the window before the last MenuWindow (w1..w4) and the
// release date Datum. Every screen-facing module calls these; they call the message line
// (tracksignal/spxalg: Insert), the console (conio), the speaker and the BIOS clock.
#pragma once

#include <cstdint>

extern int16_t ErrorLoop;   // 0 no timed message; 1 an error is shown; -1 a notice
extern double key_Delay;    // seconds (BIOS ticks / 18.2) when the message went up; 0 none

// The current text window in screen coordinates, its colours and the width asked for.
extern int16_t W_left, W_top, W_right, W_bottom;
extern int16_t W_background, W_textcolor;
extern int16_t Br;
extern int16_t w1, w2, w3, w4;  // the window before the last MenuWindow

extern char Datum[11];  // release date, shown in the corner of cyan windows

// Beeps at 2000 Hz and shows text on the message line (an empty text only beeps); the line
// returns to the status text 4 s later.
void ERROR(const char* text);
// Shows text on the message line (also when empty), without a sound; cleared like an error.
void MELDING(const char* text);
// Called on every idle pass: ends the beep after 0.5 s, the message after 4 s.
void Reset_Error();

// A framed window of rows interior rows and width columns, centred, from screen row top; it
// becomes the console window, cleared in background. The caller writes in it with window
// coordinates (interior: rows 2..rows+1, columns 3..width-2).
void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor, int16_t background,
                const char* title);
// A countdown bar on the window's bottom frame, one step a second, until a key is pressed.
// Returns that key's character (0 for an extended key, whose scan code stays waiting), or 0.
int16_t Aftellen();
