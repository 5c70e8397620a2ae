// SPX-S88S: the S88 specials editor (see s88s.h).
//
// Owns the editor's specials S88, the turnout chooser WIS and the selections. Called by the
// program's main and the tests. Calls the exchange module (s88s88s.tmp and spx-spec.tmp in,
// news88s.tmp out, the specials' text), the tools' PrtS88, MenuWindow, the console and the
// speaker. Reads no S88 contact and sends no track signal.
#include "tools/editors/s88s.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/spxtools.h"
#include "tools/editors/editors.h"

namespace spxs88s {

// Zero-based, filled from 0 to s88Max - 1. Entries stay in place for the whole run: Del only
// toggles a mark, so an index remains valid until write_changes.
S88Spec_Entry S88[S88_ENTRIES];
int16_t s88Max = 0;
// Filled from 1, unlike S88: element 0 stays unused and count is the index of the last turnout. A
// contact of 0 means the turnout is still free.
WisChoice_Record WIS[WIS_ROWS + 1];
int16_t count = 0;
// Offset + Row is the index in S88 of the selected special; both start at 0.
int16_t Row = 0, Offset = 0;
// The chooser's row starts at 1, so Chooser_Offset + Chooser_Row indexes WIS directly.
int16_t Chooser_Row = 1, Chooser_Offset = 0;
int16_t Modules = S88_MODULES_ALL;

namespace {

constexpr int kField = 9;  // positions of the contact field
constexpr const char* kTitle = "  S 8 8   S p e c i a l s  ";

// Edit_Text reads it to choose the text for Del, so List has to run first. With an empty list it
// keeps its old value, which is why Edit_Text also tests s88Max.
S88Spec_Entry s88;   // the selected special after List
char Melding[64];    // a message on the divider until the next key

void beep(unsigned ms) {
  sound(1000);
  delay(ms);
  nosound();
}

bool any_mark(const S88Spec_Entry& e) { return e.deleted || e.inserted || e.changed; }

// The special as the exchange files carry it: an 'A' special's contact shows the sense of
// its turnout, as the main program writes it.
S88s_Special exchange_form(const S88Spec_Entry& e) {
  // Works on a copy, so the entry in S88 keeps its positive contact. With turnout -12 and contact
  // 37 the copy gets contact -37.
  S88s_Special s = e.s;
  if (s.type == 'A')
    s.contact = static_cast<int16_t>(s.turnout < 0 ? -std::abs(s.contact) : std::abs(s.contact));
  return s;
}

// The text position of the contact's first digit.
int contact_position(const char* text, char kind) {
  // Counts words from 0: the contact is the second word for kind 'A' and the third for other
  // kinds. A leading minus is skipped, and 0 comes back when the text has too few words.
  int word = 0, wanted = kind == 'A' ? 1 : 2;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == ' ' || (i > 0 && text[i - 1] != ' ')) continue;
    if (word++ == wanted) return text[i] == '-' ? i + 1 : i;
  }
  return 0;
}

void divider() {
  Colours(W_textcolor, W_background);
  gotoxy(2, 13);
  putch(204);
  for (int x = 3; x <= 68; ++x) putch(205);
  putch(185);
}

void open_window() {
  MenuWindow(4, 19, 70, 1, 3, kTitle);
  divider();
}

// ---- the list ----

