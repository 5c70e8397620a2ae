// Message and countdown helpers (HELPERS): ERROR, MELDING, Reset_Error, Aftellen. Called by
// every screen-facing module; calls Insert (spxalg), conio, the speaker, the BIOS clock and the
// window state of MenuWindow (spxshared).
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

int16_t Aftellen() {
  window(1, 1, 80, 25);
  gotoxy(1, 25);
  textbackground(0);
  clreol();
  textbackground(W_background);
  textcolor(W_textcolor);
  gotoxy(W_left + 3, W_bottom);
  for (int i = 0; i < W_right - W_left - 5; ++i) putch(223);
  for (int i = 0; i < (W_right - W_left) / 2 - 1 && !kbhit(); ++i) {
    gotoxy(W_left + 2 + i, W_bottom);
    putch(205);
    gotoxy(W_right - 2 - i, W_bottom);
    putch(205);
    gotoxy(40, W_bottom);
    delay(1000);
  }
  if (W_background == 4) window(w1, w2, w3, w4);
  else window(W_left, W_top, W_right, W_bottom);
  if (kbhit()) return static_cast<int16_t>(getch());
  return 0;
}
