// Benchmark of the host interface, not a test. The real program (Spoorvex_Main) runs in free
// pacing with 10 locomotives of mixed types refreshing; a host in this process answers on
// COM2 as a P50X host does: it waits for each reply before it sends the next command.
//
// 1. Latency at 9600 baud: 1000 XLok commands, each after a pause of 20..80 ms (so they meet
//    the refresh at every phase), each changing the speed of one of the 10 locomotives. Per
//    command: the wait for the main loop's next pass (from the last byte on the line to the
//    start of the reply, which the interpreter sends as soon as it takes the command: the
//    floor, the refresh step in progress) and the latency (from the last byte to the start
//    of the first booster character after the reply, which begins the locomotive's rebuilt
//    packet). The target: latency at the 99th percentile within the floor's plus 1 ms.
// 2. Throughput at 38400 baud: XLok and XStatus commands back to back for 10 s of virtual
//    time, against what the line carries for this exchange (5 + 1 or 1 + 1 characters of 11
//    bits each way, in turn).
//
// Prints to the host's stdout: this is a developer's harness, not one of the programs.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/spx80g.h"
#include "pc/com.h"
#include "pc/pc.h"
#include "pc/shutdown.h"
#include "pc/track.h"
#include "pc/uart.h"

namespace {

namespace fs = std::filesystem;

struct Loco {
  const char* type;
  int address;
};
const Loco kLocos[10] = {{"N1", 3},    {"N3", 1002}, {"MN", 5}, {"M5", 6}, {"NB", 7},
                         {"N1", 8},    {"MN", 9},    {"N3", 1010}, {"M5", 11}, {"MO", 12}};

std::string database() {
  std::string db;
  for (const Loco& l : kLocos) {
    char line[200];
    int n = std::snprintf(line, sizeof line, "%s  \"Loc %-14d\" %5d %5d     %2d %2d", l.type,
                          l.address, l.address, 0, 1, 0);
    for (int f = 0; f <= 16; ++f)
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%3d", f < 3 ? 1 : 0);
    db += std::string(line) + " \n";
  }
  return db;
}

enum class Mode { latency, throughput_xlok, throughput_status };

struct Command {
  int address;
  pc::Time last_byte;    // its last byte has landed
  pc::Time reply = 0;    // start of the reply's first character
};

// The host: sends, waits for the whole reply, pauses, sends the next.
class Host : public pc::UartBackend {
 public:
  Mode mode = Mode::latency;
  int wanted = 1000;
  pc::Time run_for = 0;  // throughput: how long the run lasts
  pc::Time stop_at = 0;  // and when it ends
  std::vector<Command> done;

  void transmit(pc::Uart& u, uint8_t byte, const pc::UartFrame&, pc::Time start) override {
    if (ending_) return;
    reply_.push_back(byte);
    if (reply_start_ == 0) reply_start_ = start;
    if (phase_ == 0) {
      if (byte == ']') next(u, {0xA7}, 1);  // P50X only: now power on
      return;
    }
    if (reply_.size() < expect_) return;
    pc::Time end = start + char_time_;
    if (phase_ == 2) {  // a command of the run
      cmd_.reply = reply_start_;
      done.push_back(cmd_);
    } else if (run_for) {
      stop_at = end + run_for;
    }
    phase_ = 2;
    reply_.clear();
    reply_start_ = 0;
    bool finished = static_cast<int>(done.size()) >= wanted || (stop_at && end >= stop_at);
    if (finished) {
      if (!ending_) {
        ending_ = true;
        send_at(u, {0xA6}, end);  // power off after the power-on: track off
        send_at(u, {0xA6}, end + 10 * char_time_);  // and end the program
      }
      return;
    }
    pc::Time at = end;
    if (mode == Mode::latency) at += (20 + static_cast<pc::Time>(rand_() % 61)) * pc::kNsPerMs;
    if (mode == Mode::throughput_status) {
      cmd_ = Command{0, 0};
      expect_ = 1;
      send_at(u, {0xA2}, at);
      cmd_.last_byte = at + char_time_;
      return;
    }
    int k = static_cast<int>(done.size());
    const Loco& l = kLocos[k % 10];
    uint8_t speed = (k / 10) % 2 ? 30 : 100;
    cmd_ = Command{l.address, 0};
    expect_ = 1;
    send_at(u, {0x80, static_cast<uint8_t>(l.address & 0xFF), static_cast<uint8_t>(l.address >> 8),
                speed, 0x20},
            at);
    cmd_.last_byte = at + 5 * char_time_;
  }
  void modem_control(pc::Uart&, bool, bool, pc::Time) override {}
  void line_break(pc::Uart&, bool, pc::Time) override {}
  uint8_t modem_inputs() override { return pc::MSR_CTS | pc::MSR_DSR | pc::MSR_DCD; }
  void sync(pc::Uart&, pc::Time) override {}
  void close(pc::Uart&) override {}

