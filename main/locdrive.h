// Driving a locomotive (LOCDRIVE): speed steps, functions, direction changes, the host's speed
// scale, a coupled second decoder kept in step with its master, and the locomotive events for
// a P50X host.
//
// Owns no table: everything works on the working record loc of the locomotive table (loc)
// and leaves a defined record there only as each operation says. Called by the keyboard,
// the hand controllers, the S88 push buttons, the host protocols and the main loop.
#pragma once

#include <cstdint>

// Carries out a pending direction change, rebuilds and sends record n and its companion,
// redraws, and for a local change (local 1: keyboard or hand controller; 0: the host) queues
// a locomotive event for a P50X host. n <= 0 or beyond the table: nothing. Leaves record n in
// loc.
void Update_LocEvent(int16_t n, int16_t local);

// Adds delta to the speed step of record n (n <= 0: the record of address -n) within the
// limits of its decoder type. Returns the record number, or 0 when the record is not found
// or its address is not positive. Sends nothing.
int16_t Update_Speed(int16_t n, int16_t delta);

// Sets the speed step of record n to s. Returns n when the step changed, else 0.
int16_t Set_Speed(int16_t n, int16_t s);

// Host speed v (0..127, 1 = emergency stop) to the internal step of a decoder type code.
int16_t Speed_Convert(const char* type, int16_t v);
// Internal step s of the working record to the host's speed scale: the smallest host speed
// that Speed_Convert maps back to s.
int16_t virt_speed(int16_t s);

// F[f] = value in the working record, with its bit in func_bits (f 0..16; F0 is bit 0x100).
void Set_Func(int16_t f, int16_t value);
// Switches function f of the working record (-1: the hand controller's function key) with
// how = 'T' toggle, other non-zero on, 0 off. Stores it and returns its record number; the
// caller then sends it with Update_LocEvent.
int16_t Set_Functions(int16_t f, int16_t how);
// F1..F4 (not stored), F1..F8 (stored, with the second decoder) or F9..F16 (stored) of the
// working record from a host byte, bit 0 the lowest function, with the send flag of each group
// that has a function on. Each leaves the record it started with in loc.
void Set_Function4(int16_t bits);
void Set_Function8(int16_t bits);
void Set_Function16(int16_t bits);

// Record number of the companion record of master n (its coupled second decoder: address
// -|second address| directly after it), or 0 when n has none.
int16_t Companion(int16_t n);
