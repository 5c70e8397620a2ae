// SPX-LDW1, the Tams LD-G/W-1 programmer (ldw1.cpp).
#pragma once

// The whole program from its start to its end (the caller then leaves through the shutdown).
void LDW1_Programma();

// The brake and acceleration step: the rates with and without the shuttle automatic (Fmask
// bit 3 as chosen before it), in the brake phase (bit 1 clear) and then the acceleration phase
// (bit 1 set), stored in Waarden at once, until Esc.
void Rem_En_Optrek();
