// DCC packets. Owns the byte strings, bitstream, packetstream, Translate_Table, the cached
// idle packet (Idle_Stream, IdleOke) and TsT.
//
// Called by the refresh (comp_nmra_* through Booster_Sequence, DCC_Idle), the turnout module
// (NMRA_Accessory, NMRA_SFD) and the decoder test programs. Reads the working records `loc`
// and `wis`, which the linking program provides (tracksignal/program.h); writes characters
// through the booster port; waits with ClockS88.
//
// A packet is built as a string of '0'/'1' characters, one per DCC bit, and translated into
// UART characters at the DCC frame (8N1): a DCC one is one UART bit at mark and one at space,
// a zero two or more of each. The stop bit of one character and the start bit of the next
// form one DCC one, so every character begins and ends inside a one.
#include "tracksignal/spxnmra1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"

char addrbyte1[9];
char addrbyte2[9];
char spdrbyte1[9];
char funcbyte[9];
char funcbyte2[9];
char errdbyte[9];
char nmra_dummy[9];

char bitstream[BITSTREAM_SIZE];
uint8_t packetstream[STREAM_SIZE];
const char preamble[16] = "111111111111111";
const char preamble_long[31] = "111111111111111111111111111111";
const char Tool_Idle_Bits[59] = "1111111111111111111111111111110111111110000000000111111111";
static_assert(sizeof Tool_Idle_Bits == 30 + 28 + 1);

char speedstr[PACKET_TEXT];
char grp1str[PACKET_TEXT];
char grp2astr[PACKET_TEXT];
char grp2bstr[PACKET_TEXT];

uint8_t Idle_Stream[STREAM_SIZE];
int16_t IdleOke = 0;
int16_t TsT = 0;

// clang-format off
const Translate_Entry Translate_Table[TRANSLATE_ROWS][2] = {
  //          normal        restart
  /*  0 00000 */ {{0xCC, 2}, {0xF0, 1}},
  /*  1 00001 */ {{0xCC, 2}, {0xF0, 1}},
  /*  2 00010 */ {{0xCC, 2}, {0xF0, 1}},
  /*  3 00011 */ {{0xCC, 2}, {0xF0, 1}},
  /*  4 00100 */ {{0xA6, 3}, {0x1C, 2}},
  /*  5 00101 */ {{0xA6, 3}, {0x1C, 2}},
  /*  6 00110 */ {{0x4C, 3}, {0x1C, 2}},
  /*  7 00111 */ {{0x4C, 3}, {0x1C, 2}},
  /*  8 01000 */ {{0x9A, 3}, {0xE8, 2}},
  /*  9 01001 */ {{0x9A, 3}, {0xE8, 2}},
  /* 10 01010 */ {{0x34, 3}, {0xE8, 2}},
  /* 11 01011 */ {{0x34, 3}, {0xE8, 2}},
  /* 12 01100 */ {{0xD4, 3}, {0x40, 2}},
  /* 13 01101 */ {{0xD4, 3}, {0x40, 2}},
  /* 14 01110 */ {{0x50, 3}, {0x40, 2}},
  /* 15 01111 */ {{0x54, 4}, {0x50, 3}},
  /* 16 10000 */ {{0xC7, 2}, {0xFF, 1}},
  /* 17 10001 */ {{0xC7, 2}, {0xFF, 1}},
  /* 18 10010 */ {{0xC7, 2}, {0xFF, 1}},
  /* 19 10011 */ {{0xC7, 2}, {0xFF, 1}},
  /* 20 10100 */ {{0xD3, 3}, {0x0F, 2}},
  /* 21 10101 */ {{0xD3, 3}, {0x0F, 2}},
  /* 22 10110 */ {{0x47, 3}, {0x0F, 2}},
  /* 23 10111 */ {{0x53, 4}, {0x47, 3}},
  /* 24 11000 */ {{0xCD, 3}, {0xFD, 2}},
  /* 25 11001 */ {{0xCD, 3}, {0xFD, 2}},
  /* 26 11010 */ {{0x1D, 3}, {0xFD, 2}},
  /* 27 11011 */ {{0x4D, 4}, {0x1D, 3}},
  /* 28 11100 */ {{0xF5, 3}, {0xF5, 3}},
  /* 29 11101 */ {{0x35, 4}, {0xF5, 3}},
  /* 30 11110 */ {{0xD5, 4}, {0xD5, 4}},
  /* 31 11111 */ {{0x55, 5}, {0x55, 5}},
};
// clang-format on
static_assert(sizeof Translate_Table / sizeof Translate_Table[0] == TRANSLATE_ROWS);

