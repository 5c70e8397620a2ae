// P50X interpreter and event queues.
#include "main/p50x.h"

int16_t XEvent = 0;
int16_t XEvent2 = 0;
int16_t XEvent3 = 0;
int16_t XEvtLok[XEVT_QUEUE];
XEvtTrn_Entry XEvtTrn[XEVT_QUEUE];
int16_t Best_Type = 0;
int16_t PwrOn = 0;
int16_t XSensOff = 0;
int16_t S88readFLG = 0;
