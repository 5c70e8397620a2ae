// Realtime pacing keeps the track signal whole when the program falls behind the wall clock:
// the program is stopped a few times while the track is on (as a loaded machine deschedules
// it), and the track monitor must find no malformed packet. The program switches the track
// off itself at the end, so no end cuts a packet short.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "main/tests/run_program.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

TEST(Realtime, AProgramThatFallsBehindSlowsTheSignalDownButNeverBreaksAPacket) {
  spx_test::WorkDir dir;
  // the S88 count of an earlier run: no calibration, so the track is on soon
  dir.write("Spoorvex.ini", "versie:8.0.g UL=201 \nClockFreq 9 \nGamepoort\n");
  dir.write("script.txt", "3000 key Space\n5500 key Space\n6000 stop\n");
  spx_test::Program p(std::string(SPX_BIN_DIR) + "/spoorvex", dir.path(),
                      {{"SPX_PACE", "realtime"},
                       {"SPX_SCREEN", "headless"},
                       {"SPX_COM2", "none"},
                       {"SPX_SCRIPT", "script.txt"},
                       {"SPX_TRACE", "trace.txt"}});
  ASSERT_TRUE(p.started());
  for (int i = 0; i < 6000 && dir.read("trace.txt").find("COM1 MCR 09") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(dir.read("trace.txt").find("COM1 MCR 09"), std::string::npos);
  for (int stop_ms : {30, 150, 400}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    p.signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(stop_ms));
    p.signal(SIGCONT);
  }
  EXPECT_EQ(p.wait(), 0);

  auto m = std::make_unique<pc::Machine>();
  ASSERT_TRUE(spx_test::read_machine(dir.path(), m.get()));
  EXPECT_GT(m->track_packets, 50u);
  EXPECT_EQ(m->track_violations, 0u);
}

}  // namespace
