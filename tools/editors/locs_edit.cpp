// SPX-LOCS's rows, screen and keys: loading locs.tmp, the list and its detail pane, the list
// and edit modes, the address, name and second-decoder editors, insert and remove.
//
// Owns LOC, loc, loc_Max, n_Loc, loc_W, loc_Top, Loc_Pos, the database name and protocol line
// of locs.tmp and the mode flags. Called by main() (spx-locs.cpp) through Locs_Main. Calls the
// exchange module's locs.tmp reader, the framed window (spxshared), the tools' number field
// Get_Int_XY in this program's variant and its key reader (spxtools), the editors' keys and
// window helpers (editors.h), the outputs (locs_out.cpp) and the console.
// An extended key is taken as its negative scan code; list mode takes letters as capitals.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/spxtools.h"
#include "tools/editors/editors.h"
#include "tools/editors/locs.h"

namespace spxlocs {

// Rows are packed in 1..loc_Max. A key handler copies the selected row into loc, changes it there
// and writes it back to the same place, so a change made straight in LOC while a handler runs is
// lost when loc is stored.
LocEdit_Record LOC[LOCS_MAX + 1];
LocEdit_Record loc;
int16_t loc_Max = 0;
int16_t n_Loc = 0;
int16_t loc_W = 21;
int16_t loc_Top = 0;
// The extra entry lets code touch position loc_Max + 1 even when the table is full. insert_row
// adds one to each entry it shifts up and remove_row takes one off again, so an insert followed by
// Esc leaves the positions of the other rows as they were.
int16_t Loc_Pos[LOCS_MAX + 2];

namespace {

const char kDatum[] = "26-02-2012";  // this program's release date, in the window's corner

char Dbf[XCH_NAME];     // the database, from locs.tmp's first line
char Prot_Line[32];     // the default protocol, from its second line
int16_t Edit = 0;       // 1 in edit mode
// Tells Esc in edit mode what to do: 1 removes the row altogether, 0 puts its loaded values back.
// end_edit clears it, so a confirmed new row is no longer removed by a later Esc.
int16_t New_Row = 0;    // 1 while the row in edit mode was inserted and is not confirmed
int16_t Ins_Mode = 1;   // the name editor inserts (1) or overwrites (0)
char Melding[XCH_LINE];  // a message on screen line 25, until the next key

// ---- the screen's parts ----

void list_window() { window(W_left + 2, W_top + 1, W_left + 24, W_top + loc_W); }
void help_window() { window(30, W_top + 14, 75, W_top + 20); }

// Text at window column x, row y of the menu window.
void at(int x, int y, int fg, const char* text) {
  Colours(fg, CYAN);
  gotoxy(x, y);
  cputs(text);
}

void blanks(int x, int y, int n) {
  textbackground(CYAN);
  gotoxy(x, y);
  for (int i = 0; i < n; i++) putch(' ');
}

// The area of the address and name editors' help: screen columns 30..75, rows 15..21.
void editor_area() {
  window(30, 15, 75, 21);
  textbackground(CYAN);
  clrscr();
  textcolor(WHITE);
}

int16_t selected() { return static_cast<int16_t>(loc_Top + n_Loc); }

void say(const char* text) {
  std::snprintf(Melding, sizeof Melding, "%s", text);
}

// Leaves the window set to the whole screen, so the caller must choose its own window again before
// it draws. The text is cut at 79 characters to stay clear of the last column of the bottom line.
void show_melding() {
  window(1, 1, 80, 25);
  gotoxy(1, 25);
  textbackground(BLACK);
  clreol();
  if (Melding[0]) {
    Colours(YELLOW, RED);
    cprintf("%.79s", Melding);
  }
}

// ---- kinds ----

// The kind text of the detail pane (32 characters): table 'A' in list mode, 'B' after PgUp or
// PgDn, 'C' for a row just inserted.
const char* kind_text(const char* type, char table) {
  // The second character of the code decides; the first one counts only for F, which both families
  // have. The texts share one width, so a new one fully covers the one it replaces.
  switch (type[1]) {
    case 'O': return "Motorola Oud prot. (14 sp.steps)";
    case 'N': return "Motorola New prot. (14 sp.steps)";
    case 'E':
      return table == 'A'   ? "Motorola Edits Rijtuigdecoder   "
             : table == 'B' ? "Motorola Edits Ruituig decoder  "
                            : "Edits Ruituigdecoder            ";
    case '5':
      return table == 'C' ? "verkeerd type                   " : "Motorola New prot. (27 sp.steps)";
    case 'X':
      return table == 'C' ? "verkeerd type                   " : "MFX (2 adr. 8 func. 14 sp.steps)";
    case 'B': return "DCC baseline (14 sp.steps)      ";
    case '1':
      return table == 'C' ? "DCC (addr: 1-255 : 28 sp.steps) " : "DCC (addr: 1-127 : 28 sp.steps) ";
    case '3': return "DCC (ext.addr. : 28 sp.steps)   ";
    case 'F':
      return type[0] == 'M' ? "Motorola Oud Functie-decoder    "
                            : "DCC Functie-decoder             ";
    case '7':
      if (table == 'B') return ">> type ERROR <<                ";
      break;
    default:
      break;
  }
  return "verkeerd type                   ";
}

// Every packet of these kinds carries a 7-bit address: 1..127. The others take a DCC long
// address.
bool short_address(const char* type) {
  // Of the codes in Select_Decoder's ring only N3 fails this test: all M codes pass on their first
  // letter, NB, N1 and NF on their second.
  return type[0] == 'M' || type[1] == 'B' || type[1] == '1' || type[1] == '2' || type[1] == 'F';
}

const char* range_text(const char* type) {
  return short_address(type) ? "[1-127]                        "
                              : "[128-9999]                     ";
}

// ---- rows ----

void copy_field(char* dst, const char* src, size_t size) {
  std::snprintf(dst, size, "%s", src);
}

// Puts back the edited fields only. The row number and the delete mark stay, so Backspace in list
// mode does not take away a delete mark.
void restore(LocEdit_Record& r) {
  std::memcpy(r.type, r.init_type, sizeof r.type);
  r.adres = r.init_adres;
  r.adres2 = r.init_adres2;
  std::memcpy(r.type2, r.init_type2, sizeof r.type2);
  std::memcpy(r.naam, r.init_naam, sizeof r.naam);
}

// The type a new row starts with: the default protocol's.
const char* new_type() { return Prot_Line[0] == 'D' ? "NB " : "MO "; }

void load_row(const Locs_Line& l) {
  // The count goes up before it is used, so the first line lands in row 1. load must have set
  // loc_Max to 0 and limits the number of lines to LOCS_MAX, which keeps this index inside the
  // table.
  LocEdit_Record& r = LOC[++loc_Max];
  r = LocEdit_Record{};
  r.row = loc_Max;
  Loc_Pos[loc_Max] = l.record;
  copy_field(r.init_type, l.type, sizeof r.init_type);
  r.init_adres = l.address;
  r.init_adres2 = l.second_address;
  // Without a second address the type is blanked, whatever the line held, so coupling_type does
  // not take it for a real second type.
  copy_field(r.init_type2, l.second_address != 0 ? l.second_type : "   ", sizeof r.init_type2);
  copy_field(r.init_naam, l.name, sizeof r.init_naam);
  // Only the init_ fields were filled above; this copies them to the edited ones, so a freshly
  // loaded row compares as unchanged.
  restore(r);
}

// 0 when locs.tmp cannot be opened.
int16_t load() {
  static Locs_Line lines[LOCS_MAX];
  Locs_Head head{};
  loc_Max = 0;
  loc_Top = 0;
  // Cleared before the read, because the reader reports through say and its message must still
  // stand when the first screen is drawn.
  Melding[0] = '\0';
  std::memset(LOC, 0, sizeof LOC);
  std::memset(Loc_Pos, 0, sizeof Loc_Pos);
  int n = Read_LocsTmp(&head, lines, LOCS_MAX, say);
  if (n < 0) return 0;
  copy_field(Dbf, head.dbf, sizeof Dbf);
  // The text is also a switch: new_type looks at its first letter, where D gives new rows NB and
  // anything else gives MO. Changing the wording here can change the type of inserted rows.
  copy_field(Prot_Line, head.motorola ? "Motorola Oud protocol" : "DCC baseline protocol",
             sizeof Prot_Line);
  for (int i = 0; i < n; i++) load_row(lines[i]);
  // On an empty list row 1 is all zero after the memset, so the working record is then empty too.
  loc = LOC[1];
  n_Loc = loc_Max > 0 ? 1 : 0;
  loc_W = static_cast<int16_t>(W_bottom - W_top - 1);
  return 1;
}

// ---- drawing ----

void rule(int row) {
  Colours(BLUE, CYAN);
  gotoxy(26, row);
  for (int x = 26; x <= 74; x++) putch(205);
  putch(185);
}

void show_list() {
  list_window();
  textbackground(WHITE);
  clrscr();
  for (int i = 1; i <= loc_W && loc_Top + i <= loc_Max; i++) {
    LocEdit_Record& r = LOC[loc_Top + i];
    // The mark is worked out anew at each drawing, for the rows in view only. That is enough
    // because edits touch only the selected row, which is in view, and a shifted row takes its
    // mark along.
    r.changed = Row_Changed(r);
    bool sel = i == n_Loc;
    if (sel) Colours(YELLOW, RED);
    else Colours(BLUE, WHITE);
    gotoxy(2, i);
    if (sel && Edit) cputs("      EDIT-mode    ");
    else cprintf(" %s", r.naam);
    cprintf(" %c", r.changed ? 19 : ' ');
    if (r.del) {
      textcolor(sel ? YELLOW : RED);
      gotoxy(16, i);
      cputs(" delete");
    }
  }
  // The scroll marks are written over the end of the last and first lines, so they take the
  // selection's colours when the bar is on that line.
  if (loc_Top + loc_W < loc_Max) {
    if (n_Loc == loc_W) Colours(YELLOW, RED);
    else Colours(BLUE, WHITE);
    gotoxy(19, loc_W);
    cprintf(" %c%c%c", 31, 31, 31);
  }
  if (loc_Top > 0) {
    if (n_Loc == 1) Colours(YELLOW, RED);
    else Colours(BLUE, WHITE);
    gotoxy(19, 1);
    cprintf(" %c%c%c", 30, 30, 30);
  }
}

void show_header() {
  Menu_Whole();
  Colours(BLUE, CYAN);
  gotoxy(27, 3);
  cprintf("     init. bestand : %s", Dbf);
  gotoxy(27, 4);
  cprintf("      default type : %s", Prot_Line);
  rule(5);
  rule(13);
}

void labels(int fg) {
  at(27, 7, fg, "     type ");
  at(27, 8, fg, "    adres ");
  at(27, 9, fg, "     naam ");
}

// The second decoder's and the signal's lines from row 10 on, then blanks up to row 12.
void show_second(const LocEdit_Record& r) {
  // The next free row of the three. A cab car with an ME- second type takes rows 10 and 11, which
  // leaves row 12 for the signal line; without a second decoder row stays 10 and the signal line
  // goes there.
  int row = 10;
  Colours(WHITE, CYAN);
  if (r.adres2 > 0) {
    gotoxy(37, row++);
    if (r.type[1] == 'X') cprintf("- 2de MFX decoder op adres %d   ", r.adres2);
    else cprintf("- extra %s decoder op adres %d      ", r.type2, r.adres2);
  } else if (r.adres2 < 0) {
    gotoxy(37, row++);
    cprintf("- stuurstand %s decoder op adres %d  ", r.type2, -r.adres2);
    if (r.type2[0] == 'M' && r.type2[2] == '-') {
      gotoxy(37, row++);
      cputs("- slave decoder op 38k4 baud");
    }
  } else {
    blanks(37, 10, 36);
  }
  const char* signal = nullptr;
  if (r.type[0] == 'N' && r.type[2] == '+') signal = "DCC-signaal op 19.200 baud";
  else if (r.type[0] == 'M' && r.type[2] == '-') signal = "MOT-W-signaal op 38k4 baud";
  if (signal) at(37, row++, WHITE, signal);
  for (; row <= 12; row++) blanks(37, row, 32);
}

void show_detail() {
  Menu_Whole();
  labels(Edit ? RED : YELLOW);
  // In edit mode only the labels and the address range are redrawn. The values stay on the screen
  // as list mode or the editing code last drew them, so a step that changes a field must draw it
  // itself.
  if (Edit) {
    at(42, 8, BLUE, range_text(loc.type));
    return;
  }
  at(27, 10, YELLOW, "     byz. ");
  // The test on n_Loc comes first so that row 0 is not read for an empty list. A row without an
  // address shows blank lines.
  if (n_Loc == 0 || LOC[selected()].adres == 0) {
    for (int row = 7; row <= 12; row++) blanks(37, row, 38);
    return;
  }
  const LocEdit_Record& r = LOC[selected()];
  Colours(WHITE, CYAN);
  gotoxy(37, 7);
  cprintf("%s    ", r.type);
  gotoxy(37, 8);
  // The address is shown without its sign, followed by the pair as stored: -12 with second address
  // 40 gives 12 ( -12 40 ).
  cprintf("%d   ( %d %d )                ", std::abs(r.adres), r.adres, r.adres2);
  gotoxy(37, 9);
  cprintf("%s    ", r.naam);
  at(42, 7, BLUE, kind_text(r.type, 'A'));
  show_second(r);
}

// The help pane, one line a row from row 1. It has seven rows; a longer help scrolls by one,
// as the console does, so its first line leaves.
void show_help(const char* const* lines, int n) {
  help_window();
  Colours(BLUE, CYAN);
  clrscr();
  int first = n > 7 ? n - 7 : 0;
  for (int i = first; i < n; i++) {
    gotoxy(1, i - first + 1);
    cputs(lines[i]);
  }
}

void list_help() {
  static char arrows[48], restore_line[48];
  std::snprintf(arrows, sizeof arrows, "      %c %c : selecteer decoder", 24, 25);
  std::snprintf(restore_line, sizeof restore_line, "Backspace : herstel %s waarde", Dbf);
  // Six fixed lines plus one or two about the coupling, so a coupled row fills all eight places
  // and show_help then drops the first line, the arrows. Another line needs a larger array.
  const char* h[8];
  int n = 0;
  h[n++] = arrows;
  h[n++] = "    Enter : Edit-mode (gegevens aanpassen)";
  h[n++] = "      Ins : insert decoder (volgende)";
  bool has_row = n_Loc > 0;
  const LocEdit_Record* r = has_row ? &LOC[selected()] : nullptr;
  h[n++] = r && r->del ? "      Del : maak verwijdering ongedaan" : "      Del : verwijder decoder";
  h[n++] = "      Esc : programma afsluiten";
  h[n++] = restore_line;
  bool mfx = r && r->type[1] == 'X';
  if (!r || r->adres2 == 0) {
    h[n++] = mfx ? "        E : koppel 2de MFX decoder          "
                 : "    S / E : koppel (MSTR) aan (SLV)         ";
  } else {
    h[n++] = mfx ? " Ctrl Del : verwijder 2de MFX decoder       "
                 : " Ctrl Del : maak MSTR/SLV-koppeling ongedaan";
    h[n++] = "      S / E : Edit Stuurstand- / Extra-decoder";
  }
  show_help(h, n);
}

void edit_help() {
  const char* h[8];
  int n = 0;
  h[n++] = "PgDn / PgUp : verander decodertype";
  // The line names the speed that the key would switch to, not the one now set.
  if (loc.type[0] == 'N')
    h[n++] = loc.type[2] == '+' ? "          + : 16k4 baud (default)" : "          + : 19k2 baud";
  if (loc.type[0] == 'M' && loc.type[1] == 'E')
    h[n++] = loc.type[2] == '-' ? "          - : 115k2 baud (default)" : "          - : 38k4 baud";
  if (loc.adres == 0) {
    h[n++] = "      Enter : adres ";
    h[n++] = "        Ins : naam";
  } else {
    h[n++] = "    0 t/m 9 : nieuw adres (+ Enter)";
    if (loc.naam[0] == ' ') {
      h[n++] = "      Enter : naam ";
    } else {
      h[n++] = "        Ins : edit naam";
      h[n++] = "      Enter : afsluiten Edit-mode";
    }
  }
  h[n++] = "        Esc : onderbreek Edit-mode";
  show_help(h, n);
}

void show_screen() {
  show_list();
  show_header();
  show_detail();
  if (Edit) edit_help();
  else list_help();
  show_melding();
  Menu_Whole();
  gotoxy(40, loc_W + 2);
}

// The type in white at column 37 of row 7.
void show_type() {
  Menu_Whole();
  Colours(WHITE, CYAN);
  gotoxy(37, 7);
  cprintf("%s  ", loc.type);
}

// ---- insert and remove ----

void insert_row() {
  if (loc_Max >= LOCS_MAX) {
    say(" De lijst is vol: ten hoogste 100 locomotieven ");
    return;
  }
  int16_t s = selected();
  // Goes from the last row down, since going up would overwrite each row before it was moved. With
  // rows 1 to 5 and row 2 selected, 5, 4 and 3 move to 6, 5 and 4, and row 3 becomes free for the
  // new one.
  for (int16_t r = loc_Max; r > s; r--) {
    LOC[r + 1] = LOC[r];
    LOC[r + 1].row = static_cast<int16_t>(r + 1);
    Loc_Pos[r + 1] = static_cast<int16_t>(Loc_Pos[r] + 1);
  }
  loc_Max++;
  if (n_Loc < loc_W) n_Loc++;
  else loc_Top++;
  LocEdit_Record& r = LOC[selected()];
  r = LocEdit_Record{};
  r.row = selected();
  copy_field(r.init_type, new_type(), sizeof r.init_type);
  copy_field(r.init_type2, "   ", sizeof r.init_type2);
  // Eighteen blanks; the zeroed rest of the field ends the string. The name editor counts on this
  // full width.
  std::memset(r.init_naam, ' ', 18);
  restore(r);
  loc = r;
  Edit = 1;
  New_Row = 1;
  show_list();
  Menu_Whole();
  // The values are drawn here because show_detail leaves them alone in edit mode; otherwise those
  // of the previously selected row would remain.
  Colours(WHITE, CYAN);
  gotoxy(37, 7);
  cprintf("%s    ", loc.type);
  gotoxy(37, 8);
  cprintf("%d    ", loc.adres);
  gotoxy(37, 9);
  cprintf("%s    ", loc.naam);
  at(42, 7, BLUE, kind_text(loc.type, 'C'));
  for (int row = 10; row <= 12; row++) blanks(37, row, 38);
}

// Takes back an insert: the rows below close up and the bar returns to the row above. Called only
// for an unconfirmed new row, so no loaded row is dropped here; deleting one only sets its del
// mark.
void remove_row() {
  for (int16_t r = selected(); r < loc_Max; r++) {
    LOC[r] = LOC[r + 1];
    LOC[r].row = r;
    Loc_Pos[r] = static_cast<int16_t>(Loc_Pos[r + 1] - 1);
  }
  LOC[loc_Max] = LocEdit_Record{};
  loc_Max--;
  if (n_Loc > 1) n_Loc--;
  // the list stays filled and the selection on a row
  while (loc_Top > 0 && loc_Top + loc_W > loc_Max) {
    loc_Top--;
    n_Loc++;
  }
  // Only after removing the sole row is the selection still past the end; n_Loc then becomes 0,
  // the mark of an empty list.
  if (selected() > loc_Max) n_Loc = static_cast<int16_t>(loc_Max - loc_Top);
}

// ---- the editors of edit mode ----

void address_entry(int16_t key) {
  // The digit that opened this editor is handed to the number field through Key, so it counts as
  // the first one typed. Enter is no digit and is passed on as 0.
  Key = key == KEY_ENTER ? 0 : key;
  editor_area();
  gotoxy(1, 3);
  cputs("    0 t/m 9 : nieuw adres (+ Enter)");
  Menu_Whole();
  at(27, 7, YELLOW, "     type ");
  at(27, 9, YELLOW, "     naam ");
  for (;;) {
    Menu_Whole();
    int16_t a = Get_Int_XY(37, 8, loc.init_adres, 0, "");
    int16_t max = short_address(loc.type) ? 127 : XCH_ADDRESS_MAX;
    // 0 is no address yet; below it nothing is one
    if (a >= 0 && a <= max) {
      loc.adres = a;
      break;
    }
    Menu_Whole();
    at(42, 8, BLUE, max == 127 ? "[1-127]   " : "[128-10239]   ");
    Colours(RED + BLINK, CYAN);
    cprintf(a > max ? "%d is te groot!" : "%d is te klein!", a);
    // Otherwise the digit that began the refused number would also begin the next one.
    Key = 0;
  }
  Menu_Whole();
  blanks(42, 8, 15);
  Colours(WHITE, CYAN);
  gotoxy(36, 8);
  cprintf(" %d      ", loc.adres);
  Read_Scan_Key();
}

void name_editor() {
  editor_area();
  gotoxy(1, 2);
  cprintf("  %c %c Backspace Del Ins enz. ", 27, 26);
  gotoxy(1, 3);
  cputs("    Enter : bevestig nieuwe naam ");
  Menu_Whole();
  at(27, 7, YELLOW, "     type ");
  at(27, 8, YELLOW, "    adres ");
  char* n = loc.naam;
  // The cursor's index in the name, kept within 0..17, so edits never reach the end mark behind
  // the 18 characters.
  int p = 0;
  for (;;) {
    Menu_Whole();
    Colours(WHITE, BLUE);
    gotoxy(37, 9);
    cprintf("%.18s", n);
    at(56, 9, BLUE, Ins_Mode ? "Ins" : "OVR");
    Menu_Whole();
    gotoxy(37 + p, 9);
    int16_t k = Read_Scan_Key();
    if (k == KEY_ENTER) break;
    if (k == KEY_ESC) {
      // Returns to the name as loaded, not as it was on entering the editor, so an earlier change
      // of the name goes too.
      std::memcpy(loc.naam, loc.init_naam, sizeof loc.naam);
      Menu_Whole();
      Colours(WHITE, BLUE);
      gotoxy(37, 9);
      cprintf("%.18s", n);
      break;
    }
    if (k == KEY_LEFT) {
      if (p > 0) p--;
    } else if (k == KEY_RIGHT) {
      if (p < 17) p++;
    } else if (k >= 32 && k <= 126 && k != '"') {  // the database quotes the name
      // Shifts the rest one place right and drops the last character. With p at 15, characters 15
      // and 16 move to 16 and 17; with p at 17 nothing moves and the last character is replaced.
      if (Ins_Mode) std::memmove(n + p + 1, n + p, static_cast<size_t>(17 - p));
      n[p] = static_cast<char>(k);
      if (p < 17) p++;
    } else if (k == KEY_BACKSPACE && p > 0) {
      p--;
      std::memmove(n + p, n + p + 1, static_cast<size_t>(17 - p));
      n[17] = ' ';
    } else if (k == KEY_DEL) {
      std::memmove(n + p, n + p + 1, static_cast<size_t>(17 - p));
      n[17] = ' ';
    } else if (k == KEY_INS) {
      Ins_Mode = !Ins_Mode;
    }
  }
}

// A ring code for the working type of a new coupling: the row's second type when it holds
// one, else its own type, else the default protocol's.
void coupling_type(const LocEdit_Record& r, char* wt) {
  char probe[4];
  const char* from[] = {r.type2, r.type, new_type()};
  for (const char* f : from) {
    // Two letters and a blank, the form Select_Decoder writes, so any difference after the step
    // means the code was found. A blank second type or a code such as N2 stays as it is and the
    // next candidate is tried; the default protocol's type is in the ring and ends the search.
    std::snprintf(probe, sizeof probe, "%.2s ", f);
    char stepped[4];
    std::memcpy(stepped, probe, 4);
    Select_Decoder(KEY_PGDN, stepped);
    if (std::strcmp(stepped, probe) != 0) break;  // in the ring: it stepped
  }
  std::memcpy(wt, probe, 4);
}

void second_editor(int16_t key) {
  const char* h[] = {"    PgUp / PgDn : verander decodertype",
                     "          0t/m9 : nieuw adres (+ Enter)", "",
                     "          Enter : bevestig verandering(en)"};
  show_help(h, 4);
  bool fresh = loc.adres2 == 0;
  char wt[4];
  int v;
  if (fresh) {
    coupling_type(loc, wt);
    // The sign of v holds the kind and its size the address. A new coupling starts at 1 or -1,
    // because 0 has no sign and means no second decoder.
    v = key == 'E' ? 1 : -1;
  } else {
    std::memcpy(wt, loc.type2, sizeof wt);
    // An existing coupling opens with its own kind, whether S or E was pressed; the other key then
    // changes it inside the loop.
    v = loc.adres2;
  }
  bool stepped = false;
  char why[32] = "";
  for (;;) {
    Menu_Whole();
    Colours(RED, CYAN);
    gotoxy(37, 10);
    cprintf("  Edit %s",
            v < 0 ? "Stuurstand decoder             " : "Extra decoder                  ");
    at(42, 17, BLUE, v < 0 ? "E : Extra decoder     " : "S : Stuurstand decoder");
    at(39, 11, RED, "type  ");
    at(39, 12, RED, "adres ");
    Colours(WHITE, CYAN);
    gotoxy(45, 11);
    cprintf("%s  ", wt);
    gotoxy(45, 12);
    cprintf("%d  ", std::abs(v));
    Colours(RED + BLINK, CYAN);
    gotoxy(52, 12);
    cprintf("%-22s", why);
    // For an existing coupling the question mark stands at the field last worked on: the address
    // at first, the type after PgUp or PgDn. A new coupling has both fields marked.
    int q = stepped ? 11 : 12;
    Colours(WHITE, CYAN);
    gotoxy(50, 11);
    putch(fresh || q == 11 ? '?' : ' ');
    gotoxy(50, 12);
    putch(fresh || q == 12 ? '?' : ' ');
    gotoxy(50, q);
    int16_t k = Read_Scan_Key();
    why[0] = '\0';
    if (k == KEY_ESC || k == KEY_ENTER) {
      if (k == KEY_ENTER) {
        // Type and address are taken over together, on Enter only. Esc leaves loc untouched, so
        // the caller stores the row unchanged.
        std::memcpy(loc.type2, wt, sizeof wt);
        loc.adres2 = static_cast<int16_t>(v);
      }
      return;
    }
    if (k == KEY_PGDN || k == KEY_PGUP) {
      Select_Decoder(k, wt);
      stepped = true;
    } else if (k >= '1' && k <= '9') {
      Key = k;
      Menu_Whole();
      int16_t a = Get_Int_XY(45, 12, static_cast<int16_t>(std::abs(v)), 0, "");
      if (a < 1) std::snprintf(why, sizeof why, "%d is te klein!", a);
      else if (a > XCH_ADDRESS_MAX) std::snprintf(why, sizeof why, "%d is te groot!", a);
      else v = v < 0 ? -a : a;
      stepped = false;
    } else if (k == 'e' || k == 'E') {
      if (v < 0) v = -v;
    } else if (k == 's' || k == 'S') {
      if (v > 0) v = -v;
    }
  }
}

// The reprogramming question; 1 when the answer was J and newprog.tmp was written.
int16_t reprogram() {
  help_window();
  textbackground(CYAN);
  clrscr();
  Menu_Whole();
  at(32, 17, RED, "DCC decoder opnieuw programmeren? J/N  ?");
  at(32, 19, RED, "   Indien JA zorg dat de locomotief");
  at(32, 20, RED, "   op het programmeerspoor staat!");
  gotoxy(71, 17);
  int16_t k = Read_Scan_Key();
  blanks(27, 11, 47);
  blanks(27, 12, 47);
  if (k != 'j' && k != 'J') return 0;
  // The result 1 passes through edit_key and ends the run. After a failed write the run goes on,
  // and the message appears with the next drawing of the list.
  if (Write_Prog_Request(loc) == 0) return 1;
  say(" newprog.tmp niet geschreven: de decoder wordt niet geprogrammeerd ");
  return 0;
}

// ---- the keys ----

void store() {
  if (n_Loc > 0) LOC[selected()] = loc;
}

void end_edit() {
  Edit = 0;
  New_Row = 0;
}

// Edit mode; 1 when the run ends.
int16_t edit_key(int16_t k) {
  loc = LOC[selected()];
  if (k == KEY_ESC) {
    if (New_Row) {
      // The row is gone and its place may now hold the next one, so loc must not be stored after
      // this.
      remove_row();
    } else {
      restore(loc);
      store();
    }
    end_edit();
    return 0;
  }
  // The third character is the modifier, and the same key sets and clears it. PgUp and PgDn clear
  // it as well, as Select_Decoder writes a blank there.
  if (k == '+' && loc.type[0] == 'N') {
    loc.type[2] = loc.type[2] == ' ' ? '+' : ' ';
    show_type();
  } else if (k == '-' && loc.type[0] == 'M') {
    loc.type[2] = loc.type[2] == '-' ? ' ' : '-';
    show_type();
  } else if ((k >= '1' && k <= '9') || (k == KEY_ENTER && loc.adres == 0)) {
    address_entry(k);
  } else if (k == KEY_INS || (k == KEY_ENTER && loc.naam[0] == ' ')) {
    name_editor();
  } else if (k == KEY_PGDN || k == KEY_PGUP) {
    Select_Decoder(k, loc.type);
    Menu_Whole();
    Colours(WHITE, CYAN);
    gotoxy(37, 8);
    cprintf("%d", loc.adres);
    show_type();
    at(42, 7, BLUE, kind_text(loc.type, 'B'));
  } else if (k == KEY_ENTER) {
    // Stored before the question, because the reprogramming answer may end the run and the row
    // must by then hold the edits.
    store();
    // Only for N types, when the address or the first letter differs from what was loaded. A new
    // row was given address 0, so confirming one of an N type always asks.
    bool ask = loc.type[0] == 'N' &&
               (loc.adres != loc.init_adres || loc.type[0] != loc.init_type[0]);
    int16_t done = ask ? reprogram() : 0;
    end_edit();
    return done;
  }
  store();
  return 0;
}

// List mode; 1 when the run ends.
int16_t list_key(int16_t k) {
  // Extended keys are negative and so pass unchanged.
  if (k >= 'a' && k <= 'z') k = static_cast<int16_t>(k - 'a' + 'A');
  if (k == KEY_ESC) return 1;
  if (k == KEY_INS) {
    insert_row();
    return 0;
  }
  // Insert is handled above this test because it is the way to fill an empty list.
  if (n_Loc == 0) return 0;  // every other key acts on a row
  int16_t s = selected();
  loc = LOC[s];
  switch (k) {
    case KEY_DOWN:
      if (n_Loc < loc_W && s < loc_Max) n_Loc++;
      else if (loc_Top + loc_W < loc_Max) loc_Top++;
      return 0;
    case KEY_UP:
      if (n_Loc > 1) n_Loc--;
      else if (loc_Top > 0) loc_Top--;
      return 0;
    case KEY_DEL:
      loc.del = !loc.del;
      break;
    case KEY_BACKSPACE:
      restore(loc);
      break;
    case 'S':
    case 'E':
      second_editor(k);
      break;
    default:
      if (k == KEY_CTRL_DEL && loc.adres2 != 0) {
        // The second type stays in the record, and coupling_type offers it again if the row is
        // coupled anew.
        loc.adres2 = 0;
        // A negative address goes with the coupling, so its sign and a leading + or # of the name
        // go as well: -12 with +Loc becomes 12 with Loc, a blank filling the last place.
        if (loc.adres < 0) {
          loc.adres = static_cast<int16_t>(-loc.adres);
          if (loc.naam[0] == '+' || loc.naam[0] == '#') {
            std::memmove(loc.naam, loc.naam + 1, 17);
            loc.naam[17] = ' ';
          }
        }
      } else {
        // Enter has no case of its own and arrives here. The key only opens edit mode; the next
        // one is the first that edit_key sees.
        Edit = 1;
      }
      break;
  }
  LOC[s] = loc;
  return 0;
}

}  // namespace

char* Select_Decoder(int16_t key, char* code) {
  static const char* const kRing[] = {"MO", "MN", "M5", "MX", "MF", "ME", "NB", "N1", "N3", "NF"};
  constexpr int n = sizeof kRing / sizeof kRing[0];
  static_assert(n == 10);
  if (key != KEY_PGDN && key != KEY_PGUP) return code;
  for (int i = 0; i < n; i++) {
    if (std::strncmp(code, kRing[i], 2) != 0) continue;
    // Adding n before taking the remainder keeps the index from going negative: PgUp on MO gives
    // (0 + 10 - 1) % 10 = 9, NF, and PgDn on NF gives 0, MO.
    int j = key == KEY_PGDN ? (i + 1) % n : (i + n - 1) % n;
    std::snprintf(code, 4, "%s ", kRing[j]);
    // The code has been rewritten, so going on would match the next entry after PgDn and step
    // again, up to the end of the table.
    break;
  }
  return code;
}

int16_t Row_Changed(const LocEdit_Record& r) {
  // Compares with the loaded values, so a change that was typed back counts as none. The modifier
  // counts for the first decoder's type but not for the second's, where two characters are
  // compared.
  bool same = std::strncmp(r.type, r.init_type, 3) == 0 && r.adres == r.init_adres &&
              r.adres2 == r.init_adres2 && std::strncmp(r.type2, r.init_type2, 2) == 0 &&
              std::strcmp(r.naam, r.init_naam) == 0 && r.del == 0;
  return same ? 0 : 1;
}

int16_t Loc_Window() {
  MenuWindow(2, 21, 76, BLUE, CYAN, " Onderhouden locomotief-decoders ");
  Edit = 0;
  New_Row = 0;
  Ins_Mode = 1;
  Out_Error_Clear();
  if (!load()) return Not_From_Spoorvex();
  for (;;) {
    show_screen();
    int16_t k = Read_Scan_Key();
    // Cleared after the key but before it is handled, so a message set by the handler lives until
    // the next key.
    Melding[0] = '\0';
    int16_t end = Edit ? edit_key(k) : list_key(k);
    if (end) break;
  }
  // The last key may have changed a row, and drawing the list is what brings its changed mark up
  // to date, so this must come before the outputs.
  show_screen();
  Write_Outputs();
  return 0;
}

int Locs_Main() {
  Tool_Start(TOOL_LOCS);
  std::snprintf(Datum, sizeof Datum, "%s", kDatum);
  if (Loc_Window()) return 1;
  Drain_Keys();
  return 0;
}

}  // namespace spxlocs
