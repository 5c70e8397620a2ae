// SPX-POM: writes CVs of DCC decoders on the powered main track (operations mode). For a
// locomotive it drives the locomotive meanwhile (speed, direction, F0 to F12), so a changed CV
// shows at once, and keeps the locomotive's CV file; for an accessory decoder it switches the
// chosen turnout's outputs and writes the decoder's CVs, which are stored nowhere.
//
// Started by the main program's key o (main/companions) with the track off, after prog.tmp (an
// empty line 2 counts as none: the program then asks for an address). Owns the dialog
// (POM_Program), the selected CV and value, the locomotive-present and programmed flags and
// Help. Calls the tools' base (booster, H_Wacht in its sending form, the packet builders and
// the two programming-on-the-main packets, the number field, windows), the CV table and texts
// of spxdcc and the CV file module.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/dcc/dcc.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;
constexpr int16_t kBackspace = 8;
constexpr int16_t kPgUp = -73, kPgDn = -81, kF11 = -133, kF1 = -59, kF10 = -68;
constexpr int16_t kShiftF1 = -84, kShiftF2 = -85, kPad5 = -76;
constexpr int16_t kTurnoutMax = 4 * DCC_ACC_DECODER_MAX;

char type_text[4] = "N3 ";
int16_t prog_address = 0;
int16_t loc_present = 0;
int16_t programmed = 0;
int16_t cv_no = 0;
int16_t cv_value = 0;
int16_t Help = 1;

const char kRunning[] = "                       gehele baan actief                         ";

void blank_rows(int from, int to) {
  textbackground(CYAN);
  for (int r = from; r <= to; ++r) ClearLine(static_cast<int16_t>(r), static_cast<int16_t>(r));
}

// A number field that asks again until the typed number lies in lo..hi; Esc gives -1 (Key
// Esc). The field's letters E and B (-101, -98) are no number here.
int16_t ask_number(int16_t x, int16_t y, int16_t def, int16_t lo, int16_t hi) {
  for (;;) {
    int16_t n = Get_Int_XY(x, y, def, 0, "");
    if (Key == kEsc) return -1;
    bool letter = Is_Key(Key, 'E') || Is_Key(Key, 'B');
    if (Key == kEnter && !letter && n >= lo && n <= hi) return n;
    Key = 0;
  }
}

// The choice box under a text: yellow on red, 40 wide, its lines at column 10.
int16_t box(int16_t top, std::initializer_list<const char*> lines) {
  MenuWindow(top, static_cast<int16_t>(lines.size()), 40, YELLOW, RED, "");
  Put_Lines(10, 2, YELLOW, lines);
  return Aftellen();
}

// A branch's start box, three rows under its text's last row: true when Enter starts it.
bool start_chosen(int16_t last, const char* esc_line) {
  return box(static_cast<int16_t>(last + 4),
             {"Enter : start programmeren  ", esc_line, "        maak een keuze      "}) == kEnter;
}

void running_text() {
  std::strcpy(tekst, kRunning);
  std::strcpy(Kopstr, kRunning);
  LKopstr[0] = 0;
}

// ---- the closing step of either screen ----

// The booster off, then the CV file kept when a CV of the locomotive was programmed.
void closing_step() {
  B_offline();
  if (programmed && loc_present) {
    Save_Cv_Box();
    Aftellen();
  }
}

// ---- the accessory screen ----

// The turnout number on its position's colour (black while the coil is set), then the position
// nine wide; the caller writes on after it.
void show_turnout() {
  textbackground(wis.position ? GREEN : RED);
  textcolor(wis.coil_on ? BLACK : WHITE);
  gotoxy(20, 3);
  cprintf(" %d ", wis.address);
  textbackground(CYAN);
  textcolor(wis.position ? LIGHTGREEN : RED);
  gotoxy(25, 3);
  cputs(wis.position ? "Recht    " : "Afbuigend");
}

void accessory_keys() {
  textbackground(CYAN);
  Put_Lines(
      15, 12, BLUE,
      {"     0t/m9 Enter : geef het wisselnummer ", "   C 0t/m9 Enter : CV-nummer                 ",
       "   W 0t/m9 Enter : CV-waarde        ", "       Backspace : verander stand            ",
       "      Spatiebalk : (de)activeer wissel       ",
       "             Esc : stop                      "});
}

