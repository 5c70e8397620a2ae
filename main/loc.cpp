// Locomotive table. Owns LOC, loc, loc_Max, Actloc.
#include "main/loc.h"

Loc_Record LOC[LOC_SIZE];
Loc_Record loc;
int16_t loc_Max = 0;
int16_t Actloc = 0;
