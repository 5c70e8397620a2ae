// Turnouts, signals, the coil switch-off queue and the turntable (WISSEL).
//
// Owns WIS, wis, wis1..wis4, wis_Max, the coil switch-off queue (Wis_Reset, Wis_Reset_Delay),
// the turntable state (DRAAI, Drichting, DRAvolgorde) and InitWis.
//
// Called by the database reader and the DR= token (Zoek_Wissel), the host protocols, the
// keyboard and number entry, the S88 specials, the refresh and the main loop. Calls the
// accessory encoders (Marklin_Accessory, MOT_SFD, NMRA_Accessory, NMRA_SFD), the refresh
// (H_Wacht, Multi_Protocoll, the host poll), the screen (Display_Wissel, Display_Draai,
// Index_Wissels), the message line, the host turnout queue XEvtTrn (p50x), the ini and
// start-screen files and the settings WD, WI and Prot.
#include "main/wissel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/helpers.h"
#include "main/inifile.h"
#include "main/numentry.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/spxs881.h"

Wis_Record WIS[WIS_SIZE];
Wis_Record wis;
int16_t wis_Max = 0;
int16_t DRAAI = 0;
char DRAvolgorde[DRAAI_TRACKS + 1] = "123456789ABCDEFGHIJKLMNO";
Wis_Record wis1, wis2, wis3, wis4;
int16_t Wis_Reset[WIS_RESET_SIZE];
double Wis_Reset_Delay[WIS_RESET_SIZE];
int16_t Drichting = 0;
int16_t InitWis = 0;

namespace {

bool g_filler[WIS_ADDRESS_MAX + 1];  // by address: made by a signal-group completion

// A DCC accessory packet ends with its last two characters still on the line (2 x 0.61 ms);
// the next frame change must come at least 1 ms after them.
constexpr float DCC_ACC_TAIL_MS = 2.3f;

constexpr int16_t COIL_WAIT_MS = 10;  // one round of waiting for a coil to be switched off

// The record of address a without creating it or saying anything; 0 when there is none.
int16_t find(int16_t a) {
  if (a <= 0) return 0;
  for (int16_t i = 1; i <= wis_Max && WIS[i].address != 0; ++i)
    if (WIS[i].address == a) return i;
  return 0;
}

bool in_range(int16_t a) { return a >= 1 && a <= WIS_ADDRESS_MAX; }

bool sfd_output(const Wis_Record& w) { return w.kind >= 1 && w.kind <= 3; }

// The coil queue entry for a: the first that is free or already holds it; -1 when full.
int queue_entry(int16_t a) {
  for (int k = 0; k < WIS_RESET_SIZE; ++k)
    if (Wis_Reset[k] == 0 || Wis_Reset[k] == a) return k;
  return -1;
}

// An entry is taken again only by its own turnout: one above 255 has an address the host sees
// only by its low byte, so it always takes an entry of its own.
void queue_host_event(int16_t a, int16_t on, int16_t position) {
  for (XEvtTrn_Entry& e : XEvtTrn) {
    if (e.address == 0 || (a <= 255 && e.address == a)) {
      e.address = a;
      e.state = static_cast<int16_t>((on ? 0x40 : 0) | (position == 1 ? 0x80 : 0));
      XEvent |= 0x20;
      return;
    }
  }
  ERROR("XEvtTrn buffer overflow");
}

// The four outputs of the signal-function decoder of output a go out together.
void send_sfd(int16_t a) {
  const int16_t first = static_cast<int16_t>((a - 1) / 4 * 4 + 1);
  Wis_Record* out[4] = {&wis1, &wis2, &wis3, &wis4};
  for (int16_t k = 0; k < 4; ++k) {
    int16_t j = in_range(static_cast<int16_t>(first + k)) ? Zoek_Wissel(static_cast<int16_t>(first + k), 0, 1) : 0;
    *out[k] = j > 0 ? WIS[j] : Wis_Record{};
  }
  int16_t i = find(a);
  if (i == 0) return;
  wis = WIS[i];
  Zet_SFD(static_cast<int16_t>((a - 1) / 4 + 1), wis1.position, wis2.position, wis3.position,
          wis4.position);
}

int16_t track_of(char c) {
  if (c >= '1' && c <= '9') return static_cast<int16_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(c - 'A' + 10);
  return 0;
}

}  // namespace

