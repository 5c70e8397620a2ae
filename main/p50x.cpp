// P50X interpreter and event queues. Owns XEvent.
#include "main/p50x.h"

int16_t XEvent = 0;
