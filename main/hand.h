// Hand controllers: game-port joysticks, four S88 push-buttons, the keyboard.
//
// Owns the table HAND (hands 1..16), the working record hand, the parsed database hand lines
// HA / HAcmd, the command codes Hmask / OldMask / LastCmd, the game-port counts Gval / GvalO /
// Hbyte and the counters. Configure_Hand builds a hand from its definition (database reader,
// merge of the hand editor); the main loop calls Verwerk_Gamepoort_Hand once a pass; the S88
// hand controllers (s88reg) move their hand with SelectH.
// Calls the locomotive table (L_Adres, L_Nummer, L_Save), the locomotive operations
// (Update_LocEvent, Set_Functions), the refresh (Multi_Protocoll, H_Wacht, AAN, UIT, Nu), the
// turnout initialisation, the screen (LocInfo), ReadS88, Add_S88special, EXIT and the game
// port at 201h through dos.h.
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
// keyboard (stored as 99). Address 0, an address that no locomotive has (types other than the
// keyboard) or an unsupported type is fatal.
void Configure_Hand(int16_t n, int16_t type, int16_t address, const char* text, int16_t last);

// The game port: 999 reads per measurement; axis counts (the read at which an axis bit fell,
// 0 when it did not) of axes 0..3, the counts kept while a button is held, and the scaled
// speed last taken per joystick (1, 2).
constexpr int16_t maxcount = 999;
constexpr uint16_t GAME_PORT = 0x201;
extern int16_t Gval[4];
extern int16_t GvalO[4];
extern float Hbyte[3];

// Measures the game port for joystick j (1: axis 0, buttons 4-5; 2: axis 1, buttons 6-7; axis
// 3 is the track switch) with min and max of the working record hand, and returns the
// command code: 12 track switch, 3 reverse, 14 function, 9 next / 5 previous locomotive, 15
// step the function key, 0 none (two buttons OR their codes).
int16_t Game_Poort(int16_t j);

// The game-port hand controllers, once per main-loop pass: axis to speed step with
// hysteresis, buttons to commands. Empty slots, other types and hands whose locomotive is
// missing are passed over. Returns the record number of the last locomotive whose speed step
// changed, or 0.
int16_t Verwerk_Gamepoort_Hand();

// Carries out the command code Hmask[n] of game-port hand n on the locomotive in loc.
void VerwerkContacten(int16_t n);

// Moves hand n from the locomotive with the given address to another by screen line: key -80
// next, -72 previous, -77 half a screen on, -75 half a screen back. A missing locomotive:
// nothing.
void SelectH(int16_t n, int16_t address, int16_t key);

// Track on from a hand controller (game-port switch, S88 buttons 1 + 2); the first switch-on
// of the run initialises the turnouts, as from the keyboard.
void Hand_Power_On();

// Speed steps a hand drives a locomotive of decoder type code `type` in: 27 for M5, 28 for N1
// and N3, else 14.
int16_t Hand_Steps(const char* type);
