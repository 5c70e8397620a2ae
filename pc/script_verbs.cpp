// Script inputs of the virtual layout (S88 contacts, the booster's short circuit) and the end
// of an unattended run (SPX_STOP_AFTER).
//
//   <ms> s88 <module.contact> on|off   a contact of the S88 modules, as the programs write it
//                                      (1.07 is contact 7 of module 1)
//   <ms> short on|off                  a short circuit on the track (shows on DSR while the
//                                      booster is on)
//
// SPX_STOP_AFTER=SECONDS ends the program, as the script's `stop` does (exit code 0, screen
// dump and trace written), once the machine clock reaches that many seconds of virtual time.
// The clock is the machine's (the same clock the script's times are on), so a program started
// from another one stops at the same moment.
#include "pc/script_verbs.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "pc/lpt.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/track.h"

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

Time g_stop_at = 0;  // 0: no stop

void stop_entry() {
  if (g_stop_at != 0 && now() >= g_stop_at) std::exit(0);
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
  g_stop_at = 0;
  std::string s = setting("SPX_STOP_AFTER");
  if (!s.empty()) {
    double secs = std::strtod(s.c_str(), nullptr);
    if (secs <= 0) fatal("SPX_STOP_AFTER=" + s + ": a number of seconds above 0 is expected");
    g_stop_at = static_cast<Time>(secs * static_cast<double>(kNsPerS));
    add_entry_hook(stop_entry);
  }
}

}  // namespace pc
