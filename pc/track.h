// The virtual layout behind a `track` serial port: the booster and the track monitor.
//
// The booster follows the UART's modem-control lines (DTR powers the track, RTS selects the
// programming track) and shows a short circuit on DSR while powered. The track monitor turns
// every character the UART sends into line levels (start 0, data LSB first, parity, stop 1,
// idle mark), recovers DCC and Motorola bits from them, and records each packet with its
// virtual start time; the decoded state per address is kept in the machine file
// (Machine::dcc, ::motorola, ::dcc_accessory, ::motorola_accessory, ::motorola_function).
//
// Decoding runs as the line's levels become known (at every platform entry point), not at
// the end. Only a packet sent while the booster powers the main track reaches the decoders
// of the layout: packets sent with the booster off or the programming track selected are
// recorded (powered / programming say so) but change no decoded state.
//
// DCC: a one is a mark half and a space half of 52-64 us each, a zero has halves of 90 us
// to 10 ms; the idle line before a packet counts as the mark half of a one. A packet is at
// least 10 preamble ones, then bytes each after a 0 start bit, then the 1 end bit; 3 to 6
// bytes, the last the XOR of the others. The speed step of a 7-bit or 14-bit address speed
// packet is read in the mode of the decoder at that address (28 steps unless set with
// track_set_dcc_speed_steps); F0-F28 come from the function groups (in 14-step mode F0 from
// the speed packet).
//
// Motorola: a bit starts with the line leaving mark; its pulse (the time at space) is short
// (below a third of the bit time) for 0 and long (above two thirds) for 1. Bit times of 208 us
// (locomotive rate) and 104 us (accessory rate) are recovered; an idle line of one and a half
// bit times ends a packet of 18 bits (9 trits). Each packet must be followed by its copy after
// a pause in the window set with track_set_motorola_pause; a decoder acts on the pair. At the
// locomotive rate the packet is a locomotive's (address from the four address trits by the
// Motorola address code; F0; speed 0..15; in the new format direction or one of F1-F4 from
// the second bits of trits 6-9, in the old format the decoder's own direction, reversed by a
// direction change (speed 1) after another speed); a function decoder sent at that rate
// shows as a locomotive of the old format. At the accessory rate trit 5 = 0 is a turnout
// packet (decoder from the base-3 trits 1-4, output position trit 6, pair trits 7-8, coil
// trit 9), trit 5 = 1 a function decoder's (F4..F1 in trits 6-9). Every accessory output a
// packet reaches is marked seen, whatever its position.
//
// Signal that fits neither protocol (the other protocol's waveform) is passed over silently;
// a violation is recorded only for what began as a packet of its protocol.
//
// Tests read this in process; the inspection tool reads the machine file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

enum class TrackProtocol { dcc, motorola };

struct TrackPacket {
  TrackProtocol protocol;
  int com;                     // 1..4, the port it left
  Time start;                  // DCC: first preamble bit; Motorola: first bit of the packet
  Time end;
  bool powered;                // booster output on while it was sent
  bool programming;            // programming track selected
  // DCC: the packet bytes, the XOR byte last. Motorola: the nine trits as the bit pairs
  // they are: 0 ("00"), 1 ("11"), 2 ("10", open) or 3 ("01", the shape of the extended
  // addresses and of the new format's second bits).
  std::vector<uint8_t> bytes;
  int preamble;                // DCC preamble ones seen; Motorola: 0
  int bit_us;                  // Motorola: bit time recovered (208 or 104); DCC: the length
                               // of the last preamble one, both halves (122 at 16457 baud)
  std::string violation;       // empty for a valid packet
  // The decoder address the packet is for: DCC locomotive address, or accessory decoder
  // (9 bits); Motorola address (accessory rate: the decoder number). -1: none (idle packet,
  // other instructions, a packet with a violation).
  int address;
  int copy;                    // Motorola: 1 the first transmission, 2 its repeat; DCC: 0
  Time pause;                  // Motorola: idle line before the first bit; 0: none before
};

// Start of the first preamble bit of a DCC packet whose preamble began after an idle line:
// its mark half is taken as long as its space half, but not from before the booster's last
// change. DCC `end` is the end of the end bit;
// Motorola `end` is one bit time after the start of the last bit.

// Every packet (valid or not) the monitor found since the last clear, in line order.
const std::vector<TrackPacket>& track_packets();
void track_clear();

// Brings the ports and the monitor up to the present (track_packets() does it itself).
void track_sync();

// ---- bursts ----
//
// The monitor groups each port's packets into bursts: one send repeated, to one address (or a
// packet for none, as the DCC idle packet), in one power state, with no silence over 20 ms
// between its packets. A Motorola pair (a packet and its repeat) counts as one packet. The
// send runs from the burst's first packet up to that packet's next recurrence (at most 8
// packets; none within 8, or the run broken first: that packet alone): one pair for an old-
// format locomotive, the direction pair and four function pairs for a new-format one, the
// speed and function packets of a DCC locomotive's cycle, one packet for the DCC idle packet.
// `count` is the number of whole sends; what follows the last whole send starts the next
// burst. A malformed packet (or a Motorola packet not repeated) is a burst of its own, with
// its violation. A burst is closed when the next packet cannot join it, after 20 ms of
// silence, and when the program ends or starts another.

