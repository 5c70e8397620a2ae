// Turnout, signal and turntable table. Owns WIS, wis, wis_Max.
#include "main/wissel.h"

Wis_Record WIS[WIS_SIZE];
Wis_Record wis;
int16_t wis_Max = 0;
