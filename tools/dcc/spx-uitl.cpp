// SPX-UITL: reads a range of CVs of the DCC decoder on the programming track (bit by bit and
// confirmed by a byte verify, a CV holding 0 by the byte verify alone) into a grid of four
// columns of 23 CVs a page, and on the user's J writes them into the locomotive's CV file. It
// needs an acknowledge circuit and refuses to read without one.
//
// Started by the main program's key u (main/companions) with the track off, after prog.tmp.
// Owns the dialog (DCC_Uitlezen) and the range. Calls the tools' base (booster, service-mode
// operations, number field, windows), the CV table of spxdcc and the CV file module.
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/dcc/dcc.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;
const char kTitle[] = " Uitlezen van DCC-decoder ";

int16_t from = 1, to = 128;

void no_circuit() {
  PRG_off();
  MenuWindow(5, 10, 60, BLUE, CYAN, "");
  Put_Text(7, 4, WHITE, "       Geen ACK-schakeling gedetecteerd!       ");
  Put_Text(7, 5, WHITE, "   Voor het uitlezen van CV's is de speciale   ");
  Put_Text(7, 6, WHITE, "              ACK-schakeling nodig.            ");
  Put_Text(5, 7, WHITE, "           Zie de Spoorvex handleiding.        ");
  Put_Text(22, 9, WHITE, "Stop : type Enter");
  Aftellen();
}

void show_range(int16_t row) {
  Put_Text(20, row, BLUE, "range van uit te lezen CV's ");
  textcolor(YELLOW);
  cprintf("%3d", from);
  textcolor(BLUE);
  cputs(" tot en met ");
  textcolor(YELLOW);
  cprintf("%3d ", to);
}

// The information window; returns the range row.
int16_t information(bool prog) {
  MenuWindow(1, 23, 80, BLUE, CYAN, kTitle);
  int16_t row;
  if (prog) {
    Put_Text(15, 3, BLUE, "    In Spoorvex geselecteerd");
    Put_Text(45, 3, YELLOW, naam);
    if (Test_File(CV_file)) {
      Put_Text(15, 4, BLUE, "  CV's opgeslagen in bestand");
      Put_Text(45, 4, YELLOW, CV_file);
      Put_Text(7, 6, BLUE, "Dit bestand kan worden overschreven met de uitgelezen CV's.");
    } else {
      Put_Text(7, 5, BLUE, "Er zijn nog geen CV's in een bestand opgeslagen. Uitgelezen CV's");
      gotoxy(7, 6);
      cprintf("kunnen in bestand '%s' worden opgeslagen.", CV_file);
    }
    Put_Text(7, 7, BLUE, "De in dit bestand opgeslagen CV's kunnen worden gebruikt om later");
    gotoxy(7, 8);
    cprintf("de decoder van deze locomotief in %c%cn keer te (her)programmeren.", 130, 130);
    row = 8;
  } else {
    textcolor(BLUE);
    gotoxy(7, 3);
    cprintf("Na be%cindigen van het uitlezen kunnen de resultaten opgeslagen", 137);
    gotoxy(7, 4);
    cprintf("worden in het bestand '%s'. De (eventueel nabewerkte) CV's", CV_file);
    gotoxy(7, 5);
    cprintf("kunnen in de programmeer-mode in %c%cn keer worden geprogrammeerd.", 130, 130);
    row = 5;
  }
  row = static_cast<int16_t>(row + 3);
  textcolor(BLUE);
  gotoxy(23, row);
  Signal_Line("baud");
  row = static_cast<int16_t>(row + 2);
  show_range(row);
  Put_Text(10, row + 2, YELLOW, "   GEEL resultaat");
  Put_Text(10 + 17, row + 2, BLUE, " : 8 * correcte verifybit en 1 * verifybyte");
  Put_Text(10, row + 3, RED, "   ROOD resultaat");
  Put_Text(10 + 17, row + 3, BLUE, " : 8 * correcte verifybit en 'false' verifybyte");
  return row;
}

// The range from the choice window on; false when the user ends the program.
bool ask_range(int16_t row) {
  int16_t info_top = W_top;
  MenuWindow(static_cast<int16_t>(info_top + row + 4), 4, 44, YELLOW, RED, "");
  textbackground(RED);
  Put_Text(5, 2, YELLOW, "2 * Enter : decoder uitlezen     ");
  Put_Text(5, 3, YELLOW, "    0t/m9 : andere range (+ Enter)");
  Put_Text(5, 4, YELLOW, "      Esc : uitlezen  afbreken    ");
  Put_Text(5, 5, YELLOW, "            maak een keuze");
  Key = 0;
  Key = Aftellen();
  if (Key == 0 || Key == kEsc) return false;
  for (;;) {
    from = Get_Int_XY(48, row, from, 0, "");
    if (Key == kEsc) return false;
    Key = 0;
    to = Get_Int_XY(64, row, to, 0, "");
    if (Key == kEsc || (from == 0 && to == 0)) return false;
    if (from >= 1 && from <= to && to <= XCH_CV_MAX) return true;
    // a range that names no CVs from 1 to 1024 is asked again, both ends
    char text[48];
    if (to > XCH_CV_MAX)
      std::snprintf(text, sizeof text, "   %d is een te grote waarde   ", to);
    else
      std::snprintf(text, sizeof text, "   %d t/m %d is geen range   ", from, to);
    textbackground(RED);
    Put_Text(25, row + 1, YELLOW, text);
    textbackground(CYAN);
    Key = 0;
  }
}

