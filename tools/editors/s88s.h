// SPX-S88S, the S88 specials editor: its tables and entry, for the program and its tests.
//
// The main program's key s writes s88s88s.tmp (its specials of kind 'W', a turnout that
// follows a contact, and 'A', a contact that sets a turnout to a fixed position, and every
// turnout with its contact) and starts the editor; the operator changes a special's contact
// or its sense, adds specials to turnouts without one and marks specials for deletion. Esc
// writes news88s.tmp, which the main program merges. Contacts are typed, never read.
//
// A special is edited as its parts (the exchange module's S88s_Special), and its text is
// rendered from them in the form of the exchange files.
//
// The names are the editor's own, so they live in a namespace: the tools' base defines the
// track signal library's working records (wis among them) in the global one.
#pragma once

#include <cstdint>

#include "tools/common/shared/exchange.h"

namespace spxs88s {

constexpr int16_t S88_ENTRIES = XCH_SPECIALS;   // what the main program can hand over
constexpr int16_t WIS_ROWS = XCH_S88S_TURNOUTS;
constexpr int16_t LIST_ROWS = 11;               // list rows 0..10
constexpr int16_t CHOOSER_ROWS = 19;

// One special of the list.
struct S88Spec_Entry {
  S88s_Special s;    // kind ('A', 'W'), index in the main program's table (0 for a new one),
                     // contact ('W': negative inverted; 'A': positive, its sense is the
                     // turnout's sign), turnout ('A': negative diverging), 'W' type code
  int16_t number;    // position + 1
  int16_t changed;   // 1: edited (a "C" line)
  int16_t deleted;   // 1: marked for deletion (a "D" line)
  int16_t inserted;  // 1: added in this run (an "I" line)
};

// One turnout of the chooser.
struct WisChoice_Record {
  int16_t index;
  char type[4];
  int16_t number;
  int16_t contact;  // negative inverted, 0 none
};

extern S88Spec_Entry S88[S88_ENTRIES];
extern int16_t s88Max;
extern WisChoice_Record WIS[WIS_ROWS + 1];  // turnouts 1..count
extern int16_t count;
extern int16_t Row, Offset;                  // list selection: S88[Offset + Row]
extern int16_t Chooser_Row, Chooser_Offset;  // turnout chooser
extern int16_t Modules;  // S88 modules of the layout (both chains), from spx-spec.tmp

// The display text of a special in the form of the exchange files.
void Special_Text(const S88Spec_Entry& e, char* buf, int size);
// A typed contact "m.c" or "m.cc" (one digit after the point is contact c: 5.1 is 5.01) into
// its module and contact; the parts that are missing are 0.
void Field_Contact(const char* field, int16_t* module, int16_t* contact);

// The whole editing run: loads s88s88s.tmp, runs the keys, writes news88s.tmp when a special
// carries a mark. Returns the exit code: 0 (also without s88s88s.tmp); 1 when news88s.tmp
// cannot be written (reported on the screen).
int16_t S88_Window();
// The program: S88_Window, then the keys still waiting are thrown away.
int S88s_Main();

}  // namespace spxs88s
