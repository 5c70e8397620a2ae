// Script inputs of the virtual layout (S88 contacts, the booster's short circuit, the DCC
// decoders' speed-step modes, the programming track) and the end
// of an unattended run (SPX_STOP_AFTER).
//
//   <ms> s88 <module.contact> on|off   a contact of the S88 modules, as the programs write it
//                                      (1.07 is contact 7 of module 1)
//   <ms> short on|off                  a short circuit on the track (shows on DSR while the
//                                      booster is on)
//   <ms> steps <address> 14|28         the speed-step mode of the DCC decoder at an address
//   <ms> prog circuit on|off           the acknowledge circuit of the track ports fitted
//   <ms> prog decoder on|off           a decoder on the programming track
//   <ms> prog ack <delay-ms> <length-ms>  its acknowledge: from the delay (0..1000 ms) after
//                                      the packet's end bit, for the length (0..100 ms)
//   <ms> host <hex bytes>              bytes from the host program, back to back at the host
//                                      port's rate from <ms> on (host C4 78 56 0D)
//   <ms> host-break                    a line break from the host (a zero character with
//                                      break and framing error)
// The host port is the first COM port that is neither `track` nor `none`.
//
// SPX_STOP_AFTER=SECONDS ends the program, as the script's `stop` does (exit code 0, screen
// dump and trace written), once the machine clock reaches that many seconds of virtual time.
// The clock is the machine's (the same clock the script's times are on), so a program started
// from another one stops at the same moment.
#include "pc/script_verbs.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/devices.h"
#include "pc/lpt.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/track.h"
#include "pc/uart.h"

