// Every test program runs in a working directory of its own, so the files the programs write
// (database, ini, exchange files) never land in the build tree and parallel test processes
// never share one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path g_dir;
pid_t g_owner = 0;

// Also on exit(): a re-executed death test's child ends that way, without the environment's
// tear-down. A forked child shares its parent's directory and leaves it alone.
void remove_scratch() {
  std::error_code ec;
  if (!g_dir.empty() && getpid() == g_owner) std::filesystem::remove_all(g_dir, ec);
}

class ScratchDir : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "spx-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("spx tests: mkdtemp");
      std::exit(1);
    }
    dir_ = tmpl;
    g_dir = dir_;
    g_owner = getpid();
    std::atexit(remove_scratch);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
    g_dir.clear();
  }

 private:
  std::filesystem::path dir_, old_;
};

const auto* const kScratch = ::testing::AddGlobalTestEnvironment(new ScratchDir);

}  // namespace
