// The records that the track signal library builds packets from: a locomotive with its five
// send slots, and a turnout or signal output. Layouts are packed and little-endian, field for
// field as the tables keep them. The program that links the library holds the tables and the
// working records loc and wis (tracksignal/program.h).
#pragma once

#include <cstdint>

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

#pragma pack(pop)

constexpr int16_t RECHT = 1;
constexpr int16_t AFB = 0;
