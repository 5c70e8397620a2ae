// Virtual clock, pacing, entry points, the port bus, the BIOS data area and the machine file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pic.h"
#include "pc/track_internal.h"

namespace pc {

namespace {

struct PortSlot {
  void* dev = nullptr;
  PortRead rd = nullptr;
  PortWrite wr = nullptr;
  uint16_t base = 0;
};

bool g_ready = false;
bool g_in_entry = false;
Pace g_pace = Pace::free;
Machine* g_machine = nullptr;
bool g_machine_is_file = false;
uint8_t g_bios[16];
std::vector<PortSlot> g_ports(65536);
std::vector<EntryHook> g_hooks;

// Realtime pacing: virtual time follows g_virtual_base + (wall - g_wall_base), within a
// millisecond while the machine keeps up.
using WallClock = std::chrono::steady_clock;
WallClock::time_point g_wall_base;
Time g_virtual_base = 0;
constexpr Time kLeadNs = 1 * kNsPerMs;
// Behind by more than this (a machine that cannot keep up, a process that was stopped), the
// rest of the lag is given up rather than caught up.
constexpr Time kMaxLagNs = 100 * kNsPerMs;
// The wall clock is read once per slice of virtual time, not at every bus cycle: a program
// that busy-polls then costs the host a comparison per poll.
constexpr Time kPaceSliceNs = 100 * kNsPerUs;
Time g_pace_check_at = 0;

Time wall_virtual() {
  auto d = std::chrono::duration_cast<std::chrono::nanoseconds>(WallClock::now() - g_wall_base);
  return g_virtual_base + static_cast<Time>(d.count());
}

void start_pacing() {
  g_wall_base = WallClock::now();
  g_virtual_base = g_machine->now_ns;
  g_pace_check_at = 0;
}

// In realtime pacing virtual time never runs more than a millisecond ahead of the wall clock
// (sleep instead). Behind it, the program runs without sleeping until it has caught up; the
// clock itself is never moved on, since a jump would cut a character that a UART is shifting
// out or open a gap between the characters of a packet. A loaded machine so slows the
// signal down but never breaks it. A lag beyond kMaxLagNs is given up: virtual time then
// runs on from where it is, that much behind the wall clock.
void keep_pace() {
  if (g_pace != Pace::realtime || g_machine->now_ns < g_pace_check_at) return;
  Time wall = wall_virtual();
  if (g_machine->now_ns + kMaxLagNs < wall) {
    g_wall_base += std::chrono::nanoseconds(wall - (g_machine->now_ns + kMaxLagNs));
  } else if (g_machine->now_ns > wall + kLeadNs) {
    // Sleep until the wall clock is as far ahead as virtual time was: half the sleeps of
    // catching up exactly, and still within a millisecond either way.
    std::this_thread::sleep_for(std::chrono::nanoseconds(g_machine->now_ns - wall + kLeadNs * 9 / 10));
  }
  g_pace_check_at = g_machine->now_ns + kPaceSliceNs;
}

void init_machine_header(Machine* m) {
  std::memset(m, 0, sizeof *m);
  m->magic = kMachineMagic;
  m->version = kMachineVersion;
  m->size = sizeof(Machine);
  m->cursor_x = 1;
  m->cursor_y = 1;
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) m->video[i] = 0x0720;
  track_fresh_layout(m);
}

Machine* anonymous_machine() {
  static Machine* anon = nullptr;
  if (!anon) {
    void* p = mmap(nullptr, sizeof(Machine), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) fatal("cannot allocate the machine state");
    anon = static_cast<Machine*>(p);
  }
  init_machine_header(anon);
  return anon;
}

// Every program holds its machine file locked (shared) while it runs, so that a program that
// starts knows whether it is alone in the directory: then what a killed program left (the
// temporary files of a save) is cleared, and `make run` refuses a directory that is in use.
// The lock goes with the process, however it ends.
int g_machine_fd = -1;

void hold_machine(int fd) {
  bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
  flock(fd, LOCK_SH);
  g_machine_fd = fd;
  if (alone) dosfile_remove_stale_saves();
}

// The machine file is created on first use and then only mapped. Writes go straight to the
// shared mapping, so a program that dies leaves the state of its last write.
Machine* map_machine_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fatal("cannot open the machine file " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) fatal("cannot read the machine file " + path);
  bool fresh = st.st_size == 0;
  if (!fresh && st.st_size != static_cast<off_t>(sizeof(Machine)))
    fatal("machine file " + path + " has another size than this build's; delete it to start anew");
  if (fresh && ftruncate(fd, sizeof(Machine)) != 0) fatal("cannot size the machine file " + path);
  void* p = mmap(nullptr, sizeof(Machine), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) fatal("cannot map the machine file " + path);
  hold_machine(fd);
  Machine* m = static_cast<Machine*>(p);
  // a program that died between sizing the file and writing its header left only zeros
  if (m->magic == 0 && m->version == 0 && m->size == 0) fresh = true;
  if (fresh) {
    init_machine_header(m);
  } else if (m->magic != kMachineMagic || m->version != kMachineVersion ||
             m->size != sizeof(Machine)) {
    fatal("machine file " + path + " is of another version; delete it to start anew");
  }
  return m;
}

