// Merges of the companions' change lists (MERGE): Change_Locs with CHD_msg, and the hand-
// controller, turnout and S88-special merges; see merge.h.
//
// Called by the companion keys. Reads the result files through the exchange module
// (spxshared), changes the tables of loc, hand, wissel and s88reg, saves the database
// (Save_File), rebuilds the screen layout (Init_Screen) and draws through screen, wissel and
// conio. Records are changed directly in their tables with the working record loc flushed
// first (L_Nummer(0)), so that no stale working record is stored over a changed one.
#include "main/merge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/keyboard.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "tools/common/shared/exchange.h"
#include "tracksignal/spxalg.h"

namespace {

char Refused[XCH_LINE] = "";
int16_t Refused_n = 0;

void refuse(const char* file, int line, const char* why) {
  char msg[XCH_LINE];
  std::snprintf(msg, sizeof msg, " Fout in %.12s, regel %d: %.50s ", file, line, why);
  Merge_Refused(msg);
}

void full_redraw() { RestoreScreen(0, 1, 1, 25); }

// Yellow on red at the cursor, then the screen's usual colours again.
void mark(const char* text) {
  textcolor(YELLOW);
  textbackground(RED);
  cputs(text);
  textcolor(LIGHTGRAY);
  textbackground(BLACK);
}

// ---- locomotives ----

constexpr const char* kChd = "chd-locs.tmp";

// The master record (address > 0) of address a; 0 when none.
int16_t master_of(int16_t a) {
  for (int16_t i = 1; i <= loc_Max; ++i)
    if (LOC[i].address == a) return i;
  return 0;
}

bool any_record_of(int16_t a) {
  for (int16_t i = 1; i <= loc_Max; ++i)
    if (std::abs(LOC[i].address) == a) return true;
  return false;
}

// A type code of a change line into dst. whole (the editor's line): the given code replaces
// the whole type when it differs; else (a tool's line) only the first two characters, and the
// modifier stays. Returns true when dst changed.
bool take_type(char* dst, const char* given, bool whole) {
  if (!given[0]) return false;
  if (whole) {
    char now[4];
    std::snprintf(now, sizeof now, "%-3.3s", dst);
    if (std::strncmp(now, given, 3) == 0) return false;
    std::memcpy(dst, given, 3);
  } else {
    if (dst[0] == given[0] && dst[1] == given[1]) return false;
    dst[0] = given[0];
    dst[1] = given[1];
    if (dst[2] == '\0') dst[2] = ' ';
  }
  dst[3] = '\0';
  return true;
}

int16_t sign_of(int16_t v) { return v < 0 ? -1 : 1; }

// Op '-': the master with address |key| and its companion are marked for removal.
int16_t delete_line(const Chd_Line& l, int16_t* a, int16_t* b) {
  int16_t i = master_of(static_cast<int16_t>(std::abs(l.key)));
  if (i == 0) {
    char why[48];
    std::snprintf(why, sizeof why, "adres %d onbekend", std::abs(l.key));
    refuse(kChd, l.line, why);
    return -1;
  }
  int16_t c = Companion(i);
  LOC[i].deleted = 1;
  if (c) LOC[c].deleted = 1;
  *a = i;
  *b = c;
  return 0;
}

// Op '+' with key > 0: the locomotive with address key, created when missing, takes the
// line's address, type, name and second decoder.
int16_t change_line(const Chd_Line& l, int16_t* a, int16_t* b) {
  int16_t i = master_of(l.key);
  if (i == 0) {
    // only a companion has the address, or the table is full: nothing to change or create
    if (any_record_of(l.key) || loc_Max >= LOC_SIZE - 1) {
      char why[48];
      std::snprintf(why, sizeof why, "adres %d niet toegevoegd", l.key);
      refuse(kChd, l.line, why);
      return -1;
    }
    L_Adres(l.key, 1);
    L_Nummer(0);
    i = master_of(l.key);
    if (i == 0) return -1;
  }
  int16_t c = Companion(i);
  Loc_Record& m = LOC[i];
  bool editor = l.name[0] != '\0';
  int16_t code = 1;
  if (l.address != m.address) {
    m.address = l.address;
    if (c) LOC[c].second_address = static_cast<int16_t>(sign_of(LOC[c].second_address) * l.address);
  }
  take_type(m.type, l.type, editor);
  if (editor && std::strncmp(m.name, l.name, 18) != 0) {
    std::memcpy(m.name, l.name, 18);
    m.name[18] = m.name[19] = '\0';
  }
  if (l.has_second) {
    int16_t sa = l.second_address;
    if (sa == 0) {
      if (m.second_address != 0) {
        m.second_address = 0;
        m.F[9] = 0;
        std::strcpy(m.second_type, "   ");
        if (c) LOC[c].active = 0;
        code = 2;
      }
    } else if (m.second_address != 0) {
      char t[4];
      std::memcpy(t, m.second_type, 4);
      bool type_changed = take_type(t, l.second_type, editor);
      if (sa != m.second_address || type_changed) {
        m.second_address = sa;
        std::memcpy(m.second_type, t, 4);
        if (c) {
          LOC[c].address = static_cast<int16_t>(-std::abs(sa));
          std::memcpy(LOC[c].type, t, 4);
          LOC[c].second_address = static_cast<int16_t>(sa > 0 ? m.address : -m.address);
        }
        code = 3;
      }
    } else {
      m.second_address = sa;
      std::strcpy(m.second_type, "   ");
      take_type(m.second_type, l.second_type, true);
      // a companion deactivated earlier right behind it is taken again
      c = i < loc_Max && LOC[i + 1].address == -std::abs(sa) ? static_cast<int16_t>(i + 1) : 0;
      if (c) LOC[c].active = 1;
      code = 4;
    }
  }
  *a = i;
  *b = c;
  return code;
}

// Op '+' with key <= 0: a new locomotive at record position -key (0 or beyond the table: at
// the end; onto a companion: behind it).
int16_t insert_line(const Chd_Line& l, int16_t* a, int16_t* b) {
  if (loc_Max >= LOC_SIZE - 1) {
    refuse(kChd, l.line, "tabel vol, niet ingevoegd");
    return -1;
  }
  int16_t p = static_cast<int16_t>(-l.key);
  if (p >= 1 && p <= loc_Max && LOC[p].address < 0) ++p;
  if (p < 1 || p > loc_Max) p = static_cast<int16_t>(loc_Max + 1);
  for (int16_t k = loc_Max; k >= p; --k) {
    LOC[k + 1] = LOC[k];
    LOC[k + 1].index = static_cast<int16_t>(k + 1);
    if (LOC[k + 1].display != 0) ++LOC[k + 1].display;
  }
  ++loc_Max;
  if (Actloc >= p) ++Actloc;
  if (LastActloc >= p) ++LastActloc;

  Loc_Record r{};
  r.index = p;
  for (int16_t k = static_cast<int16_t>(p - 1); k >= 1 && r.display == 0; --k)
    if (LOC[k].display != 0) r.display = static_cast<int16_t>(LOC[k].display + 1);
  if (r.display == 0) r.display = 1;
  r.address = l.address;
  std::memcpy(r.type, l.type, 4);
  if (l.name[0]) std::memcpy(r.name, l.name, 18);
  else std::memset(r.name, ' ', 18);
  r.second_address = l.has_second ? l.second_address : 0;
  std::strcpy(r.second_type, "   ");
  if (r.second_address != 0) take_type(r.second_type, l.second_type, true);
  r.dir = r.dir_wanted = 1;
  r.host_speed = 1;
  r.active = 1;
  L_Send_Groups(&r);
  LOC[p] = r;
  for (int16_t k = static_cast<int16_t>(p + 1); k <= loc_Max; ++k) Display_loc(k, k == Actloc);
  *a = p;
  *b = 0;
  return 5;
}

// ---- hand controllers ----

constexpr const char* kHand = "newhand.tmp";

bool h_special(int16_t k, int16_t n) {
  return S88REG[k].type == 'H' && S88REG[k].target == n;
}

// Removes S88 special k; the following ones move down.
void remove_special(int16_t k) {
  for (int16_t j = k; j + 1 < S88EvtScan; ++j) {
    S88REG[j] = S88REG[j + 1];
    S88REG[j].index = j;
  }
  --S88EvtScan;
  S88REG[S88EvtScan] = S88Reg_Record{};
}

// The locomotive of hand n loses only the field that names it.
void unlink_hand(int16_t n) {
  int16_t i = master_of(HAND[n].address);
  if (i == 0) return;
  if (LOC[i].hand == n) LOC[i].hand = 0;
  if (LOC[i].hand2 == n) LOC[i].hand2 = 0;
}

// Hand n is no longer configured: its 'H' special goes, the counters follow.
void clear_hand(int16_t n) {
  Hand_Record& h = HAND[n];
  if (h.type == 0) return;
  if (h.type == 1) --GameREG;
  if (h.type >= 2 && h.type <= 4) {
    --S88hREG;
    for (int16_t k = 0; k < S88EvtScan; ++k)
      if (h_special(k, n)) remove_special(k--);
  }
  h.type = 0;
  Hmask[n] = OldMask[n] = 0;
  if (n == 1) HandKey = 0;
}

// The joystick of a game-port hand in slot n: the one it had (a '+' line for a configured
// slot keeps it), else the line's, else the smallest that no other game-port hand uses; 0
// when the game port measures no other.
int16_t joystick_for(int16_t n, int16_t wanted) {
  const Hand_Record& old = HAND[n];
  if (old.type == 1 && old.joystick >= 1 && old.joystick <= 2) return old.joystick;
  if (wanted >= 1 && wanted <= 2) return wanted;
  for (int16_t j = 1; j <= 2; ++j) {
    bool used = false;
    for (int16_t k = 1; k < HAND_SIZE; ++k)
      used = used || (k != n && HAND[k].type == 1 && HAND[k].joystick == j);
    if (!used) return j;
  }
  return 0;
}

// The line of hand n's locomotive is redrawn and marked at its offset 13.
void show_hand(int16_t n, const char* text) {
  int16_t i = master_of(HAND[n].address);
  if (i == 0) return;
  L_Nummer(0);
  LocInfo(i);
  if (LocPos(i, 13)) {
    mark(text);
    textcolor(YELLOW);
    textbackground(RED);
    Display_Hand(n);
    textcolor(LIGHTGRAY);
    textbackground(BLACK);
  }
}

void add_hand(const NewHand_Line& l) {
  int16_t n = l.slot;
  const Hand_Record& old = HAND[n];
  char why[60] = "";
  int16_t joystick = 0;
  if (l.type != 0 && !any_record_of(l.address)) {
    std::snprintf(why, sizeof why, "locomotief %d bestaat niet", l.address);
  } else if (l.type >= 2) {
    int16_t own = 0;
    for (int16_t k = 0; k < S88EvtScan; ++k) own = static_cast<int16_t>(own + (h_special(k, n) ? 1 : 0));
    if (S88EvtScan - own >= S88REG_SIZE)
      std::snprintf(why, sizeof why, "meer dan %d S88-specials", S88REG_SIZE);
  } else if (l.type == 1 && (joystick = joystick_for(n, l.joystick)) == 0) {
    std::snprintf(why, sizeof why, "geen joystick vrij");
  }
  if (why[0]) {
    refuse(kHand, l.line, why);
    return;
  }
  bool configured = old.type != 0;
  L_Nummer(0);
  if (configured) {
    unlink_hand(n);
    clear_hand(n);
  }
  char text[16] = "";
  if (l.type == 1) std::snprintf(text, sizeof text, "%d", l.min);
  else if (l.type >= 2) S88_Text(l.contact, text, sizeof text);
  hand = Hand_Record{};
  Configure_Hand(n, l.type, l.address, text, l.max);
  if (l.type == 1) HAND[n].joystick = joystick;
  hand = HAND[n];
  if (!configured) ++H_aantal;
  L_Nummer(0);
  show_hand(n, " add HandReg > ");
}

void delete_hand(const NewHand_Line& l) {
  int16_t n = static_cast<int16_t>(-l.slot);
  if (HAND[n].type == 0) return;  // nothing configured there
  L_Nummer(0);
  unlink_hand(n);
  show_hand(n, " del HandReg > ");
  L_Nummer(0);
  clear_hand(n);
  --H_aantal;
}

// ---- turnouts ----

constexpr const char* kWis = "newwis.tmp";

// The record of turnout a, found without creating it or a message; 0 when none.
int16_t wis_of(int16_t a) {
  for (int16_t i = 1; i <= wis_Max && WIS[i].address != 0; ++i)
    if (WIS[i].address == a) return i;
  return 0;
}

int16_t w_special(int16_t t) {
  for (int16_t k = 0; k < S88EvtScan; ++k)
    if (S88REG[k].type == 'W' && S88REG[k].target == t) return k;
  return -1;
}

// Turnout t's 'W' special gets contact c (absolute), replacing the one it had; contact 0
// removes it. False when a new one does not fit the table.
bool set_w_special(int16_t t, int16_t c) {
  int16_t k = w_special(t);
  if (c == 0) {
    if (k >= 0) remove_special(k);
    return true;
  }
  if (k < 0) {
    if (S88EvtScan >= S88REG_SIZE) return false;
    Add_S88special('W', t, c);
    k = static_cast<int16_t>(S88EvtScan - 1);
  }
  S88REG[k].contact = c;
  S88REG[k].last_code = -1;
  return true;
}

// Turnout cell of record j in blue on cyan, with the turnout's number.
void blue_cell(int16_t j) {
  if (j < 1 || WIS[j].cell == 0 || !WisPos(WIS[j].cell)) return;
  textcolor(BLUE);
  textbackground(CYAN);
  cprintf("%3d", WIS[j].address);
  textcolor(LIGHTGRAY);
  textbackground(BLACK);
}

void change_turnout(const NewWis_Line& l) {
  int16_t a = l.number;
  if (l.contact != 0 && w_special(a) < 0 && S88EvtScan >= S88REG_SIZE) {
    refuse(kWis, l.line, "meer dan 64 S88-specials");
    return;
  }
  int16_t j = Zoek_Wissel(a, 1, 1);
  if (j == 0) {
    refuse(kWis, l.line, "wisseltabel vol");
    return;
  }
  std::memcpy(WIS[j].type, l.type, 4);
  WIS[j].kind = l.kind;
  WIS[j].contact = l.contact;
  wis = WIS[j];
  set_w_special(a, static_cast<int16_t>(std::abs(l.contact)));
  Index_Wissels();
  blue_cell(wis_of(a));
  if (l.kind >= 1) Complete_Signal_Group(a);
}

// A deleted turnout takes its 'W' and 'A' specials with it.
void delete_turnout(const NewWis_Line& l) {
  int16_t a = static_cast<int16_t>(-l.number);
  int16_t j = wis_of(a);
  if (j == 0) {
    char why[48];
    std::snprintf(why, sizeof why, "wissel %d onbekend", a);
    refuse(kWis, l.line, why);
    return;
  }
  blue_cell(j);
  for (int16_t k = 0; k < S88EvtScan; ++k) {
    const S88Reg_Record& s = S88REG[k];
    if ((s.type == 'W' && s.target == a) || (s.type == 'A' && std::abs(s.target) == a))
      remove_special(k--);
  }
  for (int16_t k = j; k < wis_Max; ++k) {
    WIS[k] = WIS[k + 1];
    WIS[k].index = k;
  }
  WIS[wis_Max] = Wis_Record{};
  --wis_Max;
}

// ---- S88 specials ----

constexpr const char* kS88 = "news88s.tmp";

// The contact text of a merge report: '-' in front of an inverted contact.
void contact_text(int16_t c, char* buf, int size) {
  char t[16];
  S88_Text(static_cast<int16_t>(std::abs(c)), t, sizeof t);
  std::snprintf(buf, static_cast<size_t>(size), "%s%s", c < 0 ? "-" : "", t);
}

// One line of news88s.tmp; false (with the reason in why) when it cannot be applied. The
// action and the subject of the report go to action and subject.
bool s88_line(const NewS88s_Line& l, char* why, const char** action, char* subject, int size) {
  char ct[24];
  contact_text(l.contact, ct, sizeof ct);
  int16_t c = static_cast<int16_t>(std::abs(l.contact));
  *action = l.op == 'I' ? " insert" : l.op == 'C' ? " change" : " delete";
  if (l.op != 'I' && (l.index >= S88EvtScan || S88REG[l.index].type != l.type)) {
    std::snprintf(why, 60, "geen S88-special %d van type %c", l.index, l.type);
    return false;
  }
  if (l.op == 'I' && (l.type == 'A' || w_special(l.turnout) < 0) && S88EvtScan >= S88REG_SIZE) {
    std::snprintf(why, 60, "meer dan %d S88-specials", S88REG_SIZE);
    return false;
  }
  if (l.type == 'W') {
    if (l.op == 'D') {
      S88REG[l.index].type = ' ';
      int16_t j = wis_of(static_cast<int16_t>(std::abs(l.turnout)));
      if (j) WIS[j].contact = 0;
      std::snprintf(subject, static_cast<size_t>(size), "S88-bediening van wissel %d",
                    std::abs(l.turnout));
      return true;
    }
    int16_t j = Zoek_Wissel(l.turnout, 1, 1);
    if (j == 0) {
      std::snprintf(why, 60, "wisseltabel vol");
      return false;
    }
    WIS[j].contact = l.contact;
    if (l.op == 'I') {
      set_w_special(l.turnout, c);
    } else {
      S88REG[l.index].contact = c;
      S88REG[l.index].target = l.turnout;
    }
    std::snprintf(subject, static_cast<size_t>(size), "%s%s bediening voor wissel %d ",
                  std::strlen(ct) < 5 ? " " : "", ct, l.turnout);
    return true;
  }
  if (l.op == 'D') {
    S88REG[l.index].type = ' ';
    std::snprintf(subject, static_cast<size_t>(size), "SW bediening van wissel %d", l.turnout);
    return true;
  }
  if (l.op == 'I') {
    Add_S88special('A', l.turnout, c);
    S88REG[S88EvtScan - 1].last_code = -1;
  } else {
    S88REG[l.index].contact = c;
    S88REG[l.index].target = l.turnout;
    S88REG[l.index].last_code = -1;
  }
  std::snprintf(subject, static_cast<size_t>(size), "%s SW bediening voor wissel %d", ct,
                l.turnout);
  return true;
}

}  // namespace

