// Keyboard commands. Owns key_Tijd and SpecRefresh.
//
// Keyboard() is called once per main-loop pass (spx80g). With no key waiting it does the idle
// duties (selected line, message time-out, scroll hints, number-entry time-out, running light,
// the start screen after 30 s with the track off); with a key it acts on it by the track
// state. Calls the locomotive operations (locdrive), power and redraw (refresh), turnouts and
// the turntable (wissel), the screen (screen), the helpers, number entry (numentry) and the
// companion keys (companions).
#include "main/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "main/companions.h"
#include "main/config.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/inifile.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/numentry.h"
#include "main/p50.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/runner.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

double key_Tijd = 0;
double SpecRefresh = 30.0;

namespace {

// ---- selection ----

// The last record that has a line of its own (display number); 0 when there is none.
int16_t last_shown() {
  for (int16_t i = loc_Max; i >= 1; --i)
    if (LOC[i].display != 0) return i;
  return 0;
}

// One numbered line back (dir -1) or forward (+1), drawing each record passed unselected.
// Never lands on a record without a line; false (and no move) when there is no such line.
bool step(int dir) {
  int16_t i = Actloc;
  for (;;) {
    i = static_cast<int16_t>(i + dir);
    if (i < 1 || i > loc_Max) return false;
    if (LOC[i].display != 0) break;
  }
  for (int16_t j = static_cast<int16_t>(Actloc + dir); j != i; j = static_cast<int16_t>(j + dir))
    Display_loc(j, 0);
  Actloc = i;
  return true;
}

void move_over(int count, int dir) {
  for (int k = 0; k < count; ++k)
    if (!step(dir)) break;
}

}  // namespace

// Hand controller 1 follows the keyboard's selection.
void Hand1_Leaves() {
  if (!HandKey) return;
  L_Nummer(Actloc);
  if (loc.hand2 > 1) {
    loc.hand = loc.hand2;
    loc.hand2 = 0;
    L_Save();
  } else {
    loc.hand = 0;
    L_Save();
    LocInfo(Actloc);
  }
}

void Hand1_Takes() {
  if (!HandKey || HAND[1].type < 1) return;
  L_Nummer(Actloc);
  if (loc.hand != 0) loc.hand2 = loc.hand;
  loc.hand = 1;
  L_Save();
  HAND[1].address = loc.address;
  if (loc.type[0] == 'M' && loc.type[1] == '5')
    HAND[1].steps = 27;
  else if (loc.type[0] == 'N' && (loc.type[1] == '1' || loc.type[1] == '3'))
    HAND[1].steps = 28;
  else
    HAND[1].steps = 14;
}

