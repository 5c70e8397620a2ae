// What a DCC locomotive record should put on the track, worked out from the packet format
// itself (numbers, not the builders' bit strings), for the builder and round-trip tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tracksignal/program.h"
#include "tracksignal/spxnmra1.h"

namespace dcc_expect {

using Bytes = std::vector<uint8_t>;

// A fresh record of the given type in loc.
inline void fresh_loc(const char* type, int16_t address) {
  std::memset(&loc, 0, sizeof loc);
  loc.index = 1;
  loc.address = address;
  loc.dir = 1;
  loc.dir_wanted = 1;
  std::memcpy(loc.type, type, 3);
  std::memcpy(loc.second_type, "   ", 4);
}

// The record's packets, built by the DCC builder its type selects.
inline int16_t build() {
  switch (loc.type[1]) {
    case 'B':
      return comp_nmra_baseline();
    case '3':
      return comp_nmra_f4b14s28();
    default:
      return comp_nmra_f4b7s28();
  }
}

inline Bytes address_bytes(const Loc_Record& r) {
  int a = std::abs(r.address);
  if (r.type[1] == '3') return {static_cast<uint8_t>(0xC0 | (a >> 8)), static_cast<uint8_t>(a)};
  return {static_cast<uint8_t>(a)};
}

inline int on(int16_t f) { return f != 0; }
inline int exactly(int16_t f) { return f == 1; }

// The instruction bytes of slot k (0 speed, 1..4 the function groups); empty: no packet.
inline Bytes instruction(const Loc_Record& r, int k) {
  int d = r.dir == 1;
  switch (k) {
    case 0: {
      if (r.type[1] == 'F') return {};
      if (r.type[1] == 'B') return {static_cast<uint8_t>(0x40 | d << 5 | on(r.F[0]) << 4 | (r.speed & 15))};
      int v = r.speed < 2 ? r.speed : r.speed + 2;  // 5-bit code: step n is n + 3
      int code = r.speed < 2 ? v : ((v & 1) << 4 | (v >> 1 & 15));
      return {static_cast<uint8_t>(0x40 | d << 5 | code)};
    }
    case 1: {
      if (!r.send_group[1]) return {};
      int f1 = on(r.F[1]), f2 = on(r.F[2]);
      if (r.type[1] == 'F' && !r.F[0]) f1 = f2 = 0;
      return {static_cast<uint8_t>(0x80 | on(r.F[0]) << 4 | on(r.F[4]) << 3 | on(r.F[3]) << 2 | f2 << 1 | f1)};
    }
    case 2:
      if (!r.send_group[2] || r.second_address) return {};
      return {static_cast<uint8_t>(0xB0 | exactly(r.F[8]) << 3 | exactly(r.F[7]) << 2 |
                                   exactly(r.F[6]) << 1 | exactly(r.F[5]))};
    case 3:
      if (!r.send_group[3] || r.second_address) return {};
      return {static_cast<uint8_t>(0xA0 | exactly(r.F[12]) << 3 | exactly(r.F[11]) << 2 |
                                   exactly(r.F[10]) << 1 | exactly(r.F[9]))};
    case 4:
      if (!r.send_group[4] || r.second_address) return {};
      return {0xDE, static_cast<uint8_t>(exactly(r.F[16]) << 3 | exactly(r.F[15]) << 2 |
                                         exactly(r.F[14]) << 1 | exactly(r.F[13]))};
  }
  return {};
}

// The packet bytes of slot k with the XOR byte last; empty: no packet.
inline Bytes packet(const Loc_Record& r, int k) {
  Bytes i = instruction(r, k);
  if (i.empty()) return {};
  Bytes p = address_bytes(r);
  p.insert(p.end(), i.begin(), i.end());
  uint8_t x = 0;
  for (uint8_t b : p) x ^= b;
  p.push_back(x);
  return p;
}

// The bit string of a packet whose bytes (XOR last) are given: 15 preamble ones, each byte
// after a 0, the end bit.
inline std::string bits(const Bytes& p) {
  std::string s(15, '1');
  for (uint8_t b : p) {
    s += '0';
    for (int i = 7; i >= 0; --i) s += (b >> i) & 1 ? '1' : '0';
  }
  return s + '1';
}

}  // namespace dcc_expect
