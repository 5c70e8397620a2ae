// What the table editors SPX-WISS, SPX-HAND, SPX-S88S and SPX-LOCS share besides the tools'
// base (tools/common/spxtools.h): their key codes, the areas of their menu window, the message
// of a start without the main program and the notice of a result file that cannot be written.
//
// Module editors.cpp; called by the four editors (SPX-INIT takes the character codes only);
// calls the console and the delay of pc/ and the window state of spxshared.
#pragma once

#include <cstdint>

// The keys as the editors read them (Read_Scan_Key of the tools' base): characters as typed,
// extended keys as their negative scan codes. SPX-INIT reads the bytes as they come and uses
// the character codes alone.
constexpr int16_t KEY_BACKSPACE = 8;
constexpr int16_t KEY_ENTER = 13;
constexpr int16_t KEY_ESC = 27;
constexpr int16_t KEY_UP = -72;
constexpr int16_t KEY_PGUP = -73;
constexpr int16_t KEY_LEFT = -75;
constexpr int16_t KEY_RIGHT = -77;
constexpr int16_t KEY_DOWN = -80;
constexpr int16_t KEY_PGDN = -81;
constexpr int16_t KEY_INS = -82;
constexpr int16_t KEY_DEL = -83;
constexpr int16_t KEY_CTRL_DEL = -147;

// Reads and throws away the keys still waiting (the editors' last act).
void Drain_Keys();

// The console window becomes the area from column left, row top to column right, row bottom
// of the menu window (its own coordinates: the frame's top left corner is 1, 1).
void Menu_Area(int16_t left, int16_t top, int16_t right, int16_t bottom);
// The console window becomes the menu window again.
void Menu_Whole();
// The screen area (screen coordinates) cleared in the background colour; the menu window is
// the console window afterwards.
void Clear_Screen_Area(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t bg);
void Colours(int16_t fg, int16_t bg);

// The editors' answer to a start without their exchange file: background red, blinking yellow
// " programma uitsluitend vanuit Spoorvex activeren " at column 14, row 12 of the menu window,
// then the whole screen as the window and the cursor at column 1, row 25. Returns the exit
// code, 1.
int16_t Not_From_Spoorvex();
// A notice in yellow on red at column x, row y of the current window, shown for 2 s.
void Notice(int16_t x, int16_t y, const char* text);
