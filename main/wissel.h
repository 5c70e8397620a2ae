// Turnout table: WIS and the working record wis.
#pragma once

#include "main/records.h"

extern Wis_Record WIS[WIS_SIZE];
extern Wis_Record wis;
extern int16_t wis_Max;
