// Layout database. Owns the file format, lm, wm, the kept parameter and crane lines, and the
// S88 contact text. Called by the start-up (Read_File), the track switch-off and the merges
// (Save_File); calls ScanParameters, Zoek_Wissel, Configure_Hand, Add_S88special, the
// locomotive table, the message line and the DOS file layer.
//
// Every number read from the file is checked before it indexes a table: turnout addresses
// 1..320, contacts of the 31 modules, hand numbers, the hand-key function 0..16, the table
// capacities. A bad value ends the program with a message naming file, line and token.
#include "main/database.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main/config.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dosfile.h"
#include "tools/common/shared/exchange.h"
#include "tracksignal/booster.h"

int16_t lm = 0;
int16_t wm = 0;
int16_t Save_Failed = 0;
char Save_Failed_TXT[256] = "";

namespace {

constexpr int16_t kLocRecords = LOC_SIZE - 1;  // 100
constexpr int16_t kWisAddressMax = 320;
const char kDRA_default[] = "123456789ABCDEFGHIJKLMNO";
const char kMotTest[] = "MOT test          ";

// Parameter and crane lines of the file read, written back as they were.
char kept[DB_KEPT][DB_LINE];
int16_t kept_n = 0;

std::string* out = nullptr;  // the text being written, for PrtS88 mode 'f'

// The text of the last save (or of the layout as the start-up left it), to tell a change;
// without the mark of the selected locomotive, which no reader takes back.
std::string saved_text;
bool saved_known = false;

void put(const char* text) { *out += text; }
void putf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void putf(const char* fmt, ...) {
  char buf[DB_LINE * 2];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  *out += buf;
}

// Where the reader is, for its messages.
const char* cur_file = "";
int cur_line = 0;

enum Kind { K_EMPTY, K_COMMENT, K_DR, K_RM, K_IGNORED, K_HAND, K_LOC, K_WIS, K_SA, K_PARAM };

Kind classify(const char* l) {
  if (l[0] == '\0') return K_EMPTY;
  if (l[0] == '/' && l[1] == '/') return K_COMMENT;
  if (strncasecmp(l, "DR=", 3) == 0) return K_DR;
  if (strncasecmp(l, "RM=", 3) == 0) return K_RM;
  if (strncasecmp(l, "WS", 2) == 0 || strncasecmp(l, "WW", 2) == 0) return K_IGNORED;
  if (strncasecmp(l, "HA:", 3) == 0 || strncasecmp(l, "HA-", 3) == 0) return K_HAND;
  if (l[1] != '\0' && Xch_Loc_Type(l)) return K_LOC;
  if (std::strncmp(l, "MA", 2) == 0 || std::strncmp(l, "NA", 2) == 0) return K_WIS;
  if (std::strncmp(l, "SA", 2) == 0) return K_SA;
  for (const char* p = l; *p; p++)
    if (*p != ' ') return K_PARAM;
  return K_EMPTY;
}

[[noreturn]] void bad_value(const char* token) {
  std::snprintf(txttmp, sizeof txttmp, " Fout in %.40s, regel %d: >>%.60s<< ongeldig ",
                cur_file, cur_line, token);
  EXIT();
}

[[noreturn]] void too_many_locs() {
  std::snprintf(txttmp, sizeof txttmp, " Te veel (>%d) locomotieven in spoorvex.dbf ",
                kLocRecords);
  // its own place and colours on line 25, not the message line
  window(1, 1, 80, 25);
  textbackground(BLACK);
  textcolor(LIGHTRED + BLINK);
  gotoxy(1, 25);
  clreol();
  gotoxy(20, 25);
  cputs(txttmp);
  EXIT_Shown();
}

// A cursor over a line, read the way the C library's scanf reads words and numbers.
struct Scan {
  const char* p;
  void blanks() {
    while (*p == ' ') p++;
  }
  // The next word (up to a blank), or "" at the end of the line.
  std::string word() {
    blanks();
    const char* s = p;
    while (*p && *p != ' ') p++;
    return std::string(s, p);
  }
  // A decimal integer within 16 bits; false (cursor kept) when none follows.
  bool number(int16_t* v) {
    blanks();
    const char* s = p;
    const char* q = p;
    if (*q == '+' || *q == '-') q++;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    long r = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
      r = r * 10 + (*q - '0');
      if (r > 99999) break;
      q++;
    }
    if (*s == '-') r = -r;
    if (r < INT16_MIN || r > INT16_MAX) bad_value(std::string(s, q + 1).c_str());
    *v = static_cast<int16_t>(r);
    p = q;
    return true;
  }
};

