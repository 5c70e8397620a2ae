// SPX-HAND: the hand-controller table editor (see hand.h).
//
// Owns the editor's slots HAND, the locomotive chooser LOC, the selection and the modes.
// Called by the program's main and the tests. Calls the exchange module (locs.tmp and hand.tmp
// in, newhand.tmp out), the tools' contact helpers (GetS88, PrtS88, prtword, Get_4bit_S88hand)
// and the S88 bus through the track signal library (S88_Init, ClockS88, S88bus), the game port
// at 201h, MenuWindow and the console.
#include "tools/editors/hand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/spxtools.h"
#include "tools/editors/editors.h"

namespace spxhand {

// Slots run from 1 to HAND_SLOTS; element 0 is not used by the loops. load_hands fills them, each
// pass of Hand_Window draws them and then lets one key act on a copy of the selected slot, and
// write_changes turns the result into the lines for the main program. Drawing is not passive: it
// also sets joystick numbers and changed flags here.
HandEdit_Record HAND[HAND_SLOTS + 1];
LocChoice_Record LOC[LOC_ROWS + 1];
// The chooser shows loc_W lines of loc_Max. N counts the locomotives scrolled off the top and
// n_Loc is the selected line in view, from 1, so the selection is LOC[N + n_Loc].
int16_t loc_Max = 0, loc_W = 0, n_Loc = 1, N = 0;
int16_t Slot = 1;
int16_t New = 0;
int16_t Chooser = 0;
// The last game-port count, which the + and - keys turn into the calibration limits.
int16_t Actual = 0;

namespace {

constexpr uint16_t kGamePort = 0x201;
constexpr int16_t kGameReads = 999;

// Hand_Window copies the slot in after drawing and back after the key, so key handlers must change
// this copy; a change made directly in HAND[Slot] would be overwritten.
HandEdit_Record hand;   // the selected slot while a key acts on it
// Renewed by each draw with the chooser open, so Enter takes the address of the line that is on
// the screen.
int16_t Chosen = 0;     // the chooser's locomotive address
char Melding[48];       // the message of new mode, until the next key

// Address 0 marks a free slot, whatever the other fields hold.
bool defined(const HandEdit_Record& h) { return h.address != 0; }

// Only sets the flag: a value changed and later put back still counts as changed. The joystick
// number is not compared.
void update_changed(HandEdit_Record& h) {
  if (h.type != h.type_loaded || h.address != h.address_loaded ||
      h.contact != h.contact_loaded || h.min != h.min_loaded || h.max != h.max_loaded)
    h.changed = 1;
}

// A push-button contact starts a group of four (contact 1, 5, 9 or 13 of its module) on the
// configured chains.
bool contact_ok(int16_t c) {
  // Contacts count from 1 with 16 to a module. Contact 21 gives 20 % 4 = 0 and 20 / 16 = 1, so it
  // is a group start on the second module and needs at least two modules; contact 22 gives 21 % 4
  // = 1 and is refused.
  return c >= 1 && (c - 1) % 4 == 0 && (c - 1) / 16 < S88_aantal_1 + S88_aantal_sec;
}

// ---- the screen ----

void Display_Hand(int16_t s) {
  const HandEdit_Record& h = HAND[s];
  if (h.type == HAND_KEYBOARD) cputs("keyboard");
  else if (h.type == HAND_GAME_PORT) cprintf("GP%d", h.joystick);
  else if ((h.type == HAND_BUTTONS || h.type == HAND_BUTTONS_REVERSE) && h.contact > 0)
    PrtS88(h.contact, "S88 ", "c");
}

// Draws one line per slot, slot s on row s + 1, and brings the changed flag of each defined slot
// up to date on the way.
void Hand_Lijst(int16_t slot, bool new_mode) {
  Menu_Area(4, 2, 20, 20);
  Colours(BLUE, CYAN);
  clrscr();
  for (int16_t s = 1; s <= HAND_SLOTS; ++s) {
    HandEdit_Record& h = HAND[s];
    bool sel = s == slot;
    Colours(YELLOW, CYAN);
    gotoxy(1, s + 1);
    if (s < 16) cprintf("%X", s);
    else putch('G');
    // The slot being made has no settled values yet, so its line shows only the word and the rest
    // of the loop is skipped.
    if (sel && new_mode) {
      Colours(YELLOW, RED);
      cputs("     nieuw      ");
      continue;
    }
    int16_t bg = sel ? RED : WHITE;
    Colours(sel ? YELLOW : BLUE, bg);
    if (!defined(h)) {
      cputs("       -        ");
      continue;
    }
    update_changed(h);
    cprintf("%5d           ", h.address);
    gotoxy(8, s + 1);
    Display_Hand(s);
    if (h.deleted) {
      Colours(sel ? YELLOW : RED, bg);
      gotoxy(3, s + 1);
      cputs("    delete      ");
    }
    // Drawn last because the address text has already filled column 17 with a blank.
    if (h.changed) {
      gotoxy(17, s + 1);
      putch(19);
    }
  }
  Menu_Whole();
}

// The chooser in the slot list's place; returns the address on the selected line, 0 for none.
int16_t Loc_Lijst(int16_t line) {
  Menu_Area(4, 2, 20, 20);
  Colours(BLUE, CYAN);
  clrscr();
  int16_t result = 0;
  // With no locomotives the window would have no lines; the result then stays 0, which Enter in
  // the chooser stores as no address.
  if (loc_W > 0) {
    Menu_Area(4, 2, 20, static_cast<int16_t>(1 + loc_W));
    textbackground(WHITE);
    clrscr();
    for (int16_t i = 1; i <= loc_W && N + i <= loc_Max; ++i) {
      const LocChoice_Record& l = LOC[N + i];
      if (i == line) Colours(YELLOW, RED);
      else Colours(BLUE, WHITE);
      gotoxy(2, i);
      // The sign of the address is dropped both here and in the result, so a negative address in
      // the list is shown and chosen as its positive value.
      cprintf("%5d %.8s", std::abs(l.address), l.name);
      if (i == line) result = static_cast<int16_t>(std::abs(l.address));
    }
    Colours(BLUE, WHITE);
    // The arrows tell that the list goes on: below when the last line in view is not the last
    // locomotive, above when N has moved from 0.
    if (N + loc_W < loc_Max) {
      gotoxy(10, loc_W);
      cprintf(" %c%c", 31, 31);
    }
    if (N > 0) {
      gotoxy(10, 1);
      cprintf("%c%c", 30, 30);
    }
  }
  Menu_Whole();
  return result;
}

void help_line(int16_t& row, const char* text) {
  gotoxy(5, row++);
  cputs(text);
}

// Picks the key list by mode: chooser, new controller or slot list. It works in a window of its
// own in screen coordinates and must give back the menu window, which the other drawing functions
// count from.
void draw_help() {
  window(28, 6, 73, 23);
  Colours(BLUE, CYAN);
  clrscr();
  const HandEdit_Record& h = HAND[Slot];
  int16_t row = 10;
  char buf[48];
  if (New && Chooser) {
    std::snprintf(buf, sizeof buf, "      %c %c : sel.Loc   ", 24, 25);
    help_line(row, buf);
    help_line(row, "    Enter : kies Loc");
  } else if (New) {
    std::snprintf(buf, sizeof buf, "      %c %c : sel.Type   ", 27, 26);
    help_line(row, buf);
    if (h.type >= 2 && h.type <= 4) help_line(row, "    0t/9m : S88-contact  (+ Enter)");
    help_line(row, "      Ins : koppel aan loc.adres");
    if (h.type > 1 && h.address && h.contact) help_line(row, "    Enter : bevestig     ");
  } else {
    std::snprintf(buf, sizeof buf, "      %c %c : selecteer regelaar    ", 24, 25);
    help_line(row, buf);
    if (h.type == HAND_EMPTY) help_line(row, "      Ins : insert nieuwe regelaar");
    else help_line(row, h.deleted ? "      Del : maak verwijdering ongedaan"
                                  : "      Del : verwijder handregelaar");
    help_line(row, "      Esc : STOP         ");
    if (h.type == HAND_GAME_PORT) {
      row++;
      help_line(row, "  Calibreer gamepoort met act.waarde");
      help_line(row, "        - : mininale waarde");
      help_line(row, "        + : maximale waarde");
    }
  }
  Menu_Whole();
}

void label(int16_t row, const char* text) {
  Colours(YELLOW, CYAN);
  gotoxy(23, row);
  cputs(text);
  Colours(WHITE, CYAN);
  gotoxy(39, row);
}

const char* type_text(int16_t t) {
  switch (t) {
    case HAND_EMPTY: return "lege plaats";
    case HAND_GAME_PORT: return "Gamepoort";
    case HAND_BUTTONS: return "S88-drukknop (0-max)";
    case HAND_BUTTONS_REVERSE: return "S88-drukknop (min-0-max)";
    default: return "onbekend type";
  }
}

void draw_detail() {
  HandEdit_Record& h = HAND[Slot];
  label(4, "         Type");
  cprintf("%d", h.type);
  Colours(RED, CYAN);
  gotoxy(45, 4);
  cputs(type_text(h.type));
  if (h.type < HAND_GAME_PORT || h.type > HAND_BUTTONS_REVERSE) return;
  label(5, " tbv locadres");
  cprintf("%d     ", h.address);
  if (h.type == HAND_GAME_PORT) {
    label(6, " Gamepoort No");
    // A game-port controller gets its joystick here, while being drawn. The draw comes before the
    // slot is copied for the key, so the number is in the copy that is written back.
    if (h.joystick == 0) h.joystick = Free_Joystick(Slot);
    if (New) textcolor(RED);
    cprintf("%d", h.joystick);
    if (New || !defined(h)) return;
    label(7, "   min.waarde");
    cprintf("%d   ", h.min);
    label(8, "   max.waarde");
    cprintf("%d   ", h.max);
    label(9, "   act.waarde");
    // A usable calibration has min below max; equal values, such as 0 and 0 before any
    // calibration, bring up the question beside both lines.
    if (h.min >= h.max) {
      Colours(RED, CYAN);
      gotoxy(43, 7);
      cputs("calibratie fout?");
      gotoxy(43, 8);
      cputs("calibratie fout?");
    }
    return;
  }
  // Gives up the joystick number when the type was stepped away from the game port.
  h.joystick = 0;
  label(6, "S88-contacten");
  if (h.contact > 0) {
    PrtS88(h.contact, "", "c");
    cputs("( t/m ");
    // The stored contact is the first of four: 5 is shown as the group 5 to 8.
    PrtS88(static_cast<int16_t>(h.contact + 3), "", "c");
  } else {
    cputs("*.** ( t/m *.** ");
  }
  cputs(")");
  if (New) return;
  label(7, "   S88-status");
  label(8, "        actie");
}

void draw() {
  // The help clears its panel first, so the texts that share the panel have to be drawn after it.
  draw_help();
  if (Chooser) Chosen = Loc_Lijst(n_Loc);
  else Hand_Lijst(Slot, New != 0);
  Colours(BLUE, CYAN);
  gotoxy(21, 10);
  for (int i = 0; i < 48; ++i) putch(205);
  putch(185);
  if (Slot == 1) {
    Colours(RED, CYAN);
    gotoxy(23, 18);
    cputs("  PAS OP! Regelaar 1 is gekoppeld aan de  ");
    gotoxy(23, 19);
    cprintf("   toetsenbord %c %c locomotief selectie!   ", 24, 25);
  }
  // Uses the same row as the warning for slot 1 and therefore comes after it, so that the message
  // wins.
  if (New && Melding[0]) {
    Colours(YELLOW, RED);
    gotoxy(23, 18);
    cputs(Melding);
  }
  draw_detail();
}

// ---- the live read-out ----

// 100 ms of S88 reading; without a parallel port a plain pause, so that a pass lasts as long.
void s88_pass() {
  if (S88_port != 0 && MsecLoop != 0) ClockS88(100.0f);
  else delay(100);
}

void s88_readout(const HandEdit_Record& h) {
  Colours(WHITE, CYAN);
  gotoxy(39, 7);
  if (h.contact > 0 && S88_port != 0) {
    // The module is counted from 0 for S88bus and from 1 on the screen: contact 21 is module index
    // 1, shown as 2, position 5.
    int16_t module = static_cast<int16_t>((h.contact - 1) / 16);
    cprintf("%d.", module + 1);
    prtword(static_cast<int16_t>((h.contact - 1) % 16 + 1), S88bus[module]);
    textbackground(CYAN);
  } else {
    cprintf("%19s", "");
  }
  // This wait also sets the pace of the loop in live_readout, so it runs for every type, before
  // the type is tested.
  s88_pass();
  if (h.type != HAND_BUTTONS && h.type != HAND_BUTTONS_REVERSE) return;
  int16_t code = S88_port != 0 ? Get_4bit_S88hand(h.contact) : 0;
  gotoxy(39, 8);
  cputs(Command_Text(code));
}

// One measurement: the timers started, then the port counted until the joystick's axis bit
// falls; the buttons from the last read.
void game_readout(const HandEdit_Record& h) {
  delay(200);
  outportb(kGamePort, 0);
  uint8_t axis = h.joystick == 2 ? 0x02 : 0x01;
  uint8_t v = 0;
  Actual = 0;
  // The loop does not stop when the axis bit falls, so v ends as the last read, used for the
  // buttons. A bit already low at the first read leaves Actual 0 and the next read makes it 1; a
  // final 0 thus means that the bit never fell.
  for (int16_t count = 0; count < kGameReads; ++count) {
    v = inportb(kGamePort);
    if (Actual == 0 && !(v & axis)) Actual = count;
  }
  char buttons[16] = "";
  if (h.joystick == 2) {
    // The button bits are low while pressed, hence the negated tests.
    if (!(v & 0x40)) std::strcat(buttons, "SW3 ");
    if (!(v & 0x80)) std::strcat(buttons, "SW4 ");
  } else {
    if (!(v & 0x10)) std::strcat(buttons, "SW1 ");
    if (!(v & 0x20)) std::strcat(buttons, "SW2 ");
  }
  Colours(RED, CYAN);
  gotoxy(39, 9);
  cprintf("%d %-8s", Actual, buttons);
}

// Repeats the measurement until a key waits and leaves that key for Read_Scan_Key in Hand_Window.
// An empty slot, or a type without read-out, returns at once and the main loop then waits for the
// key.
void live_readout() {
  const HandEdit_Record& h = HAND[Slot];
  if (!defined(h)) return;
  while (!kbhit()) {
    if (h.type == HAND_GAME_PORT) game_readout(h);
    else if (h.type > HAND_GAME_PORT) s88_readout(h);
    else return;
  }
}

// ---- keys ----

void contact_entry(int16_t k) {
  Colours(WHITE, BLUE);
  // The key that opened the entry is passed on as its first digit, a point as 0.
  int16_t c = GetS88(39, 6, static_cast<int16_t>(k == '.' ? 0 : k - '0'));
  while (Key != KEY_ESC && !contact_ok(c)) {
    Colours(YELLOW, RED);
    gotoxy(23, 18);
    cputs("?    S88-contact moet *.01 of *.05    ?");
    gotoxy(23, 19);
    cputs("?    of *.09 of *.13 zijn             ?");
    Key = 0;
    Colours(WHITE, BLUE);
    c = GetS88(39, 6, 0);
  }
  // Esc stores 0, no contact, and Enter in new mode then refuses to confirm a push-button
  // controller.
  hand.contact = Key == KEY_ESC ? 0 : c;
}

void chooser_open() {
  n_Loc = 1;
  N = 0;
  Chooser = 1;
}

// The type stepped by Left or Right; a game-port controller is not offered without a free
// joystick.
void step_type(int16_t d) {
  if ((d < 0 && hand.type > 1) || (d > 0 && hand.type < 3))
    hand.type = static_cast<int16_t>(hand.type + d);
  // Works in both directions: Left from the push buttons lands on the game port and, with both
  // joysticks taken, is put back, so the type seems to stay.
  if (hand.type == HAND_GAME_PORT && Free_Joystick(Slot) == 0) hand.type = HAND_BUTTONS;
}

void new_key(int16_t k) {
  Melding[0] = 0;
  switch (k) {
    case KEY_ENTER:
      // Enter has stages: in the chooser it takes the address, with address and contact complete
      // it ends new mode, without an address it opens the chooser, and otherwise it reports the
      // missing contact.
      if (Chooser) {
        hand.address = Chosen;
        Chooser = 0;
      } else if (hand.address &&
                 (hand.type == HAND_GAME_PORT || (hand.type > 1 && hand.contact))) {
        New = 0;
      } else if (!hand.address) {
        std::strcpy(Melding, "        Selecteer locomotief(adres)       ");
        chooser_open();
      } else {
        std::strcpy(Melding, "      Nog geen S88-contact opgegeven      ");
      }
      break;
    case KEY_ESC:
      // Address 0 makes the slot free again, so write_changes passes over it.
      hand.type = hand.address = hand.contact = hand.joystick = 0;
      New = 0;
      Chooser = 0;
      break;
    case KEY_DOWN:
      // The selection moves down to the last line in view, then the list scrolls under it. With 10
      // lines and 12 locomotives, N goes to 1 and 2 and stops there, as 2 + 10 = 12.
      if (n_Loc < loc_W && n_Loc < loc_Max) ++n_Loc;
      else if (N + n_Loc < loc_Max) ++N;
      break;
    case KEY_UP:
      if (n_Loc > 1) --n_Loc;
      else if (N > 0) --N;
      break;
    case KEY_LEFT: step_type(-1); break;
    case KEY_RIGHT: step_type(1); break;
    case KEY_INS: chooser_open(); break;
    default:
      if (hand.type > 1 && (k == '.' || (k >= '1' && k <= '9'))) contact_entry(k);
      break;
  }
}

// A list-mode key; false for the end of the run.
bool list_key(int16_t k) {
  switch (k) {
    case KEY_ESC: return false;
    case KEY_DOWN:
      if (Slot < HAND_SLOTS) ++Slot;
      break;
    case KEY_UP:
      if (Slot > 1) --Slot;
      break;
    case '+':
      // The limits are set inside the measured extremes and cut to whole numbers: a count of 333
      // gives max 299, and with - a count of 21 gives min 31.
      if (hand.type == HAND_GAME_PORT) hand.max = static_cast<int16_t>(Actual * 0.9);
      break;
    case '-':
      if (hand.type == HAND_GAME_PORT) hand.min = static_cast<int16_t>(Actual * 1.5);
      break;
    case KEY_INS:
      // An occupied slot is left alone. The loaded values are cleared together with the current
      // ones, so whatever is then chosen counts as a change.
      if (hand.type != HAND_EMPTY) break;
      hand.deleted = hand.changed = 0;
      hand.type_loaded = hand.type = 0;
      hand.address_loaded = hand.address = 0;
      hand.contact_loaded = hand.contact = 0;
      hand.joystick = 0;
      HAND[Slot] = hand;
      Hand_Lijst(Slot, true);
      New = 1;
      break;
    case KEY_DEL:
      // Only a mark, which a second Del takes away; the values stay in the slot until
      // write_changes looks at the mark.
      hand.deleted = static_cast<int16_t>(!hand.deleted);
      break;
    default:
      break;
  }
  return true;
}

void load_hands() {
  for (HandEdit_Record& h : HAND) h = HandEdit_Record{};
  static Hand_Line lines[2 * XCH_HANDS];
  Hand_Head head;
  int n = Read_HandTmp(&head, lines, 2 * XCH_HANDS, nullptr);
  // Without a readable hand.tmp the editor goes on with empty slots and the S88 settings as they
  // were.
  if (n < 0) return;
  delayC = head.delayC;
  S88_aantal_1 = head.S88_aantal_1;
  S88_aantal_2 = head.S88_aantal_2;
  S88_aantal_sec = head.S88_aantal_sec;
  for (int i = 0; i < n; ++i) {
    const Hand_Line& l = lines[i];
    if (l.type == 0 || l.address == 0) continue;
    // The line's own slot number decides the place, so it must lie within HAND; a second line for
    // the same slot replaces the first.
    HandEdit_Record& h = HAND[l.slot];
    h = HandEdit_Record{};
    // Both copies get the same value, so that update_changed sees a difference only after an edit.
    h.type_loaded = h.type = l.type;
    h.address_loaded = h.address = l.address;
    h.contact_loaded = h.contact = l.contact;
    h.max_loaded = h.max = l.max;
    h.min_loaded = h.min = l.min;
    h.joystick = l.joystick;
    h.loaded = 1;
  }
}

// newhand.tmp, also without changes: a deletion of a controller the main program has, else a
// changed controller that is defined. A controller made in this run and then marked for
// deletion writes nothing.
int16_t write_changes() {
  static NewHand_Line out[XCH_NEWHAND_LINES];
  int n = 0;
  for (int16_t s = 1; s <= HAND_SLOTS; ++s) {
    HandEdit_Record& h = HAND[s];
    if (defined(h)) update_changed(h);
    if (h.deleted) {
      // A deletion is the negated slot number with all else 0: slot 5 goes out as -5, where a
      // changed controller goes out as 5 with its values.
      if (h.loaded) out[n++] = NewHand_Line{0, static_cast<int16_t>(-s), 0, 0, 0, 0, 0, 0};
      continue;
    }
    if (!h.changed || !defined(h) || h.type == HAND_EMPTY) continue;
    out[n++] = NewHand_Line{0, s, h.type, h.address, h.contact, h.min, h.max, h.joystick};
  }
  if (Write_NewHand(out, n) == 0) return 0;
  Notice(14, 12, " newhand.tmp kan niet worden geschreven! ");
  return 1;
}

}  // namespace

// The texts are all 17 characters wide, blanks included, so each one wipes out the one before it
// on the screen.
const char* Command_Text(int16_t code) {
  switch (code) {
    case 0: return "                 ";
    case 8: return "stapje hoger     ";
    case 4: return "stapje lager     ";
    case 12: return "Noodstop         ";
    case 2: return "Stop             ";
    case 14: return "functie          ";
    case 1: return "Shift            ";
    case 3: return "Richting         ";
    default: return "niet gedefinieerd";
  }
}

// Returns the lowest joystick, 1 or 2, not held by another defined game-port slot, or 0 when both
// are taken. The asking slot is left out, so it does not block its own number; a controller
// without an address holds none yet.
int16_t Free_Joystick(int16_t slot) {
  for (int16_t j = 1; j <= 2; ++j) {
    bool used = false;
    for (int16_t s = 1; s <= HAND_SLOTS; ++s)
      used = used || (s != slot && defined(HAND[s]) && HAND[s].type == HAND_GAME_PORT &&
                      HAND[s].joystick == j);
    if (!used) return j;
  }
  return 0;
}

int16_t Hand_Window() {
  MenuWindow(4, 19, 70, 1, 3, " H A N D r e g e l a a r s ");
  Slot = 1;
  New = Chooser = 0;
  Actual = 0;
  Melding[0] = 0;
  n_Loc = 1;
  N = 0;

  static Locs_Line locs[LOC_ROWS];
  Locs_Head lh;
  int nl = Read_LocsTmp(&lh, locs, LOC_ROWS, nullptr);
  // locs.tmp decides whether the main program started the editor, so this comes before the hand
  // table is read and the S88 bus is touched.
  if (nl < 0) return Not_From_Spoorvex();
  // Has to come before S88_Init, as it brings in the delay and the S88 module counts from
  // hand.tmp.
  load_hands();
  loc_Max = 0;
  for (int i = 0; i < nl; ++i) {
    LocChoice_Record& l = LOC[++loc_Max];
    l.record = locs[i].record;
    std::memcpy(l.type, locs[i].type, sizeof l.type);
    l.address = locs[i].address;
    l.second_address = locs[i].second_address;
    std::memcpy(l.name, locs[i].name, sizeof l.name);
  }
  loc_W = loc_Max < CHOOSER_LINES ? loc_Max : CHOOSER_LINES;

  Colours(BLUE, CYAN);
  S88_Init(2);
  Colours(BLUE, CYAN);
  gotoxy(55, 2);
  cprintf("SN=%d", S88_aantal_1);
  if (S88_aantal_sec != 0) cprintf(":%d ", S88_aantal_sec);

  for (;;) {
    draw();
    // In new mode the values are not settled, so nothing is measured and the loop waits for the
    // key directly.
    if (!New) live_readout();
    int16_t k = Read_Scan_Key();
    if (k >= 'A' && k <= 'Z') k = static_cast<int16_t>(k + ('a' - 'A'));
    // Extended keys are negative and become 0 here, so Key holds only typed characters;
    // contact_entry tests it for Esc.
    Key = k > 0 ? k : 0;
    int16_t s = Slot;  // the slot the key acts on (Up and Down move on from it)
    hand = HAND[s];
    if (New) {
      new_key(k);
    } else if (!list_key(k)) {
      // Leaves before the write-back, which loses nothing, since Esc has not altered the copy.
      break;
    }
    HAND[s] = hand;
  }
  return write_changes();
}

int Hand_Main() {
  int16_t rc = Hand_Window();
  Drain_Keys();
  return rc;
}

}  // namespace spxhand
