// The message line on screen row 25 and its running light (SPXALG): Insert, looplicht.
#include "tracksignal/spxalg.h"

#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"

char Kopstr[KOPSTR_LEN + 1] = "";
char LKopstr[KOPSTR_LEN + 1] = "";
int16_t KopColor = 3;
uint16_t kop_loop = 0;

namespace {

constexpr int KOP_ROW = 25;
constexpr int KOP_COL = 2;  // the line starts here, in Insert as in looplicht

// Normal and highlight colours of the line (background, text).
struct Kleur {
  int bg, fg;
};
constexpr Kleur AAN_NORMAAL{1, 3}, AAN_LICHT{15, 1};
constexpr Kleur UIT_NORMAAL{4, 14}, UIT_LICHT{0, 14};

// Row 25 is drawn on the whole screen; a caller's window is selected again afterwards.
struct VolScherm {
  text_info ti;
  bool was_window;
  VolScherm() {
    gettextinfo(&ti);
    was_window = ti.winleft != 1 || ti.wintop != 1 || ti.winright != 80 || ti.winbottom != 25;
    if (was_window) window(1, 1, 80, 25);
  }
  ~VolScherm() {
    if (was_window) window(ti.winleft, ti.wintop, ti.winright, ti.winbottom);
  }
};

void kleur(Kleur k) {
  textbackground(k.bg);
  textcolor(k.fg);
}

// Character i of the status text; a blank outside it.
int teken(int i) {
  if (i < 0 || i >= static_cast<int>(std::strlen(Kopstr))) return ' ';
  return static_cast<unsigned char>(Kopstr[i]);
}

void append(char* s, const char* t) {
  std::strncat(s, t, KOPSTR_LEN - std::strlen(s));
}

// The status text with the track on.
void status_aan(char* s) {
  KopColor = 3;
  if (InitBaan == 0) {
    append(s, "=================== I N I T I A L I S A T I E ====================");
    return;
  }
  if (S88debug) return;
  if (IB_prot <= 0) {
    std::snprintf(s, KOPSTR_LEN + 1, "Spoorvex %s", Version);
    return;
  }
  switch (Best_Type) {
    case 1: append(s, " Koploper - groen spiegelei"); break;
    case 2: append(s, " Railroad & Co. - Power on "); break;
    case 3: append(s, " iTrain - Online Start"); break;
    default: append(s, " Power on "); break;
  }
  if (!S88debug) {
    if (IB_prot == 1) append(s, " : Marklin interface ");
    else if (IB_prot == 2) append(s, " : IB Mixed P50/P50x ");
    else if (IB_prot == 3) append(s, " : IB P50x(b) ");
    // the host port's rate, data and stop bits and "/np": up to and including the first 'p'
    char poort[sizeof Interr_TXT];
    std::snprintf(poort, sizeof poort, "%s", Interr_TXT);
    if (char* p = std::strchr(poort, 'p')) p[1] = '\0';
    append(s, poort);
  }
}

void itrain_uit(char* s) {
  if (XEvt_time < 2.0) {
    std::strcpy(s, " iTrain - Online Stop ");
    return;
  }
  std::strcpy(s, " iTrain - Offline");
  MenuWindow(19, 2, 40, 14, 4, "");
  gotoxy(10, 2);
  cputs("Spoorvex afsluiten");
  gotoxy(10, 3);
  cputs(" toets 2 * Enter");
  window(1, 1, 80, 25);
}

// The status text with the track off.
void status_uit(char* s) {
  if (SVX) append(s, "/SVX              ");
  if (IB_prot == 0) {
    append(s, S88debug ? "              status S88 terugmelders             Enter:Stop"
                       : "T r e i n b a a n    A f g e s c h a k e l d      Enter:Stop");
  } else if (S88readFLG) {
    // these replace everything composed before them, the "/SVX" prefix included
    if (Kortsl) std::strcpy(s, "KORTSLUITING");
    else if (Best_Type == 1) std::strcpy(s, " Koploper - Noodstop");
    else if (Best_Type == 2) std::strcpy(s, " Railroad & Co. - Noodstop ");
    else if (Best_Type == 3) itrain_uit(s);
    else std::strcpy(s, " Noodstop ");
  } else {
    if (Best_Type == 1) std::strcpy(s, " Koploper - rood spiegelei");
    else if (Best_Type == 2) std::strcpy(s, " Railroad & Co. - Power off ");
    else if (Best_Type == 3) itrain_uit(s);
    else std::strcpy(s, " Power off ");
  }
}

}  // namespace

void Insert(const char* text) {
  char s[KOPSTR_LEN + 1] = "";
  bool aan = ONLINE() != 0;
  if (text[0] != '\0') {
    std::snprintf(s, sizeof s, "%s", text);
    if (aan) KopColor = text[0] == 'I' ? 12 : 3;
  } else if (aan) {
    status_aan(s);
  } else {
    status_uit(s);
  }
  int len = static_cast<int>(std::strlen(s));
  if (len == 0) return;

  int n = (KOPSTR_LEN - len) / 2;
  if (n > 0) {
    std::memmove(s + n, s, static_cast<size_t>(len) + 1);
    std::memset(s, ' ', static_cast<size_t>(n));
    len += n;
    while (len < KOPSTR_LEN) s[len++] = ' ';
    s[len] = '\0';
  }
  std::strcpy(Kopstr, s);

  VolScherm vol;
  if (aan) kleur(Kleur{s[20] == '=' ? 4 : 1, KopColor});
  else kleur(UIT_NORMAAL);
  gotoxy(1, KOP_ROW);
  clreol();
  gotoxy(KOP_COL, KOP_ROW);
  cputs(Kopstr);
  textbackground(0);
}

void looplicht() {
  VolScherm vol;
  text_info ti;
  gettextinfo(&ti);
  bool aan = ONLINE() != 0;
  Kleur normaal = aan ? AAN_NORMAAL : UIT_NORMAAL;
  Kleur licht = aan ? AAN_LICHT : UIT_LICHT;

  if (std::strcmp(Kopstr, LKopstr) != 0) {
    if (aan) kleur(Kleur{1, KopColor});
    else kleur(UIT_NORMAAL);
    gotoxy(1, KOP_ROW);
    clreol();
    gotoxy(KOP_COL, KOP_ROW);
    cputs(Kopstr);
    std::strcpy(LKopstr, Kopstr);
  }

  ++kop_loop;
  int s = kop_loop % 154 + 1;
  if (s >= 77) s -= 154;
  if (s >= 0) {
    // sweep to the right: the light at column s + 2, the character before it restored
    kleur(normaal);
    gotoxy(s + 1, KOP_ROW);
    putch(teken(s - 1));
    kleur(licht);
    gotoxy(s + 2, KOP_ROW);
    putch(teken(s));
    gotoxy(s + 2, KOP_ROW);
  } else if (s == -1) {
    ++kop_loop;
  } else {
    // sweep to the left: the light at column k, the character after it restored
    int k = -s;
    kleur(licht);
    gotoxy(k, KOP_ROW);
    putch(teken(k - 2));
    kleur(normaal);
    gotoxy(k + 1, KOP_ROW);
    putch(teken(k - 1));
    gotoxy(k, KOP_ROW);
  }
  textattr(ti.attribute);
}
