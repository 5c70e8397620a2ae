// What the three Tams programmers (SPX-LDW1..3) share: the exchange file they are started
// with, the decoder settings files .TA1/.TA2/.TA3, the warning screen's common lines, the
// entry into the decoder's programming mode, the address information with its conflict box,
// and the end with the settings file and the change record for the main program.
#pragma once

#include <cstdint>

constexpr int TAMS_WAARDEN = 22;  // the first family's record; the others use 13 and 4

// Run state of a Tams programmer.
extern int16_t Waarden[TAMS_WAARDEN];  // the settings record; value 0 is the address
extern int16_t Db_Adres;      // the locomotive's address in the database; 78 without file
extern int16_t Nieuw_Adres;   // the address entered in this run, 0 until then
extern int16_t Xch_Gelezen;   // the exchange file was read
extern int16_t Inst_Gelezen;  // the settings file was read
extern int16_t Conflict;      // the conflict box was drawn
extern char Basisnaam[9];     // the settings file's base name from the exchange file

// The number of values in the family's settings file (22, 13, 4).
int Tams_Aantal();
// The family's settings file name ("<base>.TA1" ..) into out (13 characters).
void Tams_Bestand(char* out);

// The start of a Tams programmer of family 1..3: the screen cleared, the booster port chosen,
// the exchange file and the settings file read (Tams_Lees), the message line cleared.
void Tams_Start(int16_t familie);
// Reads spx-ldw<Familie>.tmp and, when that was read, the settings file (Waarden cleared
// first; values missing keep 0).
void Tams_Lees();
// Writes the settings file: "%d " per value, a value 0 as 1 (the first family's address
// excepted), no line end. 0 when written, -1 when it could not be (also when a file of that
// name exists but could not be read: it is not saved over).
int16_t Tams_Schrijf();

// The warning screen: the window (yellow on red) with the warning of rows 3 to 5 that every
// other Tams decoder on the track is programmed too, and with ovaal the advice of rows 7 and
// 8 to program on a separate oval, as the locomotive must run freely.
void Tams_Waarschuwing(int16_t top, int16_t rows, int16_t ovaal);
// The warning screen's closing lines: the note on an earlier programming (four lines from
// row prev_row when the settings file was read), the Enter line at (16, enter_row) and the
// booster line at (5, booster_row); then the booster port is opened (and left off) and a key
// is read. 1 for Enter, else 0.
int16_t Tams_Waarschuwing_Einde(int16_t prev_row, int16_t enter_row, int16_t booster_row);

// The programming window and the entry into the programming mode: calibration, the booster
// (prg: the programming track, else the whole layout), 49 old-format direction changes at 78
// in the 1000 Hz tone, the box, then the new format at 78; then the address information and,
// for a stored address other than the database's, the conflict box.
void Tams_Programmeermode(int16_t top, int16_t rows, const char* titel, int16_t prg,
                          const char* box1, const char* box2);

// The address field's first text: the stored address when the settings file was read, else
// the database address when the exchange file was read, else empty. buf: 12 characters.
void Tams_Adres_Tekst(char* buf);
// The address field at (x, y), starting with Tams_Adres_Tekst, until an address 1..80 is
// entered into P_adr (Esc counts as invalid): after each edit after_edit (when given), then
// " error " at (ex, y) for an entry outside 1..80, which is blanked again once one is taken.
void Tams_Vraag_Adres(int16_t x, int16_t y, int16_t ex, void (*after_edit)());

// The end after the leaving burst, with the whole screen as the window: the settings file and,
// for a new address, the change record "+ <database> MN <new> X " with its message and a wait
// of 1.5 s; a file that cannot be created is named on the screen instead. Then waiting keys
// are dropped.
void Tams_Einde();
// The programming mode left after the leaving burst: the booster off, the whole screen the
// window, the message line restored when restore is 1 (the second family leaves it), then
// Tams_Einde.
void Tams_Verlaten(int16_t restore);
