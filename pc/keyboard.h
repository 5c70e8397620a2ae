// The keyboard: the BIOS key buffer of (ASCII, scan code) pairs, filled from the terminal and
// from the input script, read by getch() and kbhit() (conio.h).
//
// The buffer holds 15 keys from the terminal, as the BIOS buffer does (more are dropped);
// keys of the script always fit. When no key can come any more (no terminal keyboard, and the
// script exhausted or absent), a getch() ends the program with a message and exit code 3
// instead of waiting for ever; so does, in free pacing after a script ran out, a program that
// polls kbhit() for 60 s of virtual time without a key.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace pc {

constexpr int kKeyBufferKeys = 15;
constexpr Time kScriptIdleLimit = 60 * kNsPerS;
constexpr int kNoInputExit = 3;

struct BiosKey {
  uint8_t ascii;  // 0 for an extended key
  uint8_t scan;
};

// A key as the script names it: one character (UTF-8, code page 437 where it has one) or
// Enter Esc Space Backspace Tab F1..F12 S-F1..S-F10 Up Down Left Right Home End PgUp PgDn
// Ins Del C-Del (Ctrl-Del). False for anything else.
bool key_by_name(const std::string& name, BiosKey* key);
// The scan code of an ASCII key on a US keyboard (0 when it has none).
uint8_t scan_of_ascii(uint8_t ascii);

// The characters after an Esc from the terminal, for the sequences that terminfo may lack:
// SS3 and CSI forms of keypad 5, the cursor keys, Home, End, Ins, Del, Ctrl-Del, PgUp, PgDn and
// F1-F12 (keypad 5 under tmux is Esc O u). `incomplete`: a sequence has begun and wants more
// characters; `lone`: the Esc is a key of its own and the characters are not part of it;
// `known`: the sequence is the key; `unknown`: a whole sequence of no key, to be dropped.
enum class Escape { incomplete, lone, known, unknown };
Escape decode_escape(const int* rest, int n, BiosKey* key);

// Puts a key into the buffer as typed (tests, script).
void key_push(BiosKey key);
int keys_waiting();

void keyboard_reset();

}  // namespace pc
