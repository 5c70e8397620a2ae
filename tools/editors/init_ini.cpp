// SPX-INIT's settings and its reader and writer of Spoorvex.ini.
//
// Owns the current values, their loaded copies (init_), the kept tokens, Version, GameP and
// the marker spx-init.tmp. The reader knows only part of the main program's vocabulary; every
// other token is kept and written back as it stood, ahead of the editor's own tokens. Called by
// init_edit (start, SAVE); calls the shared parameter readers (tools/common/shared/spxshared.h)
// and the DOS file layer.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "pc/dosfile.h"
#include "tools/common/shared/spxshared.h"
#include "tools/editors/init.h"

namespace spxinit {

int16_t ClockFreq, Exit, Prot, StopDirection, DEBUG, S88debug, SVX, SFD;
int16_t S88_aantal_1, S88_aantal_2, S88_n, com_B, com_I;
float Marklin_Short, Marklin_Long, Wissel_delay, Wissel_init, KortAfsl;
char file_DBF[DBF_SIZE];
int16_t Pauze, GameP;
int32_t delayC;
char Version[VERSION_SIZE];

int16_t init_ClockFreq, init_Exit, init_Prot, init_StopDirection, init_S88debug, init_SFD;
int16_t init_S88_aantal_1, init_S88_aantal_2, init_S88_n, init_com_B, init_com_I;
float init_Marklin_Short, init_Marklin_Long, init_Wissel_delay, init_KortAfsl;
char init_DBF[DBF_SIZE];

int16_t Cal_Token;
std::string Kept_Tokens;
char Write_Error[160];

namespace {

const char kIni[] = "Spoorvex.ini";
const char kDebugIni[] = "spoorvex.in";
const char kMarker[] = "spx-init.tmp";

int16_t DBF_Token;  // a DBF token was read: as in the main program, only the first one counts

enum Tok {
  T_MK, T_ML, T_S88, T_8N, T_KO, T_WD, T_CB, T_CI, T_END, T_NE, T_NP, T_NS, T_SR, T_SFDM,
  T_SFDP, T_DC, T_RM, T_RD, T_F12, T_NF1, T_UL, T_DEBUG, T_CAL, T_SVX, T_DBF, T_DR
};

struct Key {
  const char* key;  // a prefix of the token, without regard to case
  Tok tok;
};

// The first key that is a prefix of the token decides.
// clang-format off
const Key kKeys[] = {
  /*  0 */ {"MK=",   T_MK},
  /*  1 */ {"ML=",   T_ML},
  /*  2 */ {"S88=",  T_S88},
  /*  3 */ {"8N=",   T_8N},
  /*  4 */ {"KO=",   T_KO},
  /*  5 */ {"WD=",   T_WD},
  /*  6 */ {"CB=",   T_CB},
  /*  7 */ {"CI=",   T_CI},
  /*  8 */ {"//",    T_END},
  /*  9 */ {"NE",    T_NE},
  /* 10 */ {"NP",    T_NP},
  /* 11 */ {"NS",    T_NS},
  /* 12 */ {"SR",    T_SR},
  /* 13 */ {"SFD-",  T_SFDM},
  /* 14 */ {"SFD+",  T_SFDP},
  /* 15 */ {"DC",    T_DC},
  /* 16 */ {"RM=",   T_RM},
  /* 17 */ {"RD=",   T_RD},
  /* 18 */ {"F12",   T_F12},
  /* 19 */ {"NF1",   T_NF1},
  /* 20 */ {"UL=",   T_UL},
  /* 21 */ {"DEBUG", T_DEBUG},
  /* 22 */ {"CAL",   T_CAL},
  /* 23 */ {"SVX",   T_SVX},
  /* 24 */ {"DBF",   T_DBF},
  /* 25 */ {"DR=",   T_DR},
};
// clang-format on
static_assert(sizeof kKeys / sizeof kKeys[0] == 26);

// Seconds from a count of milliseconds in a token; unchanged when there is no number.
void read_ms(const char* token, float* seconds) {
  int16_t ms = 0;
  if (Read_Integer(token, &ms)) *seconds = static_cast<float>(ms / 1000.0);
}

void read_S88(const char* token) {
  int16_t n = 0;
  const char* end = nullptr;
  if (!Read_Integer(token, &n, &end)) return;
  S88_aantal_1 = n;
  S88_aantal_2 = 0;
  // one or two digits after the ':'
  if (end[0] == ':' && std::isdigit(static_cast<unsigned char>(end[1]))) {
    S88_aantal_2 = static_cast<int16_t>(end[1] - '0');
    if (std::isdigit(static_cast<unsigned char>(end[2])))
      S88_aantal_2 = static_cast<int16_t>(S88_aantal_2 * 10 + (end[2] - '0'));
  }
}

void read_DBF(const std::string& tok) {
  if (DBF_Token) return;
  DBF_Token = 1;
  char name[DBF_NAME_MAX + 1];
  if (tok.size() == 3) std::strcpy(name, def_file_DBF);
  else if (!Dbf_Name(tok.c_str() + 4, name)) return;  // a name the main program refuses
  std::strcpy(file_DBF, name);
}

int16_t apply(const std::string& tok) {
  const Key* hit = nullptr;
  for (const Key& k : kKeys) {
    if (strncasecmp(tok.c_str(), k.key, std::strlen(k.key)) == 0) {
      hit = &k;
      break;
    }
  }
  if (!hit) {
    Kept_Tokens += tok + " ";
    return 1;
  }
  const char* t = tok.c_str();
  int16_t n = 0;
  switch (hit->tok) {
    case T_MK: Read_Float(t, &Marklin_Short); break;
    case T_ML: Read_Float(t, &Marklin_Long); break;
    case T_S88: read_S88(t); break;
    case T_8N: Read_Integer(t, &S88_n); break;
    case T_KO: read_ms(t, &KortAfsl); break;
    case T_WD: read_ms(t, &Wissel_delay); break;
    case T_CB: Read_Integer(t, &com_B); break;
    case T_CI: Read_Integer(t, &com_I); break;
    case T_END: return 0;
    case T_NE: Exit = 0; break;
    case T_NP: Pauze = 0; break;
    case T_NS: StopDirection = 0; break;
    case T_SR: StopDirection = 1; break;
    case T_SFDM: SFD = 0; break;
    case T_SFDP: SFD = 1; break;
    case T_DC: Prot = 0; break;
    case T_RM:
    case T_RD:
    case T_DR: break;  // crane and turntable: not the editor's, and not written again
    case T_F12: S88debug = 1; break;
    case T_NF1: S88debug = 0; break;
    case T_UL:
      if (delayC == 0 && Read_Integer(t, &n)) delayC = n;
      break;
    case T_DEBUG: DEBUG = 1; break;
    case T_CAL:
      if (tok.size() > 3 && tok[3] == '=' && Read_Integer(t, &ClockFreq)) Cal_Token = 1;
      break;
    case T_SVX: SVX = 1; break;
    case T_DBF: read_DBF(tok); break;
  }
  return 1;
}

void lower(char* s) {
  for (; *s; s++) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// The clock line "ClockFreq %d" of the main program: the number after its first ten characters.
void read_clock_line(const std::string& line) {
  if (line.size() <= 10) return;
  const char* p = line.c_str() + 10;
  while (*p == ' ') p++;
  long v = 0;
  const char* end = nullptr;
  if (Scan_Int(p, &end, &v) && v >= INT16_MIN && v <= INT16_MAX) ClockFreq = static_cast<int16_t>(v);
}

void failed(const char* name) {
  std::snprintf(Write_Error, sizeof Write_Error, "%s niet opgeslagen: %.100s", name, dos_error());
}

}  // namespace

void Init_Defaults() {
  ClockFreq = def_ClockFreq;
  Exit = def_Exit;
  Prot = def_Prot;
  StopDirection = def_StopDirection;
  DEBUG = def_DEBUG;
  S88debug = def_S88debug;
  SVX = def_SVX;
  SFD = def_SFD;
  S88_aantal_1 = def_S88_aantal_1;
  S88_aantal_2 = def_S88_aantal_2;
  S88_n = def_S88_n;
  com_B = def_com_B;
  com_I = def_com_I;
  Marklin_Short = def_Marklin_Short;
  Marklin_Long = def_Marklin_Long;
  Wissel_delay = def_Wissel_delay;
  Wissel_init = def_Wissel_init;
  KortAfsl = def_KortAfsl;
  std::strcpy(file_DBF, def_file_DBF);
  std::strcpy(init_DBF, "");
  Pauze = 0;
  GameP = 0;
  delayC = 0;
  Version[0] = '\0';
  Cal_Token = 0;
  DBF_Token = 0;
  Kept_Tokens.clear();
  Write_Error[0] = '\0';
}

int16_t Read_Integer(const char* token, int16_t* value, const char** end) {
  // the key has two or three characters
  const char* eq = std::strchr(token, '=');
  if (!eq || eq - token < 2 || eq - token > 3) return 0;
  long v = 0;
  const char* after = nullptr;
  if (!Scan_Int(eq + 1, &after, &v) || v < INT16_MIN || v > INT16_MAX) return 0;
  *value = static_cast<int16_t>(v);
  if (end) *end = after;
  return 1;
}

void ScanParameters(std::string line) { Scan_Tokens(line.c_str(), apply); }

int16_t read_Ini() {
  DosFile* f = dos_open_read(kIni);
  if (!f) return 0;
  std::string line;
  if (dos_read_line(f, &line)) {
    // The version is the first token without its label "versie:"; the token is held in a
    // field of VERSION_SIZE, label included.
    size_t start = line.find_first_not_of(' ');
    std::string first = start == std::string::npos ? "" : line.substr(start, line.find(' ', start) - start);
    first.resize(std::min(first.size(), static_cast<size_t>(VERSION_SIZE - 1)));
    std::strcpy(Version, first.size() > 7 ? first.c_str() + 7 : "");
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ScanParameters(line);
  }
  while (dos_read_line(f, &line)) {
    if (line[0] == 'G') GameP = 1;
    else if (line[0] == 'C') read_clock_line(line);
  }
  dos_close(f);

  lower(file_DBF);
  std::strcpy(init_DBF, file_DBF);
  init_ClockFreq = ClockFreq;
  init_Exit = Exit;
  init_Prot = Prot;
  init_StopDirection = StopDirection;
  init_S88debug = S88debug;
  init_SFD = SFD;
  init_S88_aantal_1 = S88_aantal_1;
  init_S88_aantal_2 = S88_aantal_2;
  init_S88_n = S88_n;
  init_com_B = com_B;
  init_com_I = com_I;
  init_Marklin_Short = Marklin_Short;
  init_Marklin_Long = Marklin_Long;
  init_Wissel_delay = Wissel_delay;
  init_KortAfsl = KortAfsl;
  return 1;
}

int16_t To_Ms(float seconds) {
  long ms = std::lround(static_cast<double>(seconds) * 1000.0);
  return static_cast<int16_t>(ms < INT16_MIN ? INT16_MIN : ms > INT16_MAX ? INT16_MAX : ms);
}

int16_t write_Init(const char* version) {
  Write_Error[0] = '\0';
  // The editor has no row for DEBUG: a file that holds it is never overwritten.
  const char* target = DEBUG ? kDebugIni : kIni;
  DosFile* f = dos_create(target);
  if (!f) {
    failed(target);
    return -1;
  }
  dos_fprintf(f, "versie:%s ", version);
  dos_write(f, Kept_Tokens.c_str());
  if (file_DBF[0] != '\0' && strcasecmp(file_DBF, def_file_DBF) != 0)
    dos_fprintf(f, "DBF=%s ", file_DBF);
  if (Prot == 0) dos_write(f, "DCC ");
  if (Exit == 0) dos_write(f, "NE ");
  // A clock line is the measured rate: it becomes a calibration target only when asked for.
  if ((Cal_Token || ClockFreq != init_ClockFreq) && ClockFreq != def_ClockFreq)
    dos_fprintf(f, "Cal=%d ", ClockFreq);
  if (S88_aantal_1 != def_S88_aantal_1 || S88_aantal_2 != def_S88_aantal_2) {
    dos_fprintf(f, "S88=%d", S88_aantal_1);
    if (S88_aantal_2 > 0) dos_fprintf(f, ":%d ", S88_aantal_2);
    else dos_write(f, " ");
  }
  if (S88_n != def_S88_n) dos_fprintf(f, "8N=%d ", S88_n);
  if (Marklin_Short != def_Marklin_Short) dos_fprintf(f, "MK=%3.1f ", Marklin_Short);
  if (Marklin_Long != def_Marklin_Long) dos_fprintf(f, "ML=%3.1f ", Marklin_Long);
  if (Wissel_delay != def_Wissel_delay) dos_fprintf(f, "WD=%d ", To_Ms(Wissel_delay));
  if (KortAfsl != def_KortAfsl) dos_fprintf(f, "KO=%d ", To_Ms(KortAfsl));
  if (SVX) dos_write(f, "SVX ");
  if (StopDirection) dos_write(f, "SR ");
  if (com_B != def_com_B) dos_fprintf(f, "CB=%d ", com_B);
  if (com_I != def_com_I) dos_fprintf(f, "CI=%d ", com_I);
  if (DEBUG) dos_write(f, "DEBUG ");
  if (S88debug) dos_write(f, "F12 ");
  if (SFD == 0) dos_write(f, "SFD- ");
  dos_write(f, " \n");
  if (GameP) dos_write(f, "Gamepoort\n");
  if (dos_commit(f) != 0) {
    failed(target);
    return -1;
  }

  // Only its existence matters to the main program.
  DosFile* m = dos_create(kMarker);
  if (m) dos_write(m, "Change");
  if (!m || dos_commit(m) != 0) {
    failed(kMarker);
    return -1;
  }
  return 0;
}

}  // namespace spxinit
