// The machine file: the hardware state that outlives a program.
//
// One file per working directory (`.spoorvex-pc`, or SPX_MACHINE), mapped shared by every
// program of that directory: the clock, video memory and cursor, and the virtual layout.
// Fixed-layout plain data without pointers, behind a header with magic, version and size; a
// program refuses a file it cannot read. Tests get the same record in anonymous memory.
//
// Register state of the UARTs is not here: every program opens its ports itself.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t kMachineMagic = 0x43505853;  // "SXPC"
constexpr uint32_t kMachineVersion = 5;

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

constexpr int kS88MaxModules = 32;  // per chain
constexpr int kJoysticks = 2;
constexpr int kCvCount = 1025;      // CV 0..1024

// State of one DCC locomotive address as the track decoders saw it.
struct TrackLoco {
  int16_t speed;      // DCC step as the packet coded it: 0 stop, 1 emergency stop, 2.. steps
  int8_t dir;         // +1 forward, -1 reverse, 0 never seen
  uint8_t steps;      // speed-step mode of the decoder at this address: 14 or 28; 0 until set
                      // or a speed packet came, and taken as 28 (the layout's default)
  uint32_t functions; // F0 as bit 0 .. F28 as bit 28
  uint32_t packets;   // speed and function packets seen for this address
};

// State of one Motorola address as the track decoders saw it.
struct TrackMotorola {
  int16_t speed;      // 0..15 as the speed trits coded it (the decoder's step is speed - 1
                      // from 2 up; 0 and 1 stop it)
  int8_t dir;         // +1 / -1 as the decoder drives, 0 never seen: a new-format packet sets
                      // it; an old-format decoder starts forward and reverses at each direction
                      // change (speed 1) that follows another speed
  uint8_t f0;
  uint8_t functions;  // F1..F4 as bits 0..3
  uint8_t new_format; // 1 once a new-format packet was seen
  uint8_t last_speed; // the speed code of the pair before, for the direction change's edge
  uint8_t spare;
  uint32_t packets;
};

// A CV write that a decoder on the main track took (programming on the main).
enum : uint8_t { kCvWriteLoco = 1, kCvWriteAccessory = 2 };
struct TrackCvWrite {
  uint8_t kind;       // kCvWriteLoco (DCC locomotive address) or kCvWriteAccessory (basic
                      // accessory decoder 1..511)
  uint8_t value;
  uint16_t address;
  uint16_t cv;        // 1..1024
  uint16_t spare;
};
constexpr int kCvWritesMax = 256;

struct Machine {
  // header
  uint32_t magic;
  uint32_t version;
  uint32_t size;      // sizeof(Machine)
  uint32_t flags;

  // clock
  uint64_t now_ns;

  // console: video memory (character low byte, attribute high byte) and cursor
  uint16_t video[kScreenRows * kScreenCols];
  int16_t cursor_x;   // 1-based
  int16_t cursor_y;
  int16_t cursor_type;
  int16_t console_spare;

  // input script: the next line to apply, and a stamp of the script it belongs to
  uint32_t script_next;
  uint32_t script_stamp;

  // booster
  uint8_t short_circuit;  // set by scripts and the inspection tool; shows on DSR while powered
  // the modem lines of each track port (COM1..4 at 0..3) as the booster last saw them:
  // bit 0 DTR (track powered), bit 1 RTS (programming track)
  uint8_t booster_lines[4];
  uint8_t booster_spare[3];

  // S88 chains behind LPT1: modules per chain and contacts, bit 15 = contact 1
  int16_t s88_modules[2];
  uint16_t s88_contacts[2][kS88MaxModules];

  // game port: axis positions 0..255 (x, y per joystick), buttons bit set = pressed
  uint8_t joy_axis[kJoysticks][2];
  uint8_t joy_buttons;
  uint8_t joy_spare[3];

  // the decoder on the programming track: its CVs (-1: the decoder lacks it), whether it is
  // there, and the acknowledge circuit of the track ports, which holds RI active at rest and
  // inactive while the decoder acknowledges: from ack_delay_us after the end bit of the packet
  // answered, for ack_length_us
  int16_t cv[kCvCount];
  int16_t cv_spare;
  uint8_t ack_circuit;    // 1 fitted
  uint8_t prog_decoder;   // 1 on the programming track
  uint16_t prog_spare;
  uint32_t ack_delay_us;
  uint32_t ack_length_us;

  // CV writes the main track's decoders took, oldest first; a write of a (kind, address, CV)
  // already listed replaces that entry and goes last, and a full table drops its first
  uint32_t cv_writes_count;   // entries used
  uint32_t cv_writes_taken;   // every write taken since the machine was made
  TrackCvWrite cv_writes[kCvWritesMax];

  // decoded track: DCC addresses 0..10239 (short addresses at their number, long ones too:
  // a decoder has one or the other), Motorola 0..255, accessory outputs 0..4095 (DCC
  // output address, 1-based; bit 0 = last position (which coil of the pair), bit 1 = coil on;
  // the *_seen bitmaps mark the outputs a packet reached, position 0 included)
  TrackLoco dcc[10240];
  TrackMotorola motorola[256];
  uint8_t dcc_accessory[4096];
  uint8_t motorola_accessory[1024];
  uint32_t track_packets;     // every valid packet decoded
  uint32_t track_violations;  // every malformed one
  // Motorola function decoders driven at the accessory rate (trit 5 = 1), by address:
  // F1..F4 as bits 0..3, bit 7 once a packet was seen
  uint8_t motorola_function[256];
  uint8_t dcc_accessory_seen[4096 / 8];      // output n is bit n % 8 of byte n / 8
  uint8_t motorola_accessory_seen[1024 / 8];
};

inline bool accessory_seen(const uint8_t* seen, int output) {
  return (seen[output / 8] >> (output % 8)) & 1;
}
inline void mark_accessory_seen(uint8_t* seen, int output) {
  seen[output / 8] = static_cast<uint8_t>(seen[output / 8] | 1u << (output % 8));
}

// The mapped machine. pc::init() (or reset_for_test) must have run.
Machine* machine();

}  // namespace pc
