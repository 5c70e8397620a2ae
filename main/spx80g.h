// Start-up, main loop and shutdown of the main program. Owns txttmp, Version, the fatal exit.
#pragma once

#include <cstdint>

extern char txttmp[256];  // the shared message text of the main program
extern char Version[20];

// Fatal exit: shows txttmp, restores the host port once opened, ends with exit code 1.
[[noreturn]] void EXIT();

// 1 when the file exists and can be opened for reading, else 0.
int16_t Test_File(const char* name);
