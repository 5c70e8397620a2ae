// The terminal renderer and key decoder on ncursesw. The one file of pc/ with curses in it.
//
// Video cells become wide characters (code page 437 as Unicode) with a colour pair for the
// attribute: 16 foregrounds, 8 backgrounds, and background 15 (bit 7 over a light grey
// background) as bright white; bit 7 over any other background is blink. On a terminal with
// fewer than 16 colours the bright foregrounds are bold, dark grey is dim light grey (or bold
// black where the terminal cannot dim), and background 15 stays light grey.
// Terminal escape sequences become BIOS keys (ASCII, scan code).
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/terminal.h"

namespace pc {

namespace {

constexpr int kCols = kScreenCols;
constexpr int kRows = kScreenRows;
constexpr int kEscapeDelayMs = 25;

// DOS colour number to curses colour
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

SCREEN* g_screen = nullptr;
bool g_open = false;
bool g_colours16 = false;
bool g_colours = false;
bool g_dim = false;
uint16_t g_shown[kRows * kCols];
// Pair numbers: 16 colours: background slot (0-7, 8 = bright white) * 16 + foreground + 1;
// 8 colours: background * 8 + foreground, but pair 0 is the terminal's own white on black,
// which light grey on black takes, so black on black has that pair's place (7).
short pair8(int bg, int fg) {
  if (bg == 0 && fg == 7) return 0;
  if (bg == 0 && fg == 0) return 7;
  return static_cast<short>(bg * 8 + fg);
}

void init_pairs() {
  g_colours = has_colors();
  // ncv: the attributes the terminal cannot show together with colours (16: dim)
  int ncv = tigetnum("ncv");
  g_dim = (termattrs() & A_DIM) != 0 && (!g_colours || ncv < 0 || (ncv & 16) == 0);
  if (!g_colours) return;
  start_color();
  g_colours16 = COLORS >= 16 && COLOR_PAIRS >= 9 * 16 + 1;
  if (g_colours16) {
    for (int b = 0; b < 9; ++b)
      for (int f = 0; f < 16; ++f) {
        short fg = static_cast<short>(kCursesColour[f & 7] + (f >= 8 ? 8 : 0));
        short bg = b == 8 ? static_cast<short>(COLOR_WHITE + 8) : kCursesColour[b];
        init_pair(static_cast<short>(b * 16 + f + 1), fg, bg);
      }
  } else {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int b = 0; b < 8; ++b)
      for (int f = 0; f < 8; ++f) {
        short pair = pair8(b, f);
        if (pair > 0 && pair < COLOR_PAIRS) init_pair(pair, kCursesColour[f], kCursesColour[b]);
      }
  }
}

void set_cell(int x, int y, uint16_t v) {
  uint8_t ch = static_cast<uint8_t>(v & 0xFF);
  uint8_t a = static_cast<uint8_t>(v >> 8);
  int fg = a & 0x0F;
  int bg = (a >> 4) & 0x07;
  bool bit7 = (a & 0x80) != 0;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool bright_bg = bit7 && bg == 7;
  if (bit7 && !bright_bg) attrs |= A_BLINK;
  if (g_colours16) {
    pair = static_cast<short>((bright_bg ? 8 : bg) * 16 + fg + 1);
  } else if (g_colours) {
    // Bright colours are bold. Dark grey is dim light grey where the terminal can dim (bold
    // black is invisible on some), else bold black, which such terminals show brighter.
    int f = fg & 7;
    if (fg == 8 && bg != 7 && g_dim) {
      f = 7;
      attrs |= A_DIM;
    } else if (fg >= 8) {
      attrs |= A_BOLD;
    }
    pair = pair8(bg, f);
    if (pair >= COLOR_PAIRS) pair = 0;
  } else if (fg == 8 && g_dim) {
    attrs |= A_DIM;
  } else if (fg >= 8) {
    attrs |= A_BOLD;
  }
  wchar_t w[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), 0};
  cchar_t cc;
  setcchar(&cc, w, attrs, pair, nullptr);
  mvadd_wch(y, x, &cc);
}

