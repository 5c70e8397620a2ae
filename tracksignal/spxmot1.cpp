// Motorola encoder. Owns M_adres and wis_buf. Called by the refresh, the turnout code and the
// test programs; calls the booster port, ClockS88 and the console.
#include "tracksignal/spxmot1.h"

#include <cstdlib>

#include "pc/conio.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"

// Code of each locomotive address: two bits per trit position, first position lowest.
// 0 = trit 0, 1 = open, 2 = the extra shape 3F 00 of addresses above 80, 3 = trit 1.
// clang-format off
const uint16_t M_adres[M_ADRES_SIZE] = {
    /*   0 */  85,   3,   1,  12,  15,  13,   4,   7,   5,  48,  51,  49,  60,  63,  61,  52,
    /*  16 */  55,  53,  16,  19,  17,  28,  31,  29,  20,  23,  21, 192, 195, 193, 204, 207,
    /*  32 */ 205, 196, 199, 197, 240, 243, 241, 252, 255, 253, 244, 247, 245, 208, 211, 209,
    /*  48 */ 220, 223, 221, 212, 215, 213,  64,  67,  65,  76,  79,  77,  68,  71,  69, 112,
    /*  64 */ 115, 113, 124, 127, 125, 116, 119, 117,  80,  83,  81,  92,  95,  93,  84,  87,
    /*  80 */   0,   2,   6, 233,  14,  18,  22,  26,  30,  34,  38,  42,  46,  50,  54,  58,
    /*  96 */  62,  66,  70,  74,  78,  82,  86,  90,  94,  98, 102, 106, 110, 114, 118, 122,
    /* 112 */ 126, 130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 249, 174, 178, 182, 186,
    /* 128 */ 190, 194, 198, 202, 206, 210, 214, 218, 222, 226, 230, 234, 238, 242, 246, 250,
    /* 144 */ 254,   8,  24,  40,  56,  72,  88, 104, 120, 136, 152, 168, 184, 200, 216, 232,
    /* 160 */ 248,  11,  27,  43,  59,  75,  91, 107, 123, 139, 155, 171, 187, 203, 219, 235,
    /* 176 */ 251,   9,  25,  41,  57,  73,  89, 105, 121, 137, 153, 169, 185, 201, 217,  10,
    /* 192 */ 170,  32,  96, 160, 224,  35,  99, 163, 227,  33,  97, 161, 225,  44, 108, 172,
    /* 208 */ 236,  47, 111, 175, 239,  45, 109, 173, 237,  36, 100, 164, 228,  39, 103, 167,
    /* 224 */ 231,  37, 101, 165, 229, 128, 131, 129, 140, 143, 141, 132, 135, 133, 176, 179,
    /* 240 */ 177, 188, 191, 189, 180, 183, 181, 144, 147, 145, 156, 159, 157, 148, 151, 149,
};
// clang-format on
static_assert(sizeof M_adres / sizeof M_adres[0] == 256);

int16_t wis_buf[WIS_BUF_SIZE];

