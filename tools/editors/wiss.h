// SPX-WISS, the turnout and signal table editor: its table and entry, for the program and its
// tests.
//
// The main program's key w writes wissels.tmp and starts the editor; the operator edits each
// accessory output (protocol and frame modifier by decoder group of four, function, S88
// contact), inserts outputs and marks them for deletion; Esc writes the changed rows to
// newwis.tmp, which the main program merges.
//
// The names are the editor's own, so they live in a namespace: the tools' base defines the
// track signal library's working records (wis among them) in the global one.
#pragma once

#include <cstdint>

namespace spxwiss {

constexpr int16_t WIS_ROWS = 320;   // the main program's turnouts
constexpr int16_t LIST_LINES = 21;  // rows of the visible list

// One row; the editable fields as loaded and as edited.
struct WisEdit_Record {
  int16_t index;            // the row's position in WIS
  char type_loaded[4];      // "MA " or "NA " with the frame modifier
  char type[4];
  int16_t function_loaded;  // 0 turnout, -s coil held s seconds longer, 1..3 signal outputs
  int16_t function;
  int16_t number;           // accessory address; negative: marked for deletion
  int16_t error;            // 1: the three-light check failed at the last drawing
  int16_t changed;          // 1: differs from loaded, inserted, or marked for deletion
  int16_t contact_loaded;   // S88 contact; negative: toggle (inverted); 0 none
  int16_t contact;
  int16_t inserted;         // 0 loaded; INSERTED_NEW; INSERTED_OVER a deleted loaded row
};
constexpr int16_t INSERTED_NEW = 1;   // unknown to the main program: a deletion writes nothing
constexpr int16_t INSERTED_OVER = 2;  // the main program has this number

extern WisEdit_Record WIS[WIS_ROWS + 1];  // rows 1..wis_Max in number order; 0 an empty row
extern int16_t wis_Max;
extern int16_t n_Wis;   // selected line of the visible list, 1..21
extern int16_t Offset;  // rows scrolled above the list
extern int16_t Edit;    // 1 in edit mode

// Decoder group and place in it (1..4) of an accessory number (its sign ignored).
int16_t Group(int16_t number);
int16_t Sub_Number(int16_t number);
// The three-light check of row r: the message of the first test that fails, or nullptr.
const char* Three_Light(int16_t r);

// The whole editing run: loads wissels.tmp, runs the list and edit keys, writes newwis.tmp.
// Returns the exit code: 0; 1 without wissels.tmp (nothing written) or when newwis.tmp cannot
// be written (reported on the screen).
int16_t Wis_Window();
// The program: Wis_Window, then the keys still waiting are thrown away.
int Wiss_Main();

}  // namespace spxwiss
