// SPX-LDW1, the Tams LD-G/W-1 programmer (ldw1.cpp).
#pragma once

// The whole program from its start to its end (the caller then leaves through the shutdown).
void LDW1_Programma();
