// Start-up, main loop and shutdown (SPX80G). Owns the control-flow state declared in spx80g.h,
// EXIT and Test_File.
#include "main/spx80g.h"

#include <cstdio>
#include <cstdlib>

char txttmp[256];
char Version[20] = "8.0.g";
char VersieRegel[40];
char Opstart[256];
char file_read[20];
char file_write[20];

int16_t InitKopl = 0;
int16_t InitSpec = 0;
int16_t SPEC = 0;
int16_t DisplayScroll = 1;
int16_t Key = 0;
int16_t Kopl = 0;
int16_t Specs_Changed = 0;
int16_t br_Detected = 0;
double Evt_time = 0;
double XEvt_time = 0;
int32_t Sstart = 0;
int32_t Send = 0;
int16_t Onthloc = 0;
int16_t SPXSPEC = 14;
int16_t Spoorvex_End = 0;

// The message, the booster and the host port's restore join as their modules land.
[[noreturn]] void EXIT() { std::exit(1); }

int16_t Test_File(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}