// The turnout number (the key that called it, a digit, is its first), its decoder and pair.
void ask_turnout() {
  textbackground(CYAN);
  Put_Text(15, 12, BLUE, "      0t/m9 Enter : geef het wisselnummer ");
  int16_t n = ask_number(28, 3, 3, 1, kTurnoutMax);
  wis.address = n < 0 ? 3 : n;  // Esc: the field's default
  wis.position = 1;
  wis.coil_on = 0;
  wis.kind = 0;
  int16_t decoder = static_cast<int16_t>((wis.address - 1) / 4 + 1);
  int16_t pair = static_cast<int16_t>((wis.address - 1) % 4);
  textbackground(CYAN);
  textcolor(BLUE);
  gotoxy(27, 3);
  cprintf("   %d", wis.address);
  Put_Text(55, 3, BLUE, wis.type);
  Put_Text(40, 4, BLUE, "decoderadres");
  Put_Text(10, 3, BLUE, "   stand               ");
  gotoxy(55, 4);
  cprintf("%d - %d", decoder, pair);
  show_turnout();
  Put_Text(9, 6, BLUE, "CV-nummer           CV-waarde");
  accessory_keys();
}

void value_entry(int16_t x, int16_t shown_x, int16_t def) {
  int16_t v = ask_number(x, 6, def, 0, 255);
  if (v < 0) return;  // Esc: Key says so, nothing is programmed
  cv_value = v;
  textbackground(CYAN);
  textcolor(RED);
  gotoxy(shown_x, 6);
  cprintf("  %d  ", cv_value);
}

void accessory_screen() {
  MenuWindow(3, 20, 70, BLUE, CYAN, " DCC-wisseldecoder Program On Main (POM) ");
  LoopLicht();
  MenuLine(10);
  Put_Text(15, 3, BLUE, "wisselnummer");
  Put_Text(48, 3, BLUE, "type   ");
  std::strcpy(wis.type, "NA ");
  Put_Text(55, 3, BLUE, wis.type);
  cv_no = cv_value = 0;
  Key = 0;
  ask_turnout();
  B_Init("NA ");
  B_online();
  for (;;) {
    for (int i = 0; i < 19 && !kbhit(); ++i) DCC_Idle();
    if (kbhit()) {
      Key = Read_Key();
      if (Key == kEsc) break;
      if (Key >= '0' && Key <= '9') {
        textbackground(CYAN);
        Put_Text(12, 3, BLUE, "   wisselnummer");
        Put_Text(48, 3, BLUE, "type         ");
        Put_Text(55, 3, BLUE, "NA        ");
        gotoxy(55, 4);
        cprintf("%10s", "");
        blank_rows(14, 18);
        ask_turnout();
      } else if (Is_Key(Key, 'C')) {
        cv_no = cv_value = 0;
        Key = '0';
        blank_rows(12, 12);
        Put_Text(15, 13, BLUE, "      0t/m9 Enter : CV-nummer                 ");
        blank_rows(14, 18);
        int16_t n = ask_number(20, 6, 0, 0, XCH_CV_MAX);
        cv_no = n < 0 ? 0 : n;
        textbackground(CYAN);
        textcolor(RED);
        gotoxy(18, 6);
        cprintf("  %d  ", cv_no);
        if (cv_no != 0) {
          Key = 0;
          value_entry(40, 38, 0);
        }
      } else if (Is_Key(Key, 'W') && cv_no != 0) {
        blank_rows(12, 13);
        Put_Text(15, 14, BLUE, "   0t/m9 Enter : CV-waarde        ");
        blank_rows(15, 18);
        Key = 0;
        value_entry(40, 38, 0);
      } else if (Key == kBackspace || Key == ' ') {
        if (Key == kBackspace) {
          wis.position = static_cast<int16_t>(!wis.position);
          wis.coil_on = 1;
        } else {
          wis.coil_on = static_cast<int16_t>(!wis.coil_on);
        }
        show_turnout();
        gotoxy(wis.position ? 30 : 34, 3);
        cputs(wis.coil_on ? " - SET     " : " - RESET   ");
        call_nmra('W');
        Key = 0;
      }
      accessory_keys();
      if (Key == kEnter && cv_no != 0)
        NMRA_Accessory_CVAI(wis.address, wis.coil_on, cv_no, cv_value);
    }
    LoopLicht();
  }
  Key = 0;
  closing_step();
}

