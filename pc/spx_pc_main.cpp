// spx-pc, the inspection tool of the virtual PC: shows and sets the virtual layout of the
// machine file of a working directory from a second terminal, while the programs run on it,
// and lets end-to-end tests read that state.
//
// One command per invocation. The setting commands are the script's inputs (script.h), with
// the same words and the same checks, so the tool and scripts speak one grammar.
//
// The tool maps an existing machine file and never makes one; it never moves the machine
// clock (no port access, no delay, no entry point), and the devices it builds in passing are
// held off the terminal, the serial lines, the script and the screen-dump file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/script_verbs.h"
#include "pc/track.h"

namespace {

// The commands, one row each: name, arguments, what it does.
struct Command {
  const char* name;
  const char* args;
  const char* help;
};

const Command kCommands[] = {
    {"track", "", "decoded locomotives, accessory outputs, booster"},
    {"s88", "", "S88 contacts per module"},
    {"s88", "<module.contact> on|off", "close or open a contact (as 1.07)"},
    {"short", "on|off", "a short circuit on the track"},
    {"joy", "<n> x|y <0..255>", "axis position of joystick n (1 or 2)"},
    {"button", "<n> <b> on|off", "button b (1 or 2) of joystick n pressed or not"},
    {"steps", "<address> [14|28]", "speed-step mode of the DCC decoder at an address"},
    {"cv", "<n> [<value>|none]", "CV n (1..1024) of the programming-track decoder"},
    {"prog", "", "programming track: circuit, decoder, acknowledge, power"},
    {"prog", "circuit|decoder on|off", "acknowledge circuit fitted, decoder there"},
    {"prog", "ack <delay-ms> <length-ms>", "the decoder's acknowledge (0..1000, 0..100 ms)"},
    {"screen", "[FILE]", "screen text; to FILE with the attribute maps"},
    {"help", "", "this text"},
};

std::string usage_of(const Command& c) {
  return std::string(c.name) + (*c.args ? " " : "") + c.args;
}

void print_usage(std::FILE* to) {
  std::fprintf(to, "usage: spx-pc COMMAND, on the machine file of this directory (SPX_MACHINE):\n");
  for (const Command& c : kCommands)
    std::fprintf(to, "  %-30s %s\n", usage_of(c).c_str(), c.help);
}

std::string g_command;  // the command being run, for its usage lines

// A bad command line: the reason, then the usage of that command (of all, for an unknown one).
[[noreturn]] void usage_error(const std::string& why) {
  std::fprintf(stderr, "spx-pc: %s\n", why.c_str());
  bool known = false;
  for (const Command& c : kCommands)
    if (g_command == c.name) {
      std::fprintf(stderr, "%s spx-pc %s\n", known ? "      " : "usage:", usage_of(c).c_str());
      known = true;
    }
  if (!known) print_usage(stderr);
  std::exit(2);
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "spx-pc: %s\n", why.c_str());
  std::exit(1);
}

// ---- the machine ----

void set_env(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// Maps the machine file of this directory. pc::init() would make a fresh one where none
// exists and would build the devices from this process's settings; so the file must exist
// first, and the settings are pinned: no serial backends (no pty link, no trace), no script,
// no terminal, no dump at exit, and the module counts the file already holds (the S88 reset
// writes them into the machine). A file of another version is left to pc::init() to refuse.
void attach() {
  std::string path = pc::setting("SPX_MACHINE");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0))
    fail("no machine in this directory (" + path + ")");

  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    uint32_t head[3] = {0, 0, 0};
    int16_t modules[2] = {0, 0};
    bool ours = pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                head[0] == pc::kMachineMagic && head[1] == pc::kMachineVersion &&
                head[2] == sizeof(pc::Machine) &&
                pread(fd, modules, sizeof modules, offsetof(pc::Machine, s88_modules)) ==
                    static_cast<ssize_t>(sizeof modules);
    close(fd);
    // zeros: a program died before it wrote the header, and the machine was never made
    if (head[0] == 0 && head[1] == 0 && head[2] == 0) fail("no machine in this directory (" + path + ")");
    if (ours) {
      for (int16_t& n : modules) n = n < 0 ? 0 : n > pc::kS88MaxModules ? pc::kS88MaxModules : n;
      set_env("SPX_S88_MODULES", std::to_string(modules[0]));
      set_env("SPX_S88_MODULES2", std::to_string(modules[1]));
    }
  }
  for (const char* com : {"SPX_COM1", "SPX_COM2", "SPX_COM3", "SPX_COM4"}) set_env(com, "none");
  set_env("SPX_PACE", "free");
  set_env("SPX_SCREEN", "headless");
  for (const char* off : {"SPX_SCRIPT", "SPX_SCREEN_DUMP", "SPX_TRACE", "SPX_STOP_AFTER", "SPX_TRACK_LOG"})
    unsetenv(off);
  pc::init();
}

