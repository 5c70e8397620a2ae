// The companions' program side of the track signal library (see program_names.h).
//
// Owns txttmp, loc, wis, the settings and host state the library reads and Program_Form.
// Called by the library (EXIT) and by the programs, which set the values at their start.
// Calls the booster port (B_offline_When_Sent), the console and the platform's way out.
#include "tools/common/program_names.h"

#include "pc/conio.h"
#include "pc/shutdown.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"

char txttmp[256];

Loc_Record loc;
Wis_Record wis;

// Start values. The DCC tools send no Motorola packet and report to no host; the decoder test
// programs send with these pauses (1.0 and 2.0 ms, set again at their start).
float Marklin_Short = 1.0f;
float Marklin_Long = 2.0f;
int16_t SFD = 1;
int16_t S88_aantal_1 = 16;
int16_t S88_aantal_sec = 0;
int16_t S88n_count = 0;
int32_t delayC = 0;
int16_t S88debug = 0;
int16_t SVX = 0;

int16_t IB_prot = 0;
int16_t Best_Type = 0;
int16_t S88readFLG = 0;
double XEvt_time = 0;
char Interr_TXT[40];
int16_t XEvent = 0;

char Version[20] = "8.0.g";
int16_t InitBaan = 0;
int16_t Kortsl = 0;

int16_t Program_Form = FORM_TOOL;

void Booster_Off_At_End() {
  if (Program_Form != FORM_TOOL || BoosterPort == 0) return;
  B_offline_When_Sent();
}

[[noreturn]] void EXIT() {
  cputs(txttmp);
  pc::leave_message(txttmp);
  Booster_Off_At_End();
  pc::leave(1);
}