// Contact text of a file checked against the 31 modules.
int16_t contact_of(const std::string& text) {
  int16_t c = ReadS88(text.c_str());
  if (c < 1 || c > S88_CONTACT_MAX) bad_value(text.c_str());
  return c;
}

// Pads a type code to its three characters (a code made without modifier ends in NUL).
void type3(char* dst, const char* src) {
  size_t n = strnlen(src, 3);
  std::memcpy(dst, src, n);
  for (size_t i = n; i < 3; i++) dst[i] = ' ';
  dst[3] = '\0';
}

void debug_line(int pass, const char* l) {
  if (DEBUG) dos_printf("%d:%s\n", pass, l);
}

// ---- pass 1: parameters, turntable, crane, counts ----

void keep(const char* l) {
  if (kept_n >= DB_KEPT) {
    std::snprintf(txttmp, sizeof txttmp, " Te veel (>%d) parameterregels in %.40s ", DB_KEPT,
                  cur_file);
    EXIT();
  }
  std::snprintf(kept[kept_n++], DB_LINE, "%s", l);
}

void pass1_line(const char* l) {
  switch (classify(l)) {
    case K_LOC: lm++; break;
    case K_WIS: wm++; break;
    case K_HAND: H_aantal++; break;
    case K_DR: {
      // The line is the DR token of the parameters; ScanParameters skips a label first.
      Scan s{l};
      std::string t = "DR " + s.word();
      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ScanParameters(t.data());
      break;
    }
    case K_RM: {
      Scan s{l + 3};
      int16_t a = 0;
      if (!s.number(&a)) bad_value(l);
      RKraan = a;
      keep(l);
      break;
    }
    case K_PARAM: {
      keep(l);
      char t[DB_LINE];
      std::snprintf(t, sizeof t, "%s", l);
      for (char* p = t; *p; p++) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      ScanParameters(t);
      break;
    }
    default: break;
  }
}

// ---- pass 2: locomotives, turnouts, contact-set turnouts ----

