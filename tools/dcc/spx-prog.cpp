// SPX-PROG: programs the DCC decoder on the programming track in direct mode. With an
// acknowledge circuit each CV is read first and shown; the user types a new value (or sets it
// bit by bit), which is written and verified. E sets the extended address in CV17/CV18 with
// the matching CV29 bits, a new short address in CV 1 checks CV29 the other way round, and an
// address change is offered to the main program in chd-locs.tmp. Started after the locomotive
// editor left newprog.tmp, it programs that list unattended. The values go into the
// locomotive's CV file.
//
// Started by the main program's keys p and l (main/companions) with the track off. Owns the
// program's dialog and its state (DBF_file, Prog_file, melding, the prog.tmp flag and the old
// address). Calls the tools' base (booster, service-mode engine, number field, log window), the
// CV table and texts of spxdcc and the exchange and CV file modules of spxshared.
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "tools/dcc/dcc.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;
constexpr int16_t kAuto = -98;  // the field's B, and the unattended list
constexpr int kListMax = 1024;

char DBF_file[XCH_NAME];
char Prog_file[XCH_NAME];  // "newprog.tmp" in automatic mode, else empty
int16_t prog_read = 0;     // prog.tmp named a locomotive
int16_t old_address = 0;   // its address, the database's record
char melding[80];          // logged at the next round of the programming screen

NewProg_Line list[kListMax];
int list_count = 0;

const char kTitle[] = " DCC-locomotief decoders programmeren ";

// A line of a file that is skipped: said in the log at the next round.
void report(const char* text) { std::snprintf(melding, sizeof melding, "%.64s", text); }

// Waits for one key as the number field does (idle packets and the running light).
int16_t wait_key() {
  while (!kbhit()) Field_Idle();
  Key = Read_Key();
  return Key;
}

// ---- the screens before programming ----

bool start_screen() {
  MenuWindow(4, 18, 70, BLUE, CYAN, kTitle);
  Cv_File_Intro(7);
  textcolor(BLUE);
  gotoxy(15, 9);
  Signal_Line("methode");
  textbackground(RED);
  Put_Text(15, 11, YELLOW, "      Enter : start programeren        ");
  Put_Text(15, 12, YELLOW, "        Esc : uitlezen  afbreken       ");
  int16_t k = Aftellen();
  return k != 0 && k != kEsc;
}

bool warning_screen() {
  MenuWindow(4, 18, 70, BLUE, CYAN, kTitle);
  int row = 3;
  if (ACK) {
    row = Put_Lines(
        10, row, BLUE,
        {"Een ACK-schakeling is actief d.w.z. dat voor het",
         "programmeren de huidige waarde eerst worden uit-",
         "gelezen en getoond waarna deze (eventueel) opnieuw", "geprogrammeerd kan worden."});
    ++row;
  }
  row = Put_Lines(10, row, BLUE,
                  {"Pas op bij het programmeren van DCC decoders! Bij het",
                   "ontbreken van de speciale maatregelen t.b.v. een ",
                   "programmeerspoor (o.a. afschakelen hoofdbaan) worden",
                   "alle DCC decoders op de baan geprogrammeerd."});
  ++row;
  textbackground(RED);
  Put_Text(10, row++, YELLOW, "   Druk op een toets om het programmeren te starten   ");
  Put_Text(10, row, YELLOW, "   Onderbreken programmeren d.m.v. de Esc toets       ");
  int16_t k = Aftellen();
  return k != 0 && k != kEsc;
}

// newprog.tmp asked for a CV file that is no plain CV-file name: nothing is programmed.
void refused_screen() {
  MenuWindow(4, 18, 70, BLUE, CYAN, kTitle);
  Put_Text(5, 4, RED, melding);
  Put_Text(10, 6, BLUE, "De eerste regel van newprog.tmp noemt geen CV-bestand.");
  Put_Text(10, 7, BLUE, "Er is niets geprogrammeerd.");
  melding[0] = 0;
  Aftellen();
}

// ---- the address offer ----

void Change_Adres(int16_t old_adr, int16_t new_adr, const char* type) {
  Key = 0;
  PRG_off();
  ClearLine(3, 4);
  if (melding[0]) {
    Log_Entry(38, "%s", melding);
    Log_End();
    melding[0] = 0;
  }
  textbackground(CYAN);
  textcolor(BLUE);
  gotoxy(10, 3);
  cprintf("Indien het net geprogrammeerde adres (%d) in de", new_adr);
  gotoxy(10, 4);
  cprintf("plaats moet komen van een adres (%d) in %s", old_adr, DBF_file);
  Put_Text(10, 5, BLUE, "geef dan een Enter, Esc betekent geen verandering.");
  Put_Text(23, 5, YELLOW, "Enter");
  Put_Text(30, 5, YELLOW, "Esc");
  if (wait_key() == kEnter) {
    Chd_Line l{};
    l.op = '+';
    l.key = old_adr;
    std::snprintf(l.type, sizeof l.type, "%s", type);
    l.address = new_adr;
    if (Write_ChdLocs(&l, 1) == 0)
      Log_Entry(38, "Verander adres %d naar %d ", old_adr, new_adr);
    else
      Log_Entry(38, "chd-locs.tmp niet geschreven");
    Log_End();
  }
  PRG_on();
}

