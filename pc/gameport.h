// The game port at 201h with two joysticks behind it.
//
// One read/write port. A write of any value fires the four one-shots (a write while one still
// runs fires it again). A read gives:
//
//   bit 0  axis A-x: 1 while its one-shot runs     bit 4  button A1: 0 while pressed
//   bit 1  axis A-y                                 bit 5  button A2
//   bit 2  axis B-x                                 bit 6  button B1
//   bit 3  axis B-y                                 bit 7  button B2
//
// Before the first write every axis bit reads 0.
//
// The one-shot law: an axis at position p (0..255) runs for
//
//   t(p) = 24.2 us + 3.5 us * p        (24.2 us at 0, 916.7 us at 255)
//
// after the write. On this PC a port read costs one bus cycle (1 us), so a program that counts
// its reads after the write until the bit falls counts about 24 + 3.5 p reads, the same count
// at every measurement and in either pacing; the whole range fits in the 999 reads that the
// programs allow a measurement.
//
// Positions and buttons are layout state and live in the machine file (Machine::joy_axis,
// ::joy_buttons: bit k is button k of the table above, set while pressed), so scripts, tests
// and the inspection tool set them. Script inputs:
//   <ms> joy <n> x|y <0..255>      axis of joystick n (1 = A, 2 = B)
//   <ms> button <n> <b> on|off     button b (1 or 2) of joystick n pressed or released
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

constexpr uint16_t kGamePort = 0x201;

constexpr Time kJoyBaseNs = 24200;  // one-shot time at position 0
constexpr Time kJoyStepNs = 3500;   // added per position step

// Time a one-shot runs for an axis at position p (clamped to 0..255).
Time joy_oneshot_ns(int position);

// Maps the port and registers the script verbs. Called by devices_reset(). Positions and
// buttons are not touched: they belong to the layout.
void gameport_reset();

// joystick 1 or 2, axis 0 (x) or 1 (y), position 0..255 (clamped). False (nothing changed)
// for a joystick or axis that the port does not have.
bool joy_set_axis(int joystick, int axis, int position);
// button 1 or 2 of joystick 1 or 2.
bool joy_set_button(int joystick, int button, bool pressed);
int joy_axis(int joystick, int axis);        // -1 when there is no such axis
bool joy_button(int joystick, int button);

}  // namespace pc
