// Companion programs: starting them (DOS_command), the companion keys with the track off with
// the exchange files they write, and the deletion of the exchange files at the end; the
// merges of the change lists are merge.h's.
//
// Called by the start-up and the quit question (the start screen), the idle keyboard pass
// (the start screen again) and the track-off keys of Keyboard. Uses the runner of the virtual
// PC (pc/runner.h) in place of the command interpreter and the exchange-file writers and
// readers of spxshared (tools/common/shared/exchange.h).
#pragma once

#include <cstdint>

// Runs a program or a deletion: 1 when it ran, 0 when it did not. A program that does not
// exist is not started and nothing is shown; a start failure is shown on the message line.
// After a program the booster is off and the booster port has the main program's frame.
int16_t DOS_command(const char* cmd);

// The start screen: runs SPX-SPEC and sets SPEC and DisplayScroll by the outcome.
void Run_StartScreen();

// A companion key with the track off (a c e ? h i l o p s t u w). Returns 1 when the key set
// StopTijd itself (the start screen is then due at its own time), else 0.
int16_t Companion_Key(int16_t key);

// At the end, unless DEBUG: deletes the exchange files that exist (the start screen's file
// and the ini editor's marker stay).
void Delete_Exchange_Files();