void read_loc(const char* line) {
  char l[DB_LINE];
  std::snprintf(l, sizeof l, "%s", line);

  // The name between the quotes; quotes and name are blanked for the fields after it.
  char name[20];
  std::memset(name, ' ', 18);
  name[18] = name[19] = '\0';
  if (char* q1 = std::strchr(l, '"')) {
    char* q2 = std::strchr(q1 + 1, '"');
    if (!q2) bad_value(q1);
    size_t n = static_cast<size_t>(q2 - q1 - 1);
    if (n > 18) n = 18;
    for (size_t i = 0; i < n; i++) {
      unsigned char c = static_cast<unsigned char>(q1[1 + i]);
      name[i] = c < ' ' ? ' ' : static_cast<char>(c);
    }
    for (char* p = q1; p <= q2; p++) *p = ' ';
  }

  Loc_Record r{};
  type3(r.type, l);
  char status = std::strlen(l) > 3 ? l[3] : ' ';
  Scan s{std::strlen(l) > 4 ? l + 4 : ""};
  int16_t address = 0, second = 0;
  if (!s.number(&address)) bad_value(line);
  s.number(&second);

  std::memcpy(r.second_type, "   ", 4);
  if (second != 0) {
    Scan peek = s;
    std::string w = peek.word();
    if (!w.empty() && (w[0] == 'M' || w[0] == 'N')) {
      type3(r.second_type, w.c_str());
      s = peek;
    }
  }
  int16_t dir = 1, hand_func = 0;
  s.number(&dir);
  if (s.number(&hand_func) && (hand_func < 0 || hand_func > 16)) bad_value(line);
  for (int i = 0; i <= 16; i++) {
    int16_t f = 0;
    if (!s.number(&f)) break;
    r.F[i] = f;
  }
  if (second < 0 && r.F[9] == 0) r.F[9] = 1;
  // A DCC function decoder is sent no speed/F0 group, so an F0 kept on would never reach it.
  if (r.type[0] != 'M' && r.type[1] == 'F') r.F[0] = 0;

  if (loc_Max >= kLocRecords) too_many_locs();
  int16_t n = static_cast<int16_t>(loc_Max + 1);
  r.index = n;
  std::memcpy(r.name, name, sizeof r.name);
  r.address = address;
  r.second_address = second;
  r.dir = dir;
  r.dir_wanted = dir;
  r.hand_func = hand_func;
  r.host_speed = dir;
  r.active = (status == 'N' || status == 'n') ? 0 : 1;
  // The function word: F1..F16 as bits 0..15, F0 also as 0x100 (shared with F9).
  for (int i = 1; i <= 16; i++)
    if (r.F[i]) r.func_bits = static_cast<uint16_t>(r.func_bits | (1u << (i - 1)));
  if (r.F[0]) r.func_bits |= 0x100;
  for (int i = 1; i <= 8; i++)
    if (r.F[i]) r.host_funcs = static_cast<uint16_t>(r.host_funcs | (1u << (i - 1)));
  if (r.F[0]) r.host_funcs |= 0x100;

  // A second decoder's record written by another program carries the sign in its name.
  if (address < 0) {
    std::memmove(r.name + 1, r.name, 18);
    r.name[0] = second < 0 ? '#' : '+';
    r.name[19] = '\0';
  }

  // Function groups sent from the start (the track signal library reads send_group).
  L_Send_Groups(&r);

  LOC[n] = r;
  loc_Max = n;
}

void read_wis(const char* l) {
  char type[4];
  type3(type, l);
  Scan s{std::strlen(l) > 3 ? l + 3 : ""};
  int16_t address = 0, position = 0, kind = 0;
  if (!s.number(&address) || address < 1 || address > kWisAddressMax) bad_value(l);
  if (!s.number(&position)) bad_value(l);
  s.number(&kind);
  std::string w = s.word();
  int16_t contact = 0;
  if (!w.empty() && w[0] != '/') {
    contact = w[0] == '-' ? static_cast<int16_t>(-contact_of(w.substr(1))) : contact_of(w);
  }
  int16_t j = Zoek_Wissel(address, 1, 1);
  if (j == 0) {
    std::snprintf(txttmp, sizeof txttmp, " Te veel (>%d) wissels in %.40s, regel %d ",
                  WIS_USED_MAX, cur_file, cur_line);
    EXIT();
  }
  wis.kind = kind;
  wis.address = address;
  wis.position = position;
  std::memcpy(wis.type, type, 4);
  wis.contact = contact;
  wis.active = 0;
  wis.cell = 0;
  WIS[j] = wis;
  if (contact != 0) Add_S88special('W', address, static_cast<int16_t>(std::abs(contact)));
}

void read_sa(const char* l) {
  Scan s{l};
  s.word();
  std::string text = s.word();
  int16_t target = 0;
  if (!s.number(&target) || target < 1 || target > kWisAddressMax) bad_value(l);
  bool diverging = !text.empty() && text[0] == '-';
  int16_t contact = contact_of(diverging ? text.substr(1) : text);
  Add_S88special('A', diverging ? static_cast<int16_t>(-target) : target, contact);
}

// ---- pass 3: hand controllers ----

