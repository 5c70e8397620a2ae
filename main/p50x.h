// P50X interpreter and event queues (P50X). Owns the event bits XEvent.
#pragma once

#include <cstdint>

// Event bits for a P50X host: 01h locomotive events, 04h sensor events, 20h turnout events,
// 80h XEvent2 follows. Set by the locomotive, turnout and S88 code, cleared by the event read.
extern int16_t XEvent;