// ---- one CV ----

// The CV read into the table when the decoder confirms it (a read error leaves the entry).
bool read_into_table(int16_t cv) {
  if (!ACK) return false;
  int16_t v = Lees_CV(cv);
  if (Lees_Oke) CVs[cv] = v;
  return Lees_Oke != 0;
}

int16_t known(int16_t cv) { return CVs[cv] < 0 ? 0 : CVs[cv]; }

// The bit editor from value: the arrows choose and set bits, Enter or Esc ends (left in Key).
int16_t bit_editor(int16_t value) {
  textbackground(CYAN);
  textcolor(BLUE);
  gotoxy(6, 6);
  cprintf("%c %c : selecteer bit   %c %c : set reset bit   Enter : programmeer", 27, 26, 24, 25);
  int p = 0;
  for (;;) {
    textcolor(WHITE);
    textbackground(BLUE);
    gotoxy(45, 4);
    prtbyte(value, 8);
    textcolor(YELLOW);
    textbackground(CYAN);
    gotoxy(54, 4);
    cprintf("%4d", value);
    textcolor(BLUE);
    textbackground(WHITE);
    gotoxy(52 - p, 4);
    if (value & 1 << p)
      cprintf("%d", p);
    else
      putch('.');
    if (!kbhit()) {
      H_Wacht(10);
      continue;
    }
    int c = getch();
    if (c == kEnter || c == kEsc) {
      Key = static_cast<int16_t>(c);
      break;
    }
    if (c != 0) continue;
    switch (getch()) {
      case 'K':  // left: the next higher bit
        if (p < 7) ++p;
        break;
      case 'M':  // right: the next lower
        if (p > 0) --p;
        break;
      case 'H': value = static_cast<int16_t>(value | 1 << p); break;
      case 'P': value = static_cast<int16_t>(value & ~(1 << p)); break;
      default: break;
    }
  }
  ClearLine(6, 6);
  return value;
}

// After a new short address in CV 1: the CV29 bits of a short address and 28 steps, then the
// offer to the main program.
void cv29_after_cv1(int16_t address) {
  read_into_table(29);
  int16_t cv29 = known(29);
  textbackground(CYAN);
  if (cv29 & 32) {
    textcolor(BLUE);
    gotoxy(10, 5);
    cprintf("Reset CV29 bit 5 tbv Basisadres ?  J/N   %d", cv29);
    Key = 0;
    wait_key();
    if (Is_Key(Key, 'J')) {
      cv29 = static_cast<int16_t>(cv29 & ~32);
      Program_CV(29, cv29);
      CVs[29] = cv29;
    }
  } else {
    std::snprintf(melding, sizeof melding, "Bit 5 Oke");
  }
  if (!(cv29 & 2)) {
    textbackground(CYAN);
    Put_Text(10, 6, BLUE, "Set CV29 bit 1 tbv 28 sp.steps ?  J/N ");
    Key = 0;
    wait_key();
    if (Is_Key(Key, 'J')) {
      cv29 = static_cast<int16_t>(cv29 | 2);
      Program_CV(29, cv29);
      CVs[29] = cv29;
    }
  } else {
    size_t n = std::strlen(melding);
    std::snprintf(melding + n, sizeof melding - n, "%sBit 1 Oke", n ? " / " : "");
  }
  if (address >= 1 && address <= 127) Change_Adres(old_address, address, "N1");
}

