// SPX-HAND: the hand-controller table editor. The operator defines, deletes and calibrates
// the hand controllers of the layout database while the selected controller's input is read
// live from the game port or the S88 bus; the changes go to newhand.tmp.
//
// Started by the main program's key h through the runner (main/companions), which wrote
// hand.tmp and locs.tmp and merges newhand.tmp; the program is hand.cpp. It reads the game
// port and clocks the S88 bus, and leaves through the tools' way out (Tool_End).
#include "tools/common/spxtools.h"
#include "tools/editors/hand.h"

int main() {
  Tool_Start(TOOL_HAND);
  Tool_End(spxhand::Hand_Main());
}
