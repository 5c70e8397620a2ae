// Configuration: the parameter tokens and the settings they set, with the built-in defaults.
//
// Owns every setting below. One vocabulary of blank-separated tokens is read by ScanParameters
// from three places, in this order at start-up: the first line of the ini file (inifile), the
// database lines that are not records (database), and the command line (spx80g, "PAR " and
// the upper-cased arguments). The first word of each text is a label and is skipped.
//
// Calls: Zoek_Wissel (the turntable's accessory records of DR=), EXIT with the message of a
// bad token. The S88 clock rate ClockFreq and its default DefClockFreq belong to the S88
// module (tracksignal/spxs881.h); the turntable state DRAAI and DRAvolgorde to wissel.h; the
// database names file_read and file_write to spx80g.h; W_line and DR_line to screen.h.
#pragma once

#include <cstdint>

#include "tools/common/shared/spxshared.h"  // Read_Float, the value limits

#include "tracksignal/program.h"

// Built-in defaults.
constexpr float def_Marklin_Short = 1.0f;   // ms between the two copies of a short Motorola packet
constexpr float def_Marklin_Long = 2.0f;    // the same for Motorola locomotive packets
constexpr float def_KortAfsl = 0.15f;       // s a short circuit may last
constexpr float def_Wissel_delay = 0.2f;    // s a turnout coil stays energised
constexpr float def_Wissel_init = 0.0f;     // ms between turnout initialisations at track-on
constexpr int16_t def_S88_aantal = 31;
constexpr int16_t def_S88n_count = 0;
constexpr int16_t def_Comm_DLAB = 12;       // 9600 baud
constexpr int16_t def_Comm_LCR = 7;         // 8 data bits, 2 stop bits, no parity
constexpr uint16_t def_Comm_baud = 9600;
constexpr int16_t def_Exit = 1;
constexpr int16_t def_StopDirection = 0;
constexpr int16_t def_Prot = 1;             // Motorola
constexpr int16_t def_S88_clock = 10;       // kHz
constexpr int16_t DRAAI_MAX = 24;           // turntable tracks: addresses 229..240

// Settings (tokens in brackets).
// The settings the track signal library reads (MK, ML, SN, S88, 8N, F12, SFD, UL, SVX) are
// defined here and declared in tracksignal/program.h.
extern int16_t S88_aantal_2;    // SH=, or the secondary count after a text is applied
extern float KortAfsl;          // KO= (ms in the token): s before a short circuit switches off
extern float Wissel_delay;      // WD= (ms in the token): s a coil stays energised
extern float Wissel_init;       // WI=: ms between turnout initialisations; negative: none
extern int16_t com_B;           // CB=: booster COM port 1..4
extern int16_t com_I;           // CI=: host COM port 1..4
extern int16_t Comm_DLAB;       // BA=: host port divisor
extern int16_t Comm_LCR;        // 1STP / 2STP: host port line control
extern uint16_t Comm_baud;      // host port rate in baud
extern int16_t Exit;            // EX / NE: a P50X power-off without power-on ends the program
extern int16_t Pauze;           // PA / NP: packets keep being written while the booster is off
extern int16_t StopDirection;   // SR / NS: a direction change also stops the locomotive
extern int16_t Prot;            // MO 1 / DC 0: protocol of new turnouts and the example loco
extern int16_t RKraan;          // RM= / RD=: crane address, negative for DCC; 0 none
extern int16_t RKraanRefresh;   // RM=a:r: the crane is refreshed every r rounds
extern int16_t DEBUG;           // DEBUG / NODEB
extern int16_t S88_clock;       // CAL=n: the S88 clock in kHz; a bare CAL sets 0

// Copies the defaults that the program sets before its main routine.
void Init_Defaults();

// Applies the tokens of text (its first word is a label). A token that matches no key or has
// a bad or out-of-range value is fatal: " >>token<< onbekende / verkeerde parameter". An S88
// token whose two chains hold more than S88_MODULES_ALL modules has its secondary count cut
// to fit and says so in Config_Notice, for the message line once the screen is up.
void ScanParameters(char* text);
extern char Config_Notice[80];  // "" when there is nothing to say

// The decimal integer after the third character of a token (KO=150 gives 150). The float
// reader Read_Float, the integer scanner and the limits of the values are shared with the
// configuration editor (tools/common/shared/spxshared.h).
int16_t Read_Integer(const char* token);
