// SPX-TEST's start and list screens (see teststation.h). Owns the turnout table WIS, the
// table counts, the selection state, the coil time WD and the idle-packet count; reads
// locs.tmp and wissels.tmp into LOC and WIS, draws the two lists and runs the main loop that
// leads to the two tests.
//
// Called by the program's main (spx-txst.cpp) and by the tests (testloc, testwis: wacht, the
// frame). Calls spxshared's exchange-file readers and MenuWindow, txst (the start, the
// booster port, the headings, the key reads), and the track signal library: the booster,
// the idle packet, the S88 start and the message line.
#include "tools/testers/teststation.h"

#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/shared/exchange.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/txst.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/spxs881.h"

Wis_Record WIS[WIS_RECORDS];
int16_t loc_Max = 0;
int16_t wis_Max = 0;

int16_t Select = 0;
int16_t L_num = 1, L_offset = 0;
int16_t W_num = 1, W_offset = 0;
int16_t loc_W = 22, wis_W = 22;
int16_t Redraw = 0;

float WD = 0.2f;
int16_t Lteller = 0;

const char Station_Titel[] = " Marklin Central Unit / IntelliBox emulator tbv 1 decoder ";

namespace {

constexpr int16_t LIJST_RIJEN = 22;  // rows inside the main frame
constexpr float WD_MAX = 10.0f;      // s
constexpr int16_t LICHT_STAP = 11;   // idle packets per step of the running light

// Raw key bytes of the list screens: an extended key is 0, then its scan code.
constexpr int16_t SCAN_UP = 72, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_DOWN = 80;

constexpr char kTestNaam[] = ">> TEST decoder <<";  // 18 characters

// A locomotive entry as the station keeps it: one decoder, stopped, forward, its address
// positive; everything else off.
void nieuwe_loc(const char* type, int16_t address, const char* name) {
  if (loc_Max >= LOC_RECORDS - 1) return;
  std::memset(&loc, 0, sizeof loc);
  std::memcpy(loc.type, type, 3);
  loc.type[3] = '\0';
  loc.address = static_cast<int16_t>(std::abs(address));
  std::memcpy(loc.name, name, 18);
  loc.name[18] = '\0';
  loc.dir = 1;
  loc.dir_wanted = 1;
  loc_Max++;
  loc.index = loc_Max;
  loc.display = loc_Max;
  LOC[loc_Max] = loc;
}

void nieuwe_wis(const char* type, int16_t address, int16_t kind) {
  if (wis_Max >= WIS_RECORDS - 1) return;
  std::memset(&wis, 0, sizeof wis);
  std::memcpy(wis.type, type, 3);
  wis.type[3] = '\0';
  wis.address = address;
  wis.kind = kind;
  wis_Max++;
  wis.index = wis_Max;
  WIS[wis_Max] = wis;
}

void help_regel(int16_t y, const char* text) {
  textcolor(14);
  textbackground(4);
  gotoxy(34, y);
  cputs(text);
}

void intro() {
  B_offline();
  Insert("");
  textcolor(14);
  textbackground(3);
  gotoxy(13, 1);
  cputs(Station_Titel);
  static const char* const kTekst[] = {
      "Van de test-decoders kunnen", "adres en type worden aange-",  "past.",
      "Zo kunnen ook decoders welke", "niet in de spoorvex database", "staan worden getest."};
  textcolor(1);
  for (int i = 0; i < 6; ++i) {
    gotoxy(36, 3 + i);
    cputs(kTekst[i]);
  }
  textcolor(14);
  textbackground(4);
  gotoxy(34, 19);
  cprintf("    %c %c : Selecteer lijst      ", 17, 16);
  help_regel(20, "    Esc : Stop                 ");
  Loc_Lijst();
  Wis_Lijst();
}

// The Enter and Esc lines under a list's own two help lines.
void lijst_help_einde() {
  help_regel(19, "  Enter : Testen               ");
  help_regel(20, "    Esc : Stop                 ");
}

// Down and Up in a list of max entries with rows visible rows.
void blader(int16_t* num, int16_t* offset, int16_t max, int16_t rows) {
  if (Key == SCAN_DOWN && *num < max) {
    (*num)++;
    if (*num - *offset == rows + 1) (*offset)++;
  } else if (Key == SCAN_UP && *num > 1) {
    (*num)--;
    if (*num - *offset <= 0) (*offset)--;
  }
}

}  // namespace

