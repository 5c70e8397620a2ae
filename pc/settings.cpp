// The settings of the virtual PC: one row each, driving parsing, defaults and help.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/pc.h"
#include "pc/shutdown.h"
#include "pc/terminal.h"

namespace pc {

namespace {

// Selects the test that valid() applies to a value; a new kind needs its own case there.
enum class Kind { choice, port, file, number };

// One row per setting. setting() ends the program for a name without a row, so a new setting
// starts here.
struct Setting {
  const char* name;
  Kind kind;
  const char* choices;  // for choice and port: '|' separated
  // Returned without passing through valid(), so it may be a value a user could not give:
  // SPX_STOP_AFTER defaults to an empty string, which callers take as not set.
  const char* def;
  const char* help;
};

// clang-format off
const Setting kSettings[] = {
  {"SPX_PACE",        Kind::choice, "realtime|free",        "realtime", "virtual time held to the wall clock, or free-running and deterministic"},
  {"SPX_MACHINE",     Kind::file,   "",                     ".spoorvex-pc", "the machine file shared by the programs of a working directory"},
  {"SPX_COM1",        Kind::port,   "track|pty|none",       "track",    "backend of COM1: track (virtual booster), pty, tty:DEVICE or none"},
  {"SPX_COM2",        Kind::port,   "track|pty|none",       "pty",      "backend of COM2"},
  {"SPX_COM3",        Kind::port,   "track|pty|none",       "none",     "backend of COM3"},
  {"SPX_COM4",        Kind::port,   "track|pty|none",       "none",     "backend of COM4"},
  {"SPX_LPT1",        Kind::choice, "s88|none",             "s88",      "LPT1: the virtual S88 interface, or none (no parallel port)"},
  {"SPX_S88_MODULES", Kind::number, "",                     "31",       "S88 modules on the primary chain of the virtual layout, 0 to 32"},
  {"SPX_S88_MODULES2", Kind::number, "",                    "0",        "S88 modules on the secondary chain, 0 to 32"},
  {"SPX_SCREEN",      Kind::choice, "terminal|headless",    "",         "the console: terminal (ncursesw) or headless; default terminal when standard output is one"},
  {"SPX_SCREEN_DUMP", Kind::file,   "",                     "",         "write the screen (text and attributes) to this file at exit"},
  {"SPX_SCRIPT",      Kind::file,   "",                     "",         "inputs at virtual times: keys now, other devices' inputs as they arrive"},
  {"SPX_BELL",        Kind::choice, "off|on",               "off",      "ring the terminal bell when the speaker sounds"},
  {"SPX_TRACE",       Kind::file,   "",                     "",         "write every character a COM port sends or receives and every modem-control change to this file"},
  {"SPX_TRACK_LOG",   Kind::file,   "",                     "",         "append the track monitor's bursts, booster and speaker changes to this file"},
  {"SPX_BIN",         Kind::file,   "",                     "",         "directory of the programs that the runner starts (default: the running program's own)"},
  {"SPX_STOP_AFTER",  Kind::number, "",                     "",         "end the program cleanly (screen dump and trace written) when the machine clock reaches this many seconds"},
};
// clang-format on

std::string g_overrides;

const Setting* find(const char* name) {
  for (const Setting& s : kSettings)
    if (std::strcmp(s.name, name) == 0) return &s;
  return nullptr;
}

// Compares v with each whole item between the bars, so "tr" does not match "track". An empty list
// still holds one empty item.
bool in_choices(const char* choices, const std::string& v) {
  std::string list = choices;
  size_t start = 0;
  // With "off|on" the items start at 0 and 4; after the last one start becomes 7, past the size of
  // 6, and the loop ends.
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (list.compare(start, bar - start, v) == 0) return true;
    start = bar + 1;
  }
  return false;
}

bool valid(const Setting& s, const std::string& v) {
  switch (s.kind) {
    case Kind::choice: return in_choices(s.choices, v);
    // More than four characters, so that a bare "tty:" without a device is refused.
    case Kind::port: return in_choices(s.choices, v) || (v.rfind("tty:", 0) == 0 && v.size() > 4);
    case Kind::file: return true;
    case Kind::number: {
      if (v.empty()) return false;
      char* end = nullptr;
      std::strtod(v.c_str(), &end);
      // The whole text must be used up: "31" passes, "31x" stops at the x and fails. Ranges are
      // not tested here; script_verbs_reset(), for one, bounds its seconds itself.
      return *end == '\0';
    }
  }
  return false;
}

// "NAME=value;NAME=value" from reset_for_test().
bool override_value(const char* name, std::string* out) {
  // The equals sign is part of the key, so SPX_S88_MODULES does not match an item for
  // SPX_S88_MODULES2.
  std::string key = std::string(name) + "=";
  size_t pos = 0;
  bool found = false;
  while (pos < g_overrides.size()) {
    size_t end = g_overrides.find(';', pos);
    if (end == std::string::npos) end = g_overrides.size();
    std::string item = g_overrides.substr(pos, end - pos);
    if (item.rfind(key, 0) == 0) {
      *out = item.substr(key.size());
      // The scan goes on after a match, so the last of several items for one name wins: "A=1;A=2"
      // gives 2.
      found = true;
    }
    pos = end + 1;
  }
  return found;
}

}  // namespace

// Replaces the whole list instead of adding to it; an empty string drops all overrides.
void set_setting_overrides(const std::string& overrides) { g_overrides = overrides; }

// An override comes before the environment, and that before the default. Nothing is cached, so a
// change to the environment shows at the next call.
std::string setting(const char* name) {
  const Setting* s = find(name);
  if (!s) fatal(std::string("unknown setting ") + name);
  std::string v;
  if (!override_value(name, &v)) {
    const char* env = std::getenv(name);
    // A variable set to nothing counts as unset. An empty override does not: it goes on to
    // valid(), which refuses it for a number.
    if (!env || !*env) return s->def;
    v = env;
  }
  if (!valid(*s, v))
    fatal(std::string(name) + "=" + v + ": not a valid value (" + s->help + ")");
  return v;
}

std::string settings_help() {
  std::string out;
  for (const Setting& s : kSettings) {
    char line[256];
    // Cut to the buffer's size; a row too long for it would also lose its newline.
    std::snprintf(line, sizeof line, "  %-16s default \"%s\": %s\n", s.name, s.def, s.help);
    out += line;
  }
  return out;
}

[[noreturn]] void fatal(const std::string& message) {
  terminal_close(true);  // so the message lands on the normal screen, after the last frame
  std::fprintf(stderr, "spoorvex pc: %s\n", message.c_str());
  // Goes through leave(), so a declared shutdown still runs; a failure inside that shutdown ends
  // the process without running it again.
  leave(2);
}

}  // namespace pc
