// The companions' text UI: the number field and the yes/no question in the program's variant,
// the divider, the row clearing, the running light of the window's last row and the bit
// display.
//
// Owns Key. Called by the DCC tools and the editors. Calls the console, the idle packet
// (DCC_Idle, in the program's form) and the window state of spxshared; the running light uses
// the track signal library's Kopstr, LKopstr and kop_loop.
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/spxtools.h"

int16_t Key = 0;

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;
constexpr int16_t kBackspace = 8;
constexpr int kLightText = 70;   // the running text as the window shows it

}  // namespace

void Field_Idle() {
  switch (Tool_Choices.field) {
    case 'A':
    case 'U':
      for (int i = 0; i < 19 && !kbhit(); ++i) DCC_Idle();
      if (Tool_Choices.field == 'A') {
        std::strncpy(Kopstr, tekst, kLightText - 1);
        Kopstr[kLightText - 1] = 0;
        LoopLicht();
      }
      break;
    default:
      delay(50);
      break;
  }
}

namespace {

void field_prompt(int16_t line, const char* prompt) {
  if (line > 0) ClearLine(line, line);
  int len = static_cast<int>(std::strlen(prompt));
  if (len > 0) {
    textcolor(BLUE);
    textbackground(CYAN);
    gotoxy(Br / 2 - len / 2 + 1, std::abs(line));
    cputs(prompt);
  }
}

void field_colours() {
  textcolor(WHITE);
  textbackground(BLUE);
}

char kop_char(int i) {
  return i >= 0 && static_cast<size_t>(i) < std::strlen(Kopstr) ? Kopstr[i] : ' ';
}

}  // namespace

int16_t Read_Key() {
  int c = getch();
  if (c == 0) {
    (void)getch();  // the scan code: never taken for a letter or a digit
    return 0;
  }
  return static_cast<int16_t>(c);
}

int16_t Read_Scan_Key() {
  int c = getch();
  if (c == 0) return static_cast<int16_t>(-getch());
  return static_cast<int16_t>(c);
}

int16_t Get_Int_XY(int16_t x, int16_t y, int16_t def, int16_t line, const char* prompt) {
  field_prompt(line, prompt);
  field_colours();
  bool light = Tool_Choices.field == 'A' || Tool_Choices.field == 'U';
  bool letters = Tool_Choices.field != 'L';
  bool negative = false;
  bool typed = false;
  int value = def;
  int result = def;
  if (Key == kEnter) goto done;
  if (Key >= '0' && Key <= '9') {
    value = Key - '0';
    typed = true;
  } else if (Key == '-') {
    value = 0;
    negative = true;
    typed = true;
  }
  gotoxy(x - 1, y);
  if (negative) putch('-');
  cprintf("%4d", value);

  for (;;) {
    gotoxy(x + 3, y);
    if (!kbhit()) {
      Field_Idle();
      continue;
    }
    Key = Read_Key();
    if (Key == kEnter) {
      result = typed ? value : def;
      if (light) LKopstr[0] = 0;
      break;
    }
    if (letters && (Key == 'e' || Key == 'E' || Key == 'b' || Key == 'B')) {
      if (line > 0) ClearLine(line, line);
      return Key == 'e' || Key == 'E' ? -101 : -98;
    }
    if (Key == kEsc) {
      if (line > 0) ClearLine(line, line);
      return def;
    }
    if (Key == kBackspace) {
      value /= 10;
    } else if (Key == '-') {
      if (!typed) value = 0;
      negative = !negative;
    } else if (Key >= '0' && Key <= '9') {
      if (!typed) value = 0;
      int next = value * 10 + (Key - '0');
      if (next <= INT16_MAX) value = next;
    }
    typed = true;
    field_colours();
    gotoxy(x - 1, y);
    if (negative) putch('-');
    cprintf("%d   ", value);
  }
done:
  if (line > 0) ClearLine(line, line);
  return static_cast<int16_t>(negative ? -result : result);
}

int16_t Get_JN_XY(int16_t x, int16_t y, int16_t line, const char* prompt) {
  field_prompt(line, prompt);
  field_colours();
  gotoxy(x - 1, y);
  cputs("J/N ?");
  for (;;) {
    gotoxy(x + 3, y);
    if (kbhit()) break;
    Field_Idle();
  }
  Key = Read_Key();
  return Key == 'j' || Key == 'J' ? 74 : 78;
}

void MenuLine(int16_t row) {
  textbackground(W_background);
  textcolor(W_textcolor);
  gotoxy(2, row);
  putch(204);
  for (int i = 0; i < W_right - W_left - 3; ++i) putch(205);
  putch(185);
  putch(' ');
}

void ClearLine(int16_t from, int16_t to) {
  textbackground(CYAN);
  for (int row = from; row <= to; ++row) {
    gotoxy(3, row);
    for (int col = 3; col <= Br - 2; ++col) putch(' ');
  }
}

void LoopLicht() {
  int r = W_bottom - W_top;
  int w = W_right - W_left - 3;
  if (w <= 0) return;
  textcolor(YELLOW);
  textbackground(BLUE);
  if (std::strcmp(Kopstr, LKopstr) != 0) {
    gotoxy(3, r);
    cputs(Kopstr);
    std::strcpy(LKopstr, Kopstr);
  }
  ++kop_loop;
  int b = kop_loop % (2 * w) + 1;
  if (b >= w) b -= 2 * w;
  if (b >= 0) {
    // moving right: the lit cell is column b + 3
    gotoxy(b + 2, r);
    putch(static_cast<unsigned char>(kop_char(b - 1)));
    if (b < w) {
      textbackground(CYAN);
      putch(static_cast<unsigned char>(kop_char(b)));
    }
  } else if (b < -1) {
    gotoxy(1 - b, r);
    textbackground(CYAN);
    putch(static_cast<unsigned char>(kop_char(-b - 2)));
    textbackground(BLUE);
    putch(static_cast<unsigned char>(kop_char(-b - 1)));
  } else {
    ++kop_loop;
  }
  if (Tool_Choices.light_cyan) textbackground(CYAN);
}

void prtbyte(int16_t value, int16_t n) {
  for (int i = 7; i >= 0; --i) {
    if (i > n) continue;
    if (value & 1 << i)
      cprintf("%d", i);
    else
      putch(250);
  }
}
