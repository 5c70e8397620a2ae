// Track refresh, power and short circuit; the serving wait (REFRESH).
//
// Owns the round robin (trein_loop), the short-circuit state (Kortsl, Ktijd, Kcyclus), the
// time of the last switch-off (StopTijd), the layout-initialised flag InitBaan, and the
// queue of locomotives that the host changed while the program was waiting or redrawing.
#pragma once

#include <cstdint>

#include "tracksignal/program.h"

// Declared in tracksignal/program.h: Kortsl (0 none; 1 just detected; track off: passes since
// the switch-off) and InitBaan (1 once the layout has been initialised, first track-on).
extern uint32_t trein_loop;  // round-robin counter
extern double Ktijd;         // seconds: detection, or the last failed restart
extern double Kcyclus;       // the growing extra restart interval, 0 .. 3.5 s
extern double StopTijd;      // seconds: the last switch-off by UIT
extern int16_t RKraanNummer;  // the crane's record (RM setting) at its last turn, 0 none
extern int16_t S88count;     // S88 scans counted for the statistics line; 0 at every track-off

// Seconds from the BIOS tick counter (monotonic, no midnight wrap).
double Nu();

// Rebuilds the packets of record n (0: the working record; negative: nothing) into its slots.
// A record whose type no builder sends is made inactive; one whose address its type cannot
// carry gets no packets and is reported (Show_Unsendable).
void Booster_Sequence(int16_t n);
// Shows the report of a locomotive that could not be built, if one is waiting. The main loop
// calls it on every pass.
void Show_Unsendable();
// One refresh step with the short-circuit handling: n = 0 the next locomotive in turn, n > 0
// record n changed (rebuilt and sent), -999 nothing.
void Multi_Protocoll(int16_t n);

// Track on (force 0: only when it is off) and off (with the database save). A request made
// while a redraw or another power change is in progress is carried out when that is done.
void AAN(int16_t force);
void UIT();
// Switches the booster to on (1) or off (0) and redraws rows top..bottom; without force
// nothing happens when the track is already in that state.
void RestoreScreen(int16_t on, int16_t force, int16_t top, int16_t bottom);

// Serving wait of ms milliseconds: refresh, host poll and coil switch-off queue; returns at
// once when a key is waiting (the key is left for the caller).
void H_Wacht(int16_t ms);
// The same serving for ms milliseconds whether a key waits or not: for a caller that waits
// in a loop until something is done, which a waiting key would otherwise turn into a loop
// that serves nothing.
void Serve_Wait(int16_t ms);

// The host poll from a wait or a redraw: a locomotive the host changed is queued (and the
// end request remembered) until the next safe point.
void Poll_Host();
// The safe point: sends every queued host change (Update_LocEvent(n, 0)). Called by the
// serving wait and after each power change; the main loop calls it once per pass.
void Update_HostQueue();
// 1 when a P50X host asked to end the program while the program was waiting; cleared by
// reading it.
int16_t Host_EndRequest();

// The power changes, the deferred request and the host queue as at the program's start, for
// a harness that runs the program's code many times in one process (the fuzz targets), where
// one run may end in the middle of a power change.
void Refresh_Reset();