void Merge_Refused(const char* text) {
  std::snprintf(Refused, sizeof Refused, "%s", text);
  ++Refused_n;
}

void Merge_Show_Refused() {
  if (Refused_n == 0) return;
  Refused_n = 0;
  ERROR(Refused);
}

void CHD_msg(int16_t code, int16_t a, int16_t b) {
  static const char* const kMaster[] = {" deleted    ", " changed    ", " del. SLV   ",
                                        " changed    ", " changed    ", " inserted   "};
  static const char* const kCompanion[] = {" deleted    ", " changed    ", " deactivated",
                                           " changed    ", " inserted   ", " inserted   "};
  char other[40];
  std::snprintf(other, sizeof other, " %d %d %d ", code, a, b);
  bool known = code >= 0 && code <= 5;
  LocInfo(a);
  if (LocPos(a, 27)) mark(known ? kMaster[code] : other);
  if (b != 0) {
    LocInfo(b);
    if (LocPos(b, 27)) mark(known ? kCompanion[code] : other);
  }
}

int16_t Change_Locs() {
  static Chd_Line lines[XCH_CHD_LINES];
  InitSpec = 0;
  SPEC = 0;
  full_redraw();
  int n = Read_ChdLocs(lines, XCH_CHD_LINES, Merge_Refused);
  if (n < 0) {
    StopTijd = Nu() - SpecRefresh;
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    const Chd_Line& l = lines[k];
    if (DEBUG) {
      window(1, 1, 80, 25);
      gotoxy(1, 20 + k % 5);
      cprintf("|%.60s| %d '%s' %d '%s' %d '%s'", l.text, l.key, l.type, l.address, l.name,
              l.second_address, l.second_type);
    }
    L_Nummer(0);
    int16_t a = 0, b = 0, code;
    if (l.op == '-') code = delete_line(l, &a, &b);
    else if (l.key > 0) code = change_line(l, &a, &b);
    else code = insert_line(l, &a, &b);
    if (code >= 0) CHD_msg(code, a, b);
  }

  // the records marked for removal go, with the hand controllers that drive them
  L_Nummer(0);
  for (;;) {
    int16_t d = 0;
    for (int16_t i = 1; i <= loc_Max && d == 0; ++i)
      if (LOC[i].deleted) d = i;
    if (d == 0) break;
    for (int16_t h = 1; h < HAND_SIZE; ++h)
      if (HAND[h].type != 0 && LOC[d].address > 0 && HAND[h].address == LOC[d].address) {
        clear_hand(h);
        --H_aantal;
      }
    for (int16_t k = d; k < loc_Max; ++k) {
      LOC[k] = LOC[k + 1];
      LOC[k].index = k;
      if (LOC[k].display != 0) --LOC[k].display;
    }
    LOC[loc_Max] = Loc_Record{};
    --loc_Max;
    if (Actloc > d) --Actloc;
    if (LastActloc > d) --LastActloc;
  }
  if (Actloc > loc_Max) Actloc = loc_Max;

  Save_File(file_write, 0);
  Specs_Changed = 1;
  StopTijd = Nu() - SpecRefresh + 10.0;
  Insert("");
  Init_Screen();
  return 1;
}

