// Benchmark of the track refresh, not a test: 1, 10 and 100 locomotives (a mix of N1, N3, MN
// and M5 decoders with functions) refreshed round robin for 60 s of virtual time.
//
// For each count it prints
//   - from the booster line (the character trace of the track port): the share of line time
//     that carries packet characters;
//   - the share the refresh's own waits predict: per locomotive, the characters of its slots
//     against 1 ms after the frame change plus, per packet copy, the writes of all but the last
//     two characters (the UART holds two) and the wait after it, with every wait as long as
//     the calibrated ClockS88 makes it on this machine;
//   - from the track monitor: the packets per locomotive and the refresh period per
//     locomotive (60 s over the refreshes counted), which must grow linearly with the count.
//
// Runs on a fresh virtual machine in free pacing, so the figures are exact and repeatable.
// Prints to the host's stdout: this is a developer's harness, not one of the programs.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "main/config.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxs881.h"

namespace {

constexpr double kRunSeconds = 60.0;
const char* const kTrace = "refresh_bench.trace";

struct Loco {
  const char* type;
  int16_t address;
};

// The mix: every fourth locomotive of each type, each with functions on.
Loco mix(int i) {
  switch (i % 4) {
    case 0: return {"N1 ", static_cast<int16_t>(1 + i / 4)};
    case 1: return {"N3 ", static_cast<int16_t>(1000 + i)};
    case 2: return {"MN ", static_cast<int16_t>(1 + i / 4)};
    default: return {"M5 ", static_cast<int16_t>(100 + i / 4)};
  }
}

void add_loco(const Loco& l) {
  int16_t n = ++loc_Max;
  Loc_Record& r = LOC[n];
  std::memset(&r, 0, sizeof r);
  r.index = n;
  r.display = n;
  r.address = l.address;
  std::memcpy(r.type, l.type, 4);
  std::memcpy(r.second_type, "   ", 4);
  r.dir = r.dir_wanted = 1;
  r.active = 1;
  r.speed = 10;
  r.F[0] = 1;
  r.F[1] = 1;
  r.F[5] = 1;
  r.F[13] = 1;
  r.send_group[0] = r.send_group[1] = r.send_group[2] = 1;
  if (l.type[1] == '3') r.send_group[4] = 1;  // the longest packet: long address, F13-F16
}

// Duration of one character of a slot under the record's frame, in ns.
double char_ns(const char* type) {
  int divisor = 7, bits = 10;  // DCC: 16457 baud 8N1
  if (type[0] == 'M') {
    divisor = 3;  // 38400 baud 6N1: the locomotive types of the mix
    bits = 8;
  }
  return bits * divisor * 1e9 / 115200.0;
}

// How long ClockS88(ms) really lasts: its steps times the measured step time.
double step_ns = 0;
double wait_ns(float ms) { return static_cast<double>(ClockS88_Steps(ms)) * step_ns; }

// Line time (characters) and cycle time one refresh of record n takes, by the refresh's
// own waits.
void predict(int16_t n, double* busy, double* cycle) {
  const Loc_Record& r = LOC[n];
  double ct = char_ns(r.type);
  *busy = 0;
  *cycle = wait_ns(1.0f);
  for (const Send_Slot& s : r.slot) {
    int chars = std::abs(static_cast<int>(s.length));
    if (s.tag == 'M') {
      float pause = s.length == 18 ? Marklin_Long + 0.2f : Marklin_Short - 0.1f;
      *busy += 2 * chars * ct;
      *cycle += (chars - 2) * ct + wait_ns(pause) + (chars - 2) * ct + wait_ns(4.2f);
    } else if (s.tag == 'N') {
      *busy += chars * ct;
      *cycle += (chars - 2) * ct + wait_ns(4.2f);
    }
  }
}

// Line time of every character in the trace from t0 on, and the time of the last one's end.
double traced_line_ns(pc::Time t0, pc::Time t1) {
  std::FILE* f = std::fopen(kTrace, "r");
  if (!f) return -1;
  char line[128];
  double sum = 0;
  while (std::fgets(line, sizeof line, f)) {
    uint64_t us;
    int com;
    unsigned divisor, lcr, byte;
    if (std::sscanf(line, "%" SCNu64 " COM%d TX %u %x %x", &us, &com, &divisor, &lcr, &byte) !=
        5)
      continue;
    pc::Time start = us * pc::kNsPerUs;
    if (start < t0 || start >= t1) continue;
    int data = 5 + (lcr & 0x03);
    int parity = (lcr & 0x08) ? 1 : 0;
    int stop = (lcr & 0x04) ? 2 : 1;
    sum += (1 + data + parity + stop) * static_cast<double>(divisor) * 1e9 / 115200.0;
  }
  std::fclose(f);
  return sum;
}

struct Result {
  int count;
  double measured_share, predicted_share;
  double period_ms, predicted_period_ms;
  long packets;
  long violations;
};

Result run(int count) {
  std::remove(kTrace);
  pc::reset_for_test(std::string("SPX_TRACE=") + kTrace);
  Init_Defaults();
  S88_aantal_1 = 31;
  S88_aantal_sec = 0;
  std::memset(LOC, 0, sizeof LOC);
  loc_Max = 0;
  trein_loop = 0;
  Kortsl = 0;
  Pauze = 0;
  init_Booster_COM(1);
  baud_Booster_COM("N ");
  delayC = 0;
  S88_Init(0);

  // the step time of the calibrated timer on this machine
  pc::Time s0 = pc::now();
  ClockS88(1000.0f);
  step_ns = static_cast<double>(pc::now() - s0) / static_cast<double>(ClockS88_Steps(1000.0f));

  for (int i = 0; i < count; ++i) add_loco(mix(i));
  for (int16_t n = 1; n <= loc_Max; ++n) Booster_Sequence(n);
  B_online();
  ClockS88(10.0f);  // the 27-step pairs and the frame settle before the run
  pc::track_clear();

  const pc::Time t0 = pc::now();
  const pc::Time t_end = t0 + static_cast<pc::Time>(kRunSeconds * pc::kNsPerS);
  long steps = 0;
  while (pc::now() < t_end) {
    Multi_Protocoll(0);
    ++steps;
  }
  const pc::Time t1 = pc::now();
  const auto& packets = pc::track_packets();

  Result res{};
  res.count = count;
  res.measured_share = traced_line_ns(t0, t1) / static_cast<double>(t1 - t0);

  double busy_sum = 0, cycle_sum = 0;
  std::map<int, long> per_address;  // packets of each locomotive (DCC addresses >= 1000 apart)
  for (int16_t n = 1; n <= loc_Max; ++n) {
    double b, c;
    predict(n, &b, &c);
    busy_sum += b;
    cycle_sum += c;
  }
  res.predicted_share = busy_sum / cycle_sum;
  res.predicted_period_ms = cycle_sum / 1e6;

  long refreshes = 0;
  for (const pc::TrackPacket& p : packets) {
    if (!p.violation.empty()) ++res.violations;
    ++res.packets;
    int key = (p.protocol == pc::TrackProtocol::dcc ? 0 : 100000) + p.address;
    ++per_address[key];
  }
  // refreshes of each locomotive: its packets over the packets one refresh sends
  for (int16_t n = 1; n <= loc_Max; ++n) {
    const Loc_Record& r = LOC[n];
    int per = 0;
    for (const Send_Slot& s : r.slot) per += s.tag == 'M' ? 2 : s.tag == 'N' ? 1 : 0;
    int key = (r.type[0] == 'N' ? 0 : 100000) + r.address;
    if (per > 0) refreshes += per_address[key] / per;
  }
  double mean_refreshes = static_cast<double>(refreshes) / loc_Max;
  res.period_ms = kRunSeconds * 1000.0 / mean_refreshes;
  (void)steps;
  std::remove(kTrace);
  return res;
}

}  // namespace

int main() {
  std::printf("refresh of 1, 10 and 100 locomotives (N1, N3, MN, M5 with functions), %.0f s "
              "virtual each\n",
              kRunSeconds);
  std::printf("%6s %12s %12s %10s %14s %14s %12s %10s\n", "locos", "line share", "predicted",
              "diff", "period ms", "predicted ms", "per loco ms", "packets");
  std::vector<Result> all;
  for (int count : {1, 10, 100}) {
    Result r = run(count);
    all.push_back(r);
    std::printf("%6d %11.2f%% %11.2f%% %9.3f%% %14.2f %14.2f %12.3f %10ld%s\n", r.count,
                100 * r.measured_share, 100 * r.predicted_share,
                100 * (r.measured_share - r.predicted_share), r.period_ms,
                r.predicted_period_ms, r.period_ms / r.count, r.packets,
                r.violations ? "  (violations!)" : "");
  }
  std::printf("step time of the S88 timer: %.1f ns (MsecLoop %u)\n", step_ns,
              static_cast<unsigned>(MsecLoop));
  return 0;
}
