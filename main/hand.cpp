// Hand controllers. Owns HAND, hand, HA, HAcmd, Hmask, OldMask, LastCmd, the game-port counts
// and the counters. Called by the database reader and the hand-editor merge (Configure_Hand),
// the main loop (Verwerk_Gamepoort_Hand) and the S88 hand controllers (SelectH). Calls the
// locomotive table and operations, the refresh, the turnout initialisation, the screen,
// ReadS88, Add_S88special, EXIT and the game port.
#include "main/hand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/database.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/dos.h"
#include "tracksignal/booster.h"

Hand_Record HAND[HAND_SIZE];
Hand_Record hand;
Hand_Def HA[16];
char HAcmd[16][HA_TEXT];
int16_t Hmask[HAND_SIZE];
int16_t OldMask[HAND_SIZE];
int16_t LastCmd = 0;
int16_t GameREG = 0;
int16_t S88hREG = 0;
int16_t Game_no = 1;
int16_t HandKey = 0;
int16_t HAstop = 0;
int16_t H_aantal = 0;
int16_t Gval[4];
int16_t GvalO[4];
float Hbyte[3];

namespace {

// The locomotive in loc takes hand n as its driving hand, or as its waiting hand when another
// hand drives it.
void link_hand(int16_t n) {
  if (loc.hand == 0 || loc.hand == n) loc.hand = n;
  else loc.hand2 = n;
  L_Save();
}

}  // namespace

int16_t Hand_Steps(const char* type) {
  if (type[0] == 'M' && type[1] == '5') return 27;
  if (type[0] == 'N' && (type[1] == '1' || type[1] == '3')) return 28;
  return 14;
}

void Configure_Hand(int16_t n, int16_t type, int16_t address, const char* text, int16_t last) {
  if (n < 1 || n >= HAND_SIZE) return;
  int16_t found = 0;  // record number of the hand's locomotive
  if (type == 0) {
    hand.type = 99;
    if (hand.address == 0 && loc_Max >= 1) {
      L_Nummer(1);
      hand.address = static_cast<int16_t>(std::abs(loc.address));
      link_hand(n);
    }
    hand.min = hand.max = hand.contact = 0;
    if (L_Adres(hand.address, 0) != 0) found = loc.index;
  } else {
    if (address == 0) {
      std::snprintf(txttmp, sizeof txttmp, "handregelaar heeft geen locomotief adres");
      EXIT();
    }
    if (type < 1 || type > 4) {
      std::snprintf(txttmp, sizeof txttmp, "Handregelaar type %d wordt niet ondersteund. ",
                    type);
      EXIT();
    }
    hand.address = static_cast<int16_t>(std::abs(address));
    // An address that no locomotive has links into no record and is refused like none.
    if (L_Adres(hand.address, 0) == 0) {
      std::snprintf(txttmp, sizeof txttmp,
                    "handregelaar %d heeft geen locomotief adres (%d bestaat niet)", n,
                    hand.address);
      EXIT();
    }
    found = loc.index;
    hand.steps = Hand_Steps(loc.type);
    link_hand(n);
    hand.type = type;
    switch (type) {
      case 1:
        hand.contact = 0;
        if (hand.min == 0) hand.min = static_cast<int16_t>(std::atoi(text ? text : ""));
        if (hand.max == 0) hand.max = last;
        if (hand.min == 0) hand.min = 1;
        if (hand.max == 0) hand.max = 2;
        hand.joystick = Game_no++;
        GameREG++;
        break;
      default:  // 2 to 4
        S88hREG++;
        hand.contact = ReadS88(text ? text : "");
        Add_S88special('H', n, hand.contact);
        break;
    }
  }
  HAND[n] = hand;
  if (n == 1) {
    HandKey = 1;
    if (found > 0) Actloc = found;
  }
}

// ---- game port ----

namespace {

constexpr uint8_t GP_AXIS0 = 0x01, GP_AXIS1 = 0x02, GP_AXIS3 = 0x08;
constexpr uint8_t GP_BUTTON1 = 0x10, GP_BUTTON2 = 0x20, GP_BUTTON3 = 0x40, GP_BUTTON4 = 0x80;

constexpr float HYSTERESIS = 0.8f;   // scaled steps the stick must move before the speed follows
constexpr int16_t START_WAIT_MS = 200;  // between the first drive step and the stick's step
constexpr int16_t SELECT_WAIT_MS = 500;
constexpr double SHIFT_REPEAT_S = 0.25;

// The function-key selection moves on: through F0..F8 for a locomotive that sends F5-F8 (or
// has a second decoder), F0..F4 when it sends F1-F4, else it stays.
void step_hand_func() {
  int16_t top = 0;
  if (loc.send_group[2] || loc.second_address != 0)
    top = 8;
  else if (loc.send_group[1])
    top = 4;
  if (top == 0) return;
  loc.hand_func = static_cast<int16_t>(loc.hand_func >= top ? 0 : loc.hand_func + 1);
  L_Save();
}

// Sends a locomotive a hand controller changed.
void send_changed(int16_t r) {
  LocInfo(r);
  Update_LocEvent(r, 1);
  Multi_Protocoll(r);
}

}  // namespace

