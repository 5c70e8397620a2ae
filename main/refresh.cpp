// Track refresh, power and short circuit; the serving wait (REFRESH).
//
// Owns the round robin (trein_loop) with the crane's record RKraanNummer, the short-circuit
// state (Kortsl, Ktijd, Kcyclus), StopTijd, InitBaan, S88count, and the queue of locomotives
// that the host changed while the program waited or redrew.
//
// Called by the main loop (Multi_Protocoll, Update_HostQueue), the locomotive table and the
// locomotive operations (Booster_Sequence, Multi_Protocoll), the keyboard, hand controllers
// and host protocols (AAN, UIT, RestoreScreen), and every caller that waits (H_Wacht).
// Calls the booster port, the DCC and Motorola encoders, the slot sender Send_Baan_Signal
// (tracksignal/baansignal.h), ClockS88, the message line, the console, the locomotive and
// turnout tables, the screen, the host poll (C_interface), the database save and the settings.
#include "main/refresh.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/numentry.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/baansignal.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxmot1.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/spxs881.h"

uint32_t trein_loop = 0;
int16_t Kortsl = 0;
double Ktijd = 0;
double Kcyclus = 0;
double StopTijd = 0;
int16_t InitBaan = 0;
int16_t RKraanNummer = 0;
int16_t S88count = 0;