int16_t Zoek_Wissel(int16_t a, int16_t activate, int16_t create) {
  if (a == 0) return 0;
  if (!in_range(a)) {
    std::snprintf(txttmp, sizeof txttmp, "wisselnummer %d niet gevonden", a);
    ERROR(txttmp);
    return 0;
  }
  for (int16_t i = 1; i <= wis_Max && WIS[i].address != 0; ++i) {
    if (WIS[i].address != a) continue;
    wis = WIS[i];
    if (!wis.active && activate) {
      wis.active = 1;
      WIS[i] = wis;
    }
    return i;
  }
  if (!create) {
    std::snprintf(txttmp, sizeof txttmp, "wisselnummer %d niet gevonden", a);
    ERROR(txttmp);
    return 0;
  }
  if (wis_Max >= WIS_RECORDS_MAX) {
    std::snprintf(txttmp, sizeof txttmp, "wisseltabel vol, wissel %d niet toegevoegd", a);
    ERROR(txttmp);
    return 0;
  }
  int16_t j = 1;
  while (j <= wis_Max && WIS[j].address != 0 && WIS[j].address < a) ++j;
  ++wis_Max;
  for (int16_t k = wis_Max; k > j; --k) {
    WIS[k] = WIS[k - 1];
    WIS[k].index = k;
  }
  g_filler[a] = false;
  Wis_Record w{};
  w.index = j;
  std::strcpy(w.type, Prot ? "MA " : "NA ");
  w.address = a;
  w.position = RECHT;
  w.contact_pos = RECHT;
  w.active = activate ? 1 : 0;
  WIS[j] = w;
  Index_Wissels();
  wis = WIS[j];
  return j;
}

void Mark_Group_Filler(int16_t a) {
  if (in_range(a)) g_filler[a] = true;
}

int16_t Group_Filler(int16_t a) {
  int16_t i = in_range(a) && g_filler[a] ? find(a) : 0;
  return i > 0 && !WIS[i].active ? 1 : 0;
}

void Zet_Wissel(int16_t a, int16_t on, int16_t local) {
  if (a == 0) return;  // no accessory has address 0
  int16_t i = Zoek_Wissel(a, 1, 1);
  if (i == 0) return;

  // A coil is energised only once its switch-off is queued: with the queue full, the queue is
  // served until an entry comes free.
  if (on && !sfd_output(WIS[i])) {
    while (queue_entry(a) < 0) Serve_Wait(COIL_WAIT_MS);
    i = find(a);
    if (i == 0) return;
  }

  wis = WIS[i];
  wis.coil_on = on;
  WIS[i] = wis;

  if (DRAAI > 0 && on && a >= 225 && a <= 240) {
    Display_Draai(a);
    i = find(a);
    if (i == 0) return;
  }
  if (local && IB_prot >= 2) queue_host_event(a, on, WIS[i].position);
  Display_Wissel(i, 0, 1);
  i = find(a);
  if (i == 0) return;
  wis = WIS[i];

  if (sfd_output(wis)) {
    send_sfd(a);
    return;
  }

  if (on) {
    int k = queue_entry(a);
    if (k >= 0) {
      Wis_Reset[k] = a;
      double hold = Wissel_delay;
      if (wis.kind < 0 && wis.kind != -99) hold += -wis.kind;
      Wis_Reset_Delay[k] = Nu() + hold;
    }
  }

  if (wis.type[0] == 'M')
    Marklin_Accessory(wis.address, on, 0, 0);
  else if (wis.type[0] == 'N') {
    NMRA_Accessory(wis.address, on);
    ClockS88(DCC_ACC_TAIL_MS);
  }
}

