// SPX-TEST's turnout and signal test (Wis_Test, see teststation.h): while the track is on,
// the accessory decoder of the entry under test is switched in a fixed cycle (a turnout's
// coil on for WD, off for 4 WD; a signal output's position stepped and its group of four
// sent), with the coil time and the Motorola pause adjustable and, for Motorola, the address
// jumpers of the decoder chip drawn. Owns the entry under test and the typed address.
//
// Called by the main loop of the lists (teststation). Calls the accessory and signal encoders
// of the track signal library (Motorola and DCC), the booster and the message line, wacht and
// the frame (teststation), and txst's key read and headings.
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/teststation.h"
#include "tools/testers/txst.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxnmra1.h"

namespace {

int16_t onder_test = 1;  // the entry of WIS under test
int16_t getypt = 0;      // the address being typed for the TEST entry, 0 none

constexpr float WD_STAP = 0.05f;  // s
constexpr float WD_MAX = 10.0f;
constexpr float WD_MIN = 0.06f;   // PgDn only while WD is above this
constexpr float MK_STAP = 0.1f;   // ms
constexpr float MK_MIN = 0.2f;

bool motorola() { return wis.type[0] == 'M'; }

void opslaan() { WIS[onder_test] = wis; }

// The position of entry i when it is a database entry, else 0.
int16_t stand(int i) { return i >= 2 && i <= wis_Max ? WIS[i].position : 0; }

// The position of the group member at address a: the entry under test for its own address,
// else the first database entry that holds it; a missing member counts as 0.
int16_t lid_stand(int16_t a) {
  if (a == wis.address) return wis.position;
  for (int i = 2; i <= wis_Max; ++i)
    if (WIS[i].address == a) return WIS[i].position;
  return 0;
}

void Zet_SFD(int16_t group, int16_t p1, int16_t p2, int16_t p3, int16_t p4) {
  if (motorola()) MOT_SFD(group, wis.type[2], p1, p2, p3, p4, 32, 22);
  else NMRA_SFD(group, wis.type[2], p1, p2, p3, p4);
}

void accessory(int16_t on) {
  if (motorola()) Marklin_Accessory(wis.address, on, 25, 22);
  else NMRA_Accessory(wis.address, on);
}

// The address at (24,4) on the colour of the position, then a blank on cyan.
void adres_veld(int16_t tekst, int16_t achter) {
  textcolor(tekst);
  textbackground(achter);
  gotoxy(24, 4);
  cprintf(" %d ", wis.address);
  textbackground(3);
  putch(' ');
}

// One switching step of the entry under test, with its waits.
void schakel() {
  gotoxy(31, 4);
  textbackground(3);
  int16_t achter;
  if (wis.kind <= 1) {
    wis.position = static_cast<int16_t>(wis.position ? 0 : 1);
    opslaan();
    if (wis.position == 1) {
      textcolor(10);
      cputs(wis.kind <= 0 ? "Recht" : "Groen");
      achter = 2;
    } else {
      textcolor(4);
      cputs(wis.kind <= 0 ? "Afb  " : "Rood ");
      achter = 4;
    }
  } else {
    // a three-light signal: this entry and the next (kind 2) or the previous and this one
    int eerste = wis.kind == 2 ? onder_test : onder_test - 1;
    int tweede = eerste + 1;
    int16_t p1 = eerste == onder_test ? wis.position : stand(eerste);
    int16_t p2 = tweede == onder_test ? wis.position : stand(tweede);
    if (p1 == 0 && p2 == 0) {
      p1 = p2 = 1;
      textcolor(10);
      cputs("Groen");
      achter = 2;
    } else if (p1 == 1 && p2 == 1) {
      p2 = 0;
      textcolor(14);
      cputs(" Geel");
      achter = 7;
    } else {
      p1 = p2 = 0;
      textcolor(4);
      cputs(" Rood");
      achter = 4;
    }
    // a partner outside the database entries is never stored
    if (eerste >= 2 && eerste <= wis_Max) WIS[eerste].position = p1;
    if (tweede >= 2 && tweede <= wis_Max) WIS[tweede].position = p2;
    wis.position = eerste == onder_test ? p1 : p2;
    opslaan();
  }
  adres_veld(0, achter);

  if (wis.kind > 0) {
    int16_t group = static_cast<int16_t>((wis.address - 1) / 4 + 1);
    int16_t first = static_cast<int16_t>((group - 1) * 4 + 1);
    Zet_SFD(group, lid_stand(first), lid_stand(static_cast<int16_t>(first + 1)),
            lid_stand(static_cast<int16_t>(first + 2)), lid_stand(static_cast<int16_t>(first + 3)));
    wis = WIS[onder_test];
    wacht(100);
  } else {
    accessory(1);
    int16_t n = static_cast<int16_t>(100 * WD);
    wacht(n);
    adres_veld(15, wis.position == 1 ? 2 : 4);
    accessory(0);
    wacht(static_cast<int16_t>(4 * n));
  }
}

void Clear_Menu() {
  window(W_left + 2, W_top + 1, W_right - 2, W_bottom - 1);
  textbackground(3);
  clrscr();
  window(W_left, W_top, W_right, W_bottom);
}

// The jumper picture of the decoder chip: three pins a row, a jumper number between two of
// them for each ternary digit of the decoder number (1: left, 0: right, open: none), and for a
// signal output the SFD mode row.
void jumpers() {
  Marklin_Accessory(wis.address, 0, 25, 22);
  Tekst(55, 3, 1, "       Jumper");
  Tekst(55, 4, 1, " instellingen");
  Tekst(55, 5, 1, "     MC145027");
  Tekst(55, 6, 1, " decoder chip");
  bool sfd = wis.kind > 0;
  if (sfd) Tekst(53, 7, 1, "SFD mode Jumper");
  int d = (wis.address - 1) / 4 + 1;
  for (int i = 1; i <= (sfd ? 5 : 4); ++i) {
    textcolor(1);
    textbackground(3);
    gotoxy(70, i + 2);
    cprintf("%c %c %c", 9, 9, 9);
    textcolor(3);
    textbackground(1);
    int digit = i <= 4 ? d % 3 : (SFD ? 1 : 0);
    if (i <= 4) d /= 3;
    int nummer = i <= 4 ? 2 * i : 10;
    if (digit == 1) {
      gotoxy(70, i + 2);
      cprintf("%2d ", nummer);
    } else if (digit == 0) {
      gotoxy(72, i + 2);
      cprintf("%2d ", nummer - 1);
    }
  }
  textcolor(14);
  textbackground(3);
}

void Wis_Menu() {
  bool test = onder_test == 1;
  window(5, 11, 75, 19);
  textbackground(3);
  textcolor(1);
  clrscr();
  int r = test ? 1 : 3;
  gotoxy(17, r++);
  cputs("   PgUp / PgDn : bekrachting +/- 50 msec. ");
  if (!test) {
    gotoxy(17, r++);
    cputs("         - / + : vorige / volgende wissel ");
  }
  gotoxy(26, r++);
  if (motorola()) {
    cprintf("  %c   : Mot-signaal 38k4 / 115k2 ", 30);
    gotoxy(26, r++);
    cprintf("%c   %c : MK -/+ 0.1 msec.", 17, 16);
  } else {
    cprintf("  %c   : DCC-signaal 16k4 / 19k2 ", 30);
  }
  gotoxy(26, r++);
  cputs(" Esc  : nieuwe selectie / STOPPEN ");
  gotoxy(26, r++);
  cprintf("%31s", "");
  if (test) {
    static const char* const kTest[] = {"    Voor deze Testdecoder geldt:",
                                        " 0t/m9 + Enter : nieuw adres",
                                        "         - / + : vorige / volgende wissel ",
                                        "       toets T : verander decoder type"};
    for (const char* t : kTest) {
      gotoxy(17, r++);
      cputs(t);
    }
  }
  window(W_left, W_top, W_right, W_bottom);

  // the jumper area is cleared for every entry, so no row of another entry's picture stays
  window(50, 3, 78, 7);
  textbackground(3);
  clrscr();
  window(W_left, W_top, W_right, W_bottom);
  if (motorola()) jumpers();
}

// The kind of the entry at (25,6); the entry's form and the form after a key differ.
void soort_tekst(bool na_toets) {
  gotoxy(25, 6);
  textbackground(3);
  textcolor(14);
  if (wis.kind == 0) {
    cprintf(na_toets ? "%3.0f                      " : "%3.0f", static_cast<double>(1000 * WD));
    Tekst(31, 6, 15, "msec.");
  } else if (wis.kind < 0) {
    cprintf(na_toets ? "%3d                        " : "%3d", -wis.kind);
    Tekst(31, 6, 15, "seconden");
    textcolor(4 + BLINK);
    cputs(" (verlengd)");
  } else if (wis.kind == 1) {
    cputs(na_toets ? "tweelicht SFD-sein         " : "tweelicht SFD-sein ");
  } else {
    cputs(wis.kind == 2 ? "1ste " : "2de ");
    cputs(na_toets ? "drielicht SFD-sein         " : "van een drielicht SFD-sein ");
  }
  textcolor(14);
}

void signaal_tekst(bool na_toets) {
  textbackground(3);
  if (motorola()) {
    Tekst(5, 21, 15, " Motorola signaal");
    if (na_toets) {
      gotoxy(25, 22);
      cprintf("%48s", "");
    }
    Tekst(25, 23, 7, "12345678 90 12345678");
    Tekst(25, 21, 14, wis.type[2] == ' ' ? "115k2 baud" : "38k4 baud ");
  } else {
    Tekst(5, 21, 15, "      DCC signaal");
    if (na_toets) {
      textcolor(7);
      gotoxy(25, 23);
      cprintf("%20s", "");
    }
    Tekst(25, 21, 14, wis.type[2] == '+' ? "19k2 baud " : "16k4 baud ");
  }
}

void mk_tekst() {
  textcolor(14);
  gotoxy(25, 5);
  cprintf("%3.1f  ", static_cast<double>(Marklin_Short));
}

// The values after a key, the record stored first.
void na_toets() {
  opslaan();
  textbackground(3);
  Tekst(10, 5, 15, motorola() ? "          MK         msec." : "                          ");
  if (motorola()) mk_tekst();
  gotoxy(25, 7);
  cprintf("%3.1f", static_cast<double>(5 * WD));
  Tekst(25, 3, 14, wis.type);
  textcolor(onder_test == 1 ? 4 : 14);
  gotoxy(24, 4);
  cprintf(" %d            ", getypt != 0 ? getypt : wis.address);
  soort_tekst(true);
  signaal_tekst(true);
  Wis_Menu();
}

void spanning(bool aan) {
  if (aan) B_online();
  else B_offline();
  Insert("");
}

// One key; false for the keys that leave the test.
bool toets() {
  bool test = onder_test == 1;
  switch (Key) {
    case -80:
    case K_ESC:
      return false;
    case ' ':
      spanning(!ONLINE());
      break;
    case '+':
      if (test) {
        if (wis.address < TEST_ACC_MAX) wis.address++;
      } else if (onder_test < wis_Max) {
        opslaan();
        wis = WIS[++onder_test];
      }
      break;
    case '-':
      if (test) {
        if (wis.address > 1) wis.address--;
      } else {
        opslaan();
        wis = WIS[--onder_test];
      }
      break;
    case -72:  // Up
      if (motorola()) wis.type[2] = wis.type[2] == ' ' ? '-' : ' ';
      else wis.type[2] = wis.type[2] == ' ' ? '+' : ' ';
      break;
    case -73:  // PgUp
      WD += WD_STAP;
      if (WD > WD_MAX) WD = WD_MAX;
      break;
    case -81:  // PgDn
      if (WD > WD_MIN) WD -= WD_STAP;
      break;
    case -77:  // Right
      if (motorola()) Marklin_Short += MK_STAP;
      break;
    case -75:  // Left
      if (motorola() && Marklin_Short > MK_MIN) Marklin_Short -= MK_STAP;
      break;
    case 't':
    case 'T':
      if (test) std::memcpy(wis.type, wis.type[0] == 'M' && wis.type[1] == 'A' ? "NA " : "MA ", 4);
      break;
    case K_ENTER:
      if (test && getypt != 0) {
        wis.address = getypt;
        getypt = 0;
        spanning(true);
      }
      break;
    default:
      if (test && Key >= '0' && Key <= '9') {
        if (ONLINE()) spanning(false);
        int v = getypt * 10 + (Key - '0');
        if (v <= TEST_ACC_MAX) getypt = static_cast<int16_t>(v);
      }
      break;
  }
  return true;
}

}  // namespace

