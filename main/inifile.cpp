// Ini file and start-screen file. Owns Calibrate and the two formats. Called by the start-up,
// the main loop, the keyboard and the turntable; calls ScanParameters and the DOS file layer.
#include "main/inifile.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "main/config.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/s88reg.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/dosfile.h"
#include "tracksignal/spxs881.h"

int16_t Calibrate = 0;

namespace {

const char kIni[] = "Spoorvex.ini";
const char kSpec[] = "spx-spec.tmp";
const char kDRA_default[] = "123456789ABCDEFGHIJKLMNO";

// The host rate of a divisor, as the host settings text shows it.
const char* rate_text(int16_t dlab) {
  switch (dlab) {
    case 3: return "38400";
    case 6: return "19200";
    case 12: return "9600";
    case 24: return "4800";
    case 48: return "2400";
    case 96: return "1200";
    default: return nullptr;
  }
}

// A database name is written when it is not the default one.
bool other_database(const char* name) {
  return name[0] != '\0' && strcasecmp(name, "spoorvex.dbf") != 0;
}

// Seconds held as floats are written in milliseconds, rounded, so a setting read as KO=290
// is written back as KO=290 (0.29 is held a little below 0.29).
long ms(float seconds) { return std::lround(static_cast<double>(seconds) * 1000.0); }

// Host rate and stop bits, as in the ini and the start-screen file.
void host_tokens(DosFile* f) {
  const char* rate = rate_text(Comm_DLAB);
  if (Comm_DLAB != def_Comm_DLAB && rate) dos_fprintf(f, "BA=%s ", rate);
  if (Comm_LCR != def_Comm_LCR) dos_write(f, (Comm_LCR & 0x04) ? "2stp " : "1stp ");
}

int16_t commit(DosFile* f, const char* name) {
  if (!f || dos_commit(f) != 0) {
    std::snprintf(txttmp, sizeof txttmp, " %s niet opgeslagen: %.150s ", name, dos_error());
    ERROR(txttmp);
    return -1;
  }
  return 0;
}

}  // namespace

void read_Init() {
  DosFile* f = dos_open_read(kIni);
  if (!f) {
    if (dos_missing()) return;  // no ini: the built-in defaults
    // one that cannot be read is not saved over with the defaults
    std::snprintf(txttmp, sizeof txttmp, " %s niet leesbaar: %.150s ", kIni, dos_error());
    EXIT();
  }
  // The first line is read whole: with every setting away from its default, or with the
  // tokens the ini editor keeps, it is longer than the 119 characters of the other lines.
  std::string line;
  if (dos_read_line(f, &line)) {
    // The version follows "versie:"; another version measures the S88 clock again.
    size_t n = std::strlen(Version);
    if (line.size() < 7 + n || line.compare(7, n, Version) != 0 ||
        (line.size() > 7 + n && line[7 + n] != ' '))
      Calibrate = 1;
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ScanParameters(line.data());
  }
  // The lines after the first are the ini editor's.
  dos_close(f);
}

