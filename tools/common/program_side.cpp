// The companions' choice of forms: Tool_Start and Tool_End. (The names the track signal library
// asks of its program are in program_names.cpp.)
//
// Owns Tool and Tool_Choices. Called by each companion program's main (Tool_Start, Tool_End).
// Calls the booster's switch-off at the end (program_names) and the platform's way out, to
// which it declares that switch-off as the program's shutdown.
#include <cstring>

#include "pc/shutdown.h"
#include "tools/common/spxtools.h"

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

// Every way out of a track-driving program: the program's own ends, the script's stop, a
// signal, a platform failure.
int tool_shutdown(int code) {
  Booster_Off_At_End();
  return code;
}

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
  pc::set_shutdown(Program_Form == FORM_TOOL ? tool_shutdown : nullptr);
}

[[noreturn]] void Tool_End(int code) {
  Booster_Off_At_End();
  pc::leave(code);
}
