// Driving a locomotive (LOCDRIVE): speed steps, functions, direction, second decoders and the
// locomotive events for a P50X host. Owns no table.
//
// Called by the keyboard, hand controllers, S88 push buttons, the host protocols and the main
// loop. Calls the locomotive table (L_Nummer, L_Save), the refresh (Multi_Protocoll,
// Booster_Sequence), the screen (LocInfo), the message line (ERROR), the host queue XEvtLok
// (p50x) and the settings StopDirection and RKraan (config).
#include "main/locdrive.h"

#include <cmath>
#include <cstdlib>

#include "main/config.h"
#include "main/helpers.h"
#include "main/loc.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"

namespace {

// The decoder type code's protocol and kind, e.g. is_type(loc.type, "MO").
bool is_type(const char* type, const char* code) {
  return type[0] == code[0] && type[1] == code[1];
}

// Each refresh may switch the track or redraw, so the record is reloaded afterwards.
void refresh_times(int16_t n, int times) {
  L_Save();
  for (int i = 0; i < times; ++i) Multi_Protocoll(n);
  L_Nummer(n);
}

// The upper speed step when stepping up; 0 = no limit.
int16_t speed_limit(const char* type) {
  if (is_type(type, "M5")) return 28;
  if (is_type(type, "M7")) return 29;
  if (type[0] == 'M') return 15;
  if (is_type(type, "NB")) return 15;
  if (is_type(type, "N1") || is_type(type, "N3")) return 29;
  if (is_type(type, "N2")) return 128;
  return 0;
}

bool on(int16_t v) { return v != 0; }

bool any_on(int from, int to) {
  for (int i = from; i <= to; ++i)
    if (loc.F[i] != 0) return true;
  return false;
}

// The send flag of every group of the working record with a function on, set before its
// packets are built (the encoder builds a group only while its flag is set) and never
// cleared, or the packet that switches the group's last function off would not go out. F9-F12
// of a master with a second decoder go through the companion, and F9 of a cab car's master
// is no function.
void raise_groups() {
  if (on(loc.F[0])) loc.send_group[0] = 1;
  if (loc.type[1] != 'O') {
    if (any_on(1, 4)) loc.send_group[1] = 1;
    if (any_on(5, 8)) loc.send_group[2] = 1;
  }
  if (loc.type[0] != 'N') return;
  bool master = loc.address > 0 && loc.second_address != 0;
  if (!master && loc.second_type[1] != 'F' && any_on(9, 12)) loc.send_group[3] = 1;
  if (any_on(13, 16)) loc.send_group[4] = 1;
}

// A cab car's front and rear lights follow F0 and its direction.
void cab_lights() {
  bool light = on(loc.F[0]);
  Set_Func(1, light && loc.dir == 1);
  Set_Func(2, light && loc.dir != 1);
}

void queue_loc_event() {
  if (IB_prot < 2 || loc.address <= 0 || loc.address == std::abs(RKraan)) return;
  if ((loc.speed + 1) * loc.dir == loc.host_speed && loc.func_bits == loc.host_funcs) return;
  for (int16_t& e : XEvtLok) {
    if (e == 0 || e == loc.address) {
      e = loc.address;
      XEvent |= 0x01;
      return;
    }
  }
  ERROR("XEvtLok buffer overflow");
}

}  // namespace

int16_t Companion(int16_t n) {
  if (n < 1 || n >= loc_Max) return 0;
  const Loc_Record& m = LOC[n];
  if (m.address <= 0 || m.second_address == 0) return 0;
  if (LOC[n + 1].address != -std::abs(m.second_address)) return 0;
  return static_cast<int16_t>(n + 1);
}

