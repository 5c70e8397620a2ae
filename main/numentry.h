// Number entry (turnouts and signals by number, a locomotive by address) and the turntable
// menu, with the track on.
//
// Owns N_action, N_act_old, waarde, n_waarde, wal, wsl. Called by Keyboard for the digits,
// l, t, Enter, Backspace, d and k, and for the entry's time-out on an idle pass.
#pragma once

#include <cstdint>

extern int16_t N_action;   // pending entry: 0 none, 1 turnout or signal number, 2 locomotive
extern int16_t N_act_old;
extern int16_t waarde;     // the number typed so far (0: nothing typed)
extern int16_t n_waarde;   // digits typed
extern int16_t wal;        // last turnout or signal switched by number (0: none)
extern int16_t wsl;        // the position last sent to wal

void Num_Select(int16_t n_action);  // l or t: select a locomotive by its address
void Num_Digit(int16_t d);          // a digit 0..9
void Num_Enter(int16_t key);        // Enter (13) or Backspace (8): carry the entry out
void Num_Timeout();                 // idle pass with the track on: 5 s without a key cancels
void Draaischijf_Menu(int16_t key); // d or k: the turntable menu
