// Screen layout and the locomotive lines of the main screen.
#pragma once

#include <cstdint>

// Draws the information line of locomotive record n.
void LocInfo(int16_t n);
