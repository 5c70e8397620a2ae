// The slot sender (BAANSIGNAAL): the send slots of the working record loc onto the track.
//
// Sends what the encoders built into loc's five slots (spxnmra1, spxmot1) in the frame of
// loc's type, each Motorola packet twice with the MK or ML pause, each DCC packet once, with
// a fixed gap after every packet. Called by the main program's refresh (the round robin and a
// changed locomotive) and by the decoder test station. Calls the booster port (frame and
// characters) and ClockS88 for the gaps; the linking program provides loc and the MK and ML
// settings (tracksignal/program.h).
#pragma once

// Writes the five slots of the working record loc to the booster port; an empty slot (a tag
// other than 'M' or 'N') is passed over.
void Send_Baan_Signal();
