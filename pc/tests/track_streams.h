// Hand-built character streams for the track monitor's tests, and a sender that writes them
// as the booster code does (poll THRE, write THR).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/track_internal.h"
#include "pc/uart.h"

namespace trackstreams {

constexpr uint16_t kCom1 = 0x3F8;

inline void put(uint8_t c, uint16_t base = kCom1) {
  while (!(inportb(base + pc::UART_LSR) & pc::LSR_THRE)) {
  }
  outportb(base + pc::UART_THR, c);
}

inline void send(const std::vector<uint8_t>& chars, uint16_t base = kCom1) {
  for (uint8_t c : chars) put(c, base);
}

inline void set_frame(uint16_t divisor, uint8_t lcr, uint16_t base = kCom1) {
  while (!(inportb(base + pc::UART_LSR) & pc::LSR_THRE)) {
  }
  outportb(base + pc::UART_LCR, pc::LCR_DLAB);
  outportb(base + pc::UART_DLL, static_cast<uint8_t>(divisor));
  outportb(base + pc::UART_DLM, static_cast<uint8_t>(divisor >> 8));
  outportb(base + pc::UART_LCR, lcr);
}

// Waits until the line is idle (TEMT).
inline void wait_idle(uint16_t base = kCom1) {
  while (!(inportb(base + pc::UART_LSR) & pc::LSR_TEMT)) {
  }
}

// ---- DCC ----

// The DCC bits of a packet: `preamble` ones (the first is the one that closes the idle line),
// each byte after a 0, the end bit 1. Every character boundary is a falling edge, so no
// stream has a zero right after 5k ones from the idle line.
inline std::string dcc_bits(const std::vector<uint8_t>& bytes, int preamble) {
  std::string s(static_cast<size_t>(preamble - 1), '1');
  for (uint8_t b : bytes) {
    s += '0';
    for (int i = 7; i >= 0; --i) s += (b >> i) & 1 ? '1' : '0';
  }
  return s + '1';
}

inline std::vector<uint8_t> with_xor(std::vector<uint8_t> bytes) {
  uint8_t x = 0;
  for (uint8_t b : bytes) x ^= b;
  bytes.push_back(x);
  return bytes;
}

namespace detail {
// Line levels in UART bit units: a one is 1 unit of mark and 1 of space, a zero 2 to 6 of
// each; every tenth unit from 0 must be a start bit (space), every tenth from 9 a stop bit.
inline bool fits(const std::vector<int>& lv) {
  size_t i = lv.size() - 1;
  if (i % 10 == 0) return lv[i] == 0;
  if (i % 10 == 9) return lv[i] == 1;
  return true;
}
inline bool push(std::vector<int>& lv, int level, int n) {
  for (int k = 0; k < n; ++k) {
    lv.push_back(level);
    if (!fits(lv)) return false;
  }
  return true;
}
inline bool fill(const std::string& bits, size_t i, std::vector<int>& lv) {
  size_t mark = lv.size();
  if (i == bits.size()) {
    do {
      if (!push(lv, 1, 1)) break;
    } while (lv.size() % 10 != 0);
    if (lv.size() % 10 == 0 && lv.back() == 1) return true;
    lv.resize(mark);
    return false;
  }
  const int one[1] = {1};
  const int zero[5] = {2, 3, 4, 5, 6};
  const int* lens = bits[i] == '1' ? one : zero;
  int n = bits[i] == '1' ? 1 : 5;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      if (push(lv, 1, lens[a]) && push(lv, 0, lens[b]) && fill(bits, i + 1, lv)) return true;
      lv.resize(mark);
    }
  return false;
}
}  // namespace detail

// Characters (8N1) whose waveform is a DCC one closing the idle line, then `bits`, then ones
// until the last stop bit.
inline std::vector<uint8_t> dcc_chars(const std::string& bits) {
  std::vector<int> lv{0};  // the space half of the first one is the first start bit
  std::vector<uint8_t> out;
  if (!detail::fill(bits, 0, lv)) return out;
  for (size_t c = 0; c + 10 <= lv.size(); c += 10) {
    uint8_t v = 0;
    for (int k = 0; k < 8; ++k) v = static_cast<uint8_t>(v | (lv[c + 1 + k] << k));
    out.push_back(v);
  }
  return out;
}

// ---- Motorola ----

enum class MotStyle { loco, acc8e2, acc1 };

// A trit as its two bits: 0 "00", 1 "11", 2 "10" (open), 3 "01".
inline std::vector<uint8_t> mot_chars(const std::vector<int>& trits, MotStyle style) {
  static const int kFirst[4] = {0, 1, 1, 0}, kSecond[4] = {0, 1, 0, 1};
  static const uint8_t kOneChar[4] = {0x37, 0x04, 0x34, 0x07};
  std::vector<uint8_t> out;
  for (int t : trits) {
    if (style == MotStyle::acc1) {
      out.push_back(kOneChar[t]);
      continue;
    }
    uint8_t short_c = style == MotStyle::loco ? 0x3F : 0xFE;
    out.push_back(kFirst[t] ? 0x00 : short_c);
    out.push_back(kSecond[t] ? 0x00 : short_c);
  }
  return out;
}

// The trits of a locomotive packet: address code, F0, and trits 6-9 from the speed bits and
// the second bits as written for trits 6, 7, 8, 9 ("0101"; nullptr: the old format).
inline std::vector<int> mot_loco_trits(int address, bool f0, int v, const char* seconds) {
  static const int kTrit[4] = {0, 2, 3, 1};  // code value -> trit (bit pair)
  std::vector<int> t;
  uint8_t code = pc::motorola_address_code(address);
  for (int pos = 0; pos < 4; ++pos) t.push_back(kTrit[(code >> (2 * pos)) & 3]);
  t.push_back(f0 ? 1 : 0);
  for (int i = 0; i < 4; ++i) {
    int first = (v >> i) & 1;
    int second = seconds ? seconds[i] - '0' : first;
    t.push_back(first == second ? first : first ? 2 : 3);
  }
  return t;
}

inline void mot_frame(MotStyle style) {
  if (style == MotStyle::acc8e2)
    set_frame(1, 0x1F);
  else
    set_frame(3, 0x01);
}

}  // namespace trackstreams
