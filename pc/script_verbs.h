// Script inputs of the virtual layout (s88, short) and SPX_STOP_AFTER; see script_verbs.cpp.
// Internal to pc/.
#pragma once

namespace pc {

// Registers the verbs and the stop time. Called by devices_reset() before script_reset().
void script_verbs_reset();

}  // namespace pc
