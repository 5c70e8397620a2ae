// spxshared: the routines that the main program and the companion programs share. Every
// program links it; it stands on pc/ alone (console, DOS file layer) and knows nothing of the
// main program's tables.
//
// Offers, in this header:
//   - MenuWindow, the framed window, with the window state it keeps (W_left .. W_bottom, its
//     colours, Br, the window before it w1..w4) and the release date Datum that cyan windows
//     show; Aftellen, the countdown on its bottom frame; both in the program's Window_Form;
//   - Test_File, the file test;
//   - the parameter values as the main program's parameter reader takes them: the token
//     scanner, the float reader Read_Float, the limits of the values and the database-name
//     rule, shared with the configuration editor SPX-INIT so that it writes only what the main
//     program accepts.
// And in exchange.h: the exchange files (.tmp) of the working directory, one writer and one
// reader per file, the S88 contact text ("module.contact") they carry, and the name rules
// (plain names taken from a file, the Tams settings base name); in cvfile.h: the CV file of a
// locomotive (its name rule, reader and writer).
// Routines added here later say so in this list, each with the module that defines it.
#pragma once

#include <cstdint>
#include <string>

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
//                Datum on every window and leaves the text colour dark grey (8);
//   WINDOW_TXST  the decoder test programs: as WINDOW_TOOL, but MenuWindow keeps no previous
//                window and shows "Versie:<Datum>" in light grey (7) on every window, from
//                column W_right - strlen(Datum) - 11 of its last interior row.
constexpr int16_t WINDOW_MAIN = 0;
constexpr int16_t WINDOW_TOOL = 1;
constexpr int16_t WINDOW_CVS = 2;
constexpr int16_t WINDOW_TXST = 3;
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

// ---- parameter values (params.cpp) ----

constexpr long COM_MIN = 1;                // CB=, CI=: COM1..COM4
constexpr long COM_MAX = 4;
constexpr long SETTING_MIN = INT16_MIN;    // every other integer setting: 8N=, KO=, WD=, WI=,
constexpr long SETTING_MAX = INT16_MAX;    // CAL= (the times in milliseconds)
constexpr int16_t S88_MODULES_ALL = 31;    // modules of both chains together, at most
constexpr int DBF_NAME_MAX = 19;           // characters of a database file name

// Hands the tokens of a parameter text (blank-separated; a newline at the end counts as a blank)
// to apply in their order, after the text's first word, which is a label; stops early when
// apply returns 0.
void Scan_Tokens(const char* text, int16_t (*apply)(const std::string& token));

// A decimal integer at s: an optional sign and one to nine digits. 1 with *v and *end (the
// character after it), else 0 with both unchanged.
int16_t Scan_Int(const char* s, const char** end, long* v);

// The decimal fraction behind the third character of token (MK=1.5, ML=-2): an optional sign,
// digits with at most one point, at most 12 digits and 11 before the point (so the value
// written back with one decimal reads again), nothing after them. 1 with *value, else 0 with
// *value unchanged.
int16_t Read_Float(const char* token, float* value);

// 1 when primary and secondary are S88 module counts of the two chains the program takes.
int16_t S88_Counts_Ok(long primary, long secondary);

// The database file that DBF=given names: ".dbf" appended when given has no point, "dbf" when
// its only point is the last character. 1 with the name in name (DBF_NAME_MAX + 1 bytes) when
// it is a plain file name of the working directory that fits, else 0.
int16_t Dbf_Name(const char* given, char* name);