void Hoofdvenster(const char* title) { MenuWindow(1, LIJST_RIJEN, 80, 1, 3, title); }

void Scheiding(int16_t row, const char* heading) {
  textcolor(1);
  textbackground(3);
  gotoxy(2, row);
  putch(204);
  for (int i = 0; i < 76; ++i) putch(205);
  putch(185);
  Kop(30, row, heading);
}

void Send_Test() {
  loc = LOC[L_num];
  Send_Baan_Signal();
}

void Lees_Locs() {
  static Locs_Line lines[XCH_LOCS];
  Locs_Head head;
  loc_Max = 0;
  int n = Read_LocsTmp(&head, lines, XCH_LOCS, nullptr);
  if (n < 0) {
    ClockFreq = DefClockFreq;
    delayC = 0;
    nieuwe_loc("MO ", 1, kTestNaam);
    return;
  }
  if (head.motorola) nieuwe_loc("MO ", 1, kTestNaam);
  else nieuwe_loc("NB ", 3, kTestNaam);
  for (int i = 0; i < n; ++i) {
    char name[19];
    std::memcpy(name, lines[i].name, sizeof name);
    if (name[0] == '#' || name[0] == '$') name[0] = ' ';
    nieuwe_loc(lines[i].type, lines[i].address, name);
  }
  delayC = head.delayC;
}

void Lees_Wissels() {
  static Wissels_Line lines[XCH_WISSELS];
  Wissels_Head head;
  wis_Max = 0;
  WD = 0.2f;
  Marklin_Short = 1.0f;
  SFD = 1;
  nieuwe_wis("MA ", 1, 0);
  int n = Read_WisselsTmp(&head, lines, XCH_WISSELS, nullptr);
  if (n < 0) return;
  if (head.test) {
    WD = head.WisB > WD_MAX ? WD_MAX : head.WisB;
    Marklin_Short = head.Kort;
    SFD = head.sfd_off ? 0 : 1;
  }
  for (int i = 0; i < n; ++i) nieuwe_wis(lines[i].type, lines[i].address, lines[i].kind);
}

void Loc_Lijst() {
  window(3, 2, 33, 1 + loc_W);
  textbackground(7);
  clrscr();
  for (int16_t i = 1; i <= loc_W && i <= loc_Max; ++i) {
    int16_t e = static_cast<int16_t>(i + L_offset);
    if (e > loc_Max) break;
    loc = LOC[e];
    bool licht = Select == 1 && i == L_num - L_offset;
    textcolor(licht ? 14 : 1);
    textbackground(licht ? 4 : 7);
    gotoxy(2, i);
    if (e == 1) cputs(" TEST locomotiefdecoder      ");
    else cprintf(" %s%5d  %s", loc.type, std::abs(loc.address), loc.name);
  }
  window(W_left, W_top, W_right, W_bottom);
  loc = LOC[L_num];
}

void Wis_Lijst() {
  window(65, 2, 78, 1 + wis_W);
  textbackground(7);
  clrscr();
  for (int16_t i = 1; i <= wis_W && i <= wis_Max; ++i) {
    int16_t e = static_cast<int16_t>(i + W_offset);
    if (e > wis_Max) break;
    wis = WIS[e];
    bool licht = Select == 2 && i == W_num - W_offset;
    textcolor(licht ? 14 : 1);
    textbackground(licht ? 4 : 7);
    gotoxy(2, i);
    if (e == 1) {
      cputs(" TESTdecoder");
    } else {
      cprintf(" %s %3d ", wis.type, wis.address);
      if (wis.kind != 0) cprintf("%2d ", wis.kind);
      else cputs("   ");
    }
  }
  window(W_left, W_top, W_right, W_bottom);
  wis = WIS[W_num];
}

