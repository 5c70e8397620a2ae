// End to end: the real program in real time, a host client on the other side of the COM2
// pseudo-terminal, as a train-control program on the same PC would talk to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "main/tests/run_program.h"
#include "pc/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

// Every wait is a generous wall-clock bound: it only ends a test that already failed, so a
// loaded machine slows a run down but never decides its verdict.
constexpr int kGenerousMs = 60000;

// The program started in dir; stopped when the test leaves.
class Program {
 public:
  Program(const spx_test::WorkDir& dir, const std::vector<std::string>& env_add) {
    std::vector<std::string> env_s;
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, "SPX_", 4) != 0) env_s.push_back(*e);
    for (const std::string& e : env_add) env_s.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = kSpoorvex;
    char* argv[] = {prog.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.path().c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::string log = (dir / "program.log").string();
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Program() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // The exit code once the program ended within ms, else -1.
  int wait(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

// The host program's side of the port.
class HostClient {
 public:
  explicit HostClient(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~HostClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  // Exactly n bytes, or what came within ms.
  Bytes read(size_t n, int ms = kGenerousMs) {
    Bytes out;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < n && Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[256];
      ssize_t k = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
      if (k > 0) out.insert(out.end(), buf, buf + k);
    }
    return out;
  }
  Bytes ask(const Bytes& cmd, size_t n, int ms = kGenerousMs) {
    send(cmd);
    return read(n, ms);
  }

 private:
  int fd_ = -1;
};

Bytes reply(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0x0D);
  b.push_back(']');
  return b;
}

// The program started in dir with its machine file mapped, and a host connected to its COM2
// once the program serves the port, or a failure.
struct Session {
  explicit Session(const std::string& pace)
      : program(dir, {"SPX_SCREEN=headless", "SPX_PACE=" + pace, "SPX_COM1=track",
                      "SPX_COM2=pty", "SPX_SCREEN_DUMP=end.txt"}) {}
  ~Session() {
    if (m) munmap(m, sizeof(pc::Machine));
  }
  bool connect() {
    if (!program.started()) return false;
    auto until = Clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (!std::filesystem::is_symlink(dir / "COM2") && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::is_symlink(dir / "COM2")) return false;
    int fd = ::open((dir / ".spoorvex-pc").c_str(), O_RDWR);
    if (fd < 0) return false;
    void* p = mmap(nullptr, sizeof(pc::Machine), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return false;
    m = static_cast<pc::Machine*>(p);
    // The link comes with the machine, before the program opens the port, which drops what
    // came before, as a UART does: a host starts once the start screen (drawn after the
    // port was opened) shows, as it would after the command station.
    while (!shows("S p o o r v e x") && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!shows("S p o o r v e x")) return false;
    host = std::make_unique<HostClient>((dir / "COM2").string());
    return host->ok();
  }
  bool shows(const std::string& text) const {
    std::string screen;
    for (uint16_t cell : m->video) screen += static_cast<char>(cell & 0xFF);
    return screen.find(text) != std::string::npos;
  }
  spx_test::WorkDir dir;
  Program program;
  pc::Machine* m = nullptr;
  std::unique_ptr<HostClient> host;
};

// P50X only; start-up (the S88 calibration) may still be running: the bytes wait in the ring
void p50x_only(HostClient& host) {
  Bytes mode = reply("P50X only mode (P50 is disabled)");
  EXPECT_EQ(host.ask({'x', 'Z', 'z', 'A', '1', 0x0D}, mode.size(), kGenerousMs), mode);
}

// Free pacing: the program's virtual time runs on its own, whatever the machine's load; the
// host is on the real pseudo-terminal all the same.
TEST(HostEndToEnd, AP50xHostDrivesALocomotiveAndATurnoutReadsS88AndCollectsEvents) {
  Session s("free");
  ASSERT_TRUE(s.connect());
  HostClient& host = *s.host;
  auto& dir = s.dir;
  auto& program = s.program;

  p50x_only(host);
  EXPECT_EQ(host.ask({0x9C, 0x00}, 1), Bytes{0x00});  // as Railroad & Co. does (no time-out)
  EXPECT_EQ(host.ask({0xA7}, 1), Bytes{0x00});                             // power on
  EXPECT_EQ(host.ask({0xA2}, 1), Bytes{0x08});
  EXPECT_EQ(host.ask({0x80, 0x03, 0x00, 0x40, 0x30}, 1), Bytes{0x00});  // locomotive 3
  EXPECT_EQ(host.ask({0x90, 0x0A, 0xC0}, 1), Bytes{0x00});              // turnout 10

  // contact 1.01 occupied, as the inspection tool would set it
  pc::Machine* m = s.m;
  m->s88_contacts[0][0] = 0x8000;

  bool turnout_event = false, sensor_event = false;
  auto stop = Clock::now() + std::chrono::milliseconds(kGenerousMs);
  while (Clock::now() < stop && !(turnout_event && sensor_event)) {
    Bytes ev = host.ask({0xC8}, 1);
    ASSERT_EQ(ev.size(), 1u);
    if (ev[0] & 0x80) {
      Bytes ev2 = host.read(1);
      ASSERT_EQ(ev2.size(), 1u);
      if (ev2[0] & 0x80) host.read(1);
    }
    if (ev[0] & 0x20) {
      Bytes n = host.ask({0xCA}, 1);
      ASSERT_EQ(n.size(), 1u);
      Bytes entries = host.read(2u * n[0]);
      for (size_t i = 0; i + 1 < entries.size(); i += 2)
        if (entries[i] == 10 && entries[i + 1] == 0x80) turnout_event = true;  // coil off, pos 1
    }
    host.send({0xCB});
    for (;;) {
      Bytes module = host.read(1);
      ASSERT_EQ(module.size(), 1u);
      if (module[0] == 0) break;
      Bytes w = host.read(2);
      if (module[0] == 1 && w == Bytes{0x80, 0x00}) sensor_event = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(turnout_event);
  EXPECT_TRUE(sensor_event);
  EXPECT_EQ(m->dcc[3].dir, 1);
  EXPECT_EQ(m->dcc[3].speed, 16);  // host speed 64 at 28 steps: step 15

  EXPECT_EQ(host.ask({0xA6}, 1), Bytes{0x00});  // after a power-on: the track goes off
  EXPECT_EQ(host.ask({0xA2}, 1), Bytes{0x00});
  EXPECT_EQ(host.ask({0xA6}, 1), Bytes{0x00});  // and now the program ends
  EXPECT_EQ(program.wait(kGenerousMs), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "COM2")));
}

// Realtime pacing, as `make run` starts it: the host is served while virtual time follows the
// wall clock. Nothing here is timed; only the answers count.
TEST(HostEndToEnd, AHostIsServedInRealTime) {
  Session s("realtime");
  ASSERT_TRUE(s.connect());
  HostClient& host = *s.host;
  p50x_only(host);
  EXPECT_EQ(host.ask({0xA7}, 1), Bytes{0x00});  // power on
  EXPECT_EQ(host.ask({0xA2}, 1), Bytes{0x08});
  EXPECT_EQ(host.ask({0xA6}, 1), Bytes{0x00});  // the track goes off
  EXPECT_EQ(host.ask({0xA6}, 1), Bytes{0x00});  // and the program ends
  EXPECT_EQ(s.program.wait(kGenerousMs), 0);
}

}  // namespace
