// The ways out of a program: its declared shutdown, the platform's ends and the signals
// (see shutdown.h).
#include "pc/shutdown.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/devices.h"
#include "pc/terminal.h"

namespace pc {

namespace {

Shutdown g_shutdown = nullptr;
ExitHook g_exit_hook = nullptr;
bool g_leaving = false;   // the shutdown runs
bool g_exiting = false;   // past it: the process exit (and the devices' close) runs
volatile sig_atomic_t g_signal = 0;
int g_end_code = -1;      // an end the platform asked for, taken at the next entry point

void on_signal(int sig) {
  if (g_signal == 0) g_signal = sig;
}

[[noreturn]] void end_process(int code) {
  if (g_exit_hook) {
    g_leaving = false;
    g_exiting = false;
    g_end_code = -1;
    g_signal = 0;
    g_exit_hook(code);
  }
  // an end met while the devices close (a failing backend) cannot run exit() again
  if (g_exiting) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  g_exiting = true;
  std::exit(code);
}

}  // namespace

void set_shutdown(Shutdown fn) { g_shutdown = fn; }

void leave(int code) {
  if (g_leaving || g_exiting) end_process(code);
  g_leaving = true;
  if (g_shutdown) code = g_shutdown(code);
  end_process(code);
}

void leave_message(const char* text) {
  if (terminal_is_open() || !text) return;
  std::string s = cp437_to_utf8(text);
  size_t a = s.find_first_not_of(" \r\n");
  size_t b = s.find_last_not_of(" \r\n");
  if (a == std::string::npos) return;
  std::fprintf(stderr, "%s\n", s.substr(a, b - a + 1).c_str());
  std::fflush(stderr);
}

void set_exit_hook(ExitHook hook) { g_exit_hook = hook; }

void shutdown_init() {
  // No SA_RESTART: a wait for a companion returns, so the signal can be passed on.
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void request_end(int code) {
  if (g_end_code < 0) g_end_code = code;
}

int pending_signal() { return g_signal; }

void take_pending_end() {
  if (g_leaving || g_exiting) return;
  if (g_signal != 0) leave(128 + g_signal);
  if (g_end_code >= 0) leave(g_end_code);
}

}  // namespace pc
