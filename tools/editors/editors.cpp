// The table editors' common screen and key bits (see editors.h). Owns nothing; called by
// SPX-WISS, SPX-HAND, SPX-S88S and SPX-LOCS; calls the console, the delay and spxshared's
// window state.
#include "tools/editors/editors.h"

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/shared/spxshared.h"

void Drain_Keys() {
  while (kbhit()) getch();
}

void Menu_Area(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  window(W_left + left - 1, W_top + top - 1, W_left + right - 1, W_top + bottom - 1);
}

void Menu_Whole() { window(W_left, W_top, W_right, W_bottom); }

void Clear_Screen_Area(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t bg) {
  window(left, top, right, bottom);
  textbackground(bg);
  clrscr();
  Menu_Whole();
}

void Colours(int16_t fg, int16_t bg) {
  textcolor(fg);
  textbackground(bg);
}

int16_t Not_From_Spoorvex() {
  Colours(YELLOW + BLINK, RED);
  gotoxy(14, 12);
  cputs(" programma uitsluitend vanuit Spoorvex activeren ");
  window(1, 1, 80, 25);
  gotoxy(1, 25);
  return 1;
}

void Notice(int16_t x, int16_t y, const char* text) {
  Colours(YELLOW, RED);
  gotoxy(x, y);
  cputs(text);
  delay(2000);
}
