// Start-up, main loop and shutdown of the main program (SPX80G).
//
// Owns the program state of the control flow (version, start-up text, database names, the
// loop's flags and times) and the fatal exit EXIT; the file test Test_File is shared with the
// companions (spxshared). The program's entry (main/spoorvex_main.cpp) calls Spoorvex_Main;
// everything else is called from here.
#pragma once

#include <cstdint>

#include "tools/common/shared/spxshared.h"  // Test_File
#include "tracksignal/program.h"

// Defined here, declared in tracksignal/program.h: txttmp (the shared message text), Version,
// XEvt_time (seconds since Evt_time) and the fatal exit EXIT, which shows txttmp, switches the
// booster off, restores the host port once opened and ends with exit code 1.
extern char VersieRegel[40];  // "versie ", the version padded and cut to 17, "dd:", Datum
extern char Opstart[256]; // "PAR " and the command-line arguments, for ScanParameters
extern char file_read[20];   // database file name read
extern char file_write[20];  // database file name written

extern int16_t InitKopl;       // 1: the loop polls only the host (unidentified host, line event)
extern int16_t InitSpec;       // 1: the idle start screen is due / covers the main screen
extern int16_t SPEC;           // 1: the start-screen program's output is on the display
extern int16_t DisplayScroll;  // 1: scroll hints to be drawn at the next idle pass
extern int16_t Key;            // the last key handed to the loop
extern int16_t Kopl;           // 1 after a local locomotive change, 0 after a host change
extern int16_t Specs_Changed;  // the configuration changed: rewrite the start-screen and ini files
extern int16_t br_Detected;    // loop passes counted since a line break on the host port
extern double Evt_time;        // time of the last P50X binary command, seconds (0: none)
extern int32_t Sstart;         // S88 statistics: clock ticks at the start of the count
extern int32_t Send;
extern int16_t Onthloc;        // the locomotive selected when the quit question was asked
extern int16_t SPXSPEC;        // screen row of the start screen's status texts
extern int16_t Spoorvex_End;   // the main loop ends when set (never on a key code)

// How the program ends, for its shutdown: a quit (also a host's end, a script's stop, the end
// of input or a signal), a fatal error, or an end that did its own shutdown first.
constexpr int16_t END_QUIT = 0;
constexpr int16_t END_FATAL = 1;
constexpr int16_t END_DONE = 2;
extern int16_t End_Kind;

// EXIT for a message that its caller has already put at its own place and in its own
// colours (the bad parameter, too many locomotives): no message line, no error beep.
[[noreturn]] void EXIT_Shown();

// The program: start-up, main loop, shutdown; ends the process (exit code 0 on a normal end,
// 1 when the last save of the database failed).
[[noreturn]] void Spoorvex_Main(int argc, char** argv);
