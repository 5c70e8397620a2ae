// Screen layout and locomotive lines. Drawing follows with the console.
#include "main/screen.h"

void LocInfo(int16_t) {}
