// The decoders of the virtual layout that take CV writes: the one on the programming track,
// answering service-mode packets with an acknowledge on RI, and the main track's, taking
// writes on the main into the machine's table.
//
// Owns the programming-track and acknowledge fields of the machine file and its table of CV
// writes. Called by the DCC receiver of each track port (track.cpp) with every valid packet
// and every booster change, and by the booster for RI; the settings come from track.h.
//
// Service mode (direct mode only): a reset packet puts the decoder in service mode, any
// packet but a reset or a direct-mode instruction takes it out, and so does losing power. A
// direct-mode instruction (0111 CCAA, CC not 00, CV byte, data, check) acts on its second
// copy in a row: a verify acknowledges when the CV holds the data (a bit verify, data
// 1110 DBBB, when bit B is D), a write stores and acknowledges; a CV the decoder lacks gets
// no answer. The acknowledge is the decoder's current pulse, seen by the circuit as RI going
// inactive for the pulse's length, from its delay after the end bit of that second copy.
#include <cstring>

#include "pc/machine.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

bool is_reset(const std::vector<uint8_t>& b) {
  return b.size() == 3 && b[0] == 0 && b[1] == 0 && b[2] == 0;
}

bool is_direct_mode(const std::vector<uint8_t>& b) {
  return b.size() == 4 && (b[0] & 0xF0) == 0x70 && (b[0] & 0x0C) != 0;
}

void take_cv_write(int kind, int address, int cv, int value) {
  Machine* m = machine();
  uint32_t n = m->cv_writes_count;
  if (n > kCvWritesMax) n = kCvWritesMax;  // a damaged count never indexes past the table
  TrackCvWrite w{static_cast<uint8_t>(kind), static_cast<uint8_t>(value),
                 static_cast<uint16_t>(address), static_cast<uint16_t>(cv), 0};
  uint32_t drop = n;
  for (uint32_t i = 0; i < n; ++i) {
    const TrackCvWrite& e = m->cv_writes[i];
    if (e.kind == w.kind && e.address == w.address && e.cv == w.cv) drop = i;
  }
  if (drop == n && n == kCvWritesMax) drop = 0;
  if (drop < n) {
    std::memmove(&m->cv_writes[drop], &m->cv_writes[drop + 1], (n - drop - 1) * sizeof w);
    --n;
  }
  m->cv_writes[n] = w;
  m->cv_writes_count = n + 1;
  ++m->cv_writes_taken;
}

}  // namespace

void track_fresh_layout(Machine* m) {
  for (int i = 0; i < kCvCount; ++i) m->cv[i] = -1;
  // a short-address decoder at 3, 28 steps, as it leaves the factory
  m->cv[1] = 3;
  m->cv[7] = 1;
  m->cv[8] = 13;
  m->cv[17] = 192;
  m->cv[18] = 3;
  m->cv[29] = 6;
  m->prog_decoder = 1;
  m->ack_circuit = 1;
  m->ack_delay_us = 1000;
  m->ack_length_us = 6000;
}

bool dcc_cv_write(const std::vector<uint8_t>& b, int* kind, int* address, int* cv, int* value) {
  const int n = static_cast<int>(b.size()) - 1;  // without the check byte
  int i;
  if (b.empty()) return false;
  if (b[0] >= 0x80 && b[0] <= 0xBF) {
    if (n < 2 || (b[1] & 0x8F) != 0x80) return false;
    *kind = kCvWriteAccessory;
    *address = (b[0] & 0x3F) | (((~b[1] >> 4) & 0x07) << 6);
    i = 2;
  } else if (b[0] >= 1 && b[0] <= 0x7F) {
    *kind = kCvWriteLoco;
    *address = b[0];
    i = 1;
  } else if (b[0] >= 0xC0 && b[0] <= 0xE7 && n >= 2) {
    *kind = kCvWriteLoco;
    *address = ((b[0] & 0x3F) << 8) | b[1];
    i = 2;
  } else {
    return false;
  }
  if (n != i + 3 || (b[i] & 0xFC) != 0xEC) return false;
  *cv = ((b[i] & 0x03) << 8 | b[i + 1]) + 1;
  *value = b[i + 2];
  return true;
}

void track_set_ack_circuit(bool fitted) { machine()->ack_circuit = fitted ? 1 : 0; }

void track_set_prog_decoder(bool on) { machine()->prog_decoder = on ? 1 : 0; }

void track_set_ack_timing(Time delay, Time length) {
  machine()->ack_delay_us = static_cast<uint32_t>(delay / kNsPerUs);
  machine()->ack_length_us = static_cast<uint32_t>(length / kNsPerUs);
}

void CvDecoders::packet(const TrackPacket& p, TrackPower now) {
  // a decoder without power sees nothing, also of a packet that began while it had power
  if (!p.powered || !now.powered || p.programming != now.programming) {
    last_.clear();
    return;
  }
  bool second = p.bytes == last_ && p.programming == last_prog_;
  if (!second) answered_ = false;
  last_ = p.bytes;
  last_prog_ = p.programming;
  if (p.programming) return service_mode(p, second);

  int kind = 0, address = 0, cv = 0, value = 0;
  if (second && !answered_ && dcc_cv_write(p.bytes, &kind, &address, &cv, &value)) {
    answered_ = true;
    take_cv_write(kind, address, cv, value);
  }
}

void CvDecoders::service_mode(const TrackPacket& p, bool second) {
  Machine* m = machine();
  if (!m->prog_decoder) return;
  const std::vector<uint8_t>& b = p.bytes;
  if (is_reset(b)) {
    armed_ = true;
    return;
  }
  if (!is_direct_mode(b)) {
    armed_ = false;
    return;
  }
  if (!armed_ || !second || answered_) return;
  answered_ = true;
  int cv = ((b[0] & 0x03) << 8 | b[1]) + 1;
  int16_t& v = m->cv[cv];
  if (v < 0) return;  // the decoder lacks it
  switch ((b[0] >> 2) & 0x03) {
    case 1:  // verify byte
      if (v == b[2]) acknowledge(p.end);
      break;
    case 3:  // write byte
      v = b[2];
      acknowledge(p.end);
      break;
    case 2: {  // bit manipulation: 111K DBBB
      if ((b[2] & 0xE0) != 0xE0) break;
      int bit = b[2] & 0x07, d = (b[2] >> 3) & 1;
      if (b[2] & 0x10) {
        v = static_cast<int16_t>(d ? (v | 1 << bit) : (v & ~(1 << bit)));
        acknowledge(p.end);
      } else if (((v >> bit) & 1) == d) {
        acknowledge(p.end);
      }
      break;
    }
  }
}

void CvDecoders::acknowledge(Time end_bit) {
  const Machine* m = machine();
  ack_from_ = end_bit + static_cast<Time>(m->ack_delay_us) * kNsPerUs;
  ack_to_ = ack_from_ + static_cast<Time>(m->ack_length_us) * kNsPerUs;
}

void CvDecoders::power(TrackPower now) {
  last_.clear();
  answered_ = false;
  if (now.powered && now.programming) return;
  armed_ = false;
  ack_from_ = ack_to_ = 0;
}

bool CvDecoders::ri(Time t) const {
  if (!machine()->ack_circuit) return false;
  return !(t >= ack_from_ && t < ack_to_);
}

Time CvDecoders::ri_edge(Time after, Time t) const {
  if (ack_to_ > after && ack_to_ <= t) return ack_to_;
  if (ack_from_ > after && ack_from_ <= t) return ack_from_;
  return t;
}

}  // namespace pc
