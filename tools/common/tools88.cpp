// The companions' S88 contact helpers: a contact as "module.contact" text and back, the
// contact entry field, the four contacts of an S88 hand controller; and the locomotive of
// prog.tmp (extract_Naam).
//
// Owns S88_aantal_2, S88_File, ProgTmp, naam and CV_file. Called by the DCC tools and the
// editors. Reads S88bus of the track signal library (filled by ClockS88 in its companion
// form), prog.tmp through spxshared's reader; calls the console, the speaker and the delay.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "tools/common/spxtools.h"

int16_t S88_aantal_2 = 0;
DosFile* S88_File = nullptr;

Prog_Tmp ProgTmp;
char naam[21];
char CV_file[21];

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;

void beep() {
  sound(1000);
  delay(100);
  nosound();
}

// The next number of text at *p (blanks before it passed over); false when there is none.
bool number_at(const char*& p, long* v) {
  while (*p == ' ') ++p;
  char* end = nullptr;
  long n = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  *v = n;
  return true;
}

}  // namespace

const char* PrtS88(int16_t n, const char* prefix, const char* mode) {
  static std::string stmp;
  stmp.clear();
  if (n < 0) return stmp.c_str();
  char body[16];
  if (n == 0)
    std::snprintf(body, sizeof body, "*.**");
  else if (n % 16 == 0)
    std::snprintf(body, sizeof body, "%d.16", (n - 1) / 16 + 1);
  else
    std::snprintf(body, sizeof body, "%d.%02d", (n - 1) / 16 + 1, n % 16);
  stmp = std::string(prefix) + body;
  if (std::strcmp(mode, "c") == 0) {
    cputs(stmp.c_str());
    putch(' ');
    stmp.clear();
  } else if (std::strcmp(mode, "f") == 0) {
    if (S88_File) dos_write(S88_File, stmp.c_str());
    stmp.clear();
  }
  return stmp.c_str();
}

int16_t ReadS88(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == '.') *p = ' ';
  const char* p = text;
  long m = 0;
  long c = 0;
  if (!number_at(p, &m) || !number_at(p, &c)) return 0;
  long n = (m - 1) * 16 + c;
  return n >= INT16_MIN && n <= INT16_MAX ? static_cast<int16_t>(n) : 0;
}

int16_t GetS88(int16_t x, int16_t y, int16_t module) {
  enum { MODULE, FIRST, SECOND } state = MODULE;
  Key = 0;
  if (module < 0 || module > S88_MAX_MODULES) module = 0;
  int value = 0;
  int first = 0;
  gotoxy(x, y);
  if (module != 0)
    cprintf("%d.**", module);
  else
    cputs("*.**");
  gotoxy(x, y);
  for (;;) {
    Key = Read_Key();
    if (Key == kEsc) return 0;
    int d = Key >= '0' && Key <= '9' ? Key - '0' : -1;
    switch (state) {
      case MODULE:
        if (d >= 0) {
          if (module * 10 + d > S88_MAX_MODULES) {
            beep();
            break;
          }
          module = static_cast<int16_t>(module * 10 + d);
          gotoxy(x, y);
          cprintf("%d.**", module);
          gotoxy(x, y);
        } else if (Key == '.') {
          if (module == 0) {
            beep();
            break;
          }
          value = (module - 1) * 16;
          gotoxy(x, y);
          cprintf("%d.  ", module);
          gotoxy(x + (module > 9 ? 3 : 2), y);
          state = FIRST;
        } else if (Key == kEnter) {
          beep();
        }
        break;
      case FIRST:
        if (d == 0) {
          gotoxy(x, y);
          cprintf("%d.0*", module);
          first = 0;
          state = SECOND;
        } else if (d == 1) {
          // the contact so far, as the field shows it
          value += 1;
          gotoxy(x, y);
          PrtS88(static_cast<int16_t>(value), "", "c");
          first = 1;
          state = SECOND;
        } else if (d > 1 || Key == kEnter) {
          beep();
        }
        break;
      case SECOND:
        if (d >= 0) {
          int contact = 10 * first + d;
          if (contact < 1 || contact > 16) {
            beep();
            break;
          }
          value = (module - 1) * 16 + contact;
          gotoxy(x, y);
          PrtS88(static_cast<int16_t>(value), "", "c");
          return static_cast<int16_t>(value);
        }
        if (Key == kEnter) beep();
        break;
    }
  }
}

int16_t Get_4bit_S88hand(int16_t contact) {
  if (contact <= 0) return 0;
  int word = (contact - 1) / 16;
  if (word >= S88_WORDS) return 0;
  int shift = 0;
  switch (contact % 16) {
    case 1: shift = 12; break;
    case 5: shift = 8; break;
    case 9: shift = 4; break;
    default: shift = 0; break;
  }
  return static_cast<int16_t>(S88bus[word] >> shift & 0x0F);
}

int16_t extract_Naam() {
  naam[0] = 0;
  CV_file[0] = 0;
  if (Read_ProgTmp(&ProgTmp, nullptr) != 1 || !ProgTmp.has_loc) return 0;
  std::snprintf(naam, sizeof naam, "%-20.18s", ProgTmp.name);
  CV_File_Name(ProgTmp.name, CV_file);
  return 1;
}
