#include "pc/devices.h"

namespace pc {

void devices_reset() {}

void devices_shutdown() {}

}  // namespace pc
