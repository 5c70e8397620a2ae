// Support of the fuzz targets (libFuzzer): a working directory of the target's own, made at
// its start and removed at its end, and the ends of the program under test caught. A fatal
// error of the program (or any end through pc::leave) runs the program's shutdown as always
// and then comes back to the target as the exception spx_fuzz::Ended instead of ending the
// process, so the next input starts from the target's reset.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/shutdown.h"

namespace spx_fuzz {

struct Ended {
  int code;
};

// A file of the working directory, whole, and one written whole.
inline std::string file_text(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
inline void put_file(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string& work_dir() {
  static std::string dir;
  return dir;
}

inline void start(const char* tag) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string("spx-fuzz-") + tag + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) std::abort();
  work_dir() = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(work_dir(), ec);
  });
  pc::set_exit_hook([](int code) { throw Ended{code}; });
}

}  // namespace spx_fuzz
