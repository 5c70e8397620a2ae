// Track refresh, power and short circuit; the serving wait.
#pragma once

#include <cstdint>

// Rebuilds the packets of record n (0: the working record; negative: nothing) into its slots.
void Booster_Sequence(int16_t n);
