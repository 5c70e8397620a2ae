// SPX-LOCS, the locomotive table editor: what its two modules share.
//
// locs_edit.cpp owns the rows (LOC, loc, loc_Max), the list position, the screen and every key;
// locs_out.cpp owns what the run leaves behind: chd-locs.tmp, newprog.tmp, the CV files that
// follow a renamed locomotive and CHD-naam.tmp. The program's main() is Locs_Main().
//
// The names LOC and loc are also the track signal library's (the tools' base defines those), so
// the editor's live in a namespace of their own; Key is the tools' (tools/common/spxtools.h),
// shared with the number field.
#pragma once

#include <cstdint>

#include "tools/common/shared/exchange.h"

namespace spxlocs {

constexpr int16_t LOCS_MAX = XCH_LOCS;  // rows 1..100

// One row: every editable field as loaded from locs.tmp (init_) and as edited.
struct LocEdit_Record {
  int16_t changed;      // 1: to be reported (a field differs from its loaded value, or del)
  int16_t row;          // the row's own number, kept equal to its place in LOC
  char type2[4];        // second decoder's type code
  char init_type2[4];
  char init_type[4];    // decoder type code, three characters
  char type[4];
  int16_t init_adres;   // 0 for a row inserted in this run
  int16_t adres;
  int16_t init_adres2;  // > 0 extra function decoder, < 0 cab car (|value|), 0 none
  int16_t adres2;
  char init_naam[20];   // 18 characters, blank-padded
  char naam[20];
  int16_t del;          // 1: delete this locomotive
};

extern LocEdit_Record LOC[LOCS_MAX + 1];  // row 0 unused
extern LocEdit_Record loc;                // the working record
extern int16_t loc_Max;                   // rows in use
extern int16_t n_Loc;                     // the selected row's line in the list, 0 when empty
extern int16_t loc_W;                     // lines of the list
extern int16_t loc_Top;                   // rows scrolled above the list
// Target position of each row (index = row, entries 1..loc_Max + 1): the record number that
// locs.tmp gave a loaded row, moved with the rows as they are inserted and removed.
extern int16_t Loc_Pos[LOCS_MAX + 2];

// The whole program: loads locs.tmp, runs the list and edit loop, writes the outputs. Returns
// the exit code (1 when there is no locs.tmp).
int Locs_Main();

// Runs one editing run on locs.tmp; 1 when locs.tmp could not be opened (the screen says so),
// else 0 once the outputs are written.
int16_t Loc_Window();

// key -81 (PgDn) steps code forward through MO MN M5 MX MF ME NB N1 N3 NF, -73 (PgUp) back;
// the result is the ring's code with a blank modifier. A code outside the ring and any other
// key leave code as it is. Returns code.
char* Select_Decoder(int16_t key, char* code);

// 1 when the row must be reported (see LocEdit_Record::changed).
int16_t Row_Changed(const LocEdit_Record& r);

// ---- outputs (locs_out.cpp) ----

// Writes newprog.tmp for the row (its CV file name, then address and CV29 values by kind).
// 0 when written, -1 when not.
int16_t Write_Prog_Request(const LocEdit_Record& r);

// The end of the run: each renamed row's CV file copied to its new name, the copy checked,
// CHD-naam.tmp naming the old file of the last such copy, then chd-locs.tmp (only when a row
// is to be reported). What could not be done is collected in the end-of-run errors.
void Write_Outputs();

// The end-of-run errors, each a line of the help pane (at most 46 characters).
constexpr int OUT_ERRORS = 7;
extern char Out_Error[OUT_ERRORS][47];
extern int16_t n_Out_Error;
void Out_Error_Clear();

}  // namespace spxlocs
