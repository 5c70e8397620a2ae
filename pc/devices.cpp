#include "pc/devices.h"

#include "pc/com.h"
#include "pc/lpt.h"
#include "pc/pic.h"

namespace pc {

void devices_reset() {
  pic_reset();
  lpt_reset();
  com_reset();
}

void devices_shutdown() { com_shutdown(); }

}  // namespace pc