void List(int16_t row, int16_t offset) {
  char text[XCH_LINE];
  for (int16_t i = 0; i < LIST_ROWS; ++i) {
    // The list ends at the first entry past s88Max or without a positive number.
    int16_t p = static_cast<int16_t>(offset + i);
    if (p >= s88Max || S88[p].number <= 0) break;
    const S88Spec_Entry& e = S88[p];
    Special_Text(e, text, sizeof text);
    Colours(BLUE, CYAN);
    gotoxy(3, i + 2);
    cprintf("%2d ", p);
    Colours(any_mark(e) ? RED : BLUE, WHITE);
    cprintf("%.53s", text);
    // The sense of an 'A' special is in the sign of its turnout, that of the others in the sign of
    // their contact.
    if (e.s.type == 'A')
      cputs(e.s.turnout < 0 ? "  // aan > afbuigend" : "  // aan > recht");
    else
      cputs(e.s.contact < 0 ? "  // aan/uit > afbuigend/recht" : "  // aan/uit > recht/afbuigend");
    while (wherex() < 68) putch(' ');
    // Wipes the eight positions of the mark first, so that a long text does not show around or
    // instead of it.
    gotoxy(56, i + 2);
    cputs("        ");
    // One mark is shown, and delete wins: undoing the deletion brings the insert or change mark
    // back.
    const char* mark = e.deleted    ? " delete "
                       : e.inserted ? " insert "
                       : e.changed  ? " change "
                                    : "";
    if (mark[0]) {
      Colours(YELLOW + BLINK, RED);
      gotoxy(56, i + 2);
      cputs(mark);
    }
    // The text starts in column 6, after the number and a space, so writing a space and six
    // characters from column 5 lays the highlight exactly over it.
    if (i == row) {
      Colours(YELLOW, RED);
      gotoxy(5, i + 2);
      cprintf(" %.6s", text);
    }
  }
  Colours(RED, WHITE);
  gotoxy(65, 2);
  if (offset > 0) cprintf("%c%c%c", 30, 30, 30);
  else cputs("   ");
  gotoxy(65, 12);
  // Window row 12 shows entry offset + 10, so the arrows appear when the last entry lies beyond
  // it: at offset 0 that is from twelve specials on.
  if (offset + 10 < s88Max - 1) cprintf("%c%c%c", 31, 31, 31);
  else cputs("   ");
  Colours(BLUE, CYAN);
  if (offset + row < s88Max) s88 = S88[offset + row];
  gotoxy(13, row + 2);
}

void Edit_Text() {
  Clear_Screen_Area(8, 18, 73, 22, CYAN);
  // Drawing the divider again also wipes a message that stood on it.
  divider();
  Colours(BLUE, CYAN);
  gotoxy(10, 14);
  cprintf("           %c %c : selecteer", 30, 31);
  gotoxy(10, 15);
  if (s88Max > 0 && s88.deleted) cputs("           Del : maak delete ongedaan                 ");
  else cputs("           Del : delete s88 bediening (wissel blijft) ");
  gotoxy(10, 16);
  cputs("       <Enter> : Edit S88 contact ");
  gotoxy(10, 17);
  cputs("             - : verander recht/afbuigend situatie  ");
  gotoxy(10, 18);
  cputs("             S : voeg S88-bediening toe aan wissel  ");
  gotoxy(10, 19);
  cputs("             W : creeer type SW S88-wisselbediening ");
  gotoxy(10, 20);
  cputs("           Esc : keer terug naar Spoorvex           ");
  if (Melding[0]) {
    Colours(YELLOW, RED);
    gotoxy(4, 13);
    cputs(Melding);
  }
  Colours(BLUE, CYAN);
  gotoxy(36, 20);
}

// ---- the contact field ----

// The field at screen column sx, row sy, starting with contact (0: " *.** "). Returns the
// contact once one of the layout is confirmed, 0 after Esc.
int16_t get_S88(int16_t sx, int16_t sy, int16_t contact) {
  // sx and sy are screen positions, so the window must be the full screen. Both callers go back
  // with Menu_Whole.
  window(1, 1, 80, 25);
  char field[kField + 1];
  std::memset(field, ' ', kField);
  field[kField] = 0;
  // Position 0 stays blank and the contact starts at position 1, where the cursor is placed too.
  if (contact > 0) {
    const char* t = PrtS88(contact, "", "");
    std::memcpy(field + 1, t, std::strlen(t));
  } else {
    std::memcpy(field + 1, "*.**", 4);
  }
  int cur = 1;
  bool message = false;
  for (;;) {
    Colours(YELLOW, RED);
    gotoxy(sx, sy);
    cprintf("%s ", field);
    gotoxy(sx + cur, sy);
    int16_t k = Read_Scan_Key();
    if (message) {
      Colours(YELLOW, CYAN);
      gotoxy(sx + 10, sy);
      cprintf("%34s", "");
      message = false;
    }
    // 0 cannot be mistaken for a contact, since confirmed contacts start at 1.
    if (k == KEY_ESC) return 0;
    // The cursor may stand one past the last position; typing there is refused, but backspace
    // still works. Keys overwrite in place and nothing shifts.
    if (k == KEY_RIGHT && cur < kField) ++cur;
    else if (k == KEY_LEFT && cur > 0) --cur;
    else if (k == KEY_BACKSPACE && cur > 0) field[--cur] = ' ';
    else if ((std::isdigit(k) || k == '.') && cur < kField) {
      field[cur] = static_cast<char>(k);
      // A point resets the two positions behind it to stars, so old contact digits do not linger:
      // typing 5 and a point gives "5.**".
      if (k == '.')
        for (int i = cur + 1; i <= cur + 2 && i < kField; ++i) field[i] = '*';
      ++cur;
    } else if (k == KEY_ENTER) {
      int16_t m = 0, c = 0;
      // The contact is tested before the module. A valid field becomes a number counted from 1
      // with sixteen per module: 5.01 gives (5 - 1) * 16 + 1 = 65.
      Field_Contact(field, &m, &c);
      char why[48] = "";
      if (c < 1 || c > 16) std::snprintf(why, sizeof why, "%d verkeerd contactnummer (1t/m16)", c);
      else if (m < 1 || m > Modules)
        std::snprintf(why, sizeof why, "%d verkeerd modulenummer (1t/m%d)", m, Modules);
      else return static_cast<int16_t>((m - 1) * 16 + c);
      Colours(RED + BLINK, LIGHTGRAY);
      gotoxy(sx + 10, sy);
      cputs(why);
      message = true;
      beep(300);
    }
  }
}

