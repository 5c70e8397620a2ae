// Message helpers (HELPERS): ERROR, MELDING, Reset_Error. Called by every screen-facing module;
// calls Insert (spxalg), conio, the speaker and the BIOS clock.
#include "main/helpers.h"

#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/spxalg.h"

int16_t ErrorLoop = 0;
double key_Delay = 0;

namespace {

constexpr unsigned ERROR_TONE = 2000;  // Hz
constexpr double BEEP_TIME = 0.5;      // s
constexpr double MESSAGE_TIME = 4.0;   // s

// seconds from the BIOS tick counter
double Tijd() { return static_cast<double>(biosclock()) / CLK_TCK_DOS; }

}  // namespace

void ERROR(const char* text) {
  sound(ERROR_TONE);
  if (text[0] != '\0') Insert(text);
  key_Delay = Tijd();
  ErrorLoop = 1;
}

void MELDING(const char* text) {
  Insert(text);
  key_Delay = Tijd();
  ErrorLoop = -1;
}

void Reset_Error() {
  double t = Tijd();
  if (t - key_Delay > BEEP_TIME) nosound();
  if (ErrorLoop != 0 && t - key_Delay >= MESSAGE_TIME) {
    key_Delay = 0;
    ErrorLoop = 0;
    Insert("");
  }
}