void Update_LocEvent(int16_t n, int16_t local) {
  if (n <= 0 || n > loc_Max) return;
  L_Save();
  L_Nummer(n);

  if (loc.dir_wanted != loc.dir) {
    int16_t s = loc.speed;
    if (s != 0) {
      loc.speed = 0;
      refresh_times(n, 5);
    }
    loc.dir = loc.dir_wanted;
    if (is_type(loc.type, "MO")) {
      loc.speed = 1;  // the old format's direction command
      refresh_times(n, 5);
    }
    if (StopDirection == 0 && s != loc.speed)
      loc.speed = s == 1 ? 0 : s;
    else
      loc.speed = 0;
    if (loc.address > 0 && loc.second_address < 0) loc.F[9] = static_cast<int16_t>(-loc.F[9]);
    L_Save();
  }

  Multi_Protocoll(n);
  L_Nummer(n);
  LocInfo(n);
  L_Nummer(n);

  if (loc.second_address != 0) {
    const Loc_Record master = loc;
    int16_t c = Companion(n);
    if (c != 0) {
      L_Nummer(c);
      if (loc.dir != master.F[9] && is_type(loc.type, "MO")) {
        loc.speed = 1;
        refresh_times(c, 5);
        loc.speed = 0;
      }
      loc.dir = master.F[9];
      Set_Func(0, master.F[0]);
      if (loc.second_address < 0 && (loc.type[1] == 'F' || loc.type[1] == 'E')) {
        cab_lights();
      } else {
        Set_Func(0, master.F[9]);
        Set_Func(1, master.F[5]);
        Set_Func(2, master.F[6]);
      }
      Set_Func(3, master.F[7]);
      Set_Func(4, master.F[8]);
      if (on(loc.F[0])) loc.send_group[0] = 1;
      if (on(loc.F[1]) || on(loc.F[2]) || on(loc.F[3]) || on(loc.F[4])) loc.send_group[1] = 1;
      L_Save();
      LocInfo(c);
      L_Nummer(c);
      Multi_Protocoll(c);
    }
    L_Nummer(n);
  }

  if (local) {
    queue_loc_event();
    Kopl = 1;
  }
}

int16_t Update_Speed(int16_t n, int16_t delta) {
  if (n > 0) {
    if (n > loc_Max) return 0;
    L_Nummer(n);
  } else if (L_Adres(static_cast<int16_t>(-n), 0) == 0) {
    return 0;
  }
  if (loc.address <= 0) return 0;
  loc.old_speed = loc.speed;
  int s = loc.speed + delta;
  if (delta > 0) {
    if (s == 1) s = 2;  // stepping up skips the emergency stop
    int16_t top = speed_limit(loc.type);
    if (top > 0 && s > top) s = top;
  } else {
    if (s < 0) s = 0;
    if (s == 1) s = 0;
  }
  loc.speed = static_cast<int16_t>(s);
  L_Save();
  return loc.index;
}

int16_t Set_Speed(int16_t n, int16_t s) {
  if (n <= 0 || n > loc_Max) return 0;
  L_Save();
  L_Nummer(n);
  if (std::abs(loc.host_speed) == s + 1) return 0;
  if (is_type(loc.type, "MF") || is_type(loc.type, "ME")) return 0;
  if (loc.type[0] == 'M' && loc.second_address == -1) return 0;
  int16_t before = loc.speed;
  loc.old_speed = loc.speed;
  loc.speed = s;
  L_Save();
  return before != s ? n : 0;
}

int16_t Speed_Convert(const char* type, int16_t v) {
  if (is_type(type, "MO") || is_type(type, "MN") || is_type(type, "MX") || is_type(type, "NB")) {
    if (v <= 1) return 0;
    return static_cast<int16_t>(2 * v / 19 + 2);
  }
  if (is_type(type, "M5") || is_type(type, "N1") || is_type(type, "N2") || is_type(type, "N3")) {
    if (v <= 0) return 0;
    if (v == 1) return 1;
    int s = static_cast<int>(v / 4.5 + 2.0);
    int top = is_type(type, "M5") ? 28 : 29;
    return static_cast<int16_t>(s > top ? top : s);
  }
  return v;
}

int16_t virt_speed(int16_t s) {
  if (s <= 2) return s;
  const char* t = loc.type;
  if (is_type(t, "MO") || is_type(t, "MN") || is_type(t, "MX") || is_type(t, "NB")) {
    // 2v / 19 + 2 = s: the smallest v is 19 (s - 2) / 2 rounded up
    return static_cast<int16_t>((19 * (s - 2) + 1) / 2);
  }
  if (is_type(t, "M5")) return static_cast<int16_t>(std::ceil(4.5 * (s - 2)));
  if (is_type(t, "N1") || is_type(t, "N2") || is_type(t, "N3"))
    return static_cast<int16_t>((s - 1) * 4.5 - 2.0);
  return s;
}

