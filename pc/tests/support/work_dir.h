// A working directory of one test's own: made fresh under the temporary directory, entered
// for the test, then left and removed, so tests that write files never see each other's.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace spx_test {

class ScopedWorkDir {
 public:
  explicit ScopedWorkDir(const std::string& tag) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / ("spx-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
      ADD_FAILURE() << "cannot make a directory from " << tmpl;
      return;
    }
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ScopedWorkDir() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_, old_;
};

// A file of the working directory written or read whole, bytes as they are.
inline void put_file(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string file_bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace spx_test
