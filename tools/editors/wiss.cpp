// SPX-WISS: the turnout and signal table editor (see wiss.h).
//
// Owns the editor's table WIS, its selection and mode. Called by the program's main and the
// tests. Calls the exchange module (wissels.tmp in, newwis.tmp out), the tools' number and
// contact fields (Get_Int_XY, GetS88, PrtS88), MenuWindow and the console. No hardware: no
// track signal, no S88 bus, no sound.
#include "tools/editors/wiss.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/spxtools.h"
#include "tools/editors/editors.h"

namespace spxwiss {

// Rows 1 to wis_Max are in use and keep the order of wissels.tmp; row 0 stays blank. A negative
// number marks a row for deletion: it keeps its place until the end of the run, so the deletion
// can be undone.
WisEdit_Record WIS[WIS_ROWS + 1];
int16_t wis_Max = 0;
// The selected line on the screen, counted from 1; the selected row is Offset + n_Wis, and every
// move has to keep that within wis_Max.
int16_t n_Wis = 1;
// The number of rows scrolled off above the first line.
int16_t Offset = 0;
// 1 while keys change the selected row, 0 while they move through the list.
int16_t Edit = 0;

namespace {


// A working copy: the key loop copies the row in, lets the key change it and copies it back. Code
// that changes the table itself in between must refresh this copy, as group_key does, or its
// change is overwritten.
WisEdit_Record wis;      // the selected row while a key acts on it
char DBF[XCH_NAME];      // the database, from wissels.tmp
// More than a caption: place_row looks at its first letter to choose the type of a new row.
char Prot_Text[20];      // "Motorola protocol" or "DCC protocol"
// Cleared once a key has been read, so a text set while a key is handled survives exactly one
// redraw.
char Melding[48];        // a message under the detail until the next key

// Gives 1 on an empty table, where no such row exists; callers look at wis_Max before they act on
// it.
int16_t selected() { return static_cast<int16_t>(Offset + n_Wis); }

// Compares with the loaded values instead of recording edits, so a value changed and set back
// counts as unchanged. An inserted row and one marked for deletion always count as changed.
void update_changed(WisEdit_Record& w) {
  w.changed = w.inserted != 0 || std::strcmp(w.type, w.type_loaded) != 0 ||
                      w.function != w.function_loaded || w.contact != w.contact_loaded ||
                      w.number < 0
                  ? 1
                  : 0;
}

// Leaves number and inserted alone: a deletion mark has to be undone separately, and an inserted
// row remains one, falling back to the default type with function 0 and no contact.
void restore(WisEdit_Record& w) {
  std::memcpy(w.type, w.type_loaded, sizeof w.type);
  w.function = w.function_loaded;
  w.contact = w.contact_loaded;
}

// ---- the screen ----

void list_line(int16_t k) {
  int16_t r = static_cast<int16_t>(Offset + k);
  WisEdit_Record& w = WIS[r];
  // The flags are renewed here, before the early return for edit mode, but only for rows in view;
  // rows scrolled away keep their old flags.
  update_changed(w);
  w.error = Three_Light(r) ? 1 : 0;
  bool sel = k == n_Wis;
  if (sel) Colours(YELLOW, RED);
  else Colours(BLUE, WHITE);
  gotoxy(1, k);
  if (sel && Edit) {
    cputs("        EDIT-mode       ");
    return;
  }
  cprintf("%2d : %s%3d", Group(w.number), w.type, std::abs(w.number));
  if (w.function != 0) {
    // A delay appears as its negative number, so 12 seconds reads -12.
    cprintf("%4d ", w.function);
  } else {
    cputs("   ");
    putch(250);
    putch(' ');
  }
  if (w.contact != 0) {
    // A toggle contact is stored negative; PrtS88 gets the plain number and the minus goes in as a
    // prefix, so -21 shows as -2.05.
    PrtS88(static_cast<int16_t>(std::abs(w.contact)), w.contact < 0 ? " -" : "  ", "c");
  } else {
    cputs("   ");
    putch(250);
    cputs("   ");
  }
  putch(w.changed ? 19 : ' ');
  // Written last, over the function and contact columns. A deletion takes precedence over a fault,
  // since the row is to go anyway.
  if (w.error || w.number < 0) {
    textcolor(sel ? YELLOW : RED);
    gotoxy(16, k);
    cputs(w.number < 0 ? " delete " : "  fout  ");
  }
}

// Takes the colours of the line it lands on, so the mark does not break the bar of the selected
// row.
void scroll_mark(int16_t k, int ch) {
  if (k == n_Wis) Colours(YELLOW, RED);
  else Colours(BLUE, WHITE);
  gotoxy(20, k);
  if (ch == 31) putch(' ');
  for (int i = 0; i < 3; ++i) putch(ch);
}

void draw_list() {
  Menu_Area(3, 2, 27, 22);
  textbackground(WHITE);
  clrscr();
  for (int16_t k = 1; k <= LIST_LINES && Offset + k <= wis_Max; ++k) list_line(k);
  // The marks come after the rows because they overwrite the right end of the bottom and top
  // lines.
  if (Offset + LIST_LINES < wis_Max) scroll_mark(LIST_LINES, 31);
  if (Offset > 0) scroll_mark(1, 30);
  Menu_Whole();
}

// A delay is built in a static buffer, so that text holds only until the next call with a delay.
// Negative values are seconds: -12 gives "12 sec. vertraagd". Values above 3 have no meaning and
// are reported as wrong.
const char* function_text(int16_t f) {
  static char buf[40];
  switch (f) {
    case 0: return "wissel                     ";
    case 1: return "SFD tweelichtsein          ";
    case 2: return "1ste van SFD drielichtsein ";
    case 3: return "2de van SFD drielichtsein  ";
    default: break;
  }
  if (f > 0) return "verkeerde 3de parameter    ";
  std::snprintf(buf, sizeof buf, "%d sec. vertraagd          ", -f);
  return buf;
}

// edit_red marks the fields that edit mode can change; their labels turn red while it is on.
void label(int16_t row, const char* text, bool edit_red) {
  Colours(edit_red && Edit ? RED : YELLOW, CYAN);
  gotoxy(28, row);
  cputs(text);
}

void draw_detail() {
  Colours(BLUE, CYAN);
  gotoxy(28, 3);
  cprintf("    init. bestand : %s", DBF);
  gotoxy(28, 4);
  cprintf("     default type : %s", Prot_Text);
  gotoxy(28, 5);
  for (int x = 28; x <= 74; ++x) putch(205);
  putch(185);
  Menu_Area(28, 6, 74, 11);
  textbackground(CYAN);
  clrscr();
  Menu_Whole();
  // Without rows there is nothing to describe, and the cleared area stays empty.
  if (wis_Max == 0) return;

  const WisEdit_Record& w = WIS[selected()];
  label(7, "  nummer ", false);
  Colours(BLUE, CYAN);
  if (w.number > 0)
    cprintf("%d  (#%d van decoder groep %d)     ", w.number, Sub_Number(w.number),
            Group(w.number));
  else
    cputs("wordt verwijderd!");
  label(8, "    type ", true);
  Colours(WHITE, CYAN);
  cprintf("%s %s", w.type, w.type[0] == 'N' ? "= DCC protocol     " : "= Motorola protocol");
  label(9, " functie ", true);
  Colours(BLUE, CYAN);
  cputs(function_text(w.function));
  label(10, "     byz ", true);
  Colours(BLUE, CYAN);
  int16_t row = 10;
  if (w.contact != 0) {
    cputs("S88-contact");
    PrtS88(static_cast<int16_t>(std::abs(w.contact)), " ", "c");
    cputs(w.contact > 0 ? "(aan/uit) " : "(toggle) ");
    cputs("actie   ");
    row = 11;
  }
  gotoxy(37, row);
  if (w.type[2] == '+') cputs("DCC-signaal op 19.200 baud");
  else if (w.type[2] == '-') cputs("MOT-wisselsignaal op 38k4 baud");
  const char* fault = Three_Light(selected());
  if (fault) {
    Colours(RED + BLINK, CYAN);
    gotoxy(37, 10);
    cputs(fault);
  }
}

// The key help's sub-window (screen columns 30..76, rows W_top + 11..22), cleared, with its
// divider on its first row.
void help_area() {
  // Coordinates count from this sub-window until Menu_Whole is called, which is left to the
  // caller.
  window(30, W_top + 11, 76, 22);
  Colours(BLUE, CYAN);
  clrscr();
  for (int x = 30; x <= 76; ++x) putch(205);
}

// Moves row on by itself, so optional lines can be left out without gaps.
void help_line(int16_t& row, const char* text) {
  gotoxy(1, row++);
  cputs(text);
}

void draw_help() {
  help_area();
  int16_t row = 2;
  const WisEdit_Record& w = WIS[selected()];
  char buf[60];
  if (Edit) {
    std::snprintf(buf, sizeof buf, "         %c %c : functie aanpassen", 27, 26);
    help_line(row, buf);
    help_line(row, " 0t/m9 Enter : vertraagde afschakeling (sec.)");
    // Only the group keys that edit_key accepts for this protocol and modifier are offered.
    if (w.type[0] == 'N') {
      help_line(row, "           M : wijzig groep naar Motorola");
      help_line(row, w.type[2] == '+' ? "           - : Bmin (hele groep)"
                                      : "           + : Bplus (hele groep)");
    } else {
      help_line(row, "           D : wijzig naar DCC (hele groep)");
      help_line(row, w.type[2] == '-' ? "           + : 115k2 (hele groep)"
                                      : "           - : 38k4 (hele groep)");
    }
    help_line(row, "           S : geef S88-contact");
    if (w.contact != 0) {
      help_line(row, "           A : S88 aan/uit");
      help_line(row, "           T : S88 toggle");
    }
    help_line(row, "       Enter : afsluiten Edit-mode");
    help_line(row, "         Esc : veranderingen ongedaan maken");
  } else {
    help_line(row, "    Uitsluitend verwijderen, toevoegen of");
    help_line(row, "    het wijzigen van type en / of functie.");
    row++;
    std::snprintf(buf, sizeof buf, "         %c %c : selecteer wissel", 24, 25);
    help_line(row, buf);
    help_line(row, "       Enter : verander type en/of functie");
    help_line(row, "         Ins : voeg wissel toe");
    help_line(row, w.number < 0 ? "         Del : maak verwijdering ongedaan"
                                : "         Del : verwijder wissel");
    help_line(row, "         Esc : programma afsluiten");
    if (w.changed) {
      std::snprintf(buf, sizeof buf, "   Backspace : terug naar %s waarden", DBF);
      help_line(row, buf);
    }
  }
  Menu_Whole();
}

// Its position is relative to the whole menu window, so Menu_Whole must have been called first; in
// draw, draw_help ends with that.
void draw_message(const char* text) {
  Colours(RED + BLINK, CYAN);
  gotoxy(35, 12);
  cputs(text);
}

void draw() {
  draw_list();
  draw_detail();
  draw_help();
  if (Melding[0]) draw_message(Melding);
}

// ---- keys ----

// The rows of the decoder group of number get the protocol letter (letter != 0) or the frame
// modifier; rows marked for deletion are not of the group.
void set_group(int16_t number, char letter, char modifier) {
  // The lowest number of the group: for 6, (6 - 1) / 4 * 4 + 1 = 5, so the group is 5 to 8.
  int16_t first = static_cast<int16_t>((std::abs(number) - 1) / 4 * 4 + 1);
  for (int16_t r = 1; r <= wis_Max; ++r) {
    WisEdit_Record& w = WIS[r];
    // Numbers of rows marked for deletion are negative and fall below first, which leaves them
    // out.
    if (w.number < first || w.number > first + 3) continue;
    // One call changes either the letter or the modifier; with a letter given, modifier is
    // ignored.
    if (letter) w.type[0] = letter;
    else w.type[2] = modifier;
  }
}

// A group key: the change on the whole group, the selected row included, and edit mode off.
void group_key(char letter, char modifier) {
  // The working copy is stored first so that edits not yet in the table are kept, and read back
  // after the group change; otherwise the key loop would write the old type over the selected row.
  // As edit mode ends here, Esc no longer undoes the change. Backspace in the list still does, for
  // the selected row alone.
  int16_t r = selected();
  WIS[r] = wis;
  set_group(wis.number, letter, modifier);
  wis = WIS[r];
  Edit = 0;
}

void delay_entry(int16_t first_digit) {
  Colours(RED, CYAN);
  gotoxy(37, 9);
  cputs("vertraagde afschakeling");
  // Hands the digit already typed to the number field as its first one: 1, then 2 and Enter, gives
  // 12.
  Key = first_digit;
  int16_t v = Get_Int_XY(60, 9, 0, 0, "");
  Menu_Area(37, 6, 74, 6);
  textbackground(CYAN);
  clrscr();
  Menu_Whole();
  // E, B and Esc cancel; a '-' typed is no part of a delay
  if (Key == KEY_ESC || Key == 'e' || Key == 'E' || Key == 'b' || Key == 'B') return;
  v = static_cast<int16_t>(std::abs(v));
  if (v > 99) return;  // the main program holds a coil at most 99 s longer
  // Stored negative to keep delays apart from the functions 0 to 3: 12 seconds becomes -12.
  wis.function = static_cast<int16_t>(-v);
}

// Changes only the copy wis; the key loop puts it into the table afterwards. Keys without a
// meaning for the row's protocol do nothing and leave edit mode on.
void edit_key(int16_t k) {
  bool dcc = wis.type[0] == 'N';
  switch (k) {
    case KEY_ENTER: Edit = 0; break;
    case KEY_ESC:
      // Goes back to the values from wissels.tmp, not to those at the start of edit mode, so
      // earlier edits of this row are lost too.
      restore(wis);
      Edit = 0;
      break;
    case '+':
    case '-':
      // For DCC the modifier is '+' or blank. For Motorola it is '-' or blank, so '-' works only
      // from blank and '+' only from '-'.
      if (dcc) group_key(0, k == '+' ? '+' : ' ');
      else if (k == '-' && wis.type[2] == ' ') group_key(0, '-');
      else if (k == '+' && wis.type[2] == '-') group_key(0, ' ');
      break;
    case 'a':
    case 'A':
      // The sign alone holds the mode: positive is on/off, negative is toggle. With contact 0
      // neither key has an effect.
      if (wis.contact < 0) wis.contact = static_cast<int16_t>(-wis.contact);
      break;
    case 't':
    case 'T':
      if (wis.contact > 0) wis.contact = static_cast<int16_t>(-wis.contact);
      break;
    case 's':
    case 'S':
      Colours(RED, CYAN);
      gotoxy(28, 10);
      cputs(" S88-contact                    ");
      // The result is module and contact in one number, (module - 1) * 16 + contact; 2.05 gives
      // 21.
      wis.contact = GetS88(41, 10, 0);
      break;
    case KEY_LEFT:
      // Stops at 0 and does not touch a delay, which is negative.
      if (wis.function > 0) --wis.function;
      break;
    case KEY_RIGHT:
      // From a delay the first step goes to 0, whatever its length; from there it counts up to 3.
      if (wis.function < 3)
        wis.function = static_cast<int16_t>(wis.function < 0 ? 0 : wis.function + 1);
      break;
    case 'd':
    case 'D':
      if (!dcc) group_key('N', 0);
      break;
    case 'm':
    case 'M':
      if (dcc) group_key('M', 0);
      break;
    default:
      if (k >= '1' && k <= '9') delay_entry(k);
      break;
  }
}

// The new row becomes the selected one, scrolled into view.
void select_row(int16_t p) {
  if (p <= Offset) {
    Offset = static_cast<int16_t>(p - 1);
    n_Wis = 1;
  } else if (p > Offset + LIST_LINES) {
    Offset = static_cast<int16_t>(p - LIST_LINES);
    n_Wis = LIST_LINES;
  } else {
    n_Wis = static_cast<int16_t>(p - Offset);
  }
}

// Compares with the sign, so a number marked for deletion counts as free; place_row then reuses
// that row.
bool number_in_use(int16_t n) {
  for (int16_t r = 1; r <= wis_Max; ++r)
    if (WIS[r].number == n) return true;
  return false;
}

// Places a new row with number n in number order; false when the table is full.
bool place_row(int16_t n) {
  int16_t p = 1;
  while (p <= wis_Max && std::abs(WIS[p].number) < n) ++p;
  // The same number marked for deletion is taken over in place, which needs no extra room and so
  // works in a full table.
  bool over = p <= wis_Max && WIS[p].number == -n;
  if (!over) {
    if (wis_Max >= WIS_ROWS) return false;
    // From the end down, so each row is copied before it is overwritten; index has to follow the
    // new position.
    for (int16_t r = wis_Max; r >= p; --r) {
      WIS[r + 1] = WIS[r];
      WIS[r + 1].index = static_cast<int16_t>(r + 1);
    }
    ++wis_Max;
  }
  WisEdit_Record& w = WIS[p];
  w = WisEdit_Record{};
  std::strcpy(w.type_loaded, Prot_Text[0] == 'M' ? "MA " : "NA ");
  std::strcpy(w.type, w.type_loaded);
  w.number = n;
  w.index = p;
  // Remembers whether the main program already knows this number; write_changes needs that if the
  // row is deleted again.
  w.inserted = over ? INSERTED_OVER : INSERTED_NEW;
  select_row(p);
  return true;
}

// Asks until a usable number is given or the entry is cancelled; a refusal stays on the screen
// during the next attempt. It changes the table only through place_row.
void insert_dialog() {
  help_area();
  gotoxy(1, 3);
  cputs("       Er wordt een wissel gedefinieerd.");
  gotoxy(1, 4);
  cputs("       Geef het wisselnummer (+ Enter).");
  Menu_Whole();
  Colours(RED, CYAN);
  gotoxy(37, 8);
  cprintf("%s          ", Prot_Text);
  gotoxy(37, 9);
  cputs("wissel                     ");
  for (;;) {
    // Clears the key that came before, as the number field would take it for its first character.
    Key = 0;
    Menu_Area(37, 7, 74, 7);
    textbackground(CYAN);
    clrscr();
    Menu_Area(28, 10, 74, 10);
    clrscr();
    Menu_Whole();
    int16_t n = Get_Int_XY(37, 7, 0, 0, "");
    // An empty entry or 0 also ends the dialog.
    if (Key == KEY_ESC || n <= 0) break;
    char msg[48];
    if (n > XCH_TURNOUT_MAX) {
      std::snprintf(msg, sizeof msg, "nummer %d is ongeldig (1 t/m %d)!", n, XCH_TURNOUT_MAX);
      draw_message(msg);
      continue;
    }
    if (number_in_use(n)) {
      std::snprintf(msg, sizeof msg, "nummer %d wordt reeds gebruikt!", n);
      draw_message(msg);
      continue;
    }
    // Kept in Melding and not drawn here, because the dialog closes and the next redraw would wipe
    // it.
    if (!place_row(n))
      std::snprintf(Melding, sizeof Melding, "tabel vol: meer dan %d wissels!", WIS_ROWS);
    break;
  }
  // Edit mode opens after a cancelled or refused insertion too, then on the row that was already
  // selected; only an empty table stays in list mode.
  Edit = wis_Max > 0 ? 1 : 0;
}

// A list-mode key; false for the end of the run.
bool list_key(int16_t k) {
  switch (k) {
    case KEY_ESC: return false;
    case KEY_DOWN:
      // The selection first moves down to the last line, then the list scrolls under it; the test
      // on wis_Max stops it in a short list.
      if (n_Wis < LIST_LINES && n_Wis < wis_Max) ++n_Wis;
      else if (Offset + n_Wis < wis_Max) ++Offset;
      break;
    case KEY_UP:
      if (n_Wis > 1) --n_Wis;
      else if (Offset > 0) --Offset;
      break;
    case KEY_INS:
      insert_dialog();
      break;
    default:
      if (wis_Max == 0) break;  // the other keys act on a row
      wis = WIS[selected()];
      if (k == KEY_ENTER) {
        Edit = 1;
      } else if (k == KEY_BACKSPACE) {
        restore(wis);
        // Backspace lifts a deletion mark as well, which restore does not do.
        wis.number = static_cast<int16_t>(std::abs(wis.number));
      } else if (k == KEY_DEL) {
        // Flips the sign, so a second Del takes the deletion back.
        wis.number = static_cast<int16_t>(-wis.number);
      }
      WIS[selected()] = wis;
      break;
  }
  return true;
}

// The changed rows to newwis.tmp, none when nothing changed. A row inserted in this run and
// then marked for deletion is unknown to the main program: it writes nothing.
int16_t write_changes() {
  static NewWis_Line out[WIS_ROWS];
  int n = 0;
  for (int16_t r = 1; r <= wis_Max; ++r) {
    WisEdit_Record& w = WIS[r];
    // Done again for every row, since drawing renews the flag only for rows in view.
    update_changed(w);
    // A row that took over a deleted number (INSERTED_OVER) is still written when deleted again,
    // because the main program holds that number.
    if (!w.changed || (w.inserted == INSERTED_NEW && w.number < 0)) continue;
    NewWis_Line& l = out[n++];
    l = NewWis_Line{};
    std::memcpy(l.type, w.type, sizeof l.type);
    l.number = w.number;
    l.kind = w.function;
    l.contact = w.contact;
  }
  if (n == 0 || Write_NewWis(out, n) == 0) return 0;
  Menu_Whole();
  Notice(14, 12, " newwis.tmp kan niet worden geschreven! ");
  return 1;
}

}  // namespace

// The sign is dropped so that a row marked for deletion keeps its group: -7 gives 6 / 4 + 1 = 2.
int16_t Group(int16_t number) { return static_cast<int16_t>((std::abs(number) - 1) / 4 + 1); }

int16_t Sub_Number(int16_t number) {
  // Runs from 1 to 4 within the group: 8 gives 7 % 4 + 1 = 4.
  return static_cast<int16_t>((std::abs(number) - 1) % 4 + 1);
}

// Returns the message for row r, or nullptr when nothing is wrong. The first half must be on
// sub-number 1 or 3 with function 3 in the next row, the second on 2 or 4 with function 2 in the
// row before. Neighbours are table rows, whatever their numbers, and beyond either end of the
// table the function counts as 0.
const char* Three_Light(int16_t r) {
  const WisEdit_Record& w = WIS[r];
  int16_t s = Sub_Number(w.number);
  if (w.function == 2) {
    if (s == 2 || s == 4) return "1ste dient op sub.num 1 of 3 te staan";
    if ((r < wis_Max ? WIS[r + 1].function : 0) != 3) return "2de drielichtsein ontbreekt";
  } else if (w.function == 3) {
    if (s == 1 || s == 3) return "2de dient op sub.num 2 of 4 te staan";
    if ((r > 1 ? WIS[r - 1].function : 0) != 2) return "1ste drielichtsein ontbreekt";
  }
  return nullptr;
}

int16_t Wis_Window() {
  std::strcpy(Datum, "22-02-2012");
  MenuWindow(2, 21, 76, 1, 3, " Onderhouden Wissels en Seinen ");
  // All state is set anew, since the tests run the editor many times in one process.
  wis_Max = 0;
  Offset = 0;
  Edit = 0;
  n_Wis = 1;
  Melding[0] = 0;
  WIS[0] = WisEdit_Record{};

  static Wissels_Line lines[WIS_ROWS];
  Wissels_Head head;
  int n = Read_WisselsTmp(&head, lines, WIS_ROWS, nullptr);
  if (n < 0) return Not_From_Spoorvex();
  std::snprintf(DBF, sizeof DBF, "%s", head.dbf);
  std::snprintf(Prot_Text, sizeof Prot_Text, "%s",
                head.motorola ? "Motorola protocol" : "DCC protocol");
  for (int i = 0; i < n; ++i) {
    WisEdit_Record& w = WIS[++wis_Max];
    w = WisEdit_Record{};
    w.index = wis_Max;
    std::memcpy(w.type_loaded, lines[i].type, sizeof w.type_loaded);
    std::memcpy(w.type, lines[i].type, sizeof w.type);
    w.number = lines[i].address;
    // Loaded and current values start equal, so a row counts as unchanged until a key alters it.
    w.function_loaded = w.function = lines[i].kind;
    w.contact_loaded = w.contact = lines[i].contact;
  }

  for (;;) {
    draw();
    int16_t k = Read_Scan_Key();
    Key = k > 0 ? k : 0;
    // Only after the key has been read, so the message was on the screen while the program waited;
    // before the key is handled, so that can set a new one.
    Melding[0] = 0;
    if (Edit) {
      // list_key makes its own copy of the row, because Ins may move rows and select another.
      wis = WIS[selected()];
      edit_key(k);
      WIS[selected()] = wis;
    } else if (!list_key(k)) {
      break;
    }
  }
  return write_changes();
}

// Keys still waiting when the editor ends are discarded, so they do not reach whatever runs next.
int Wiss_Main() {
  int16_t rc = Wis_Window();
  Drain_Keys();
  return rc;
}

}  // namespace spxwiss
