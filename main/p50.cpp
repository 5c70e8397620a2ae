// Host detection and P50. Owns IB_prot and IBchar.
#include "main/p50.h"

int16_t IB_prot = 0;
int16_t IBchar = 0;

// The host poll joins with the host protocols; until then no host command arrives.
int16_t C_interface() { return 0; }
