// The service-mode engine: NMRA direct-mode operations on the programming track, each one
// stream of reset, idle and instruction packets sent in one go with the decoder's acknowledge
// counted over all of it, and the logged read and write of a CV built on them.
//
// Owns SendStream, Pst, Ple, Pend, li, Lees_Oke and the log window. Called by SPX-PROG, SPX-UITL and SPX-ACK. Calls the
// byte stream (send_stream, sm_init), the track signal library's bit-string builders and
// translator, and the console (the log window).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "tools/common/spxtools.h"

uint8_t SendStream[2048];
int16_t Pst = 0;
int16_t Ple = 0;
int16_t Pend = 0;
int16_t li = 0;
int16_t Lees_Oke = 0;

namespace {

constexpr int kStreamMax = static_cast<int>(sizeof SendStream) - 1;  // the zero stays

int sent_length = 0;

void stream_clear() {
  std::memset(SendStream, 0, sizeof SendStream);
  sent_length = 0;
}

void stream_add(const uint8_t* bytes, int n, int times) {
  for (int t = 0; t < times; ++t) {
    int k = n < kStreamMax - sent_length ? n : kStreamMax - sent_length;
    std::memcpy(SendStream + sent_length, bytes, static_cast<size_t>(k));
    sent_length += k;
  }
}

// The instruction packet 0111 CCAA, CV bits 7..0, byte 3 with its XOR byte into packetstream;
// returns its length.
int16_t instruction(int cc, int16_t cv, int byte3) {
  if (!SM_Oke) sm_init();
  char b1[9], b2[9], b3[9];
  int n = cv - 1;
  put_bits(b1, static_cast<unsigned>(0x70 | cc << 2 | (n >> 8 & 3)), 8);
  put_bits(b2, static_cast<unsigned>(n & 0xFF), 8);
  put_bits(b3, static_cast<unsigned>(byte3), 8);
  std::memset(bitstream, 0, 100);
  const char* bytes[3] = {b1, b2, b3};
  bits_packet(bytes, 3, preamble);
  return translateBitstream2Packetstream_(bitstream, packetstream, TOOL_BITS, TOOL_CHARS);
}

// 3 resets, 5 packets, 6 resets, with the packets' place for the acknowledge test.
int16_t verify_stream(int16_t length) {
  stream_clear();
  stream_add(Reset_Stream, ResetOke, 3);
  stream_add(packetstream, length, 5);
  stream_add(Reset_Stream, ResetOke, 6);
  Pst = static_cast<int16_t>(3 * ResetOke);
  Ple = length;
  Pend = static_cast<int16_t>(Pst + 5 * length);
  return send_stream(SendStream, 1);
}

bool cv_ok(int16_t cv) { return cv >= 1 && cv <= 1024; }
bool byte_ok(int16_t v) { return v >= 0 && v <= 255; }

}  // namespace

// The log window: screen columns 8..73, rows 11..21, red text. An entry opens it on the next
// row (the window cleared at the first), the operation writes on, Log_End goes back to the
// menu window.
void Log_Entry(int col, const char* format, ...) {
  window(8, 11, 73, 21);
  if (li == 0) clrscr();
  if (li < 11) ++li;
  gotoxy(col, li);
  textcolor(RED);
  char text[80];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  cputs(text);
}

void Log_Column(int col) { gotoxy(col, wherey()); }

void Log_End() { window(W_left, W_top, W_right, W_bottom); }

int16_t nmra_write_cvbyte(int16_t cv, int16_t value) {
  if (!cv_ok(cv) || !byte_ok(value)) return 0;
  int16_t length = instruction(3, cv, value);
  stream_clear();
  stream_add(Idle_Stream, IdleOke, 3);
  stream_add(Reset_Stream, ResetOke, 5);
  stream_add(packetstream, length, 6);
  return send_stream(SendStream, 1);
}

int16_t nmra_verify_cvbyte(int16_t cv, int16_t value) {
  if (!cv_ok(cv) || !byte_ok(value)) return 0;
  return verify_stream(instruction(1, cv, value));
}

int16_t nmra_cv_bit(int16_t cv, int16_t bit, int16_t value, int16_t write) {
  if (!cv_ok(cv) || bit < 0 || bit > 7 || (value != 0 && value != 1)) return 0;
  int byte3 = 0xE0 | (write ? 0x10 : 0) | value << 3 | bit;
  return verify_stream(instruction(2, cv, byte3));
}

int16_t Lees_CV(int16_t cv) {
  Lees_Oke = 0;
  if (ACK == 0) return 0;
  Log_Entry(9, "\nLees CV#%d     ", cv);
  Log_Column(22);
  int16_t value = 0;
  for (int16_t n = 7; n >= 0; --n) {
    if (nmra_cv_bit(cv, n, 1, 0)) {
      value = static_cast<int16_t>(value | 1 << n);
      cprintf("%d", n);
    } else {
      cputs(".");
    }
  }
  Lees_Oke = nmra_verify_cvbyte(cv, value);
  if (Lees_Oke) {
    cprintf(" = %d", value);
    Log_Column(38);
    cputs("Read Oke");
  } else {
    cprintf(" ? %d", value);
    Log_Column(38);
    cputs("Read Error");
  }
  Log_End();
  return value;
}

void Program_CV(int16_t cv, int16_t value) {
  Log_Entry(1, "\n Programmeer CV#%d   ", cv);
  Log_Column(22);
  prtbyte(value, 8);
  cprintf(" = %d", value);
  Log_Column(38);
  int16_t written = nmra_write_cvbyte(cv, value);
  if (ACK == 1) {
    Log_Column(37);
    cputs(written ? " Program Oke /" : " Program Error /");
    cputs(nmra_verify_cvbyte(cv, value) ? " Verify Oke " : " Verify Error");
  } else {
    cprintf("%27s", "");
  }
  Log_End();
}
