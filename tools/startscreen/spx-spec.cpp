// SPX-SPEC: the start screen. Shows the main program's configuration from spx-spec.tmp and the
// maintenance programs that are installed, each with the key that starts it from the main
// program, then ends; the picture stays until the main program draws over it.
//
// Started by the main program (companions: DOS_command) at start-up, after the quit question
// and when the keyboard has been idle with the track off. Reads only spx-spec.tmp (through the
// exchange-file reader of spxshared), tests the programs through the runner (pc/runner), draws
// through conio; reads no keys and drives no hardware.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/runner.h"
#include "tools/common/shared/exchange.h"

namespace {

constexpr int LINE = XCH_LINE;  // every line is read whole, up to 119 characters

// Values of spx-spec.tmp, with what each keeps when the file or the field is missing.
char Linep1[LINE] = "";    // line 1: the non-default switches
char S88txt[LINE] = "";    // "primary:secondary" module counts
int S88n = 0;
float Marklin_Short = 0.0f;
float Marklin_Long = 0.0f;
int Wissel_delay = 0;
int Wissel_init = 0;
int KortAfsl = 0;
int com_B = 1;
int com_I = 2;
int RKraan = 0;
char DRAvolgorde[LINE] = "";
int ClockFreq = 0;
int Count[6] = {0, 0, 0, 0, 0, 0};  // line 3, counts 1..5
int Gamepoort = 0;
char Protocol[LINE] = "";
int DEBUG = 0;
char Database[LINE] = "";

// The tool menu's cursor and the legend flag.
int Menu_x = 5;
int Menu_y = 11;
int Onderh = 0;

void read_spec_tmp() {
  Spec_Tmp t;
  if (Read_SpecTmp(&t) < 0) return;
  std::strcpy(Linep1, t.switches);
  for (int i = 0; Linep1[i]; ++i)
    if (Linep1[i] >= 'a' && Linep1[i] <= 'z') Linep1[i] = static_cast<char>(Linep1[i] - 'a' + 'A');
  std::strcpy(S88txt, t.s88);
  S88n = t.S88n_count;
  Marklin_Short = t.Marklin_Short;
  Marklin_Long = t.Marklin_Long;
  Wissel_delay = t.Wissel_delay;
  Wissel_init = t.Wissel_init;
  KortAfsl = t.KortAfsl;
  com_B = t.com_B;
  com_I = t.com_I;
  RKraan = t.crane;
  std::strcpy(DRAvolgorde, t.turntable);
  ClockFreq = t.ClockFreq;
  for (int i = 1; i <= 5; ++i) Count[i] = t.count[i];
  Gamepoort = t.gamepoort;
  std::strcpy(Protocol, t.host);
  DEBUG = t.debug;
  std::strcpy(Database, t.database);
}

void at(int x, int y) { gotoxy(x, y); }

void colour(int fg) { textcolor(fg); }

// One cell of the tool menu: shown only when the program is installed.
void Prog(const char* exe, const char* label, int index) {
  if (!dos_program_exists(exe)) return;
  if (!Onderh) {
    colour(CYAN);
    at(5, 9);
    cputs("In afgeschakelde baan situatie zijn, d.m.v. het intoetsen van het ");
    colour(YELLOW);
    cputs("geel");
    colour(CYAN);
    textbackground(BLUE);
    at(5, 10);
    cputs("getoonde karakter, de volgende onderhoudsprogramma's te activeren:");
    Onderh = 1;
  }
  at(Menu_x, Menu_y);
  colour(LIGHTRED);
  cputs(label);
  at(Menu_x + index, Menu_y);
  colour(YELLOW);
  putch(static_cast<unsigned char>(label[index]));
  Menu_x += 12;
  if (Menu_x > 70) {
    Menu_x = 5;
    ++Menu_y;
  }
}

// The parameter row ends inside the frame (column 78): what does not fit there is cut.
void put_clipped(const char* s) {
  int room = 78 - wherex() + 1;
  if (room > 0) cprintf("%.*s", room, s);
}

void Msec() {
  colour(CYAN);
  cputs(" msec.");
  colour(YELLOW);
}

void frame() {
  colour(YELLOW);
  at(2, 3);
  putch(201);
  for (int x = 3; x <= 78; ++x) putch(205);
  putch(187);
  for (int y = 4; y <= 21; ++y) {
    at(2, y);
    putch(186);
    at(79, y);
    putch(186);
  }
  at(2, 22);
  putch(200);
  for (int x = 3; x <= 78; ++x) putch(205);
  putch(188);
  at(30, 3);
  cputs("  S p o o r v e x  ");
}

void header() {
  bool host = Protocol[0] == 'I';
  colour(CYAN);
  at(5, 5);
  cputs("Direct Drive digitale modeltreinbaan aansturing voor zowel het DCC- als");
  at(5, 6);
  cputs("het Motorola-protocol. ");
  if (host) {
    cprintf("Baansignaal / Booster op COM%d (CB=%d).", com_B, com_B);
    at(5, 7);
    cputs("Computerinterface tbv ");
    colour(YELLOW);
    cputs("Koploper");
    colour(CYAN);
    cputs(", ");
    colour(YELLOW);
    cputs("iTrain");
    colour(CYAN);
    cputs(" of ");
    colour(YELLOW);
    cputs("Railroad & Co");
    colour(CYAN);
    cprintf(" op COM%d (CI=%d).", com_I, com_I);
  } else {
    colour(YELLOW);
    cputs("Booster");
    colour(CYAN);
    cputs(" en ");
    colour(YELLOW);
    cputs("LocoNet");
    colour(CYAN);
    cputs("-interface d.m.v. speciaal");
    at(5, 7);
    cprintf("stukje hardware gemeenschappelijk op COM%d (CB=%d).", com_B, com_B);
  }
}

void tool_menu() {
  Prog("SPX-HELP.EXE", "H?lp", 1);
  Prog("SPX-TEST.EXE", "Test", 0);
  Prog("SPX-LOCS.EXE", "Locs", 0);
  Prog("SPX-WISS.EXE", "Wissels", 0);
  Prog("SPX-HAND.EXE", "HandReg.", 0);
  Prog("SPX-S88S.EXE", "S88-spec.", 0);
  Prog("SPX-ACK.EXE", "ACK-test", 0);
  Prog("SPX-PROG.EXE", "Prog.Locs", 0);
  Prog("SPX-POM.EXE", "POM-progr.", 1);
  Prog("SPX-UITL.EXE", "Uitl.DCC", 0);
  Prog("SPX-CVS.EXE", "CV's", 0);
  Prog("SPX-INIT.EXE", "Initialisatie", 0);
}

void game_port_and_crane() {
  colour(CYAN);
  at(39, 16);
  cputs("GamePoort");
  at(49, 16);
  if (Gamepoort) {
    colour(YELLOW);
    cputs("Ja");
  } else {
    colour(LIGHTRED);
    cputs("Nee");
  }
  colour(CYAN);
  at(39, 17);
  cputs("RocoKraan  ");
  if (RKraan == 9999) {
    colour(LIGHTRED);
    at(49, 17);
    cputs("Nee");
  } else if (RKraan == 0) {
    colour(YELLOW);
    at(49, 17);
    cputs("Ja");
  } else {
    colour(CYAN);
    at(51, 14);
    cputs(RKraan > 0 ? "Roco(Mot)Kraan [" : "Roco(DCC)Kraan [");
    colour(YELLOW);
    cprintf("%d", RKraan > 0 ? RKraan : -RKraan);
    colour(CYAN);
    cputs("]");
  }
}

void settings() {
  colour(CYAN);
  at(5, 14);
  cputs("calibratie op");
  colour(YELLOW);
  at(18, 14);
  cprintf(" %d ", ClockFreq);
  colour(CYAN);
  cputs("kHz. ");

  at(5, 15);
  cputs("Parameters : ");
  colour(YELLOW);
  at(18, 15);
  if (std::strlen(Linep1) > 2) put_clipped(Linep1);
  if (DEBUG) {
    colour(YELLOW + BLINK);
    put_clipped("DEBUG ");
    colour(YELLOW);
  }
  if (Database[0]) put_clipped(Database);

  colour(CYAN);
  at(5, 16);
  cputs("MK=");
  at(5, 17);
  cputs("ML=");
  at(5, 18);
  cputs("WD=");
  at(5, 19);
  cputs("KO=");
  colour(YELLOW);
  at(8, 18);
  cprintf("%d", Wissel_delay);
  Msec();
  if (Wissel_init != 0) cprintf("(%d)", Wissel_init);
  at(8, 16);
  cprintf("%3.1f", Marklin_Short);
  Msec();
  at(8, 17);
  cprintf("%3.1f", Marklin_Long);
  Msec();
  at(8, 19);
  cprintf("%d", KortAfsl);
  Msec();
}

void ports() {
  bool host = Protocol[0] == 'I';
  colour(CYAN);
  at(22, 16);
  cputs("S88=");
  colour(YELLOW);
  cputs(S88txt);
  colour(CYAN);
  at(23, 17);
  cputs("8N=");
  colour(YELLOW);
  cprintf("%d", S88n);
  colour(CYAN);
  at(23, host ? 18 : 19);
  cputs("CB=");
  colour(YELLOW);
  cprintf("%d ", com_B);
  colour(DARKGRAY);
  cputs("Booster ");
  if (host) {
    colour(CYAN);
    at(23, 19);
    cputs("CI=");
    colour(YELLOW);
    cprintf("%d ", com_I);
    colour(DARKGRAY);
    cputs("Comp.interf");
    at(28, 20);
    cprintf("%s ", Protocol);
  } else {
    cputs("+");
    cprintf("%s ", Protocol);
  }
}

void turntable_and_counts() {
  if (DRAvolgorde[0] != '0') {
    colour(CYAN);
    at(39, 18);
    cputs("DR=");
    colour(YELLOW);
    cputs(DRAvolgorde);
  }
  colour(CYAN);
  at(58, 16);
  cprintf("#S88handreg    (%d)", Count[2]);
  colour(YELLOW);
  at(70, 16);
  cprintf("%2d", Count[1]);
  colour(CYAN);
  at(58, 17);
  cprintf("#S88wissels    (%d)", Count[5]);
  colour(YELLOW);
  at(70, 17);
  cprintf("%2d", Count[4] >= 0 ? Count[3] - Count[1] - Count[4] : Count[3] - Count[1]);
  colour(CYAN);
  at(58, 18);
  cputs("#Wisselstr. ");
  if (Count[4] < 0) {
    at(39, 18);
    cputs("Wisselstr ");
    colour(LIGHTRED);
    cputs("Nee                  ");
    at(58, 18);
    cputs(" ");
  } else {
    colour(YELLOW);
    cprintf("%2d", Count[4]);
    colour(CYAN);
    cprintf(" (%d)", Count[5]);
  }
}

}  // namespace

int main() {
  window(1, 1, 80, 24);
  textbackground(BLACK);
  clrscr();
  window(1, 3, 80, 23);
  textbackground(BLUE);
  clrscr();
  window(1, 1, 80, 25);

  read_spec_tmp();
  frame();
  header();
  tool_menu();
  game_port_and_crane();
  settings();
  ports();
  turntable_and_counts();

  window(1, 23, 80, 23);
  textbackground(BLACK);
  textcolor(DARKGRAY);
  clrscr();
  window(1, 1, 80, 25);
  gotoxy(1, 25);
  return 0;
}
