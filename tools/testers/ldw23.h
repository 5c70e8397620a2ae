// SPX-LDW2 and SPX-LDW3, the Tams LD-G/W-2 and LD-G/W-3 programmers (ldw23.cpp).
#pragma once

#include <cstdint>

// The whole program of family 2 or 3 from its start to its end (the caller then leaves
// through the shutdown).
void LDW23_Programma(int16_t familie);