namespace {

// Gaps of the refresh, in milliseconds.
constexpr float IDLE_GAP_MS = 10.0f;      // after an idle packet
constexpr float OFF_WAIT_MS = 50.0f;      // one step with the track off
constexpr float RESTART_TEST_MS = 200.0f; // booster on, looking for the short to be gone

constexpr double RESTART_FIRST_S = 0.2;
constexpr double RESTART_STEP_S = 0.5;
constexpr double RESTART_MAX_S = 3.5;

// Power changes and redraws in progress, and the one request made meanwhile.
int16_t Power_busy = 0;
enum class Request { none, on, off, screen };
struct Deferred_Power {
  Request what = Request::none;
  int16_t on = 0, force = 0, top = 1, bottom = 25;
};
Deferred_Power Deferred;

// Locomotives the host changed during a wait or a redraw, in order of arrival.
int16_t Host_queue[LOC_SIZE];
int16_t Host_count = 0;
int16_t Host_end = 0;
int16_t Flushing = 0;

// The rising tone of the short-circuit restart is ours to switch off.
bool Ktoon = false;

// A locomotive whose address its type cannot carry is reported at the main loop's next pass
// (a track switch-on and its turnout initialisation would cover the message at once), and
// not again within the message's time.
constexpr double UNSENDABLE_REPEAT_S = 4.0;
char Unsendable[80] = "";
int16_t Unsendable_record = 0;
double Unsendable_time = -UNSENDABLE_REPEAT_S;

void report_unsendable() {
  if (!loc.active) return;
  if (loc.index == Unsendable_record && Nu() < Unsendable_time + UNSENDABLE_REPEAT_S) return;
  Unsendable_record = loc.index;
  Unsendable_time = Nu();
  char name[19];
  std::snprintf(name, sizeof name, "%.18s", loc.name);
  for (int i = static_cast<int>(std::strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = 0;
  std::snprintf(Unsendable, sizeof Unsendable,
                " %s: adres %d past niet bij type %.2s, niet verzonden ", name,
                std::abs(static_cast<int>(loc.address)), loc.type);
}

void tone(int16_t k) {
  sound(static_cast<unsigned>(k * 10 + 500));
  Ktoon = true;
}

void tone_off() {
  if (Ktoon) nosound();
  Ktoon = false;
}

// A record whose turn puts a packet on the track.
bool sends(const Loc_Record& l) {
  if (!l.active) return false;
  for (const Send_Slot& s : l.slot)
    if (s.tag == 'M' || s.tag == 'N') return true;
  return false;
}

// With no record that sends, the track would carry no signal at all while powered; it gets
// the idle packet, as an empty table does.
bool any_sends() {
  for (int16_t i = 1; i <= loc_Max && i < LOC_SIZE; ++i)
    if (sends(LOC[i])) return true;
  return false;
}

void send_idle() {
  baud_Booster_COM("N ");
  DCC_Idle();
  ClockS88(IDLE_GAP_MS);
}

void drop_keys() {
  while (kbhit()) getch();
}

// The panel of turnouts: redraw each, re-send those that must follow the track state, poll.
void restore_turnouts(bool changed) {
  for (int16_t i = 1; i <= wis_Max && i < WIS_SIZE; ++i) {
    if (WIS[i].address == 0) break;
    Display_Wissel(i, 0, 1);
    const Wis_Record& w = WIS[i];
    if (w.kind == -99 || (changed && w.active && w.kind > 0)) Trnt(w.address, 1, 1);
    Poll_Host();
  }
}

// Records whose address another active record has are made inactive; those that an earlier
// pass made inactive for that reason are active again first. Records inactive for another
// reason stay as they are. The working record is stored first and each record is loaded
// before it is drawn, so no stale copy goes back over the table.
bool double_addresses() {
  L_Save();
  for (int16_t i = 1; i <= loc_Max; ++i) {
    if (LOC[i].double_address) {
      LOC[i].double_address = 0;
      LOC[i].active = 1;
    }
  }
  bool dup[LOC_SIZE] = {};
  bool any = false;
  for (int16_t i = 1; i <= loc_Max; ++i) {
    int a = std::abs(static_cast<int>(LOC[i].address));
    if (a == 0 || !LOC[i].active) continue;
    for (int16_t j = static_cast<int16_t>(i + 1); j <= loc_Max; ++j) {
      if (LOC[j].active && std::abs(static_cast<int>(LOC[j].address)) == a) {
        dup[i] = dup[j] = true;
        any = true;
      }
    }
  }
  for (int16_t i = 1; i <= loc_Max; ++i) {
    if (!dup[i]) continue;
    LOC[i].active = 0;
    LOC[i].double_address = 1;
    L_Nummer(i);
    LocInfo(i);
  }
  return any;
}

void restore_screen(int16_t on, int16_t force, int16_t top, int16_t bottom) {
  ErrorLoop = 0;
  const bool changed = (ONLINE() != 0) != (on != 0);
  DisplayScroll = 1;
  textbackground(0);
  textcolor(15);
  if (force) Insert("");
  if (top <= 1 && bottom >= 25) {
    clrscr();
  } else {
    for (int16_t r = top; r <= bottom; ++r) {
      gotoxy(1, r);
      clreol();
    }
  }
  S88start = 0;

  if (on) {
    B_online();
    for (int16_t i = 1; i <= loc_Max; ++i) {
      Booster_Sequence(i);
      L_Nummer(i);
      LocInfo(i);
      Poll_Host();
    }
  } else {
    N_action = 0;
    N_act_old = 0;
    B_offline();
    Insert("");
    for (int16_t i = 1; i <= loc_Max; ++i) {
      L_Nummer(i);
      if (loc.speed != 0 && Kortsl == 0) {
        loc.speed = 0;
        Booster_Sequence(0);
      }
      LocInfo(i);
      if (Best_Type == 3) Update_LocEvent(i, 1);  // iTrain learns the stop
    }
    B_offline();
    Insert("");
    if (Best_Type != 3) {
      for (int16_t& e : XEvtLok) e = 0;
      XEvent &= ~0x01;
    }
  }

  if (Actloc >= 1 && Actloc <= loc_Max) LocInfo(Actloc);
  if (changed && DRAAI > 0) Display_Draai(0);
  restore_turnouts(changed);

  if (!ONLINE()) {
    if (double_addresses() && InitSpec) {
      Insert(" de dubbeladressen zijn op inactief gezet , type Enter om door te gaan ");
      getch();
    }
    if (Actloc >= 1 && Actloc <= loc_Max) L_Nummer(Actloc);
    Insert("");
  }

  textbackground(0);
  if (bottom == 25) Insert("");
  if (S88debug) DebugS88();
}

void aan(int16_t force) {
  SPEC = 0;
  restore_screen(1, force, 1, 25);
  if (IB_prot >= 2) {
    XEvent |= 0x80;
    XEvent2 |= 0x40;
  }
  InitSpec = 0;
  DisplayScroll = 1;
  if (!InitBaan && S88debug) {
    char t[80];
    if (S88_aantal_sec > 0)
      std::snprintf(t, sizeof t, "status S88 terugmelders (S88=%d:%d 8N=%d)", S88_aantal_1,
                    S88_aantal_sec, S88n_count);
    else
      std::snprintf(t, sizeof t, "status S88 terugmelders (S88=%d 8N=%d)", S88_aantal_1,
                    S88n_count);
    Insert(t);
  } else {
    Insert("");
  }
}

void uit() {
  StopTijd = Nu();
  restore_screen(0, 0, 1, 25);
  Save_File(file_write, 1);
  if (IB_prot >= 2) {
    XEvent |= 0x80;
    XEvent2 |= 0x40;
  }
  if (HAstop > 0 && HAstop < HAND_SIZE) hand = HAND[HAstop];
}

// Carries out the request deferred during the power change that just ended, then the host
// changes that came in meanwhile. The selected locomotive is left in loc.
void power_done() {
  while (Power_busy == 0 && Deferred.what != Request::none) {
    Deferred_Power d = Deferred;
    Deferred = Deferred_Power{};
    ++Power_busy;
    switch (d.what) {
      case Request::on:
        if (d.force || !ONLINE()) aan(d.force);
        break;
      case Request::off:
        if (ONLINE()) uit();
        break;
      case Request::screen:
        if (d.force || (ONLINE() != 0) != (d.on != 0)) restore_screen(d.on, d.force, d.top, d.bottom);
        break;
      case Request::none:
        break;
    }
    --Power_busy;
  }
  if (Power_busy == 0 && Host_count > 0) {
    Update_HostQueue();
    if (Actloc >= 1 && Actloc <= loc_Max) L_Nummer(Actloc);
  }
}

}  // namespace

double Nu() { return static_cast<double>(biosclock()) / CLK_TCK_DOS; }

void Show_Unsendable() {
  if (Unsendable[0] == '\0') return;
  ERROR(Unsendable);
  Unsendable[0] = '\0';
}

void Booster_Sequence(int16_t n) {
  if (n < 0 || n > loc_Max) return;
  L_Save();
  if (n > 0) L_Nummer(n);
  if (loc.index <= 0) return;
  // A type no builder sends would go out in another protocol's frame: the record is inactive,
  // whichever screen the track was switched on from.
  if (!Loc_Type_Known(loc.type)) {
    for (Send_Slot& s : loc.slot) s.tag = 0;
    loc.active = 0;
    L_Save();
    return;
  }
  int16_t rc = NMRA_OK;
  if (loc.type[0] == 'M') {
    if (loc.type[1] == '5') {
      comp_marklin_27MN();
      L_Save();
      if (loc.m27_speed2 != 0) {
        rc = comp_marklin(1);
        Send_Baan_Signal();
        Send_Baan_Signal();
        comp_marklin(2);
        Send_Baan_Signal();
      } else {
        rc = comp_marklin(1);
      }
    } else {
      rc = comp_marklin(0);
    }
  } else {
    switch (loc.type[1]) {
      case '1':
      case 'F':
        rc = comp_nmra_f4b7s28();
        break;
      case '3':
        rc = comp_nmra_f4b14s28();
        break;
      default:
        rc = comp_nmra_baseline();
        break;
    }
  }
  L_Save();
  if (rc == NMRA_BAD_ADDRESS || rc == MOT_BAD_ADDRESS) report_unsendable();
}

void Multi_Protocoll(int16_t n) {
  if (n == -999) return;
  L_Save();

  if (ONLINE()) {
    if (B_status()) {
      if (Kortsl == 0) {
        Kortsl = 1;
        Ktijd = Nu();
      }
      // the fraction of KO is dropped: below one second the track goes off at once
      if (Nu() >= Ktijd + std::floor(std::fabs(KortAfsl))) {
        UIT();
        Kortsl = 1;
      }
      return;
    }
    if (Kortsl != 0) tone_off();
    Kortsl = 0;
    Kcyclus = 0;
  } else {
    if (Kortsl != 0 && Power_busy == 0) {
      if (kbhit()) {
        Kortsl = 0;
        Kcyclus = 0;
        tone_off();
        drop_keys();
        UIT();
        Insert("");
        return;
      }
      if (Kortsl == 1) {
        Ktijd = Nu();
        Insert("                               Kortsluiting                          ");
      } else if (KortAfsl > 0 && Kcyclus >= 1) {
        gotoxy(52, 25);
        textbackground(4);
        textcolor(14);
        cprintf("%3.1f sec.)   ", 1 + Ktijd + Kcyclus + RESTART_FIRST_S - Nu());
      }
      if (KortAfsl > 0 && Nu() > Ktijd + Kcyclus + RESTART_FIRST_S) {
        if (Kcyclus < RESTART_MAX_S) Kcyclus += RESTART_STEP_S;
        B_online();
        if (Kcyclus >= 1) tone(Kortsl);
        ClockS88(RESTART_TEST_MS);
        if (!B_status()) {
          tone_off();
          AAN(1);
        } else {
          Ktijd = Nu();
          B_offline();
          Insert("Kortsluiting (auto restart na ? sec.)");
          tone_off();
        }
        return;
      }
      if (KortAfsl > 0) {
        ++Kortsl;
        if (Kortsl < 50 && Kcyclus >= 1) tone(Kortsl);
      }
    }
    if (!Pauze) {
      ClockS88(OFF_WAIT_MS);
      return;
    }
  }

  if (loc_Max <= 0) {
    send_idle();
    return;
  }

  int16_t r;
  if (n > 0) {
    if (n > loc_Max) return;
    Booster_Sequence(n);
    r = n;
  } else {
    ++trein_loop;
    r = static_cast<int16_t>(trein_loop % static_cast<uint32_t>(loc_Max) + 1);
    if (RKraan > 0 && RKraanRefresh > 0 &&
        trein_loop % static_cast<uint32_t>(RKraanRefresh) == 0) {
      // found by its address at each turn: records move (second decoders, merges) and RM=
      // may come after the database
      RKraanNummer = 0;
      for (int16_t i = 1; i <= loc_Max && RKraanNummer == 0; ++i)
        if (LOC[i].address == RKraan) RKraanNummer = i;
      if (RKraanNummer != 0) r = RKraanNummer;
    }
  }
  L_Nummer(r);
  if (sends(loc))
    Send_Baan_Signal();
  else if (!any_sends())
    send_idle();
}

void AAN(int16_t force) {
  if (!force && ONLINE()) return;
  if (Power_busy > 0) {
    Deferred = Deferred_Power{Request::on, 1, force, 1, 25};
    return;
  }
  ++Power_busy;
  aan(force);
  --Power_busy;
  power_done();
}

void UIT() {
  S88count = 0;
  if (!ONLINE()) return;
  if (Power_busy > 0) {
    Deferred = Deferred_Power{Request::off, 0, 0, 1, 25};
    return;
  }
  ++Power_busy;
  uit();
  --Power_busy;
  power_done();
}

void RestoreScreen(int16_t on, int16_t force, int16_t top, int16_t bottom) {
  if (!force && (ONLINE() != 0) == (on != 0)) return;
  if (Power_busy > 0) {
    Deferred = Deferred_Power{Request::screen, on, force, top, bottom};
    return;
  }
  ++Power_busy;
  restore_screen(on, force, top, bottom);
  --Power_busy;
  power_done();
}

namespace {

void serve_for(int16_t ms, bool give_way) {
  const double end = Nu() + ms / 1000.0;
  while (Nu() < end) {
    if (give_way && kbhit()) return;
    Multi_Protocoll(0);
    Poll_Host();
    Reset_Wissels();
    if (Power_busy == 0) Update_HostQueue();
  }
}

}  // namespace

void H_Wacht(int16_t ms) { serve_for(ms, true); }

void Serve_Wait(int16_t ms) { serve_for(ms, false); }

void Poll_Host() {
  int16_t r = C_interface();
  if (r == 999) {
    Host_end = 1;
  } else if (r > 0 && r <= loc_Max) {
    for (int16_t i = 0; i < Host_count; ++i)
      if (Host_queue[i] == r) return;
    if (Host_count < LOC_SIZE) Host_queue[Host_count++] = r;
  }
}

void Update_HostQueue() {
  if (Flushing) return;
  Flushing = 1;
  while (Host_count > 0) {
    int16_t n = Host_queue[0];
    --Host_count;
    std::memmove(Host_queue, Host_queue + 1, sizeof(Host_queue[0]) * Host_count);
    if (n >= 1 && n <= loc_Max) {
      Kopl = 0;  // a host change, as in the main loop
      Update_LocEvent(n, 0);
    }
  }
  Flushing = 0;
}

int16_t Host_EndRequest() {
  int16_t r = Host_end;
  Host_end = 0;
  return r;
}

void Refresh_Reset() {
  Power_busy = 0;
  Deferred = Deferred_Power{};
  Host_count = 0;
  Host_end = 0;
  Flushing = 0;
}
