// The text console of the DOS compilers, on the video memory of the virtual PC.
//
// 80x25 cells of a code page 437 character and an attribute byte (foreground bits 0-3,
// background bits 4-6, bit 7 blink) in the machine file, so every program of a working
// directory draws on the same screen. Coordinates are 1-based; gotoxy, wherex and wherey are
// relative to the current window; a call with coordinates outside it is ignored.
//
// Output (putch, cputs, cprintf) writes at the cursor with the current attribute: '\n' is a
// line feed in the same column, '\r' a return to column 1, '\b' one column back, '\a' the
// bell; every other code is a glyph (16 is the arrow). Text wraps and scrolls inside the
// window only; writing the window's last cell leaves the cursor there and scrolls nothing
// (the scroll waits for the next character).
//
// puttext copies a rectangle of (character, attribute) byte pairs, row by row, onto the screen
// at absolute coordinates, whatever the window: every character byte is a glyph, codes 7, 8, 10
// and 13 included, and the cursor stays where it is.
//
// dos_printf is the stand-in for the C library's printf in the programs' plain prints: the
// DOS console device at the cursor, over the whole screen, '\n' as return and line feed, the
// cells keeping their attributes. It is not called printf so as not to clash with the host's.
//
// Keys: getch gives the ASCII code, or 0 and then the scan code for an extended key; kbhit
// tells whether one is waiting. Both are platform entry points and cost a poll quantum.
#pragma once

enum COLORS {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
constexpr int BLINK = 128;

// _setcursortype
constexpr int _NOCURSOR = 0;
constexpr int _SOLIDCURSOR = 1;
constexpr int _NORMALCURSOR = 2;

struct text_info {
  unsigned char winleft, wintop, winright, winbottom;
  unsigned char attribute, normattr;
  unsigned char currmode;
  unsigned char screenheight, screenwidth;
  unsigned char curx, cury;  // relative to the window
};

void clrscr();
void clreol();
void gotoxy(int x, int y);
int wherex();
int wherey();
void window(int left, int top, int right, int bottom);
void gettextinfo(text_info* r);

// textcolor takes 0-15 plus 128 for blink; textbackground 0-7, and 8-15 set bit 7 as well,
// which the terminal shows as a bright background where it can (background 15 as white).
void textcolor(int newcolor);
void textbackground(int newcolor);
void textattr(int newattr);
void _setcursortype(int cur_t);

int putch(int c);
int cputs(const char* str);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 1 when copied; 0 (nothing written) when the rectangle is not on the screen.
int puttext(int left, int top, int right, int bottom, const void* source);

int getch();
int kbhit();
