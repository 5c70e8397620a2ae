// The framed window MenuWindow, the window state it keeps and the countdown Aftellen on its
// frame, for every program in its Window_Form. Calls the console (conio) and the delay (dos).
#include "tools/common/shared/spxshared.h"

#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"

// Draws a centred, framed text window and runs a countdown along its bottom border. MenuWindow
// records geometry and colours in the W_ globals, which hold screen coordinates, and Aftellen
// reads them back to find that border, so the countdown belongs to the window drawn last. Inside
// MenuWindow the drawing itself counts from the window's own corner.
int16_t W_left = 1, W_top = 1, W_right = 80, W_bottom = 25;
int16_t W_background = 0, W_textcolor = 7;
int16_t Br = 80;
int16_t w1 = 1, w2 = 1, w3 = 80, w4 = 25;

char Datum[11] = "14-05-2012";
int16_t Window_Form = WINDOW_MAIN;

void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor_, int16_t background,
                const char* title) {
  W_background = background;
  W_textcolor = textcolor_;
  textcolor(textcolor_);
  textbackground(background);
  // One level of history: the geometry being replaced goes to w1..w4, where Aftellen can restore
  // it. A further call overwrites it.
  if (Window_Form != WINDOW_CVS && Window_Form != WINDOW_TXST) {
    w1 = W_left;
    w2 = W_top;
    w3 = W_right;
    w4 = W_bottom;
  }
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
    // A 20-character title in a window of width 20 starts at column 2, so fit is 19 and its last
    // character is dropped.
    int fit = cols - x + 1;
    textcolor(14);
    gotoxy(x, 1);
    for (int i = 0; i < len && i < fit; ++i) putch(static_cast<unsigned char>(title[i]));
  }
  if (Window_Form == WINDOW_TXST) {
    textcolor(7);
    gotoxy(W_right - static_cast<int>(std::strlen(Datum)) - 11, W_bottom - W_top);
    cprintf("Versie:%s", Datum);
    textcolor(W_textcolor);
  } else if (background == 3 || Window_Form == WINDOW_CVS) {
    textcolor(8);
    gotoxy(W_right - W_left - 11, W_bottom - W_top);
    cputs(Datum);
    if (Window_Form != WINDOW_CVS) textcolor(W_textcolor);
  }
}

int16_t Aftellen() {
  // The full screen is made current because W_left and W_bottom are screen positions.
  window(1, 1, 80, 25);
  if (Window_Form == WINDOW_MAIN) {
    gotoxy(1, 25);
    textbackground(0);
    clreol();
  }
  textbackground(W_background);
  textcolor(W_textcolor);
  gotoxy(W_left + 3, W_bottom);
  for (int i = 0; i < W_right - W_left - 5; ++i) putch(223);
  int park = Window_Form == WINDOW_MAIN ? 40 : 41;
  unsigned step_ms = Window_Form == WINDOW_CVS ? 500 : 1000;
  // With columns 21 to 60 the bar fills 24 to 57, and 18 steps close in from 23 and 58 to 40 and
  // 41. A key is noticed between steps, so after the running delay.
  for (int i = 0; i < (W_right - W_left) / 2 - 1 && !kbhit(); ++i) {
    gotoxy(W_left + 2 + i, W_bottom);
    putch(205);
    gotoxy(W_right - 2 - i, W_bottom);
    putch(205);
    gotoxy(park, W_bottom);
    delay(step_ms);
  }
  if (W_background == 4 && Window_Form != WINDOW_CVS) window(w1, w2, w3, w4);
  else window(W_left, W_top, W_right, W_bottom);
  // The key that stopped the countdown is consumed here and returned.
  if (kbhit()) return static_cast<int16_t>(getch());
  return 0;
}
