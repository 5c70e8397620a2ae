// Locomotive table: LOC, the working record loc and their access operations.
#pragma once

#include "main/records.h"

extern Loc_Record LOC[LOC_SIZE];
extern Loc_Record loc;
extern int16_t loc_Max;
extern int16_t Actloc;
