// SPX-S88S: the S88 specials editor. The operator changes, adds and deletes the specials that
// make S88 contacts switch turnouts; the changes go to news88s.tmp.
//
// Started by the main program's key s through the runner (main/companions), which wrote
// s88s88s.tmp and merges news88s.tmp; the program is s88s.cpp. It drives no hardware but the
// speaker.
#include "tools/common/spxtools.h"
#include "tools/editors/s88s.h"

int main() {
  Tool_Start(TOOL_S88S);
  Tool_End(spxs88s::S88s_Main());
}
