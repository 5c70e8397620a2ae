// The program Spoorvex: the command station. Everything is in the spxmain library; this file
// only enters it.
#include "main/spx80g.h"

int main(int argc, char** argv) { return Spoorvex_Main(argc, argv); }
