// Configuration parameters and defaults. Owns the settings of config.h and the token parser.
// Called by the ini reader, the database reader and the start-up (command line); calls
// Zoek_Wissel for the turntable's records, the shared value readers and limits (spxshared: the
// configuration editor holds its values to the same), and EXIT.
#include "main/config.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "tracksignal/spxs881.h"

// Turns blank-separated tokens into global settings, which start at built-in defaults.
// ScanParameters hands apply to Scan_Tokens as its callback; apply finds the key by prefix in
// kKeys, then stores the value itself or passes the token to a set_ helper. Settings persist
// between texts, so a later text normally overrides an earlier one, but UL= and DBF keep the first
// value given. A value that fails its check ends the program through bad_token, so code after a
// check can rely on the value.
float Marklin_Short = def_Marklin_Short;
float Marklin_Long = def_Marklin_Long;
int16_t S88_aantal_1 = def_S88_aantal;
// Secondary count as the S88 token gave it, kept apart from S88_aantal_2 so that ScanParameters
// can let it win over SH=.
int16_t S88_aantal_sec = 0;
int16_t S88_aantal_2 = 0;
char Config_Notice[80] = "";
int16_t S88n_count = def_S88n_count;
float KortAfsl = def_KortAfsl;
float Wissel_delay = def_Wissel_delay;
float Wissel_init = def_Wissel_init;
int16_t com_B = 1;
int16_t com_I = 2;
int16_t Comm_DLAB = def_Comm_DLAB;
int16_t Comm_LCR = def_Comm_LCR;
uint16_t Comm_baud = def_Comm_baud;
int16_t Exit = def_Exit;
int16_t Pauze = 0;
int16_t S88debug = 0;
int16_t StopDirection = def_StopDirection;
int16_t SFD = 1;
int16_t Prot = def_Prot;
int16_t RKraan = 0;
int16_t RKraanRefresh = 0;
// 0 means no count has been chosen yet: UL= fills it only then, and CAL or an accepted DBF puts it
// back to 0.
int32_t delayC = 0;
int16_t DEBUG = 0;
int16_t S88_clock = def_S88_clock;
int16_t SVX = 0;