void accessory_branch() {
  MenuWindow(3, 20, 70, BLUE, CYAN, " DCC-wisseldecoder Program On Main (POM) ");
  Put_Text(8, 5, BLUE, "Met behulp van de Backspace toets wordt de geselecteerde");
  Put_Text(8, 6, BLUE, "wissel beurtelings recht / afbuigend geactiveerd.");
  Put_Text(8, 8, BLUE, "Pas op! Het wissel blijft bekrachtigd (Set) tot de Spatie-");
  Put_Text(8, 9, BLUE, "balk wordt ingedrukt (Reset). ");
  Put_Text(8, 10, BLUE, "D.m.v. meerdere keren Spatiebalk achter elkaar kan tussen ");
  Put_Text(8, 11, BLUE, "Set en Reset worden gewisseld.");
  Put_Text(8, 13, BLUE, "Programmeer acties worden gemarkeerd met een piepje.");
  if (!start_chosen(static_cast<int16_t>(W_top + 13 - 1), "  Esc : hoofdmenu   ")) return;
  accessory_screen();
}

// ---- the locomotive screen ----

void Loc_Help(int16_t cv) {
  static const char* const kHelp[7] = {
      "         any key : programmeer commando's  ", "               + : snelheid stapje hoger   ",
      "               - : snelheid stapje lager   ", "R of numKeyPad 5 : richting                ",
      "             F11 : functie F0              ", "      F1 t/m F10 : functie F1 t/m F10      ",
      " Shift F1 t/m F2 : functie F11 / F12       "};
  static const char* const kCommands[7] = {
      "          H(elp) : locomotief commando's   ", "   C 0t/m9 Enter : CV nummer               ",
      "   W 0t/m9 Enter : CV waarde               ", "            PgUp : programmeer CV waarde +1",
      "            PgDn : programmeer CV waarde -1", "           Enter : programmeer CV[%d]      ",
      "             Esc : hoofmenu                "};
  textbackground(CYAN);
  textcolor(BLUE);
  for (int i = 0; i < 7; ++i) {
    gotoxy(15, 12 + i);
    if (Help == 1)
      cputs(kHelp[i]);
    else
      cprintf(kCommands[i], cv);
  }
}

void show_drive() {
  textbackground(CYAN);
  textcolor(RED);
  gotoxy(29, 4);
  putch(loc.dir == -1 ? '-' : ' ');
  cprintf("%d   ", loc.speed == 0 ? 0 : loc.speed - 1);
  for (int f = 0; f <= 12; ++f) putch(loc.F[f] ? '0' + f % 10 : '.');
}

// Switches function f (0..12) and raises its group's send flag when it goes on.
void toggle_function(int f) {
  loc.F[f] = static_cast<int16_t>(!loc.F[f]);
  if (loc.F[f]) loc.send_group[f == 0 ? 0 : f <= 4 ? 1 : f <= 8 ? 2 : 3] = 1;
  LokProg = 0;
}

void program_loc_cv() {
  sound(1000);
  textbackground(CYAN);
  textcolor(BLUE);
  gotoxy(15, 17);
  cprintf("           Enter : programmeer CV[%d] ", cv_no);
  textcolor(RED);
  gotoxy(48, 5);
  cprintf("  %d  ", CVs[cv_no]);
  if (comp_nmra_CVAI_Lok(cv_no, CVs[cv_no]) == NMRA_OK) programmed = 1;
  for (const Send_Slot& s : loc.slot) {
    if (s.tag != 'N') continue;
    int n = s.length < 0 ? -s.length : s.length;
    for (int i = 0; i < n && i < SLOT_DATA; ++i) B_putch(s.data[i]);
    ClockS88(2.0f);
  }
  nosound();
}

// The value of the selected CV, from its table entry; Esc leaves entry and decoder as they were.
void loc_value_entry() {
  blank_rows(12, 13);
  Put_Text(15, 14, BLUE, "     0t/m9 Enter : CV waarde");
  blank_rows(15, 18);
  Key = 0;
  int16_t v = ask_number(50, 5, CVs[cv_no] < 0 ? 0 : CVs[cv_no], 0, 255);
  Help = 0;
  if (v < 0) {
    Loc_Help(cv_no);
    return;
  }
  textbackground(CYAN);
  textcolor(RED);
  gotoxy(48, 5);
  cprintf("  %d  ", v);
  CVs[cv_no] = v;
  Key = kEnter;
  Loc_Help(cv_no);
}

