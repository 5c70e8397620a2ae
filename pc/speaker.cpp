// The PC speaker: the tone of timer channel 2 switched on and off, kept as a log of changes
// with their virtual times; the terminal bell when SPX_BELL=on.
#include <vector>

#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/speaker.h"
#include "pc/terminal.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

// sound() programs channel 2 and opens the gate at port 61h: a few bus cycles.
constexpr Time kSpeakerCost = 4 * kBusCycleNs;

std::vector<SpeakerEvent> g_log;
unsigned g_hz = 0;
bool g_bell = false;

void set_tone(unsigned hz) {
  advance(kSpeakerCost);
  entry();
  if (hz == g_hz) return;
  if (hz != 0 && g_hz == 0) speaker_bell();
  g_hz = hz;
  g_log.push_back(SpeakerEvent{now(), hz});
  track_log_speaker(now(), hz);
}

}  // namespace

const std::vector<SpeakerEvent>& speaker_log() { return g_log; }

void speaker_clear() { g_log.clear(); }

unsigned speaker_hz() { return g_hz; }

void speaker_bell() {
  if (g_bell && terminal_is_open()) terminal_bell();
}

void speaker_reset() {
  g_log.clear();
  g_hz = 0;
  g_bell = setting("SPX_BELL") == "on";
}

}  // namespace pc

void sound(unsigned hz) { pc::set_tone(hz); }

void nosound() { pc::set_tone(0); }
