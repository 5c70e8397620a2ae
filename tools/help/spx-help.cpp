// SPX-HELP: the help program. Shows the menu of help topics and hands every key byte to the
// help (help.cpp) until Esc in the menu ends it.
//
// Started by the main program (companions: Companion_Key, keys ? and e) with the track off;
// takes no arguments, reads and writes no files and touches nothing but screen and keyboard.
#include "pc/conio.h"
#include "tools/help/help.h"

int main() {
  Help_Start();
  while (Help_Key(static_cast<int16_t>(getch()))) {
  }
  return 0;
}
