// SPX-TXST: the main of the decoder test programs, one source built once per program. The
// build defines SPX_TXST as the program: 1, 2, 3 the Tams programmers SPX-LDW1..3, 4 the mfx
// programmer SPX-MFX, 5 the decoder test station SPX-TEST. Every program ends through its
// shutdown (txst: the booster off).
#include "pc/shutdown.h"
#include "tools/testers/ldw1.h"
#include "tools/testers/ldw23.h"
#include "tools/testers/mfx.h"
#include "tools/testers/teststation.h"
#include "tools/testers/txst.h"

#ifndef SPX_TXST
#error "SPX_TXST names the program"
#endif

int main() {
  Txst_Start(Send_MOT);
#if SPX_TXST == 1
  LDW1_Programma();
#elif SPX_TXST == 2 || SPX_TXST == 3
  LDW23_Programma(SPX_TXST);
#elif SPX_TXST == 4
  MFX_Programma();
#elif SPX_TXST == 5
  TEST_Programma();
#else
#error "unknown SPX_TXST"
#endif
  pc::leave(0);
}
