// The ncursesw terminal behind the console: the only part of pc/ that includes curses (its
// macros, getch and clear among them, must not meet conio.h). Internal to pc/.
#pragma once

#include <cstdint>

namespace pc {

// Takes the terminal (UTF-8 locale, colours, keypad, short escape time-out). False when
// standard input/output is no terminal that curses can drive.
bool terminal_open();
// Gives the terminal back; with print_screen the last screen is written to the normal
// screen as plain text, as a DOS program leaves its screen behind.
void terminal_close(bool print_screen);
bool terminal_is_open();

// Draws the cells that differ from what the terminal shows (all of them with full).
void terminal_draw(const uint16_t* video, int cursor_x, int cursor_y, int cursor_type, bool full);

// One key from the terminal as a BIOS key (ASCII, scan code); false when none is waiting.
bool terminal_key(uint8_t* ascii, uint8_t* scan);

void terminal_bell();

// Hand-over to a child program, and back.
void terminal_suspend();
void terminal_resume();

}  // namespace pc