// Enter on a special: its contact typed over the one in its row (an 'W' special keeps its
// inversion).
void edit_contact() {
  // The caller has checked that the list is not empty.
  S88Spec_Entry& e = S88[Offset + Row];
  Clear_Screen_Area(8, 18, 73, 23, CYAN);
  window(8, 18, 73, 23);
  Colours(BLUE, CYAN);
  gotoxy(15, 2);
  cputs("Invoer nieuw / ander S88 contact");
  gotoxy(15, 3);
  cputs("geef de bezetmelder (Module.Contact als **.**) ");
  gotoxy(15, 4);
  cputs("Enter : bevestig invoer ");
  char text[XCH_LINE];
  Special_Text(e, text, sizeof text);
  // Makes the field's first digit land on the old one: the text starts in column 6 and the field
  // has a blank before its digits, hence 5. The call then turns window positions into screen
  // positions.
  int16_t x = static_cast<int16_t>(5 + contact_position(text, e.s.type));
  int16_t c = get_S88(static_cast<int16_t>(W_left + x - 1), static_cast<int16_t>(W_top + Row + 1),
                      static_cast<int16_t>(std::abs(e.s.contact)));
  Menu_Whole();
  if (c == 0) return;
  // With -37 in a 'W' special, typing contact 65 stores -65. An 'A' special stays positive here
  // and gets its sign in exchange_form.
  e.s.contact = static_cast<int16_t>(e.s.type == 'W' && e.s.contact < 0 ? -c : c);
  // An inserted special needs no change mark, because its insertion line is made at the end from
  // its final values.
  if (!e.inserted) e.changed = 1;
  List(Row, Offset);
  beep(100);
}

// ---- the turnout chooser ----

