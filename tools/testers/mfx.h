// SPX-MFX, the mfx CV programmer (mfx.cpp).
#pragma once

// The whole program from its start to its end (the caller then leaves through the shutdown).
void MFX_Programma();