bool map_function_key(int k, uint8_t* ascii, uint8_t* scan) {
  *ascii = 0;
  if (k >= KEY_F(1) && k <= KEY_F(10)) {
    *scan = static_cast<uint8_t>(59 + (k - KEY_F(1)));
    return true;
  }
  if (k >= KEY_F(13) && k <= KEY_F(22)) {  // Shift-F1..Shift-F10
    *scan = static_cast<uint8_t>(84 + (k - KEY_F(13)));
    return true;
  }
  switch (k) {
    case KEY_F(11): *scan = 133; return true;
    case KEY_F(12): *scan = 134; return true;
    case KEY_HOME: *scan = 71; return true;
    case KEY_UP: *scan = 72; return true;
    case KEY_PPAGE: *scan = 73; return true;
    case KEY_LEFT: *scan = 75; return true;
    case KEY_B2: *scan = 76; return true;
    case KEY_RIGHT: *scan = 77; return true;
    case KEY_END: *scan = 79; return true;
    case KEY_DOWN: *scan = 80; return true;
    case KEY_NPAGE: *scan = 81; return true;
    case KEY_IC: *scan = 82; return true;
    case KEY_DC: *scan = 83; return true;
    case KEY_BTAB: *scan = 15; return true;
    case KEY_ENTER: *ascii = 13; *scan = 28; return true;
    case KEY_BACKSPACE: *ascii = 8; *scan = 14; return true;
    default: break;
  }
  // Ctrl-Del has no code of its own in curses, only terminfo's extended name
  const char* name = keyname(k);
  if (name && std::strcmp(name, "kDC5") == 0) {
    *scan = 147;
    return true;
  }
  return false;
}

// A terminal smaller than the screen would hide its last rows (the message line, the number
// entry) without a word: it shows only what is wrong until it is large enough.
bool g_too_small = false;
int g_small_lines = 0, g_small_cols = 0;

bool say_too_small() {
  if (LINES >= kRows && COLS >= kCols) return false;
  if (g_too_small && LINES == g_small_lines && COLS == g_small_cols) return true;
  g_too_small = true;
  g_small_lines = LINES;
  g_small_cols = COLS;
  char text[160];
  std::snprintf(text, sizeof text,
                "The terminal is %dx%d; Spoorvex needs 80x25: make it larger to see the screen.",
                COLS, LINES);
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, text);  // wrapped by curses where the terminal is narrower
  curs_set(0);
  refresh();
  return true;
}

// What was read after an Esc and is not part of its sequence, for the next key.
struct Input {
  int r;
  wint_t wch;
};
std::deque<Input> g_pushed_back;

int next_input(wint_t* wch) {
  if (!g_pushed_back.empty()) {
    Input in = g_pushed_back.front();
    g_pushed_back.pop_front();
    *wch = in.wch;
    return in.r;
  }
  return wget_wch(stdscr, wch);
}

// An Esc that curses did not make a key of: the rest of a sequence that its terminfo entry
// lacks arrived with it. True with the key (the Esc key itself when nothing follows); false
// for a sequence of no key, which is dropped whole rather than taken as Esc and letters.
bool escape_sequence(BiosKey* key) {
  constexpr int kMax = 16;
  int rest[kMax];
  int n = 0;
  for (;;) {
    Escape e = decode_escape(rest, n, key);
    if (e == Escape::known) return true;
    if (e == Escape::unknown) return false;
    if (e == Escape::lone) {
      for (int i = n - 1; i >= 0; --i)
        g_pushed_back.push_front(Input{OK, static_cast<wint_t>(rest[i])});
      *key = BiosKey{27, 1};
      return true;
    }
    wint_t wch = 0;
    int r = n < kMax ? next_input(&wch) : ERR;
    if (r == ERR) {
      *key = BiosKey{27, 1};
      return n == 0;  // a lone Esc, or a sequence cut short
    }
    if (r == KEY_CODE_YES) {  // a key of its own follows the Esc
      g_pushed_back.push_front(Input{r, wch});
      if (n > 0) return false;
      *key = BiosKey{27, 1};
      return true;
    }
    rest[n++] = static_cast<int>(wch);
  }
}

