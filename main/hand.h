// Hand controllers: game-port joysticks, four S88 push-buttons, the keyboard.
//
// Owns the table HAND (hands 1..16), the working record hand, the parsed database hand lines
// HA / HAcmd, the command codes Hmask / OldMask and the counters. Configure_Hand builds a hand
// from its definition; it is called by the database reader and the merge of the hand editor.
// The game port and the command codes join this module with the hand controllers' logic.
// Calls the locomotive table (L_Adres), ReadS88 (database), Add_S88special and EXIT.
#pragma once

#include "main/records.h"

// One parsed database hand line.
struct Hand_Def {
  int16_t number;
  int16_t type;
  int16_t address;
  int16_t last;  // the line's last number (the game port's maximum)
};

constexpr int HA_TEXT = 10;  // a hand line's contact or minimum text: at most 9 characters

extern Hand_Record HAND[HAND_SIZE];
extern Hand_Record hand;
extern Hand_Def HA[16];             // entry k for hand k + 1
extern char HAcmd[16][HA_TEXT];
extern int16_t Hmask[HAND_SIZE];    // command code of each hand in this pass
extern int16_t OldMask[HAND_SIZE];  // and in the previous pass
extern int16_t LastCmd;             // 3 or 14 while a game-port reverse / toggle may be undone
extern int16_t GameREG;             // game-port hands configured
extern int16_t S88hREG;             // S88 hands configured
extern int16_t Game_no;             // next joystick number
extern int16_t HandKey;             // set once hand 1 is configured
extern int16_t HAstop;              // the hand that switched the track off (0: none)
extern int16_t H_aantal;            // hand lines in the database

// Builds hand n (1..16) in the working record hand (cleared by the caller) and stores it.
// text: the contact (S88 types) or the minimum (game port); last: the maximum. Type 0 is the
// keyboard (stored as 99). Address 0 or an unsupported type is fatal.
void Configure_Hand(int16_t n, int16_t type, int16_t address, const char* text, int16_t last);

// The game-port hand controllers, once per main-loop pass: the number of a locomotive they
// changed, 99 for the quit code, or 0. (A seam until the hand controllers' logic is built: it
// changes nothing.)
int16_t Verwerk_Gamepoort_Hand();
