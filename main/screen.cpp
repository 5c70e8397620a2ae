// Screen layout and locomotive lines (SCREEN): Init_Screen, LocPos, Display_loc, LocInfo,
// Display_Hand, Dregels, DebugS88, Scroll_Hints and the places of the turnout cells and the
// turntable line.
#include "main/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

// The layout state is shared by the whole module: Init_Screen recomputes the counts and rows from
// the LOC and WIS tables, and the placing functions read them on each draw. Line k of a locomotive
// column stands on screen row k + 1. LocPos also loads its record into the working record loc, so
// changes held only in loc must be stored before a draw.
int16_t loc_Display_max = 0;
int16_t Lmax = 0;
int16_t wis_Display_max = 0;
int16_t L_Screen = 20;
int16_t KolH = 20;
int16_t Nwind = 0;
int16_t L_collum = 1;
int16_t W_line = 23;
int16_t DR_line = 0;
int16_t WD_max = 1;
int16_t DisSW = 1;
// First row taken by the S88 panel, its title included; 0 while no panel has been drawn. WisPos
// and DraaiPos refuse rows from here down.
int16_t S88start = 0;
uint16_t S88Display[32];
int16_t LastActloc = 0;

namespace {

constexpr int LINE_WIDTH = 40;     // a locomotive line, and each half of the screen
constexpr int NAME_SHOWN = 18;
constexpr int FUNC_OFFSET = 15;    // cell of F0; Fi at FUNC_OFFSET + i
constexpr int BAR_LAST = LINE_WIDTH - 1;  // the arrow's last possible offset
constexpr int CELLS_PER_ROW = 20;

bool fe_kind(const char* t) { return t[1] == 'F' || t[1] == 'E'; }

// Prints text from the cursor, cut at column limit (screen columns).
void put_clipped(const char* text, int limit) {
  for (const char* p = text; *p && wherex() <= limit; ++p) putch(static_cast<unsigned char>(*p));
}

// The name as shown: 18 characters, blanks after a shorter one.
void name18(const Loc_Record& r, char* out) {
  std::snprintf(out, NAME_SHOWN + 1, "%-18.18s", r.name);
}

// Hands 1..6 have a colour of their own: cyan, green, blue, red, magenta, brown.
int hand_colour(int h) { return h == 1 ? 3 : h == 3 ? 1 : h; }

// The speed bar's length for the bar start e (25, 29 or 33).
int bar_length(const Loc_Record& r, int e) {
  int s = r.speed;
  const char* t = r.type;
  bool steps28 = t[0] == 'M' ? t[1] == '5' || t[1] == '7' : t[1] == '1' || t[1] == '3';
  bool n2 = t[0] == 'N' && t[1] == '2';
  int n;
  // The divisors make the bar reach the last offset near top speed: with 28 steps, speed 29 gives
  // 14, 10 or 6 for starts 25, 29 and 33, which is BAR_LAST - e each time.
  if (steps28) n = e == 25 ? s / 2 : e == 29 ? (s + 2) / 3 : (s + 4) / 5;
  else if (n2) n = e == 25 ? s / 9 : e == 29 ? (s + 2) / 12 : (s + 4) / 24;
  else n = (s - 1) * (BAR_LAST - e) / 14;  // 14 steps over the room left: speed - 1 at 25
  if (n > BAR_LAST - e) n = BAR_LAST - e;
  // Speed 0 gives -1 in the 14-step formula with start 25, so the length is raised to 0.
  return n < 0 ? 0 : n;
}

// The record with display number d, 0 when none.
int16_t record_of_line(int16_t d) {
  if (d < 1 || d > loc_Display_max) return 0;
  for (int16_t i = 1; i <= loc_Max; ++i)
    if (LOC[i].display == d) return i;
  return 0;
}

void hint(int col, int row, int16_t d) {
  int16_t r = record_of_line(d);
  if (r == 0) return;
  char name[NAME_SHOWN + 1];
  name18(LOC[r], name);
  gotoxy(col, row);
  put_clipped(name, col + LINE_WIDTH - 2);
}

// Builds (or rebuilds) the companion record of the master at i, from the master as it
// is now stored.
void build_companion(int16_t i) {
  // The sign of second_address tells the two kinds apart: positive is an extra decoder, negative a
  // cab car. The companion always carries the negated absolute value as its own address.
  Loc_Record m = LOC[i];
  int a2 = std::abs(static_cast<int>(m.second_address));
  int16_t j = static_cast<int16_t>(i + 1);
  // only the record right after its master, with the companion's address, is its companion:
  // a locomotive of its own with that address is never taken for one
  bool existing = j <= loc_Max && LOC[j].address == -a2;
  if (!existing) {
    if (loc_Max >= LOC_SIZE - 1) {
      std::snprintf(txttmp, sizeof txttmp, "LOC-tabel vol: geen tweede decoder voor adres %d",
                    m.address);
      ERROR(txttmp);
      return;
    }
    // Copying from the top down keeps each record from being overwritten before it has moved. The
    // index has to follow the new place, because LocInfo stores loc by its index.
    for (int16_t k = loc_Max; k >= j; --k) {
      LOC[k + 1] = LOC[k];
      LOC[k + 1].index = static_cast<int16_t>(k + 1);
      if (LOC[k + 1].display != 0) ++LOC[k + 1].display;
    }
    ++loc_Max;
    // The selection moves along with its locomotive: with a companion inserted at 4, Actloc 5
    // becomes 6.
    if (Actloc >= j) ++Actloc;
    if (LastActloc >= j) ++LastActloc;
    LOC[j] = m;
  }
  Loc_Record c = LOC[j];
  c.index = j;
  c.F[0] = m.F[0];
  // The companion's F1-F4 are the master's F5-F8, so one locomotive line can operate both
  // decoders.
  for (int f = 1; f <= 4; ++f) c.F[f] = m.F[f + 4];
  c.send_group[0] = 1;
  c.send_group[1] = 1;
  std::memcpy(c.type, m.second_type, sizeof c.type);
  std::strcpy(c.second_type, "   ");
  c.address = static_cast<int16_t>(-a2);
  c.dir = 1;
  c.active = 1;
  c.display = 0;
  std::memset(c.name, 0, sizeof c.name);
  if (m.second_address > 0) {
    std::strcpy(c.name, "+ extra           ");
    c.second_address = m.address;
  } else {
    std::strcpy(c.name, "# stuurstand      ");
    c.second_address = static_cast<int16_t>(-m.address);
    // For an F or E type the values just copied into F1 and F2 are replaced: both 0 when F0 is
    // off, otherwise 1 and 0, as dir has just been set to 1.
    if (fe_kind(c.type)) {
      if (c.F[0] == 0) {
        c.F[1] = c.F[2] = 0;
      } else if (c.dir != 0) {
        c.F[1] = 1;
        c.F[2] = 0;
      } else {
        c.F[1] = 0;
        c.F[2] = 1;
      }
    }
  }
  LOC[j] = c;
}

// loc_Max may grow during the loop. A companion inserted at i + 1 is visited next and skipped,
// because its address is negative.
void companions() {
  for (int16_t i = 1; i <= loc_Max; ++i) {
    loc = LOC[i];
    if (loc.address <= 0 || loc.second_address == 0 ||
        (loc.second_type[0] != 'M' && loc.second_type[0] != 'N'))
      continue;
    // With a cab car F9 is no function but the cab's direction, 1 or -1; a 0 becomes 1. It must be
    // stored in LOC[i] before build_companion, which reads the master from the table.
    if (loc.second_address < 0) loc.F[9] = loc.F[9] < 0 ? -1 : 1;
    loc.send_group[2] = 1;
    LOC[i] = loc;
    build_companion(i);
    loc = LOC[i];
  }
}

// Numbers run without gaps over the records that are shown. A master with a companion followed by
// another master gets 1, 0, 2; with DEBUG on, companions have lines too.
void number_lines() {
  loc_Display_max = 0;
  for (int16_t i = 1; i <= loc_Max; ++i) {
    LOC[i].display = 0;
    if (DEBUG || LOC[i].address > 0) LOC[i].display = ++loc_Display_max;
  }
}

void complete_turnouts() {
  for (int16_t i = 1; i <= wis_Max; ++i) {
    wis = WIS[i];
    if (!wis.active && !Group_Filler(wis.address)) {
      wis.active = 1;
      WIS[i] = wis;
    }
    if (DRAAI > 0 && wis.address == 226 && wis.kind >= 0) {
      wis.kind = Draai_Keer;
      WIS[i] = wis;
    }
    // Members that the call turns into kind 1 come through here themselves, which does no harm:
    // the second call finds no kind 0 left in their group.
    if (wis.kind >= 1 && wis.kind <= 3) Complete_Signal_Group(wis.address);
  }
  Index_Wissels();
  wis_Display_max = 0;
  for (int16_t i = 0; i <= wis_Max; ++i)
    if (WIS[i].cell > 0) ++wis_Display_max;
}

void layout() {
  Lmax = loc_Display_max;
  int s = S88debug ? (S88_aantal_1 + S88_aantal_2 + 3) / 4 : 0;
  // Twenty cells fit on a row, so 45 turnouts without S88 rows give 23 - 0 - 2 = 21, and the cells
  // fill rows 21 to 23.
  W_line = static_cast<int16_t>(23 - s - (wis_Display_max - 1) / 20);
  if (DisSW) {
    if (DRAAI > 0) {
      // With W_line 21 the turntable line is 19 and L_Screen 16: locomotives use rows 2 to 17, and
      // row 18 stays free for the lower scroll hints.
      DR_line = static_cast<int16_t>(W_line - 2);
      L_Screen = static_cast<int16_t>(DR_line - 3);
    } else {
      DR_line = 0;
      L_Screen = static_cast<int16_t>(W_line - 3);
    }
  } else {
    L_Screen = static_cast<int16_t>(22 - s);
  }
  // a panel taller than the screen leaves no row for locomotives (the panel key gives them all)
  if (L_Screen < 0) L_Screen = 0;
  // When two columns of L_Screen cannot hold all lines, the list is split in half and both halves
  // scroll together: 49 lines on 20 rows give KolH 25.
  KolH = 2 * L_Screen < loc_Display_max ? static_cast<int16_t>((loc_Display_max + 1) / 2) : L_Screen;
  while (Actloc > loc_Max) --Actloc;
  loc = LOC[Actloc];
}

}  // namespace