int16_t write_Init(const char* version) {
  DosFile* f = dos_create(kIni);
  if (!f) return commit(f, kIni);
  dos_fprintf(f, "versie:%s ", version);
  // The name the program read, so that a run in DEBUG mode does not rename the database.
  const char* db = file_read[0] ? file_read : file_write;
  if (other_database(db)) dos_fprintf(f, "DBF=%s ", db);
  if (S88debug != 0) dos_write(f, "F12 ");
  if (Prot != def_Prot) dos_write(f, "DCC ");
  if (Exit != def_Exit) dos_write(f, "NE ");
  if (S88_aantal_1 != def_S88_aantal || S88_aantal_sec > 0) {
    dos_fprintf(f, "S88=%d", S88_aantal_1);
    if (S88_aantal_sec > 0) dos_fprintf(f, ":%d ", S88_aantal_sec);
    else dos_write(f, " ");
  }
  if (S88n_count != def_S88n_count) dos_fprintf(f, "8N=%d ", S88n_count);
  if (S88_aantal_2 > 0 && S88_aantal_sec == 0) dos_fprintf(f, "SH=%d ", S88_aantal_2);
  if (Marklin_Short != def_Marklin_Short) dos_fprintf(f, "MK=%3.1f ", Marklin_Short);
  if (Marklin_Long != def_Marklin_Long) dos_fprintf(f, "ML=%3.1f ", Marklin_Long);
  if (Wissel_delay != def_Wissel_delay) dos_fprintf(f, "WD=%ld ", ms(Wissel_delay));
  if (Wissel_init != def_Wissel_init) dos_fprintf(f, "WI=%ld ", std::lround(Wissel_init));
  if (KortAfsl != def_KortAfsl) dos_fprintf(f, "KO=%ld ", ms(KortAfsl));
  if (SVX != 0) dos_write(f, "SVX ");
  if (StopDirection != def_StopDirection) dos_write(f, StopDirection ? "SR " : "NSR ");
  if (Pauze != 0) dos_write(f, "PA ");
  if (com_B != 1) dos_fprintf(f, "CB=%d ", com_B);
  if (com_I != 2) dos_fprintf(f, "CI=%d ", com_I);
  if (DEBUG != 0) dos_write(f, "DEBUG ");
  if (SFD == 0) dos_write(f, "SFD- ");
  host_tokens(f);
  dos_fprintf(f, "UL=%d \n", static_cast<int>(delayC));
  dos_fprintf(f, "ClockFreq %d \n", ClockFreq);
  dos_write(f, "Gamepoort\n");
  return commit(f, kIni);
}

int16_t write_SpecTmp() {
  DosFile* f = dos_create(kSpec);
  if (!f) return commit(f, kSpec);
  dos_write(f, " ");
  host_tokens(f);
  if (S88debug != 0) dos_write(f, "F12 ");
  if (Prot != def_Prot) dos_write(f, "DCC ");
  if (Exit != def_Exit) dos_write(f, "NE ");
  if (SVX != 0) dos_write(f, "SVX ");
  if (StopDirection != def_StopDirection) dos_write(f, StopDirection ? "SR " : "NSR ");
  if (Pauze != 0) dos_write(f, "PA ");
  if (SFD == 0) dos_write(f, "SFD- ");
  dos_write(f, "\n");

  // The booster COM number is the character after the eighth blank of this line.
  dos_fprintf(f, " %d:%d", S88_aantal_1, S88_aantal_sec);
  dos_fprintf(f, " %d", S88n_count);
  dos_fprintf(f, " %3.1f", Marklin_Short);
  dos_fprintf(f, " %3.1f", Marklin_Long);
  dos_fprintf(f, " %ld", ms(Wissel_delay));
  dos_fprintf(f, " %ld", std::lround(Wissel_init));
  dos_fprintf(f, " %ld", ms(KortAfsl));
  dos_fprintf(f, " %d", com_B);
  dos_fprintf(f, " %d", com_I);
  dos_write(f, " 9999");
  dos_fprintf(f, " %d", DRAAI);
  if (std::strcmp(DRAvolgorde, kDRA_default) != 0) dos_fprintf(f, ":%s ", DRAvolgorde);
  dos_fprintf(f, " %d", ClockFreq);
  dos_write(f, "\n");

  dos_fprintf(f, " %d %d %d -1 %d \n", S88hREG, 16, S88EvtScan, S88REG_SIZE);
  if (DEBUG != 0) dos_write(f, "dEBUG \n");
  if (other_database(file_write)) dos_fprintf(f, "DBF=%s \n", file_write);
  dos_write(f, "Gamepoort\n");
  const char* rate = rate_text(Comm_DLAB);
  dos_fprintf(f, "IB-P50x(b) : %sb/8bt%s/np\n ", rate ? rate : "baudrate error",
              Comm_LCR == 3 ? "/1stb" : Comm_LCR == 7 ? "/2stb" : "?stb");
  return commit(f, kSpec);
}
