// spxdcc: what the five DCC programs (SPX-PROG, SPX-UITL, SPX-CVS, SPX-ACK, SPX-POM) share
// beyond the tools' base (tools/common/spxtools.h): the locomotive's CV table, the texts that
// several of them show in the same words, and their end.
//
// Stands on spxtools and spxshared (the CV file module, cvfile.h).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tools/common/spxtools.h"

// The CV table of the selected locomotive: CV 1..1024, -1 where no value is known. It holds
// only values loaded from the CV file, read back from the decoder or programmed.
extern int16_t CVs[CV_TABLE];

// Text at window column x, row y in the colour (the background as it is).
void Put_Text(int x, int y, int color, const char* text);
// Lines from window row y down, one a row, at column x; returns the row after the last.
int Put_Lines(int x, int y, int color, std::initializer_list<const char*> lines);

// Whether key k is the letter capital in either case.
bool Is_Key(int16_t k, char capital);

// The booster port's COM number, '1' .. '4', from com_Booster.
char Com_Digit();

// At the cursor: "DCC signaal volgens " + "19k2" (Bplus) or "16k4" + " <word> op COM<n>".
void Signal_Line(const char* word);

// The selected locomotive and its CV file as the programs introduce them, in window
// coordinates: on row 3 "    In Spoorvex geselecteerd" (yellow, column 15) and naam (blue,
// column 45); when the CV file exists, on row 4 "  CV's opgeslagen in bestand" and its name,
// on rows 6 and 7 from column col that programmed values are added to it; else on rows 5 to 7
// from column col that they will be kept in it.
void Cv_File_Intro(int16_t col);

// Writes CV_file from CVs and says so in a yellow-on-blue box (screen columns 12..66, rows 16
// to 18): " CV-waarden zijn in '<file>' opgeslagen." or, when the file could not be written (the
// old one then stays whole), that they were not. The menu window is current again afterwards.
// Returns 0 when written, -1 when not.
int16_t Save_Cv_Box();

// The end of a DCC program: the keys still waiting are read and dropped, then the program ends
// with exit code 0 through the tools' shutdown (the booster off).
[[noreturn]] void Dcc_End();