void draw_chooser() {
  Clear_Screen_Area(8, 17, 73, 23, CYAN);
  window(8, 17, 73, 23);
  Colours(BLUE, CYAN);
  gotoxy(22, 2);
  cprintf("    %c %c : selecteer de wissel", 30, 31);
  gotoxy(20, 3);
  cputs("            waaraan de S88-bediening");
  gotoxy(20, 4);
  cputs("            wordt gekoppeld.");
  gotoxy(20, 5);
  cputs("    Enter : bevestig wissel keuze");
  gotoxy(20, 6);
  cputs("      Esc : hoofdmenu");
  // The frame is drawn in screen coordinates, across the borders of the text windows.
  window(1, 1, 80, 25);
  Colours(W_textcolor, W_background);
  gotoxy(23, W_top);
  putch(203);
  for (int y = 5; y <= 23; ++y) {
    gotoxy(23, y);
    putch(186);
  }
  gotoxy(23, W_bottom);
  putch(202);
  gotoxy(23, 17);
  putch(204);
  // Fifty characters fill columns 24 to 73, so the closing junction lands in column 74.
  for (int i = 0; i < 50; ++i) putch(205);
  putch(185);

  window(8, 5, 22, 23);
  textbackground(WHITE);
  clrscr();
  for (int16_t k = 1; k <= CHOOSER_ROWS && Chooser_Offset + k <= count; ++k) {
    const WisChoice_Record& w = WIS[Chooser_Offset + k];
    if (k == Chooser_Row) Colours(YELLOW, RED);
    else Colours(BLUE, WHITE);
    gotoxy(2, k);
    cprintf("%3d", std::abs(w.number));
    if (w.contact != 0) {
      // Contact 144 is 9.16, the last with a one-digit module; the extra space lines it up with
      // two-digit modules.
      if (std::abs(w.contact) <= 144) putch(' ');
      cputs(w.contact < 0 ? " -" : "  ");
      cputs(PrtS88(static_cast<int16_t>(std::abs(w.contact)), "", ""));
    } else {
      cputs("       ");
    }
    cputs("   ");
  }
  // The arrows overwrite part of a turnout's row, so they take the selection colours when that row
  // is the selected one.
  auto mark = [](int16_t k, int ch) {
    if (k == Chooser_Row) Colours(YELLOW, RED);
    else Colours(RED, WHITE);
    gotoxy(10, k);
    cprintf(" %c%c%c", ch, ch, ch);
  };
  if (Chooser_Offset + CHOOSER_ROWS < count) mark(CHOOSER_ROWS, 31);
  if (Chooser_Offset > 0) mark(1, 30);
  Menu_Whole();
}

// The contact of a new special asked in the chooser line of turnout w; 0 after Esc.
int16_t ask_contact() {
  Clear_Screen_Area(25, 18, 73, 23, CYAN);
  window(25, 18, 73, 23);
  Colours(BLUE, CYAN);
  gotoxy(1, 1);
  cputs("geef het S88nummer volgens het format ");
  gotoxy(1, 2);
  cputs("'MODULE.CONTACT' bv 5.01 , bevestigen met Enter.");
  gotoxy(1, 4);
  cputs("te gebruiken toetsen: ");
  gotoxy(10, 5);
  cprintf("%c %c 0t/m9 . BackSpace en ENTER", 17, 16);
  // The list window starts at screen row 5 and Chooser_Row at 1, hence 4 + Chooser_Row.
  int16_t c = get_S88(13, static_cast<int16_t>(4 + Chooser_Row), 0);
  Menu_Whole();
  return c;
}

void append(char kind, WisChoice_Record& w, int16_t contact) {
  w.contact = contact;  // it cannot be chosen again
  // add_special has checked that there is a free entry.
  S88Spec_Entry& e = S88[s88Max];
  e = S88Spec_Entry{};
  e.s.type = kind;
  e.s.turnout = w.number;
  e.s.contact = contact;
  if (kind == 'W') std::memcpy(e.s.wtype, w.type, sizeof e.s.wtype);
  e.inserted = 1;
  ++s88Max;
  // Taken after the increment, so the number is the index plus one and is positive, which List
  // needs to show the entry.
  e.number = s88Max;
}

bool any_free_turnout() {
  for (int16_t i = 1; i <= count; ++i)
    if (WIS[i].contact == 0) return true;
  return false;
}

