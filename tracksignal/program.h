// The program side of the track signal library: what the program that links it provides.
//
// The library runs inside a program (the main program, a companion that drives the track, a
// test) and stands on the virtual PC alone. Every name below is defined once by the linking
// program, which chooses the values and the behaviour; the main program defines each in the
// module named in brackets. The library reads these names and writes only where a line says.
// Where a routine of the library must behave otherwise in another program, it stays one
// routine and the program's choice is one more name here, not a second copy of the routine.
#pragma once

#include <cstdint>

#include "tracksignal/records.h"

// The form of the routines that a companion program runs otherwise than the main program:
// the booster's modem-control values (B_online, B_offline, PRG_on), the idle packet
// (DCC_Idle), the tools' byte builders and slot filling (calc_7bit_address_byte,
// calc_baseline_speed_byte, calc_function_group_one_byte, putting_all), the accessory packet
// (NMRA_Accessory) and the S88 clock and its start (ClockS88, S88_Init, PRT, prtword). Each
// routine's header says what its forms do. The program sets it once at its start, before it
// drives anything (the main program: spx80g; the companions: Tool_Start of tools/common).
constexpr int16_t FORM_MAIN = 0;    // the main program and the decoder test programs
constexpr int16_t FORM_TOOL = 1;    // the DCC programming tools (SPX-PROG, -POM, -UITL, -ACK)
constexpr int16_t FORM_EDITOR = 2;  // the editors built with them: their idle drives nothing
extern int16_t Program_Form;

// The fatal exit: shows txttmp, leaves the booster off and ends the program with exit code 1
// (spx80g). The library writes its message into txttmp and calls EXIT.
extern char txttmp[256];
[[noreturn]] void EXIT();

// The working records: the packet builders read them and fill loc's send slots and its pair of
// 27-step speeds (loc, wissel).
extern Loc_Record loc;
extern Wis_Record wis;

// Settings (config), by their tokens.
extern float Marklin_Short;     // MK: ms between the two copies of an accessory-rate packet
extern float Marklin_Long;      // ML: ms between the two copies of a Motorola loco packet
extern int16_t SFD;             // SFD+ 1 / SFD- 0: fifth trit of a signal-decoder packet
extern int16_t S88_aantal_1;    // SN= / S88=n: modules on the primary S88 chain
extern int16_t S88_aantal_sec;  // S88=n:m: modules on the secondary chain
extern int16_t S88n_count;      // 8N= / N8N: S88 debounce count
extern int32_t delayC;          // UL=: S88 calibration count; 0 = calibrate at start-up
extern int16_t S88debug;        // F12 / NF1: the S88 display is on (status text left empty)
extern int16_t SVX;             // SVX / SPX...: "/SVX" heads the status text, track off

// Host state shown in the status text, and the host's event bits.
extern int16_t IB_prot;         // host protocol: 0 none, 1 P50, 2 mixed P50/P50X, 3 P50X (p50)
extern int16_t Best_Type;       // host program: 1 Koploper, 2 Railroad & Co., 3 iTrain (p50x)
extern int16_t S88readFLG;      // 1 once a P50X host reads sensor events (p50x)
extern double XEvt_time;        // seconds since the last P50X binary command (spx80g)
extern char Interr_TXT[40];     // the host port's settings, "9600b/8bt/2stb/np..." (interr)
extern int16_t XEvent;          // P50X event bits; the S88 scan sets 04h, sensor events (p50x)

// Program state shown in the status text.
extern char Version[20];        // the version text (spx80g)
extern int16_t InitBaan;        // 1 once the layout has been initialised (refresh)
extern int16_t Kortsl;          // non-zero during a short circuit (refresh)

// A framed window of rows interior rows and width columns, centred, from screen row top; it
// becomes the console window. The iTrain offline text is written in it (the main program
// links it from tools/common/shared, which the companions share).
void MenuWindow(int16_t top, int16_t rows, int16_t width, int16_t textcolor, int16_t background,
                const char* title);