void reset_bus() {
  for (PortSlot& s : g_ports) s = PortSlot{};
  std::memset(g_bios, 0, sizeof g_bios);
  g_hooks.clear();
}

void shutdown() { devices_shutdown(); }

}  // namespace

void init() {
  if (g_ready) return;
  g_ready = true;
  g_pace = setting("SPX_PACE") == "free" ? Pace::free : Pace::realtime;
  g_machine = map_machine_file(setting("SPX_MACHINE"));
  g_machine_is_file = true;
  start_pacing();
  reset_bus();
  devices_reset();
  std::atexit(shutdown);
  shutdown_init();
}

void reset_for_test(const std::string& overrides) {
  if (g_ready && g_machine_is_file) fatal("reset_for_test() in a program that mapped its machine");
  devices_shutdown();
  set_setting_overrides(overrides);
  g_ready = true;
  g_pace = Pace::free;
  g_machine = anonymous_machine();
  g_machine_is_file = false;
  start_pacing();
  reset_bus();
  devices_reset();
}

Machine* machine() {
  init();
  return g_machine;
}

bool machine_is_file() { return g_machine_is_file; }

Pace pace() {
  init();
  return g_pace;
}

Time now() {
  init();
  return g_machine->now_ns;
}

void advance(Time ns) {
  init();
  g_machine->now_ns += ns;
  keep_pace();
}

void advance_to(Time t) {
  init();
  if (t > g_machine->now_ns) g_machine->now_ns = t;
  keep_pace();
}

void spin(long n) {
  if (n > 0) advance(static_cast<Time>(n) * kSpinNs);
}

void add_entry_hook(EntryHook hook) { g_hooks.push_back(hook); }

void entry() {
  init();
  if (g_in_entry) return;  // a hook that touches ports must not recurse
  g_in_entry = true;
  for (size_t i = 0; i < g_hooks.size(); ++i) g_hooks[i]();
  pic_service();
  g_in_entry = false;
  take_pending_end();
}

void map_ports(uint16_t base, uint16_t count, void* dev, PortRead rd, PortWrite wr) {
  for (uint32_t p = base; p < static_cast<uint32_t>(base) + count && p < 65536; ++p)
    g_ports[p] = PortSlot{dev, rd, wr, base};
}

void unmap_ports(uint16_t base, uint16_t count) {
  for (uint32_t p = base; p < static_cast<uint32_t>(base) + count && p < 65536; ++p)
    g_ports[p] = PortSlot{};
}

uint8_t port_read(uint16_t port) {
  advance(kBusCycleNs);
  entry();
  const PortSlot& s = g_ports[port];
  return s.rd ? s.rd(s.dev, static_cast<uint16_t>(port - s.base)) : 0xFF;
}

void port_write(uint16_t port, uint8_t value) {
  advance(kBusCycleNs);
  entry();
  const PortSlot& s = g_ports[port];
  if (s.wr) s.wr(s.dev, static_cast<uint16_t>(port - s.base), value);
}

uint16_t bios_word(unsigned offset) {
  init();
  if (offset + 1 >= sizeof g_bios) return 0;
  return static_cast<uint16_t>(g_bios[offset] | (g_bios[offset + 1] << 8));
}

void set_bios_word(unsigned offset, uint16_t value) {
  if (offset + 1 >= sizeof g_bios) return;
  g_bios[offset] = static_cast<uint8_t>(value);
  g_bios[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace pc

// ---- the DOS/BIOS boundary ----

uint8_t inportb(uint16_t port) { return pc::port_read(port); }

void outportb(uint16_t port, uint8_t value) { pc::port_write(port, value); }

uint16_t inport(uint16_t port) {
  uint8_t lo = pc::port_read(port);
  uint8_t hi = pc::port_read(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

void outport(uint16_t port, uint16_t value) {
  pc::port_write(port, static_cast<uint8_t>(value));
  pc::port_write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

int16_t peek(uint16_t segment, uint16_t offset) {
  pc::advance(pc::kBusCycleNs);
  if (segment != 0x40) return 0;
  return static_cast<int16_t>(pc::bios_word(offset));
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
  return static_cast<uint8_t>(peek(segment, offset) & 0xFF);
}

long biosclock() {
  pc::advance(pc::kPollNs);
  pc::entry();
  // 1193182 / 65536 ticks per second, without a midnight wrap
  return static_cast<long>(static_cast<long double>(pc::now()) * 1193182.0L /
                           (65536.0L * pc::kNsPerS));
}

void delay(unsigned ms) {
  pc::Time end = pc::now() + static_cast<pc::Time>(ms) * pc::kNsPerMs;
  // in slices, so that interrupts and scripted inputs are served meanwhile
  while (pc::now() < end) {
    pc::Time slice = pc::now() + pc::kNsPerMs;
    pc::advance_to(slice < end ? slice : end);
    pc::entry();
  }
}