// s and w: a new special of kind 'W' or 'A' for a turnout chosen from the list.
void add_special(char kind) {
  // Both refusals come before anything is drawn; the main loop shows Melding at its next
  // Edit_Text.
  if (s88Max >= S88_ENTRIES) {
    std::snprintf(Melding, sizeof Melding, " Meer dan %d S88-specials kan Spoorvex niet aan! ",
                  S88_ENTRIES);
    return;
  }
  if (!any_free_turnout()) {
    std::strcpy(Melding, " Er is geen wissel zonder S88-bediening! ");
    return;
  }
  Chooser_Row = 1;
  // Plain verticals replace the divider's end junctions while the chooser is open; open_window
  // puts them back.
  gotoxy(2, 13);
  putch(186);
  gotoxy(69, 13);
  putch(186);
  Clear_Screen_Area(8, 5, 73, 16, CYAN);
  Clear_Screen_Area(8, 18, 73, 23, CYAN);
  for (;;) {
    draw_chooser();
    int16_t k = Read_Scan_Key();
    if (k == KEY_DOWN) {
      // The test against count stops the selection at the last turnout when the list is shorter
      // than the window.
      if (Chooser_Row < CHOOSER_ROWS && Chooser_Row < count) ++Chooser_Row;
      else if (Chooser_Offset + Chooser_Row < count) ++Chooser_Offset;
    } else if (k == KEY_UP) {
      if (Chooser_Row > 1) --Chooser_Row;
      else if (Chooser_Offset > 0) --Chooser_Offset;
    } else if (k == KEY_ESC) {
      break;
    } else if (k == KEY_ENTER) {
      WisChoice_Record& w = WIS[Chooser_Offset + Chooser_Row];
      if (w.contact != 0) {
        // This wipes the list as well, but the next draw_chooser restores it. The message starts
        // at screen column 27, right of the list, so it stays readable.
        Clear_Screen_Area(8, 5, 73, 16, CYAN);
        window(8, 5, 73, 16);
        Colours(BLUE, CYAN);
        gotoxy(20, 5);
        cprintf("Wissel %d heeft al een S88-bediening.", w.number);
        gotoxy(20, 7);
        cputs("Het S88-contact is eventueel vanuit het");
        gotoxy(20, 8);
        cputs("hoofdmenu te veranderen.");
        Menu_Whole();
        continue;
      }
      int16_t c = ask_contact();
      // Esc in the contact field leads back to the chooser, not to the main list.
      if (c == 0) continue;
      append(kind, w, c);
      Clear_Screen_Area(8, 5, 73, 16, CYAN);
      Clear_Screen_Area(8, 18, 73, 23, CYAN);
      break;
    }
  }
  open_window();
}

// ---- the end ----

NewS88s_Line line_of(char op, const S88Spec_Entry& e) {
  S88s_Special s = exchange_form(e);
  NewS88s_Line l{};
  l.op = op;
  l.type = s.type;
  l.index = s.index;
  l.turnout = s.turnout;
  l.contact = s.contact;
  std::memcpy(l.wtype, s.wtype, sizeof l.wtype);
  return l;
}

// news88s.tmp when a special carries a mark: the deletions from the last special to the
// first, the changes, the insertions. A special added and then deleted writes nothing; a
// deleted one only its deletion.
int16_t write_changes() {
  static NewS88s_Line out[XCH_NEWS88S_LINES];
  int n = 0;
  // The index must be signed: the loop ends at -1, and with an empty list it starts there. The
  // three loops exclude each other, so a special gives at most one line.
  for (int16_t p = static_cast<int16_t>(s88Max - 1); p >= 0; --p)
    if (S88[p].deleted && !S88[p].inserted) out[n++] = line_of('D', S88[p]);
  for (int16_t p = 0; p < s88Max; ++p)
    if (S88[p].changed && !S88[p].deleted && !S88[p].inserted) out[n++] = line_of('C', S88[p]);
  for (int16_t p = 0; p < s88Max; ++p)
    if (S88[p].inserted && !S88[p].deleted) out[n++] = line_of('I', S88[p]);
  // Without lines no file is written and the result is still 0; 1 means that writing failed.
  if (n == 0 || Write_NewS88s(out, n) == 0) return 0;
  Notice(12, 10, " news88s.tmp kan niet worden geschreven! ");
  return 1;
}

// The modules of both chains, as the main program runs them (spx-spec.tmp, "primary:secondary").
int16_t layout_modules() {
  Spec_Tmp spec;
  if (Read_SpecTmp(&spec) < 0) return S88_MODULES_ALL;
  char* end = nullptr;
  // "6:4" gives 10 modules, and "6" without a colon gives 6. A sum below 1 or above
  // S88_MODULES_ALL falls back to that maximum.
  long primary = std::strtol(spec.s88, &end, 10);
  long secondary = *end == ':' ? std::strtol(end + 1, nullptr, 10) : 0;
  long all = primary + secondary;
  return static_cast<int16_t>(all < 1 || all > S88_MODULES_ALL ? S88_MODULES_ALL : all);
}

}  // namespace

void Special_Text(const S88Spec_Entry& e, char* buf, int size) {
  S88s_Text(exchange_form(e), buf, size);
}

