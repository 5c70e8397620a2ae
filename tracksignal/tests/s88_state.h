// The S88 arrays and the scan back at the start of the chains, as before the first scan, for
// the tests of every module that clocks the bus: a test before may have stopped mid-chain, or
// left a change unreported to a host.
#pragma once

#include <cstring>

#include "tracksignal/spxs881.h"

inline void Reset_S88_Scan() {
  std::memset(S88bus, 0, sizeof S88bus);
  std::memset(S88IBXset, 0, sizeof S88IBXset);
  std::memset(S88IBX, 0, sizeof S88IBX);
  std::memset(S88IBXchanged, 0, sizeof S88IBXchanged);
  std::memset(S88Spec, 0, sizeof S88Spec);
  std::memset(S88SpecChanged, 0, sizeof S88SpecChanged);
  std::memset(S88Count, 0, sizeof S88Count);
  S88_1_contact = S88_2_contact = 0;
  Module_1 = Module_2 = Contact = 0;
  Mask = 0x8000;
  ContactState_1 = ContactState_2 = 0;
  Steller = 0;
}
