#include "pc/devices.h"

#include "pc/com.h"
#include "pc/console.h"
#include "pc/gameport.h"
#include "pc/keyboard.h"
#include "pc/lpt.h"
#include "pc/pic.h"
#include "pc/script.h"
#include "pc/script_verbs.h"
#include "pc/speaker.h"

namespace pc {

void devices_reset() {
  pic_reset();
  lpt_reset();
  com_reset();
  console_reset();
  keyboard_reset();
  speaker_reset();
  gameport_reset();
  script_verbs_reset();
  script_reset();  // last: the devices above have registered their script verbs
}

void devices_shutdown() {
  com_shutdown();
  console_shutdown();
}

}  // namespace pc
