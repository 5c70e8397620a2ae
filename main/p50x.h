// P50X interpreter and event queues (P50X).
//
// Owns the event bits (XEvent, XEvent2, XEvent3), the locomotive and turnout event queues
// (XEvtLok, XEvtTrn), the host program recognised (Best_Type), the power and sensor state of
// the P50X host (PwrOn, XSensOff, S88readFLG), and the current command (P50xa, P_arg).
// Called by the host poll (p50: C_interface) for every byte in protocol states 2 and 3.
// The queues are filled by the locomotive, turnout and S88 code; the power bits by AAN/UIT.
#pragma once

#include <cstdint>

#include "tracksignal/program.h"

constexpr int XEVT_QUEUE = 32;

// Event bits for a P50X host: 01h locomotive events, 04h sensor events, 20h turnout events,
// 80h XEvent2 follows. Set by the locomotive, turnout and S88 code, cleared by the event read.
// XEvent, Best_Type and S88readFLG are declared in tracksignal/program.h.
extern int16_t XEvent2;  // 40h the track power changed; 80h XEvent3 follows (never set)
extern int16_t XEvent3;

// Locomotive addresses whose local change the host has not collected; 0 = free.
extern int16_t XEvtLok[XEVT_QUEUE];
struct XEvtTrn_Entry {
  int16_t address;  // the turnout address (the host is sent its low byte); 0 = free
  int16_t state;    // 40h switched on, plus 80h for position 1
};
extern XEvtTrn_Entry XEvtTrn[XEVT_QUEUE];

// Best_Type, the host program: 0 none, 1 Koploper, 2 Railroad & Co., 3 iTrain. Set once.
extern int16_t PwrOn;       // 1 after a P50X power-on, 0 after a power-off
extern int16_t XSensOff;    // non-zero: the next sensor-event read takes a snapshot

// The current text command (cut to 19 characters) and binary parameters (each 0..255).
constexpr int P50XA_SIZE = 20;
extern char P50xa[P50XA_SIZE];
extern int16_t P_arg[10];

// One P50X command whose first byte b came from the ring; the rest is read from the ring.
// Returns the record number of a locomotive it changed, HOST_END (main/p50.h) when the host
// ends the program, or 0.
int16_t P50x(int16_t b);
// Writes and empties the locomotive event queue (XEvtLok).
void SendLocInfo();
// The host time-out with iTrain (the main loop, every pass): more than 2 s without a binary
// command switches the track off once, or with the track off redraws the status text.
void XEvt_Timeout();
