// Building the devices of the virtual PC from the settings. Each device module offers a
// reset that (re)creates it from scratch; devices.cpp calls them in order. Internal to pc/.
#pragma once

#include <string>

namespace pc {

void set_setting_overrides(const std::string& overrides);

// False for the anonymous machine of reset_for_test(): devices then stay off the terminal.
bool machine_is_file();

// Called by init() and reset_for_test() after the machine is mapped; maps the ports and sets
// the BIOS words of the devices that exist.
void devices_reset();

// Called once when the program ends (atexit): devices close their backends and logs.
void devices_shutdown();

// The ways out (shutdown.cpp). shutdown_init installs the signal handlers (init() calls it);
// request_end asks for an end with the code at the next entry point (a script's stop);
// take_pending_end, called by entry() outside the hooks, ends the program through its
// shutdown when a signal or a requested end is pending; pending_signal is the signal that
// came (0: none), for the runner to pass on to a companion.
void shutdown_init();
void request_end(int code);
void take_pending_end();
int pending_signal();

}  // namespace pc