void read_hand(const char* line) {
  char l[DB_LINE];
  std::snprintf(l, sizeof l, "%s", line);
  l[2] = ' ';
  Scan s{l};
  s.word();
  s.blanks();
  char hc = *s.p;
  if (hc) s.p++;
  int16_t type = 0, address = 0, last = 0;
  if (!s.number(&type) || type <= 0) return;  // the keyboard hand is not restored from the file
  int16_t n = 0;
  if (hc >= '1' && hc <= '9') n = static_cast<int16_t>(hc - '0');
  else if (hc >= 'a' && hc <= 'g') n = static_cast<int16_t>(hc - 'a' + 10);
  else if (hc >= 'A' && hc <= 'G') n = static_cast<int16_t>(hc - 'A' + 10);
  else return;
  s.number(&address);
  std::string text = s.word();
  if (text.size() >= HA_TEXT) bad_value(text.c_str());
  s.number(&last);
  if (type >= 2 && type <= 4) {
    int16_t c = ReadS88(text.c_str());
    if (c < 0 || c > S88_CONTACT_MAX) bad_value(text.c_str());
  }
  HA[n - 1] = Hand_Def{n, type, address, last};
  std::snprintf(HAcmd[n - 1], HA_TEXT, "%s", text.c_str());
  hand = Hand_Record{};
  Configure_Hand(n, type, address, HAcmd[n - 1], last);
}

// A database that exists but cannot be read is not an empty one: the program stops before
// anything could be saved over it.
[[noreturn]] void unreadable() {
  std::snprintf(txttmp, sizeof txttmp, " Database niet leesbaar: %.150s ", dos_error());
  EXIT();
}

// Runs one pass over the file; false when there is no file (the first pass only: a file that
// goes away between the passes cannot be read whole).
template <typename F>
bool pass(const char* name, int number, F each) {
  DosFile* f = dos_open_read(name);
  if (!f) {
    if (number > 1 || !dos_missing()) unreadable();
    return false;
  }
  char l[DB_LINE];
  cur_line = 0;
  while (dos_read_line(f, l, sizeof l)) {
    cur_line++;
    debug_line(number, l);
    each(l);
  }
  dos_close(f);
  return true;
}

// ---- writing ----

// The locomotive a hand drives, by its own address; a second decoder's record is written as
// its master's address.
bool written(const Loc_Record& r);

int16_t hand_address(int16_t a) {
  for (int16_t i = 1; i <= loc_Max; i++) {
    if (std::abs(LOC[i].address) != a) continue;
    if (LOC[i].address < 0 && i > 1) return LOC[i - 1].address;
    return a;
  }
  return a;
}

void pad30(std::string* s) {
  s->resize(30, ' ');
}

// A hand controller drives a locomotive of the file: one whose locomotive is not written (the
// test programs' record, a record deleted meanwhile) would make the file unreadable, as a
// hand line without its locomotive is fatal.
bool hand_written(const Hand_Record& h) {
  if (h.type == 99) return true;  // the keyboard's line is not read back
  int16_t a = hand_address(h.address);
  for (int16_t i = 1; i <= loc_Max; i++)
    if (LOC[i].address == a && written(LOC[i])) return true;
  return false;
}

void write_hands() {
  bool first = true;
  for (int16_t n = 1; n < HAND_SIZE; n++) {
    const Hand_Record& h = HAND[n];
    if (h.type == 0 || !hand_written(h)) continue;
    if (first) {
      put("// handregelaars op S88-bus \n");
      put("// no type  adr  arg1  arg2 \n");
      first = false;
    }
    char buf[80];
    std::snprintf(buf, sizeof buf, n < 16 ? "HA:%X" : "HA:G", n);
    std::string line = buf;
    if (h.type == 99) {
      std::snprintf(buf, sizeof buf, "   0 %5d             // keyboard", h.address);
      line += buf;
    } else if (h.type == 1) {
      // a second decoder's address as its master's, as for the S88 hands: the companion
      // records do not exist yet when the file is read
      std::snprintf(buf, sizeof buf, "%4d %5d %6d %5d", h.type, hand_address(h.address), h.min,
                    h.max);
      line += buf;
      pad30(&line);
      line += " // Gamepoort";
    } else {
      int16_t a = hand_address(h.address);
      if (h.contact == 0) {
        std::snprintf(buf, sizeof buf, "%4d %5d %5d", h.type, a, 0);
        line += buf;
        pad30(&line);
      } else {
        std::snprintf(buf, sizeof buf, "%4d %5d ", h.type, a);
        line += buf;
        line += "  ";
        line += PrtS88(h.contact, "", 's');
      }
      if (h.type == 2) line += "          // S88-4C-drukknop  0-max";
      else if (h.type == 3) line += "          // S88-4C-rotaryswitch  min-0-max";
      else line += " // wordt niet ondersteund";
    }
    line += " \n";
    put(line.c_str());
  }
}

