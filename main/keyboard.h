// Keyboard commands of the main program (Keyboard, getch_Upper) and their key table.
//
// Owns key_Tijd and SpecRefresh. Called once per main-loop pass by Spoorvex_Main when neither
// the host nor a hand controller changed a locomotive.
#pragma once

#include <cstdint>

// Key codes: letters lower-cased, extended keys as their negative scan codes.
constexpr int16_t K_UP = -72;
constexpr int16_t K_DOWN = -80;
constexpr int16_t K_LEFT = -75;
constexpr int16_t K_RIGHT = -77;
constexpr int16_t K_PGUP = -73;
constexpr int16_t K_PGDN = -81;
constexpr int16_t K_INS = -82;
constexpr int16_t K_PAD5 = -76;
constexpr int16_t K_F1 = -59;   // F1..F10: -59..-68
constexpr int16_t K_F10 = -68;
constexpr int16_t K_SF1 = -84;  // Shift-F1..Shift-F6: -84..-89
constexpr int16_t K_SF6 = -89;
constexpr int16_t K_F11 = -133;
constexpr int16_t K_F12 = -134;
constexpr int16_t K_ESC = 27;
constexpr int16_t K_ENTER = 13;
constexpr int16_t K_BACKSPACE = 8;
constexpr int16_t K_SPACE = 32;

extern double key_Tijd;     // time of the last key read; 0 after the selected line was refreshed
extern double SpecRefresh;  // idle seconds with the track off before the start screen returns

// One pass: the idle duties, or one key. Returns the record number of a locomotive that a key
// changed, or 0.
int16_t Keyboard();

// Hand controller 1 (when defined: HandKey) leaves the selected locomotive, or takes it.
void Hand1_Leaves();
void Hand1_Takes();

// Reads one key: letters lower-cased, an extended key (0 and its scan code) as the negative
// scan code; stores it in Key and returns it.
int16_t getch_Upper();