void print_last_screen() {
  int last = -1;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      if ((g_shown[y * kCols + x] & 0xFF) != ' ' && (g_shown[y * kCols + x] & 0xFF) != 0) last = y;
  for (int y = 0; y <= last; ++y) {
    std::string row;
    for (int x = 0; x < kCols; ++x) row.push_back(static_cast<char>(g_shown[y * kCols + x] & 0xFF));
    std::string text = cp437_to_utf8(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%s\n", text.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

bool terminal_open() {
  if (g_open) return true;
  const char* term = std::getenv("TERM");
  if (!term || !*term || !isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) return false;
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  g_screen = newterm(nullptr, stdout, stdin);
  if (!g_screen) return false;
  set_term(g_screen);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  init_pairs();
  std::memset(g_shown, 0, sizeof g_shown);
  g_pushed_back.clear();
  g_open = true;
  return true;
}

void terminal_close(bool print_screen) {
  if (!g_open) return;
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  g_open = false;
  if (print_screen) print_last_screen();
}

bool terminal_is_open() { return g_open; }

void terminal_draw(const uint16_t* video, int cursor_x, int cursor_y, int cursor_type, bool full) {
  if (!g_open) return;
  if (say_too_small()) return;
  if (g_too_small) {  // large enough again: everything anew
    g_too_small = false;
    full = true;
    erase();
  }
  bool changed = full;
  const int rows = kRows, cols = kCols;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      uint16_t v = video[y * kCols + x];
      if (full || v != g_shown[y * kCols + x]) {
        set_cell(x, y, v);
        g_shown[y * kCols + x] = v;
        changed = true;
      }
    }
  static int shown_x = -1, shown_y = -1, shown_type = -1;
  if (cursor_x != shown_x || cursor_y != shown_y || cursor_type != shown_type) changed = true;
  if (!changed) return;
  shown_x = cursor_x;
  shown_y = cursor_y;
  shown_type = cursor_type;
  curs_set(cursor_type == 0 ? 0 : cursor_type == 1 ? 2 : 1);
  if (cursor_y >= 1 && cursor_y <= rows && cursor_x >= 1 && cursor_x <= cols) move(cursor_y - 1, cursor_x - 1);
  if (full) clearok(curscr, TRUE);
  refresh();
}

bool terminal_key(uint8_t* ascii, uint8_t* scan) {
  if (!g_open) return false;
  for (;;) {
    wint_t wch = 0;
    int r = next_input(&wch);
    if (r == ERR) return false;
    if (r == OK && wch == 27) {
      BiosKey key{27, 1};
      if (escape_sequence(&key)) {
        *ascii = key.ascii;
        *scan = key.scan;
        return true;
      }
      continue;  // a sequence of no key, dropped whole
    }
    if (r == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        std::memset(g_shown, 0xFF, sizeof g_shown);  // all drawn again at the next frame
        continue;
      }
      if (map_function_key(static_cast<int>(wch), ascii, scan)) return true;
      continue;  // a key the PC keyboard does not have
    }
    int c;
    if (wch == '\n' || wch == '\r') c = 13;
    else if (wch == 127) c = 8;
    else if (wch < 0x80) c = static_cast<int>(wch);
    else c = unicode_to_cp437(static_cast<char32_t>(wch));
    if (c < 0) continue;
    *ascii = static_cast<uint8_t>(c);
    *scan = scan_of_ascii(*ascii);
    return true;
  }
}

void terminal_bell() {
  if (g_open) beep();
}

void terminal_suspend() {
  if (!g_open) return;
  def_prog_mode();
  endwin();
}

void terminal_resume() {
  if (!g_open) return;
  reset_prog_mode();
  std::memset(g_shown, 0xFF, sizeof g_shown);
}

}  // namespace pc