void Merge_NewHand() {
  static NewHand_Line lines[XCH_NEWHAND_LINES];
  int n = Read_NewHand(lines, XCH_NEWHAND_LINES, Merge_Refused);
  if (n < 0) return;
  for (int k = 0; k < n; ++k) {
    if (lines[k].slot > 0) add_hand(lines[k]);
    else delete_hand(lines[k]);
  }
  Save_File(file_write, 0);
  Specs_Changed = 1;
}

void Merge_NewWis() {
  static NewWis_Line lines[XCH_WISSELS];
  InitSpec = 0;
  SPEC = 0;
  full_redraw();
  if (!InitBaan)
    for (int16_t i = 1; i <= wis_Max; ++i) Display_Wissel(i, 1, 1);
  window(1, 1, 80, 25);
  gotoxy(20, W_line - 1);
  textcolor(BLUE);
  textbackground(CYAN);
  cputs("  De blauwe wissels worden aangepast!   ");
  textcolor(LIGHTGRAY);
  textbackground(BLACK);
  int n = Read_NewWis(lines, XCH_WISSELS, Merge_Refused);
  for (int k = 0; k < n; ++k) {
    L_Nummer(0);
    if (lines[k].number > 0) change_turnout(lines[k]);
    else delete_turnout(lines[k]);
  }
  Index_Wissels();
  Save_File(file_write, 0);
  Specs_Changed = 1;
}

