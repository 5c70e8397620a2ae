// Test support: a locomotive as the programs' files carry it, for the tests that give the real
// programs a database or an exchange file: the main program's database line, and the name in
// its 18 characters, plain or with the locomotive editor's '%' for a blank.
#pragma once

#include <cstdio>
#include <string>

namespace spx_test {

// The name blank-padded or cut to 18 characters.
inline std::string name18(const std::string& n) {
  std::string s = n;
  s.resize(18, ' ');
  return s;
}

// The name as chd-locs.tmp carries it: 18 characters, blanks as '%'.
inline std::string pct(const std::string& n) {
  std::string s = name18(n);
  for (char& c : s)
    if (c == ' ') c = '%';
  return s;
}

// A locomotive line of spoorvex.dbf as the main program writes it: type code, the name, the
// address, the second address with its type code (none: 0 and ""), direction 1, no hand
// function, every function value 0.
inline std::string loc_line(const std::string& type, const std::string& name, int address,
                            int second = 0, const std::string& second_type = "") {
  char buf[200];
  std::string t2 = second_type.empty() ? "    " : second_type + " ";
  int n = std::snprintf(buf, sizeof buf, "%s \"%s\" %5d %5d %s%2d %2d", type.c_str(),
                        name18(name).c_str(), address, second, t2.c_str(), 1, 0);
  for (int f = 0; f <= 16; ++f)
    n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%3d", 0);
  return std::string(buf) + " \n";
}

}  // namespace spx_test