namespace {

void scroll_redraw() {
  DisplayScroll = 1;
  window(1, 1, 80, 25);
  textbackground(0);
  for (int r = 1; r <= L_Screen + 2; ++r) {
    gotoxy(1, r);
    clreol();
  }
  RestoreScreen(ONLINE(), 1, 1, static_cast<int16_t>(L_Screen + 2));
}

void selection_key(int16_t key) {
  StopTijd = Nu();
  if (!ONLINE() && InitSpec) {
    InitSpec = 0;
    SPEC = 0;
    RestoreScreen(0, 1, 1, 25);
  }
  Hand1_Leaves();
  Display_loc(Actloc, 0);
  int16_t d = LOC[Actloc].display;
  bool left = (2 * L_Screen >= loc_Display_max) ? d <= L_Screen : d <= KolH;
  bool ok = false;
  if (d == 0) {
    // nothing selectable (an empty table)
  } else if (2 * L_Screen >= loc_Display_max) {
    switch (key) {
      case K_UP:
        if ((left && d >= 2) || (!left && d > KolH + 1)) ok = step(-1);
        break;
      case K_DOWN:
        if (Actloc < loc_Max && ((left && d < KolH) || (!left && d < loc_Display_max)))
          ok = step(+1);
        break;
      case K_RIGHT:
        if (left && loc_Display_max > L_Screen) {
          int16_t last = last_shown();
          if (d + L_Screen + 1 >= last) {
            move_over(loc_Max, +1);
          } else {
            move_over(L_Screen, +1);
          }
          ok = true;
        }
        break;
      case K_LEFT:
        if (!left) {
          move_over(L_Screen, -1);
          ok = true;
        }
        break;
      default: break;
    }
  } else {
    switch (key) {
      case K_UP:
        if ((left && d >= 2) || (!left && d > KolH + 1)) {
          if (Nwind >= 1 && ((left && d - Nwind == 1) || (!left && d - Nwind == KolH + 1))) {
            --Nwind;
            scroll_redraw();
          }
          ok = step(-1);
        }
        break;
      case K_DOWN:
        if (Actloc <= loc_Max && ((left && d < KolH) || (!left && d < 2 * KolH))) {
          if ((left && d - Nwind == L_Screen && d < KolH) ||
              (!left && d - KolH - Nwind == L_Screen)) {
            ++Nwind;
            scroll_redraw();
          }
          ok = step(+1);
        }
        break;
      case K_RIGHT:
        if (left) {
          if (d + KolH >= loc_Display_max)
            move_over(loc_Max, +1);
          else
            move_over(KolH, +1);
          ok = true;
        }
        break;
      case K_LEFT:
        if (!left) {
          move_over(KolH, -1);
          ok = true;
        }
        break;
      default: break;
    }
  }
  if (!ok) ERROR("");
  Hand1_Takes();
  LocInfo(Actloc);
}

// ---- track on ----

int16_t function_key(int16_t n) {
  L_Nummer(Actloc);
  if (n == 9 && loc.address > 0) {
    if (loc.second_address < 0) {
      loc.F[9] = static_cast<int16_t>(-loc.F[9]);
    } else {
      Set_Func(9, loc.F[9] == 0 ? 1 : 0);
      // a DCC locomotive without a second decoder needs its F9-F12 group built before the
      // packets are, and kept after F9 goes off, or the "F9 off" packet never goes out
      if (loc.type[0] == 'N' && loc.second_address == 0 && loc.F[9]) loc.send_group[3] = 1;
    }
    L_Save();
    return Actloc;
  }
  char kind = loc.type[1];
  if ((kind == 'F' || kind == 'E') && loc.second_address < 0 && (n == 1 || n == 2)) return 0;
  return Set_Functions(n, 'T');
}

// The panel key: the turnout panel shown or the whole screen for locomotives.
void panel_key() {
  if (DisSW == 0 || KolH > L_Screen) {
    DisSW = static_cast<int16_t>(1 - DisSW);
    Nwind = 0;
    Actloc = 1;
    Init_Screen();
    RestoreScreen(ONLINE(), 1, 1, 25);
    Display_Draai(0);
  }
}

int16_t track_on_key(int16_t key) {
  if (key >= K_F10 && key <= K_F1) return function_key(static_cast<int16_t>(K_F1 - key + 1));
  if (key >= K_SF6 && key <= K_SF1) {
    L_Nummer(Actloc);
    return Set_Functions(static_cast<int16_t>(K_SF1 - key + 11), 'T');
  }
  if (key >= '0' && key <= '9') {
    Num_Digit(static_cast<int16_t>(key - '0'));
    return 0;
  }
  switch (key) {
    case K_SPACE:
    case '*': UIT(); return 0;
    case '+': return Update_Speed(Actloc, 1);
    case '-': return Update_Speed(Actloc, -1);
    case K_PGUP: return Update_Speed(Actloc, 10);
    case K_PGDN: return Update_Speed(Actloc, -10);
    case K_INS: return Update_Speed(Actloc, -30);
    case K_ESC: return function_key(0);
    case K_F11:
    case K_PAD5:
    case '/':
      L_Nummer(Actloc);
      if (loc.speed != 1) loc.dir_wanted = static_cast<int16_t>(-loc.dir);
      L_Save();
      return Actloc;
    case K_F12: ERROR("F12 : S88-debugmode AAN/UIT alleen bij baan-UIT"); return 0;
    case 'd':
    case 'k': Draaischijf_Menu(key); return 0;
    case 'l':
    case 't': Num_Select(2); return 0;
    case K_BACKSPACE:
    case K_ENTER: Num_Enter(key); return 0;
    case 'q': panel_key(); return 0;
    case 'a': MELDING("Reset naar S88-wisselstanden"); return 0;
    default: return 0;
  }
}

// ---- track off ----

void character_table() {
  window(1, 1, 80, 25);
  textbackground(3);
  clrscr();
  for (int c = 0; c <= 9; ++c) {
    for (int r = 1; r <= 25; ++r) {
      int n = 25 * c + r;
      gotoxy(8 * c + 1, r);
      textcolor(1);
      cprintf("%3d ", n);
      // the glyph itself: putch would ring code 7 and move the cursor for 8, 10 and 13
      const char cell[2] = {static_cast<char>(n), static_cast<char>(3 << 4 | 14)};
      puttext(8 * c + 5, r, 8 * c + 5, r, cell);
    }
  }
  if (getch() == 0) getch();  // one key, an extended one whole
  textbackground(0);
  SPEC = 0;
  RestoreScreen(0, 1, 1, 25);
}

void s88_debug_key() {
  S88debug = static_cast<int16_t>(1 - S88debug);
  write_Init(Version);
  Init_Screen();
  RestoreScreen(0, 1, 1, 25);
  Insert("");
  if (InitBaan == 0) {
    MenuWindow(9, 2, 64, 3, 1, "");
    window(1, 1, 80, 25);
    textcolor(3);
    textbackground(1);
    gotoxy(13, 10);
    cputs("Locomotieven, wissels en seinen worden pas gedefinieerd");
    gotoxy(13, 11);
    cprintf("en / of ge%cnitialiseerd als de baan wordt ingeschakeld.", 139);
    textbackground(0);
  }
}

// Backspace with the track off: the selected locomotive (and its companion) in or out of use.
void toggle_active() {
  L_Nummer(Actloc);
  if (loc.index == 0) return;
  loc.active = static_cast<int16_t>(loc.active ? 0 : 1);
  L_Save();
  LocInfo(Actloc);
  int16_t c = Companion(Actloc);
  if (c != 0) {
    LOC[c].active = static_cast<int16_t>(LOC[c].active ? 0 : 1);
    LocInfo(c);
  }
}

// Returns 1 when the key set StopTijd itself.
int16_t track_off_key(int16_t key) {
  switch (key) {
    case K_SPACE:
    case '*': {
      bool never_on = InitBaan == 0;
      AAN(0);
      if (never_on || IB_prot < 2) InitWis = 1;
      if (never_on) Init_Wissels();
      return 0;
    }
    case K_BACKSPACE: toggle_active(); return 0;
    case K_F12: s88_debug_key(); return 0;
    case 'k': character_table(); return 0;
    case K_ENTER: return 0;  // the main loop asks whether to quit
    case 'a': case 'c': case 'e': case '?': case 'h': case 'i': case 'l':
    case 'o': case 'p': case 's': case 't': case 'u': case 'w':
      return Companion_Key(key);
    default: return 0;
  }
}

// ---- idle ----

int16_t idle_pass() {
  double t = Nu();
  if (ONLINE() && key_Tijd > 0 && t - key_Tijd > 30.0) {
    key_Tijd = 0;
    Display_loc(Actloc, 1);
  }
  Reset_Error();
  if (DisplayScroll) Scroll_Hints();
  if (ONLINE()) {
    Num_Timeout();
    if (trein_loop % 5 == 0 && N_action == 0 && waarde == 0) looplicht();
  } else {
    if (StopTijd != 0 && Nu() > StopTijd + SpecRefresh && dos_program_exists("SPX-Spec.EXE")) {
      StopTijd = 0;
      Run_StartScreen();
      InitSpec = 1;
    }
    if (Nu() - key_Delay > 1.0) nosound();
    ClockS88(100.0);
    looplicht();
  }
  return 0;
}

bool selection(int16_t key) {
  return key == K_UP || key == K_DOWN || key == K_LEFT || key == K_RIGHT;
}

}  // namespace

int16_t getch_Upper() {
  int c = getch();
  if (c == 0) {
    Key = static_cast<int16_t>(-getch());
  } else {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    Key = static_cast<int16_t>(c);
  }
  return Key;
}

int16_t Keyboard() {
  if (!kbhit()) return idle_pass();
  key_Tijd = Nu();
  getch_Upper();
  L_Nummer(Actloc);
  if (selection(Key)) {
    selection_key(Key);
    return 0;
  }
  if (ONLINE()) {
    int16_t r = track_on_key(Key);
    if (Key == K_ENTER) Key = 0;  // with the track on Enter never asks to quit
    return r;
  }
  StopTijd = Nu();
  int16_t own = track_off_key(Key);
  if (!own) StopTijd = Nu();
  return 0;
}