namespace {

constexpr int kLocBuf = 22;
constexpr int kMaxCodes = WIS_BUF_SIZE - 1;  // every buffer holds this many

constexpr uint8_t L0 = 0x3F;  // locomotive rate: the short pulse
constexpr uint8_t L1 = 0x00;  // the long pulse
constexpr uint8_t A0 = 0xFE;  // accessory rate, two characters per trit
constexpr uint8_t A1 = 0x00;
constexpr uint8_t kOneChar[3] = {0x37, 0x04, 0x34};  // one character per trit

void append(int16_t* buf, uint8_t c) {
  if (buf[0] < 1 || buf[0] > kMaxCodes) return;
  buf[buf[0]] = c;
  ++buf[0];
}

void trit_pair(int16_t* buf, int16_t t, uint8_t zero, uint8_t one) {
  switch (t) {
    case 0: append(buf, zero); append(buf, zero); break;
    case 1: append(buf, one); append(buf, one); break;
    default: append(buf, one); append(buf, zero); break;
  }
}

void draw_trit(int16_t t, int16_t x, int16_t y) {
  if (x == 0 || y == 0) return;
  cputs(t == 0 ? "__" : (t == 1 ? "--" : "-_"));
}

// Address positions of M_adres[a], with `zero` as the short-pulse character of the rate.
void address_codes(int a, int16_t* buf, uint8_t zero) {
  uint16_t code = M_adres[a];
  for (int pos = 0; pos < 4; ++pos) {
    int v = (code >> (2 * pos)) & 3;
    append(buf, (v & 1) ? L1 : zero);
    append(buf, v < 2 ? zero : L1);
  }
}

bool none_modifier(char mod) { return mod == ' ' || mod == '\0'; }

void clear_tags() {
  for (Send_Slot& s : loc.slot) s.tag = 0;
}

void to_slot(int16_t* buf, int8_t length) {
  Send_Slot& s = loc.slot[0];
  s.tag = 'M';
  s.length = length;
  for (int i = 0; i < buf[0] && i < SLOT_DATA; ++i) s.data[i] = static_cast<uint8_t>(buf[i + 1]);
}

// Second characters of trits 6..9 (data 11, 13, 15, 17).
void second_chars(Send_Slot& s, const uint8_t p[4]) {
  for (int i = 0; i < 4; ++i) s.data[11 + 2 * i] = p[i];
}

// Function decoder: address, fifth trit '+', F4..F1. With '-' at the locomotive rate;
// otherwise the 115200 8E2 frame carries it, so the codes are those of the accessory rate.
void mf_packet(int a) {
  char mod = loc.type[2];
  bool loco_rate = mod == '-';
  uint8_t zero = loco_rate ? L0 : A0;
  int16_t buf[kLocBuf];
  buf[0] = 1;
  address_codes(a, buf, zero);
  trit_pair(buf, mod == '+' ? 1 : 0, zero, L1);
  for (int f = 4; f >= 1; --f) trit_pair(buf, loc.F[f] ? 1 : 0, zero, L1);
  --buf[0];
  to_slot(buf, static_cast<int8_t>(loco_rate ? buf[0] : -buf[0]));
}

// Coach decoder at the accessory rate: base-3 address, fifth trit 1, F4..F1.
void me_packet(int a) {
  char mod = loc.type[2];
  int16_t buf[kLocBuf];
  buf[0] = 1;
  int d = a;
  for (int i = 0; i < 4; ++i, d /= 3) f_code(mod, buf, static_cast<int16_t>(d % 3), 0, 0);
  f_code(mod, buf, 1, 0, 0);
  for (int f = 4; f >= 1; --f) f_code(mod, buf, loc.F[f] ? 1 : 0, 0, 0);
  --buf[0];
  to_slot(buf, static_cast<int8_t>(mod == '-' ? buf[0] : -buf[0]));
}

// Second characters of trits 6..9 in the function slots: {on, on at v, off, off at v}.
struct FunctionPattern {
  uint8_t on[4];
  int16_t on_v;
  uint8_t off[4];
  int16_t off_v;
};
// clang-format off
const FunctionPattern kFunction[5] = {
  /* -  */ {},
  /* F1 */ {{L1, L1, L0, L1}, 11, {L1, L1, L0, L0}, 3},
  /* F2 */ {{L0, L0, L1, L1}, 12, {L0, L0, L1, L0}, 4},
  /* F3 */ {{L0, L1, L1, L1}, 14, {L0, L1, L1, L0}, 6},
  /* F4 */ {{L1, L1, L1, L1}, 15, {L1, L1, L1, L0}, 7},
};
// clang-format on
const uint8_t kOnAlt[4] = {L0, L1, L0, L1};
const uint8_t kOffAlt[4] = {L1, L0, L1, L0};

// Direction in the second characters of trits 6..9, by b = v * dir.
const uint8_t kFullReverse[4] = {L1, L0, L1, L0};   // b <= -8
const uint8_t kReverse[4] = {L1, L0, L1, L1};       // b < 0, or 0 in reverse
const uint8_t kForward[4] = {L0, L1, L0, L1};       // 0 <= b <= 7
const uint8_t kFullForward[4] = {L0, L1, L0, L0};   // b > 7

}  // namespace

void Marklin_Address(int16_t a, int16_t* buf) {
  if (a < 0 || a >= M_ADRES_SIZE) return;
  address_codes(a, buf, L0);
}

void l_code(int16_t* buf, int16_t t) { trit_pair(buf, t, L0, L1); }

void f_code(char mod, int16_t* buf, int16_t t, int16_t x, int16_t y) {
  if (mod == '-')
    append(buf, kOneChar[t == 0 ? 0 : (t == 1 ? 1 : 2)]);
  else
    trit_pair(buf, t, A0, A1);
  draw_trit(t, x, y);
}

void w_code(int16_t t, int16_t x, int16_t y) {
  if (none_modifier(wis.type[2]))
    trit_pair(wis_buf, t, A0, A1);
  else
    append(wis_buf, kOneChar[t == 0 ? 0 : (t == 1 ? 1 : 2)]);
  draw_trit(t, x, y);
}

