// The input script (SPX_SCRIPT=FILE): inputs at virtual times, applied at the platform entry
// point at which their time has come.
//
// One input a line, "<ms> <verb> <arguments>": ms is a virtual time in milliseconds on the
// machine clock (decimals allowed, never earlier than the line before); blank lines and lines
// starting with '#' are skipped. Verbs of the console:
//   <ms> key <k>          one key (one character or a name, see key_by_name)
//   <ms> text <chars>     the rest of the line, a key per character
//   <ms> dump <file>      the screen dump to file (a path inside the working directory)
//   <ms> stop             ends the program cleanly (exit code 0; dump and trace written)
// Other devices add their verbs (s88, short, host, joy, button ...) with script_add_verb()
// from their reset. A bad line stops the start with the file, the line and the reason.
//
// The position in the script is kept in the machine file, so a program started from another
// one goes on where that one was, and the caller afterwards where the started one stopped.
#pragma once

#include <string>

#include "pc/pc.h"

namespace pc {

struct ScriptVerb {
  const char* name;
  // Checks the arguments when the script is read: empty when they are good, else the reason.
  std::string (*check)(const std::string& args);
  // Acts when the line's time has come.
  void (*apply)(const std::string& args);
};

// Adds a verb, or replaces the one of that name. Call from a device's reset.
void script_add_verb(const ScriptVerb& verb);
// The verb of that name, or null; the inspection tool acts through the same verbs.
const ScriptVerb* script_verb(const std::string& name);

bool script_present();     // SPX_SCRIPT names a script
bool script_exhausted();   // no line is left to apply (also true without a script)
Time script_last_time();   // time of the last line applied, 0 before the first

void script_reset();

}  // namespace pc