// 30 ones, then 0 11111111 0 00000000 0 11111111 1, then one more 0.
static const char idle_bits[] = "11111111111111111111111111111101111111100000000001111111110";

// ---------------------------------------------------------------------------------------
// Byte builders

void put_bits(char* b, unsigned v, int n) {
  for (int i = 0; i < n; ++i) b[i] = (v >> (n - 1 - i)) & 1 ? '1' : '0';
  b[n] = 0;
}

static char bit(int on) { return on ? '1' : '0'; }
static char bit_exact(int16_t f) { return f == 1 ? '1' : '0'; }

static bool companion() { return Program_Form != FORM_MAIN; }

static unsigned loc_address() { return static_cast<unsigned>(std::abs(static_cast<int>(loc.address))); }

// The address the builders check and the 7-bit byte carries: the companion programs hold no
// companion records, so they take the address as it is and a negative one is out of range.
static int loc_address_of_form() {
  return companion() ? loc.address : static_cast<int>(loc_address());
}

void calc_7bit_address_byte(char* b) {
  // 0AAAAAAA
  b[0] = '0';
  put_bits(b + 1, static_cast<unsigned>(loc_address_of_form()), 7);
}

void calc_14bit_address_byte(char* b1, char* b2) {
  // 11AAAAAA AAAAAAAA
  b1[0] = '1';
  b1[1] = '1';
  put_bits(b1 + 2, loc_address() >> 8, 6);
  put_bits(b2, loc_address(), 8);
}

void calc_baseline_speed_byte(char* b) {
  // 01DLSSSS  D direction, L F0, SSSS 0 stop, 1 emergency stop, 2..15 steps 1..14
  b[0] = '0';
  b[1] = '1';
  b[2] = bit(loc.dir == 1);
  b[3] = bit(!companion() && loc.F[0] != 0);
  put_bits(b + 4, static_cast<unsigned>(loc.speed), 4);
}

void calc_28spst_speed_byte(char* b) {
  // 01DCSSSS  D direction; C the least significant bit of the 28-step code CSSSS
  int s = loc.speed;
  int c = 0;
  int v = s;
  if (s >= 2) {
    if (s & 1) {
      c = 1;
      v = (s + 1) / 2;
    } else {
      v = (s + 2) / 2;
    }
  }
  b[0] = '0';
  b[1] = '1';
  b[2] = bit(loc.dir == 1);
  b[3] = bit(c);
  put_bits(b + 4, static_cast<unsigned>(v), 4);
}

void calc_function_group_one_byte(char* b) {
  // 100LFFFF  L F0, then F4 F3 F2 F1; in the main form a function decoder sends F1/F2 only
  // with F0 on
  int f1 = loc.F[1] != 0;
  int f2 = loc.F[2] != 0;
  if (!companion() && loc.type[1] == 'F' && loc.F[0] == 0) f1 = f2 = 0;
  b[0] = '1';
  b[1] = '0';
  b[2] = '0';
  b[3] = bit(loc.F[0] != 0);
  b[4] = bit(loc.F[4] != 0);
  b[5] = bit(loc.F[3] != 0);
  b[6] = bit(f2);
  b[7] = bit(f1);
  b[8] = 0;
}

