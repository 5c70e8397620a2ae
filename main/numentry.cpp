// Number entry and turntable menu. Owns N_action, N_act_old, waarde, n_waarde, wal, wsl.
//
// Digits are collected over keyboard passes while the main loop keeps the track refreshed;
// Enter or Backspace carries the entry out, 5 s without a key cancels it. The turntable menu
// waits for its keys itself through the serving wait. Called by Keyboard (track on). Uses
// the turnout table and its operations (wissel), the locomotive table (loc), the screen, the
// helpers and the message line.
#include "main/numentry.h"

#include <cstdio>
#include <cstring>

#include "main/hand.h"
#include "main/helpers.h"
#include "main/keyboard.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/spxalg.h"

int16_t N_action = 0;
int16_t N_act_old = 0;
int16_t waarde = 0;
int16_t n_waarde = 0;
int16_t wal = 0;
int16_t wsl = 0;

namespace {

// A digit was typed since the entry began (l or t alone followed by Enter does nothing).
bool g_digits = false;

void clear_line25() {
  window(1, 1, 80, 25);
  textbackground(0);
  gotoxy(1, 25);
  clreol();
}

void show_entry() {
  window(1, 1, 80, 25);
  textbackground(15);
  textcolor(0);
  if (N_action == 1) {
    gotoxy(30, 25);
    cprintf("    wissel %d   ", waarde);
  } else {
    gotoxy(17, 25);
    if (g_digits)
      cprintf("   selecteer locomotief met adres %d (Enter)  ", waarde);
    else
      cputs("   selecteer locomotief met adres ?? (Enter)  ");
  }
  textbackground(0);
}

void end_entry() {
  N_action = 0;
  waarde = 0;
  g_digits = false;
  Key = 0;  // the main loop does not see Enter
}

// Signal outputs: the aspect steps; kind 2 and 3 are the two records of one three-light signal.
void advance_aspect(int16_t r) {
  Wis_Record& w = WIS[r];
  if (w.kind == 1) {
    w.position = static_cast<int16_t>(w.position ? 0 : 1);
    return;
  }
  int16_t a = w.kind == 2 ? r : static_cast<int16_t>(r - 1);
  if (a < 1 || a + 1 > wis_Max) return;
  Wis_Record& p1 = WIS[a];
  Wis_Record& p2 = WIS[a + 1];
  if (p1.position == 0 && p2.position == 0) {
    p1.position = 1;
    p2.position = 1;
  } else if (p1.position == 1 && p2.position == 1) {
    p1.position = 1;
    p2.position = 0;
  } else {
    p1.position = 0;
    p2.position = 0;
  }
}

void turnout_entry(int16_t key) {
  if (waarde > 320 || waarde < 1) return;
  n_waarde = 0;
  int16_t r = Zoek_Wissel(waarde, 1, 0);
  if (r == 0) return;  // reported by Zoek_Wissel
  if (WIS[r].kind >= 1 && WIS[r].kind <= 3) {
    if (key == K_BACKSPACE || wal == 0) advance_aspect(r);
  } else if (wal == 0) {
    WIS[r].position = static_cast<int16_t>(WIS[r].position ? 0 : 1);
  }
  wis = WIS[r];
  wal = WIS[r].address;
  wsl = WIS[r].position;
  Trnt(waarde, 1, 1);
  key_Delay = 0;
  Insert("");
}

void locomotive_entry() {
  if (!g_digits) return;
  Display_loc(Actloc, 0);
  Hand1_Leaves();
  int16_t found = L_Adres(waarde, 0);
  if (found != 0 && loc.display != 0) {
    Actloc = loc.index;
  } else {
    std::snprintf(txttmp, sizeof txttmp, "locomotief met adres %d niet gevonden", waarde);
    ERROR(txttmp);
  }
  Hand1_Takes();
  LocInfo(Actloc);
}

// A key read where the menu expects a plain key: an extended key is consumed whole.
int read_plain() {
  int c = getch();
  if (c == 0) {
    getch();
    return -1;
  }
  return c;
}

struct DraaiCommand {
  int16_t key;
  int16_t address;
  int16_t position;
  const char* text;
};

// clang-format off
const DraaiCommand kDraaiCommands[] = {
  /* 0 */ {'e',    225, 0, " End : opslag bij programmeren "},
  /* 1 */ {'i',    225, 1, " Input : Programmeermodus "},
  /* 2 */ {'k',    226, 1, " 180 gr draaien "},
  /* 3 */ {'c',    226, 0, " Clear : Wissen van het programmeren. Hervatten van het bedrijf "},
  /* 4 */ {K_RIGHT, 227, 0, " step rechtsom "},
  /* 5 */ {K_LEFT,  227, 1, " step linksom "},
  /* 6 */ {'r',    228, 0, " draairichting rechtsom "},
  /* 7 */ {'l',    228, 1, " draairichting linksom "},
};
// clang-format on
static_assert(sizeof kDraaiCommands / sizeof kDraaiCommands[0] == 8);

void draai_command(const DraaiCommand& c) {
  int16_t r = Zoek_Wissel(c.address, 1, 1);
  if (r == 0) return;
  WIS[r].position = c.position;
  if (c.address == 226 && c.position == 1) WIS[r].kind = Draai_Keer;
  wis = WIS[r];
  Zet_Wissel(c.address, 1, 1);
  MELDING(c.text);
}

// After the first digit: Enter or a second digit ends the number, 1.5 s (from the menu's
// start) end it too; any other key abandons the menu. Returns 0 when abandoned.
int draai_number(int16_t d) {
  wal = d;
  while (Nu() - key_Delay <= 1.5) {
    if (kbhit()) {
      int c = read_plain();
      if (c == 13) return 1;
      if (c >= '0' && c <= '9') {
        wal = static_cast<int16_t>(10 * wal + (c - '0'));
        return 1;
      }
      return 0;
    }
    H_Wacht(50);
  }
  return 1;
}

}  // namespace

