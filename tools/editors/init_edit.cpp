// SPX-INIT's screen: one framed window of the start-up parameters, the key loop over its rows
// and the three input fields (number, decimal, text).
//
// Owns Key, the selected row and the change count. Keys are taken as the keyboard delivers the
// bytes: an extended key is a 0 and then its scan code, so Up, Down, Left and Right act as the
// letters H, P, K and M, and Del as S. Every value is held to the limits of the main program's
// parameter reader: a value it would refuse is refused in its row, and SAVE writes only an ini
// file that the main program takes. Called by main() (spx-init.cpp); calls init_ini (reading,
// SAVE), the shared MenuWindow and value limits (tools/common/shared/spxshared.h), the console;
// its character codes are the editors' (editors.h).
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/shared/spxshared.h"
#include "tools/editors/editors.h"
#include "tools/editors/init.h"

namespace spxinit {

int16_t Key;

namespace {

constexpr int ROW_DBF = 3;
constexpr int ROW_FIRST_SWITCH = 5;
constexpr int ROW_LAST_SWITCH = 9;
constexpr int ROW_CAL = 10;
constexpr int ROW_WD = 11;
constexpr int ROW_KO = 12;
constexpr int ROW_ML = 13;
constexpr int ROW_MK = 14;
constexpr int ROW_S88 = 15;
constexpr int ROW_8N = 16;
constexpr int ROW_CB = 17;
constexpr int ROW_CI = 18;
constexpr int ROW_SAVE = 21;

constexpr int S88_TEXT_MAX = 9;

const char kDatum[] = "01-05-2012";  // this program's release date, in the window's corner

int Row = ROW_DBF;   // the selected row
int Changes = 0;     // rows whose value differs from the loaded one
char Refusal[80];    // a refused value's message, shown in place of the status once

// clang-format off
const char* const kDescription[] = {
  /*  3 */ "definitie bestand locs / wissels / seinen / ",
  /*  4 */ "enz, (default / geen naam 'dbf=spoorvex.dbf')",
  /*  5 */ "default decoder type",
  /*  6 */ "(NO)Stop bij veranderen Richting",
  /*  7 */ "SeinFunctieDecoder 'functiebit'",
  /*  8 */ "(NO)EXit bij afsluiten Spoorvex",
  /*  9 */ "(NO)S88-debug mode",
  /* 10 */ "calibatie (S88LPT-interface)",
  /* 11 */ "wissel bekrachtigingstijd",
  /* 12 */ "kortsluit reactietijd",
  /* 13 */ "Pauze in locomotief motorola-signaal",
  /* 14 */ "Pauze in wissel/sein motorola-signaal",
  /* 15 */ "aantal uit te lezen S88 modules =prim:sec",
  /* 16 */ "S88 antie dender parameter 0<8N<10",
  /* 17 */ "Comm.Poort tbv Booster [1t/m4]",
  /* 18 */ "Comm.Poort tbv 2de PC met bv Koploper [1t/m4]",
};
static_assert(sizeof kDescription / sizeof kDescription[0] == 16);

// The labels of rows 5..18, each with its column.
struct Label { int x; const char* text; };
const Label kLabel[] = {
  /*  5 */ {5, "  Mot / DCC"},
  /*  6 */ {5, "  NSR / SR"},
  /*  7 */ {5, " SFD+ / SFD-"},
  /*  8 */ {5, "   EX / NE"},
  /*  9 */ {5, " NF12 / F12"},
  /* 10 */ {8, "Cal=     (kHz)"},
  /* 11 */ {8, " WD=     (msec)"},
  /* 12 */ {8, " KO=     (msec)"},
  /* 13 */ {8, " ML=     (msec)"},
  /* 14 */ {8, " MK=     (msec)"},
  /* 15 */ {8, "S88="},
  /* 16 */ {8, " 8N="},
  /* 17 */ {8, " CB="},
  /* 18 */ {8, " CI="},
};
static_assert(sizeof kLabel / sizeof kLabel[0] == 14);

// The two choices of each switch (rows 5..9): the left one, then the right one, each with
// its column; the setting and its value for the left choice.
struct Switch { int16_t* setting; int16_t left_value; int left_x; const char* left; int right_x; const char* right; };
const Switch kSwitch[] = {
  /* 5 */ {&Prot,          1, 7, "Mot",  13, "DCC"},
  /* 6 */ {&StopDirection, 0, 7, "NSR",  13, "SR"},
  /* 7 */ {&SFD,           1, 6, "SFD+", 13, "SFD-"},
  /* 8 */ {&Exit,          1, 8, "EX",   13, "NE"},
  /* 9 */ {&S88debug,      0, 6, "NF12", 13, "F12"},
};
static_assert(sizeof kSwitch / sizeof kSwitch[0] == 5);
// clang-format on

void at(int x, int y, int color, const char* text) {
  gotoxy(x, y);
  textcolor(color);
  cputs(text);
}

void int_at(int x, int y, const char* format, int v) {
  gotoxy(x, y);
  cprintf(format, v);
}

void float_at(int x, int y, const char* format, float v) {
  gotoxy(x, y);
  cprintf(format, static_cast<double>(v));
}

void blanks(int x, int y, int n) {
  gotoxy(x, y);
  for (int i = 0; i < n; i++) putch(' ');
}

const char* db_shown() { return file_DBF[0] ? file_DBF : def_file_DBF; }

// ---- the rows' values ----

// 1 when the row's value differs from its loaded copy.
bool differs(int row) {
  switch (row) {
    case ROW_DBF: return strcasecmp(file_DBF, init_DBF) != 0;
    case 5: return Prot != init_Prot;
    case 6: return StopDirection != init_StopDirection;
    case 7: return SFD != init_SFD;
    case 8: return Exit != init_Exit;
    case 9: return S88debug != init_S88debug;
    case ROW_CAL: return ClockFreq != init_ClockFreq;
    case ROW_WD: return Wissel_delay != init_Wissel_delay;
    case ROW_KO: return KortAfsl != init_KortAfsl;
    case ROW_ML: return Marklin_Long != init_Marklin_Long;
    case ROW_MK: return Marklin_Short != init_Marklin_Short;
    case ROW_S88: return S88_aantal_1 != init_S88_aantal_1 || S88_aantal_2 != init_S88_aantal_2;
    case ROW_8N: return S88_n != init_S88_n;
    case ROW_CB: return com_B != init_com_B;
    case ROW_CI: return com_I != init_com_I;
    default: return false;
  }
}

void count_changes() {
  Changes = 0;
  for (int row = ROW_DBF; row <= ROW_CI; row++) Changes += differs(row) ? 1 : 0;
}

// The change mark in column 4 of the row, and the count brought up to date.
void mark(int row) {
  gotoxy(4, row);
  if (differs(row)) {
    textcolor(132);
    putch(175);
  } else {
    textcolor(YELLOW);
    putch(' ');
  }
  count_changes();
}

// The reason the main program would refuse the row's value, or nullptr when it takes it.
const char* refused(int row) {
  static char why[80];
  char token[40];
  switch (row) {
    case ROW_DBF: {
      char name[DBF_NAME_MAX + 1];
      if (!Dbf_Name(file_DBF, name) || std::strcmp(name, file_DBF) != 0)
        return "geen geldige bestandsnaam";
      return nullptr;
    }
    case ROW_ML:
    case ROW_MK:
      // as written to the file
      std::snprintf(token, sizeof token, "MK=%3.1f", row == ROW_ML ? Marklin_Long : Marklin_Short);
      {
        float v = 0;
        if (!Read_Float(token, &v)) return "te groot";
      }
      return nullptr;
    case ROW_S88:
      if (!S88_Counts_Ok(S88_aantal_1, S88_aantal_2)) {
        std::snprintf(why, sizeof why, "0 t/m %d, samen hoogstens %d", S88_MODULES_ALL,
                      S88_MODULES_ALL);
        return why;
      }
      return nullptr;
    case ROW_CB:
    case ROW_CI: {
      int16_t v = row == ROW_CB ? com_B : com_I;
      if (v < COM_MIN || v > COM_MAX) {
        std::snprintf(why, sizeof why, "alleen %ld t/m %ld", COM_MIN, COM_MAX);
        return why;
      }
      return nullptr;
    }
    default: return nullptr;  // 16-bit settings: every value they hold is taken
  }
}

// The row's key, for a message.
const char* row_name(int row) {
  switch (row) {
    case ROW_DBF: return "DBF";
    case ROW_CAL: return "Cal";
    case ROW_WD: return "WD";
    case ROW_KO: return "KO";
    case ROW_ML: return "ML";
    case ROW_MK: return "MK";
    case ROW_S88: return "S88";
    case ROW_8N: return "8N";
    case ROW_CB: return "CB";
    case ROW_CI: return "CI";
    default: return "";
  }
}

void refuse(int row, const char* why) {
  std::snprintf(Refusal, sizeof Refusal, "%s= geweigerd: %.60s", row_name(row), why);
  sound(1000);
  delay(100);
  nosound();
}

// ---- the fields ----

// The scan code of an extended key is no character of a field.
bool extended(int16_t k) {
  if (k != 0) return false;
  getch();
  return true;
}

// The start of a number field from the key in Key: a digit starts the value with it, '-' a
// negative 0, any other key shows def untouched (the first digit or '-' replaces it).
template <typename T>
void field_start(T def, T* value, bool* negative, bool* untouched) {
  if (Key >= '0' && Key <= '9') {
    *value = static_cast<T>(Key - '0');
  } else if (Key == '-') {
    *negative = true;
  } else {
    *value = def;
    *untouched = true;
  }
}

// The next key of a number field, after its 50 ms pause, into Key; false for an extended key
// (read whole and passed over).
bool field_key() {
  delay(50);
  Key = static_cast<int16_t>(getch());
  return !extended(Key);
}

long Get_Int_XY(int x, int y, long def) {
  if (Key == KEY_ENTER) return def;
  bool negative = false, untouched = false;
  long value = 0;
  field_start(def, &value, &negative, &untouched);
  textcolor(YELLOW);
  textbackground(RED);
  for (;;) {
    blanks(x - 1, y, 6);
    gotoxy(x - 1, y);
    if (negative) putch('-');
    if (value != 0) cprintf("%ld", value);
    if (!field_key()) continue;
    if (Key == KEY_ENTER) return negative ? -value : value;
    if (Key == KEY_ESC) return def;  // the value it started with, as it was
    if (Key == KEY_BACKSPACE) {
      value /= 10;
    } else if (Key == '-') {
      if (untouched) value = 0;
      negative = !negative;
    } else if (Key >= '0' && Key <= '9') {
      if (untouched) value = 0;
      if (value < 10000) value = value * 10 + (Key - '0');  // five digits
    } else {
      continue;
    }
    untouched = false;
  }
}

float Get_Real_XY(int x, int y, float def) {
  if (Key == KEY_ENTER) return def;
  bool negative = false, untouched = false;
  int d = 0;  // decimals: 1 after the point, 2 after the first decimal ...
  float value = 0;
  if (Key == '.') d = 1;
  else field_start(def, &value, &negative, &untouched);
  textcolor(YELLOW);
  textbackground(RED);
  blanks(x - 1, y, 6);
  gotoxy(x - 1, y);
  if (negative) putch('-');
  if (d == 1) cputs("0.");
  else cprintf("%1.0f", static_cast<double>(value));
  for (;;) {
    if (!field_key()) continue;
    if (Key == KEY_ENTER) return negative ? -value : value;
    if (Key == KEY_ESC) return def;
    if (Key == '.') {
      d++;
    } else if (Key == KEY_BACKSPACE) {
      value /= 10;
    } else if (Key == '-') {
      if (untouched) value = 0;
      negative = !negative;
    } else if (Key >= '0' && Key <= '9') {
      if (untouched) value = 0;
      float c = static_cast<float>(Key - '0');
      if (d == 1) value += c / 10;
      else if (d == 2) value += c / 100;
      else if (value < 10000) value = value * 10 + c;
      if (d > 0) d++;
    } else {
      continue;
    }
    untouched = false;
    blanks(x - 1, y, 6);
    gotoxy(x - 1, y);
    if (negative) putch('-');
    double v = value;
    if (d == 0) cprintf("%2.0f", v);
    else if (d == 1 && v == 0) cputs("0. ");
    else if (d == 1) cprintf("%3.1f", v);
    else if (d == 2) cprintf("%3.1f ", v);
    else {
      cprintf("%4.2f", v);
      return negative ? -value : value;  // two decimals: the field is full
    }
  }
}

// A character of a file name: printable, no blank, none that DOS forbids in a name.
bool name_char(int16_t k) {
  return k > ' ' && k < 127 && !std::strchr("/\\:*?\"<>|", k);
}

// A character of the S88 row's "n" or "n:m".
bool count_char(int16_t k) { return (k >= '0' && k <= '9') || k == ':'; }

// A line editor of up to max characters (red) that takes the characters ok accepts: Backspace
// edits, Esc or an empty result keeps text, Enter takes what was typed. The field starts with
// the key in Key when it is one of its characters.
void Get_Str_XY(int x, int y, char* text, int max, bool (*ok)(int16_t)) {
  if (Key == KEY_ENTER || Key == KEY_ESC) return;
  char typed[DBF_SIZE] = "";
  int n = 0;
  if (Key >= '0' && Key <= 'z' && ok(Key)) typed[n++] = static_cast<char>(Key);
  else extended(Key);
  textcolor(RED);
  for (;;) {
    typed[n] = '\0';
    gotoxy(x - 1, y);
    cputs(typed);
    blanks(x - 1 + n, y, max - n + 1);
    gotoxy(x - 1 + n, y);
    Key = static_cast<int16_t>(getch());
    if (Key == KEY_ENTER) break;
    if (Key == KEY_ESC) return;
    if (extended(Key)) continue;
    if (Key == KEY_BACKSPACE && n > 0) n--;
    else if (ok(Key) && n < max) typed[n++] = static_cast<char>(Key);
  }
  if (n > 0) std::strcpy(text, typed);
}

// ---- the rows' entries ----

// The entered value into the setting when it lies within lo..hi; else refused.
bool long_into(long v, int16_t* setting, int row, long lo, long hi) {
  if (v < lo || v > hi) {
    char why[48];
    std::snprintf(why, sizeof why, "alleen %ld t/m %ld", lo, hi);
    refuse(row, why);
    return false;
  }
  *setting = static_cast<int16_t>(v);
  return true;
}

// Milliseconds entered, held in seconds.
void ms_into(long v, float* seconds, int row) {
  int16_t ms = 0;
  if (long_into(v, &ms, row, SETTING_MIN, SETTING_MAX)) *seconds = static_cast<float>(ms / 1000.0);
}

// "n" or "n:m", digits only.
bool S88_text(const char* s, int16_t* n, int16_t* m) {
  long a = 0, b = 0;
  const char* end = nullptr;
  if (*s < '0' || *s > '9' || !Scan_Int(s, &end, &a)) return false;
  if (*end == ':') {
    const char* p = end + 1;
    if (*p < '0' || *p > '9' || !Scan_Int(p, &end, &b)) return false;
  }
  if (*end != '\0' || a > INT16_MAX || b > INT16_MAX) return false;
  *n = static_cast<int16_t>(a);
  *m = static_cast<int16_t>(b);
  return true;
}

void value_entry(int row) {
  // The field starts at column 12.
  const int x = 13;
  switch (row) {
    case ROW_CAL: long_into(Get_Int_XY(x, row, ClockFreq), &ClockFreq, row, SETTING_MIN, SETTING_MAX); break;
    case ROW_WD: ms_into(Get_Int_XY(x, row, To_Ms(Wissel_delay)), &Wissel_delay, row); break;
    case ROW_KO: ms_into(Get_Int_XY(x, row, To_Ms(KortAfsl)), &KortAfsl, row); break;
    case ROW_ML:
    case ROW_MK: {
      float* setting = row == ROW_ML ? &Marklin_Long : &Marklin_Short;
      float old = *setting;
      *setting = Get_Real_XY(x, row, old);
      if (const char* why = refused(row)) {
        *setting = old;
        refuse(row, why);
      }
      break;
    }
    case ROW_S88: {
      char text[S88_TEXT_MAX + 1] = "";
      Get_Str_XY(x, row, text, S88_TEXT_MAX, count_char);
      if (!text[0]) break;
      int16_t n = 0, m = 0;
      if (!S88_text(text, &n, &m)) {
        refuse(row, "geef aantal of prim:sec");
        break;
      }
      int16_t old_n = S88_aantal_1, old_m = S88_aantal_2;
      S88_aantal_1 = n;
      S88_aantal_2 = m;
      if (const char* why = refused(row)) {
        S88_aantal_1 = old_n;
        S88_aantal_2 = old_m;
        refuse(row, why);
      }
      break;
    }
    case ROW_8N: long_into(Get_Int_XY(x, row, S88_n), &S88_n, row, SETTING_MIN, SETTING_MAX); break;
    case ROW_CB: long_into(Get_Int_XY(x, row, com_B), &com_B, row, COM_MIN, COM_MAX); break;
    case ROW_CI: long_into(Get_Int_XY(x, row, com_I), &com_I, row, COM_MIN, COM_MAX); break;
  }
  textbackground(CYAN);
  mark(row);
}

void help_lines() {
  textcolor(YELLOW);
  gotoxy(20, 21);
  cprintf("    %c  %c : selecteer parameter        ", 30, 31);
  at(20, 22, YELLOW, "   Enter : verander definitie bestand");
}

void database_entry() {
  textbackground(CYAN);
  window(3, 21, 78, 24);
  clrscr();
  window(1, 1, 80, 25);
  at(12, ROW_DBF, RED, "?");
  cputs("                ");
  Key = static_cast<int16_t>(getch());
  char name[DBF_SIZE];
  std::strcpy(name, file_DBF);
  Get_Str_XY(13, ROW_DBF, name, DBF_SIZE - 1, name_char);
  char full[DBF_NAME_MAX + 1];
  if (std::strcmp(name, file_DBF) != 0) {
    // named as the main program names it, or refused
    if (Dbf_Name(name, full)) std::strcpy(file_DBF, full);
    else refuse(ROW_DBF, "geen geldige bestandsnaam");
  }
  at(12, ROW_DBF, RED, db_shown());
  blanks(12 + static_cast<int>(std::strlen(db_shown())), ROW_DBF, DBF_SIZE + 1 - static_cast<int>(std::strlen(db_shown())));
  help_lines();
  at(22, 23, YELLOW, "   Esc : afsluiten zonder 'SAVE'");
  blanks(22, 24, 32);
  mark(ROW_DBF);
}

// ---- the screen ----

void menu() {
  textbackground(CYAN);
  for (int row = 5; row <= ROW_CI; row++) at(kLabel[row - 5].x, row, YELLOW, kLabel[row - 5].text);
  for (int row = ROW_FIRST_SWITCH; row <= ROW_LAST_SWITCH; row++) {
    const Switch& s = kSwitch[row - ROW_FIRST_SWITCH];
    if (*s.setting == s.left_value) at(s.left_x, row, RED, s.left);
    else at(s.right_x, row, RED, s.right);
  }
  textcolor(RED);
  int_at(12, ROW_CAL, "%d", ClockFreq);
  int_at(12, ROW_WD, "%d", To_Ms(Wissel_delay));
  int_at(12, ROW_KO, "%d", To_Ms(KortAfsl));
  float_at(12, ROW_ML, "%3.1f", Marklin_Long);
  float_at(12, ROW_MK, "%3.1f", Marklin_Short);
  // rows 15..18 have no unit behind the value: what an earlier, longer value left is blanked
  char text[24];
  if (S88_aantal_2 > 0) std::snprintf(text, sizeof text, "%d:%d", S88_aantal_1, S88_aantal_2);
  else std::snprintf(text, sizeof text, "%d", S88_aantal_1);
  gotoxy(12, ROW_S88);
  cprintf("%-8s", text);
  int_at(12, ROW_8N, "%-8d", S88_n);
  int_at(12, ROW_CB, "%-8d", com_B);
  int_at(12, ROW_CI, "%-8d", com_I);
  const char* conflict = com_B == com_I ? "confict" : "       ";
  at(15, ROW_CB, RED, conflict);
  at(15, ROW_CI, RED, conflict);
  textcolor(BLUE);
}

void draw_screen() {
  // the window of the CV list program: no previous window kept, the date always shown
  Window_Form = WINDOW_CVS;
  std::strcpy(Datum, kDatum);
  MenuWindow(1, 23, 80, BLUE, CYAN, " Onderhouden Opstartparameters ");
  at(5, ROW_DBF, YELLOW, "   DBF=");
  for (int row = ROW_DBF; row <= ROW_CI; row++) at(33, row, BLUE, kDescription[row - ROW_DBF]);
  at(22, 23, YELLOW, "   Esc : afsluiten zonder 'SAVE'");
  blanks(22, 24, 31);

  textcolor(WHITE);
  at(19, 2, WHITE, "default waarden");
  at(17, 4, WHITE, def_file_DBF);
  at(24, 5, WHITE, def_Prot ? "  Mot" : "  DCC");
  at(24, 6, WHITE, def_StopDirection ? "   SR" : "  NSR");
  at(24, 7, WHITE, " SFD+");
  at(24, 8, WHITE, "   EX");
  at(24, 9, WHITE, " NF12");
  int_at(25, ROW_CAL, "%4d ", def_ClockFreq);
  int_at(25, ROW_WD, "%4d", To_Ms(def_Wissel_delay));
  int_at(25, ROW_KO, "%4d", To_Ms(def_KortAfsl));
  float_at(25, ROW_ML, "%4.1f", def_Marklin_Long);
  float_at(25, ROW_MK, "%4.1f", def_Marklin_Short);
  int_at(25, ROW_8N, "%4d", def_S88_n);
  int_at(25, ROW_CB, "%4d", def_com_B);
  int_at(25, ROW_CI, "%4d", def_com_I);
  int_at(21, ROW_S88, "%4d(:0)", def_S88_aantal_1);
}

// The cursor mark in column 11 of the selected row, or the row's own character back.
void cursor(bool on) {
  if (Row == ROW_SAVE) return;
  gotoxy(11, Row);
  if (on) {
    textcolor(142);
    textbackground(RED);
    putch('?');
    textbackground(CYAN);
  } else {
    textcolor(YELLOW);
    putch(Row >= ROW_FIRST_SWITCH && Row <= ROW_LAST_SWITCH ? '/' : '=');
  }
}

// What every key leaves on the screen, handled or not.
void after_key(bool status) {
  menu();
  textbackground(CYAN);
  if (Row != ROW_SAVE) {
    cursor(true);
    textcolor(YELLOW);
    gotoxy(20, 22);
    if (Row == ROW_DBF) cputs("   Enter : verander definitie bestand               ");
    else if (Row <= ROW_LAST_SWITCH) cprintf("    %c  %c : verander parameter                       ", 17, 16);
    else cputs("   0t/m9 : geef nieuwe waarde (bevestigen met Enter)");
  } else {
    for (int y = 21; y <= 23; y++) blanks(20, y, 52);
  }
  gotoxy(20, 24);
  if (Refusal[0]) {
    // in place of the status, until the next key
    textcolor(WHITE);
    textbackground(RED);
    cprintf(" %-50.50s ", Refusal);
    textbackground(CYAN);
    Refusal[0] = '\0';
  } else if (Row == ROW_SAVE && Changes > 0) {
    blanks(22, 24, 48);
    textcolor(YELLOW + BLINK);
    textbackground(RED);
    at(27, 24, YELLOW + BLINK, " Enter : SAVE veranderingen ");
    textbackground(CYAN);
  } else if (status) {
    if (Changes > 0) {
      textcolor(RED + BLINK);
      cprintf("       S : SAVE %d verandering(en) in SPOORVEX.INI         ", Changes);
    } else {
      textcolor(YELLOW);
      cputs("           geen veranderingen in SPOORVEX.INI              ");
    }
  }
  gotoxy(40, 25);
}

// SAVE: only an ini file that the main program takes. True when written.
bool save() {
  for (int row = ROW_DBF; row <= ROW_CI; row++) {
    if (const char* why = refused(row)) {
      refuse(row, why);
      return false;
    }
  }
  // the main program refuses a booster and a host on one port
  if (com_B == com_I) {
    refuse(ROW_CB, "CB en CI gelijk");
    return false;
  }
  if (write_Init(Version) != 0) {
    std::snprintf(Refusal, sizeof Refusal, "%.79s", Write_Error);
    return false;
  }
  return true;
}

void switch_to(int row, bool left) {
  const Switch& s = kSwitch[row - ROW_FIRST_SWITCH];
  int16_t v = left ? s.left_value : static_cast<int16_t>(1 - s.left_value);
  if (*s.setting == v) return;
  *s.setting = v;
  mark(row);
}

void the_end() {
  window(1, 1, 80, 25);
  textattr(LIGHTGRAY);
  gotoxy(1, 25);
}

}  // namespace

int Init_Main() {
  Init_Defaults();
  Row = ROW_DBF;
  Changes = 0;
  Refusal[0] = '\0';
  draw_screen();
  if (!read_Ini()) {
    the_end();
    return 1;
  }
  at(12, ROW_DBF, RED, db_shown());
  menu();
  textbackground(CYAN);
  help_lines();
  after_key(true);

  for (;;) {
    Key = static_cast<int16_t>(getch());
    if (Key == KEY_ESC) {
      the_end();
      return 0;
    }
    if (Row == ROW_SAVE && Changes > 0) blanks(22, 24, 32);
    else cursor(false);
    bool status = Key != 'S' && Key != 's';
    switch (Key) {
      case KEY_ENTER:
        if (Row == ROW_DBF) {
          database_entry();
        } else if (Row == ROW_SAVE && Changes > 0 && save()) {
          the_end();
          return 0;
        }
        break;
      case 'S':
      case 's':
        if (Changes > 0) Row = ROW_SAVE;
        break;
      case 'H':
        if (Row > ROW_DBF) Row = Row == ROW_FIRST_SWITCH ? ROW_DBF : Row == ROW_SAVE ? ROW_CI : Row - 1;
        break;
      case 'P':
        if (Row < ROW_SAVE) Row = Row == ROW_DBF ? ROW_FIRST_SWITCH : Row == ROW_CI ? ROW_SAVE : Row + 1;
        break;
      case 'M':
      case 'K':
        if (Row >= ROW_FIRST_SWITCH && Row <= ROW_LAST_SWITCH) switch_to(Row, Key == 'K');
        break;
      default:
        if ((Key == '.' || Key == '-' || (Key >= '0' && Key <= '9')) && Row >= ROW_CAL && Row <= ROW_CI)
          value_entry(Row);
        break;
    }
    after_key(status);
  }
}

}  // namespace spxinit
