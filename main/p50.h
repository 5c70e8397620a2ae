// Host detection and P50 (P50). Owns the host protocol state IB_prot.
#pragma once

#include <cstdint>

// Host protocol: 0 unknown (start), 1 P50 only, 2 mixed P50/P50X, 3 P50X only.
extern int16_t IB_prot;
