// Number entry and turntable menu. Owns N_action, N_act_old, waarde, n_waarde, wal, wsl.
#include "main/numentry.h"

int16_t N_action = 0;
int16_t N_act_old = 0;
int16_t waarde = 0;
int16_t n_waarde = 0;
int16_t wal = 0;
int16_t wsl = 0;
