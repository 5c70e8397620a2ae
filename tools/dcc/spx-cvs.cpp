// SPX-CVS: lists the CVs above 0 stored in the selected locomotive's CV file, page by page
// (four columns of 19), each with its bits; it touches neither the track nor any file.
//
// Started by the main program's key c (main/companions) with the track off, after prog.tmp.
// Owns the list (CVs_Window). Calls the tools' base (extract_Naam, prtbyte, the CV list
// program's window form), the CV file module and the console.
#include "pc/conio.h"
#include "tools/dcc/dcc.h"

namespace {

constexpr int16_t kEsc = 27;

// The prompt of the list area's last row with its blinking question mark; waits for a key.
void prompt(const char* text, int mark) {
  textbackground(RED);
  Put_Text(17, 20, YELLOW, text);
  Put_Text(mark, 20, YELLOW + BLINK, "?");
  (void)Read_Key();
  textbackground(CYAN);
}

void CVs_Window() {
  MenuWindow(1, 23, 80, BLUE, CYAN, " Weergeven van CV's ");
  if (!extract_Naam()) return;
  Put_Text(15, 2, BLUE, "    In Spoorvex geselecteerd");
  Put_Text(45, 2, YELLOW, naam);
  CV_Clear(CVs);
  if (CV_Read(CV_file, CVs, nullptr) < 0) {
    Put_Text(15, 3, BLUE, "    Er zijn nog geen CV's in een bestand opgeslagen.");
    Aftellen();
    return;
  }
  Put_Text(15, 3, BLUE, "  CV's opgeslagen in bestand");
  Put_Text(45, 3, YELLOW, CV_file);
  MenuLine(4);
  Put_Text(15, 4, WHITE, " getoond worden de CV's welke ongelijk aan 0 zijn ");

  // the list area: inside the frame, under the divider
  window(W_left + 4, W_top + 4, W_right - 4, W_bottom - 1);
  textbackground(CYAN);
  int column = 1, row = 0;
  for (int16_t cv = 1; cv <= XCH_CV_MAX; ++cv) {
    if (CVs[cv] <= 0) continue;
    if (++row > 19) {
      column += 18;
      row = 1;
    }
    if (column > 70) {
      prompt("     Volgende serie CV's : Enter      ", 50);
      clrscr();
      column = 1;
      row = 1;
    }
    textcolor(YELLOW);
    gotoxy(column, row);
    cprintf("%3d              ", cv);
    textcolor(BLUE);
    gotoxy(column + 4, row);
    prtbyte(CVs[cv], 8);
    cprintf(" %03d", CVs[cv]);
    if (kbhit() && (Key = Read_Key()) == kEsc) {
      Put_Text(column + 4, row, YELLOW, "   -         ");
      break;
    }
  }
  prompt("          Afsluiten : Enter           ", 45);
}

}  // namespace

int main() {
  Tool_Start(TOOL_CVS);
  CVs_Window();
  Dcc_End();
}
