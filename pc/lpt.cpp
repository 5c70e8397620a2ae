// LPT1 and the S88 interface with its two module chains.
#include "pc/lpt.h"

#include <cstring>
#include <string>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

namespace {

// One chain: the modules' latches and the shift register as loaded at the last LOAD. The
// register is not shifted bit by bit; `pos` counts the clocks since the load, and every
// contact past the chain's end reads as the open input of the far end.
struct S88Chain {
  uint16_t latch[kS88MaxModules];
  uint16_t shift[kS88MaxModules];
  int pos;
};

struct Lpt {
  uint8_t data;
  uint8_t control;
  S88Chain chain[2];
};

Lpt g_lpt;

int chain_modules(int c) {
  int n = machine()->s88_modules[c];
  if (n < 0) return 0;
  return n > kS88MaxModules ? kS88MaxModules : n;
}

void chain_reset(int c) {
  S88Chain& ch = g_lpt.chain[c];
  const uint16_t* contacts = machine()->s88_contacts[c];
  for (int m = 0; m < kS88MaxModules; ++m) ch.latch[m] = contacts[m];
}

void chain_load(int c) {
  S88Chain& ch = g_lpt.chain[c];
  const uint16_t* contacts = machine()->s88_contacts[c];
  for (int m = 0; m < kS88MaxModules; ++m) {
    ch.latch[m] |= contacts[m];
    ch.shift[m] = ch.latch[m];
  }
  ch.pos = 0;
}

void chain_shift(int c) {
  S88Chain& ch = g_lpt.chain[c];
  if (ch.pos < kS88MaxModules * 16) ++ch.pos;
}

bool chain_data(int c) {
  const S88Chain& ch = g_lpt.chain[c];
  if (ch.pos >= chain_modules(c) * 16) return false;
  return ch.shift[ch.pos / 16] & (0x8000 >> (ch.pos % 16));
}

void write_data(uint8_t v) {
  bool rising = !(g_lpt.data & S88_CLOCK) && (v & S88_CLOCK);
  g_lpt.data = v;
  const uint8_t load[2] = {S88_LOAD1, S88_LOAD2};
  const uint8_t reset[2] = {S88_RESET1, S88_RESET2};
  for (int c = 0; c < 2; ++c) {
    if (v & reset[c]) chain_reset(c);
    if (rising) {
      if (v & load[c])
        chain_load(c);
      else
        chain_shift(c);
    }
  }
}

uint8_t lpt_read(void*, uint16_t offset) {
  switch (offset) {
    case 0:
      return g_lpt.data;
    case 1: {
      uint8_t sr = LPT_SR_IDLE;
      if (!chain_data(0)) sr |= LPT_SR_BUSY;
      if (chain_data(1)) sr |= LPT_SR_PE;
      return sr;
    }
    case 2:
      // only the five low control bits are implemented; the rest read 1
      return static_cast<uint8_t>(0xE0 | (g_lpt.control & 0x1F));
  }
  return 0xFF;
}

void lpt_write(void*, uint16_t offset, uint8_t v) {
  switch (offset) {
    case 0:
      write_data(v);
      break;
    case 1:
      break;  // the status register is input only
    case 2:
      g_lpt.control = v;
      break;
  }
}

int module_count_setting(const char* name) {
  std::string v = setting(name);
  bool digits = !v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos;
  int n = digits ? std::stoi(v) : -1;
  if (n < 0 || n > kS88MaxModules)
    fatal(std::string(name) + "=" + v + ": modules in the chain, 0 to " +
          std::to_string(kS88MaxModules));
  return n;
}

// Module 1.. over both chains: chain and module within it, or false.
bool locate(int module, int contact, int* c, int* m) {
  if (contact < 1 || contact > 16 || module < 1) return false;
  int n1 = chain_modules(0);
  if (module <= n1) {
    *c = 0;
    *m = module - 1;
    return true;
  }
  if (module - n1 <= chain_modules(1)) {
    *c = 1;
    *m = module - n1 - 1;
    return true;
  }
  return false;
}

}  // namespace

void lpt_reset() {
  std::memset(&g_lpt, 0, sizeof g_lpt);
  for (S88Chain& ch : g_lpt.chain) ch.pos = kS88MaxModules * 16;  // nothing loaded yet
  Machine* mc = machine();
  mc->s88_modules[0] = static_cast<int16_t>(module_count_setting("SPX_S88_MODULES"));
  mc->s88_modules[1] = static_cast<int16_t>(module_count_setting("SPX_S88_MODULES2"));
  if (setting("SPX_LPT1") == "none") {
    set_bios_word(kBiosLpt1, 0);
    return;
  }
  map_ports(kLpt1Base, 3, &g_lpt, lpt_read, lpt_write);
  set_bios_word(kBiosLpt1, kLpt1Base);
}

bool s88_set_contact(int module, int contact, bool on) {
  int c = 0, m = 0;
  if (!locate(module, contact, &c, &m)) return false;
  uint16_t bit = static_cast<uint16_t>(0x8000 >> (contact - 1));
  uint16_t& word = machine()->s88_contacts[c][m];
  word = static_cast<uint16_t>(on ? word | bit : word & ~bit);
  if (on) g_lpt.chain[c].latch[m] |= bit;
  return true;
}

bool s88_has_contact(int module, int contact) {
  int c = 0, m = 0;
  return locate(module, contact, &c, &m);
}

int s88_module_count() { return chain_modules(0) + chain_modules(1); }

bool s88_contact(int module, int contact) {
  int c = 0, m = 0;
  if (!locate(module, contact, &c, &m)) return false;
  return machine()->s88_contacts[c][m] & (0x8000 >> (contact - 1));
}

}  // namespace pc
