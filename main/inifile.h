// Ini file Spoorvex.ini and start-screen file spx-spec.tmp.
//
// Owns both formats, the readers and writers and the calibration request Calibrate. The ini
// file's first line holds the version and the settings that differ from the defaults, with the
// S88 calibration count (UL=), so the clock need not be measured at the next start; the
// start-screen file summarises the running configuration for the start screen and gives the
// track programs their booster port. Called by the start-up, the main loop, the keyboard and
// the turntable; calls ScanParameters and the DOS file layer. Saves replace a file in one step;
// a failed save is shown on the message line and leaves the old file.
#pragma once

#include <cstdint>

extern int16_t Calibrate;  // 1: the ini file came from another version: measure the S88 clock

// Reads Spoorvex.ini when it exists and applies its first line; one that exists but cannot be
// read is fatal (before anything could be saved over it).
void read_Init();

// Write the files; 0 when saved, -1 when the save failed (reported; the old file stays).
int16_t write_Init(const char* version);
int16_t write_SpecTmp();
