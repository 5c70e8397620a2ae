// Layout database (spoorvex.dbf or the DBF= name): turntable, hand controllers, locomotives,
// turnouts and signals, contact-set turnouts; other lines carry parameter tokens.
//
// Owns the file format, Read_File (three passes at start-up), Save_File, the counts lm and wm,
// the parameter and crane lines of a hand-edited file (written back unchanged), and the S88
// contact text (PrtS88, ReadS88: "module.contact", 1.07 is contact 7 of module 1).
// Called by the start-up, the track switch-off and the merges. Calls ScanParameters,
// Zoek_Wissel, Configure_Hand, Add_S88special, the locomotive table, the screen (LocPos,
// Display_Wissel, RestoreScreen), the message line and the DOS file layer.
#pragma once

#include <cstdint>

constexpr int DB_LINE = 120;  // a database line holds at most 119 characters
constexpr int DB_KEPT = 64;   // parameter and crane lines kept for the next save

extern int16_t lm;  // locomotive lines in the file read
extern int16_t wm;  // turnout lines in the file read
extern int16_t Save_Failed;        // 1 while the last save of the database failed
extern char Save_Failed_TXT[256];  // its message

// Loads the database (a missing file leaves the tables empty). A file that exists but cannot
// be read, bad or out-of-range values and table overflows are fatal.
void Read_File(const char* name, const char* version);

// Writes the whole database under name. 0 when saved; -1 when the save failed (shown on the
// message line; the previous file stays). redraw 1 (from the track switch-off): the track is
// switched off first if on, each active locomotive on screen shows its type code in light red
// as it is saved and the turnout cells are redrawn (not in DEBUG). Leaves Actloc in loc.
int16_t Save_File(const char* name, int16_t redraw);

// The layout as it stands counts as saved (the start-up, when the tables are complete).
void Database_Saved();
// 1 when the file Save_File would write differs from the last one saved (or from the layout
// the start-up left); 0 before the start-up marked one.
int16_t Database_Changed();

// Contact n (>= 1) as "module.contact" after prefix. mode 'f': into the file being saved,
// returns ""; 'c': on the console followed by a blank, returns ""; otherwise returns the text.
// n < 1: "" and nothing written.
const char* PrtS88(int16_t n, const char* prefix, char mode);

// The contact number of a text "m.cc" (or a plain number). Both forms are the exchange
// files' (tools/common/shared/exchange.h: S88_Text, S88_Number).
int16_t ReadS88(const char* text);