void Hand_Power_On() {
  bool never_on = InitBaan == 0;
  AAN(0);
  if (never_on) {
    InitWis = 1;
    Init_Wissels();
  }
}

int16_t Game_Poort(int16_t j) {
  const int16_t lo = static_cast<int16_t>(hand.min + (hand.max - hand.min) / 8);
  const int16_t mid = static_cast<int16_t>((hand.max - hand.min) / 2.0);
  const int16_t before3 = Gval[3];
  Gval[0] = Gval[1] = Gval[3] = 0;
  outportb(GAME_PORT, 0);
  uint8_t v = 0xFF;
  for (int16_t i = 0; i < maxcount; ++i) {
    v = inportb(GAME_PORT);
    if (j == 1 && Gval[0] == 0 && !(v & GP_AXIS0)) Gval[0] = i;
    if (j == 2 && Gval[1] == 0 && !(v & GP_AXIS1)) Gval[1] = i;
    if (Gval[3] == 0 && !(v & GP_AXIS3)) Gval[3] = i;
  }
  if (Gval[3] < mid && before3 > mid) return 12;
  if (j != 1 && j != 2) return 0;

  const int16_t axis = static_cast<int16_t>(j - 1);
  const bool first = !(v & (j == 1 ? GP_BUTTON1 : GP_BUTTON3));
  const bool second = !(v & (j == 1 ? GP_BUTTON2 : GP_BUTTON4));
  int16_t& a = Gval[axis];
  int16_t& s = GvalO[axis];
  const bool was_min = s <= hand.min + 5;  // the stick stood at minimum before the press
  int16_t code = 0;
  if (first) {
    if (was_min && a > lo && a < mid)
      code |= 9;
    else if (was_min && a > mid)
      code |= 5;
    else
      code |= 3;
    a = s;
  }
  if (second) {
    code |= was_min && a > lo ? 15 : 14;
    a = s;
  }
  if (!first && !second) s = a;
  return code;
}

int16_t Verwerk_Gamepoort_Hand() {
  int16_t changed = 0;
  for (int16_t n = 1; n < HAND_SIZE; ++n) {
    hand = HAND[n];
    // empty slots and hands without their locomotive are passed over, the rest still served
    if (hand.type != 1 || hand.joystick < 1 || hand.joystick > 2) continue;
    if (L_Adres(hand.address, 0) == 0) continue;
    Hmask[n] = static_cast<int16_t>(Game_Poort(hand.joystick) & 0xFF);

    // A hand whose maximum equals its minimum is not calibrated: no speed from its stick.
    if (hand.max != hand.min) {
      const int16_t steps = hand.steps;
      float g = static_cast<float>(steps) * static_cast<float>(Gval[hand.joystick - 1] - hand.min) /
                static_cast<float>(hand.max - hand.min);
      float& h = Hbyte[hand.joystick];
      bool follow = true;
      if (g > h + HYSTERESIS) {
        g += 0.5f;
        h = g;
      } else if (g < h - HYSTERESIS) {
        g -= 0.5f;
        h = g;
      } else {
        follow = false;
      }
      if (follow) {
        if (g < 0) g = 0;
        if (g > steps) g = steps;
        const int16_t r = loc.index;
        const int16_t before = loc.speed;
        // drive steps are 2 .. steps + 1: step 1 is the emergency stop
        auto drive_step = [g](int16_t from) -> int16_t {
          int16_t st = from == 0 && g > 0 ? 1 : static_cast<int16_t>(g);
          return static_cast<int16_t>(st > 0 ? st + 1 : 0);
        };
        loc.old_speed = loc.speed;
        loc.speed = drive_step(loc.speed);
        L_Save();
        if (loc.speed != before) changed = r;
        Update_LocEvent(r, 1);
        Multi_Protocoll(r);
        if (g > 1 && LOC[r].speed == 2) {
          // started from standstill: the first drive step, then the stick's own
          H_Wacht(START_WAIT_MS);
          hand = HAND[n];
          if (L_Adres(hand.address, 0) != 0) {
            const int16_t r2 = loc.index;
            loc.old_speed = loc.speed;
            loc.speed = static_cast<int16_t>(static_cast<int16_t>(g) + 1);
            L_Save();
            changed = r2;
            Update_LocEvent(r2, 1);
            Multi_Protocoll(r2);
          }
        }
      }
    }
    hand = HAND[n];
    if (L_Adres(hand.address, 0) != 0) VerwerkContacten(n);
  }
  return changed;
}

