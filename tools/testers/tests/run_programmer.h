// Test support: a programmer (or the main program) run for real in a scratch directory,
// headless and free-paced, with its script, and what it left: the exit code, the track log
// (SPX_TRACK_LOG) as events, the files and the screen dumps.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/run_program.h"

namespace txst_test {

// One line of the track log: a burst, a booster change or a speaker change.
struct Event {
  std::string kind;  // "burst", "booster", "speaker"
  long us = 0;
  std::string power;                      // burst: off, main, prog; booster: its new state
  std::map<std::string, std::string> f;   // burst: its key=value fields
  std::string address;                    // burst: the address or "-"
  int hz = 0;                             // speaker
  int count() const { return std::stoi(f.at("count")); }
  // A burst in brief: "<power> <address> <format> f0=<v> f1-4=<vvvv> <speed> x<count>".
  std::string brief() const {
    return power + " " + address + " " + f.at("format") + " f0=" + f.at("f0") +
           " f1-4=" + f.at("f1-4") + " " + f.at("speed") + " x" + f.at("count");
  }
};

inline std::vector<Event> parse_track_log(const std::string& text) {
  std::vector<Event> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    Event e;
    std::string com, kind;
    w >> e.us >> com;
    if (com == "speaker") {
      e.kind = "speaker";
      w >> e.hz;
    } else {
      w >> kind;
      e.kind = kind;
      if (kind == "booster") {
        w >> e.power;
      } else if (kind == "burst") {
        std::string proto, bit;
        w >> e.power >> proto >> bit >> e.address;
        for (std::string kv; w >> kv;) {
          size_t eq = kv.find('=');
          if (eq == std::string::npos) continue;
          std::string k = kv.substr(0, eq);
          if (k == "violation") {
            std::string rest;
            std::getline(w, rest);
            e.f[k] = kv.substr(eq + 1) + rest;
            break;
          }
          e.f[k] = kv.substr(eq + 1);
        }
      }
    }
    out.push_back(e);
  }
  return out;
}

class Programmer {
 public:
  // A file of the working directory before the run.
  void write(const std::string& name, const std::string& text) { dir_.write(name, text); }
  std::string read(const std::string& name) const { return dir_.read(name); }
  bool exists(const std::string& name) const { return dir_.exists(name); }
  const spx_test::WorkDir& dir() const { return dir_; }

  // Runs bin/<program> with the script and the settings (extra: more of them, e.g.
  // SPX_TRACE); the exit code.
  int run(const std::string& program, const std::string& script,
          const std::map<std::string, std::string>& extra = {}) {
    dir_.write("script.txt", script);
    std::map<std::string, std::string> env = {{"SPX_TRACK_LOG", "track.log"}};
    for (const auto& [k, v] : extra) env[k] = v;
    rc_ = spx_test::run_program(std::string(SPX_BIN_DIR) + "/" + program, {}, dir_.path(),
                                spx_test::script_env(env));
    events_ = parse_track_log(dir_.read("track.log"));
    return rc_;
  }
  std::string log() const { return dir_.read("program.log"); }

  const std::vector<Event>& events() const { return events_; }
  // The bursts in brief, in order.
  std::vector<std::string> bursts() const {
    std::vector<std::string> out;
    for (const Event& e : events_)
      if (e.kind == "burst") out.push_back(e.brief());
    return out;
  }
  spx_test::Dump dump(const std::string& name) const { return spx_test::read_dump(dir_ / name); }

 private:
  spx_test::WorkDir dir_;
  int rc_ = -1;
  std::vector<Event> events_;
};

}  // namespace txst_test
