// The console: conio on the video memory of the machine file, the screen dump, and the
// throttled hand-off of video memory to the terminal.
//
// The window, the colours and a pending wrap belong to the program (as the DOS compilers kept
// them in the program's data); cells and cursor belong to the machine.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/speaker.h"
#include "pc/terminal.h"

namespace pc {

namespace {

constexpr int kCols = kScreenCols;
constexpr int kRows = kScreenRows;
constexpr auto kFramePeriod = std::chrono::milliseconds(20);

struct Rect {
  int left, top, right, bottom;
};
constexpr Rect kFullScreen{1, 1, kCols, kRows};

struct ConioState {
  Rect win = kFullScreen;
  int fg = LIGHTGRAY;
  int bg = BLACK;      // 0-15; 8-15 set bit 7 of the cell
  bool blink = false;
  // The window's last cell was written: the wrap (and scroll) waits for the next character.
  // Valid only while the cursor is still where it was left.
  bool wrap_pending = false;
  int pending_x = 0, pending_y = 0;
};

ConioState g_conio;
bool g_terminal_wanted = false;
bool g_terminal_asked = false;  // SPX_SCREEN=terminal given, not only the default
bool g_screen_chosen = false;   // SPX_SCREEN given (a program of ours may have set it)
bool g_terminal_tried = false;
std::string g_dump_path;
unsigned g_entries = 0;
Time g_last_check = 0;
std::chrono::steady_clock::time_point g_last_frame;

uint8_t attribute() {
  uint8_t a = static_cast<uint8_t>((g_conio.fg & 0x0F) | ((g_conio.bg & 0x07) << 4));
  if (g_conio.blink || g_conio.bg >= 8) a |= 0x80;
  return a;
}

uint16_t& cell(int x, int y) { return machine()->video[(y - 1) * kCols + (x - 1)]; }

void draw(bool full) {
  Machine* m = machine();
  terminal_draw(m->video, m->cursor_x, m->cursor_y, m->cursor_type, full);
  g_last_frame = std::chrono::steady_clock::now();
}

// Headless without being asked (`make run | tee log`): the screen and the keyboard are gone
// with no word, so say why and how to choose. The choice is passed on to the programs this
// one starts, which would only say it again.
void say_headless() {
  const char* term = std::getenv("TERM");
  std::string why = !isatty(STDOUT_FILENO)  ? "standard output is not a terminal"
                    : !isatty(STDIN_FILENO) ? "standard input is not a terminal"
                    : !term || !*term       ? "TERM is not set"
                                            : std::string("the terminal TERM=") + term + " cannot be drawn on";
  std::fprintf(stderr,
               "spoorvex pc: the screen is headless (not drawn, no keyboard): %s. Start the program "
               "with the terminal on standard input and output to see it, or set "
               "SPX_SCREEN=headless to run without it and without this note.\n",
               why.c_str());
  std::fflush(stderr);
  setenv("SPX_SCREEN", "headless", 1);
}

// The terminal is taken at the first console call, so a program that never draws (the
// inspection tool) leaves it alone.
void use_console() {
  init();
  if (g_terminal_tried) return;
  g_terminal_tried = true;
  if (g_terminal_wanted && terminal_open()) {
    draw(true);
  } else if (g_terminal_asked) {
    fatal("SPX_SCREEN=terminal: standard output is no terminal that can be drawn on");
  } else if (!g_screen_chosen && machine_is_file()) {
    say_headless();
  }
}

// At most one frame per 20 ms of wall time; the wall clock is read only every 64th entry or
// when a millisecond of virtual time has passed.
void console_entry() {
  if (!terminal_is_open()) return;
  Time t = now();
  if ((++g_entries & 63) != 0 && t < g_last_check + kNsPerMs) return;
  g_last_check = t;
  if (std::chrono::steady_clock::now() - g_last_frame >= kFramePeriod) draw(false);
}

void clear_rect(const Rect& r, uint8_t attr) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) cell(x, y) = static_cast<uint16_t>(attr << 8 | ' ');
}

void scroll_up(const Rect& r, uint8_t attr) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) cell(x, y) = cell(x, y + 1);
  clear_rect(Rect{r.left, r.bottom, r.right, r.bottom}, attr);
}

void set_cursor(int x, int y) {
  Machine* m = machine();
  m->cursor_x = static_cast<int16_t>(x);
  m->cursor_y = static_cast<int16_t>(y);
  g_conio.wrap_pending = false;
}