void Num_Select(int16_t n_action) {
  N_action = n_action;
  g_digits = false;
  clear_line25();
  show_entry();
  key_Delay = Nu();
}

void Num_Digit(int16_t d) {
  ++n_waarde;
  if (waarde == 0) {
    clear_line25();
    waarde = d;
  } else if (waarde > (32767 - d) / 10) {
    waarde = 32767;  // saturates: too large for any turnout or locomotive
  } else {
    waarde = static_cast<int16_t>(10 * waarde + d);
  }
  g_digits = true;
  LKopstr[0] = 0;
  if (N_action == 0) N_action = 1;
  show_entry();
  key_Delay = Nu();
}

void Num_Timeout() {
  if ((N_action >= 1 || waarde != 0) && Nu() - key_Delay >= 5.0) {
    clear_line25();
    N_action = 0;
    waarde = 0;
    g_digits = false;
    key_Delay = 0;
    ErrorLoop = 0;
    Insert("");
  }
}

void Num_Enter(int16_t key) {
  if (key == K_BACKSPACE) {
    if (waarde == 0) {
      N_action = 1;
      waarde = wal;
    }
    wal = 0;
  } else if (waarde == 0) {
    waarde = wal;
  } else {
    wal = 0;
  }
  if (N_action == 1)
    turnout_entry(key);
  else if (N_action == 2)
    locomotive_entry();
  end_entry();
}

void Draaischijf_Menu(int16_t key) {
  if (DRAAI <= 0) return;
  MELDING(" Draaischijf : ##(spoorselectie)  R(echtsom)  L(inksom)  K(eer 18 gr)");
  while (Nu() - key_Delay <= 2.0) {
    if (!kbhit()) {
      H_Wacht(50);
      continue;
    }
    int16_t c = getch_Upper();
    if (c >= '0' && c <= '9') {
      if (draai_number(static_cast<int16_t>(c - '0'))) DraaiNo(key == 'k' ? -wal : wal);
      Key = 0;
      return;
    }
    for (const DraaiCommand& cmd : kDraaiCommands) {
      if (cmd.key == c) {
        draai_command(cmd);
        return;
      }
    }
    return;  // any other key ends the menu
  }
  // two seconds without a key: the status text comes back
  key_Delay = 0;
  ErrorLoop = 0;
  Insert("");
}
