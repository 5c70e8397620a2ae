// The input script: read once (at the first entry point, when every device has registered
// its verbs), then applied line by line as virtual time reaches each line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/devices.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

namespace {

// verb points into kConsoleVerbs or the vector behind added_verbs(), so a device has to add its
// verbs before load() runs: a push_back after that can move the vector's elements and leave the
// pointer dangling.
struct Line {
  Time t;
  const ScriptVerb* verb;
  std::string args;
};

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// ---- the console's verbs ----

std::string check_key(const std::string& args) {
  BiosKey k;
  return key_by_name(trim(args), &k) ? std::string() : "unknown key '" + trim(args) + "'";
}

void apply_key(const std::string& args) {
  BiosKey k;
  if (key_by_name(trim(args), &k)) key_push(k);
}

// The characters of a text as keys; false at the first one without a key.
bool text_keys(const std::string& text, std::vector<BiosKey>* keys) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 character: C3 has the bits 110xxxxx, so C3 A9 is
    // taken as one two-byte key name. A stray continuation byte or a four-byte lead gives 0 and
    // ends the scan, as does a character cut off by the end of the text.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    BiosKey k;
    if (n == 0 || i + n > text.size() || !key_by_name(text.substr(i, n), &k)) return false;
    if (keys) keys->push_back(k);
    i += n;
  }
  return true;
}

// Not trimmed, unlike the other verbs' arguments, because a blank is a character of the text too.
std::string check_text(const std::string& args) {
  if (args.empty()) return "no characters";
  return text_keys(args, nullptr) ? std::string() : "a character that has no key";
}

void apply_text(const std::string& args) {
  std::vector<BiosKey> keys;
  // The result can be ignored: load() keeps a line only after check_text() accepted the same
  // string.
  text_keys(args, &keys);
  for (const BiosKey& k : keys) key_push(k);
}

// A dump file from the script stays inside the working directory.
std::string check_dump(const std::string& args) {
  std::string path = trim(args);
  if (path.empty()) return "no file name";
  if (path[0] == '/') return "the dump file must be inside the working directory";
  std::stringstream parts(path);
  std::string part;
  // Compared part by part, so "a/../b" is refused while a name such as "a..b" passes.
  while (std::getline(parts, part, '/'))
    if (part == "..") return "the dump file must be inside the working directory";
  return std::string();
}

void apply_dump(const std::string& args) {
  std::string path = trim(args);
  if (!write_screen_dump(path))
    std::fprintf(stderr, "spoorvex pc: cannot write the screen dump %s: %s\n", path.c_str(),
                 std::strerror(errno));
}

std::string check_stop(const std::string& args) {
  return trim(args).empty() ? std::string() : "stop takes no arguments";
}

void apply_stop(const std::string&) { request_end(0); }

const ScriptVerb kConsoleVerbs[] = {
    {"key", check_key, apply_key},
    {"text", check_text, apply_text},
    {"dump", check_dump, apply_dump},
    {"stop", check_stop, apply_stop},
};

// A static inside the function is built at the first call, so adding a verb does not depend on the
// order in which source files are initialised.
std::vector<ScriptVerb>& added_verbs() {
  static std::vector<ScriptVerb> verbs;
  return verbs;
}

// Added verbs are searched first, so a device's verb hides a console verb of the same name. Case
// matters.
const ScriptVerb* find_verb(const std::string& name) {
  for (const ScriptVerb& v : added_verbs())
    if (name == v.name) return &v;
  for (const ScriptVerb& v : kConsoleVerbs)
    if (name == v.name) return &v;
  return nullptr;
}

std::string g_path;
bool g_loaded = false;
std::vector<Line> g_lines;

uint32_t fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

[[noreturn]] void bad_line(int number, const std::string& reason) {
  fatal("SPX_SCRIPT " + g_path + ", line " + std::to_string(number) + ": " + reason);
}