// Groups are four consecutive addresses starting at 1, 5, 9 and so on; address 7 belongs to 5..8.
// Only kind 0 members are changed: they become inactive fillers without a cell, so they take no
// room in the turnout panel.
void Complete_Signal_Group(int16_t a) {
  int16_t first = static_cast<int16_t>((a - 1) / 4 * 4 + 1);
  for (int16_t m = first; m < first + 4; ++m) {
    int16_t r = Zoek_Wissel(m, 0, 1);
    if (r > 0 && WIS[r].kind == 0) {
      WIS[r].kind = 1;
      WIS[r].active = 0;
      WIS[r].cell = 0;
      Mark_Group_Filler(m);
    }
  }
}

// The order matters: companions shift records in LOC, the line numbers depend on the final table,
// and layout needs both the line count and the turnout cell count.
void Init_Screen() {
  companions();
  number_lines();
  complete_turnouts();
  layout();
}

// Returns 1 with the cursor placed and L_collum set, or 0 when the record has no visible line. For
// a valid n, loc is replaced by LOC[n] even when the result is 0.
int16_t LocPos(int16_t n, int16_t offset) {
  if (n < 1 || n > loc_Max) return 0;
  loc = LOC[n];
  int c = loc.display;
  if (c == 0) return 0;
  if (2 * L_Screen >= loc_Display_max) {
    if (c <= L_Screen) {
      L_collum = 1;
    } else {
      L_collum = 41;
      c -= L_Screen;
    }
  } else if (c <= KolH) {
    L_collum = 1;
    c -= Nwind;
  } else {
    L_collum = 41;
    c -= Nwind + KolH;
  }
  if (c < 1 || c > L_Screen) return 0;
  gotoxy(L_collum + offset, c + 1);
  return 1;
}

