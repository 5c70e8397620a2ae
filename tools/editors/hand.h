// SPX-HAND, the hand-controller table editor: its tables and entry, for the program and its
// tests.
//
// The main program's key h writes hand.tmp (the controllers and the S88 module counts) and
// locs.tmp (the locomotives) and starts the editor; the operator defines controllers in empty
// slots, marks controllers for deletion and calibrates game-port joysticks, while the input of
// the selected controller is read live (the joystick from the game port, push-buttons from the
// S88 bus). Esc writes newhand.tmp, which the main program merges.
//
// The names are the editor's own, so they live in a namespace: the tools' base defines the
// track signal library's working records (loc among them) in the global one.
#pragma once

#include <cstdint>

namespace spxhand {

constexpr int16_t HAND_SLOTS = 16;
constexpr int16_t LOC_ROWS = 100;
constexpr int16_t CHOOSER_LINES = 19;

// Controller types.
constexpr int16_t HAND_EMPTY = 0;
constexpr int16_t HAND_GAME_PORT = 1;
constexpr int16_t HAND_BUTTONS = 2;          // S88 push-buttons, speed 0..maximum
constexpr int16_t HAND_BUTTONS_REVERSE = 3;  // the same, reversing through zero
constexpr int16_t HAND_KEYBOARD = 99;

// One slot; the editable fields as loaded and as edited.
struct HandEdit_Record {
  int16_t deleted;   // 1: marked for deletion
  int16_t changed;   // 1 once a current value differed from the loaded one at a drawing
  int16_t type_loaded, type;
  int16_t address_loaded, address;  // locomotive; 0 = empty slot
  int16_t contact_loaded, contact;  // first of the four push-button contacts, else 0
  int16_t max_loaded, max;          // game port: axis count of the top speed
  int16_t min_loaded, min;          // game port: axis count of standstill
  int16_t joystick;                 // game port 1 or 2, else 0
  int16_t loaded;                   // 1: the main program has this controller
};

// One locomotive of the chooser, from locs.tmp.
struct LocChoice_Record {
  int16_t record;
  char type[4];
  int16_t address;
  int16_t second_address;
  char name[19];
};

extern HandEdit_Record HAND[HAND_SLOTS + 1];  // slots 1..16
extern LocChoice_Record LOC[LOC_ROWS + 1];    // rows 1..loc_Max
extern int16_t loc_Max, loc_W, n_Loc, N;      // chooser: lines, selected line, rows above
extern int16_t Slot;     // the selected slot, 1..16
extern int16_t New;      // 1 while a new controller is defined
extern int16_t Chooser;  // 1 while the locomotive chooser is open
extern int16_t Actual;   // the axis count of the last game-port measurement

// The command that the main program makes of an S88 hand controller's buttons (contact in
// bit 3 .. contact + 3 in bit 0), as the live read-out names it.
const char* Command_Text(int16_t code);
// The smallest joystick number (1 or 2) that no other game-port controller uses; 0 when both
// are taken.
int16_t Free_Joystick(int16_t slot);

// The whole editing run: loads locs.tmp and hand.tmp, runs the keys, writes newhand.tmp.
// Returns the exit code: 0; 1 without locs.tmp (nothing written) or when newhand.tmp cannot
// be written (reported on the screen).
int16_t Hand_Window();
// The program: Hand_Window, then the keys still waiting are thrown away.
int Hand_Main();

}  // namespace spxhand