void loc_key(int16_t k) {
  int16_t top = loc.type[1] == 'B' ? 15 : 28;  // 14 steps: step 15 is the top
  if (Is_Key(k, 'H')) {
    Help = static_cast<int16_t>(!Help);
    Loc_Help(cv_no);
  } else if (Is_Key(k, 'C')) {
    blank_rows(12, 12);
    Put_Text(15, 13, BLUE, "     0t/m9 Enter : CV nummer          ");
    blank_rows(14, 18);
    Help = 1;
    cv_no = cv_value = 0;
    Key = 0;
    int16_t n = ask_number(30, 5, 0, 0, XCH_CV_MAX);
    cv_no = n < 0 ? 0 : n;
    textbackground(CYAN);
    textcolor(RED);
    gotoxy(28, 5);
    cprintf("  %d  ", cv_no);
    Put_Text(15, 13, BLUE, "   C 0t/m9 Enter : CV nummer          ");
    if (cv_no != 0) loc_value_entry();
  } else if (Is_Key(k, 'W') && cv_no != 0) {
    loc_value_entry();
  } else if (k == kPgUp && cv_no != 0) {
    if (CVs[cv_no] < 255) {
      ++CVs[cv_no];
      Key = kEnter;
    }
  } else if (k == kPgDn && cv_no != 0) {
    if (CVs[cv_no] > 0) {
      --CVs[cv_no];
      Key = kEnter;
    }
  } else if (k == kF11) {
    toggle_function(0);
  } else if (k <= kF1 && k >= kF10) {
    toggle_function(-k - 58);
  } else if (k == kShiftF1 || k == kShiftF2) {
    toggle_function(k == kShiftF1 ? 11 : 12);
  } else if (k == '+') {
    if (loc.speed < top) {
      loc.speed = static_cast<int16_t>(loc.speed == 0 ? 2 : loc.speed + 1);
      LokProg = 0;
    }
  } else if (k == '-') {
    if (loc.speed > 0) {
      loc.speed = static_cast<int16_t>(loc.speed == 2 ? 0 : loc.speed - 1);
      LokProg = 0;
    }
  } else if (Is_Key(k, 'R') || k == kPad5) {
    loc.dir = static_cast<int16_t>(-loc.dir);
    LokProg = 0;
  }
}

void loc_screen() {
  MenuWindow(3, 20, 70, BLUE, CYAN, " DCC-locdecoder Program On Main (POM) ");
  MenuLine(11);
  Put_Text(15, 3, YELLOW, "decoderadres             type");
  int16_t hi = type_text[1] == '3' ? DCC_LONG_MAX : DCC_SHORT_MAX;
  int16_t address = prog_address;
  if (address < 1 || address > hi) {
    Put_Text(15, 13, BLUE, "     0t/m9 Enter : geef het decoderadres  ");
    Put_Text(15, 14, BLUE, "             Esc : stop");
    Key = 0;
    address = ask_number(28, 3, 3, 1, hi);
    blank_rows(13, 14);
    if (address < 0) return;
  }
  cv_no = 0;
  std::memset(&loc, 0, sizeof loc);
  loc.type[0] = type_text[0];
  loc.type[1] = type_text[1];
  loc.type[2] = ' ';
  loc.address = address;
  loc.speed = 0;
  loc.dir = 1;
  textbackground(CYAN);
  Put_Text(6, 4, BLUE, "snelheid / Functie(s)   ");
  Put_Text(8, 5, BLUE, " te programmeren CV         met waarde");
  textcolor(WHITE);
  gotoxy(27, 3);
  cprintf("   %d   ", address);
  gotoxy(47, 3);
  cprintf("%c%c%s", loc.type[0], loc.type[1], Bplus ? "+" : "");
  textcolor(RED);
  gotoxy(30, 4);
  cprintf("%d   ", 0);
  for (int f = 0; f <= 12; ++f) putch('.');
  call_nmra('L');
  textbackground(CYAN);
  Put_Text(15, 12, BLUE, "          H(elp) : locomotiefcommando's  ");
  Put_Text(15, 13, BLUE, "   C 0t/m9 Enter : CV nummer             ");

  LokProg = 1;
  B_Init("N1 ");
  B_online();
  for (;;) {
    H_Wacht(100);
    if (kbhit()) {
      int16_t k = Read_Scan_Key();
      Key = k;
      if (Help == 1) {
        Help = 0;
        Loc_Help(cv_no);
      }
      if (k == kEsc) break;
      loc_key(k);
      if (Key == kEnter && cv_no != 0) program_loc_cv();
      if (LokProg == 0) {
        LokProg = 1;
        show_drive();
        call_nmra('L');
      }
    }
    LoopLicht();
  }
  LokProg = 0;
  closing_step();
}

