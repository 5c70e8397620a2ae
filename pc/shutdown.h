// Every way out of a program is the program's way out.
//
// A program that drives something that must not be left running (the booster above all)
// declares its shutdown once, as early as it can, before it opens a port:
//
//     int My_Shutdown(int code);          // booster off, host port restored, files saved
//     pc::set_shutdown(My_Shutdown);
//
// Whatever ends the process then runs that shutdown, exactly once, before the process ends:
//   - the program's own ends: it calls pc::leave(code) where it would call exit(code);
//   - the platform's ends: a script's `stop` and SPX_STOP_AFTER (code 0), no more input for a
//     key wait (3), a failure of the platform (2), and SIGTERM, SIGINT and SIGHUP (128 + the
//     signal's number), with the screen on a terminal or headless. A signal only marks the
//     end; it is taken at the next platform entry point, where program code may run, never
//     inside the signal handler. A program waiting for a companion passes it on to the
//     companion, and ends itself at its own next entry point once the companion has ended.
// The shutdown gets the exit code and returns the code the process ends with (a program
// whose last save failed turns 0 into 1). It runs with the whole platform still up (ports,
// screen, files, the runner); after it the devices close: the UARTs send what they hold, the
// COMn links are removed, the terminal is given back, the screen dump is written.
// While it runs nothing else ends the program: signals are held, and a pc::leave() from
// inside it (a failure on the way out) ends the process at once with that code.
//
// pc/ never knows what a program is: a program that drives nothing needs no shutdown, and
// its ends are plain process ends.
#pragma once

namespace pc {

using Shutdown = int (*)(int code);

// The program's shutdown (nullptr: none).
void set_shutdown(Shutdown fn);

// Ends the program with the exit code, through its shutdown.
[[noreturn]] void leave(int code);

// A message that tells why the program stops (a fatal error, a failed last save): on
// standard error as well when the screen is headless, so a scripted or piped run says why.
// On a terminal the screen shows it (and is left on the normal screen at the end). Text in
// code page 437, as the program wrote it on the screen.
void leave_message(const char* text);

// Test harnesses (fuzzers): called in place of the process exit with the code the program
// would end with, after its shutdown; it must not return (it throws). nullptr: the process
// exits.
using ExitHook = void (*)(int code);
void set_exit_hook(ExitHook hook);

}  // namespace pc