void calc_function_group_twoA_byte(char* b) {
  // 1011FFFF  F8 F7 F6 F5
  std::memcpy(b, "1011", 4);
  b[4] = bit_exact(loc.F[8]);
  b[5] = bit_exact(loc.F[7]);
  b[6] = bit_exact(loc.F[6]);
  b[7] = bit_exact(loc.F[5]);
  b[8] = 0;
}

void calc_function_group_twoB_byte(char* b) {
  // 1010FFFF  F12 F11 F10 F9
  std::memcpy(b, "1010", 4);
  b[4] = bit_exact(loc.F[12]);
  b[5] = bit_exact(loc.F[11]);
  b[6] = bit_exact(loc.F[10]);
  b[7] = bit_exact(loc.F[9]);
  b[8] = 0;
}

void calc_function_group_three_byte(char* b1, char* b2) {
  // 11011110 0000FFFF  the F13-F20 instruction; F16 F15 F14 F13 (F17-F20 off)
  std::memcpy(b1, "11011110", 9);
  std::memcpy(b2, "0000", 4);
  b2[4] = bit_exact(loc.F[16]);
  b2[5] = bit_exact(loc.F[15]);
  b2[6] = bit_exact(loc.F[14]);
  b2[7] = bit_exact(loc.F[13]);
  b2[8] = 0;
}

void calc_acc_address_byte(char* b1, char* b2, int16_t a) {
  // 10AAAAAA (bits 5..0) and the three high bits 8, 7, 6 for the instruction byte
  unsigned v = static_cast<unsigned>(a) & 0x1FF;
  b1[0] = '1';
  b1[1] = '0';
  put_bits(b1 + 2, v, 6);
  put_bits(b2, v >> 6, 3);
}

static void complement3(char* b, const char* hi) {
  for (int i = 0; i < 3; ++i) b[i] = hi[i] == '0' ? '1' : '0';
}

void calc_acc_instr_byte(char* b, const char* hi, int16_t on, int16_t pair, int16_t coil) {
  // 1AAACDDD  AAA the complemented high address bits, C on, DD the pair, D the coil
  b[0] = '1';
  complement3(b + 1, hi);
  b[4] = bit(on != 0);
  put_bits(b + 5, static_cast<unsigned>(pair), 2);
  b[7] = bit(coil != 0);
  b[8] = 0;
}

void calc_acc_sfd_byte(char* b, const char* hi, int16_t f1, int16_t f2, int16_t f3, int16_t f4) {
  // 1AAAFFFF  AAA the complemented high address bits, then f4 f3 f2 f1
  b[0] = '1';
  complement3(b + 1, hi);
  b[4] = bit(f4 != 0);
  b[5] = bit(f3 != 0);
  b[6] = bit(f2 != 0);
  b[7] = bit(f1 != 0);
  b[8] = 0;
}

void xor_two_bytes(char* r, const char* x, const char* y) {
  for (int i = 0; i < 8; ++i) r[i] = x[i] == y[i] ? '0' : '1';
  r[8] = 0;
}

int16_t read_next_six_bits(const char* p) {
  int16_t v = 0;
  for (int i = 0; i < 6; ++i) v = static_cast<int16_t>(v * 2 + (p[i] != '0'));
  return v;
}

// ---------------------------------------------------------------------------------------
// Translator

// The six-bit window at pos of the work string: "11", the first n characters of bits, then
// ones, so that every window reaching past the end reads ones.
static int16_t window_at(const char* bits, int n, int pos) {
  char w[6];
  for (int i = 0; i < 6; ++i) {
    int k = pos + i - 2;
    w[i] = k < 0 || k >= n ? '1' : bits[k];
  }
  return read_next_six_bits(w);
}

