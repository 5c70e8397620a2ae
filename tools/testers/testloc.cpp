// SPX-TEST's locomotive test (Loc_Test, see teststation.h): the entry LOC[L_num] alone on the
// track, driven from the keyboard, with its packet bits shown live. Owns the typed address and
// the station's form of call_signaal, which builds the entry's packets, stores the entry and
// sends it once; between keys H_Wacht repeats it through the station's sender (Send_Test).
//
// Called by the main loop of the lists (teststation). Calls the Motorola and DCC encoders,
// the slot sender and the booster of the track signal library, txst (H_Wacht, the key read,
// the headings) and the message line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/teststation.h"
#include "tools/testers/txst.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxnmra1.h"

namespace {

int16_t getypt = 0;  // the address being typed for the TEST entry, 0 none

// The type ring of the TEST entry (PgDn forward, PgUp back) with the descriptions of the
// title: as the test is entered, and after a type change.
struct Loc_Type {
  const char* code;
  const char* titel;
  const char* titel_na;
};
// clang-format off
const Loc_Type kTypes[] = {
  /* 0 */ {"MO", "Motorola OLD (14 speedsteps / F0 lichtfunctie)",   nullptr},
  /* 1 */ {"MN", "Motorola NEW (14 speedsteps / F0t/mF4 functies)",  nullptr},
  /* 2 */ {"M5", "Motorola NEW (27 speedsteps / F0t/mF4 functies)",  nullptr},
  /* 3 */ {"MX", "Marklin MFX",                                      nullptr},
  /* 4 */ {"MF", "Motorola OLD functiedecoder (F1t/mF4 functies)",   nullptr},
  /* 5 */ {"ME", "Motorola EDITS rijtuigdecoder (F1t/mF4 functies)", "Motorola EDITS rijtuigdecoder (F1t/mF4)"},
  /* 6 */ {"NB", "DCC baseline (14 speedsteps)",                     nullptr},
  /* 7 */ {"N1", "DCC (28 speedsteps)",                              nullptr},
  /* 8 */ {"N3", "DCC (28 speedsteps / longaddres)",                 nullptr},
  /* 9 */ {"NF", "DCC functie",                                      nullptr},
};
// clang-format on
constexpr int TYPES = sizeof kTypes / sizeof kTypes[0];
static_assert(TYPES == 10);

int type_nummer(const char* type) {
  for (int i = 0; i < TYPES; ++i)
    if (type[0] == kTypes[i].code[0] && type[1] == kTypes[i].code[1]) return i;
  return -1;
}

bool motorola() { return loc.type[0] == 'M'; }
char soort() { return loc.type[1]; }
bool me() { return motorola() && soort() == 'E'; }

// The highest speed step of the type: 28 steps after the stop and the emergency stop for
// N1 and N3, 27 for M5 and MX, 14 for the others.
int16_t max_stap() {
  if (soort() == '1' || soort() == '3') return 29;
  if (soort() == '5' || soort() == 'X') return 28;
  return 15;
}

// The highest address the type's packets carry.
int16_t max_adres() {
  if (motorola()) return me() ? TEST_ME_MAX : TEST_MOT_MAX;
  return soort() == '3' ? TEST_DCC_LONG_MAX : TEST_DCC_SHORT_MAX;
}

// The first and the last function the value area shows.
void functies(int* eerste, int* laatste) {
  *eerste = 0;
  *laatste = 4;
  if (!motorola()) *laatste = 16;
  else if (soort() == 'E') *eerste = 1;
  else if (soort() == 'O') *laatste = 0;
  else if (soort() == 'X') *laatste = 8;
}

// The pause the Left and Right keys set: MK for the coach decoder, ML for the others.
float& pauze() { return me() ? Marklin_Short : Marklin_Long; }

// The rate the booster port sends the type at.
const char* baud_tekst() {
  if (!motorola()) return loc.type[2] == '+' ? "19k2 baud" : "16k4 baud";
  const Booster_Frame* f = Booster_Frame_Of(loc.type);
  return f && f->divisor == 1 ? "115k2 baud" : "38k4 baud";
}

void opslaan() {
  if (L_num >= 1 && L_num < LOC_RECORDS) LOC[L_num] = loc;
}

// Row 1: the frame line and the title with the type's description.
void titel(bool na_wissel) {
  textcolor(1);
  textbackground(3);
  gotoxy(10, 1);
  for (int i = 0; i < 60; ++i) putch(205);
  char naam[sizeof loc.name];
  std::memcpy(naam, loc.name, sizeof naam);
  naam[sizeof naam - 1] = '\0';
  for (int i = static_cast<int>(std::strlen(naam)) - 1; i >= 0 && naam[i] == ' '; --i)
    naam[i] = '\0';
  int t = type_nummer(loc.type);
  const char* omschrijving = "";
  if (t >= 0) omschrijving = na_wissel && kTypes[t].titel_na ? kTypes[t].titel_na : kTypes[t].titel;
  char tekst[120];
  if (L_num == 1 || na_wissel)
    std::snprintf(tekst, sizeof tekst, "  %s  ", omschrijving);
  else
    std::snprintf(tekst, sizeof tekst, "  %s  :  %s  ", naam, omschrijving);
  textcolor(15);
  textbackground(1);
  gotoxy(40 - static_cast<int>(std::strlen(tekst)) / 2, 1);
  cputs(tekst);
  textcolor(14);
  textbackground(3);
}

// The key help of the test, and for the TEST entry its own keys.
void Loc_Menu() {
  window(5, 9, 75, 16);
  textbackground(3);
  textcolor(1);
  clrscr();
  gotoxy(17, 2);
  cputs("        - of + : stapje langzamer of sneller");
  gotoxy(8, 3);
  cputs("/ of num.Keypad5 of F12 : richting");
  gotoxy(17, 4);
  cputs("           F11 : AUX lichtfunctie");
  int r = 5;
  if (motorola()) {
    gotoxy(17, r++);
    cputs("     F1 t/m F4 : functies 1 t/m 4");
    if (me()) {
      gotoxy(17, r++);
      cprintf("           %c   : 38k4 / 115k2 MOT-signaalgeneratie", 30);
    }
    gotoxy(17, r++);
    cprintf("         %c   %c : %s -/+ 0.1 msec.", 17, 16, me() ? "MK" : "ML");
  } else {
    gotoxy(17, r++);
    cputs("    F1 t/m F10 : functies 1 t/m 10");
    gotoxy(16, r++);
    cputs("Shift F1 t/m F2 : functies 11 t/m 12");
    gotoxy(17, r++);
    cprintf("           %c   : 16k4 / 19k2 DCC-signaalgeneratie", 30);
  }
  gotoxy(17, r);
  cputs("          Esc  : nieuwe selectie / STOPPEN ");
  window(W_left, W_top, W_right, W_bottom);
  if (L_num == 1) {
    textcolor(1);
    textbackground(3);
    gotoxy(50, 2);
    cputs("Voor deze Testdecoder geldt:");
    gotoxy(50, 3);
    cputs("PgUp / PgDn   : decodertype");
    gotoxy(50, 4);
    cputs("0t/m9 + Enter : nieuw adres");
  }
  textcolor(14);
}

// The type, address, speed, functions and pause, and the signal area's heading.
void Loc_Waarden() {
  textbackground(3);
  Tekst(25, 3, 15, "decoder type");
  Tekst(25, 4, 15, "       adres");
  Tekst(25, 5, 15, "    snelheid");
  Tekst(25, 6, 15, "    functies");
  window(5, 18, 75, 23);
  clrscr();
  window(W_left, W_top, W_right, W_bottom);

  Tekst(40, 3, 14, loc.type);
  // the field is as wide as the longest address, so a shorter one leaves no digits behind
  textcolor(getypt != 0 ? 4 : 14);
  gotoxy(40, 4);
  cprintf("%-6d", getypt != 0 ? getypt : loc.address);
  textcolor(14);
  gotoxy(40, 5);
  putch(loc.dir == -1 ? '-' : '+');
  if (loc.speed == 0) cprintf("%d ", 0);
  else cprintf("%d%25s", loc.speed - 1, "");
  gotoxy(40, 6);
  cprintf("%20s", "");
  int eerste, laatste;
  functies(&eerste, &laatste);
  for (int f = eerste; f <= laatste; ++f) {
    gotoxy(40 + f, 6);
    if (loc.F[f]) cprintf("%d", f % 10);
    else putch('.');
  }

  if (motorola()) {
    Tekst(35, 7, 15, me() ? "MK" : "ML");
    Tekst(5, 18, 15, "  Motorola signaal  ");
    textcolor(7);
    cputs("12345678 90 12345678");
    textcolor(14);
    gotoxy(40, 7);
    cprintf("%3.1f  ", static_cast<double>(pauze()));
    Tekst(48, 18, 14, baud_tekst());
  } else {
    gotoxy(35, 7);
    cprintf("%23s", "");
    Tekst(5, 18, 15, " DCC signaal                            ");
    Tekst(19, 18, 14, baud_tekst());
  }
}

// The Motorola slots under the ruler: a character that is 0 as '-', another as '_'; the
// coach decoder's one character per trit (with '-') as the trit's two marks.
void motorola_bits() {
  textbackground(3);
  bool vijf = soort() == 'N' || soort() == '5' || soort() == 'X';
  Tekst(15, 19, 15, soort() == 'E' || soort() == 'F' ? " F1t/mF4" : "   speed");
  if (vijf)
    for (int f = 1; f <= 4; ++f) {
      gotoxy(15, 19 + f);
      cprintf("      F%d", f);
    }
  textcolor(14);
  bool trits = me() && loc.type[2] == '-';
  for (int s = 0; s < (vijf ? 5 : 1); ++s) {
    const Send_Slot& slot = loc.slot[s];
    if (slot.tag != 'M') continue;
    gotoxy(25, 19 + s);
    int n = std::abs(static_cast<int>(slot.length));
    if (n > SLOT_DATA) n = SLOT_DATA;
    for (int i = 0; i < n; ++i) {
      uint8_t c = slot.data[i];
      if (trits) {
        cputs(c == 4 ? "--" : (c == 55 ? "__" : "-_"));
        if (i == 3 || i == 4) putch(' ');
      } else {
        putch(c != 0 ? '_' : '-');
        if (i == 7 || i == 9) putch(' ');
      }
    }
  }
}

// The station's form: the entry's packets built, the entry stored, then sent once. The
// 27-step types first send the odd step's two halves (the first twice).
void call_signaal() {
  if (motorola()) {
    if (soort() == '5' || soort() == 'X') {
      comp_marklin_27MN();
      if (loc.m27_speed2 != 0) {
        comp_marklin(1);
        opslaan();
        Send_Baan_Signal();
        Send_Baan_Signal();
        comp_marklin(2);
        opslaan();
        Send_Baan_Signal();
      } else {
        comp_marklin(1);
        opslaan();
      }
    } else {
      comp_marklin(0);
      opslaan();
    }
    motorola_bits();
  } else {
    // with TsT set the builders show each packet's bits on rows 19 to 23
    textbackground(3);
    if (soort() == '1' || soort() == 'F') comp_nmra_f4b7s28();
    else if (soort() == '3') comp_nmra_f4b14s28();
    else if (soort() == 'B') comp_nmra_baseline();
    opslaan();
  }
  Send_Baan_Signal();
}

// A new type for the TEST entry from the ring, with a blank modifier, the function groups of
// its protocol, and an address and speed it can carry.
void nieuw_type(int stap) {
  int t = type_nummer(loc.type);
  t = t < 0 ? 0 : (t + stap + TYPES) % TYPES;
  loc.type[0] = kTypes[t].code[0];
  loc.type[1] = kTypes[t].code[1];
  loc.type[2] = ' ';
  loc.type[3] = '\0';
  bool dcc = !motorola();
  loc.send_group[0] = 1;
  loc.send_group[1] = soort() != 'O';
  loc.send_group[2] = dcc;
  loc.send_group[3] = dcc;
  if (loc.address > max_adres()) loc.address = max_adres();
  if (getypt > max_adres()) getypt = max_adres();
  if (loc.speed > max_stap()) loc.speed = max_stap();
  titel(true);
}

void wissel_modifier(char a, char b) {
  if (loc.type[2] == a) loc.type[2] = b;
  else if (loc.type[2] == b) loc.type[2] = a;
}

void toggle(int f) { loc.F[f] = static_cast<int16_t>(!loc.F[f]); }

// One key of the test on the working record.
void toets() {
  bool dcc = !motorola();
  switch (Key) {
    case '+':
      if (loc.speed < max_stap()) {
        loc.speed++;
        if (loc.speed == 1) loc.speed = 2;
      }
      break;
    case '-':
      if (loc.speed > 0) {
        loc.speed--;
        if (loc.speed == 1) loc.speed = 0;
      }
      break;
    case '/':
    case -134:  // F12
      loc.dir = static_cast<int16_t>(-loc.dir);
      break;
    case -133:  // F11
      toggle(0);
      loc.send_group[soort() == 'B' ? 0 : 1] = 1;
      break;
    case -90:  // Shift-F7
      loc.send_group[4] = 1;
      break;
    case -75:  // Left
      if (motorola() && pauze() > 0.2f) pauze() -= 0.1f;
      break;
    case -77:  // Right
      if (motorola()) pauze() += 0.1f;
      break;
    case -72:  // Up
      if (dcc) wissel_modifier(' ', '+');
      else if (me()) wissel_modifier(' ', '-');
      break;
    default:
      if (Key <= -59 && Key >= -62) {  // F1..F4
        toggle(-58 - Key);
        loc.send_group[1] = 1;
      } else if (Key <= -63 && Key >= -66) {  // F5..F8
        toggle(-58 - Key);
        if (dcc || soort() == 'X') loc.send_group[2] = 1;
      } else if (Key == -67 || Key == -68) {  // F9, F10
        toggle(-58 - Key);
        if (dcc) loc.send_group[3] = 1;
      } else if (Key == -84 || Key == -85) {  // Shift-F1, Shift-F2: F11, F12
        toggle(-73 - Key);
        loc.send_group[3] = 1;
      } else if (Key <= -86 && Key >= -89) {  // Shift-F3..Shift-F6: F13..F16
        toggle(-73 - Key);
        loc.send_group[4] = 1;
      }
      break;
  }
  if (L_num != 1) return;
  if (Key == -81) {  // PgDn
    nieuw_type(1);
  } else if (Key == -73) {  // PgUp
    nieuw_type(-1);
  } else if (Key >= '0' && Key <= '9') {
    int32_t v = getypt * 10 + (Key - '0');
    if (v <= max_adres()) getypt = static_cast<int16_t>(v);
  } else if (Key == K_ENTER && getypt != 0) {
    loc.address = getypt;
    getypt = 0;
  }
}

}  // namespace

void Loc_Test() {
  loc = LOC[L_num];
  Hoofdvenster(" Test locomotiefdecoder ");
  Scheiding(8, "        Help        ");
  Scheiding(17, "    baan signaal    ");
  Loc_Menu();
  B_online();
  Insert("");
  titel(false);
  call_signaal();
  Key = -1;
  getypt = 0;

  for (;;) {
    loc = LOC[L_num];
    if (Key == -1 || kbhit()) {
      if (Key == -1) Key = 0;
      else Lees_Toets();
      if (Key == -80 || Key == K_ESC) break;
      toets();
      bool nog_eens = Key == 'c';
      opslaan();
      Loc_Waarden();
      Key = static_cast<int16_t>(nog_eens ? -1 : 0);
      Loc_Menu();
      call_signaal();
    } else {
      call_signaal();
      window(1, 1, 80, 25);
      gotoxy(40, 24);
      H_Wacht(100);
      looplicht();
      window(W_left, W_top, W_right, W_bottom);
    }
  }

  Key = 0;
  Hoofdvenster(Station_Titel);
  B_offline();
  Insert("");
  Select = 1;
  Redraw = 1;
}