void Display_loc(int16_t n, int16_t selected) {
  if (SPEC || n < 1 || n > loc_Max || !LocPos(n, 0)) return;
  // LocPos has just placed the cursor, so the row must be read before anything is printed.
  const int row = wherey();
  const int col = L_collum;
  auto at = [&](int offset) { gotoxy(col + offset, row); };
  const bool aan = ONLINE() != 0;

  // The flags are only raised here: a cleared flag would keep the packet that switches the
  // group's last function off from the track. F9-F12 of a master with a second decoder go
  // through the companion.
  if (loc.type[0] == 'N' && loc.type[1] != 'F') {
    if (loc.second_address != 0) {
      loc.send_group[3] = 0;
    } else if (loc.F[9] || loc.F[10] || loc.F[11] || loc.F[12]) {
      loc.send_group[3] = 1;
    }
    if (loc.F[13] || loc.F[14] || loc.F[15] || loc.F[16]) loc.send_group[4] = 1;
    LOC[n] = loc;
  }

  const int h = loc.hand;
  const bool has_hand = h >= 1 && h <= 16;
  const bool hand_colours = h >= 1 && h <= 6;
  const int line_bg = hand_colours ? hand_colour(h) : selected ? 3 : 0;

  // the hand cell
  at(0);
  if (hand_colours) {
    textbackground(hand_colour(h));
    textcolor(loc.host_driven ? 12 : 0);
    cprintf("%X", h);
  } else if (has_hand) {
    textbackground(line_bg);
    textcolor(loc.host_driven ? 12 : 15);
    // In hexadecimal 16 would take two characters and run into the name.
    if (h == 16) cputs("G");
    else cprintf("%X", h);
  } else {
    textbackground(loc.host_driven ? 4 : selected ? 3 : 0);
    putch(' ');
  }

  // the line's colours
  int bg = line_bg, fg;
  if (selected) {
    // Hand 3 has background 1, on which the usual text colour 1 would be invisible.
    fg = h == 3 ? 3 : 1;
  } else if (aan) {
    bg = 0;
    fg = 14;
  } else if (loc.host_driven) {
    fg = 12;
  } else {
    // black only on a hand's own colour: on black it would not be seen
    fg = hand_colours ? 0 : 15;
  }
  textbackground(bg);
  textcolor(fg);

  char name[NAME_SHOWN + 1];
  name18(loc, name);
  at(1);
  if (!loc.active) {
    if (loc.double_address) {
      textcolor(142);
      textbackground(4);
      // 14 characters of name, 6 of address and 19 of text fill offsets 1 to 39 exactly.
      cprintf("%.14s%6d is een dubbeladres", name, loc.address);
    } else {
      textcolor(12);
      cprintf("%s     niet actief    ", name);
    }
    return;
  }
  cputs(name);
  if (selected && (has_hand || loc.host_driven)) {
    // A hand's colour can hide the selection colour, so the first letter is redrawn on background
    // 3 to keep the selected line recognisable.
    at(1);
    textbackground(3);
    putch(static_cast<unsigned char>(name[0]));
    textbackground(bg);
  }

  if (!aan) {
    at(10);
    textcolor(14);
    textbackground(0);
    if (!Loc_Type_Known(loc.type)) {
      // The record is made inactive in the table as well, so later draws take the inactive branch
      // above.
      loc.active = 0;
      LOC[n] = loc;
      cputs("  >>> type ERROR <<<");
      return;
    }
    cprintf("%5d %-3.3s", loc.address, loc.type);
    if (loc.second_address != 0) cprintf("%5d %-3.3s  ", loc.second_address, loc.second_type);
    else cputs("           ");
    if (loc.hand != 0) Display_Hand(loc.hand);
    else cputs("         ");
    return;
  }

  at(14);
  for (int i = 14; i < LINE_WIDTH; ++i) putch(' ');
  const bool master = loc.address > 0;
  if (master && loc.second_address != 0) {
    at(14);
    textbackground(0);
    if (loc.second_address < 0) {
      textcolor(loc.F[0] == 0 ? 7 : loc.F[9] > 0 ? 15 : 12);
      putch('S');
    } else {
      textcolor(loc.F[9] ? 14 : 7);
      putch('E');
    }
  }

  // function cells
  const bool companion = loc.address < 0;
  const bool cab = master && loc.second_address < 0;
  const bool cab_fe = cab && fe_kind(loc.second_type);
  int last;
  // F0 alone for MO types, at most F4 for a companion, and at most F8 with a cab car, whose F9
  // holds the direction.
  if (loc.type[0] == 'M' && loc.type[1] == 'O') last = 0;
  else if ((!loc.send_group[2] && !loc.send_group[3]) || companion) last = 4;
  else if (cab || (!loc.send_group[3] && !loc.send_group[4])) last = 8;
  else if (!loc.send_group[4]) last = 12;
  else last = 16;
  for (int i = 0; i <= last; ++i) {
    at(FUNC_OFFSET + i);
    textbackground(has_hand && loc.hand_func == i ? 5 : 0);
    textcolor(14);
    const bool f0 = loc.F[0] != 0;
    if (i == 0) {
      bool shown = master || (companion && loc.second_address > 0 && !fe_kind(loc.type));
      if (shown) {
        textcolor(!f0 ? 8 : loc.dir == 1 ? 15 : 12);
        putch(223);
      } else {
        putch(' ');
      }
    } else if (cab_fe && (i == 5 || i == 6)) {
      // Cells 5 and 6 stand for the companion's F1 and F2, so a single bar shows the cab's lit
      // side: cell 5 when F9 is 1, else cell 6.
      bool bar = loc.F[9] == 1 ? i == 5 : i == 6;
      if (bar) {
        textcolor(!f0 ? 8 : i == 5 ? 15 : 12);
        putch(223);
      } else {
        putch(' ');
      }
    } else if (loc.F[i]) {
      cprintf("%d", i % 10);
    } else {
      putch('.');
    }
  }

  // the speed bar
  if (master) {
    // The bar starts behind the function cells: F16 sits at offset 31, F12 at 27 and F8 at 23.
    int e = loc.send_group[4] ? 33 : loc.send_group[3] ? 29 : 25;
    textbackground(0);
    textcolor(loc.dir == -1 ? 12 : 15);
    at(e);
    int len = bar_length(loc, e);
    for (int i = 0; i < len; ++i) putch(205);
    putch(16);
    if (loc.speed > 1) {
      char step[8];
      std::snprintf(step, sizeof step, "%d", loc.speed - 1);
      at(e);
      put_clipped(step, col + BAR_LAST);
    }
  }
}

