// Benchmark of the S88 scan, not a test: the virtual time of a full scan of 31 modules at the
// calibrated default clock, and a long run of clock steps to count host instructions per step
// under callgrind:
//
//   valgrind --tool=callgrind --toggle-collect='run_steps(long)' build/tracksignal/s88_bench
//
// (the total Ir of that run divided by the steps printed). Runs on a fresh virtual machine in
// free pacing, like the unit tests, so the virtual figures are exact and repeatable. Prints to
// the host's stdout: this is a developer's harness, not one of the programs.
#include <cstdio>
#include <cstdlib>

#include "pc/pc.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"

namespace {

// n clock steps, whatever the calibration (one step per ClockS88 millisecond meanwhile).
__attribute__((noinline)) void run_steps(long n) {
  uint16_t saved = MsecLoop;
  MsecLoop = 1;
  ClockS88(static_cast<float>(n));
  MsecLoop = saved;
}

}  // namespace

int main(int argc, char** argv) {
  long steps = argc > 1 ? std::atol(argv[1]) : 100000;
  pc::reset_for_test();  // default layout: 31 primary modules
  S88_aantal_1 = 31;
  S88_aantal_sec = 0;
  ClockFreq = DefClockFreq;
  pc::Time t0 = pc::now();
  int32_t count = S88_Init(0);
  double calib_s = static_cast<double>(pc::now() - t0) / pc::kNsPerS;

  const long scan = 31 * 16;
  t0 = pc::now();
  run_steps(scan);
  double scan_ms = static_cast<double>(pc::now() - t0) / pc::kNsPerMs;

  t0 = pc::now();
  run_steps(steps);
  double step_us = static_cast<double>(pc::now() - t0) / pc::kNsPerUs / static_cast<double>(steps);

  std::printf("calibration: %.2f s virtual, delay count %d, %u steps per ms\n", calib_s,
              static_cast<int>(count), static_cast<unsigned>(MsecLoop));
  std::printf("full scan of 31 modules (%ld steps): %.3f ms virtual\n", scan, scan_ms);
  std::printf("clock step: %.2f us virtual (over %ld steps)\n", step_us, steps);
  return 0;
}