void Merge_NewS88s() {
  static NewS88s_Line lines[XCH_NEWS88S_LINES];
  StopTijd = Nu();
  full_redraw();
  window(18, 5, 62, 20);
  textcolor(YELLOW);
  textbackground(RED);
  clrscr();
  gotoxy(1, 1);
  cprintf(" %c%c%c%c%c%c%c%c verwerking S88 specials %c%c%c%c%c%c%c%c ", 205, 205, 205, 205,
          205, 205, 205, 205, 205, 205, 205, 205, 205, 205, 205, 205);
  int n = Read_NewS88s(lines, XCH_NEWS88S_LINES, Merge_Refused);
  int row = 2;
  for (int k = 0; k < n; ++k) {
    const char* action = "";
    char subject[60] = "", why[60] = "";
    if (!s88_line(lines[k], why, &action, subject, sizeof subject)) {
      refuse(kS88, lines[k].line, why);
      continue;
    }
    // the report: the action, the subject at column 9, blanks up to column 40
    char text[48];
    std::snprintf(text, sizeof text, "%-8s%-32.32s", action, subject);
    gotoxy(1, row);
    cputs(text);
    row = row >= 16 ? 2 : row + 1;  // the window's rows, over again from the top
  }
  Save_File(file_write, 0);
  Specs_Changed = 1;
}
