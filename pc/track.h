// The virtual layout behind a `track` serial port: the booster and the track monitor.
//
// The booster follows the UART's modem-control lines (DTR powers the track, RTS selects the
// programming track) and shows a short circuit on DSR while powered. The track monitor turns
// every character the UART sends into line levels (start 0, data LSB first, parity, stop 1,
// idle mark), recovers DCC and Motorola bits from them, and records each packet with its
// virtual start time; the decoded state per address is kept in the machine file
// (Machine::dcc, ::motorola, ::dcc_accessory, ::motorola_accessory).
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
  // DCC: the packet bytes, the XOR byte last. Motorola: the nine trits, 0, 1 or 2 (open).
  std::vector<uint8_t> bytes;
  int preamble;                // DCC preamble ones seen; Motorola: 0
  int bit_us;                  // Motorola: bit time recovered (208 or 104); DCC: 0
  std::string violation;       // empty for a valid packet
};

// Every packet (valid or not) the monitor found since the last clear, in line order.
const std::vector<TrackPacket>& track_packets();
void track_clear();

// The booster of a track port.
bool booster_powered(int com);
bool booster_programming(int com);
void set_short_circuit(bool on);  // kept in the machine file

}  // namespace pc
