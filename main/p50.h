// Host detection and P50 (P50).
//
// Owns the host protocol state (IB_prot, IBchar). C_interface is the host poll: the main
// loop, the serving wait and the redraw loops (refresh) call it; it takes one ring entry
// (interr), classifies line-status events, detects the host from its first bytes, and runs
// the P50 commands or hands the byte to the P50X interpreter (p50x). Commands change the
// locomotive and turnout records (loc, locdrive, wissel), switch the track (refresh) and read
// the S88 words (spxs881).
#pragma once

#include <cstdint>

#include "tracksignal/program.h"

// Host protocol IB_prot (declared in tracksignal/program.h): 0 unknown (start), 1 P50 only,
// 2 mixed P50/P50X, 3 P50X only.
// 0 until a byte has identified the host.
extern int16_t IBchar;

// C_interface's result when a P50X host ended the program.
constexpr int16_t HOST_END = 999;

// Takes one ring entry and handles it. Returns the record number of a locomotive that a host
// command changed, HOST_END, or 0.
int16_t C_interface();
// 0 for a data byte; for a line-status event (entry above 255) handles it and returns 1, or
// ends the program.
int16_t Interr_Error(int entry);
// One P50 command with first byte cmd; arg 0: the second byte, when there is one, comes from
// the ring; otherwise arg is the second byte. Returns a changed locomotive's record number.
int16_t P50(int16_t cmd, int16_t arg);
// Reads n parameter bytes of a P50X command. Returns 0 when they all came, 1 when a
// line-status event came instead or the command's time ran out (values read so far are kept).
int16_t Read_Cinterface(int16_t cmd, int16_t n, int16_t* values);
// Waits for the next ring entry of the command being read; while none comes the track keeps
// being refreshed. -1 when the command has not come whole within 1 s of its first byte: the
// caller abandons it without a reply.
int Wait_Cinterface();

// Shared by the P50 and P50X commands.
constexpr int HOST_LOC_ADDRESS_MAX = 10239;  // the highest DCC address
// The locomotive of address a into loc, created while the table has room (above 127 with the
// long address, N3: a short address cannot carry it). Returns its record number, or 0
// (address 0 or out of range, table full: nothing changed); *created tells a new record.
int16_t Host_Loc(int a, bool* created = nullptr);
// The values last reported to the host := the current ones of loc (so that the host's own
// change is not queued back to it); stores loc.
void Host_Reported();

// The wait for a command's bytes as at the program's start, for a harness that runs the
// program's code many times in one process (the fuzz targets), where one run may end inside it.
void P50_Reset();