  void start(pc::Uart& u, pc::Time t) {
    pc::UartFrame f{static_cast<uint8_t>(u.lcr & pc::LCR_FRAME_MASK), u.divisor};
    char_time_ = f.half_offset(static_cast<uint64_t>(f.halves()));
    const char* z = "ZzA1\r";
    std::vector<uint8_t> b(z, z + 5);
    send_at(u, b, t);
  }

 private:
  void next(pc::Uart& u, const std::vector<uint8_t>& b, size_t expect) {
    phase_ = 1;
    reply_.clear();
    reply_start_ = 0;
    expect_ = expect;
    send_at(u, b, pc::now());
  }
  void send_at(pc::Uart& u, const std::vector<uint8_t>& b, pc::Time t) {
    for (uint8_t c : b) pc::uart_rx_enqueue(u, c, 0, t);
  }
  uint32_t rand_() { return seed_ = seed_ * 1103515245u + 12345u, (seed_ >> 16) & 0x7FFF; }

  int phase_ = 0;  // 0 mode, 1 power on, 2 the run
  bool ending_ = false;
  size_t expect_ = 0;
  std::vector<uint8_t> reply_;
  pc::Time reply_start_ = 0;
  pc::Time char_time_ = 0;
  Command cmd_{0, 0};
  uint32_t seed_ = 12345;
};

Host g_host;

// The booster port's backend as it was, with the start of every character noted.
class BoosterTap : public pc::UartBackend {
 public:
  pc::UartBackend* inner = nullptr;
  std::vector<pc::Time> starts;
  void transmit(pc::Uart& u, uint8_t byte, const pc::UartFrame& f, pc::Time start) override {
    starts.push_back(start);
    inner->transmit(u, byte, f, start);
  }
  void modem_control(pc::Uart& u, bool dtr, bool rts, pc::Time t) override {
    inner->modem_control(u, dtr, rts, t);
  }
  void line_break(pc::Uart& u, bool on, pc::Time t) override { inner->line_break(u, on, t); }
  uint8_t modem_inputs() override { return inner->modem_inputs(); }
  void sync(pc::Uart& u, pc::Time t) override { inner->sync(u, t); }
  void close(pc::Uart& u) override { inner->close(u); }
};

BoosterTap g_tap;

double us(pc::Time t) { return static_cast<double>(t) / 1000.0; }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

void report_latency() {
  // After the reply the interpreter changes the record and the main loop sends it at once:
  // the booster's first character after the reply begins the locomotive's new packet (the
  // track monitor confirms the packet's address).
  const std::vector<pc::TrackPacket>& packets = pc::track_packets();
  std::vector<double> floor, latency, added;
  size_t missing = 0;
  for (const Command& c : g_host.done) {
    auto ch = std::lower_bound(g_tap.starts.begin(), g_tap.starts.end(), c.reply);
    const pc::TrackPacket* packet = nullptr;
    if (ch != g_tap.starts.end())
      for (const pc::TrackPacket& p : packets)
        if (p.end > *ch) {
          packet = &p;
          break;
        }
    if (!packet || packet->address != c.address || !packet->violation.empty()) {
      ++missing;
      continue;
    }
    pc::Time first = *ch;
    floor.push_back(us(c.reply - c.last_byte));
    latency.push_back(us(first - c.last_byte));
    added.push_back(us(first - c.reply));
  }
  std::printf("latency at 9600 baud, %zu XLok commands (%zu not followed by their locomotive's packet)\n",
              latency.size(), missing);
  std::printf("  %-34s %9s %9s %9s\n", "", "p50 us", "p99 us", "max us");
  std::printf("  %-34s %9.0f %9.0f %9.0f\n", "floor: last byte to reply", percentile(floor, 0.5),
              percentile(floor, 0.99), percentile(floor, 1.0));
  std::printf("  %-34s %9.0f %9.0f %9.0f\n", "latency: last byte to packet",
              percentile(latency, 0.5), percentile(latency, 0.99), percentile(latency, 1.0));
  std::printf("  %-34s %9.0f %9.0f %9.0f\n", "added: reply to packet", percentile(added, 0.5),
              percentile(added, 0.99), percentile(added, 1.0));
  double a99 = percentile(added, 0.99);
  std::printf("  target: latency within the floor + 1000 us at p99: %.0f us over the floor: %s\n",
              a99, a99 <= 1000 ? "met" : "NOT met");
}

void report_throughput(const char* what, double chars_per_cmd) {
  const std::vector<Command>& d = g_host.done;
  if (d.size() < 2) {
    std::printf("%s: no commands\n", what);
    return;
  }
  double secs = static_cast<double>(d.back().reply - d.front().last_byte) / 1e9;
  double rate = static_cast<double>(d.size() - 1) / secs;
  double line = 38400.0 / 11.0 / chars_per_cmd;
  std::printf("throughput at 38400 baud, %s: %.1f commands/s, the line carries %.1f: %.1f %%\n",
              what, rate, line, 100.0 * rate / line);
}

int run(Mode mode, const char* baud_token) {
  char tmpl[] = "/tmp/spx-host-bench-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  fs::current_path(dir);
  std::ofstream("spoorvex.dbf") << database();
  setenv("SPX_PACE", "free", 1);
  setenv("SPX_SCREEN", "headless", 1);
  setenv("SPX_COM2", "pty", 1);
  setenv("SPX_BIN", SPX_BIN_DIR, 1);
  pc::init();
  pc::Uart* u = pc::com_uart(2);
  u->backend = &g_host;
  pc::Uart* booster = pc::com_uart(1);
  g_tap.inner = booster->backend;
  booster->backend = &g_tap;
  g_host.mode = mode;
  if (mode != Mode::latency) {
    g_host.wanted = 1 << 30;
    g_host.run_for = 10 * pc::kNsPerS;
  }
  // the host starts once the port is open: its first bytes wait in the ring until the loop
  static pc::Uart* port = u;
  pc::add_entry_hook([] {
    static bool started = false;
    if (!started && (port->mcr & pc::MCR_OUT2)) {
      started = true;
      g_host.start(*port, pc::now());
    }
  });
  std::string prog = "spoorvex";
  std::string token = baud_token;
  char* argv[] = {prog.data(), token.empty() ? nullptr : token.data(), nullptr};
  // the program ends through its shutdown; the report follows it in this process
  struct Ended {
    int code;
  };
  pc::set_exit_hook([](int code) { throw Ended{code}; });
  int rc = 0;
  try {
    Spoorvex_Main(token.empty() ? 1 : 2, argv);
  } catch (const Ended& e) {
    rc = e.code;
  }
  if (mode == Mode::latency) report_latency();
  if (mode == Mode::throughput_xlok) report_throughput("XLok (5 + 1 characters)", 6.0);
  if (mode == Mode::throughput_status) report_throughput("XStatus (1 + 1 characters)", 2.0);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "latency") return run(Mode::latency, "");
  if (what == "xlok") return run(Mode::throughput_xlok, "BA=38400");
  if (what == "status") return run(Mode::throughput_status, "BA=38400");
  // each part in a fresh process: the program and its machine run once per process
  std::string self = fs::absolute(argv[0]).string();
  int rc = 0;
  for (const char* part : {"latency", "xlok", "status"})
    rc |= std::system((self + " " + part).c_str());
  return rc == 0 ? 0 : 1;
}
