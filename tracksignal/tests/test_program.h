// The program side of the track signal library for its tests and benchmark (test_program.cpp):
// every name of tracksignal/program.h, at the main program's defaults.
#pragma once

#include <cstdint>
#include <string>

// What the last MenuWindow call asked for; calls counts them.
struct MenuWindow_Call {
  int calls = 0;
  int16_t top = 0, rows = 0, width = 0, textcolor = 0, background = 0;
  std::string title;
};
extern MenuWindow_Call Last_MenuWindow;

// The settings, the host and program state and the working records back at their defaults,
// Last_MenuWindow cleared.
void Reset_Program_Side();
