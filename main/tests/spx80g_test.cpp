// The fatal exit, in process: whatever was running, the booster is switched off and the host
// port restored before the program ends with exit code 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "main/interr.h"
#include "main/spx80g.h"
#include "pc/pc.h"
#include "tracksignal/booster.h"

namespace {

std::string last_line_with(const std::string& text, const std::string& what) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find(what) != std::string::npos) last = line;
  return last;
}

TEST(FatalExit, SwitchesTheBoosterOffAndRestoresTheHostPort) {
  char tmpl[] = "/tmp/spx-exit-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  const std::string trace = tmpl;
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_SCREEN=headless;SPX_COM2=track;SPX_TRACE=" + trace);
        init_Interr(2, 12, 7);
        init_Booster_COM(1);
        B_online();
        std::snprintf(txttmp, sizeof txttmp, "fatale fout");
        EXIT();
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream f(trace);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_NE(s.str().find("COM1 MCR 09"), std::string::npos) << s.str();  // it was on
  std::string booster = last_line_with(s.str(), "COM1 MCR");
  std::string host = last_line_with(s.str(), "COM2 MCR");
  EXPECT_EQ(booster.substr(booster.size() - 2), "08") << s.str();
  EXPECT_EQ(host.substr(host.size() - 2), "00") << s.str();
  std::remove(trace.c_str());
}

}  // namespace