void Zet_SFD(int16_t decoder, int16_t f1, int16_t f2, int16_t f3, int16_t f4) {
  if (wis.type[0] == 'M')
    MOT_SFD(decoder, wis.type[2], f1, f2, f3, f4, 0, 0);
  else if (wis.type[0] == 'N') {
    NMRA_SFD(decoder, wis.type[2], f1, f2, f3, f4);
    ClockS88(DCC_ACC_TAIL_MS);
  }
}

void Trnt(int16_t a, int16_t on, int16_t local) {
  if (a == 0) return;
  int16_t i = Zoek_Wissel(a, 1, 1);
  if (i == 0) return;
  const int16_t kind = WIS[i].kind;
  if (on && kind <= 0 && kind != -99) {
    // the coil of the same decoder may hold for seconds (the turntable's turn: 15.2 s): a
    // key pressed meanwhile must not stop the refresh
    while (Wait_Wreset(a)) {
      Serve_Wait(COIL_WAIT_MS);
      Reset_Wissels();
    }
  }
  Zet_Wissel(a, on, local);
}

int16_t Wait_Wreset(int16_t a) {
  const int16_t g = static_cast<int16_t>((a - 1) / 4 * 4);
  for (int k = 0; k < WIS_RESET_SIZE && Wis_Reset[k] != 0; ++k)
    if (Wis_Reset[k] > g && Wis_Reset[k] <= g + 4) return 1;
  return 0;
}

int16_t Reset_Wissels() {
  int16_t result = 1;
  int k = 0;
  while (k < WIS_RESET_SIZE && Wis_Reset[k] != 0) {
    if (Wis_Reset_Delay[k] >= Nu()) {
      result = 0;
      ++k;
      continue;
    }
    const int16_t a = Wis_Reset[k];
    for (int m = k; m + 1 < WIS_RESET_SIZE; ++m) {
      Wis_Reset[m] = Wis_Reset[m + 1];
      Wis_Reset_Delay[m] = Wis_Reset_Delay[m + 1];
    }
    Wis_Reset[WIS_RESET_SIZE - 1] = 0;
    Wis_Reset_Delay[WIS_RESET_SIZE - 1] = 0;
    Trnt(a, 0, Best_Type == 1 ? 0 : 1);
    if (a == 226) {
      int16_t i = find(a);
      if (i > 0 && !WIS[i].coil_on && WIS[i].position == 1) Display_Draai(226);
    }
  }
  return result;
}

void DraaiNo(int16_t t) {
  const int16_t target = static_cast<int16_t>(std::abs(t));
  if (target < 1 || target > DRAAI_TRACKS) return;

  if (DRAvolgorde[0] != '\0') {
    int16_t j = Zoek_Wissel(228, 1, 1);
    if (j > 0) {
      for (const char* c = DRAvolgorde; *c; ++c) {
        int16_t tr = track_of(*c);
        if (tr == DRAAI) {
          WIS[j].position = t > 0 ? 0 : 1;
          break;
        }
        if (tr == target) {
          WIS[j].position = t > 0 ? 1 : 0;
          break;
        }
      }
      wis = WIS[j];
      Trnt(228, 1, 1);
    }
  }

  const int16_t a = static_cast<int16_t>((target + 1) / 2 + 228);
  int16_t j = Zoek_Wissel(a, 1, 1);
  if (j > 0) {
    WIS[j].position = target % 2 == 0 ? 1 : 0;
    wis = WIS[j];
    wal = a;
    wsl = WIS[j].position;
    Trnt(a, 1, 1);
  }
  write_SpecTmp();
  write_Init(Version);
}