int16_t translateBitstream2Packetstream_(const char* bits, uint8_t* out, int16_t max_bits,
                                         int16_t max_chars) {
  int n = 0;
  while (n < max_bits && bits[n]) ++n;
  int end = 2 + n;

  if (max_chars > 0) std::memset(out, 0, static_cast<size_t>(max_chars));
  int count = 0;
  int pos = 0;
  int restart = 0;
  int rp_count = 0;
  int rp_pos = 0;
  int last_restart = -1;
  while (count < max_chars && pos < end) {
    int v = window_at(bits, n, pos);
    if (v == 62) {
      // 111110 cannot follow: encode the last character again with its shorter entry
      restart = 1;
      count = rp_count;
      if (rp_pos == last_restart) {
        // Back at the same point, the same choices would follow forever.
        cprintf("sorry, restart algorithm doesn't work as expected for NMRA-Packet %s", bits);
        return static_cast<int16_t>(count);
      }
      last_restart = rp_pos;
      pos = rp_pos;
      v = window_at(bits, n, pos);
    }
    const Translate_Entry& e = Translate_Table[v >> 1][restart];
    out[count] = static_cast<uint8_t>(e.code & 0xFF);
    if (v < 62) {
      rp_count = count;
      rp_pos = pos;
    }
    pos += e.bits;
    count += 1;
    restart = 0;
  }
  return static_cast<int16_t>(count);
}

// The builders below translate with their program's limits.
static int16_t translate(const char* bits, uint8_t* out) {
  if (companion()) return translateBitstream2Packetstream_(bits, out, TOOL_BITS, TOOL_CHARS);
  return translateBitstream2Packetstream_(bits, out, BITSTREAM_BITS, PACKETSTREAM_SIZE);
}

// ---------------------------------------------------------------------------------------
// Locomotive packets

static void bits_clear() { bitstream[0] = 0; }

static void bits_add(const char* s) {
  size_t n = std::strlen(bitstream);
  size_t k = std::strlen(s);
  if (n + k >= sizeof bitstream) k = sizeof bitstream - 1 - n;
  std::memcpy(bitstream + n, s, k);
  bitstream[n + k] = 0;
}

void bits_packet(const char* const* bytes, int n, const char* pre) {
  bits_clear();
  bits_add(pre);
  std::memcpy(errdbyte, "00000000", 9);
  for (int i = 0; i < n; ++i) {
    bits_add("0");
    bits_add(bytes[i]);
    xor_two_bytes(errdbyte, errdbyte, bytes[i]);
  }
  bits_add("0");
  bits_add(errdbyte);
  bits_add("1");
}

// The address byte(s) of the speed packet followed by the instruction bytes.
static void loc_packet(const char* i1, const char* i2) {
  const char* bytes[4];
  int n = 0;
  bytes[n++] = addrbyte1;
  if (addrbyte2[0]) bytes[n++] = addrbyte2;
  bytes[n++] = i1;
  if (i2) bytes[n++] = i2;
  bits_packet(bytes, n, preamble);
}

static void clear_slots() {
  for (Send_Slot& s : loc.slot) {
    s.tag = 0;
    s.length = 0;
  }
}

// Shows and translates bitstream; with store, puts it into slot k. A packet longer than a
// slot is not stored: a cut packet would reach the track as a different one.
static int16_t fill_slot(int k, bool store) {
  Prt_LocSignaal(static_cast<int16_t>(19 + k));
  int16_t count = translate(bitstream, packetstream);
  if (!store) return NMRA_OK;
  if (count > SLOT_DATA) return NMRA_TOO_LONG;
  loc.slot[k].tag = 'N';
  loc.slot[k].length = static_cast<int8_t>(count);
  std::memcpy(loc.slot[k].data, packetstream, static_cast<size_t>(count));
  return NMRA_OK;
}

// A packet text: the address byte(s), then the instruction byte, blank separated.
static void packet_text(char* text, const char* instr) {
  std::snprintf(text, PACKET_TEXT, "%s%s%s %s", addrbyte1, addrbyte2[0] ? " " : "", addrbyte2,
                instr);
}

