// The DCC programs' shared pieces (see dcc.h). Owns CVs. Called by the five programs; calls the
// tools' base (com_Booster, Bplus, naam, CV_file, Tool_End), the CV file module and the console.
#include "tools/dcc/dcc.h"

#include "pc/conio.h"

// Holds the CV table and the console output the DCC programs share, drawn relative to the current
// window. The text helpers set the text colour but neither the background nor the old colour back,
// so callers choose the background first and later output inherits the last colour.
int16_t CVs[CV_TABLE];

void Put_Text(int x, int y, int color, const char* text) {
  textcolor(color);
  gotoxy(x, y);
  cputs(text);
}

int Put_Lines(int x, int y, int color, std::initializer_list<const char*> lines) {
  for (const char* t : lines) Put_Text(x, y++, color, t);
  return y;
}

// For 'H' (72) this accepts 72 and 104; extended keys passed as negative codes match neither.
bool Is_Key(int16_t k, char capital) { return k == capital || k == capital + ('a' - 'A'); }

char Com_Digit() {
  // Any port address not listed falls through to '1'.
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
  Put_Text(15, 3, YELLOW, "    In Spoorvex geselecteerd");
  Put_Text(45, 3, BLUE, naam);
  if (Test_File(CV_file)) {
    Put_Text(15, 4, YELLOW, "  CV's opgeslagen in bestand");
    Put_Text(45, 4, BLUE, CV_file);
    Put_Lines(col, 6, BLUE,
              {"De waarden van geprogrammeerde CV's worden aan dit bestand",
               "toegevoegd of indien reeds aanwezig vervangen."});
  } else {
    Put_Lines(col, 5, BLUE,
              {"Er zijn nog geen CV's in een bestand opgeslagen.",
               "De waarden van geprogrammeerde CV's worden opgeslagen in"});
    // Put_Lines has filled rows 5 and 6 and left the colour blue, which this last line reuses.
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
  if (rc == 0)
    cprintf(" CV-waarden zijn in '%s' opgeslagen.", CV_file);
  else
    cprintf(" CV-waarden NIET in '%s' opgeslagen!", CV_file);
  // Only the window is restored; yellow on blue stays set for whatever is written next.
  window(W_left, W_top, W_right, W_bottom);
  return rc;
}

[[noreturn]] void Dcc_End() {
  while (kbhit()) (void)getch();
  Tool_End(0);
}
