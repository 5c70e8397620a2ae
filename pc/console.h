// The console device: video memory as text and attributes, the screen dump, code page 437.
//
// Programs draw through conio.h; this is what tests, the inspection tool and the program
// runner see of it. Rendering (SPX_SCREEN): `terminal` draws video memory with ncursesw as
// Unicode in the terminal, at most one screenful every 20 ms of wall time, from the first
// console call on; `headless` draws nothing. Neither changes what programs read back.
//
// The screen dump (SPX_SCREEN_DUMP, written at exit, and by the script's `dump`): the 25 rows
// as UTF-8 text, then a line "-- background", 25 rows of one hex digit per cell (the high
// nibble of the attribute: 8-F blink), a line "-- foreground" and 25 rows of the low nibble.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Rows and cells of the screen as programs left them; rows and columns 1-based.
struct ScreenDump {
  std::string text[25];  // 80 code page 437 bytes per row
  std::string attr[25];  // 80 attribute bytes per row
};
ScreenDump screen_dump();
std::string screen_dump_format(const ScreenDump& d);
// Writes the dump file; false (and errno) when it cannot be written.
bool write_screen_dump(const std::string& path);

std::string screen_row(int row);          // 80 code page 437 bytes
uint8_t screen_char(int col, int row);
uint8_t screen_attr(int col, int row);

// Code page 437 glyphs as Unicode (0 shows as a blank, 255 as a no-break space).
char32_t cp437_to_unicode(uint8_t c);
// The code page 437 byte of a Unicode character, or -1 when it has none.
int unicode_to_cp437(char32_t u);
std::string cp437_to_utf8(const std::string& s);

// The terminal is handed over to a program started from this one and taken back afterwards
// (all drawn again). No-ops without a terminal.
void console_suspend();
void console_resume();

// The console's part of the devices: reset by devices_reset(), shut down at exit.
void console_reset();
void console_shutdown();
// Whether keys can come from the terminal (taking it first when it is wanted).
bool console_has_keyboard();

}  // namespace pc