// Parses and checks the whole script before a line is applied; the first bad line is fatal.
// Without a path it returns early and leaves the machine's stamp and position as they were.
void load() {
  g_loaded = true;
  g_lines.clear();
  if (g_path.empty()) return;
  std::ifstream in(g_path, std::ios::binary);
  if (!in) fatal("SPX_SCRIPT " + g_path + ": cannot be read");
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();

  std::stringstream lines(text);
  std::string line;
  int number = 0;
  Time previous = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t sp = t.find_first_of(" \t");
    if (sp == std::string::npos) bad_line(number, "a time and an input are expected");
    std::string ms = t.substr(0, sp);
    char* end = nullptr;
    double v = std::strtod(ms.c_str(), &end);
    // strtod also accepts "nan" and "inf", and NaN would slip through both range comparisons,
    // hence isfinite. The upper limit keeps the nanosecond count within what llround can return:
    // 1e12 ms is 1e18 ns.
    if (*end != '\0' || !std::isfinite(v) || v < 0 || v > 1e12)
      bad_line(number, "'" + ms + "' is no time in milliseconds");
    Time at = static_cast<Time>(std::llround(v * static_cast<double>(kNsPerMs)));
    // Equal times are allowed and keep their order in the file. script_entry() stops at the first
    // line not yet due, so it relies on this ordering.
    if (at < previous) bad_line(number, "the time is earlier than the line before");
    previous = at;
    size_t vb = t.find_first_not_of(" \t", sp);
    // t is trimmed, so a word always follows the blank at sp and vb is valid.
    size_t ve = t.find_first_of(" \t", vb);
    std::string verb = t.substr(vb, ve == std::string::npos ? std::string::npos : ve - vb);
    // Just one separator is dropped: "100 text  hi" with two blanks gives the arguments " hi".
    std::string args = ve == std::string::npos ? std::string() : t.substr(ve + 1);
    const ScriptVerb* def = find_verb(verb);
    if (!def) bad_line(number, "unknown input '" + verb + "'");
    std::string why = def->check(args);
    if (!why.empty()) bad_line(number, why);
    g_lines.push_back(Line{at, def, args});
  }

  // the position in the script lives in the machine, shared by the programs that run on it
  Machine* m = machine();
  uint32_t stamp = fnv1a(g_path + '\n' + text);
  if (m->script_stamp != stamp) {
    m->script_stamp = stamp;
    m->script_next = 0;
  }
}

void ensure_loaded() {
  if (!g_loaded) load();
}

void script_entry() {
  ensure_loaded();
  Machine* m = machine();
  // Applies every line that is due, not just one: at 250 ms, lines for 100 and 200 run in this
  // pass and one for 300 waits.
  while (m->script_next < g_lines.size() && g_lines[m->script_next].t <= m->now_ns) {
    const Line& l = g_lines[m->script_next];
    ++m->script_next;  // first: the input may end the program
    l.verb->apply(l.args);
  }
}

}  // namespace

void script_add_verb(const ScriptVerb& verb) {
  for (ScriptVerb& v : added_verbs())
    if (std::strcmp(v.name, verb.name) == 0) {
      // Overwritten in place, so a repeated reset adds no duplicate and pointers to the entry stay
      // valid.
      v = verb;
      return;
    }
  added_verbs().push_back(verb);
}

const ScriptVerb* script_verb(const std::string& name) { return find_verb(name); }

bool script_present() { return !g_path.empty(); }

// May itself trigger the load, so a call before the devices have added their verbs would end in an
// unknown input error.
bool script_exhausted() {
  ensure_loaded();
  return machine()->script_next >= g_lines.size();
}

Time script_last_time() {
  ensure_loaded();
  uint32_t next = machine()->script_next;
  // The position can lie beyond g_lines when no script is set, since load() then does not reset
  // it.
  if (next == 0 || next > g_lines.size()) return 0;
  return g_lines[next - 1].t;
}

// Takes just the path; parsing waits for the first ensure_loaded(), so devices may be reset after
// this.
void script_reset() {
  g_path = setting("SPX_SCRIPT");
  g_loaded = false;
  g_lines.clear();
  add_entry_hook(script_entry);
}

}  // namespace pc
