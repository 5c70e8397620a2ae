// SPX-INIT: the configuration editor. The user edits the start-up parameters of the first line
// of Spoorvex.ini on one screen; SAVE rewrites the file and leaves the marker spx-init.tmp, on
// which the main program asks to be started again.
//
// Started by the main program's key i through the runner (main/companions); the program is
// init_edit (screen and keys) and init_ini (the file); it uses no hardware.
#include "tools/editors/init.h"

int main() { return spxinit::Init_Main(); }