int16_t LocInfo(int16_t n) {
  int16_t own = static_cast<int16_t>(std::abs(static_cast<int>(loc.index)));
  // The working record is stored first because the next line and LocPos reload loc from the table.
  // A change made directly in LOC for the same record is overwritten here.
  if (own < LOC_SIZE) LOC[own] = loc;
  if (n > 0 && n <= loc_Max) loc = LOC[n];
  int16_t r = n > 0 ? n : own;
  if (!LocPos(r, 0)) return 0;
  loc.send_group[0] = loc.address > 0 ? 1 : 0;
  if (loc.type[1] != 'O') {
    // A function chosen on the hand raises its group even when it is off, so that its cell is
    // drawn and can be highlighted.
    if (loc.F[1] || loc.F[2] || loc.F[3] || loc.F[4] || (loc.hand_func >= 1 && loc.hand_func <= 4))
      loc.send_group[1] = 1;
    if (loc.F[5] || loc.F[6] || loc.F[7] || loc.F[8] || (loc.hand_func >= 5 && loc.hand_func <= 8)) {
      loc.send_group[2] = 1;
      loc.send_group[1] = 1;
    }
  }
  // Must precede the Display_loc calls, which load loc again and would lose the flags.
  LOC[r] = loc;
  if (LastActloc != Actloc) {
    Display_loc(LastActloc, 0);
    LastActloc = Actloc;
  }
  Display_loc(r, r == Actloc ? 1 : 0);
  return 0;
}