int16_t comp_marklin(int16_t which) {
  clear_tags();
  char kind = loc.type[1];
  int a = std::abs(static_cast<int>(loc.address));
  // An address the packet cannot carry is not truncated into another decoder's: no packet.
  if (kind == 'E') {
    if (a > 80) return MOT_BAD_ADDRESS;
    me_packet(a);
    return MOT_OK;
  }
  if (a >= M_ADRES_SIZE) return MOT_BAD_ADDRESS;
  if (kind == 'F') {
    mf_packet(a);
    return MOT_OK;
  }

  int v = which == 1 ? loc.m27_speed1 : (which == 2 ? loc.m27_speed2 : loc.speed);
  int16_t buf[kLocBuf];
  buf[0] = 1;
  Marklin_Address(static_cast<int16_t>(a), buf);
  l_code(buf, loc.F[0] ? 1 : 0);
  for (int bit = 0; bit < 4; ++bit) l_code(buf, static_cast<int16_t>((v >> bit) & 1));
  --buf[0];
  to_slot(buf, static_cast<int8_t>(buf[0]));
  if (kind == 'O') return MOT_OK;  // old format: one packet

  Send_Slot& s0 = loc.slot[0];
  int b = v * loc.dir;
  if (b <= -8)
    second_chars(s0, kFullReverse);
  else if (b < 0 || (b == 0 && loc.dir == -1))
    second_chars(s0, kReverse);
  else if (b <= 7)
    second_chars(s0, kForward);
  else
    second_chars(s0, kFullForward);

  for (int f = 1; f <= 4; ++f) {
    Send_Slot& s = loc.slot[f];
    s = s0;
    const FunctionPattern& p = kFunction[f];
    if (loc.F[f])
      second_chars(s, v == p.on_v ? kOnAlt : p.on);
    else
      second_chars(s, v == p.off_v ? kOffAlt : p.off);
  }
  return MOT_OK;
}

void comp_marklin_27MN() {
  int a = loc.speed;
  int p = loc.old_speed;
  if (a < 0 || a > 28) return;
  if (a == 0) {
    loc.m27_speed1 = 0;
    loc.m27_speed2 = 0;
    return;
  }
  bool odd = a % 2 == 1;
  if ((p < a && odd) || (p >= a && !odd)) {
    loc.m27_speed2 = static_cast<int16_t>(a / 2 + 1);
    if (odd) {
      loc.m27_speed1 = static_cast<int16_t>(a / 2 + 2);
    } else {
      loc.m27_speed1 = static_cast<int16_t>(a / 2);
      if (loc.m27_speed1 == 1) loc.m27_speed1 = 0;
    }
  } else {
    loc.m27_speed1 = static_cast<int16_t>(a / 2 + 1);
    loc.m27_speed2 = 0;
  }
}

void Marklin_Accessory(int16_t addr, int16_t on, int16_t x, int16_t y) {
  if (addr != wis.address || addr < 1 || addr > 320) return;
  int decoder = (addr - 1) / 4 + 1;
  int pair = (addr - 1) % 4;
  bool draw = x != 0 && y != 0;
  if (draw) {
    gotoxy(x, y);
    textcolor(1);
  }
  wis_buf[0] = 1;
  for (int i = 0, d = decoder; i < 4; ++i, d /= 3) w_code(static_cast<int16_t>(d % 3), x, y);
  if (draw) putch(' ');
  w_code(0, x, y);
  if (draw) putch(' ');
  w_code(wis.position ? 1 : 0, x, y);
  w_code(static_cast<int16_t>(pair & 1), x, y);
  w_code(static_cast<int16_t>((pair >> 1) & 1), x, y);
  w_code(on ? 1 : 0, x, y);
  --wis_buf[0];
  Booster_Mwis();
}

void MOT_SFD(int16_t decoder, char mod, int16_t f1, int16_t f2, int16_t f3, int16_t f4,
             int16_t x, int16_t y) {
  if (decoder < 0 || decoder > 80) return;
  bool draw = x != 0 && y != 0;
  if (draw) {
    gotoxy(x, y);
    textcolor(1);
  }
  wis_buf[0] = 1;
  for (int i = 0, d = decoder; i < 4; ++i, d /= 3)
    f_code(mod, wis_buf, static_cast<int16_t>(d % 3), x, y);
  if (draw) putch(' ');
  f_code(mod, wis_buf, SFD ? 1 : 0, x, y);
  if (draw) putch(' ');
  f_code(mod, wis_buf, f4 ? 1 : 0, x, y);
  f_code(mod, wis_buf, f3 ? 1 : 0, x, y);
  f_code(mod, wis_buf, f2 ? 1 : 0, x, y);
  f_code(mod, wis_buf, f1 ? 1 : 0, x, y);
  --wis_buf[0];
  Booster_Mwis();
}

void Booster_Mwis() {
  int n = wis_buf[0];
  if (n < 0) n = 0;
  if (n > kMaxCodes) n = kMaxCodes;
  baud_Booster_COM(n == 9 ? "M*-" : "M* ");
  ClockS88(1.0f);
  for (int i = 1; i <= n; ++i) put_Booster_COM(static_cast<uint8_t>(wis_buf[i]));
  ClockS88(Marklin_Short - 0.1f);
  for (int i = 1; i <= n; ++i) put_Booster_COM(static_cast<uint8_t>(wis_buf[i]));
  ClockS88(4.0f);
}
