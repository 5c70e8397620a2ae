// Start-up, main loop and shutdown. Owns txttmp and Version.
#include "main/spx80g.h"

#include <cstdlib>

char txttmp[256];
char Version[20] = "8.0G";

// The message and the host port's restore join when the message line and the host port exist.
[[noreturn]] void EXIT() { std::exit(1); }
