// spxshared: the routines that the main program and the companion programs share. Every
// program links it; it stands on pc/ alone (console, DOS file layer) and knows nothing of the
// main program's tables.
//
// Offers, in this header:
//   - MenuWindow, the framed window, with the window state it keeps (W_left .. W_bottom, its
//     colours, Br, the window before it w1..w4) and the release date Datum that cyan windows
//     show;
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

// A framed window of rows interior rows and width columns, centred, from screen row top; it
// becomes the console window, cleared in background. The caller writes in it with window
// coordinates (interior: rows 2..rows+1, columns 3..width-2).
void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor, int16_t background,
                const char* title);

// ---- files (files.cpp) ----

// 1 when the file exists and can be opened for reading, else 0.
int16_t Test_File(const char* name);