// One character through the TTY: conio (window, current attribute, '\n' a bare line feed)
// or the DOS console device (whole screen, cells keep their attribute, '\n' CR LF).
void tty_put(uint8_t c, const Rect& r, bool dos_device) {
  Machine* m = machine();
  int x = m->cursor_x, y = m->cursor_y;
  bool pending = g_conio.wrap_pending && g_conio.pending_x == x && g_conio.pending_y == y;
  // a cursor left outside the window (another program, another window) comes inside
  if (x < r.left) x = r.left;
  if (x > r.right) x = r.right;
  if (y < r.top) y = r.top;
  if (y > r.bottom) y = r.bottom;
  uint8_t blank_attr = dos_device ? 0x07 : attribute();
  auto line_feed = [&] {
    if (y < r.bottom) ++y;
    else scroll_up(r, blank_attr);
  };
  switch (c) {
    case '\n':
      if (pending || dos_device) x = r.left;
      line_feed();
      pending = false;
      break;
    case '\r':
      x = r.left;
      pending = false;
      break;
    case '\b':
      if (x > r.left && !pending) --x;
      pending = false;
      break;
    case '\a':
      speaker_bell();
      break;
    default: {
      if (pending) {
        x = r.left;
        line_feed();
        pending = false;
      }
      uint16_t& v = cell(x, y);
      uint8_t a = dos_device ? static_cast<uint8_t>(v >> 8) : attribute();
      v = static_cast<uint16_t>(a << 8 | c);
      if (x < r.right) {
        ++x;
      } else if (y < r.bottom) {
        x = r.left;
        ++y;
      } else {
        pending = true;  // the last cell: the scroll waits for the next character
      }
    }
  }
  set_cursor(x, y);
  g_conio.wrap_pending = pending;
  g_conio.pending_x = x;
  g_conio.pending_y = y;
}

int vformat_put(const char* format, va_list ap, bool dos_device) {
  char buf[1024];
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  if (n < 0) return n;
  int len = n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1;
  for (int i = 0; i < len; ++i)
    tty_put(static_cast<uint8_t>(buf[i]), dos_device ? kFullScreen : g_conio.win, dos_device);
  return len;
}

// A dump that cannot be written is a bad setting, said at the start: not found out at the
// end, when the run it was to show is over.
void check_dump_place(const std::string& path) {
  if (path.empty()) return;
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    fatal("SPX_SCREEN_DUMP=" + path + ": the directory " + dir + " does not exist");
  if (access(dir.c_str(), W_OK) != 0)
    fatal("SPX_SCREEN_DUMP=" + path + ": the directory " + dir + " cannot be written");
}

}  // namespace

// ---- the console device ----

void console_reset() {
  g_conio = ConioState{};
  std::string mode = setting("SPX_SCREEN");
  g_terminal_asked = mode == "terminal";
  g_screen_chosen = !mode.empty();
  g_terminal_wanted = g_terminal_asked || (mode.empty() && machine_is_file() && isatty(STDOUT_FILENO));
  g_terminal_tried = false;
  g_dump_path = setting("SPX_SCREEN_DUMP");
  check_dump_place(g_dump_path);
  add_entry_hook(console_entry);
}

void console_shutdown() {
  if (!g_dump_path.empty() && !write_screen_dump(g_dump_path))
    std::fprintf(stderr, "spoorvex pc: SPX_SCREEN_DUMP=%s: cannot be written: %s\n",
                 g_dump_path.c_str(), std::strerror(errno));
  if (terminal_is_open()) {
    draw(false);
    terminal_close(true);
  }
}

bool console_has_keyboard() {
  use_console();
  return terminal_is_open();
}

void console_suspend() {
  if (terminal_is_open()) terminal_suspend();
}

void console_resume() {
  if (!terminal_is_open()) return;
  terminal_resume();
  draw(true);
}

ScreenDump screen_dump() {
  ScreenDump d;
  const Machine* m = machine();
  for (int y = 0; y < kRows; ++y) {
    d.text[y].resize(kCols);
    d.attr[y].resize(kCols);
    for (int x = 0; x < kCols; ++x) {
      uint16_t v = m->video[y * kCols + x];
      d.text[y][x] = static_cast<char>(v & 0xFF);
      d.attr[y][x] = static_cast<char>(v >> 8);
    }
  }
  return d;
}

std::string screen_dump_format(const ScreenDump& d) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& row : d.text) out += cp437_to_utf8(row) + "\n";
  out += "-- background\n";
  for (const std::string& row : d.attr) {
    for (unsigned char a : row) out.push_back(kHex[a >> 4]);
    out.push_back('\n');
  }
  out += "-- foreground\n";
  for (const std::string& row : d.attr) {
    for (unsigned char a : row) out.push_back(kHex[a & 0x0F]);
    out.push_back('\n');
  }
  return out;
}

