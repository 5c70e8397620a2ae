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

}  // namespace pc
