// The DCC programs' shared pieces (see dcc.h). Owns CVs. Called by the five programs; calls the
// tools' base (com_Booster, Bplus, naam, CV_file, Tool_End), the CV file module and the console.
#include "tools/dcc/dcc.h"

#include "pc/conio.h"

int16_t CVs[CV_TABLE];

char Com_Digit() {
  switch (static_cast<uint16_t>(com_Booster)) {
    case 0x2F8: return '2';
    case 0x3E8: return '3';
    case 0x2E8: return '4';
    default: return '1';
  }
}

void Signal_Line(const char* word) {
  cprintf("DCC signaal volgens %s %s op COM%c", Bplus ? "19k2" : "16k4", word, Com_Digit());
}

void Cv_File_Intro(int16_t col) {
  textcolor(YELLOW);
  gotoxy(15, 3);
  cputs("    In Spoorvex geselecteerd");
  textcolor(BLUE);
  gotoxy(45, 3);
  cputs(naam);
  if (Test_File(CV_file)) {
    textcolor(YELLOW);
    gotoxy(15, 4);
    cputs("  CV's opgeslagen in bestand");
    textcolor(BLUE);
    gotoxy(45, 4);
    cputs(CV_file);
    gotoxy(col, 6);
    cputs("De waarden van geprogrammeerde CV's worden aan dit bestand");
    gotoxy(col, 7);
    cputs("toegevoegd of indien reeds aanwezig vervangen.");
  } else {
    textcolor(BLUE);
    gotoxy(col, 5);
    cputs("Er zijn nog geen CV's in een bestand opgeslagen.");
    gotoxy(col, 6);
    cputs("De waarden van geprogrammeerde CV's worden opgeslagen in");
    gotoxy(col, 7);
    cprintf("bestand '%s' voor verder gebruik in Spoorvex.", CV_file);
  }
}

int16_t Save_Cv_Box() {
  int16_t rc = CV_Write(CV_file, CVs);
  window(12, 16, 66, 18);
  textbackground(BLUE);
  textcolor(YELLOW);
  clrscr();
  gotoxy(5, 2);
  if (rc == 0) cprintf(" CV-waarden zijn in '%s' opgeslagen.", CV_file);
  else cprintf(" CV-waarden NIET in '%s' opgeslagen!", CV_file);
  window(W_left, W_top, W_right, W_bottom);
  return rc;
}

[[noreturn]] void Dcc_End() {
  while (kbhit()) (void)getch();
  Tool_End(0);
}