void VerwerkContacten(int16_t n) {
  if (n < 1 || n >= HAND_SIZE) return;
  const int16_t c = Hmask[n];
  const int16_t p = OldMask[n];
  if (!ONLINE()) {
    if (c == 12) {
      OldMask[n] = 12;
      Hand_Power_On();
    }
    return;
  }
  if (c == 0) {
    OldMask[n] = 0;
    return;
  }
  // Code 12 comes only on the switch's edge: it switches off whatever the other codes did.
  if (c == 12 && p != 12) {
    OldMask[n] = 12;
    HAstop = n;
    UIT();
    return;
  }
  const int16_t r = loc.index;
  const int16_t address = static_cast<int16_t>(std::abs(loc.address));
  bool changed = false;
  if (c == 3 && p == 0) {
    loc.dir_wanted = static_cast<int16_t>(-loc.dir);
    L_Save();
    LastCmd = 3;
    changed = true;
  } else if (c == 14 && p == 0) {
    Set_Functions(-1, 'T');
    LastCmd = 14;
    changed = true;
  } else if (c == 9 || c == 5 || c == 15) {
    // the first pass of the press took it for a reverse or a toggle: undone
    if (p == 3 && LastCmd == 3) {
      loc.dir_wanted = static_cast<int16_t>(-loc.dir);
      L_Save();
      LastCmd = 0;
      changed = true;
    }
    if (p == 14 && LastCmd == 14) {
      Set_Functions(-1, 'T');
      LastCmd = 0;
      changed = true;
    }
    if (changed) send_changed(r);
    changed = false;
    if (c == 9 || c == 5) {
      SelectH(n, address, c == 9 ? -80 : -72);
      H_Wacht(SELECT_WAIT_MS);
    } else {
      hand = HAND[n];
      // one step per repeat time, however fast the passes come
      if (Nu() >= hand.repeat_time) {
        hand.repeat_time = static_cast<float>(Nu() + SHIFT_REPEAT_S);
        HAND[n] = hand;
        L_Nummer(r);
        step_hand_func();
        changed = true;
      }
    }
  }
  if (changed) send_changed(r);
  OldMask[n] = c;
}

// ---- moving a hand to another locomotive ----

namespace {

// The record shown on line d, passing over the hidden records of second decoders in the
// direction of the move; the last locomotive when no line has that number.
int16_t record_on_line(int16_t d, int16_t dir) {
  for (; d >= 1 && d <= loc_Display_max; d = static_cast<int16_t>(d + dir))
    for (int16_t i = 1; i <= loc_Max; ++i)
      if (LOC[i].display == d) {
        if (LOC[i].address > 0) return i;
        break;
      }
  for (int16_t i = loc_Max; i >= 1; --i)
    if (LOC[i].address > 0) return i;
  return 0;
}

}  // namespace

void SelectH(int16_t n, int16_t address, int16_t key) {
  if (n < 1 || n >= HAND_SIZE) return;
  if (L_Adres(address, 0) == 0) return;
  const int16_t from = loc.index;
  const bool move = key == -75 || key == -77 || (key == -72 && from > 1) ||
                    (key == -80 && from < loc_Max);
  if (!move) return;

  const int16_t loc_M = loc_Display_max;
  const int16_t half = static_cast<int16_t>((loc_M + 1) / 2);
  int16_t d = loc.display;
  int16_t dir = 1;
  switch (key) {
    case -80: d = static_cast<int16_t>(d + 1); break;
    case -72: d = static_cast<int16_t>(d - 1); dir = -1; break;
    case -77: d = static_cast<int16_t>(d + half); break;
    default: d = static_cast<int16_t>(d - half); dir = -1; break;
  }
  if (d > 2 * Lmax) d = loc_M;
  if (d < 1) d = 1;
  const int16_t to = record_on_line(d, dir);
  if (to == 0) return;

  hand = HAND[n];
  if (hand.type <= 0) return;
  L_Nummer(from);
  if (hand.address != 0 || loc.hand2 != 0) {
    if (loc.hand == n) {
      const int16_t w = loc.hand2;
      if (w > 0 && w < HAND_SIZE) {
        // the waiting hand drives it now
        loc.hand = w;
        HAND[w].address = static_cast<int16_t>(std::abs(loc.address));
        HAND[w].steps = Hand_Steps(loc.type);
      } else {
        loc.hand = 0;
      }
      loc.hand2 = 0;
    } else if (loc.hand2 == n) {
      loc.hand2 = 0;
    }
    hand.address = 0;
    L_Save();
    HAND[n] = hand;
    LocInfo(from);
  }

  L_Nummer(to);
  if (loc.hand != 0 && loc.hand != n) loc.hand2 = loc.hand;
  loc.hand = n;
  hand.address = static_cast<int16_t>(std::abs(loc.address));
  hand.steps = Hand_Steps(loc.type);
  L_Save();
  HAND[n] = hand;
  if (n == 1) Actloc = to;
  LocInfo(to);
}
