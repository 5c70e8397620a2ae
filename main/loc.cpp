// Locomotive table. Owns LOC, loc, loc_Max, Actloc and the access operations L_Nummer, L_Save
// and L_Adres.
//
// Called by every module that works on a locomotive. A new record is drawn (LocInfo, screen)
// and gets its packets (Booster_Sequence, refresh); a full table is reported with ERROR.
#include "main/loc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/helpers.h"
#include "main/refresh.h"
#include "main/screen.h"

Loc_Record LOC[LOC_SIZE];
Loc_Record loc;
int16_t loc_Max = 0;
int16_t Actloc = 0;

static int place(int16_t index) { return std::abs(static_cast<int>(index)); }

void L_Nummer(int16_t n) {
  if (n < 0 || n >= LOC_SIZE) return;
  if (n == 0 && loc.index != 0) L_Save();
  loc = LOC[n];
}

void L_Save() {
  int i = place(loc.index);
  if (i < LOC_SIZE) LOC[i] = loc;
}

// A full table refuses the new address on the message line (row 25).
static void table_full(int a) {
  char text[80];
  std::snprintf(text, sizeof text, " Locomotieftabel vol (%d): adres %d niet toegevoegd ",
                LOC_SIZE - 1, a);
  ERROR(text);
}

// A new record: the fields a locomotive starts with.
static void new_record(int16_t n, int16_t a) {
  std::memset(&loc, 0, sizeof loc);
  loc.index = n;
  loc.address = a;
  char name[32];
  std::snprintf(name, sizeof name, "Nieuw adr:%d", a);
  std::memset(loc.name, ' ', 18);
  std::memcpy(loc.name, name, std::strlen(name) < 18 ? std::strlen(name) : 18);
  loc.name[18] = 0;
  loc.name[19] = 0;
  loc.dir = 1;
  loc.dir_wanted = 1;
  loc.active = 1;
  std::memcpy(loc.type, "N1\0", 4);
  std::memcpy(loc.second_type, "   ", 4);
  loc.host_speed = 1;   // (speed + 1) * dir
  // F0-F4 go out from the start: a host sets F0 (the light) without switching a function on
  // through the operations that raise the group flags.
  loc.send_group[1] = 1;
  if (n == 1) {
    loc.display = 1;
  } else if (LOC[n - 1].display != 0) {
    loc.display = static_cast<int16_t>(LOC[n - 1].display + 1);
  } else if (n > 2 && LOC[n - 2].display != 0) {
    loc.display = static_cast<int16_t>(LOC[n - 2].display + 1);
  }
}

int16_t Loc_Type_Known(const char* t) {
  static const char* const kTypes[] = {"NB", "N1", "N3", "MO", "MN", "M5", "MX", "MF", "ME", "NF"};
  for (const char* k : kTypes)
    if (t[0] == k[0] && t[1] == k[1]) return 1;
  return 0;
}

int16_t L_Adres(int16_t a, int16_t create) {
  int want = place(a);
  if (want == 0) return 0;
  for (int16_t i = 1; i <= loc_Max; ++i) {
    L_Nummer(i);
    if (place(loc.address) == want) return loc.address;
  }
  if (!create) return 0;
  if (loc_Max >= LOC_SIZE - 1) {
    std::memset(&loc, 0, sizeof loc);
    table_full(want);
    return 0;
  }
  int16_t n = ++loc_Max;
  new_record(n, static_cast<int16_t>(want));
  L_Save();
  LocInfo(n);
  Booster_Sequence(n);
  return 0;
}

void L_Send_Groups(Loc_Record* r) {
  for (int16_t& g : r->send_group) g = 0;
  if (r->type[0] == 'M') {
    r->send_group[0] = 1;
    if (r->type[1] != 'O' && r->second_address != 0) r->send_group[2] = 1;
  } else if (r->type[1] == 'F') {
    r->send_group[1] = 1;
  } else {
    r->send_group[0] = r->send_group[1] = r->send_group[2] = 1;
    bool f9 = r->F[9] && r->second_type[1] != 'F';
    if (f9 || r->F[10] || r->F[11] || r->F[12]) r->send_group[3] = 1;
    if (r->F[13] || r->F[14] || r->F[15] || r->F[16]) r->send_group[4] = 1;
  }
}