void Display_Hand(int16_t h) {
  if (h < 1 || h >= HAND_SIZE) return;
  const Hand_Record& r = HAND[h];
  char text[48] = "";
  switch (r.type) {
    case 99:
      std::strcpy(text, "keyboard");
      break;
    case 1:
      std::snprintf(text, sizeof text, "GP%d%s", r.joystick, r.max - r.min < 10 ? " kal.fout " : "");
      break;
    case 2:
    case 3:
      if (r.contact != 0) {
        // the module of the hand's first contact (contacts count from 1)
        int module = (r.contact - 1) / 16;
        // Contact 17 is in module 1. The test for a positive contact comes first, so a negative
        // one never indexes S88bus.
        bool dead = r.contact > 0 && module < S88_WORDS && S88bus[module] == 0xFFFF;
        std::snprintf(text, sizeof text, "S88%c%s%s", 179, dead ? "ERROR" : PrtS88(r.contact, "", 's'),
                      dead ? "" : " ");
      }
      break;
    default:
      break;
  }
  put_clipped(text, wherex() <= LINE_WIDTH ? LINE_WIDTH : 2 * LINE_WIDTH);
}

int16_t Dregels() {
  if (!DisSW) return Lmax;
  return static_cast<int16_t>(Lmax + WD_max + (DRAAI > 0 ? 1 : 0));
}

