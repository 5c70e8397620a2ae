// SPX-HELP: the menu, the topic pages with their page marks, and the character table.
//
// Owns the state Onderwerp and Pagina. Called by the program's key loop (spx-help.cpp) and by
// the tests; draws through conio, the pages from Help_Topics (pages.cpp).
#include "tools/help/help.h"

#include "pc/conio.h"

int16_t Onderwerp = 0;
int16_t Pagina = 1;

namespace {

constexpr int ESC = 27;
constexpr int PGUP = 73;  // the scan code of PgUp, and 'I'
constexpr int PGDN = 81;  // the scan code of PgDn, and 'Q'
constexpr int E_TREMA = 137;  // ë

void at(int x, int y, int fg, int bg, const char* text) {
  gotoxy(x, y);
  textcolor(fg);
  textbackground(bg);
  cputs(text);
}

void Menu() {
  Onderwerp = 0;
  window(1, 1, 80, 25);
  textcolor(LIGHTGRAY);
  textbackground(BLUE);
  clrscr();

  gotoxy(5, 2);
  textcolor(YELLOW);
  for (int i = 0; i < 22; ++i) putch(205);
  cputs(" S P O O R V E X   H E L P ");
  for (int i = 0; i < 23; ++i) putch(205);
  at(35, 3, CYAN, BLUE, "versie 7.30");

  at(5, 4, LIGHTGRAY, BLUE,
     "Selecteer de help mbv de eerste letter van de onderstaande helpschermen.");
  at(5, 5, LIGHTGRAY, BLUE,
     "Met PgUp en PgDn bladert u door de pagina's van een onderwerp; ---PgUp---");
  at(5, 6, LIGHTGRAY, BLUE,
     "en ---PgDn--- tonen dat er zulke pagina's zijn. Esc: terug of einde Help.");

  gotoxy(30, 25);
  textcolor(CYAN);
  cprintf("Esc = be%cindigen Help", E_TREMA);

  for (const Help_Onderwerp& t : Help_Topics) {
    gotoxy(10, t.rij);
    textcolor(YELLOW);
    textbackground(CYAN);
    putch(t.letter);
    textbackground(BLUE);
    cputs(t.rest);
  }
}

const Help_Onderwerp* topic(int letter) {
  for (const Help_Onderwerp& t : Help_Topics)
    if (t.letter == letter) return &t;
  return nullptr;
}

void Toon_Pagina() {
  const Help_Onderwerp& t = *topic(Onderwerp);
  window(1, 1, 80, 25);
  textcolor(YELLOW);
  textbackground(BLUE);
  clrscr();
  const Help_Pagina& p = t.pagina[Pagina - 1];
  for (int i = 0; i < p.aantal; ++i) {
    const Help_Regel& r = p.regels[i];
    gotoxy(r.x, r.y);
    textattr(r.kleur);
    cputs(r.tekst);
  }
  if (t.paginas == 1) {
    if (t.letter == 'D') at(22, 25, CYAN, BLUE, "--- Esc : terug naar hoofdscherm ---");
    else at(30, 25, CYAN, BLUE, "-- Esc : Hoofdmenu --");
    return;
  }
  if (t.letter == 'O' && Pagina == 1) at(25, 1, CYAN, BLUE, "--- PgUp : hoofd Helpscherm ---");
  else at(35, 1, CYAN, BLUE, "--- PgUp ---");
  if (Pagina < t.paginas) at(35, 25, CYAN, BLUE, "--- PgDn ---");
}

// Code c = 24 k + r at column 7 k + 1, row r + 2, as "%3d %c"; the character goes into its
// cell as a glyph, so 0, 7, 8, 10 and 13 show what code page 437 has for them.
void Karakter_Tabel() {
  Onderwerp = 'A';
  window(1, 1, 80, 25);
  textcolor(LIGHTGRAY);
  textbackground(BLUE);
  clrscr();
  for (int c = 0; c <= 255; ++c) {
    int x = 7 * (c / 24) + 1;
    int y = c % 24 + 2;
    gotoxy(x, y);
    cprintf("%3d ", c);
    const unsigned char cell[2] = {static_cast<unsigned char>(c), LIGHTGRAY + 16 * BLUE};
    puttext(x + 4, y, x + 4, y, cell);
  }
}

void Einde() {
  window(1, 1, 80, 25);
  textcolor(LIGHTGRAY);
  textbackground(BLACK);
  clrscr();
}

}  // namespace

void Help_Start() { Menu(); }

int16_t Help_Key(int16_t c) {
  if (Onderwerp == 0) {
    if (c == ESC) {
      Einde();
      return 0;
    }
    int letter = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    if (letter == 'A') {
      Karakter_Tabel();
    } else if (topic(letter)) {
      Onderwerp = static_cast<int16_t>(letter);
      Pagina = 1;
      Toon_Pagina();
    } else {
      Menu();
    }
    return 1;
  }
  const Help_Onderwerp* t = topic(Onderwerp);
  if (!t || t->paginas == 1) {  // the character table or a single page: any key
    Menu();
  } else if (c == ESC) {
    Menu();
  } else if (c == PGUP) {
    if (Pagina == 1) {
      Menu();
    } else {
      --Pagina;
      Toon_Pagina();
    }
  } else if (c == PGDN) {
    if (Pagina < t->paginas) {
      ++Pagina;
      Toon_Pagina();
    }
  } else {
    Toon_Pagina();
  }
  return 1;
}
