// The 8259 model, the interrupt vector table and the CPU's interrupt flag.
#include "pc/pic.h"

#include "pc/dos.h"
#include "pc/pc.h"

namespace pc {

namespace {

struct PicState {
  uint8_t irr;       // requests latched on a rising edge
  uint8_t imr;
  uint8_t isr;
  uint8_t last_irr;  // the lines' levels, for edge detection
  bool read_isr;     // OCW3: port 20h reads ISR instead of IRR
};

PicState g_pic;
bool g_cpu_if = true;
bool g_delivering = false;
InterruptHandler g_vectors[256];
unsigned g_delivered[8];

// Time the CPU takes to enter and leave an interrupt (push, vector fetch, IRET).
constexpr Time kInterruptNs = 2 * kNsPerUs;

// The BIOS's handler for a hardware interrupt nobody claimed: end it and return.
void bios_irq_default() { outportb(kPicCommand, OCW2_EOI); }

// Highest priority (lowest number) first; -1 when none.
int lowest_bit(uint8_t bits) {
  for (int i = 0; i < 8; ++i)
    if (bits & (1u << i)) return i;
  return -1;
}

// The IRQ that would be delivered now, or -1.
int pic_pending_irq() {
  int req = lowest_bit(static_cast<uint8_t>(g_pic.irr & ~g_pic.imr));
  if (req < 0) return -1;
  int serving = lowest_bit(g_pic.isr);
  if (serving >= 0 && serving <= req) return -1;
  return req;
}

void pic_eoi(int level) {
  if (level < 0) return;
  g_pic.isr = static_cast<uint8_t>(g_pic.isr & ~(1u << level));
}

uint8_t pic_ioport_read(void*, uint16_t offset) {
  if (offset == 1) return g_pic.imr;
  return g_pic.read_isr ? g_pic.isr : g_pic.irr;
}

void pic_ioport_write(void*, uint16_t offset, uint8_t v) {
  if (offset == 1) {
    g_pic.imr = v;
    return;
  }
  if (v & ICW1_SEL) return;  // re-initialising the controller is not supported: kept as the BIOS set it
  if (v & OCW3_SEL) {
    if (v & OCW3_RR) g_pic.read_isr = (v & OCW3_RIS) != 0;
    return;
  }
  if (v & OCW2_EOI) pic_eoi((v & OCW2_SL) ? (v & 7) : lowest_bit(g_pic.isr));
}

}  // namespace

void pic_reset() {
  g_pic = PicState{};
  g_pic.imr = kPicBootImr;
  g_cpu_if = true;
  g_delivering = false;
  for (InterruptHandler& h : g_vectors) h = nullptr;
  for (int i = 0; i < 8; ++i) g_vectors[kPicVectorBase + i] = bios_irq_default;
  for (unsigned& n : g_delivered) n = 0;
  map_ports(kPicCommand, 2, nullptr, pic_ioport_read, pic_ioport_write);
}

void pic_set_irq(int irq, bool level) {
  if (irq < 0 || irq > 7) return;
  uint8_t mask = static_cast<uint8_t>(1u << irq);
  if (level) {
    if (!(g_pic.last_irr & mask)) g_pic.irr |= mask;
    g_pic.last_irr |= mask;
  } else {
    g_pic.last_irr = static_cast<uint8_t>(g_pic.last_irr & ~mask);
  }
}

void pic_service() {
  if (g_delivering) return;
  g_delivering = true;
  int irq;
  while (g_cpu_if && (irq = pic_pending_irq()) >= 0) {
    uint8_t mask = static_cast<uint8_t>(1u << irq);
    g_pic.irr = static_cast<uint8_t>(g_pic.irr & ~mask);
    g_pic.isr |= mask;
    ++g_delivered[irq];
    InterruptHandler h = g_vectors[kPicVectorBase + irq];
    g_cpu_if = false;
    advance(kInterruptNs);
    if (h) h();
    g_cpu_if = true;  // IRET restores the flags of the interrupted code
  }
  g_delivering = false;
}

uint8_t pic_irr() { return g_pic.irr; }
uint8_t pic_isr() { return g_pic.isr; }
uint8_t pic_imr() { return g_pic.imr; }
bool cpu_interrupts_enabled() { return g_cpu_if; }
unsigned pic_delivered(int irq) { return irq >= 0 && irq < 8 ? g_delivered[irq] : 0; }

}  // namespace pc

// ---- the DOS side ----

InterruptHandler getvect(int vector) {
  pc::advance(pc::kBusCycleNs);
  return pc::g_vectors[vector & 0xFF];
}

void setvect(int vector, InterruptHandler handler) {
  pc::advance(pc::kBusCycleNs);
  pc::g_vectors[vector & 0xFF] = handler;
}

void disable() { pc::g_cpu_if = false; }

// As after STI: what is pending is taken at once.
void enable() {
  pc::g_cpu_if = true;
  pc::entry();
}
