// A stand-in companion program for the tests of the companion keys, until the real programs
// exist. Started by the main program through the runner under a companion's name (a link to
// this program), it records that it ran and what the exchange files held, then does what the
// test asked of it.
//
// The order for program NAME (lower case, without ".exe") is the file standin-NAME.txt of the
// working directory, one directive a line:
//   file <name>      the lines up to a line "end" become file <name>, each with its line end
//   bytes <name>     the same, without the line end of the last line
//   booster on       the booster left on, and the booster port in another frame
//   exit <n>         the exit code (default 0)
// Every run appends "<NAME> <virtual ms> <.tmp files present, sorted>" to standin.log and
// copies each .tmp file present at its start to seen-<NAME>-<file>.txt (file in lower case).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/pc.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The booster on and the port in the Motorola accessory frame: what a programming tool may
// leave behind.
void booster_on() {
  uint16_t base = pc::bios_word(0);
  outportb(static_cast<uint16_t>(base + 3), 0x80);
  outportb(base, 1);
  outportb(static_cast<uint16_t>(base + 1), 0);
  outportb(static_cast<uint16_t>(base + 3), 0x1F);
  outportb(static_cast<uint16_t>(base + 4), 0x09);
}

}  // namespace

int main(int, char** argv) {
  std::string name = lower(fs::path(argv[0]).filename().string());
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
    name.resize(name.size() - 4);

  std::vector<std::string> seen;
  for (const auto& e : fs::directory_iterator(".")) {
    std::string f = e.path().filename().string();
    if (e.is_regular_file() && lower(e.path().extension().string()) == ".tmp") seen.push_back(f);
  }
  std::sort(seen.begin(), seen.end());
  std::ostringstream log;
  log << name << ' ' << pc::now_us() / 1000;
  for (const std::string& f : seen) {
    log << ' ' << f;
    fs::copy_file(f, "seen-" + name + "-" + lower(f) + ".txt",
                  fs::copy_options::overwrite_existing);
  }
  std::ofstream("standin.log", std::ios::app) << log.str() << '\n';

  int rc = 0;
  std::ifstream order("standin-" + name + ".txt");
  std::string line;
  while (std::getline(order, line)) {
    std::istringstream w(line);
    std::string verb, arg;
    w >> verb >> arg;
    if (verb == "file" || verb == "bytes") {
      std::string text, l;
      bool first = true;
      while (std::getline(order, l) && l != "end") {
        if (!first) text += '\n';
        text += l;
        first = false;
      }
      if (verb == "file" && !first) text += '\n';
      std::ofstream(arg, std::ios::binary) << text;
    } else if (verb == "booster" && arg == "on") {
      booster_on();
    } else if (verb == "exit") {
      rc = std::stoi(arg);
    } else if (!verb.empty()) {
      std::cerr << "standin: unknown directive " << line << '\n';
      return 99;
    }
  }
  return rc;
}
