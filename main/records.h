// The record types that the main program's tables hold and that the track signal library
// builds packets from. Layouts are packed and little-endian, field for field as the tables
// are kept; the tables themselves (LOC, WIS, ...) and their working records are defined by
// the modules that own them (loc.cpp, wissel.cpp) and declared in those modules' headers.
#pragma once

#include <cstdint>

constexpr int LOC_SIZE = 101;   // record 0 unused: at most 100 locomotive records
constexpr int WIS_SIZE = 321;
constexpr int HAND_SIZE = 17;    // hand 0 unused: hands 1..16
constexpr int S88REG_SIZE = 64;
constexpr int SLOT_DATA = 23;   // UART characters in one send slot

#pragma pack(push, 1)

struct Send_Slot {
  char tag;                 // 'M' Motorola (sent twice), 'N' DCC (sent once), other: empty
  int8_t length;            // |length| characters; negative: Motorola accessory-rate packet
  uint8_t data[SLOT_DATA];
};
static_assert(sizeof(Send_Slot) == 25);

struct Loc_Record {
  int16_t index;
  int16_t display;
  char name[20];
  int16_t host_dir_now;
  int16_t address;          // negative in a companion record
  int16_t second_address;   // > 0 extra function decoder, < 0 cab car, 0 none
  int16_t hand;
  int16_t hand2;
  int16_t speed;            // 0 stop, 1 emergency stop, 2.. running
  int16_t old_speed;
  int16_t dir_wanted;       // +1 / -1
  int16_t dir;              // +1 / -1
  char type[4];             // decoder type code, three characters and NUL
  char second_type[4];
  int16_t send_group[5];
  int16_t F[17];
  int16_t hand_func;
  uint16_t func_bits;
  int16_t m27_speed1;
  int16_t m27_speed2;
  Send_Slot slot[5];
  int16_t host_driven;
  int16_t host_speed;
  uint16_t host_funcs;
  int16_t spare;
  int16_t deleted;
  int16_t active;
  int16_t double_address;
};
static_assert(sizeof(Loc_Record) == 241);

struct Wis_Record {
  int16_t index;
  int16_t route;
  char type[4];             // "MA " / "NA ", third character the modifier
  int16_t kind;             // 0 turnout, 1..3 signal outputs, -99 re-sent, -n longer coil time
  int16_t cell;
  int16_t address;          // 1..320
  int16_t position;         // RECHT 1, AFB 0
  int16_t coil_on;
  int16_t contact;
  int16_t contact_pos;
  int16_t spare[2];
  int16_t active;
};
static_assert(sizeof(Wis_Record) == 28);

// One hand controller (HAND[1..16], working record hand).
struct Hand_Record {
  int16_t type;             // 0 none, 1 game port, 2 S88 push-buttons, 3 the same as rotary, 4 as 2, 99 keyboard
  int16_t address;          // locomotive address, always positive
  int16_t contact;          // first of the four S88 contacts (types 2..4), else 0
  int16_t max;              // game-port axis count at full speed (default 2)
  int16_t min;              // game-port axis count at standstill (default 1)
  int16_t steps;            // speed steps of the locomotive: 14, 27 (M5) or 28 (N1, N3)
  int16_t joystick;         // game-port joystick number, 1, 2, ... in configuration order
  float repeat_time;        // s (BIOS ticks / 18.2): when an S88 hand may act again
};

// One S88 special (S88REG[0..S88EvtScan-1], working record S88reg).
struct S88Reg_Record {
  int16_t index;            // own place in S88REG
  char type;                // 'W' turnout follows the contact, 'A' contact sets a turnout, 'H' S88 hand, ' ' deleted
  int16_t target;           // 'W' turnout address; 'A' turnout number, negative: diverging; 'H' hand 1..16
  int16_t contact;          // S88 contact number, 1..
  int16_t chan1;            // last contact bits seen ('H': buttons 1-2)
  int16_t chan2;            // 'H': buttons 3-4
  int16_t last_code;        // 'H': hand code of the previous call; 0 after a release
};

#pragma pack(pop)

constexpr int16_t RECHT = 1;
constexpr int16_t AFB = 0;
