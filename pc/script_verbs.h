// Script inputs of the virtual layout (s88, short) and SPX_STOP_AFTER; see script_verbs.cpp.
// Internal to pc/ (the inspection tool included).
#pragma once

#include <string>

namespace pc {

// "module.contact" as the programs write it: a module number (1..64), a point and the
// contact in two digits (01..16); the s88 input's word, shared with the inspection tool.
// Whether the layout has that module is the caller's check.
bool parse_s88_contact(const std::string& w, int* module, int* contact);

// Registers the verbs and the stop time. Called by devices_reset() before script_reset().
void script_verbs_reset();

}  // namespace pc
