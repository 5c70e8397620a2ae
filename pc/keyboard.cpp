// The keyboard: the BIOS key buffer, the key names of the script, getch() and kbhit().
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include <strings.h>

#include "pc/conio.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/shutdown.h"
#include "pc/terminal.h"

namespace pc {

namespace {

struct NamedKey {
  const char* name;
  uint8_t ascii;
  uint8_t scan;
};

// clang-format off
const NamedKey kNamedKeys[] = {
  {"Enter",     13,  28}, {"Esc",       27,   1}, {"Space",     32,  57},
  {"Backspace",  8,  14}, {"Tab",        9,  15},
  {"F1",   0,  59}, {"F2",   0,  60}, {"F3",   0,  61}, {"F4",   0,  62}, {"F5",   0,  63},
  {"F6",   0,  64}, {"F7",   0,  65}, {"F8",   0,  66}, {"F9",   0,  67}, {"F10",  0,  68},
  {"F11",  0, 133}, {"F12",  0, 134},
  {"S-F1", 0,  84}, {"S-F2", 0,  85}, {"S-F3", 0,  86}, {"S-F4", 0,  87}, {"S-F5", 0,  88},
  {"S-F6", 0,  89}, {"S-F7", 0,  90}, {"S-F8", 0,  91}, {"S-F9", 0,  92}, {"S-F10", 0, 93},
  {"Home", 0,  71}, {"Up",   0,  72}, {"PgUp", 0,  73}, {"Left", 0,  75}, {"Right", 0, 77},
  {"End",  0,  79}, {"Down", 0,  80}, {"PgDn", 0,  81}, {"Ins",  0,  82}, {"Del",  0,  83},
  {"C-Del", 0, 147},
};
static_assert(sizeof kNamedKeys / sizeof kNamedKeys[0] == 38);

// The keys of a US keyboard by scan code, unshifted and shifted.
struct KeyRow {
  const char* chars;
  uint8_t scan;
};
const KeyRow kAsciiRows[] = {
  {"1!",  2}, {"2@",  3}, {"3#",  4}, {"4$",  5}, {"5%",  6}, {"6^",  7}, {"7&",  8},
  {"8*",  9}, {"9(", 10}, {"0)", 11}, {"-_", 12}, {"=+", 13},
  {"qQ", 16}, {"wW", 17}, {"eE", 18}, {"rR", 19}, {"tT", 20}, {"yY", 21}, {"uU", 22},
  {"iI", 23}, {"oO", 24}, {"pP", 25}, {"[{", 26}, {"]}", 27},
  {"aA", 30}, {"sS", 31}, {"dD", 32}, {"fF", 33}, {"gG", 34}, {"hH", 35}, {"jJ", 36},
  {"kK", 37}, {"lL", 38}, {";:", 39}, {"'\"", 40}, {"`~", 41},
  {"\\|", 43}, {"zZ", 44}, {"xX", 45}, {"cC", 46}, {"vV", 47}, {"bB", 48}, {"nN", 49},
  {"mM", 50}, {",<", 51}, {".>", 52}, {"/?", 53},
};
// clang-format on

std::deque<BiosKey> g_keys;
int g_pending_scan = -1;  // the second byte of an extended key, for the next getch()
Time g_last_key = 0;
std::chrono::steady_clock::time_point g_last_poll;

// Keys typed on the terminal, read at most once per millisecond of wall time; what does not
// fit the buffer waits in the terminal.
void poll_terminal() {
  if (!console_has_keyboard()) return;
  auto wall = std::chrono::steady_clock::now();
  if (wall - g_last_poll < std::chrono::milliseconds(1)) return;
  g_last_poll = wall;
  BiosKey k;
  while (static_cast<int>(g_keys.size()) < kKeyBufferKeys && terminal_key(&k.ascii, &k.scan))
    g_keys.push_back(k);
}

bool input_can_come() { return console_has_keyboard() || !script_exhausted(); }

[[noreturn]] void no_more_input(const char* what) {
  std::fprintf(stderr,
               "spoorvex pc: %s at %.3f s of virtual time, but no more input can come "
               "(%s)\n",
               what, static_cast<double>(now()) / kNsPerS,
               script_present() ? "the script is exhausted" : "no terminal and no script");
  leave(kNoInputExit);
}

}  // namespace

bool key_by_name(const std::string& name, BiosKey* key) {
  if (name.size() > 1) {
    for (const NamedKey& k : kNamedKeys)
      if (strcasecmp(k.name, name.c_str()) == 0) {
        *key = BiosKey{k.ascii, k.scan};
        return true;
      }
  }
  // one character, as UTF-8
  char32_t u = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size();
  if (n == 1 && p[0] < 0x80) u = p[0];
  else if (n == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
    u = static_cast<char32_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
  else if (n == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
    u = static_cast<char32_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
  else
    return false;
  int c = u < 0x80 ? static_cast<int>(u) : unicode_to_cp437(u);
  if (c <= 0) return false;
  *key = BiosKey{static_cast<uint8_t>(c), scan_of_ascii(static_cast<uint8_t>(c))};
  return true;
}

uint8_t scan_of_ascii(uint8_t ascii) {
  switch (ascii) {
    case 13: return 28;
    case 27: return 1;
    case 32: return 57;
    case 8: return 14;
    case 9: return 15;
    default: break;
  }
  for (const KeyRow& r : kAsciiRows)
    if (ascii != 0 && std::strchr(r.chars, ascii)) return r.scan;
  return 0;
}

namespace {

// Scan codes by the final letter of SS3 and CSI sequences without parameters (or with 1).
uint8_t scan_of_final(int c) {
  switch (c) {
    case 'A': return 72;             // Up
    case 'B': return 80;             // Down
    case 'C': return 77;             // Right
    case 'D': return 75;             // Left
    case 'H': return 71;             // Home
    case 'F': return 79;             // End
    case 'E': case 'G': case 'u': return 76;  // keypad 5 (xterm, the Linux console, tmux)
    case 'P': return 59;             // F1..F4
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    default: return 0;
  }
}

// Scan codes of the CSI n ~ forms (VT220, rxvt, the Linux console).
uint8_t scan_of_tilde(int n) {
  switch (n) {
    case 1: case 7: return 71;     // Home
    case 2: return 82;             // Ins
    case 3: return 83;             // Del
    case 4: case 8: return 79;     // End
    case 5: return 73;             // PgUp
    case 6: return 81;             // PgDn
    case 23: return 133;           // F11
    case 24: return 134;           // F12
    default:
      if (n >= 11 && n <= 15) return static_cast<uint8_t>(59 + n - 11);  // F1..F5
      if (n >= 17 && n <= 21) return static_cast<uint8_t>(64 + n - 17);  // F6..F10
      return 0;
  }
}

Escape known(uint8_t scan, BiosKey* key) {
  if (scan == 0) return Escape::unknown;
  *key = BiosKey{0, scan};
  return Escape::known;
}

}  // namespace

// A key pressed with a modifier (parameters such as 1;5) has no BIOS code here and is
// dropped, except Shift with F1..F4, which the PC keyboard has (Shift-F1..F4).
Escape decode_escape(const int* rest, int n, BiosKey* key) {
  if (n == 0) return Escape::incomplete;
  int intro = rest[0];
  if (intro == 27) return Escape::lone;
  if (intro != 'O' && intro != '[') return Escape::unknown;  // Alt with a key
  if (intro == '[' && n >= 2 && rest[1] == '[') {  // the Linux console's F1..F5: Esc [ [ A..E
    if (n < 3) return Escape::incomplete;
    return rest[2] >= 'A' && rest[2] <= 'E' ? known(static_cast<uint8_t>(59 + rest[2] - 'A'), key)
                                            : Escape::unknown;
  }
  // parameters 0x30-0x3F, intermediates 0x20-0x2F, then the final character 0x40-0x7E
  std::string params;
  int i = 1;
  for (; i < n && rest[i] >= 0x30 && rest[i] <= 0x3F; ++i)
    params.push_back(static_cast<char>(rest[i]));
  for (; i < n && rest[i] >= 0x20 && rest[i] <= 0x2F; ++i) params.push_back(' ');
  if (i == n) return Escape::incomplete;
  int final = rest[i];
  if (final < 0x40 || final > 0x7E || i + 1 != n) return Escape::unknown;
  if (final == '~') {
    if (intro == '[' && params == "3;5") return known(147, key);  // Ctrl-Del
    if (intro != '[' || params.empty() || params.size() > 2 ||
        params.find_first_not_of("0123456789") != std::string::npos)
      return Escape::unknown;
    return known(scan_of_tilde(std::atoi(params.c_str())), key);
  }
  if ((final == 'u' && intro != 'O') || (final == 'G' && intro != '[')) return Escape::unknown;
  uint8_t scan = scan_of_final(final);
  if (params.empty() || params == "1") return known(scan, key);
  if (params == "1;2" && final >= 'P' && final <= 'S')
    return known(static_cast<uint8_t>(84 + final - 'P'), key);
  return Escape::unknown;
}

void key_push(BiosKey key) { g_keys.push_back(key); }

int keys_waiting() { return static_cast<int>(g_keys.size()) + (g_pending_scan >= 0 ? 1 : 0); }

void keyboard_reset() {
  g_keys.clear();
  g_pending_scan = -1;
  g_last_key = 0;
}

}  // namespace pc

int kbhit() {
  pc::advance(pc::kPollNs);
  pc::entry();
  pc::poll_terminal();
  if (pc::keys_waiting() > 0) return 1;
  // a script ran out and nothing else can type: do not poll for ever
  if (pc::pace() == pc::Pace::free && pc::script_present() && !pc::input_can_come()) {
    pc::Time since = pc::script_last_time() > pc::g_last_key ? pc::script_last_time() : pc::g_last_key;
    if (pc::now() > since + pc::kScriptIdleLimit) pc::no_more_input("the program polls for a key");
  }
  return 0;
}

int getch() {
  if (pc::g_pending_scan >= 0) {
    int scan = pc::g_pending_scan;
    pc::g_pending_scan = -1;
    return scan;
  }
  pc::advance(pc::kPollNs);
  pc::entry();
  for (;;) {
    pc::poll_terminal();
    if (!pc::g_keys.empty()) {
      pc::BiosKey k = pc::g_keys.front();
      pc::g_keys.pop_front();
      pc::g_last_key = pc::now();
      if (k.ascii != 0) return k.ascii;
      pc::g_pending_scan = k.scan;
      return 0;
    }
    if (!pc::input_can_come()) pc::no_more_input("the program waits for a key");
    // in slices, so that interrupts and scripted inputs are served meanwhile
    pc::advance_to(pc::now() + pc::kNsPerMs);
    pc::entry();
  }
}
