// SPX-TEST, the decoder test station: one locomotive, function, coach, turnout or signal
// decoder alone on the track. The main program starts it (key t, the track off) with locs.tmp
// and wissels.tmp written; each list starts with a TEST entry whose address and type are set
// at the keyboard.
//
// Offers the station's tables and state (teststation.cpp) and its screens: the lists and their
// main loop (Test_Window), the locomotive test (testloc.cpp) and the turnout and signal test
// (testwis.cpp). The locomotive table LOC is txst's; the working records loc and wis are the
// track signal library's program side (tools/common, spxprogram).
#pragma once

#include <cstdint>

#include "tracksignal/records.h"

// The turnout table: entry 1 is the TEST accessory decoder, the main program's at most 320
// turnouts follow; record 0 unused. LOC holds the TEST locomotive and 100 locomotives.
constexpr int WIS_RECORDS = 322;
extern Wis_Record WIS[WIS_RECORDS];
extern int16_t loc_Max;  // entries of LOC in use, 1..loc_Max
extern int16_t wis_Max;  // entries of WIS in use, 1..wis_Max

// The highest addresses the station sends to: a Motorola locomotive or function decoder, the
// coach decoder (ME), a short and a long DCC address, an accessory of either protocol.
constexpr int16_t TEST_MOT_MAX = 255;
constexpr int16_t TEST_ME_MAX = 80;
constexpr int16_t TEST_DCC_SHORT_MAX = 127;
constexpr int16_t TEST_DCC_LONG_MAX = 10239;
constexpr int16_t TEST_ACC_MAX = 320;

// The screen state: 0 the introduction, 1 the locomotive list, 2 the turnout list, 3 the
// locomotive test, 4 the turnout test.
extern int16_t Select;
extern int16_t L_num, L_offset;  // the selected locomotive entry; entries scrolled off above
extern int16_t W_num, W_offset;  // the same for the turnout list
extern int16_t loc_W, wis_W;     // visible list rows: the entries, at most the 22 in the frame
extern int16_t Redraw;           // 1: the list screen is drawn once more without a key

extern float WD;           // the coil time, s (WisB=; at most 10)
extern int16_t Lteller;    // idle packets towards the next step of the running light

// The whole program: the booster's port from spx-spec.tmp, Test_Window, then line 25 cleared
// and the waiting keys dropped; the caller leaves through the shutdown (the booster off).
void TEST_Programma();
// The station from its start: the files read, the S88 calibration line, the booster port
// opened, then the list screens until Esc.
void Test_Window();
// locs.tmp into LOC (the TEST entry first: "MO " at 1, or "NB " at 3 under a DCC header;
// without the file the TEST entry alone and a calibration at 10 kHz) and wissels.tmp into
// WIS after the TEST accessory decoder, with WD, MK and SFD.
void Lees_Locs();
void Lees_Wissels();

// The lists at the left and the right of the main frame; afterwards the selected entry is in
// the working record (loc or wis) and the main frame's window is current.
void Loc_Lijst();
void Wis_Lijst();

// The idle wait: up to n DCC idle packets, none once a key is waiting; the running light steps
// every 11 packets, the count carrying over.
void wacht(int16_t n);

// The tests of the selected entry (Select 3 and 4); they end with Select back at the list and
// a redraw pending.
void Loc_Test();
void Wis_Test();

// The station's slot sender for H_Wacht: the locomotive under test, LOC[L_num], once.
void Send_Test();

// The main frame (rows 1 to 24, blue on cyan) with a title; a divider on a row of it, with a
// heading at column 30.
void Hoofdvenster(const char* title);
void Scheiding(int16_t row, const char* heading);

extern const char Station_Titel[];  // " Marklin Central Unit / IntelliBox emulator tbv 1 decoder "