void DebugS88() {
  if (!S88debug) return;
  int n = S88_aantal_1 + S88_aantal_sec;
  if (n > S88_MAX_MODULES) n = S88_MAX_MODULES;
  if (n >= 1) {
    // Four modules share a row and the last row is 24: 6 modules give top 23 and S88start 22.
    int top = 24 - (n - 1) / 4;
    S88start = static_cast<int16_t>(top - 1);
    for (int i = 0; i < n; ++i) {
      gotoxy((i % 4) * 20 + 1, top + i / 4);
      textbackground(0);
      textcolor(i + 1 <= S88_aantal_1 ? 14 : 4);
      cprintf("%2d.", i + 1);
      textcolor(3);
      prtword(0, S88Spec[i]);
      putch(' ');
      S88Display[i] = S88Spec[i];
    }
    if (n % 4 != 0) clreol();  // a full row has left the cursor on the next one
  }
  char text[64];
  if (S88_aantal_sec > 0)
    std::snprintf(text, sizeof text, "status S88 terugmelders (S88=%d:%d)", S88_aantal_1, S88_aantal_sec);
  else
    std::snprintf(text, sizeof text, "status S88 terugmelders (S88=%d)", S88_aantal_1);
  Insert(text);
}

void Scroll_Hints() {
  // An early return leaves DisplayScroll set, so the hints are still drawn on a later call.
  if (!DisplayScroll || !InitBaan || 2 * L_Screen >= loc_Display_max) return;
  textbackground(0);
  textcolor(4);
  if (Nwind >= 1) {
    hint(2, 1, Nwind);
    hint(42, 1, static_cast<int16_t>(Nwind + KolH));
  }
  if (KolH - Nwind > L_Screen) {
    hint(2, L_Screen + 2, static_cast<int16_t>(Nwind + L_Screen + 1));
    hint(42, L_Screen + 2, static_cast<int16_t>(Nwind + KolH + L_Screen + 1));
  }
  DisplayScroll = 0;
}

int16_t WisPos(int16_t k) {
  if (k < 1) return 0;
  int row = W_line + (k - 1) / CELLS_PER_ROW;
  int col = (k - 1) % CELLS_PER_ROW * 4 + 1;
  // Cells that would fall below the screen all share the last place of row 24.
  if (row > 24) {
    row = 24;
    col = 77;
  }
  if (row < 1 || (S88start != 0 && row >= S88start)) return 0;
  gotoxy(col, row);
  return 1;
}

int16_t DraaiPos() {
  if (!InitBaan || !DisSW || DR_line < 1 || (S88start != 0 && DR_line >= S88start)) return 0;
  gotoxy(26, DR_line);
  return 1;
}
