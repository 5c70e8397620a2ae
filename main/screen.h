// Screen layout and the locomotive lines of the main screen (SCREEN).
//
// Owns the layout: how many locomotive lines there are and where they go (one or two columns
// of 40 characters, scrolled by Nwind), the rows of the turntable line, the turnout panel and
// the S88 debug rows, and the selected line last drawn. Init_Screen builds the hidden
// companion records of coupled second decoders, numbers the lines and computes the rows.
// Called by the start-up, the keyboard, the redraws, the host protocols and the merges; calls
// the locomotive and turnout tables (loc, wissel: Zoek_Wissel, Index_Wissels), the hand
// controllers' records (hand), the S88 words (spxs881), the message line (spxalg) and conio.
//
// The turnout cells and the turntable line are drawn by the turnout module at the places that
// WisPos and DraaiPos give.
#pragma once

#include <cstdint>

extern int16_t loc_Display_max;  // numbered locomotive lines
extern int16_t Lmax;             // a copy of it
extern int16_t wis_Display_max;  // turnout records with a panel cell
extern int16_t L_Screen;         // locomotive rows per column
extern int16_t KolH;             // number of the last line in the left column
extern int16_t Nwind;            // scroll offset of both columns (0 = top)
extern int16_t L_collum;         // column of the line last placed by LocPos: 1 or 41
extern int16_t W_line;           // first row of the turnout panel
extern int16_t DR_line;          // row of the turntable line (0: none)
extern int16_t WD_max;           // turnout panel rows (set by Index_Wissels)
extern int16_t DisSW;            // 1: turntable line and turnout panel shown; 0: all for locos
extern int16_t S88start;         // 0, or the row above the S88 debug rows while they show
extern uint16_t S88Display[32];  // the S88 module words last shown in the debug rows
extern int16_t LastActloc;       // the locomotive drawn as selected before

// Builds the companion records, numbers the lines, completes the signal-decoder groups,
// computes the layout and loads Actloc into the working record.
void Init_Screen();
// A signal-decoder output of address a completes its decoder's group of four: members of
// kind 0 (found or created) become kind 1, inactive, without cell (Group_Filler, wissel).
void Complete_Signal_Group(int16_t a);
// Loads record n into loc; when its line is visible puts the cursor at column L_collum +
// offset of its row and returns 1, else returns 0.
int16_t LocPos(int16_t n, int16_t offset);
// Draws record n's line (selected = 1: as the selected locomotive).
void Display_loc(int16_t n, int16_t selected);
// Stores loc, loads record n (n > 0), updates its function-group flags and redraws it;
// moves the selection mark when Actloc changed. Returns 0.
int16_t LocInfo(int16_t n);
// Prints the kind of hand controller h at the cursor (cut at the end of its 40 columns).
void Display_Hand(int16_t h);
// Rows in use.
int16_t Dregels();
// Draws the S88 debug rows and the S88 status text.
void DebugS88();
// The names of the locomotives above and below a scrolled list (idle keyboard pass, while
// DisplayScroll is set).
void Scroll_Hints();

// Puts the cursor at turnout panel cell k (1-based) and returns 1 when the cell may be drawn
// there, 0 when it is hidden by the S88 debug rows.
int16_t WisPos(int16_t k);
// Puts the cursor at column 26 of the turntable row and returns 1 when the line may be drawn
// (a turntable row above the S88 debug rows), else 0.
int16_t DraaiPos();