void one_cv(int16_t cv) {
  textbackground(CYAN);
  Put_Text(10, 3, YELLOW, "CV-nummer                                   ");
  textcolor(WHITE);
  cprintf("%4d ", cv);
  bool read = read_into_table(cv);
  int16_t entry = CVs[cv];

  char info[80] = "";
  const char* hint = "";
  if (entry != -1) {
    if (read)
      std::snprintf(info, sizeof info, "Uitgelezen CV-waarde wordt getoond, nieuwe");
    else
      std::snprintf(info, sizeof info, "CV-waarden uit '%s' wordt getoond, nieuwe", CV_file);
    hint = "waarde d.m.v. ";
  }
  textbackground(CYAN);
  if (info[0]) Put_Text(10, 5, BLUE, info);
  if (cv == 1 && CVs[29] >= 0) {
    textcolor(BLUE);
    gotoxy(10, 6);
    cprintf("CV29 heeft waarde %d / %02X(h) / ", CVs[29], CVs[29]);
    prtbyte(CVs[29], 8);
  }
  Put_Text(10, 4, YELLOW, "Geef cv-waarde ");
  textcolor(BLUE);
  gotoxy(10, 6);
  cprintf("%s0t/m9 Enter of B-toets voor binaire input", hint);

  int16_t value = 0;
  for (;;) {
    value = Get_Int_XY(55, 4, entry < 0 ? 0 : entry, 0, "");
    if (Is_Key(Key, 'B')) {
      ClearLine(5, 6);
      value = bit_editor(entry < 0 ? 0 : entry);
      break;
    }
    if (Key == kEsc || (Key == kEnter && value >= 0 && value <= 255)) break;
    // a value the decoder cannot hold is asked again
    ClearLine(6, 6);
    textcolor(BLUE);
    gotoxy(10, 6);
    if (Is_Key(Key, 'E'))
      cputs("E is geen waarde: 0t/m255 Enter of B-toets");
    else
      cprintf("%d is geen waarde: 0t/m255 Enter of B-toets", value);
    Key = 0;
  }
  ClearLine(5, 6);
  if (Key != kEnter) return;  // Esc: the entry stays as it was
  CVs[cv] = value;
  Program_CV(cv, value);
  if (cv == 1 && prog_read) cv29_after_cv1(value);
}

// ---- the extended address ----

// false when the entry was left with Esc.
bool extended_address() {
  read_into_table(17);
  read_into_table(18);
  read_into_table(29);
  int16_t cv29 = known(29);
  int16_t address = static_cast<int16_t>(known(17) % 64 * 256 + known(18) % 256);
  while (kbhit()) (void)Read_Key();

  textbackground(CYAN);
  Put_Text(10, 3, YELLOW, "Geef het 'Extended Address'");
  bool shown = true;
  textcolor(BLUE);
  gotoxy(10, 4);
  if (ACK)
    cputs("Waarde berekend uit uitgelezen CV17 / CV18");
  else if (cv29 != 0)
    cprintf("Waarde berekend uit CV17 / CV18 van '%s'", CV_file);
  else
    shown = false;
  if (shown) {
    gotoxy(10, 5);
    cprintf("CV29 heeft waarde %d = %02X(hex) = ", cv29, cv29);
    prtbyte(cv29, 8);
  }

  char prompt[80] = "0t/m9 : adres     Enter : programmeren     Esc : afbreken";
  Key = 0;
  for (;;) {
    address = Get_Int_XY(55, 3, address, 6, prompt);
    if (Key == kEsc) return false;
    if (Key == kEnter && address >= 1 && address <= XCH_ADDRESS_MAX) break;
    // an address no decoder takes is asked again, the prompt row says why
    if (Is_Key(Key, 'E') || Is_Key(Key, 'B')) address = 0;
    std::snprintf(prompt, sizeof prompt, "%d is geen adres: 1 t/m %d     Esc : afbreken", address,
                  XCH_ADDRESS_MAX);
    Key = 0;
  }
  ClearLine(6, 6);
  CVs[17] = static_cast<int16_t>(address / 256 + 192);
  CVs[18] = static_cast<int16_t>(address % 256);
  Program_CV(17, CVs[17]);
  Program_CV(18, CVs[18]);

  char missing[80] = "";
  if (!(cv29 & 32)) std::strcat(missing, "E.Addr.(bit5) ");
  if (!(cv29 & 2)) std::strcat(missing, missing[0] ? "en 28 Sp.St.(bit1) " : "28 Sp.St.(bit1) ");
  if (missing[0]) {
    std::strcat(missing, "in CV29 setten");
    textbackground(CYAN);
    Put_Text(10, 6, BLUE, missing);
    if (Get_JN_XY(60, 6, 0, "") == 74) {
      cv29 = static_cast<int16_t>(cv29 | 32 | 2);
      Program_CV(29, cv29);
      CVs[29] = cv29;
    }
  }
  if (prog_read) Change_Adres(old_address, address, "N3");
  return true;
}

// ---- the list ----

void program_line(int16_t cv, int16_t value) {
  Program_CV(cv, value);
  CVs[cv] = value;
  if (ACKcnt > 6)
    for (int i = 0; i < 29; ++i) H_Wacht(100);
}

bool esc_waiting() { return kbhit() && Read_Key() == kEsc; }