static int16_t putting_all_companion() {
  int16_t r = NMRA_OK;
  auto fill = [&r](int k) {
    int16_t f = fill_slot(k, true);
    if (f != NMRA_OK) r = f;
  };
  speedstr[0] = grp1str[0] = grp2astr[0] = grp2bstr[0] = 0;
  loc_packet(spdrbyte1, nullptr);
  packet_text(speedstr, spdrbyte1);
  clear_slots();
  fill(0);
  if (loc.send_group[0] || loc.send_group[1]) {
    calc_function_group_one_byte(funcbyte);
    loc_packet(funcbyte, nullptr);
    packet_text(grp1str, funcbyte);
    fill(1);
  }
  if (loc.send_group[2]) {
    calc_function_group_twoA_byte(funcbyte);
    loc_packet(funcbyte, nullptr);
    packet_text(grp2astr, funcbyte);
    fill(2);
  }
  if (loc.send_group[3]) {
    calc_function_group_twoB_byte(funcbyte);
    loc_packet(funcbyte, nullptr);
    packet_text(grp2bstr, funcbyte);
    fill(3);
  }
  return r;
}

int16_t putting_all() {
  if (companion()) return putting_all_companion();
  int16_t r = NMRA_OK;
  auto fill = [&r](int k, bool store) {
    int16_t f = fill_slot(k, store);
    if (f != NMRA_OK) r = f;
  };
  loc_packet(spdrbyte1, nullptr);
  clear_slots();
  fill(0, loc.type[1] != 'F');
  if (loc.send_group[1]) {
    calc_function_group_one_byte(funcbyte);
    loc_packet(funcbyte, nullptr);
    fill(1, true);
  }
  // With a coupled second decoder, F5 and up go through its companion record.
  if (loc.second_address == 0) {
    if (loc.send_group[2]) {
      calc_function_group_twoA_byte(funcbyte);
      loc_packet(funcbyte, nullptr);
      fill(2, true);
    }
    if (loc.send_group[3]) {
      calc_function_group_twoB_byte(funcbyte);
      loc_packet(funcbyte, nullptr);
      fill(3, true);
    }
    if (loc.send_group[4]) {
      calc_function_group_three_byte(funcbyte, funcbyte2);
      loc_packet(funcbyte, funcbyte2);
      fill(4, true);
    }
  }
  return r;
}

static bool short_address_ok() {
  return loc_address_of_form() >= 1 && loc_address_of_form() <= DCC_SHORT_MAX;
}

int16_t comp_nmra_baseline() {
  if (!short_address_ok()) {
    clear_slots();
    return NMRA_BAD_ADDRESS;
  }
  calc_7bit_address_byte(addrbyte1);
  addrbyte2[0] = 0;
  calc_baseline_speed_byte(spdrbyte1);
  return putting_all();
}

int16_t comp_nmra_f4b7s28() {
  if (!short_address_ok()) {
    clear_slots();
    return NMRA_BAD_ADDRESS;
  }
  calc_7bit_address_byte(addrbyte1);
  addrbyte2[0] = 0;
  calc_28spst_speed_byte(spdrbyte1);
  return putting_all();
}

int16_t comp_nmra_f4b14s28() {
  if (loc_address_of_form() < 1 || loc_address_of_form() > DCC_LONG_MAX) {
    clear_slots();
    return NMRA_BAD_ADDRESS;
  }
  calc_14bit_address_byte(addrbyte1, addrbyte2);
  calc_28spst_speed_byte(spdrbyte1);
  return putting_all();
}

// ---------------------------------------------------------------------------------------
// Idle, accessory and signal-function-decoder packets

