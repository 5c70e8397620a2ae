// Merges of the change lists that the companion programs leave (MERGE): locomotives
// (chd-locs.tmp), hand controllers (newhand.tmp), turnouts (newwis.tmp) and S88 specials
// (news88s.tmp).
//
// Called by the companion keys (companions.cpp) after a run. Every line is checked against the
// tables before it changes anything: a line that cannot be applied (an unknown address, a full
// table, a hand that the hand module would find fatal, a 65th S88 special) is skipped and the
// rest is merged; the last skipped line is kept for Merge_Show_Refused, which the key calls
// when its last redraw is done.
#pragma once

#include <cstdint>

// Merges chd-locs.tmp into the locomotive table: 1 when a change list was merged, 0 when there
// was none (the start screen is then due at the next idle pass).
int16_t Change_Locs();

// Marks locomotive lines a and b (record numbers, b = 0 for none) with the result code of one
// change line (0 deleted, 1 changed, 2 second decoder removed, 3 changed, 4 and 5 inserted).
void CHD_msg(int16_t code, int16_t a, int16_t b);

// The hand-controller merge of newhand.tmp; saves the database.
void Merge_NewHand();
// The turnout merge of newwis.tmp; saves the database.
void Merge_NewWis();
// The S88-special merge of news88s.tmp, reported line by line in a window; saves the database.
void Merge_NewS88s();

// The message of a line skipped by a reader or a merge, kept for the end of the merge.
void Merge_Refused(const char* text);
// Shows the last skipped line on the message line (with the error tone), if any.
void Merge_Show_Refused();