void Field_Contact(const char* field, int16_t* module, int16_t* contact) {
  *module = *contact = 0;
  const char* p = field;
  while (*p == ' ') ++p;
  int m = 0;
  for (int i = 0; i < 3 && std::isdigit(static_cast<unsigned char>(*p)); ++i)
    m = m * 10 + (*p++ - '0');
  // Without a point the contact stays 0, which get_S88 refuses. An untouched "*.**" ends here as
  // well, with module 0.
  if (*p != '.') {
    *module = static_cast<int16_t>(m);
    return;
  }
  ++p;
  // At most two digits are read and a star ends them, so "5.1*" means contact 1, the same as 5.01.
  int c = 0;
  for (int i = 0; i < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++i)
    c = c * 10 + (*p++ - '0');
  *module = static_cast<int16_t>(m);
  *contact = static_cast<int16_t>(c);
}

int16_t S88_Window() {
  open_window();
  // These are globals that keep their values between calls, so each run starts by resetting them.
  s88Max = count = 0;
  Row = Offset = 0;
  Chooser_Row = 1;
  Chooser_Offset = 0;
  Melding[0] = 0;
  Modules = layout_modules();

  static S88s_Special specials[S88_ENTRIES];
  static S88s_Turnout turnouts[WIS_ROWS];
  int ns = 0, nt = 0;
  if (Read_S88sTmp(specials, S88_ENTRIES, &ns, turnouts, WIS_ROWS, &nt, nullptr) < 0) {
    Notice(12, 10, "  Programma alleen vanuit Spoorvex te gebruiken  ");
    return 0;
  }
  for (int i = 0; i < ns; ++i) {
    S88Spec_Entry& e = S88[s88Max++];
    e = S88Spec_Entry{};
    e.s = specials[i];
    // The sign is dropped because exchange_form derives it again from the turnout; inverting the
    // special then only has to change the turnout.
    if (e.s.type == 'A') e.s.contact = static_cast<int16_t>(std::abs(e.s.contact));
    e.number = s88Max;
  }
  for (int i = 0; i < nt; ++i) {
    WisChoice_Record& w = WIS[++count];
    w.index = count;
    std::memcpy(w.type, turnouts[i].type, sizeof w.type);
    w.number = turnouts[i].address;
    w.contact = turnouts[i].contact;
  }

  for (;;) {
    List(Row, Offset);
    Edit_Text();
    int16_t k = Read_Scan_Key();
    if (k >= 'A' && k <= 'Z') k = static_cast<int16_t>(k + ('a' - 'A'));
    // Cleared after the key but before it is handled, so that add_special can leave a new message
    // for the next round.
    Melding[0] = 0;
    // Null with an empty list; the keys that work on a special test it first.
    S88Spec_Entry* e = s88Max > 0 ? &S88[Offset + Row] : nullptr;
    switch (k) {
      case KEY_UP:
        if (Row > 0) --Row;
        else if (Offset > 0) --Offset;
        break;
      case KEY_DOWN:
        // The selection first moves down within the window, and only from the last row does the
        // list scroll.
        if (Row < LIST_ROWS - 1) {
          if (Row < s88Max - 1) ++Row;
        } else if (Offset + Row < s88Max - 1) {
          ++Offset;
        }
        break;
      case KEY_DEL:
        if (e) e->deleted = static_cast<int16_t>(!e->deleted);
        break;
      case KEY_ENTER:
        if (e) edit_contact();
        break;
      case '-':
        if (!e) break;
        // The sign that carries the sense is reversed: the contact's for 'W', the turnout's for
        // the others.
        if (e->s.type == 'W') e->s.contact = static_cast<int16_t>(-e->s.contact);
        else e->s.turnout = static_cast<int16_t>(-e->s.turnout);
        if (!e->inserted) e->changed = 1;
        break;
      // The key letters and the kinds cross: S makes a 'W' special, W an 'A' special.
      case 's': add_special('W'); break;
      case 'w': add_special('A'); break;
      case KEY_ESC: return write_changes();
      default: break;
    }
  }
}

int S88s_Main() {
  int16_t rc = S88_Window();
  // Keys still waiting are removed, so that they do not reach whatever reads the keyboard next.
  Drain_Keys();
  return rc;
}

}  // namespace spxs88s
