// Message, window and countdown helpers (HELPERS): ERROR, MELDING, Reset_Error, MenuWindow,
// Aftellen. Called by every screen-facing module; calls Insert (spxalg), conio, the speaker
// and the BIOS clock.
#include "main/helpers.h"

#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/spxalg.h"

int16_t ErrorLoop = 0;
double key_Delay = 0;

int16_t W_left = 1, W_top = 1, W_right = 80, W_bottom = 25;
int16_t W_background = 0, W_textcolor = 7;
int16_t Br = 80;
int16_t w1 = 1, w2 = 1, w3 = 80, w4 = 25;

char Datum[11] = "14-05-2012";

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

void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor_, int16_t background,
                const char* title) {
  W_background = background;
  W_textcolor = textcolor_;
  textcolor(textcolor_);
  textbackground(background);
  w1 = W_left;
  w2 = W_top;
  w3 = W_right;
  w4 = W_bottom;
  int16_t e = static_cast<int16_t>((80 - width) / 2);
  W_left = static_cast<int16_t>(e + 1);
  W_top = top;
  W_right = static_cast<int16_t>(80 - e);
  W_bottom = static_cast<int16_t>(top + rows + 1);
  window(W_left, W_top, W_right, W_bottom);
  clrscr();
  Br = width;

  gotoxy(2, 1);
  putch(201);
  for (int x = 3; x <= width - 2; ++x) putch(205);
  putch(187);
  putch(' ');
  for (int y = 2; y <= rows + 2; ++y) {
    gotoxy(2, y);
    putch(186);
    gotoxy(width - 1, y);
    putch(186);
  }
  gotoxy(2, rows + 2);
  putch(200);
  for (int x = 3; x <= width - 2; ++x) putch(205);
  putch(188);

  int len = static_cast<int>(std::strlen(title));
  if (len > 0) {
    // a title wider than the window is cut to its top row instead of wrapping below it
    int cols = W_right - W_left + 1;
    int x = len <= width ? (width - len) / 2 + 2 : 1;
    if (x > cols) x = cols;
    int fit = cols - x + 1;
    textcolor(14);
    gotoxy(x, 1);
    for (int i = 0; i < len && i < fit; ++i) putch(static_cast<unsigned char>(title[i]));
  }
  if (background == 3) {
    textcolor(8);
    gotoxy(W_right - W_left - 11, W_bottom - W_top);
    cputs(Datum);
    textcolor(W_textcolor);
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
