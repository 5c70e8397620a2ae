// The slot sender: Send_Baan_Signal. Owns the gaps between the packets of a refresh.
#include "tracksignal/baansignal.h"

#include <cstdlib>

#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"

namespace {

// Gaps, in milliseconds.
constexpr float FRAME_SETTLE_MS = 1.0f;   // after a frame change, before the first character
constexpr float SLOT_GAP_MS = 4.2f;       // after each packet
constexpr float M_LONG_EXTRA_MS = 0.2f;   // added to ML between the copies of a loco packet
constexpr float M_SHORT_LESS_MS = 0.1f;   // taken from MK between accessory-rate copies

constexpr int8_t M_LOC_LENGTH = 18;       // a Motorola locomotive packet: nine trits of two

void send_chars(const Send_Slot& s) {
  int n = std::abs(static_cast<int>(s.length));
  if (n > SLOT_DATA) n = SLOT_DATA;
  for (int i = 0; i < n; ++i) put_Booster_COM(s.data[i]);
}

}  // namespace

void Send_Baan_Signal() {
  baud_Booster_COM(loc.type);
  ClockS88(FRAME_SETTLE_MS);
  for (const Send_Slot& s : loc.slot) {
    if (s.tag == 'M') {
      send_chars(s);
      ClockS88(s.length == M_LOC_LENGTH ? Marklin_Long + M_LONG_EXTRA_MS
                                        : Marklin_Short - M_SHORT_LESS_MS);
      send_chars(s);
      ClockS88(SLOT_GAP_MS);
    } else if (s.tag == 'N') {
      send_chars(s);
      ClockS88(SLOT_GAP_MS);
    }
  }
}
