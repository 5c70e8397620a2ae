// The companions' program side: every name the track signal library asks of its program
// (tracksignal/program.h), once for all of them, and the choice of forms by Tool_Start.
//
// Owns txttmp, loc, wis, the settings and host state the library reads, Program_Form, Tool and
// Tool_Choices. Called by each companion program's main (Tool_Start, Tool_End) and by the
// library (EXIT). Calls the booster port (B_offline) and the console.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/spxtools.h"

// ---- the names of tracksignal/program.h ----

char txttmp[256];

Loc_Record loc;
Wis_Record wis;

// The companions send no Motorola packet and report to no host: these only give the library's
// routines defined values.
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

// ---- the choice of forms ----

int16_t Tool = TOOL_PROG;
Tool_Choice Tool_Choices = {'A', 'A', false};

namespace {

struct Tool_Row {
  int16_t form;
  Tool_Choice choice;
  int16_t window;
};

// clang-format off
const Tool_Row kRows[TOOLS] = {
  /* TOOL_PROG */ {FORM_TOOL,   {'A', 'A', false}, WINDOW_TOOL},
  /* TOOL_POM  */ {FORM_TOOL,   {'A', 'C', true},  WINDOW_TOOL},
  /* TOOL_UITL */ {FORM_TOOL,   {'U', 'A', true},  WINDOW_TOOL},
  /* TOOL_ACK  */ {FORM_TOOL,   {'B', 'B', false}, WINDOW_TOOL},
  /* TOOL_WISS */ {FORM_EDITOR, {'B', 'B', false}, WINDOW_TOOL},
  /* TOOL_HAND */ {FORM_EDITOR, {'B', 'B', false}, WINDOW_TOOL},
  /* TOOL_S88S */ {FORM_EDITOR, {'B', 'B', false}, WINDOW_TOOL},
  /* TOOL_LOCS */ {FORM_EDITOR, {'L', 'B', false}, WINDOW_TOOL},
  /* TOOL_CVS  */ {FORM_EDITOR, {'B', 'B', false}, WINDOW_CVS},
};
// clang-format on

bool drives_track() { return Program_Form == FORM_TOOL && com_Booster != 0; }

}  // namespace

void Tool_Start(int16_t tool) {
  if (tool < 0 || tool >= TOOLS) tool = TOOL_PROG;
  const Tool_Row& r = kRows[tool];
  Tool = tool;
  Program_Form = r.form;
  Tool_Choices = r.choice;
  Window_Form = r.window;
  std::strcpy(Datum, "01-05-2012");

  com_Booster = 0x3F8;
  ACK = 0;
  ACKcnt = 0;
  Bplus = 0;
  SM_Oke = 0;
  IdleOke = 0;
  S88_aantal_1 = 16;
  S88_aantal_2 = 0;
  S88_aantal_sec = 0;
  delayC = 0;
  ClockFreq = 20;
  MsecLoop = 0;
  S88_delay = 1;
  Key = 0;
  LokProg = 0;
  li = 0;
  tekst[0] = Kopstr[0] = LKopstr[0] = 0;
  std::memset(&loc, 0, sizeof loc);
  std::memset(&wis, 0, sizeof wis);
}

[[noreturn]] void Tool_End(int code) {
  if (drives_track()) B_offline();
  std::exit(code);
}

[[noreturn]] void EXIT() {
  cputs(txttmp);
  Tool_End(1);
}