// The locomotive lines: records of a coupled second decoder and the test programs' record
// are not written.
bool written(const Loc_Record& r) {
  return r.address > 0 && r.name[0] != '\0' && std::strcmp(r.name, kMotTest) != 0;
}

// selected: the locomotive last selected is marked "A".
void write_locs(bool selected) {
  put("// Locomotieven \n");
  put("//   naam                  adr   slv      R  H  0  1  2  3  4  5  6  7  8  9 10 11 "
      "12 13 14 15 16\n");
  for (int16_t i = 1; i <= loc_Max; i++) {
    const Loc_Record& r = LOC[i];
    if (!written(r)) continue;
    char name[19];
    const char* src = (r.name[0] == '+' || r.name[0] == '#') ? r.name + 1 : r.name;
    std::snprintf(name, sizeof name, "%-18.18s", src);
    char type[4];
    type3(type, r.type);
    // A selected locomotive that is inactive stays marked inactive.
    bool on = r.active || r.double_address;
    char status = !on ? 'n' : (i == LastActloc && selected ? 'A' : ' ');
    putf("%s%c%c%s%c %5d %5d ", type, status, '"', name, '"', r.address, r.second_address);
    if (r.second_type[0] == 'M' || r.second_type[0] == 'N') {
      char t2[4];
      type3(t2, r.second_type);
      putf("%s ", t2);
    } else {
      put("    ");
    }
    putf("%2d %2d", r.dir, r.hand_func);
    // " %2d" is "%3d" for every value from -9 to 99, and keeps a blank before a longer one
    for (int k = 0; k <= 16; k++) putf(" %2d", r.F[k]);
    put(" \n");
  }
}

// After a save from the track switch-off, each active locomotive on screen shows its type
// code in light red.
void show_saved_types() {
  for (int16_t i = 1; i <= loc_Max; i++) {
    const Loc_Record& r = LOC[i];
    if (!written(r) || !r.active || !LocPos(i, 16)) continue;
    char type[4];
    type3(type, r.type);
    textcolor(LIGHTRED);
    textbackground(BLACK);
    cputs(type);
  }
}

void write_wissels() {
  if (wis_Max > 0) put("// Wissels & seinen\n//  adr  stand \n");
  for (int16_t i = 1; i <= wis_Max; i++) {
    const Wis_Record& w = WIS[i];
    if (w.address <= 0) continue;
    if (DRAAI > 0 && w.address >= 225 && w.address <= 240) continue;  // from the DR line
    if (Group_Filler(w.address)) continue;  // made again by the next start
    char type[4];
    type3(type, w.type);
    if (w.kind == 0 && w.contact == 0) {
      putf("%s %4d %4d \n", type, w.address, w.position);
    } else if (w.contact != 0) {
      bool inv = w.contact < 0;
      putf("%s %4d %4d %2d ", type, w.address, w.position, w.kind);
      PrtS88(static_cast<int16_t>(std::abs(w.contact)), inv ? "-" : " ", 'f');
      put(" // wordt door S88-(aan/uit)-contact ");
      put(inv ? "afbuigend/recht " : "recht/afbuigend ");
      put("geschakeld \n");
    } else if (w.cell != 0 || w.kind > 0) {
      putf("%s %4d %4d %2d       // ", type, w.address, w.position, w.kind);
      switch (w.kind) {
        case -99: put("wissel-init bij elke baan-AAN \n"); break;
        case 1: put("tweelicht SFD \n"); break;
        case 2: put("eerste van een drielicht SFD \n"); break;
        case 3: put("tweede van een drielicht SFD \n"); break;
        default:
          if (w.kind < 0) putf("verlengde bekrachtiging tot %d sec.\n", -w.kind);
          else put("ERROR\n");
      }
    }
  }
}

