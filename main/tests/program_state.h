// The main program's state back to its start values, for the tests and the fuzz targets that
// run its modules many times in one process (no test framework here).
#pragma once

#include <cstring>

#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/inifile.h"
#include "main/interr.h"
#include "main/loc.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "tracksignal/spxs881.h"
#include "tracksignal/tests/s88_state.h"

// Every setting and table.
inline void Reset_Config() {
  Init_Defaults();
  S88_aantal_1 = def_S88_aantal;
  S88_aantal_sec = S88_aantal_2 = 0;
  S88n_count = def_S88n_count;
  com_B = 1;
  com_I = 2;
  Prot = def_Prot;
  Pauze = S88debug = 0;
  SFD = 1;
  RKraan = RKraanRefresh = 0;
  delayC = 0;
  DEBUG = 0;
  ClockFreq = DefClockFreq;
  S88_clock = def_S88_clock;
  SVX = 0;
  file_read[0] = file_write[0] = '\0';
  DRAAI = 0;
  std::strcpy(DRAvolgorde, "123456789ABCDEFGHIJKLMNO");
  W_line = 23;
  DR_line = 0;
  Calibrate = 0;

  std::memset(LOC, 0, sizeof LOC);
  std::memset(&loc, 0, sizeof loc);
  loc_Max = Actloc = LastActloc = 0;
  RKraanNummer = 0;
  std::memset(WIS, 0, sizeof WIS);
  std::memset(&wis, 0, sizeof wis);
  wis_Max = 0;
  std::memset(HAND, 0, sizeof HAND);
  std::memset(&hand, 0, sizeof hand);
  std::memset(HA, 0, sizeof HA);
  std::memset(HAcmd, 0, sizeof HAcmd);
  GameREG = S88hREG = HandKey = H_aantal = 0;
  Game_no = 1;
  std::memset(S88REG, 0, sizeof S88REG);
  S88EvtScan = 0;
}

// The host's side: protocol, host program, events, the receive ring and the loop's flags
// (the settings and tables as Init_Defaults and empty tables leave them).
inline void Reset_Host_State() {
  std::memset(LOC, 0, sizeof LOC);
  std::memset(&loc, 0, sizeof loc);
  loc_Max = 0;
  std::memset(WIS, 0, sizeof WIS);
  std::memset(&wis, 0, sizeof wis);
  wis_Max = 0;
  // a coil left on by the run before would be switched off here, as a turnout event
  std::memset(Wis_Reset, 0, sizeof Wis_Reset);
  std::memset(Wis_Reset_Delay, 0, sizeof Wis_Reset_Delay);
  DRAAI = 0;
  InitBaan = 1;
  Init_Defaults();
  // and what the main routine sets before anything is read
  Prot = def_Prot;
  S88_aantal_1 = def_S88_aantal;
  S88_aantal_sec = S88_aantal_2 = 0;
  Exit = 1;
  IB_prot = IBchar = 0;
  Best_Type = PwrOn = XSensOff = S88readFLG = 0;
  XEvent = XEvent2 = XEvent3 = 0;
  std::memset(XEvtLok, 0, sizeof XEvtLok);
  std::memset(XEvtTrn, 0, sizeof XEvtTrn);
  Reset_S88_Scan();
  MsecLoop = 0;  // no calibrated clock: the S88 words are set by hand, no scan changes them
  InitKopl = 0;
  br_Detected = 0;
  Evt_time = 0;
  std::strcpy(file_write, "test.dbf");
  input_index = 0;
  output_index = 0;
}
