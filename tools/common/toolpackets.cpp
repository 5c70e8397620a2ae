// The tools' packets: a locomotive's packets and an accessory command shown on the screen
// (call_nmra), and the two programming-on-the-main writes.
//
// Owns cvai_stream. Called by SPX-POM. Calls the track signal library's builders in their
// companion form (comp_nmra_*, NMRA_Accessory, the address and instruction bytes, the bit
// string and the translator), the booster port, the wait H_Wacht, ClockS88, the speaker and
// the console.
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/spxtools.h"

uint8_t cvai_stream[STREAM_SIZE];

namespace {

// "1110 11VV" with bits 9..8 of cv - 1, then bits 7..0 of cv - 1, then the value.
void cv_write_bytes(char* instr, char* cvbyte, char* data, int16_t cv, int16_t value) {
  int n = cv - 1;
  put_bits(instr, static_cast<unsigned>(0xEC | (n >> 8 & 3)), 8);
  put_bits(cvbyte, static_cast<unsigned>(n & 0xFF), 8);
  put_bits(data, static_cast<unsigned>(value), 8);
}

bool cv_write_ok(int16_t cv, int16_t value) {
  return cv >= 1 && cv <= 1024 && value >= 0 && value <= 255;
}

void show_at(int col, int row, const char* text) {
  gotoxy(col, row);
  cputs(text);
}

void write_twice(const uint8_t* bytes, int16_t n, float gap_ms, bool gap_first) {
  for (int copy = 0; copy < 2; ++copy) {
    if (gap_first) ClockS88(gap_ms);
    for (int i = 0; i < n; ++i) B_putch(bytes[i]);
    if (!gap_first) ClockS88(gap_ms);
  }
}

}  // namespace

void call_nmra(char what) {
  textcolor(RED);
  if (what == 'L') {
    speedstr[0] = grp1str[0] = grp2astr[0] = grp2bstr[0] = 0;
    switch (loc.type[1]) {
      case '1':
      case 'F': comp_nmra_f4b7s28(); break;
      case '3': comp_nmra_f4b14s28(); break;
      case 'B': comp_nmra_baseline(); break;
      default: break;
    }
    textcolor(RED);
    gotoxy(4, 9);
    cprintf("%55s", "");
    const struct {
      int row;
      const char* label;
      const char* text;
    } lines[] = {{6, " Speed : ", speedstr},
                 {7, " Func1 : ", grp1str},
                 {8, "Func2A : ", grp2astr},
                 {9, "Func2B : ", grp2bstr}};
    for (const auto& l : lines) {
      if (!l.text[0]) continue;
      gotoxy(4, l.row);
      cprintf("%s%s", l.label, l.text);
    }
  } else if (what == 'W') {
    speedstr[0] = 0;
    NMRA_Accessory(wis.address, wis.coil_on);
    textcolor(RED);
    gotoxy(5, 8);
    cprintf("wisselcommando : %s", speedstr);
    gotoxy(22, 9);
    cprintf("%45s", "");
  }
}

int16_t comp_nmra_CVAI_Lok(int16_t cv, int16_t value) {
  bool long_address = loc.type[1] == '3';
  int max = long_address ? DCC_LONG_MAX : DCC_SHORT_MAX;
  if (loc.address < 1 || loc.address > max || !cv_write_ok(cv, value)) return NMRA_BAD_ADDRESS;

  textcolor(RED);
  show_at(4, 10, "   POM :                                              ");
  if (long_address)
    calc_14bit_address_byte(addrbyte1, addrbyte2);
  else {
    calc_7bit_address_byte(addrbyte1);
    addrbyte2[0] = 0;
  }
  char instr[9], cvbyte[9], data[9];
  cv_write_bytes(instr, cvbyte, data, cv, value);

  const char* bytes[5];
  int n = 0;
  bytes[n++] = addrbyte1;
  if (long_address) bytes[n++] = addrbyte2;
  bytes[n++] = instr;
  bytes[n++] = cvbyte;
  bytes[n++] = data;
  for (int i = 0; i < n; ++i) {
    H_Wacht(11);
    textcolor(RED);
    show_at(13 + 9 * i, 10, bytes[i]);
  }

  bits_packet(bytes, n, preamble);
  int16_t count = translateBitstream2Packetstream_(bitstream, cvai_stream, TOOL_BITS, TOOL_CHARS);
  write_twice(cvai_stream, count, 5.0f, false);
  return NMRA_OK;
}

int16_t NMRA_Accessory_CVAI(int16_t address, int16_t on, int16_t cv, int16_t value) {
  (void)on;  // a CV write names the decoder, not an output
  int decoder = (address - 1) / 4 + 1;
  if (address < 1 || decoder > DCC_ACC_DECODER_MAX || !cv_write_ok(cv, value))
    return NMRA_BAD_ADDRESS;

  sound(1000);
  textcolor(RED);
  show_at(15, 9, " POM :                                             ");
  char hi[4], b2[9], instr[9], cvbyte[9], data[9];
  calc_acc_address_byte(addrbyte1, hi, static_cast<int16_t>(decoder));
  calc_acc_instr_byte(b2, hi, 0, 0, 0);
  cv_write_bytes(instr, cvbyte, data, cv, value);

  const char* bytes[5] = {addrbyte1, b2, instr, cvbyte, data};
  for (int i = 0; i < 5; ++i) {
    textcolor(RED);
    show_at(22 + 9 * i, 9, bytes[i]);
    H_Wacht(11);
  }

  bits_packet(bytes, 5, preamble_long);
  int16_t count = translateBitstream2Packetstream_(bitstream, packetstream, TOOL_BITS, TOOL_CHARS);
  B_Init(wis.type);
  write_twice(packetstream, count, 1.0f, true);
  nosound();
  return NMRA_OK;
}