void write_sa() {
  bool first = true;
  for (int16_t k = 0; k < S88EvtScan; k++) {
    const S88Reg_Record& s = S88REG[k];
    if (s.type != 'A') continue;
    if (first) {
      put("// Extra S88 wisselcontacten \n");
      first = false;
    }
    int16_t t = static_cast<int16_t>(std::abs(s.target));
    put(s.target > 0 ? "SA  " : "SA -");
    PrtS88(s.contact, "", 'f');
    putf(" %4d          // S88-contact ", t);
    PrtS88(s.contact, "", 'f');
    putf(" zet wissel %d ", t);
    put(s.target > 0 ? "recht \n" : "afbuigend \n");
  }
}

// The whole file as Save_File writes it; selected false: without the selection mark.
std::string database_text(bool selected) {
  std::string text;
  out = &text;
  if (DRAAI > 0) {
    putf("DR=%d", DRAAI);
    if (std::strcmp(DRAvolgorde, kDRA_default) != 0) putf(":%s ", DRAvolgorde);
    put("\n");
  }
  for (int16_t k = 0; k < kept_n; k++) putf("%s\n", kept[k]);
  write_hands();
  write_locs(selected);
  write_wissels();
  write_sa();
  out = nullptr;
  return text;
}

}  // namespace

const char* PrtS88(int16_t n, const char* prefix, char mode) {
  static char text[48];
  text[0] = '\0';
  if (n < 1) return text;
  char contact[16];
  S88_Text(n, contact, sizeof contact);
  std::snprintf(text, sizeof text, "%.30s%s", prefix, contact);
  if (mode == 'f') {
    if (out) *out += text;
    text[0] = '\0';
  } else if (mode == 'c') {
    cprintf("%s ", text);
    text[0] = '\0';
  }
  return text;
}

int16_t ReadS88(const char* text) { return S88_Number(text); }

void Read_File(const char* name, const char* /*version*/) {
  for (int16_t n = 1; n < HAND_SIZE; n++) HAND[n].type = HAND[n].min = HAND[n].max = 0;
  for (int16_t n = 0; n < HAND_SIZE; n++) Hmask[n] = OldMask[n] = 0;
  lm = wm = 0;
  H_aantal = 0;
  kept_n = 0;
  cur_file = name;
  if (DEBUG) dos_printf("Read_file \n\n%s : ", name);

  bool found = pass(name, 1, pass1_line);
  if (found) {
    if (lm > kLocRecords) too_many_locs();
    pass(name, 2, [](const char* l) {
      switch (classify(l)) {
        case K_LOC: read_loc(l); break;
        case K_WIS: read_wis(l); break;
        case K_SA: read_sa(l); break;
        default: break;
      }
    });
  }
  if (Actloc == 0) Actloc = 1;
  Game_no = 1;
  if (found)
    pass(name, 3, [](const char* l) {
      if (classify(l) == K_HAND) read_hand(l);
    });
  cur_file = "";
}

void Database_Saved() {
  saved_text = database_text(false);
  saved_known = true;
}

int16_t Database_Changed() {
  return saved_known && database_text(false) != saved_text ? 1 : 0;
}

int16_t Save_File(const char* name, int16_t redraw) {
  if (redraw && online) RestoreScreen(0, 0, 1, 25);
  std::string text = database_text(true);
  DosFile* f = dos_create(name);
  int16_t rc = -1;
  if (f) {
    dos_write(f, text.c_str());
    rc = dos_commit(f) == 0 ? 0 : -1;
  }
  if (rc == 0) Database_Saved();
  if (redraw) show_saved_types();
  Save_Failed = rc != 0;
  if (rc != 0) {
    std::snprintf(txttmp, sizeof txttmp, " Database %.30s niet opgeslagen: %.150s ", name,
                  dos_error());
    std::snprintf(Save_Failed_TXT, sizeof Save_Failed_TXT, "%s", txttmp);
    ERROR(txttmp);
  }
  if (redraw && !DEBUG)
    for (int16_t i = 1; i <= wis_Max; i++) Display_Wissel(i, 0, 1);
  SPEC = 0;
  window(1, 1, 80, 25);
  if (Actloc >= 1 && Actloc <= loc_Max) L_Nummer(Actloc);
  return rc;
}
