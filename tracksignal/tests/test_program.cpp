// The program side of the track signal library for its tests and benchmark: the names of
// tracksignal/program.h, which a real program defines in its own modules. EXIT ends with exit
// code 1 after the message, as a program's fatal exit does; MenuWindow opens the window it
// is asked for (without a frame) and records the call.
#include "tracksignal/tests/test_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tracksignal/program.h"

char txttmp[256];

void EXIT() {
  std::fprintf(stderr, "%s\n", txttmp);
  std::exit(1);
}

Loc_Record loc;
Wis_Record wis;

float Marklin_Short;
float Marklin_Long;
int16_t SFD;
int16_t S88_aantal_1;
int16_t S88_aantal_sec;
int16_t S88n_count;
int32_t delayC;
int16_t S88debug;
int16_t SVX;

int16_t IB_prot;
int16_t Best_Type;
int16_t S88readFLG;
double XEvt_time;
char Interr_TXT[40];
int16_t XEvent;

char Version[20];
int16_t InitBaan;
int16_t Kortsl;
int16_t Program_Form;

MenuWindow_Call Last_MenuWindow;

void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor_, int16_t background,
                const char* title) {
  Last_MenuWindow = {Last_MenuWindow.calls + 1, top, rows, width, textcolor_, background, title};
  int16_t e = static_cast<int16_t>((80 - width) / 2);
  window(e + 1, top, 80 - e, top + rows + 1);
}

void Reset_Program_Side() {
  txttmp[0] = '\0';
  std::memset(&loc, 0, sizeof loc);
  std::memset(&wis, 0, sizeof wis);
  Marklin_Short = 1.0f;
  Marklin_Long = 2.0f;
  SFD = 1;
  S88_aantal_1 = 31;
  S88_aantal_sec = 0;
  S88n_count = 0;
  delayC = 0;
  S88debug = 0;
  SVX = 0;
  IB_prot = 0;
  Best_Type = 0;
  S88readFLG = 0;
  XEvt_time = 0;
  Interr_TXT[0] = '\0';
  XEvent = 0;
  std::strcpy(Version, "8.0.g");
  InitBaan = 0;
  Kortsl = 0;
  Program_Form = FORM_MAIN;
  Last_MenuWindow = {};
}

// The defaults hold from the start, before any test resets them.
[[maybe_unused]] static const bool kDefaults = (Reset_Program_Side(), true);
