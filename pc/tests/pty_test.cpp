// The pty and tty backends: a host program on the other end of a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/pty.h"
#include "pc/tty.h"
#include "pc/uart.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> g_rx;

// The program's side: a receive handler on IRQ3 for COM2.
void rx_isr() {
  while (!(inportb(0x2FA) & 0x01)) g_rx.push_back(inportb(0x2F8));
  outportb(0x20, 0x20);
}

void open_com2(uint8_t divisor, uint8_t lcr) {
  outportb(0x2FB, 0x80);
  outportb(0x2F8, divisor);
  outportb(0x2F9, 0);
  outportb(0x2FB, lcr);
  outportb(0x2F9, 0x01);
  setvect(0x0B, rx_isr);
  outportb(0x21, inportb(0x21) & ~0x08);
  outportb(0x2FC, 0x0B);
}

void send_com2(const std::string& s) {
  for (char c : s) {
    while (!(inportb(0x2FD) & 0x20)) {
    }
    outportb(0x2F8, static_cast<uint8_t>(c));
  }
}

// A pseudo-terminal hands written bytes to its other end a little later, from a kernel worker
// that a loaded machine can hold up; virtual time runs free meanwhile. So a test waits on the
// wall clock, generously, until the bytes are there before it lets virtual time decide.
constexpr auto kGenerous = std::chrono::seconds(30);

bool readable(int fd, int n) {
  auto until = std::chrono::steady_clock::now() + kGenerous;
  int have = 0;
  while (ioctl(fd, FIONREAD, &have) == 0 && have < n && std::chrono::steady_clock::now() < until)
    usleep(1000);
  return have >= n;
}

// Exactly n bytes, or what came before the wait ran out.
std::string read_n(int fd, size_t n) {
  std::string out;
  char buf[256];
  auto until = std::chrono::steady_clock::now() + kGenerous;
  while (out.size() < n && std::chrono::steady_clock::now() < until) {
    ssize_t k = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (k > 0)
      out.append(buf, static_cast<size_t>(k));
    else
      usleep(1000);
  }
  return out;
}

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/spx-pty-XXXXXX";
    dir_ = mkdtemp(tmpl);
    home_ = fs::current_path();
    fs::current_path(dir_);
    g_rx.clear();
    pc::reset_for_test("SPX_COM2=pty");
  }
  void TearDown() override {
    pc::reset_for_test("SPX_COM2=none");
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  fs::path dir_, home_;
};

