// Draws a few known glyphs and texts, then reads keys until 'q': the program behind the
// end-to-end checks of the console (terminal under tmux, headless with a script and a dump).
// With "--for N" it only shows the screen for N seconds and ends, and with "--keys N" it reads
// keys for at most N seconds, so that a terminal left behind by an interrupted test closes by
// itself.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pc/conio.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  textattr(0x07);
  clrscr();
  gotoxy(1, 1);
  textcolor(14);
  textbackground(1);
  cputs("Spoorvex console");
  gotoxy(1, 2);
  textattr(0x0F);
  const unsigned char glyphs[] = {201, 205, 205, 187, ' ', 16, ' ', 223, ' ', 130, ' ', 250, ' ', 1, ' ', 179, 0};
  cputs(reinterpret_cast<const char*>(glyphs));
  gotoxy(1, 3);  // the F0 cell of a locomotive line: dark grey (off), white, light grey
  for (int colour : {8, 15, 7}) {
    textattr(colour);
    putch(223);
  }
  gotoxy(60, 25);
  textcolor(142);
  textbackground(4);
  cputs("knippert");
  textattr(0x07);
  gotoxy(1, 4);
  if (argc == 3 && std::strcmp(argv[1], "--for") == 0) {
    delay(static_cast<unsigned>(std::atoi(argv[2])) * 1000u);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--keys") == 0) {  // keys until 'q', for N seconds
    for (unsigned ms = 0; ms < static_cast<unsigned>(std::atoi(argv[2])) * 1000u; ms += 10) {
      while (kbhit()) {
        int c = getch();
        if (c == 'q') return 0;
        cprintf("%d ", c);
      }
      delay(10);
    }
    return 0;
  }
  for (;;) {
    int c = getch();
    if (c == 'q') break;
    cprintf("%d ", c);
  }
  return 0;
}
