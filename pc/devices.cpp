#include "pc/devices.h"

#include "pc/lpt.h"
#include "pc/pic.h"

namespace pc {

void devices_reset() {
  pic_reset();
  lpt_reset();
}

void devices_shutdown() {}

}  // namespace pc
