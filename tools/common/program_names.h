// The companions' program side of the track signal library (library spxprogram,
// program_names.cpp): every name of tracksignal/program.h defined once for all companion
// programs (EXIT, txttmp, loc, wis, the settings, the host and program state, Program_Form;
// MenuWindow comes from spxshared). It stands on the track signal library and the platform
// alone: the DCC tools and editors get it through spxtools, the decoder test programs link it
// without the rest of spxtools (whose H_Wacht and Key are the tools' own). A program sets the
// values it needs at its start.
#pragma once

// The booster off when the program drives the track in the tools' form (FORM_TOOL with the
// port opened), once the character on the line has gone out; EXIT and Tool_End call it before
// they leave, and the shutdown that Tool_Start declares on every other way out.
void Booster_Off_At_End();
