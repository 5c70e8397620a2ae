// SPX-LOCS: the locomotive table editor. The user inserts, deletes, retypes, readdresses and
// renames the locomotives of locs.tmp and couples their second decoders; the run leaves the
// change list chd-locs.tmp, and may leave newprog.tmp (a DCC address to program) and
// CHD-naam.tmp (an old CV file to delete) for the main program.
//
// Started by the main program's key l through the runner (main/companions); the program is
// locs_edit (rows, screen, keys) and locs_out (the files it leaves); it drives no hardware.
#include "tools/common/spxtools.h"
#include "tools/editors/locs.h"

int main() { Tool_End(spxlocs::Locs_Main()); }
