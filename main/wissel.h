// Turnouts, signals, the coil switch-off queue and the turntable (WISSEL).
//
// Owns the table WIS (kept sorted by address; records 1..wis_Max, the first address 0 ends
// the list, record 319 stays blank) with its working records wis and wis1..wis4, the coil
// switch-off queue, the turntable state and InitWis.
#pragma once

#include "main/records.h"
#include "tracksignal/program.h"

extern Wis_Record WIS[WIS_SIZE];
extern Wis_Record wis1, wis2, wis3, wis4;  // the four outputs of one signal-function decoder
extern int16_t wis_Max;

constexpr int16_t WIS_ADDRESS_MAX = 320;
constexpr int16_t WIS_BLANK = 319;   // stays blank: the table holds at most 318 records
constexpr int16_t WIS_RECORDS_MAX = 318;
constexpr int16_t WIS_USED_MAX = WIS_RECORDS_MAX;

// Coil switch-off queue: addresses packed from entry 0 (0 = free) with the time (seconds,
// Nu()) at which each coil is switched off.
constexpr int WIS_RESET_SIZE = 32;
extern int16_t Wis_Reset[WIS_RESET_SIZE];
extern double Wis_Reset_Delay[WIS_RESET_SIZE];

// Turntable: addresses 225 (End/Input), 226 (turn 180 degrees), 227 (one step), 228
// (direction), 229..240 the tracks, two per address.
constexpr int16_t Draai_Keer = -15;  // kind of 226: its coil stays on 15 s longer
constexpr int16_t DRAAI_TRACKS = 24;
extern int16_t DRAAI;            // the track the turntable stands at (0: no turntable)
extern int16_t Drichting;        // the direction shown (position of 228)
extern char DRAvolgorde[DRAAI_TRACKS + 1];  // clockwise order of the tracks, '1'..'9', 'A'..

extern int16_t InitWis;  // 1 while the turnouts are to be initialised at this switch-on

// The record of address a (0 when not found); activate makes a found inactive record active;
// create inserts a missing one (and loads it into wis). Address 0 or outside 1..320: 0.
int16_t Zoek_Wissel(int16_t a, int16_t activate, int16_t create);
// A member that a signal-group completion made (screen: Complete_Signal_Group) is kept off
// the panel and out of the file until something switches it: Group_Filler is 1 while the
// record of address a is such a member and still inactive. A record made anew is no member.
void Mark_Group_Filler(int16_t a);
int16_t Group_Filler(int16_t a);
// Sets turnout a to the position in its record, coil on (1) or off (0), and sends the packet;
// local 1 queues a host event. A coil switched on is queued for its switch-off first.
void Zet_Wissel(int16_t a, int16_t on, int16_t local);
// Waits while a coil of the same decoder is energised, then Zet_Wissel.
void Trnt(int16_t a, int16_t on, int16_t local);
// The four outputs of signal-function decoder `decoder` (protocol and modifier of wis).
void Zet_SFD(int16_t decoder, int16_t f1, int16_t f2, int16_t f3, int16_t f4);
// Switches off the coils that are due; 1 when none is left waiting, else 0.
int16_t Reset_Wissels();
// 1 while the queue holds an address of the same decoder (group of four) as a.
int16_t Wait_Wreset(int16_t a);
// Numbers the panel cells of the active records (a three-light signal's second record shares
// its partner's cell), sets the panel height and redraws the panel when a number changed.
void Index_Wissels();
// Draws the panel cell of record i (force: also before the first track-on, with the panel
// off, for an inactive record); colours 0: by protocol instead of by coil state.
void Display_Wissel(int16_t i, int16_t force, int16_t colours);
// Updates the turntable state from accessory a (225..240; 0: with the track on, the direction
// and the track are sent again) and draws the turntable line.
void Display_Draai(int16_t a);
// Turns the turntable to track |t| (1..24); t > 0 and t < 0 choose the way round.
void DraaiNo(int16_t t);
// Initialises all turnouts at the first switch-on.
void Init_Wissels();
