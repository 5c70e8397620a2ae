// The DOS and BIOS services the programs were written against, on the virtual PC.
//
// Port I/O, the BIOS data area, the tick clock, delays and the speaker. Interrupt vectors and
// the 8259 (getvect, setvect, disable, enable) join with the host port. Each call is a
// platform entry point and costs virtual time.
#pragma once

#include <cstdint>

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);
uint16_t inport(uint16_t port);  // low byte at port, high byte at port + 1
void outport(uint16_t port, uint16_t value);

// Word and byte of real-mode memory; only the BIOS data area (segment 40h) is backed.
int16_t peek(uint16_t segment, uint16_t offset);
uint8_t peekb(uint16_t segment, uint16_t offset);

// The BIOS tick count since the machine started, 18.2065 ticks per second (the C library's
// clock() of the DOS compilers; named apart from the host's clock()).
long biosclock();
constexpr double CLK_TCK_DOS = 18.2;

// Blocking delay in milliseconds.
void delay(unsigned ms);

// Interrupt vectors. A handler stands for an interrupt function: it is called with the CPU's
// interrupt flag cleared, and IRET follows its return.
using InterruptHandler = void (*)();
InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);
// The CPU's interrupt flag (CLI / STI).
void disable();
void enable();

// PC speaker.
void sound(unsigned hz);
void nosound();
