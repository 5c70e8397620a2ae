// The PC speaker: sound(hz) and nosound() of dos.h, logged with their virtual times.
//
// Only changes are logged (a tone switched on or to another frequency, or off), so a program
// that switches an idle speaker off on every pass leaves no trail. With SPX_BELL=on a tone
// switched on rings the terminal bell.
#pragma once

#include <vector>

#include "pc/pc.h"

namespace pc {

struct SpeakerEvent {
  Time t;
  unsigned hz;  // 0: off
};

const std::vector<SpeakerEvent>& speaker_log();
void speaker_clear();
unsigned speaker_hz();  // the tone now sounding, 0 when silent

// The console's bell character: the terminal bell with SPX_BELL=on, else nothing.
void speaker_bell();

void speaker_reset();

}  // namespace pc