void DCC_Idle() {
  if (Program_Form == FORM_EDITOR) {
    delay(50);
    return;
  }
  if (Program_Form == FORM_TOOL) {
    IdleOke = translate(Tool_Idle_Bits, Idle_Stream);
    B_Init("N1 ");
    for (int i = 0; i < IdleOke; ++i) put_Booster_COM(Idle_Stream[i]);
    return;
  }
  if (IdleOke == 0) {
    std::memset(Idle_Stream, 0, sizeof Idle_Stream);
    IdleOke = translate(idle_bits, Idle_Stream);
  }
  for (int i = 0; i < IdleOke; ++i) put_Booster_COM(Idle_Stream[i]);
}

// Bit string of an accessory packet from addrbyte1 and the instruction byte in funcbyte.
static void acc_packet(const char* pre = preamble) {
  const char* bytes[2] = {addrbyte1, funcbyte};
  bits_packet(bytes, 2, pre);
}

static void put_packetstream(int16_t count) {
  for (int i = 0; i < count; ++i) put_Booster_COM(packetstream[i]);
}

int16_t NMRA_Accessory(int16_t addr, int16_t on) {
  int decoder = (addr - 1) / 4 + 1;
  int pair = (addr - 1) % 4;
  if (addr < 1 || decoder > DCC_ACC_DECODER_MAX) return NMRA_BAD_ADDRESS;
  calc_acc_address_byte(addrbyte1, nmra_dummy, static_cast<int16_t>(decoder));
  calc_acc_instr_byte(funcbyte, nmra_dummy, on, static_cast<int16_t>(pair), wis.position == RECHT);
  acc_packet(companion() ? preamble_long : preamble);
  Prt_WisSignaal(22);
  int16_t count = translate(bitstream, packetstream);
  if (companion()) {
    std::snprintf(speedstr, sizeof speedstr, "%s %s", addrbyte1, funcbyte);
    B_Init(wis.type);
  } else {
    baud_Booster_COM(wis.type[2] == '+' ? "N*+" : "N* ");
  }
  ClockS88(1.0);
  put_packetstream(count);
  ClockS88(1.0);
  put_packetstream(count);
  return NMRA_OK;
}

int16_t NMRA_SFD(int16_t decoder, char modifier, int16_t f1, int16_t f2, int16_t f3, int16_t f4) {
  if (decoder < 1 || decoder > DCC_ACC_DECODER_MAX) return NMRA_BAD_ADDRESS;
  calc_acc_address_byte(addrbyte1, nmra_dummy, decoder);
  calc_acc_sfd_byte(funcbyte, nmra_dummy, f1, f2, f3, f4);
  acc_packet();
  int16_t count = translate(bitstream, packetstream);
  baud_Booster_COM(modifier == '+' ? "N*+" : "N* ");
  ClockS88(1.0);
  put_packetstream(count);
  return NMRA_OK;
}

// ---------------------------------------------------------------------------------------
// Bit-string display

// Writes the bit string at column `at` of the row in red, then each packet byte again in
// yellow (the k-th byte starts after the preamble and k + 1 start bits).
static void show_bits(int16_t row, int at) {
  int n = static_cast<int>(std::strlen(bitstream));
  textcolor(RED);
  gotoxy(at, row);
  cputs(bitstream);
  textcolor(YELLOW);
  for (int k = 0; 9 * k + 26 < n; ++k) {
    char b[9];
    std::memcpy(b, bitstream + 16 + 9 * k, 8);
    b[8] = 0;
    gotoxy(at + 16 + 9 * k, row);
    cputs(b);
  }
}

void Prt_LocSignaal(int16_t row) {
  if (TsT == 0) return;
  static const char* const label[] = {"    speed", "  F0t/mF4", "  F5t/mF8", " F9t/mF12", "F13t/mF20"};
  textbackground(CYAN);
  if (row >= 19 && row <= 23) {
    textcolor(WHITE);
    gotoxy(8, row);
    cputs(label[row - 19]);
  }
  show_bits(row, 19);
}

void Prt_WisSignaal(int16_t row) {
  if (TsT == 0) return;
  textbackground(CYAN);
  show_bits(row, 25);
}
