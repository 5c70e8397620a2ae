// The virtual PC: clock, pacing, port bus and settings.
//
// Owns: the virtual clock (kept in the machine file, so it outlives a program), the port map,
// the settings table. Used by every device model in pc/ and by tests; programs use dos.h and
// conio.h instead.
//
// Time is an integer count of virtual nanoseconds; the API speaks microseconds where the
// outside world does (traces, scripts in milliseconds). Every port access costs a bus cycle,
// pc::spin() a fixed time per iteration, polls a small quantum.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

using Time = uint64_t;  // virtual nanoseconds since the machine was created

constexpr Time kNsPerUs = 1000;
constexpr Time kNsPerMs = 1000 * kNsPerUs;
constexpr Time kNsPerS = 1000 * kNsPerMs;

// What things cost on the virtual PC. An ISA bus cycle is about a microsecond; one iteration
// of a program's calibrated busy loop (two words exchanged in memory) 250 ns, as on a PC of
// the 486 class; a poll of the keyboard or the tick counter 10 us.
constexpr Time kBusCycleNs = 1000;
constexpr Time kSpinNs = 250;
constexpr Time kPollNs = 10 * kNsPerUs;

enum class Pace { realtime, free };

// Start the platform: read the settings (a bad one prints its name and ends the program with
// exit code 2), map the machine file, build the devices. Idempotent; every platform entry
// point calls it, so programs need not.
void init();

// For unit tests: a fresh machine in anonymous memory, free pacing, time 0, devices as the
// settings would make them with the given overrides applied ("SPX_COM1=none" style, ';'
// separated). Discards all device state and logs.
void reset_for_test(const std::string& overrides = "");

Pace pace();
Time now();
inline uint64_t now_us() { return now() / kNsPerUs; }

// Time passes because the program is busy (bus cycles, loop iterations). In realtime pacing
// the platform sleeps when virtual time runs ahead of the wall clock.
void advance(Time ns);
// The program waits until t (a poll that cannot change before t). No-op when t is past.
void advance_to(Time t);
// A program's own busy-loop iteration, n times.
void spin(long n);

// Platform entry point: scripted inputs that are due are applied, pending interrupts run.
// Every port access, clock read, key poll and delay slice calls it.
void entry();

// Hooks run at every entry point (in registration order), for devices and scripts.
using EntryHook = void (*)();
void add_entry_hook(EntryHook hook);

// The port bus. A device maps a range of ports; unmapped ports read FFh and ignore writes.
using PortRead = uint8_t (*)(void* dev, uint16_t offset);
using PortWrite = void (*)(void* dev, uint16_t offset, uint8_t value);
void map_ports(uint16_t base, uint16_t count, void* dev, PortRead rd, PortWrite wr);
void unmap_ports(uint16_t base, uint16_t count);
uint8_t port_read(uint16_t port);   // with bus-cycle cost and entry point
void port_write(uint16_t port, uint8_t value);

// BIOS data area at segment 40h, the first 16 bytes (COM1-4 bases, LPT1 base).
uint16_t bios_word(unsigned offset);
void set_bios_word(unsigned offset, uint16_t value);

// Settings: environment variables, validated against one table (settings.cpp). Returns the
// value in force (default when unset); the overrides of reset_for_test() win.
std::string setting(const char* name);
// Help lines of all settings, for --help of the tools.
std::string settings_help();

// Print a platform failure on stderr and end the program with exit code 2.
[[noreturn]] void fatal(const std::string& message);

}  // namespace pc