// The unattended list of newprog.tmp, or (B at the CV prompt) every CV of the CV file as it is
// on disk but the read-only CVs 7 and 8.
void auto_program() {
  textbackground(CYAN);
  textcolor(BLUE);
  gotoxy(10, 3);
  cprintf("%42s", "");
  char header[80];
  if (Prog_file[0])
    std::snprintf(header, sizeof header, " decoder automatisch programmeren ");
  else
    std::snprintf(header, sizeof header, " CV's uit '%s' programmeren ", CV_file);
  gotoxy(35 - static_cast<int>(std::strlen(header)) / 2, 7);
  cputs(header);

  if (Prog_file[0]) {
    for (int i = 0; i < list_count && !esc_waiting(); ++i)
      if (list[i].value >= 0) program_line(list[i].cv, list[i].value);
  } else {
    static int16_t file[CV_TABLE];
    CV_Clear(file);
    CV_Read(CV_file, file, report);
    for (int16_t cv = 1; cv <= XCH_CV_MAX && !esc_waiting(); ++cv)
      if (file[cv] >= 0 && cv != 7 && cv != 8) program_line(cv, file[cv]);
  }
  Log_Entry(2, "\ndecoder geprogrammeerd");
  Log_End();
}

// ---- the programming screen ----

int16_t ask_cv() {
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "0t/m255:#CV   E:Ext.Addr  Esc:stoppen  B(estand):%s",
                CV_file);
  for (;;) {
    int16_t n = Get_Int_XY(55, 3, 0, 6, prompt);
    if (Is_Key(Key, 'E') || Is_Key(Key, 'B') || (n >= 0 && n <= XCH_CV_MAX)) return n;
    std::snprintf(prompt, sizeof prompt, "%d is geen CV: 1 t/m %d   E:Ext.Addr  Esc:stoppen", n,
                  XCH_CV_MAX);
    Key = 0;
  }
}

void programming_screen() {
  PRG_on();
  Key = 0;
  MenuWindow(4, 18, 70, BLUE, CYAN, " DCC-locomotief decoder programmeren ");
  MenuLine(7);
  std::strcpy(tekst, ACK ? "             Programmeerspoor & ACK-detectie actief               "
                         : "           Programmeerspoor actief (geen ACK-detectie)            ");
  li = 0;
  for (;;) {
    if (melding[0]) {
      Log_Entry(2, "\n%s", melding);
      Log_End();
      melding[0] = 0;
    }
    ClearLine(4, 4);
    textbackground(CYAN);
    Put_Text(10, 3, YELLOW, "CV-nummer of E tbv 'Extended Address'             ");
    gotoxy(10, 5);
    cprintf("%50s", "");
    int16_t n = Prog_file[0] ? kAuto : ask_cv();
    bool auto_key = Prog_file[0] || Is_Key(Key, 'B');
    bool ext_key = Is_Key(Key, 'E');
    if (n == 0) break;
    Key = 0;
    if (auto_key) {
      auto_program();
      break;
    }
    bool wait = true;
    if (ext_key)
      wait = extended_address();
    else
      one_cv(n);
    if (wait) {
      H_Wacht(100);
      if (kbhit()) break;
    }
    Key = 0;
  }
  textbackground(CYAN);
  gotoxy(3, 19);
  cprintf("%66s", "");
  PRG_off();
  if (CV_file[0]) Save_Cv_Box();
  textcolor(YELLOW);
  textbackground(RED);
  gotoxy(17, 18);
  cputs("     Enter : terug naar hoofdmenu     ");
  Aftellen();
}

void DCC_Program() {
  Booster_From_Spec();
  prog_read = extract_Naam();
  if (prog_read) {
    std::snprintf(DBF_file, sizeof DBF_file, "%s", ProgTmp.dbf);
    old_address = ProgTmp.address;
    Bplus = ProgTmp.type[2] == '+';
  } else {
    std::strcpy(CV_file, "cv.dcc");
    if (Test_File("newprog.tmp")) std::strcpy(Prog_file, "newprog.tmp");
  }

  CV_Clear(CVs);
  if (Prog_file[0]) {
    char name[XCH_NAME];
    list_count = Read_NewProg(name, list, kListMax, report);
    if (!name[0]) {
      refused_screen();
      return;
    }
    std::strcpy(CV_file, name);
  }
  CV_Read(CV_file, CVs, report);
  ACK_Circuit();
  if (prog_read) {
    window(1, 1, 80, 25);
    textbackground(BLACK);
    gotoxy(1, 25);
    clreol();
  }

  bool direct = Test_File("newprog.tmp") != 0;
  if (!direct && prog_read && !start_screen()) return;
  for (;;) {
    if (!direct && !warning_screen()) return;
    direct = false;
    programming_screen();
    if (Prog_file[0]) return;
  }
}

}  // namespace

int main() {
  Tool_Start(TOOL_PROG);
  DCC_Program();
  Dcc_End();
}