void wacht(int16_t n) {
  baud_Booster_COM("N ");
  for (int16_t i = 0; i < n && !kbhit(); ++i) {
    DCC_Idle();
    if (++Lteller >= LICHT_STAP) {
      Lteller = 0;
      looplicht();
    }
  }
  gotoxy(40, W_bottom - W_top + 1);
}

void Test_Window() {
  TsT = 1;
  Select = 0;
  L_num = W_num = 1;
  L_offset = W_offset = 0;
  Key = 0;
  Hoofdvenster(Station_Titel);
  loc_W = wis_W = LIJST_RIJEN;
  loc_Max = 0;

  Lees_Locs();
  Lees_Wissels();
  if (loc_W > loc_Max) loc_W = loc_Max;
  if (wis_W > wis_Max) wis_W = wis_Max;

  Hoofdvenster(Station_Titel);
  textcolor(1);
  textbackground(3);
  gotoxy(3, 23);
  cputs("(LPT)calibratie");
  delayC = S88_Init(23);
  textcolor(1);
  textbackground(3);
  if (S88_port != 0) {
    PRT(23);  // the rate reached, also when the main program's count was taken
    gotoxy(22, 23);
    cputs("kHz");
    gotoxy(33, 23);
  } else {
    gotoxy(45, 23);  // after the message that there is no parallel port
  }
  cprintf("Booster op COM%d", com_B);
  Open_Booster();
  InitBaan = 1;

  Redraw = 1;
  for (;;) {
    wacht(100);
    if (!Redraw && !kbhit()) continue;
    if (!Redraw) Key = static_cast<int16_t>(getch());
    Redraw = 0;
    if (Key == K_ESC) return;
    if (Key == SCAN_LEFT && Select != 1) {
      Select = 1;
      W_offset = 0;
      W_num = 1;
      Wis_Lijst();
    } else if (Key == SCAN_RIGHT && Select != 2) {
      Select = 2;
      L_offset = 0;
      L_num = 1;
      Loc_Lijst();
    } else if (Key == K_ENTER && (Select == 1 || Select == 2)) {
      Select = static_cast<int16_t>(Select + 2);
    }

    switch (Select) {
      case 0:
        intro();
        break;
      case 1:
        textcolor(14);
        textbackground(4);
        gotoxy(34, 17);
        cprintf("    %c %c : Selecteer locomotief ", 30, 31);
        gotoxy(34, 18);
        cprintf("      %c : Lijst met wissels    ", 16);
        lijst_help_einde();
        blader(&L_num, &L_offset, loc_Max, loc_W);
        Loc_Lijst();
        break;
      case 2:
        textcolor(14);
        textbackground(4);
        gotoxy(34, 17);
        cprintf("    %c %c : Selecteer wissel     ", 30, 31);
        gotoxy(34, 18);
        cprintf("      %c : Lijst met Locs       ", 17);
        lijst_help_einde();
        blader(&W_num, &W_offset, wis_Max, wis_W);
        Wis_Lijst();
        break;
      case 3:
        Loc_Test();
        break;
      case 4:
        Wis_Test();
        break;
      default:
        break;
    }
  }
}

void TEST_Programma() {
  Txst_Start(Send_Test);
  window(1, 1, 80, 25);
  textbackground(0);
  clrscr();
  Kies_Booster();
  Test_Window();
  window(1, 1, 80, 25);
  gotoxy(1, 25);
  textbackground(0);
  clreol();
  Toetsen_Weg();
}
