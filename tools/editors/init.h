// SPX-INIT, the configuration editor: what its two modules share.
//
// init_ini.cpp owns the settings in their three sets (def_ constants, init_ as loaded, the
// current values), the kept tokens and the ini file's reader and writer. init_edit.cpp owns the
// screen, the key loop and the three input fields. The program's main() is Init_Main().
//
// The names are those of the main program's settings, so they live in a namespace of their
// own: a test program links this editor beside the main program's shared code.
#pragma once

#include <cstdint>
#include <string>

namespace spxinit {

// Built-in defaults; they equal the main program's.
constexpr int16_t def_ClockFreq = 10;  // kHz
constexpr int16_t def_Exit = 1;
constexpr int16_t def_Prot = 1;  // Motorola
constexpr int16_t def_StopDirection = 0;
constexpr int16_t def_DEBUG = 0;
constexpr int16_t def_S88debug = 0;
constexpr int16_t def_SVX = 0;
constexpr int16_t def_SFD = 1;
constexpr int16_t def_S88_aantal_1 = 31;
constexpr int16_t def_S88_aantal_2 = 0;
constexpr int16_t def_S88_n = 0;
constexpr int16_t def_com_B = 1;
constexpr int16_t def_com_I = 2;
constexpr float def_Marklin_Short = 1.0f;  // ms
constexpr float def_Marklin_Long = 2.0f;   // ms
constexpr float def_Wissel_delay = 0.2f;   // s
constexpr float def_Wissel_init = 0.0f;
constexpr float def_KortAfsl = 0.15f;  // s
constexpr char def_file_DBF[] = "spoorvex.dbf";

constexpr int DBF_SIZE = 20;      // a database name of up to 19 characters
constexpr int VERSION_SIZE = 20;  // the first token, label included, holds at most 19

// Current values.
extern int16_t ClockFreq, Exit, Prot, StopDirection, DEBUG, S88debug, SVX, SFD;
extern int16_t S88_aantal_1, S88_aantal_2, S88_n, com_B, com_I;
extern float Marklin_Short, Marklin_Long, Wissel_delay, Wissel_init, KortAfsl;
extern char file_DBF[DBF_SIZE];
extern int16_t Pauze, GameP;
extern int32_t delayC;
extern char Version[VERSION_SIZE];

// Values as loaded.
extern int16_t init_ClockFreq, init_Exit, init_Prot, init_StopDirection, init_S88debug, init_SFD;
extern int16_t init_S88_aantal_1, init_S88_aantal_2, init_S88_n, init_com_B, init_com_I;
extern float init_Marklin_Short, init_Marklin_Long, init_Wissel_delay, init_KortAfsl;
extern char init_DBF[DBF_SIZE];

// 1 when the loaded first line set the clock with CAL=n: its Cal= token is written again.
extern int16_t Cal_Token;
// The tokens of the loaded line that the editor does not read, upper-cased, each followed by
// a blank, in their order.
extern std::string Kept_Tokens;

// The start-up routine: every current value from its default, nothing kept, nothing loaded.
void Init_Defaults();

// Applies the first line of the ini file (upper-cased; its first word is the version label).
void ScanParameters(std::string line);

// The integer behind the '=' of token; 1 when one is there and fits 16 bits (*end after it),
// else 0 and *value unchanged.
int16_t Read_Integer(const char* token, int16_t* value, const char** end = nullptr);

// Reads Spoorvex.ini; 0 when it cannot be opened.
int16_t read_Ini();

// Milliseconds of a time held in seconds, rounded.
int16_t To_Ms(float seconds);

// Writes the ini file (spoorvex.in when the loaded one held DEBUG), then the marker
// spx-init.tmp. 0 when both were written; -1 with the reason in Write_Error otherwise.
int16_t write_Init(const char* version);
extern char Write_Error[160];

// The whole program: screen, ini file, key loop; SAVE or Esc ends it. Returns the exit code.
int Init_Main();

}  // namespace spxinit
