// CV files: one text file per DCC locomotive with the decoder's CVs whose values are known, kept
// by the service-mode programmer, the read-out and the programming-on-the-main program, listed
// by the CV list program and renamed with the locomotive by the locomotive editor. This module
// is the one place that knows the file: its name rule, its reader and its writer.
//
// A line is a CV number and its value, "%3d %4d \n" (the editor's copy writes the value three
// wide), in ascending CV order; the file is written whole each time. In memory a CV file is a
// table of CV_TABLE entries indexed by CV number, -1 where no value is known (entry 0 unused).
//
// Stands on the DOS file layer (pc/dosfile.h) and the exchange module's report.
#pragma once

#include <cstdint>

#include "tools/common/shared/exchange.h"

constexpr int CV_TABLE = XCH_CV_MAX + 1;  // CVs 0..1024

// The CV file name of a locomotive name: its first 8 characters (missing ones count as blanks)
// with blank to '-', '.' to '_' and every other character outside letters, digits, '-' and '_'
// to '-', then ".DCC". out holds 13 characters.
void CV_File_Name(const char* loc_name, char* out);

// Every entry -1.
void CV_Clear(int16_t* table);

// Reads the file into table (CV_TABLE entries; CVs the file does not name keep their entry):
// each line (up to 79 characters) is two integers, the CV number and its value; a later line
// for a CV replaces an earlier one. A line that is not two numbers, or has a CV outside
// 1..1024 or a value outside 0..255, is skipped and reported (report may be nullptr). Returns
// the number of values taken, -1 when the file is missing or cannot be read.
int CV_Read(const char* file, int16_t* table, Xch_Report report);

// Writes a line for every CV 1..1024 whose entry is 0..255, the value value_width wide (4; the
// locomotive editor's copy 3). 0 when the file was saved whole, -1 when not: the old file then
// stays as it was.
int16_t CV_Write(const char* file, const int16_t* table, int value_width = 4);
