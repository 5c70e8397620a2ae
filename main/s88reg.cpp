// S88 specials. Owns S88REG, S88reg, S88EvtScan. Called by the database reader, Configure_Hand
// and the merges (Add_S88special) and the main loop (Scan_S88specials); calls the turnout and
// locomotive tables and operations, the refresh, SelectH, the screen and EXIT.
#include "main/s88reg.h"

#include <cstdio>
#include <cstdlib>

#include "main/config.h"
#include "main/hand.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxs881.h"

S88Reg_Record S88REG[S88REG_SIZE];
S88Reg_Record S88reg;
int16_t S88EvtScan = 0;

void Add_S88special(char type, int16_t target, int16_t contact) {
  if (S88EvtScan >= S88REG_SIZE) {
    std::snprintf(txttmp, sizeof txttmp, " Er worden meer dan %d S88-specials gedefinieerd!",
                  S88REG_SIZE);
    EXIT();
  }
  // The scan indexes the module words by the contact: never past the 31 modules.
  if (contact < 0 || contact > S88_CONTACT_MAX) {
    std::snprintf(txttmp, sizeof txttmp, " S88-special %c: contact %d bestaat niet (1..%d) ",
                  type, contact, S88_CONTACT_MAX);
    EXIT();
  }
  S88reg = S88Reg_Record{};
  S88reg.index = S88EvtScan;
  S88reg.type = type;
  S88reg.target = target;
  S88reg.contact = contact;
  S88REG[S88EvtScan++] = S88reg;
}

int16_t S88_aantal = 0;
int16_t Bus = 0;

namespace {

constexpr int16_t RELEASE = 0x4000;
constexpr double FIRST_REPEAT_S = 0.5;   // a held speed button: the second step
constexpr double HELD_REPEAT_S = 0.2;    // and every one after it
constexpr double SELECT_REPEAT_S = 0.4;  // next / previous locomotive while held
constexpr double POWER_ON_QUIET_S = 5.0; // after a power-on, while the buttons stay held

// Module word and bit of a contact; false for a contact the S88 words do not hold.
bool locate(int16_t contact, int* module, uint16_t* bit) {
  if (contact < 1 || contact > S88_WORDS * 16) return false;
  *module = (contact - 1) / 16;
  *bit = static_cast<uint16_t>(0x8000 >> ((contact - 1) % 16));
  return true;
}

// The contact's module completed a scan since the last pass.
bool news(int16_t contact) {
  int m = 0;
  uint16_t bit = 0;
  return locate(contact, &m, &bit) && S88SpecChanged[m] != 0;
}

void store_special() {
  if (S88reg.index >= 0 && S88reg.index < S88REG_SIZE) S88REG[S88reg.index] = S88reg;
}

void debug_command(const char* what) {
  if (DEBUG) dos_printf("%s\n", what);
}

// A special's turnout, found, activated or made (0: none can be had).
int16_t special_turnout(int16_t address) { return Zoek_Wissel(address, 1, 1); }

// Turnout record j (address a) to position p, switched with a host event.
void set_turnout(int16_t j, int16_t a, int16_t p) {
  wis = WIS[j];
  wis.position = p;
  wis.contact_pos = p;
  WIS[j] = wis;
  Trnt(a, 1, 1);
}

}  // namespace

int16_t S88CmpBit(int16_t contact, int16_t channel) {
  int m = 0;
  uint16_t bit = 0;
  if (!locate(contact, &m, &bit) || S88SpecChanged[m] == 0) return 0;
  if (channel != 1 && channel != 2) return 0;
  const int16_t now = static_cast<int16_t>(S88Spec[m] & bit);
  const int16_t old = channel == 1 ? S88reg.chan1 : S88reg.chan2;
  if (channel == 1)
    S88reg.chan1 = now;
  else
    S88reg.chan2 = now;
  store_special();
  return now != old ? 1 : 0;
}

int16_t S88HandBit(int16_t contact) {
  int m = 0;
  uint16_t bit = 0;
  if (!locate(contact, &m, &bit)) return 0;
  const int pos = (contact - 1) % 16;
  if (pos % 4 != 0) return 0;  // a group starts at contact 1, 5, 9 or 13
  if (S88SpecChanged[m] == 0) return 0;
  const uint16_t m12 = static_cast<uint16_t>(0xC000 >> pos);
  const uint16_t m34 = static_cast<uint16_t>(0x3000 >> pos);
  const int16_t f = S88reg.chan1, g = S88reg.chan2;
  const int16_t l = static_cast<int16_t>(S88Spec[m] & m12);
  const int16_t e = static_cast<int16_t>(S88Spec[m] & m34);
  S88reg.chan1 = l;
  S88reg.chan2 = e;
  store_special();
  const int16_t code = static_cast<int16_t>(((S88Spec[m] & (m12 | m34)) >> (12 - pos)) & 0x0F);
  if (code == 9 || code == 5 || code == 15) return code;  // every pass while held
  if (l != 0 && e != 0) return e != g ? code : 0;
  if (l != 0) return code;  // buttons 1-2: every pass while held
  if (f != 0) return static_cast<int16_t>(code + RELEASE);
  return e != 0 && e != g ? code : 0;
}