// About 3 s of idle packets on the programming track before the first read.
void initialise_track() {
  MenuWindow(1, 23, 80, BLUE, CYAN, kTitle);
  textcolor(YELLOW);
  gotoxy(20, 2);
  cprintf("range van uit te lezen CV's %3d tot en met %3d ", from, to);
  PRG_on();
  const char text[] = " initialiseer programmeerspoor ";
  const int row = 12, col = 15 + 12;
  textbackground(RED);
  gotoxy(15, row);
  cprintf("%12s%s", "", text);
  textbackground(CYAN);
  cprintf("%12s", "");
  for (int i = static_cast<int>(std::strlen(text)) - 1; i > 0 && !kbhit(); --i) {
    textcolor(BLUE);
    textbackground(CYAN);
    gotoxy(col + i, row);
    putch(' ');
    H_Wacht(100);
  }
}

void grid_window(const char* title) {
  MenuWindow(1, 23, 79, BLUE, CYAN, title);
  textcolor(BLUE);
  gotoxy(36, 1);
  for (int i = 0; i < 6; ++i) putch(205);
  textbackground(RED);
  Put_Text(27, 25, YELLOW, " Programmeerspoor actief ");
  textbackground(CYAN);
}

// Reads one CV at (x, r) of the grid.
void read_cv(int16_t cv, int x, int r) {
  textbackground(CYAN);
  textcolor(WHITE);
  gotoxy(x, r);
  cprintf("%3d              ", cv);
  if (nmra_verify_cvbyte(cv, 0)) {
    Put_Text(x + 4, r, BLUE, "........ ");
    textcolor(YELLOW);
    gotoxy(x + 13, r);
    cprintf("%03d ", 0);
    CVs[cv] = 0;
    return;
  }
  int16_t value = 0;
  for (int i = 0; i < 8; ++i) {
    bool set = nmra_cv_bit(cv, static_cast<int16_t>(i), 1, 0) != 0;
    if (set) value = static_cast<int16_t>(value | 1 << i);
    textcolor(BLUE);
    gotoxy(x + 11 - i, r);
    if (set)
      cprintf("%d", i);
    else
      putch('.');
  }
  if (nmra_verify_cvbyte(cv, value)) {
    textcolor(YELLOW);
    gotoxy(x + 13, r);
    cprintf("%03d ", value);
    CVs[cv] = value;
  } else {
    Put_Text(x + 4, r, RED, "fout/geen CV");
  }
}

void read_out() {
  char title[80];
  Key = 0;
  std::snprintf(title, sizeof title, " Lees CV%d t/m CV%d          Esc:onderbreek uitlezen ", from,
                to);
  grid_window(title);
  int x = 4, r = 1;
  for (int16_t cv = from; cv <= to; ++cv) {
    if (++r > 24) {
      x += 18;
      r = 2;
    }
    if (x > 75) {
      // a full page of four columns: the next one on Enter
      PRG_off();
      textbackground(RED);
      Put_Text(27, 25, YELLOW, " Volgende serie CV's : Enter ");
      (void)Read_Key();
      std::snprintf(title, sizeof title, " Lees CV%d - CV%d %c%c%c%c%c%c Esc:onderbreek uitlezen ",
                    from, to, 205, 205, 205, 205, 205, 205);
      grid_window(title);
      x = 4;
      PRG_on();
      H_Wacht(2500);
      r = 2;
    }
    read_cv(cv, x, r);
    if (kbhit() && Read_Key() == kEsc) {
      Put_Text(x + 4, r, BLUE, "   -         ");
      break;
    }
  }
  PRG_off();
  textcolor(BLUE);
  textbackground(CYAN);
  gotoxy(25, W_bottom);
  for (int i = 0; i < 30; ++i) putch(205);
}

void save() {
  textcolor(YELLOW);
  textbackground(BLUE);
  for (int row = 20; row <= 22; ++row) {
    gotoxy(10, row);
    cprintf("%62s", "");
  }
  gotoxy(20, 21);
  if (Test_File(CV_file))
    cprintf("Overschrijf '%s' met CV-waarden J/N  ?", CV_file);
  else
    cprintf(" Exporteer CV-waarden naar '%s' J/N  ?", CV_file);
  int16_t k = Read_Key();
  if (k != 'j' && k != 'J') return;
  gotoxy(wherex() - 1, wherey());
  cputs("Ja");
  for (int16_t cv = 1; cv <= XCH_CV_MAX; ++cv) {
    if (CVs[cv] < 0) continue;
    gotoxy(35, 22);
    cprintf(" CV[%d]=%d  ", cv, CVs[cv]);
    delay(50);
  }
  if (CV_Write(CV_file, CVs) != 0) {
    gotoxy(10, 22);
    cprintf("%62s", "");
    gotoxy(20, 22);
    cprintf("'%s' is NIET geschreven!", CV_file);
  }
}

void DCC_Uitlezen() {
  Booster_From_Spec();
  bool prog = extract_Naam() != 0;
  window(1, 1, 80, 25);
  textbackground(BLACK);
  if (prog) {
    Bplus = ProgTmp.type[2] == '+';
    gotoxy(1, 25);
    clreol();
  } else {
    clrscr();
    std::strcpy(CV_file, "CV.DCC");
  }
  CV_Clear(CVs);
  CV_Read(CV_file, CVs, nullptr);
  if (!ACK_Circuit()) {
    no_circuit();
    return;
  }
  int16_t row = information(prog);
  if (!ask_range(row)) return;
  initialise_track();
  read_out();
  save();
  textcolor(YELLOW);
  textbackground(BLUE);
  gotoxy(30, 25);
  cputs(" Programma is gestopt ");
  delay(1000);
}

}  // namespace

int main() {
  Tool_Start(TOOL_UITL);
  DCC_Uitlezen();
  Dcc_End();
}
