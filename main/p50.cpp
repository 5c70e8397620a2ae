// Host detection and P50. Owns IB_prot.
#include "main/p50.h"

int16_t IB_prot = 0;
