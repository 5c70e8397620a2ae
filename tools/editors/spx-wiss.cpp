// SPX-WISS: the turnout and signal table editor. The operator edits the accessory outputs of
// the layout database (protocol and frame modifier by decoder group, function, S88 contact),
// inserts outputs and marks them for deletion; the changed rows go to newwis.tmp.
//
// Started by the main program's key w through the runner (main/companions), which wrote
// wissels.tmp and merges newwis.tmp; the program is wiss.cpp. It drives no hardware.
#include "tools/common/spxtools.h"
#include "tools/editors/wiss.h"

int main() {
  Tool_Start(TOOL_WISS);
  Tool_End(spxwiss::Wiss_Main());
}