namespace pc {

namespace {

std::string words(const std::string& args, std::string* a, std::string* b) {
  std::istringstream in(args);
  std::string extra;
  if (!(in >> *a >> *b) || (in >> extra)) return "two words are expected";
  return std::string();
}

bool on_off(const std::string& w, bool* on) {
  if (w == "on") {
    *on = true;
    return true;
  }
  if (w == "off") {
    *on = false;
    return true;
  }
  return false;
}

std::string check_s88(const std::string& args) {
  std::string c, state;
  std::string why = words(args, &c, &state);
  if (!why.empty()) return "s88 <module.contact> on|off: " + why;
  int module = 0, contact = 0;
  bool on = false;
  if (!parse_s88_contact(c, &module, &contact))
    return "'" + c + "' is no S88 contact (module.contact, as 1.07)";
  if (!on_off(state, &on)) return "'" + state + "': on or off is expected";
  if (!s88_has_contact(module, contact))
    return "no such contact: the layout has " + std::to_string(s88_module_count()) + " S88 modules";
  return std::string();
}

void apply_s88(const std::string& args) {
  std::string c, state;
  words(args, &c, &state);
  int module = 0, contact = 0;
  bool on = false;
  parse_s88_contact(c, &module, &contact);
  on_off(state, &on);
  if (!s88_set_contact(module, contact, on))
    fatal("SPX_SCRIPT: s88 " + c + ": the layout has no such contact");
}

std::string check_short(const std::string& args) {
  std::istringstream in(args);
  std::string state, extra;
  bool on = false;
  if (!(in >> state) || (in >> extra) || !on_off(state, &on)) return "short on|off is expected";
  return std::string();
}

void apply_short(const std::string& args) {
  std::istringstream in(args);
  std::string state;
  in >> state;
  set_short_circuit(state == "on");
}

// "<address> 14|28": the speed-step mode of the DCC decoder at that address.
std::string parse_steps(const std::string& args, int* address, int* steps) {
  std::string a, m;
  std::string why = words(args, &a, &m);
  if (!why.empty()) return "steps <address> 14|28: " + why;
  if (a.empty() || a.size() > 5 || a.find_first_not_of("0123456789") != std::string::npos ||
      (*address = std::atoi(a.c_str())) < 1 || *address > kDccAddressMax)
    return "'" + a + "': a DCC address 1.." + std::to_string(kDccAddressMax) + " is expected";
  if (m != "14" && m != "28") return "'" + m + "': 14 or 28 speed steps are expected";
  *steps = std::atoi(m.c_str());
  return std::string();
}

std::string check_steps(const std::string& args) {
  int address = 0, steps = 0;
  return parse_steps(args, &address, &steps);
}

void apply_steps(const std::string& args) {
  int address = 0, steps = 0;
  parse_steps(args, &address, &steps);
  track_set_dcc_speed_steps(address, steps);
}

// A time in milliseconds with decimals, rounded to the microsecond, within 0..max ms.
bool milliseconds(const std::string& w, double max, Time* t) {
  size_t dot = w.find('.');
  std::string whole = w.substr(0, dot), frac = dot == std::string::npos ? "" : w.substr(dot + 1);
  if (whole.empty() || whole.size() > 6 || whole.find_first_not_of("0123456789") != std::string::npos ||
      (dot != std::string::npos && (frac.empty() || frac.find_first_not_of("0123456789") != std::string::npos)))
    return false;
  double ms = std::strtod(w.c_str(), nullptr);
  if (ms > max) return false;
  *t = static_cast<Time>(ms * 1000.0 + 0.5) * kNsPerUs;
  return true;
}

struct ProgArgs {
  std::string what;  // circuit, decoder, ack
  bool on = false;
  Time delay = 0, length = 0;
};

// "circuit on|off", "decoder on|off", "ack <delay-ms> <length-ms>"
std::string parse_prog(const std::string& args, ProgArgs* p) {
  std::istringstream in(args);
  std::string a, b, extra;
  in >> p->what;
  if (p->what == "circuit" || p->what == "decoder") {
    if (!(in >> a) || (in >> extra)) return "prog " + p->what + " on|off is expected";
    if (!on_off(a, &p->on)) return "'" + a + "': on or off is expected";
    return std::string();
  }
  if (p->what == "ack") {
    if (!(in >> a >> b) || (in >> extra)) return "prog ack <delay-ms> <length-ms> is expected";
    if (!milliseconds(a, 1000, &p->delay)) return "'" + a + "': a delay of 0..1000 ms is expected";
    if (!milliseconds(b, 100, &p->length)) return "'" + b + "': a length of 0..100 ms is expected";
    return std::string();
  }
  return "prog circuit|decoder on|off or prog ack <delay-ms> <length-ms> is expected";
}

std::string check_prog(const std::string& args) {
  ProgArgs p;
  return parse_prog(args, &p);
}

void apply_prog(const std::string& args) {
  ProgArgs p;
  parse_prog(args, &p);
  if (p.what == "circuit")
    track_set_ack_circuit(p.on);
  else if (p.what == "decoder")
    track_set_prog_decoder(p.on);
  else
    track_set_ack_timing(p.delay, p.length);
  com_sync();
}

Uart* host_port() {
  const char* names[4] = {"SPX_COM1", "SPX_COM2", "SPX_COM3", "SPX_COM4"};
  for (int i = 0; i < 4; ++i) {
    std::string kind = setting(names[i]);
    if (kind != "track" && kind != "none") return com_uart(i + 1);
  }
  return nullptr;
}

bool hex_bytes(const std::string& args, std::vector<uint8_t>* out) {
  std::istringstream in(args);
  std::string w;
  while (in >> w) {
    if (w.size() > 2 || w.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return false;
    out->push_back(static_cast<uint8_t>(std::strtoul(w.c_str(), nullptr, 16)));
  }
  return !out->empty();
}

std::string check_host(const std::string& args) {
  std::vector<uint8_t> bytes;
  if (!hex_bytes(args, &bytes)) return "host <hex bytes>: bytes of two hex digits are expected";
  if (!host_port()) return "host: no host port (every COM port is track or none)";
  return std::string();
}

void apply_host(const std::string& args) {
  std::vector<uint8_t> bytes;
  hex_bytes(args, &bytes);
  Uart* u = host_port();
  for (uint8_t b : bytes) uart_rx_enqueue(*u, b, 0, script_last_time());
}

std::string check_host_break(const std::string& args) {
  if (args.find_first_not_of(" \t") != std::string::npos) return "host-break takes no arguments";
  if (!host_port()) return "host-break: no host port (every COM port is track or none)";
  return std::string();
}

void apply_host_break(const std::string&) {
  uart_rx_enqueue(*host_port(), 0x00, LSR_BI | LSR_FE, script_last_time());
}

Time g_stop_at = 0;  // 0: no stop

void stop_entry() {
  if (g_stop_at != 0 && now() >= g_stop_at) request_end(0);
}

}  // namespace

bool parse_s88_contact(const std::string& w, int* module, int* contact) {
  size_t dot = w.find('.');
  if (dot == std::string::npos || dot == 0 || w.size() - dot != 3) return false;
  for (size_t i = 0; i < w.size(); ++i)
    if (i != dot && (w[i] < '0' || w[i] > '9')) return false;
  *module = std::atoi(w.substr(0, dot).c_str());
  *contact = std::atoi(w.substr(dot + 1).c_str());
  return *module >= 1 && *module <= 64 && *contact >= 1 && *contact <= 16;
}

void script_verbs_reset() {
  script_add_verb(ScriptVerb{"s88", check_s88, apply_s88});
  script_add_verb(ScriptVerb{"short", check_short, apply_short});
  script_add_verb(ScriptVerb{"steps", check_steps, apply_steps});
  script_add_verb(ScriptVerb{"prog", check_prog, apply_prog});
  script_add_verb(ScriptVerb{"host", check_host, apply_host});
  script_add_verb(ScriptVerb{"host-break", check_host_break, apply_host_break});
  g_stop_at = 0;
  std::string s = setting("SPX_STOP_AFTER");
  if (!s.empty()) {
    double secs = std::strtod(s.c_str(), nullptr);
    // bounded, so that the conversion to the clock's nanoseconds cannot overflow
    if (!(secs > 0 && secs <= 1e9))
      fatal("SPX_STOP_AFTER=" + s + ": a number of seconds above 0 is expected");
    g_stop_at = static_cast<Time>(secs * static_cast<double>(kNsPerS));
    add_entry_hook(stop_entry);
  }
}

}  // namespace pc