void loc_branch() {
  MenuWindow(3, 20, 70, BLUE, CYAN, " DCC-locdecoder Program On Main (POM) ");
  int row = 3;
  if (loc_present) {
    Cv_File_Intro(6);
    row = 9;
  }
  row = Put_Lines(6, row, BLUE,
                  {"Met behulp van het toetsenboard kan, tijdens het programmeren,",
                   "de snelheid, richting en functies van de loc worden verand-",
                   "derd. Zo worden de effecten van cv-veranderen direct merkbaar.", "",
                   "Programmeer acties worden gemarkeerd met een piepje."});
  if (!start_chosen(static_cast<int16_t>(W_top + row - 2), "  Esc : hoofdmenu         ")) return;
  loc_screen();
}

// ---- the main menu ----

void POM_Program() {
  Booster_From_Spec();
  CV_file[0] = 0;
  if (extract_Naam()) {
    std::snprintf(type_text, sizeof type_text, "%s", ProgTmp.type);
    prog_address = ProgTmp.address;
    Bplus = type_text[2] == '+';
    loc_present = 1;
  } else {
    window(1, 1, 80, 25);
    textbackground(BLACK);
    clrscr();
    std::strcpy(type_text, "N3 ");
    prog_address = 0;
    loc_present = 0;
  }
  CV_Clear(CVs);
  if (CV_file[0]) CV_Read(CV_file, CVs, nullptr);
  if (loc_present) {
    window(1, 1, 80, 25);
    textbackground(BLACK);
    gotoxy(1, 25);
    clreol();
  }

  for (;;) {
    MenuWindow(3, 20, 70, BLUE, CYAN, " Program On Main  (POM) ");
    int row = 2;
    row =
        Put_Lines(6, row, BLUE,
                  {"Programmeren van DCC locomotief- en wisseldecoders waarvan ",
                   "de locomotief zich op een willekeurige positie op de baan ",
                   "bevind of waarvan de wisseldecoder direct op de (hoofd)baan",
                   "is aangesloten. ", "Betreffende decoders dienen uiteraard POM te ondersteunen.",
                   "", "Indien nummerieke waarden worden gevraagd dienen deze beves-",
                   "tigd te worden met Enter. Een CV-nummer wordt intoetst d.m.v.",
                   "C gevolgd door het nummer, hierna kan direct de te program-",
                   "meren cv-waarde worden ingetoest. Een andere / nieuwe CV- ",
                   "waarde wordt ingetoetst door W gevolgd door de cv-waarde.",
                   "Getoonde DCC commando's zijn exclusief preamble en errorbyte."});
    textcolor(BLUE);
    gotoxy(15, 15);
    Signal_Line("methode");
    MenuWindow(18, 4, 40, YELLOW, RED, "");
    Put_Text(10, 2, YELLOW, "  L : locomotiefdecoders");
    Put_Text(10, 3, YELLOW, "  W : wisseldecoders");
    Put_Text(10, 4, YELLOW, "Esc : stop");
    Put_Text(10, 5, YELLOW, "      maak een keuze ");
    int16_t k;
    do k = Aftellen();
    while (k != 0 && k != kEsc && !Is_Key(k, 'L') && !Is_Key(k, 'W'));
    if (k == 0 || k == kEsc) return;
    running_text();
    if (Is_Key(k, 'L'))
      loc_branch();
    else
      accessory_branch();
  }
}

}  // namespace

int main() {
  Tool_Start(TOOL_POM);
  POM_Program();
  Dcc_End();
}
