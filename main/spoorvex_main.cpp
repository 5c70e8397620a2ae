// The program Spoorvex: the command station. Everything is in the spxmain library; this file
// only enters it, after the part of the built-in defaults that precedes the main routine.
#include "main/config.h"
#include "main/spx80g.h"

int main(int argc, char** argv) {
  Init_Defaults();
  Spoorvex_Main(argc, argv);
}