enum class TrackPowerState { off, main, programming };

constexpr Time kTrackNone = UINT64_MAX;  // a time or length that does not apply
constexpr int kTrackUnknown = -1;        // a decoded field the send does not give
constexpr int kTrackEmergencyStop = -2;  // TrackBurst::speed: DCC emergency stop
constexpr int kTrackDirectionChange = -3;  // TrackBurst::speed: Motorola speed code 1

struct TrackBurst {
  int com;
  Time start;               // the first packet's start
  Time end;                 // the end of the last whole send
  TrackPowerState power;    // the booster as the first packet began
  TrackProtocol protocol;
  int bit_us;               // TrackPacket::bit_us of the first packet
  int address;              // TrackPacket::address of the first packet (-1: none)
  bool accessory;           // a DCC accessory decoder's, or Motorola at the accessory rate
  std::vector<std::vector<uint8_t>> send;  // its packets' bytes (Motorola: trits of a pair)
  int count;                // whole sends
  // Decoded from the send; kTrackUnknown where it says nothing.
  int format;               // Motorola locomotive: 0 old, 1 new; DCC locomotive: 14 or 28,
                            // the mode of the layout's decoder at that address
  int f0;
  int speed;                // the decoder's step (0 stop), kTrackEmergencyStop or
                            // kTrackDirectionChange
  int dir;                  // +1 forward, -1 reverse, 0 none (the Motorola old format)
  int f[4];                 // F1..F4 (Motorola function decoders too)
  int output, position, coil;  // a turnout packet's output (1-based), position and coil
  Time pause_min, pause_max;   // Motorola: end of a first copy to the start of its repeat
  Time gap_min, gap_max;       // end of a send to the start of the next (count >= 2)
  Time silence;             // since the end of the port's packet before (kTrackNone: first)
  std::string violation;
};

// The bursts closed since the last clear (track_clear() clears them too), in the order they
// closed; the open ones stay open.
const std::vector<TrackBurst>& track_bursts();
// Lets the track ports' chips send what they hold (the clock moves on to the end of their
// last character), then closes every open burst as a program's end does and writes the log.
// The runner calls it before it starts a program.
void track_close_bursts();
// After a started program has ended: the booster's DTR and RTS (modem control of the chip
// and the layout's power) are as that program left them, for the booster is one.
void track_resume();

// The log of SPX_TRACK_LOG=FILE, appended to by every program of the working directory: one
// line per closed burst, booster change and speaker change, in time order, times and lengths
// in whole virtual microseconds:
//   <start> COM<n> burst <off|main|prog> <dcc|mm> <bit-us> <address|-> count=<n> end=<us>
//     format=<old|new|14|28|-> f0=<0|1|-> speed=<step (0: stop)|estop|change|-> dir=<fwd|rev|->
//     f1-4=<four of 0 1 -> output=<n|-> position=<0|1|-> coil=<on|off|->
//     pause=<min>..<max>|- gap=<min>..<max>|- silence=<us>|- send=<packet>,<packet>...
//     [violation=<text to the end of the line>]
//     (one line; a DCC packet as its bytes in hex joined by '-', a Motorola pair as its nine
//     trits 0, 1, 2 (open) or 3 ("01"), as TrackPacket::bytes)
//   <us> COM<n> booster <off|main|prog>
//   <us> speaker <hz>          (0: off)
std::string track_burst_line(const TrackBurst& b);

// The highest DCC locomotive address (long addresses share the table with short ones).
constexpr int kDccAddressMax = 10239;

// The speed-step mode of the DCC decoder at an address (14 or 28; 28 until set), a property of
// the layout kept in the machine file (Machine::dcc[a].steps). Out of range: ignored.
void track_set_dcc_speed_steps(int address, int steps);

// The window of the pause between the two copies of a Motorola packet, from the end of the
// first copy's last bit to the start of the second's first bit, for one bit rate (208 or 104).
// Defaults: 0.5 to 4.0 ms at 208 us, 0.25 to 2.0 ms at 104 us. A first copy not followed by
// its repeat in the window is recorded with a violation.
void track_set_motorola_pause(int bit_us, Time min, Time max);

// The decoder on the programming track and the acknowledge circuit (track_prog.cpp), set in
// the machine file (a fresh machine: both there, 1 ms and 6 ms, a decoder at address 3).
// The decoder is powered only while DTR and RTS are both on; it answers direct-mode
// service-mode packets as the decoder comment of track_prog.cpp says, with its CVs in
// Machine::cv. The circuit holds RI (MSR bit 6) of every track port active at rest, whatever
// MCR holds, and inactive during an acknowledge: `length` from `delay` after the end bit of
// the packet answered. Without a circuit RI is always inactive.
void track_set_ack_circuit(bool fitted);
void track_set_prog_decoder(bool on);
void track_set_ack_timing(Time delay, Time length);

// Programming on the main: the decoders on the powered main track take 1110 11VV, CV, data
// after a locomotive address or after a basic accessory decoder's 10AAAAAA 1AAA0000 on the
// second identical packet in a row (the next valid packet on the line), once per row, into
// Machine::cv_writes (see machine.h).

// The booster of a track port.
bool booster_powered(int com);
bool booster_programming(int com);
void set_short_circuit(bool on);  // kept in the machine file

}  // namespace pc
