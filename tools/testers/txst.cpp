// The decoder test programs' shared part (see txst.h): the table LOC, the start and shutdown,
// the booster port's selection, the text helpers and the sending wait. Called by the
// programmers (motprog, ldw1, ldw23, mfx) and the test station; calls conio, the tick clock,
// the booster port and slot sender of the track signal library and spxshared.
#include "tools/testers/txst.h"

#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/shutdown.h"
#include "pc/speaker.h"
#include "tools/common/shared/exchange.h"
#include "tools/common/shared/spxshared.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"

Loc_Record LOC[LOC_RECORDS];
int16_t Key = 0;
int16_t com_B = 1;
void (*Zender)() = Send_MOT;

namespace {

// Every way out: no tone, and a booster that was opened is switched off once the character
// on the line has gone out.
int shut_down(int code) {
  nosound();
  if (BoosterPort != 0) B_offline_When_Sent();
  return code;
}

}  // namespace

void Txst_Start(void (*sender)()) {
  pc::set_shutdown(shut_down);
  Program_Form = FORM_MAIN;
  Window_Form = WINDOW_TXST;
  Marklin_Short = 1.0f;
  Marklin_Long = 2.0f;
  Zender = sender;
}

void Send_MOT() {
  bool mot = true;
  for (Send_Slot& s : loc.slot) {
    mot = mot && s.tag == 'M';
    if (!mot) s.tag = 0;  // the first slot of another kind ends the list
  }
  if (loc.slot[0].tag == 'M') Send_Baan_Signal();
}

void Kies_Booster() {
  Spec_Tmp spec;
  com_B = Read_SpecTmp(&spec) == 1 && spec.booster_com != 0 ? spec.booster_com : 1;
}

void Open_Booster() { BoosterPort = init_Booster_COM_Off(com_B); }

void Space(int16_t x, int16_t y) {
  if (x == 0 || y == 0) {
    x = static_cast<int16_t>(wherex());
    y = static_cast<int16_t>(wherey());
  }
  if (y < 1 || y > W_bottom - W_top + 1) return;  // no row of the window
  gotoxy(x, y);
  int end = W_right - W_left;
  for (int c = x; c < end; ++c) putch(' ');
}

void Wis_Regels(int16_t x, int16_t first, int16_t last) {
  for (int16_t r = first; r <= last; ++r) Space(x, r);
}

void Tekst(int16_t x, int16_t y, int16_t kleur, const char* text) {
  textcolor(kleur);
  gotoxy(x, y);
  cputs(text);
}

void Kop(int16_t x, int16_t y, const char* text) {
  textcolor(3);
  textbackground(1);
  gotoxy(x, y);
  cputs(text);
  textcolor(14);
  textbackground(3);
}

void Error_Tekst(int16_t x, int16_t y) {
  textcolor(14);
  textbackground(4);
  gotoxy(x, y);
  cputs(" error ");
  textbackground(3);
}

namespace {

// The field in blinking yellow on red.
void draw(int16_t x, int16_t y, const char* text) {
  textcolor(14 + BLINK);
  textbackground(4);
  gotoxy(x, y);
  cputs(text[0] ? text : " ");
}

// The character under the cursor, drawn again with the cursor put on it.
void draw_cursor(int16_t x, int16_t y, const char* text, int i) {
  gotoxy(x + i, y);
  putch(text[i] ? text[i] : ' ');
  gotoxy(x + i, y);
}

}  // namespace

const char* Edit_String(int16_t x, int16_t y, char* text, int16_t max) {
  if (max < 1) max = 1;
  int len = static_cast<int>(strnlen(text, static_cast<size_t>(max)));
  text[len] = '\0';
  int i = len;
  bool insert = true;
  draw(x, y, text);
  for (;;) {
    while (!kbhit()) {
      H_Wacht(50);
      draw(x, y, text);
    }
    Lees_Toets();
    len = static_cast<int>(std::strlen(text));
    if (Key == K_ENTER) break;
    if (Key == K_ESC) {
      textcolor(14);
      textbackground(4);
      return "0";
    }
    bool shorter = false;  // a character left the text: its old last cell is blanked
    if (Key == K_RIGHT) {
      if (i < len && i < max) i++;
    } else if (Key == K_LEFT) {
      if (i > 0) i--;
    } else if (Key == K_INS) {
      insert = !insert;
    } else if (Key == K_BACKSPACE) {
      if (insert && i > 0) {
        std::memmove(text + i - 1, text + i, static_cast<size_t>(len - i + 1));
        i--;
        shorter = true;
      }
    } else if (Key == K_DEL) {
      if (insert && i < len) {
        std::memmove(text + i, text + i + 1, static_cast<size_t>(len - i));
        shorter = true;
      }
    } else if (Key >= 32 && Key <= 122) {
      if (i < max) {
        if (insert) {
          std::memmove(text + i + 1, text + i, static_cast<size_t>(len - i + 1));
          text[i++] = static_cast<char>(Key);
          text[max] = '\0';  // a full text loses its last character
        } else {
          if (i == len) text[i + 1] = '\0';
          text[i++] = static_cast<char>(Key);
        }
      }
    }
    if (shorter) {
      draw(x, y, text);
      putch(' ');
    } else {
      draw(x, y, text);
    }
    draw_cursor(x, y, text, i);
  }
  len = static_cast<int>(std::strlen(text));
  if (text[0] != ' ') {
    std::memmove(text + 1, text, static_cast<size_t>(len + 1));
    text[0] = ' ';
  }
  textcolor(4);
  textbackground(3);
  gotoxy(x - 1, y);
  cprintf("%s%11s", text, "");
  textcolor(14);
  Key = 0;
  return text;
}

void H_Wacht(int16_t ms) {
  double end = static_cast<double>(biosclock()) / CLK_TCK_DOS + ms / 1000.0;
  while (static_cast<double>(biosclock()) / CLK_TCK_DOS < end) {
    if (kbhit()) return;
    loc = LOC[1];
    Zender();
  }
}

int16_t Lees_Toets() {
  int c = getch();
  Key = static_cast<int16_t>(c == 0 ? -getch() : c);
  return Key;
}

void Toetsen_Weg() {
  while (kbhit()) getch();
}

int32_t Lees_Getal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool neg = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if (*p < '0' || *p > '9') return 0;
  int32_t v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v <= INT16_MAX + 1) v = v * 10 + (*p - '0');
    p++;
  }
  if (neg) v = -v;
  return v < INT16_MIN || v > INT16_MAX ? LEES_TE_GROOT : v;
}
