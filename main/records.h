// The record types of the main program's tables. The locomotive and turnout records, which the
// track signal library builds packets from, are the library's (tracksignal/records.h); the
// tables themselves (LOC, WIS, ...) and their working records are defined by the modules that
// own them (loc.cpp, wissel.cpp, hand.cpp, s88reg.cpp) and declared in those modules' headers.
#pragma once

#include <cstdint>

#include "tracksignal/records.h"

constexpr int LOC_SIZE = 101;   // record 0 unused: at most 100 locomotive records
constexpr int WIS_SIZE = 321;
constexpr int HAND_SIZE = 17;    // hand 0 unused: hands 1..16
constexpr int S88REG_SIZE = 64;

#pragma pack(push, 1)

// One hand controller (HAND[1..16], working record hand).
struct Hand_Record {
  int16_t type;             // 0 none, 1 game port, 2 S88 push-buttons, 3 the same as rotary, 4 as 2, 99 keyboard
  int16_t address;          // locomotive address, always positive
  int16_t contact;          // first of the four S88 contacts (types 2..4), else 0
  int16_t max;              // game-port axis count at full speed (default 2)
  int16_t min;              // game-port axis count at standstill (default 1)
  int16_t steps;            // speed steps of the locomotive: 14, 27 (M5) or 28 (N1, N3)
  int16_t joystick;         // game-port joystick number, 1, 2, ... in configuration order
  float repeat_time;        // s (BIOS ticks / 18.2): when an S88 hand may act again
};

// One S88 special (S88REG[0..S88EvtScan-1], working record S88reg).
struct S88Reg_Record {
  int16_t index;            // own place in S88REG
  char type;                // 'W' turnout follows the contact, 'A' contact sets a turnout, 'H' S88 hand, ' ' deleted
  int16_t target;           // 'W' turnout address; 'A' turnout number, negative: diverging; 'H' hand 1..16
  int16_t contact;          // S88 contact number, 1..
  int16_t chan1;            // last contact bits seen ('H': buttons 1-2)
  int16_t chan2;            // 'H': buttons 3-4
  int16_t last_code;        // 'H': hand code of the previous call; 0 after a release
};

#pragma pack(pop)