void Init_Wissels() {
  InitBaan = 1;
  if (wis_Max > 0 && Wissel_init >= 0) {
    const int16_t wait_ms = Wissel_init == 0 ? 50 : static_cast<int16_t>(Wissel_init > 32767 ? 32767 : Wissel_init);
    int16_t n = static_cast<int16_t>(wis_Max + 1);
    for (int16_t p = 0; p < 4; ++p) {
      for (int16_t i = static_cast<int16_t>(p + 1); i <= wis_Max; i = static_cast<int16_t>(i + 4)) {
        --n;
        if (ONLINE()) {
          gotoxy(20, 25);
          textcolor(12);
          textbackground(1);
          cprintf(" Initialiseer wissels, nog %d te gaan ", n);
        }
        Display_Wissel(i, 0, 1);
        const Wis_Record w = WIS[i];
        if (w.active && w.kind >= 0) Trnt(w.address, 1, 1);
        if (w.kind <= 0) H_Wacht(wait_ms);
      }
      if (Wissel_init == 0) H_Wacht(100);
    }
    InitWis = 0;
  }
  while (kbhit()) getch();
  nosound();
  Insert("");
}

void Index_Wissels() {
  bool changed = false;
  int16_t k = 0;
  for (int16_t i = 1; i <= wis_Max && WIS[i].address != 0; ++i) {
    Wis_Record& w = WIS[i];
    int16_t cell = 0;
    if (w.active && w.kind != 3) cell = ++k;
    if (w.cell != cell) changed = true;
    w.cell = cell;
  }
  wis_Display_max = k;
  WD_max = static_cast<int16_t>(k / 20 + 1);
  if (changed)
    for (int16_t i = 1; i <= wis_Max && WIS[i].address != 0; ++i) Display_Wissel(i, 0, 1);
  Dregels();
}

void Display_Wissel(int16_t i, int16_t force, int16_t colours) {
  if (i < 1 || i > wis_Max) return;
  int16_t r = i;
  if (WIS[r].cell == 0 && WIS[r].kind == 3 && r > 1) --r;  // shown in its partner's cell
  wis = WIS[r];
  if (!force && (!InitBaan || !DisSW || wis.cell == 0 || !wis.active)) return;
  if (!WisPos(wis.cell)) return;

  int bg, fg;
  if (wis.kind > 0) {
    if (wis.kind == 1) {
      bg = wis.position == RECHT ? GREEN : RED;
    } else {
      // a three-light signal: its two records together
      const Wis_Record& second = r < wis_Max ? WIS[r + 1] : wis;
      bool a1 = wis.position == RECHT, a2 = second.position == RECHT;
      bg = !a1 && !a2 ? RED : a1 && !a2 ? LIGHTGRAY : a1 && a2 ? GREEN : BLACK;
    }
    fg = BLACK;
  } else {
    bg = wis.position == 1 ? GREEN : RED;
    fg = wis.coil_on ? BLACK : YELLOW;
    if (wis.contact != 0 && wis.contact_pos != wis.position) fg += BLINK;
  }
  if (!colours) fg = wis.type[0] == 'M' ? WHITE : YELLOW;
  textbackground(bg);
  textcolor(fg);
  if (ONLINE() || (InitBaan && !DEBUG) || wis.address >= 100)
    cprintf("%3d", wis.address);
  else
    cprintf("%c%2d", wis.type[2] ? wis.type[2] : ' ', wis.address);
  textcolor(WHITE);
  textbackground(BLACK);
}

void Display_Draai(int16_t a) {
  int16_t j = find(228);
  if (j > 0) Drichting = WIS[j].position;
  if (a != 0) {
    j = find(a);
    if (j > 0 && a > 228) DRAAI = static_cast<int16_t>(2 * a - 457 + (WIS[j].position == 1 ? 1 : 0));
  } else if (ONLINE() && DRAAI > 0) {
    Trnt(228, 1, 1);
    Trnt(static_cast<int16_t>((DRAAI + 457) / 2), 1, 1);
  }
  if (!DraaiPos()) return;
  clreol();
  textcolor(WHITE);
  cputs("Draaischijf spoor ");
  textcolor(YELLOW);
  cprintf("%d", DRAAI);
  textcolor(WHITE);
  cputs(Drichting ? " linksom " : " rechtsom ");
  j = find(226);
  if (a == 226 && j > 0 && WIS[j].position == 1) {
    if (WIS[j].coil_on) {
      textcolor(RED + BLINK);
      cputs("180 gr.");
    } else {
      cputs("       ");
    }
  }
  textcolor(WHITE);
}