TEST_F(Pty, TheLinkLeadsAHostToAPrivateRawSlave) {
  ASSERT_TRUE(fs::is_symlink("COM2"));
  std::string slave = fs::read_symlink("COM2").string();
  EXPECT_EQ(slave, pc::pty_slave_path(2));
  struct stat st {};
  ASSERT_EQ(stat(slave.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  pc::reset_for_test("SPX_COM2=none");  // the program ends
  EXPECT_FALSE(fs::exists(fs::symlink_status("COM2")));
}

TEST_F(Pty, ALinkOfALiveProgramIsLeftAlone) {
  pc::reset_for_test("SPX_COM2=none");
  // the main program holds its link while a companion that it started opens the ports
  int other = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  int lock = ::open(".COM2.lock", O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  fs::create_symlink(ptsname(other), "COM2");
  pc::reset_for_test("SPX_COM2=pty");
  EXPECT_EQ(fs::read_symlink("COM2").string(), std::string(ptsname(other)));
  pc::reset_for_test("SPX_COM2=none");
  EXPECT_EQ(fs::read_symlink("COM2").string(), std::string(ptsname(other)));  // not ours
  EXPECT_TRUE(fs::exists(".COM2.lock"));
  ::close(lock);
  ::close(other);
}

TEST_F(Pty, AStaleLinkIsReplacedAlsoWhenItsTerminalNowServesAnotherProgram) {
  pc::reset_for_test("SPX_COM2=none");
  // left by a program that died; its pseudo-terminal number went to someone else's terminal
  int other = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  for (const std::string& target : {std::string(ptsname(other)), std::string("/dev/pts/gone")}) {
    SCOPED_TRACE(target);
    fs::create_symlink(target, "COM2");
    pc::reset_for_test("SPX_COM2=pty");
    EXPECT_EQ(fs::read_symlink("COM2").string(), pc::pty_slave_path(2));
    EXPECT_NE(pc::pty_slave_path(2), std::string(ptsname(other)));
    pc::reset_for_test("SPX_COM2=none");  // gone with its lock at the end
    EXPECT_FALSE(fs::exists(fs::symlink_status("COM2")));
    EXPECT_FALSE(fs::exists(".COM2.lock"));
  }
  ::close(other);
}

// The descriptors of this process that lead to path.
std::vector<int> descriptors_of(const std::string& path) {
  std::vector<int> fds;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    fs::path target = fs::read_symlink(e.path(), ec);
    if (!ec && target == path) fds.push_back(std::stoi(e.path().filename().string()));
  }
  return fds;
}

// The backend's master: the program's side of the port.
int master() {
  std::vector<int> fds = descriptors_of("/dev/ptmx");
  for (int fd : descriptors_of("/dev/pts/ptmx")) fds.push_back(fd);
  return fds.size() == 1 ? fds[0] : -1;
}

bool close_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST_F(Pty, AProgramTheRunnerStartsInheritsNoneOfThePortsDescriptors) {
  std::vector<int> ours = descriptors_of(pc::pty_slave_path(2));
  for (int fd : descriptors_of("/dev/ptmx")) ours.push_back(fd);
  for (int fd : descriptors_of("/dev/pts/ptmx")) ours.push_back(fd);
  ASSERT_EQ(ours.size(), 2u);  // the master and the slave kept open
  for (int fd : ours) EXPECT_TRUE(close_on_exec(fd)) << "descriptor " << fd;
}

TEST_F(Pty, BytesPassBothWaysAndAHostMayReopenThePort) {
  open_com2(12, 0x03);
  int host = ::open("COM2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::write(host, "xV\r", 3), 3);
  ASSERT_TRUE(readable(master(), 3));
  delay(20);
  EXPECT_EQ(std::string(g_rx.begin(), g_rx.end()), "xV\r");
  send_com2("\r]");
  delay(5);  // the last character leaves the transmitter
  EXPECT_EQ(read_n(host, 2), "\r]");
  ::close(host);  // the host lets go and comes back: the port goes on working
  send_com2("lost?");
  delay(10);
  host = ::open("COM2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  ASSERT_TRUE(readable(host, 5));  // what was sent meanwhile, dropped by the new host
  tcflush(host, TCIFLUSH);
  ASSERT_EQ(::write(host, "Z", 1), 1);
  ASSERT_TRUE(readable(master(), 1));
  delay(5);
  EXPECT_EQ(g_rx.back(), 'Z');
  send_com2("ok");
  delay(5);
  EXPECT_EQ(read_n(host, 2), "ok");
  ::close(host);
}

// The reply to the command that ends a program must reach a host that reads it a moment
// later: the port waits for it before it goes.
TEST_F(Pty, TheLastReplyOutlivesTheProgram) {
  open_com2(12, 0x03);
  int host = ::open("COM2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  send_com2("bye");
  std::string got;
  std::thread reader([&] {
    usleep(50000);  // the host is busy a while
    got = read_n(host, 3);
  });
  pc::reset_for_test("SPX_COM2=none");  // the program ends
  reader.join();
  EXPECT_EQ(got, "bye");
  ::close(host);
}

TEST_F(Pty, TheUartsRateAndFrameShowInTheSlavesSettings) {
  open_com2(48, 0x07);
  int host = ::open("COM2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  inportb(0x2FD);  // an entry point: the backend catches up
  termios t{};
  ASSERT_EQ(tcgetattr(host, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_lflag & ECHO);
  outportb(0x2FB, 0x80);
  outportb(0x2F8, 3);
  outportb(0x2FB, 0x03);
  inportb(0x2FD);
  ASSERT_EQ(tcgetattr(host, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  ::close(host);
}

TEST_F(Pty, ABurstWaitsInThePtyAndIsTakenAtTheLineRate) {
  open_com2(12, 0x03);  // 9600 8N1: 1.04 ms a character
  int host = ::open("COM2", O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  std::string burst(200, 'a');
  ASSERT_EQ(::write(host, burst.data(), burst.size()), 200);
  ASSERT_TRUE(readable(master(), 200));
  delay(100);
  EXPECT_GE(g_rx.size(), 94u);
  EXPECT_LE(g_rx.size(), 97u);
  delay(150);
  EXPECT_EQ(g_rx.size(), 200u);
  ::close(host);
}

TEST(Parmrk, EscapesBecomeLineStatusBits) {
  struct Case {
    std::vector<uint8_t> in;
    bool parity;
    uint8_t byte, errors;
  };
  const Case cases[] = {
      {{0x41}, false, 0x41, 0},
      {{0xFF, 0xFF}, false, 0xFF, 0},
      {{0xFF, 0x00, 0x00}, false, 0x00, pc::LSR_BI | pc::LSR_FE},
      {{0xFF, 0x00, 0x37}, false, 0x37, pc::LSR_FE},
      {{0xFF, 0x00, 0x37}, true, 0x37, pc::LSR_PE},
  };
  for (const Case& c : cases) {
    pc::ParmrkDecoder d;
    int done = 0;
    uint8_t byte = 0, errors = 0;
    for (uint8_t b : c.in) done += d.feed(b, c.parity, &byte, &errors) ? 1 : 0;
    EXPECT_EQ(done, 1);
    EXPECT_EQ(byte, c.byte);
    EXPECT_EQ(errors, c.errors);
  }
}

// A pseudo-terminal stands in for the serial device: its far end plays the remote station.
TEST(Tty, TheDeviceRunsRawAtTheUartsRateAndIsRestoredOnClose) {
  int remote = -1, device = -1;
  char name[256];
  ASSERT_EQ(openpty(&remote, &device, name, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(device, &before);
  ASSERT_TRUE(before.c_lflag & ECHO);
  pc::reset_for_test(std::string("SPX_COM2=tty:") + name);
  std::vector<int> ours;
  for (int fd : descriptors_of(name))
    if (fd != device) ours.push_back(fd);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_TRUE(close_on_exec(ours[0]));  // not inherited by a program the runner starts
  g_rx.clear();
  open_com2(24, 0x03);  // 4800 8N1
  inportb(0x2FD);
  termios t{};
  ASSERT_EQ(tcgetattr(device, &t), 0);
  EXPECT_FALSE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_iflag & PARMRK);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  ASSERT_EQ(::write(remote, "C\xff", 2), 2);
  ASSERT_TRUE(readable(ours[0], 2));
  delay(10);
  EXPECT_EQ(g_rx, (std::vector<uint8_t>{'C', 0xFF}));
  send_com2("ok");
  delay(5);
  int fl = fcntl(remote, F_GETFL);
  fcntl(remote, F_SETFL, fl | O_NONBLOCK);
  EXPECT_EQ(read_n(remote, 2), "ok");
  pc::reset_for_test("SPX_COM2=none");
  ASSERT_EQ(tcgetattr(device, &t), 0);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_FALSE(t.c_iflag & PARMRK);
  ::close(remote);
  ::close(device);
}

}  // namespace
