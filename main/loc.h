// Locomotive table: LOC, the working record loc and their access operations.
#pragma once

#include "main/records.h"
#include "tracksignal/program.h"

extern Loc_Record LOC[LOC_SIZE];
extern int16_t loc_Max;
extern int16_t Actloc;

// Loads record n into loc; n = 0 first stores loc back when it holds a record.
void L_Nummer(int16_t n);
// Stores loc back at the place of |loc.index|.
void L_Save();
// Finds the locomotive with address |a| into loc and returns its stored address; 0 when a is
// 0, when it is not found (create 0), when the table is full (loc then holds no record, index
// 0) and after creating a new record (which is left in loc with its packets built).
int16_t L_Adres(int16_t a, int16_t create);

// 1 when a builder can send the decoder type code (its first two characters): NB, N1, N3,
// NF, MO, MN, M5, MX, MF, ME. The reader also takes N2 and M7, which nothing sends.
int16_t Loc_Type_Known(const char* type);

// The function-group send flags a record starts with, by its type, second address and
// functions: as the database reads a locomotive and as a merged new one gets them.
void L_Send_Groups(Loc_Record* r);