void verwerk_S88hand(int16_t code) {
  if (code == 15) return;
  const int16_t n = S88reg.target;
  const int16_t prev = S88reg.last_code;
  S88reg.last_code = code;
  store_special();
  // A hand that is gone does nothing; one whose locomotive is gone drives nothing, but its
  // emergency stop still switches the track off.
  if (n < 1 || n >= HAND_SIZE) return;
  hand = HAND[n];
  if (hand.type < 2 || hand.type > 4) return;
  const double now = Nu();

  if (code & RELEASE) {
    S88reg.last_code = 0;
    store_special();
    hand.repeat_time = static_cast<float>(now);
    HAND[n] = hand;
    return;
  }

  const bool on = ONLINE() != 0;
  // The emergency stop acts on its press, whatever the repeat time of the other buttons.
  if (on && code == 12 && prev != 12) {
    debug_command("Noodstop");
    HAstop = n;
    UIT();
    return;
  }
  if (L_Adres(hand.address, 0) == 0) return;
  if (now < hand.repeat_time || code == 0) return;

  const int16_t r = loc.index;
  const int16_t speed = loc.speed, dir_wanted = loc.dir_wanted;
  bool changed = false;
  if (on) {
    switch (code) {
      case 2:
        debug_command("stop");
        loc.speed = 0;
        L_Save();
        break;
      case 3:
        debug_command("richting");
        loc.dir_wanted = static_cast<int16_t>(-loc.dir);
        L_Save();
        break;
      case 14:
        debug_command("functie");
        Set_Functions(-1, 'T');
        changed = true;
        break;
      case 8:
      case 4: {
        // a rotary hand (type 3) turns through standstill only with the reverse buttons
        const bool rotary = hand.type == 3;
        const bool backwards = loc.dir == -1;
        if (rotary && loc.speed == 0 && ((code == 4 && !backwards) || (code == 8 && backwards)))
          break;
        int16_t d = code == 8 ? 1 : -1;
        if (rotary && backwards) d = static_cast<int16_t>(-d);
        debug_command(d > 0 ? "snelheid up" : "snelheid down");
        Update_Speed(static_cast<int16_t>(-hand.address), d);
        break;
      }
      default:
        break;
    }
    L_Nummer(r);
    if (loc.speed != speed || loc.dir_wanted != dir_wanted) changed = true;
  } else if (code == 12 && prev != 12) {
    hand.repeat_time = static_cast<float>(now + POWER_ON_QUIET_S);
    HAND[n] = hand;
    Hand_Power_On();
    return;
  }

  if (code == 9 || code == 5) {
    debug_command(code == 9 ? "Loc DOWN" : "Loc UP");
    SelectH(n, hand.address, code == 9 ? -80 : -72);
  }

  hand = HAND[n];
  double next = now;
  if (code & 0x0C) {
    if (code == 9 || code == 5 || code == 15)
      next = now + SELECT_REPEAT_S;
    else
      next = now + (prev == 0 ? FIRST_REPEAT_S : HELD_REPEAT_S);
  }
  hand.repeat_time = static_cast<float>(next);
  HAND[n] = hand;

  if (changed && InitBaan) {
    LocInfo(r);
    Update_LocEvent(r, 1);
    Multi_Protocoll(r);
  }
}

void Scan_S88specials() {
  for (int16_t i = 0; i < S88EvtScan && i < S88REG_SIZE; ++i) {
    S88reg = S88REG[i];
    switch (S88reg.type) {
      case 'W':
        if (ONLINE() && S88CmpBit(S88reg.contact, 1)) {
          const int16_t a = S88reg.target;
          const int16_t j = special_turnout(a);
          if (j == 0) break;
          const bool inverted = WIS[j].contact < 0;
          const bool closed = S88reg.chan1 != 0;
          set_turnout(j, a, closed != inverted ? RECHT : AFB);
        }
        break;
      case 'A':
        if (ONLINE() && S88CmpBit(S88reg.contact, 1)) {
          const int16_t a = static_cast<int16_t>(std::abs(S88reg.target));
          const int16_t p = S88reg.target > 0 ? RECHT : AFB;
          const int16_t j = special_turnout(a);
          if (j != 0 && WIS[j].position != p) set_turnout(j, a, p);
        }
        break;
      case 'H':
        // a module that completed no scan brings no news: the buttons are not released
        if (news(S88reg.contact)) verwerk_S88hand(S88HandBit(S88reg.contact));
        break;
      default:
        break;
    }
  }
  int n = S88_aantal_1 + S88_aantal_sec;
  if (n > S88_WORDS) n = S88_WORDS;
  for (int m = 0; m < n; ++m) {
    S88Spec[m] = 0;
    S88SpecChanged[m] = 0;
  }
}
