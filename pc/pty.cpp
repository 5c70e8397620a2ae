// The `pty` backend: a pseudo-terminal and the COMn link in the working directory.
#include "pc/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/tty.h"

namespace pc {

namespace {

std::string g_slave[4];

class PtyBackend : public UartBackend {
 public:
  explicit PtyBackend(int com)
      : com_(com), link_("COM" + std::to_string(com)), lock_("." + link_ + ".lock") {
    std::string what = "SPX_COM" + std::to_string(com) + "=pty: ";
    // close-on-exec, like every descriptor of ours: a companion the runner starts must not
    // hold this port's pseudo-terminal
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      fatal(what + "no pseudo-terminal: " + std::strerror(errno));
    const char* name = ptsname(master_);
    if (!name) fatal(what + "no pseudo-terminal name");
    slave_path_ = name;
    if (chmod(slave_path_.c_str(), 0600) != 0)
      fatal(what + "cannot protect " + slave_path_ + ": " + std::strerror(errno));
    // our own slave descriptor: the master never sees a hang-up when a host closes the port
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0 || !tty_make_raw(slave_, false))
      fatal(what + "cannot open " + slave_path_ + ": " + std::strerror(errno));
    make_link(what);
    g_slave[com - 1] = slave_path_;
  }
  ~PtyBackend() override { shut(); }

  void transmit(Uart&, uint8_t byte, const UartFrame&, Time) override {
    if (master_ >= 0) (void)::write(master_, &byte, 1);  // full: dropped, never blocks
  }
  void modem_control(Uart&, bool, bool, Time) override {}
  void line_break(Uart&, bool, Time) override {}
  uint8_t modem_inputs() override { return MSR_CTS | MSR_DSR | MSR_DCD; }

  void sync(Uart& u, Time t) override {
    if (master_ < 0) return;
    uint8_t frame = u.lcr & LCR_FRAME_MASK;
    if (!applied_ || u.divisor != divisor_ || frame != frame_) {
      applied_ = true;
      divisor_ = u.divisor;
      frame_ = frame;
      tty_set_line(slave_, tty_rate(u.divisor), frame);
    }
    // The peer is asked once per read slice, not at every port access (a system call each):
    // what arrived is paced by the UART's receiver, and half a millisecond is less than the
    // main loop's own pass.
    if (t < next_read_) return;
    next_read_ = t + kReadSliceNs;
    uint8_t buf[16];
    while (uart_rx_pending(u) < kRxBacklog) {
      size_t room = kRxBacklog - uart_rx_pending(u);
      ssize_t n = ::read(master_, buf, room < sizeof buf ? room : sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) uart_rx_enqueue(u, buf[i], 0, t);
    }
  }

  void close(Uart&) override { shut(); }

 private:
  static constexpr size_t kRxBacklog = 16;
  static constexpr Time kReadSliceNs = 500 * kNsPerUs;
  Time next_read_ = 0;

  // The link is owned through its lock file beside it (.COMn.lock), which the program that
  // made the link holds locked while it runs. A locked one belongs to a program that runs:
  // the main program while it waits for a companion that it started, which must not take the
  // host's port away; this port then has no link. Any other link of that name was left by a
  // program that died (its pseudo-terminal number may since serve someone else's terminal)
  // and is replaced. Anything else of that name is not ours.
  void make_link(const std::string& what) {
    if (!take_lock(what)) return;  // in use
    struct stat st {};
    if (lstat(link_.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        drop_lock();
        fatal(what + link_ + " exists and is not a link; remove it");
      }
      ::unlink(link_.c_str());
    }
    if (symlink(slave_path_.c_str(), link_.c_str()) != 0) {
      drop_lock();
      fatal(what + "cannot make the link " + link_ + ": " + std::strerror(errno));
    }
    linked_ = true;
  }

  // False when a live program holds the lock. A lock file that its owner removed while this
  // one waited for it is taken anew.
  bool take_lock(const std::string& what) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) fatal(what + "cannot open the lock " + lock_ + ": " + std::strerror(errno));
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
      }
      struct stat held {}, named {};
      if (fstat(fd, &held) == 0 && stat(lock_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev) {
        lock_fd_ = fd;
        return true;
      }
      ::close(fd);
    }
    return false;
  }

  // Removed while still held, so no other program takes a lock that is going away.
  void drop_lock() {
    if (lock_fd_ < 0) return;
    ::unlink(lock_.c_str());
    ::close(lock_fd_);
    lock_fd_ = -1;
  }

  // What a host has not read yet goes with the pseudo-terminal when the master closes, so
  // the last reply (to the command that ended the program) is given half a second to be read.
  // The kernel hands what the master wrote to the slave a little later, from a worker; a
  // poll of the slave finishes that hand-over first, so the count also holds the last reply.
  void let_host_read() {
    int pending = 0;
    for (int i = 0; i < 50; ++i) {
      pollfd p{slave_, POLLIN, 0};
      (void)::poll(&p, 1, 0);
      if (ioctl(slave_, TIOCINQ, &pending) != 0 || pending == 0) break;
      usleep(10000);
    }
  }

  void shut() {
    if (slave_ >= 0) let_host_read();
    if (linked_) {
      char target[PATH_MAX];
      ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
      if (n > 0) {
        target[n] = '\0';
        if (slave_path_ == target) ::unlink(link_.c_str());  // still ours
      }
      linked_ = false;
    }
    drop_lock();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
    if (com_ >= 1 && com_ <= 4 && g_slave[com_ - 1] == slave_path_) g_slave[com_ - 1].clear();
  }

  int com_;
  std::string link_;
  std::string lock_;
  int lock_fd_ = -1;
  std::string slave_path_;
  int master_ = -1;
  int slave_ = -1;
  bool linked_ = false;
  bool applied_ = false;
  uint16_t divisor_ = 0;
  uint8_t frame_ = 0;
};

}  // namespace

std::unique_ptr<UartBackend> pty_backend(int com) { return std::make_unique<PtyBackend>(com); }

std::string pty_slave_path(int com) {
  return com >= 1 && com <= 4 ? g_slave[com - 1] : std::string();
}

}  // namespace pc
