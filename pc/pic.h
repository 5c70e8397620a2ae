// The 8259 interrupt controller (master only) and the CPU's interrupt flag.
//
// Ports 20h (OCW2 end of interrupt, OCW3 IRR/ISR read select) and 21h (mask register, IMR).
// Edge-triggered request lines: a device calls pic_set_irq() whenever its output may have
// changed; a rising edge latches the request in IRR. A request is delivered at the next
// platform entry point (pc::entry() calls pic_service()) when the CPU's interrupt flag is
// set, the line is unmasked and nothing of equal or higher priority is in service: the
// vector 08h + irq is called with the flag cleared, and the flag is set again when it
// returns (IRET). Handlers do not nest: a handler's own port accesses are entry points that
// deliver nothing.
//
// The vector table and disable()/enable() are the DOS side of this, declared in pc/dos.h.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicData = 0x21;
constexpr uint8_t kPicVectorBase = 0x08;  // IRQ n on vector 08h + n
// The mask the BIOS leaves: timer, keyboard, cascade and floppy open, the rest masked.
constexpr uint8_t kPicBootImr = 0xB8;

// OCW2 / OCW3 bits
constexpr uint8_t OCW2_EOI = 0x20;
constexpr uint8_t OCW2_SL = 0x40;   // specific: level in bits 0-2
constexpr uint8_t OCW3_SEL = 0x08;  // marks an OCW3
constexpr uint8_t OCW3_RR = 0x02;   // read register command
constexpr uint8_t OCW3_RIS = 0x01;  // 1: read ISR, 0: read IRR
constexpr uint8_t ICW1_SEL = 0x10;

// Recreates the controller at boot state and maps its ports; every vector points at the
// BIOS's own handler, which ends the interrupt and returns.
void pic_reset();

// A device's request line (0..7): level as its output now stands.
void pic_set_irq(int irq, bool level);

// Delivers what is deliverable; called by pc::entry().
void pic_service();

// Inspection for tests and traces.
uint8_t pic_irr();
uint8_t pic_isr();
uint8_t pic_imr();
bool cpu_interrupts_enabled();
// Handlers delivered since reset, per IRQ line.
unsigned pic_delivered(int irq);

}  // namespace pc
