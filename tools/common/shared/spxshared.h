// spxshared: the routines that the main program and the companion programs share. Every
// program links it; it stands on pc/ alone (console, DOS file layer) and knows nothing of the
// main program's tables.
//
// Offers, in this header:
//   - MenuWindow, the framed window, with the window state it keeps (W_left .. W_bottom, its
//     colours, Br, the window before it w1..w4) and the release date Datum that cyan windows
//     show; Aftellen, the countdown on its bottom frame; both in the program's Window_Form;
//   - Test_File, the file test.
// And in exchange.h: the exchange files (.tmp) of the working directory, one writer and one
// reader per file, the S88 contact text ("module.contact") they carry, and the name rules
// (plain names taken from a file, the CV file name, the Tams settings base name).
// Routines added here later say so in this list, each with the module that defines it.
#pragma once

#include <cstdint>

// ---- window (window.cpp) ----

// The current text window in screen coordinates, its colours and the width asked for.
extern int16_t W_left, W_top, W_right, W_bottom;
extern int16_t W_background, W_textcolor;
extern int16_t Br;
extern int16_t w1, w2, w3, w4;  // the window before the last MenuWindow

extern char Datum[11];  // release date, shown in the corner of cyan windows

// The program's form of MenuWindow and Aftellen, set once at its start (default WINDOW_MAIN):
//   WINDOW_MAIN  the main program: Aftellen clears screen line 25 first and parks the cursor
//                at column 40;
//   WINDOW_TOOL  the companion programs (Tool_Start of tools/common sets it): line 25 is left,
//                the cursor parked at column 41;
//   WINDOW_CVS   the CV list program: as WINDOW_TOOL, but Aftellen steps every 500 ms and always
//                goes back to the menu window, and MenuWindow keeps no previous window, shows
//                Datum on every window and leaves the text colour dark grey (8).
constexpr int16_t WINDOW_MAIN = 0;
constexpr int16_t WINDOW_TOOL = 1;
constexpr int16_t WINDOW_CVS = 2;
extern int16_t Window_Form;

// A framed window of rows interior rows and width columns, centred, from screen row top; it
// becomes the console window, cleared in background. The caller writes in it with window
// coordinates (interior: rows 2..rows+1, columns 3..width-2).
void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor, int16_t background,
                const char* title);

// A countdown bar on the window's bottom frame, shrinking one step a second, until a key is
// pressed or it has run out (at most (W_right - W_left) / 2 - 1 steps); nothing is served
// meanwhile. Then the window before the MenuWindow is current again when the window is red,
// else the menu window. Returns the character of the key (as typed; 0 for an extended key,
// whose scan code stays waiting), or 0.
int16_t Aftellen();

// ---- files (files.cpp) ----

// 1 when the file exists and can be opened for reading, else 0.
int16_t Test_File(const char* name);