// ---- parsing ----

bool number(const std::string& w, int lo, int hi, int* v) {
  if (w.empty() || w.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *v = std::atoi(w.c_str());
  return *v >= lo && *v <= hi;
}

std::string join(const std::vector<std::string>& words, size_t from) {
  std::string s;
  for (size_t i = from; i < words.size(); ++i) s += (i > from ? " " : "") + words[i];
  return s;
}

// The arguments through the script input of that name: its check, then its action.
void script_input(const char* verb, const std::string& args) {
  const pc::ScriptVerb* v = pc::script_verb(verb);
  if (!v) fail(std::string("this virtual PC has no ") + verb + " input");
  std::string why = v->check(args);
  if (!why.empty()) usage_error(std::string(verb) + " " + args + ": " + why);
  v->apply(args);
}

// ---- track ----

std::string functions_text(uint32_t bits, int count) {
  std::string s;
  for (int f = 0; f < count; ++f)
    if (bits & (1u << f)) s += (s.empty() ? "F" : " F") + std::to_string(f);
  return s.empty() ? "-" : s;
}

const char* direction_text(int dir) { return dir > 0 ? "forward" : dir < 0 ? "reverse" : "-"; }

std::string dcc_speed_text(int coded) {
  if (coded == 0) return "stop";
  if (coded == 1) return "emergency stop";
  return "step " + std::to_string(coded - 1);
}

// The decoder's step: codes 2..15 are steps 1..14; 0 stops, and so does 1 (in the old format
// the direction change).
std::string motorola_speed_text(int code) {
  return code < 2 ? "stop" : "step " + std::to_string(code - 1);
}

int dcc_steps(const pc::TrackLoco& l) { return l.steps ? l.steps : 28; }

void show_accessories(const char* what, const uint8_t* outputs, const uint8_t* seen, int count) {
  bool any = false;
  for (int o = 1; o < count; ++o) {
    if (!pc::accessory_seen(seen, o)) continue;
    if (!any) std::printf("%s accessory outputs:\n  output  position  coil\n", what);
    any = true;
    std::printf("  %6d  %8d  %s\n", o, outputs[o] & 1, outputs[o] & 2 ? "on" : "off");
  }
  if (!any) std::printf("%s accessory outputs: none switched\n", what);
}

void show_track() {
  const pc::Machine* m = pc::machine();
  bool on = false;
  for (int com = 1; com <= 4; ++com) {
    uint8_t lines = m->booster_lines[com - 1];
    if (!(lines & 1)) continue;
    on = true;
    std::printf("booster on COM%d: on, %s track\n", com, lines & 2 ? "programming" : "main");
  }
  if (!on) std::printf("booster: off\n");
  std::printf("booster: short circuit %s\n", m->short_circuit ? "on" : "off");
  std::printf("packets: %u valid, %u malformed\n", m->track_packets, m->track_violations);

  bool any = false;
  for (int a = 0; a < static_cast<int>(sizeof m->dcc / sizeof m->dcc[0]); ++a) {
    const pc::TrackLoco& l = m->dcc[a];
    if (l.packets == 0) continue;
    if (!any) std::printf("DCC locomotives:\n  address  steps  direction  speed           packets  functions\n");
    any = true;
    std::printf("  %7d  %5d  %-9s  %-14s  %7u  %s\n", a, dcc_steps(l), direction_text(l.dir),
                dcc_speed_text(l.speed).c_str(), l.packets, functions_text(l.functions, 29).c_str());
  }
  if (!any) std::printf("DCC locomotives: none seen\n");

  any = false;
  for (int a = 0; a < static_cast<int>(sizeof m->motorola / sizeof m->motorola[0]); ++a) {
    const pc::TrackMotorola& l = m->motorola[a];
    if (l.packets == 0) continue;
    if (!any) std::printf("Motorola locomotives:\n  address  format  direction  speed    packets  functions\n");
    any = true;
    uint32_t f = (l.f0 ? 1u : 0u) | (static_cast<uint32_t>(l.functions & 0x0F) << 1);
    std::printf("  %7d  %-6s  %-9s  %-7s  %7u  %s\n", a, l.new_format ? "new" : "old",
                direction_text(l.dir), motorola_speed_text(l.speed).c_str(), l.packets,
                functions_text(f, 5).c_str());
  }
  if (!any) std::printf("Motorola locomotives: none seen\n");

  any = false;
  for (int a = 0; a < static_cast<int>(sizeof m->motorola_function); ++a) {
    uint8_t f = m->motorola_function[a];
    if (!(f & 0x80)) continue;
    if (!any) std::printf("Motorola function decoders:\n  address  functions\n");
    any = true;
    std::printf("  %7d  %s\n", a, functions_text(static_cast<uint32_t>(f & 0x0F) << 1, 5).c_str());
  }
  if (!any) std::printf("Motorola function decoders: none seen\n");

  show_accessories("DCC", m->dcc_accessory, m->dcc_accessory_seen,
                   static_cast<int>(sizeof m->dcc_accessory));
  show_accessories("Motorola", m->motorola_accessory, m->motorola_accessory_seen,
                   static_cast<int>(sizeof m->motorola_accessory));

  uint32_t writes = m->cv_writes_count > pc::kCvWritesMax ? pc::kCvWritesMax : m->cv_writes_count;
  if (writes == 0) {
    std::printf("DCC CVs written on the main: none\n");
    return;
  }
  std::printf("DCC CVs written on the main:\n  decoder     address    CV  value\n");
  for (uint32_t i = 0; i < writes; ++i) {
    const pc::TrackCvWrite& w = m->cv_writes[i];
    std::printf("  %-10s  %7d  %4d  %5d\n", w.kind == pc::kCvWriteAccessory ? "accessory" : "locomotive",
                w.address, w.cv, w.value);
  }
}

// ---- S88 ----

int chain_modules(const pc::Machine* m, int chain) {
  int n = m->s88_modules[chain];
  return n < 0 ? 0 : n > pc::kS88MaxModules ? pc::kS88MaxModules : n;
}

void show_s88() {
  const pc::Machine* m = pc::machine();
  int n1 = chain_modules(m, 0), n2 = chain_modules(m, 1);
  std::printf("S88: %d modules on the primary chain, %d on the secondary (x: contact closed)\n",
              n1, n2);
  if (n1 + n2 == 0) return;
  std::printf("  module  1234567890123456\n");
  for (int module = 1; module <= n1 + n2; ++module) {
    int chain = module <= n1 ? 0 : 1;
    uint16_t word = m->s88_contacts[chain][chain == 0 ? module - 1 : module - n1 - 1];
    char row[17];
    for (int c = 0; c < 16; ++c) row[c] = word & (0x8000 >> c) ? 'x' : '.';
    row[16] = '\0';
    std::printf("  %6d  %s%s\n", module, row, chain == 1 ? "  secondary" : "");
  }
}

void set_s88(const std::vector<std::string>& w) {
  std::string args = join(w, 1);
  const pc::ScriptVerb* v = pc::script_verb("s88");
  std::string why = v ? v->check(args) : std::string("this virtual PC has no S88 input");
  if (!why.empty()) usage_error("s88 " + args + ": " + why);
  v->apply(args);
  std::printf("S88 %s %s\n", w[1].c_str(), w[2].c_str());
}

// ---- speed-step modes ----

// Shown, or set through the script input of the same words.
void steps(const std::vector<std::string>& w) {
  int address = 0;
  if (w.size() == 2 && !number(w[1], 1, pc::kDccAddressMax, &address))
    usage_error("steps " + w[1] + ": a DCC address 1.." + std::to_string(pc::kDccAddressMax) +
                " is expected");
  attach();
  if (w.size() == 3) {
    script_input("steps", join(w, 1));
    address = std::atoi(w[1].c_str());
  }
  std::printf("DCC address %d: %d speed steps\n", address, dcc_steps(pc::machine()->dcc[address]));
}

// ---- the decoder on the programming track ----

void cv(const std::vector<std::string>& w) {
  int n = 0;
  if (!number(w[1], 1, pc::kCvCount - 1, &n))
    usage_error("cv " + w[1] + ": a CV number 1.." + std::to_string(pc::kCvCount - 1) +
                " is expected");
  int value = -1;
  if (w.size() == 3 && w[2] != "none" && !number(w[2], 0, 255, &value))
    usage_error("cv " + w[1] + " " + w[2] + ": a value 0..255 or none is expected");
  attach();
  pc::Machine* m = pc::machine();
  if (w.size() == 3) m->cv[n] = static_cast<int16_t>(value);
  if (m->cv[n] < 0)
    std::printf("CV %d: none\n", n);
  else
    std::printf("CV %d = %d\n", n, m->cv[n]);
}

// ---- the programming track ----

// Milliseconds from microseconds, without trailing zeros.
std::string ms_text(uint32_t us) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%03u", us / 1000, us % 1000);
  std::string t = buf;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

void show_prog() {
  const pc::Machine* m = pc::machine();
  std::printf("acknowledge circuit: %s\n", m->ack_circuit ? "on" : "off");
  std::printf("decoder on the programming track: %s\n", m->prog_decoder ? "on" : "off");
  std::printf("acknowledge: %s ms after the end bit, %s ms long\n", ms_text(m->ack_delay_us).c_str(),
              ms_text(m->ack_length_us).c_str());
  bool powered = false;
  for (int com = 1; com <= 4; ++com)
    if ((m->booster_lines[com - 1] & 3) == 3) {
      powered = true;
      std::printf("programming track: powered by COM%d\n", com);
    }
  if (!powered) std::printf("programming track: not powered\n");
}

// ---- the screen ----

void screen(const std::vector<std::string>& w) {
  attach();
  if (w.size() == 2) {
    if (!pc::write_screen_dump(w[1])) fail("cannot write " + w[1] + ": " + std::strerror(errno));
    return;
  }
  pc::ScreenDump d = pc::screen_dump();
  for (const std::string& row : d.text) std::printf("%s\n", pc::cp437_to_utf8(row).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> w(argv + 1, argv + argc);
  if (w.empty()) usage_error("a command is expected");
  const std::string& c = w[0];
  g_command = c;
  size_t n = w.size();
  if (c == "help" || c == "-h" || c == "--help") {
    print_usage(stdout);
  } else if (c == "track" && n == 1) {
    attach();
    show_track();
  } else if (c == "s88" && n == 1) {
    attach();
    show_s88();
  } else if (c == "s88" && n == 3) {
    attach();
    set_s88(w);
  } else if (c == "short" && n == 2) {
    attach();
    script_input("short", w[1]);
    std::printf("short circuit %s\n", w[1].c_str());
  } else if (c == "joy" && n == 4) {
    attach();
    script_input("joy", join(w, 1));
    std::printf("joystick %s %s %s\n", w[1].c_str(), w[2].c_str(), w[3].c_str());
  } else if (c == "button" && n == 4) {
    attach();
    script_input("button", join(w, 1));
    std::printf("joystick %s button %s %s\n", w[1].c_str(), w[2].c_str(), w[3].c_str());
  } else if (c == "prog" && n == 1) {
    attach();
    show_prog();
  } else if (c == "prog" && n >= 3) {
    attach();
    script_input("prog", join(w, 1));
    show_prog();
  } else if (c == "steps" && (n == 2 || n == 3)) {
    steps(w);
  } else if (c == "cv" && (n == 2 || n == 3)) {
    cv(w);
  } else if (c == "screen" && n <= 2) {
    screen(w);
  } else {
    bool known = false;
    for (const Command& k : kCommands) known = known || c == k.name;
    usage_error(known ? "wrong number of arguments" : "unknown command '" + c + "'");
  }
  return 0;
}