void Set_Func(int16_t f, int16_t value) {
  if (f < 0 || f > 16) return;
  loc.F[f] = value;
  uint16_t bit = f == 0 ? 0x100 : static_cast<uint16_t>(1u << (f - 1));
  if (value != 0)
    loc.func_bits |= bit;
  else
    loc.func_bits &= static_cast<uint16_t>(~bit);
}

int16_t Set_Functions(int16_t f, int16_t how) {
  auto next = [how](int16_t cur) -> int16_t {
    if (how == 'T') return cur != 0 ? 0 : 1;
    return how != 0 ? 1 : 0;
  };
  const char kind = loc.type[1];

  if (f == -1) {
    if (loc.hand != 0 && loc.hand_func >= 0 && loc.hand_func <= 16) {
      Set_Func(loc.hand_func, loc.F[loc.hand_func] != 0 ? 0 : 1);
      raise_groups();
    }
  } else if (f == 0) {
    if (kind != 'F' && kind != 'E') {
      Set_Func(0, next(loc.F[0]));
      if (on(loc.F[0])) loc.send_group[0] = 1;
    }
  } else if (f >= 1 && f <= 4) {
    if (kind != 'O') {
      Set_Func(f, next(loc.F[f]));
      if (any_on(1, 4)) loc.send_group[1] = 1;
    }
  } else if (f >= 5 && f <= 8) {
    if (kind != 'O') {
      Set_Func(f, next(loc.F[f]));
      if (any_on(5, 8)) loc.send_group[2] = 1;
    }
  }
  L_Save();
  const int16_t n = loc.index;

  if (loc.address > 0 && loc.second_address != 0) {
    LocInfo(n);
    L_Nummer(n);
    const Loc_Record master = loc;
    int16_t c = Companion(n);
    if (c != 0) {
      L_Nummer(c);
      loc.dir = master.F[9];
      Set_Func(0, master.F[0]);
      if (loc.second_address < 0 && (loc.type[1] == 'F' || loc.type[1] == 'E')) {
        cab_lights();
      } else {
        Set_Func(1, master.F[5]);
        Set_Func(2, master.F[6]);
      }
      Set_Func(3, master.F[7]);
      Set_Func(4, master.F[8]);
      L_Save();
      LocInfo(c);
      L_Nummer(c);
      Booster_Sequence(0);
    }
    L_Nummer(n);
    loc.send_group[3] = 0;  // F9-F12 go through the companion
  } else if (loc.type[0] == 'N') {
    if (f >= 9 && f <= 12) {
      Set_Func(f, next(loc.F[f]));
      if (any_on(9, 12) && loc.second_type[1] != 'F') loc.send_group[3] = 1;
    } else if (f >= 13 && f <= 16) {
      Set_Func(f, next(loc.F[f]));
      if (any_on(13, 16)) loc.send_group[4] = 1;
    }
  }
  L_Save();
  return loc.index;
}

void Set_Function4(int16_t bits) {
  for (int16_t i = 0; i < 4; ++i) Set_Func(static_cast<int16_t>(i + 1), (bits >> i) & 1);
  raise_groups();
}

void Set_Function8(int16_t bits) {
  for (int16_t i = 0; i < 8; ++i) Set_Func(static_cast<int16_t>(i + 1), (bits >> i) & 1);
  raise_groups();
  L_Save();
  const int16_t n = loc.index;
  int16_t c = Companion(n);
  if (c == 0) return;
  const int16_t master_f0 = loc.F[0];
  L_Nummer(c);
  for (int16_t i = 0; i < 4; ++i) Set_Func(static_cast<int16_t>(i + 1), (bits >> (i + 4)) & 1);
  if (loc.second_address < 0) {
    Set_Func(0, master_f0);
    Set_Func(1, loc.dir == 1);
    Set_Func(2, loc.dir != 1);
  }
  raise_groups();
  L_Save();
  LocInfo(c);
  L_Nummer(c);
  Booster_Sequence(0);
  L_Nummer(n);
}

void Set_Function16(int16_t bits) {
  for (int16_t i = 0; i < 8; ++i) Set_Func(static_cast<int16_t>(i + 9), (bits >> i) & 1);
  raise_groups();
  L_Save();
}