namespace {

enum Tok {
  T_MK, T_ML, T_SN, T_8N, T_N8N, T_SH, T_KO, T_WD, T_WI, T_CB, T_CI, T_BA, T_1STP, T_2STP,
  T_EX, T_NE, T_PA, T_F12, T_NF1, T_NP, T_SR, T_NS, T_SFDM, T_SFDP, T_MO, T_DC, T_RM, T_RD,
  T_UL, T_NODEB, T_DEBUG, T_CAL, T_SVX, T_SPX, T_DBF, T_DR
};

struct Key {
  const char* key;  // compared over its own length, without regard to case
  Tok tok;
};

// Matching order matters: the first key that matches wins ("EXIT" is EX, "NSR" is NS).
// clang-format off
const Key kKeys[] = {
  /*  0 */ {"MK=",   T_MK},
  /*  1 */ {"ML=",   T_ML},
  /*  2 */ {"SN=",   T_SN},
  /*  3 */ {"S88=",  T_SN},
  /*  4 */ {"8n=",   T_8N},
  /*  5 */ {"n8n",   T_N8N},
  /*  6 */ {"SH=",   T_SH},
  /*  7 */ {"KO=",   T_KO},
  /*  8 */ {"WD=",   T_WD},
  /*  9 */ {"WI=",   T_WI},
  /* 10 */ {"CB=",   T_CB},
  /* 11 */ {"CI=",   T_CI},
  /* 12 */ {"BA",    T_BA},
  /* 13 */ {"1stp",  T_1STP},
  /* 14 */ {"2stp",  T_2STP},
  /* 15 */ {"EX",    T_EX},
  /* 16 */ {"NE",    T_NE},
  /* 17 */ {"PA",    T_PA},
  /* 18 */ {"F12",   T_F12},
  /* 19 */ {"NF1",   T_NF1},
  /* 20 */ {"NP",    T_NP},
  /* 21 */ {"SR",    T_SR},
  /* 22 */ {"NS",    T_NS},
  /* 23 */ {"SFD-",  T_SFDM},
  /* 24 */ {"SFD+",  T_SFDP},
  /* 25 */ {"MO",    T_MO},
  /* 26 */ {"DC",    T_DC},
  /* 27 */ {"RM=",   T_RM},
  /* 28 */ {"RD=",   T_RD},
  /* 29 */ {"UL=",   T_UL},
  /* 30 */ {"NODEB", T_NODEB},
  /* 31 */ {"DEBUG", T_DEBUG},
  /* 32 */ {"CAL",   T_CAL},
  /* 33 */ {"SVX",   T_SVX},
  /* 34 */ {"SPX",   T_SPX},
  /* 35 */ {"DBF",   T_DBF},
  /* 36 */ {"DR=",   T_DR},
};
// clang-format on
static_assert(sizeof kKeys / sizeof kKeys[0] == 37);

// Host rates by divisor of 115200.
struct Rate {
  long baud;
  int16_t dlab;
};
// Each divisor is 115200 / baud, for example 115200 / 9600 = 12. BA= accepts these six rates only.
const Rate kRates[] = {{1200, 96}, {2400, 48}, {4800, 24}, {9600, 12}, {19200, 6}, {38400, 3}};

// One character per turntable track, 24 in all to match DRAAI_MAX; used when DR= gives no order of
// its own.
const char kDRA_default[] = "123456789ABCDEFGHIJKLMNO";

// Callers depend on this not returning: they go on to use end pointers, values and table hits
// without a second test.
[[noreturn]] void bad_token(const std::string& tok) {
  std::snprintf(txttmp, sizeof txttmp, " >>%.200s<< onbekende / verkeerde parameter \n",
                tok.c_str());
  // printed where the cursor is, white on black, not on the message line (whose line feed
  // would scroll the screen)
  textcolor(WHITE);
  textbackground(BLACK);
  cputs(txttmp);
  // The message is already on the screen, so the exit variant for a shown text is used.
  EXIT_Shown();
}

// The rest of a token from position at as an integer within lo..hi.
long int_at(const std::string& tok, size_t at, long lo, long hi) {
  const char* end = nullptr;
  long v = 0;
  // Something must follow the key and the number must reach the end of the token: "KO=" and
  // "KO=150x" are both fatal.
  if (tok.size() <= at || !Scan_Int(tok.c_str() + at, &end, &v) || *end != '\0' || v < lo ||
      v > hi)
    bad_token(tok);
  return v;
}

// The value after a key's first two characters and its separator.
long int_value(const std::string& tok, long lo, long hi) { return int_at(tok, 3, lo, hi); }

// Read_Float gets the whole token, key included, whereas the integer readers get only the part
// after the key.
void float_value(const std::string& tok, float* setting) {
  if (!Read_Float(tok.c_str(), setting)) bad_token(tok);
}

// Reads "S88=n" or "S88=n:m" (also with SN=). Both counts are checked before either setting is
// written.
void set_S88(const std::string& token) {
  std::string tok = token;
  // Dropping one 8 makes the key as long as "SN=", so "S88=16:4" becomes "S8=16:4" and the number
  // starts at index 3 for both spellings. Errors still show the original token.
  if (strncasecmp(tok.c_str(), "S88=", 4) == 0) tok.erase(2, 1);
  const char* end = nullptr;
  long n = 0;
  if (tok.size() < 4 || !Scan_Int(tok.c_str() + 3, &end, &n)) bad_token(token);
  // Without ":m" the secondary count from an earlier token stays in force, and is checked against
  // the new primary count.
  long m = S88_aantal_sec;
  if (*end == ':') {
    const char* end2 = nullptr;
    if (!Scan_Int(end + 1, &end2, &m)) bad_token(token);
    end = end2;
  }
  // The primary count must be valid by itself; only an excess in the secondary one is forgiven
  // below.
  if (*end != '\0' || !S88_Counts_Ok(n, 0) || m < 0) bad_token(token);
  // A file written when each chain could have 31 modules still starts: the secondary chain
  // keeps what the primary leaves.
  if (!S88_Counts_Ok(n, m)) {
    int cut = S88_MODULES_ALL - static_cast<int>(n);
    std::snprintf(Config_Notice, sizeof Config_Notice,
                  " S88=%d:%d: meer dan %d modules, tweede keten ingekort tot %d ",
                  static_cast<int>(n), static_cast<int>(m), S88_MODULES_ALL, cut);
    m = cut;
  }
  S88_aantal_1 = static_cast<int16_t>(n);
  S88_aantal_sec = static_cast<int16_t>(m);
}

// "RM=80:5" sets address 80 with refresh 5; a plain "RM=80" sets the refresh back to 0.
void set_crane(const std::string& tok) {
  const char* end = nullptr;
  long a = 0;
  if (tok.size() < 4 || !Scan_Int(tok.c_str() + 3, &end, &a) || a < INT16_MIN || a > INT16_MAX)
    bad_token(tok);
  long r = 0;
  if (*end == ':' && a < 1000) {
    const char* end2 = nullptr;
    if (!Scan_Int(end + 1, &end2, &r) || r < 0 || r > INT16_MAX) bad_token(tok);
    end = end2;
  } else if (*end == ':') {
    end += std::strlen(end);  // the refresh count of a long address is not read
  }
  if (*end != '\0') bad_token(tok);
  RKraanRefresh = static_cast<int16_t>(r);
  RKraan = static_cast<int16_t>(a);
}

void set_DBF(const std::string& tok) {
  // The first database name wins; a later DBF token is ignored, without its name being checked.
  if (file_write[0] != '\0') return;
  static_assert(sizeof file_write == DBF_NAME_MAX + 1);
  // A bare DBF selects the default file; otherwise the name starts at index 4, after the
  // separator.
  if (tok.size() == 3) std::strcpy(file_write, "spoorvex.dbf");
  else if (tok.size() < 4 || !Dbf_Name(tok.c_str() + 4, file_write)) bad_token(tok);
  delayC = 0;
}

// Sets the turntable state and prepares its accessory records. All checks come first, so a bad
// token changes nothing.
void set_turntable(const std::string& tok) {
  const char* end = nullptr;
  long n = 0;
  // Requiring a digit at once rules out a sign or other lead-in before the number.
  if (tok.size() < 4 || tok[3] < '0' || tok[3] > '9' || !Scan_Int(tok.c_str() + 3, &end, &n) ||
      n < 0 || n > DRAAI_MAX)
    bad_token(tok);
  const char* order = kDRA_default;
  if (*end == ':') order = end + 1;
  else if (*end != '\0') bad_token(tok);
  // The order must leave room for the terminating NUL in DRAvolgorde.
  if (std::strlen(order) >= sizeof DRAvolgorde) bad_token(tok);

  // DR_line takes the old W_line, so this must come before W_line moves on by two.
  DR_line = W_line;
  W_line = static_cast<int16_t>(W_line + 2);
  DRAAI = static_cast<int16_t>(n);
  std::strcpy(DRAvolgorde, order);

  // Zoek_Wissel leaves the record in wis and returns its index, 0 when there is none to use;
  // changes to wis count only once copied back to WIS[j].
  int16_t j = Zoek_Wissel(226, 1, 1);
  if (j > 0) {
    wis.kind = Draai_Keer;
    WIS[j] = wis;
  }
  Zoek_Wissel(228, 1, 1);
  // Two tracks share an address, the odd one at position 0 and the even one at 1: tracks 5 and 6
  // both give 231, and track 24 gives 240.
  j = Zoek_Wissel(static_cast<int16_t>((n + 1) / 2 + 228), 1, 1);
  if (j > 0) {
    wis.position = n % 2 == 0 ? 1 : 0;
    WIS[j] = wis;
  }
}

// Applies one token. Keys are tried in table order and match as prefixes, so a new key must stand
// before any shorter key that begins it.
int16_t apply(const std::string& tok) {
  const Key* hit = nullptr;
  for (const Key& k : kKeys) {
    if (strncasecmp(tok.c_str(), k.key, std::strlen(k.key)) == 0) {
      hit = &k;
      break;
    }
  }
  if (!hit) bad_token(tok);

  switch (hit->tok) {
    case T_MK: float_value(tok, &Marklin_Short); break;
    case T_ML: float_value(tok, &Marklin_Long); break;
    case T_SN: set_S88(tok); break;
    case T_8N: S88n_count = static_cast<int16_t>(int_value(tok, SETTING_MIN, SETTING_MAX)); break;
    case T_N8N: S88n_count = def_S88n_count; break;
    case T_SH: S88_aantal_2 = static_cast<int16_t>(int_value(tok, 0, S88_MODULES_ALL)); break;
    // The token is in milliseconds and the setting in seconds: KO=150 stores 0.15. WD= is scaled
    // likewise, WI= is not.
    case T_KO: KortAfsl = static_cast<float>(int_value(tok, SETTING_MIN, SETTING_MAX) / 1000.0); break;
    case T_WD: Wissel_delay = static_cast<float>(int_value(tok, SETTING_MIN, SETTING_MAX) / 1000.0); break;
    case T_WI: Wissel_init = static_cast<float>(int_value(tok, SETTING_MIN, SETTING_MAX)); break;
    case T_CB: com_B = static_cast<int16_t>(int_value(tok, COM_MIN, COM_MAX)); break;
    case T_CI: com_I = static_cast<int16_t>(int_value(tok, COM_MIN, COM_MAX)); break;
    case T_BA: {
      long baud = int_value(tok, 0, 999999999);
      const Rate* r = nullptr;
      for (const Rate& x : kRates)
        if (x.baud == baud) r = &x;
      if (!r) bad_token(tok);
      Comm_DLAB = r->dlab;
      break;
    }
    // Bit 0x04 of the line control selects two stop bits; clearing it turns the default 7 into 3
    // and leaves the data bits alone.
    case T_1STP: Comm_LCR = static_cast<int16_t>(Comm_LCR & ~0x04); break;
    case T_2STP: Comm_LCR = static_cast<int16_t>(Comm_LCR | 0x04); break;
    case T_EX: Exit = 1; break;
    case T_NE: Exit = 0; break;
    case T_PA: Pauze = 1; break;
    case T_F12: S88debug = 1; break;
    case T_NF1: S88debug = 0; break;
    case T_NP: Pauze = 0; break;
    case T_SR: StopDirection = 1; break;
    case T_NS: StopDirection = 0; break;
    case T_SFDM: SFD = 0; break;
    case T_SFDP: SFD = 1; break;
    case T_MO: Prot = 1; break;
    case T_DC: Prot = 0; break;
    case T_RM: set_crane(tok); break;
    // The sign marks DCC, so RD=80 stores -80. The lower limit is -INT16_MAX because negating
    // INT16_MIN would not fit.
    case T_RD: RKraan = static_cast<int16_t>(-int_value(tok, -INT16_MAX, INT16_MAX)); break;
    case T_UL: {
      // The delay count sizes the S88 wait loop: 0 (calibrate) up to 32767.
      long n = int_value(tok, 0, INT16_MAX);
      // Only the first non-zero count is taken: after UL=300, a later UL=500 has no effect.
      if (delayC == 0) delayC = n;
      break;
    }
    case T_NODEB: DEBUG = 0; break;
    case T_DEBUG: DEBUG = 1; break;
    case T_CAL: {
      // "CAL=" with nothing after it is fatal; a bare CAL yields 0 and takes the default branch.
      long n = tok.size() > 3 && tok[3] == '=' ? int_at(tok, 4, SETTING_MIN, SETTING_MAX) : 0;
      if (n > 0) {
        ClockFreq = static_cast<int16_t>(n);
        S88_clock = static_cast<int16_t>(n);
      } else {
        ClockFreq = DefClockFreq;
        S88_clock = 0;
      }
      // Drops a count that belonged to the previous clock. Order matters: "UL=500 CAL" ends at 0,
      // "CAL UL=500" at 500.
      delayC = 0;
      break;
    }
    case T_SVX: SVX = 1; break;
    case T_SPX: SVX = 0; break;
    case T_DBF: set_DBF(tok); break;
    case T_DR: set_turntable(tok); break;
  }
  return 1;
}

}  // namespace

// Resets only these ten settings; the others, such as the S88 counts and COM ports, keep their
// values.
void Init_Defaults() {
  Comm_DLAB = def_Comm_DLAB;
  Comm_LCR = def_Comm_LCR;
  Comm_baud = def_Comm_baud;
  StopDirection = def_StopDirection;
  Exit = def_Exit;
  Marklin_Short = def_Marklin_Short;
  Marklin_Long = def_Marklin_Long;
  Wissel_delay = def_Wissel_delay;
  Wissel_init = def_Wissel_init;
  KortAfsl = def_KortAfsl;
}

void ScanParameters(char* text) {
  Scan_Tokens(text, apply);
  // Runs after the whole text, so token order does not matter: "S88=16:4 SH=2" ends with 4. The
  // count persists, so it also overrides SH= in later texts.
  if (S88_aantal_sec > 0) S88_aantal_2 = S88_aantal_sec;
}

int16_t Read_Integer(const char* token) {
  long v = 0;
  const char* end = nullptr;
  // A null, too short or unreadable token gives 0, the same as a real zero. Text after the number
  // is ignored, unlike in int_at.
  if (!token || std::strlen(token) < 4 || !Scan_Int(token + 3, &end, &v)) return 0;
  return static_cast<int16_t>(v);
}