void Wis_Test() {
  onder_test = W_num;
  wis = WIS[onder_test];
  Hoofdvenster(onder_test == 1 ? " Test wisseldecoder " : " *.DBF wissel- /seindecoder ");
  Scheiding(10, "        Help        ");
  Scheiding(20, "    baan signaal    ");
  Wis_Menu();

  textbackground(3);
  Tekst(10, 3, 15, "decoder type");
  Tekst(10, 4, 15, "wisselnummer");
  if (motorola()) Tekst(10, 5, 15, "          MK         msec.");
  Tekst(5, 6, 15, "    bekrachtiging");
  Tekst(5, 7, 15, "       cyclustijd         sec. (=5*bekr.)");
  if (motorola()) mk_tekst();
  gotoxy(25, 7);
  cprintf("%3.1f", static_cast<double>(5 * WD));
  Tekst(25, 3, 14, wis.type);
  gotoxy(25, 4);
  cprintf("%d ", wis.address);
  soort_tekst(false);
  signaal_tekst(false);

  getypt = 0;
  spanning(true);

  for (;;) {
    if (ONLINE()) {
      textbackground(3);
      schakel();
    } else {
      window(1, 1, 80, 25);
      delay(100);
      looplicht();
      window(W_left, W_top, W_right, W_bottom);
      gotoxy(40, 23);
      textbackground(3);
    }
    if (!kbhit()) continue;
    Lees_Toets();
    if (!toets()) break;
    na_toets();
  }

  Key = 0;
  Select = 2;
  Redraw = 1;
  Clear_Menu();
}