bool write_screen_dump(const std::string& path) {
  std::string text = screen_dump_format(screen_dump());
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::string screen_row(int row) {
  if (row < 1 || row > kRows) return std::string();
  return screen_dump().text[row - 1];
}

uint8_t screen_char(int col, int row) {
  if (col < 1 || col > kCols || row < 1 || row > kRows) return 0;
  return static_cast<uint8_t>(cell(col, row) & 0xFF);
}

uint8_t screen_attr(int col, int row) {
  if (col < 1 || col > kCols || row < 1 || row > kRows) return 0;
  return static_cast<uint8_t>(cell(col, row) >> 8);
}

}  // namespace pc

// ---- conio ----

using pc::g_conio;

void clrscr() {
  pc::use_console();
  pc::clear_rect(g_conio.win, pc::attribute());
  pc::set_cursor(g_conio.win.left, g_conio.win.top);
}

void clreol() {
  pc::use_console();
  pc::Machine* m = pc::machine();
  int y = m->cursor_y;
  if (y < g_conio.win.top || y > g_conio.win.bottom) return;
  int x = m->cursor_x < g_conio.win.left ? g_conio.win.left : m->cursor_x;
  if (x > g_conio.win.right) return;
  pc::clear_rect(pc::Rect{x, y, g_conio.win.right, y}, pc::attribute());
}

void gotoxy(int x, int y) {
  pc::use_console();
  const pc::Rect& w = g_conio.win;
  if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
  pc::set_cursor(w.left + x - 1, w.top + y - 1);
}

int wherex() {
  pc::use_console();
  return pc::machine()->cursor_x - g_conio.win.left + 1;
}

int wherey() {
  pc::use_console();
  return pc::machine()->cursor_y - g_conio.win.top + 1;
}

void window(int left, int top, int right, int bottom) {
  pc::use_console();
  if (left < 1 || top < 1 || right > pc::kCols || bottom > pc::kRows || left > right ||
      top > bottom)
    return;
  g_conio.win = pc::Rect{left, top, right, bottom};
  pc::set_cursor(left, top);
}

void gettextinfo(text_info* r) {
  pc::use_console();
  const pc::Rect& w = g_conio.win;
  r->winleft = static_cast<unsigned char>(w.left);
  r->wintop = static_cast<unsigned char>(w.top);
  r->winright = static_cast<unsigned char>(w.right);
  r->winbottom = static_cast<unsigned char>(w.bottom);
  r->attribute = pc::attribute();
  r->normattr = 0x07;
  r->currmode = 3;  // C80
  r->screenheight = pc::kRows;
  r->screenwidth = pc::kCols;
  r->curx = static_cast<unsigned char>(wherex());
  r->cury = static_cast<unsigned char>(wherey());
}

void textcolor(int newcolor) {
  g_conio.fg = newcolor & 0x0F;
  g_conio.blink = (newcolor & BLINK) != 0;
}

void textbackground(int newcolor) { g_conio.bg = newcolor & 0x0F; }

void textattr(int newattr) {
  g_conio.fg = newattr & 0x0F;
  g_conio.bg = (newattr >> 4) & 0x07;
  g_conio.blink = (newattr & 0x80) != 0;
}

void _setcursortype(int cur_t) {
  pc::use_console();
  if (cur_t >= _NOCURSOR && cur_t <= _NORMALCURSOR)
    pc::machine()->cursor_type = static_cast<int16_t>(cur_t);
}

int putch(int c) {
  pc::use_console();
  pc::tty_put(static_cast<uint8_t>(c), g_conio.win, false);
  return c & 0xFF;
}

int cputs(const char* str) {
  pc::use_console();
  int last = 0;
  for (const char* p = str; *p; ++p) {
    pc::tty_put(static_cast<uint8_t>(*p), g_conio.win, false);
    last = static_cast<unsigned char>(*p);
  }
  return last;
}

int cprintf(const char* format, ...) {
  pc::use_console();
  va_list ap;
  va_start(ap, format);
  int n = pc::vformat_put(format, ap, false);
  va_end(ap);
  return n;
}

int puttext(int left, int top, int right, int bottom, const void* source) {
  pc::use_console();
  if (left < 1 || top < 1 || right > pc::kCols || bottom > pc::kRows || left > right ||
      top > bottom)
    return 0;
  const auto* p = static_cast<const uint8_t*>(source);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x, p += 2)
      pc::cell(x, y) = static_cast<uint16_t>(p[1] << 8 | p[0]);
  return 1;
}

int dos_printf(const char* format, ...) {
  pc::use_console();
  va_list ap;
  va_start(ap, format);
  int n = pc::vformat_put(format, ap, true);
  va_end(ap);
  return n;
}
