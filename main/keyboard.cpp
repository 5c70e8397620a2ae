// Keyboard commands. Owns key_Tijd and SpecRefresh.
#include "main/keyboard.h"

double key_Tijd = 0;
double SpecRefresh = 30.0;
