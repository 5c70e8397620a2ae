// DCC packets: the byte builders, the translation of a DCC bit string into booster-port
// characters, the locomotive packets cached in the send slots of `loc`, the idle packet,
// accessory and signal-function-decoder packets, and the bit-string display.
//
// Every buffer here is global and shared by all builders: nothing is re-entrant.
#pragma once

#include <cstdint>

// Instruction bytes as 8 characters '0'/'1', most significant bit first, plus NUL.
extern char addrbyte1[9];
extern char addrbyte2[9];   // second address byte; empty string: none
extern char spdrbyte1[9];
extern char funcbyte[9];
extern char funcbyte2[9];
extern char errdbyte[9];    // the XOR byte
extern char nmra_dummy[9];

// The limits of the translator: the main program translates at most 99 characters of a bit
// string into at most 40 UART characters, the companion programs at most 199 into 100. The
// builders translate with their program's (Program_Form); the buffers hold the larger.
constexpr int16_t BITSTREAM_BITS = 99;
constexpr int16_t PACKETSTREAM_SIZE = 40;
constexpr int16_t TOOL_BITS = 199;
constexpr int16_t TOOL_CHARS = 100;
constexpr int BITSTREAM_SIZE = TOOL_BITS + 1;
constexpr int STREAM_SIZE = TOOL_CHARS;   // every buffer of translated characters

extern char bitstream[BITSTREAM_SIZE];
extern uint8_t packetstream[STREAM_SIZE];
extern const char preamble[16];       // 15 ones
extern const char preamble_long[31];  // 30 ones: the companion programs' accessory packets
// The companion programs' idle packet: 30 ones, then 0 11111111 0 00000000 0 11111111 1.
extern const char Tool_Idle_Bits[59];

// The companion programs' display of the packets last built (FORM_TOOL and FORM_EDITOR):
// the address byte(s) and the instruction byte as bit strings, blank separated. putting_all
// fills the first four (speedstr with the speed packet, the others with the function groups
// it built; an unbuilt group's text is empty); NMRA_Accessory puts its two bytes in speedstr.
constexpr int PACKET_TEXT = 40;
extern char speedstr[PACKET_TEXT];
extern char grp1str[PACKET_TEXT];
extern char grp2astr[PACKET_TEXT];
extern char grp2bstr[PACKET_TEXT];

// One entry of the translator: the UART character (low byte) and the DCC bits it consumes.
struct Translate_Entry {
  uint16_t code;
  uint16_t bits;
};
constexpr int TRANSLATE_ROWS = 32;
// Indexed by the first five bits of a six-bit window; [0] normal entry, [1] restart entry.
extern const Translate_Entry Translate_Table[TRANSLATE_ROWS][2];

extern uint8_t Idle_Stream[STREAM_SIZE];
extern int16_t IdleOke;   // characters in Idle_Stream; 0 until the first translation
extern int16_t TsT;       // 1: show each bit string (decoder test programs only)

// Highest address of each address form. A short address outside 1..127 or a long one outside
// 1..DCC_LONG_MAX would be truncated into the broadcast address or another decoder's address,
// so no packet is built for it. Accessory decoders run 1..510 (511 is their broadcast).
constexpr int DCC_SHORT_MAX = 127;
constexpr int DCC_LONG_MAX = 10239;
constexpr int DCC_ACC_DECODER_MAX = 510;

// Results of the packet operations.
constexpr int16_t NMRA_OK = 0;
constexpr int16_t NMRA_BAD_ADDRESS = -1;   // nothing built or sent
constexpr int16_t NMRA_TOO_LONG = -2;      // a packet longer than a slot: that slot left empty

// Byte builders from loc. The companion forms differ in three: the 7-bit address byte takes
// the address as it is (main: its absolute value, for a companion record), the baseline speed
// byte has bit 4 always 0 (main: F0), and function group one has no function-decoder rule
// (main: F1 and F2 of a function decoder only with F0 on).
void calc_7bit_address_byte(char* b);
void calc_14bit_address_byte(char* b1, char* b2);
void calc_baseline_speed_byte(char* b);
void calc_28spst_speed_byte(char* b);
void calc_function_group_one_byte(char* b);
void calc_function_group_twoA_byte(char* b);
void calc_function_group_twoB_byte(char* b);
void calc_function_group_three_byte(char* b1, char* b2);
void calc_acc_address_byte(char* b1, char* b2, int16_t a);
void calc_acc_instr_byte(char* b, const char* hi, int16_t on, int16_t pair, int16_t coil);
void calc_acc_sfd_byte(char* b, const char* hi, int16_t f1, int16_t f2, int16_t f3, int16_t f4);
void xor_two_bytes(char* r, const char* x, const char* y);
// The n low bits of v as characters, most significant first, and a NUL.
void put_bits(char* b, unsigned v, int n);
// A packet's bit string in bitstream: the preamble pre, then each of the n bytes after its
// '0' start bit, then "0", the XOR of the bytes (also left in errdbyte) and the end bit "1".
void bits_packet(const char* const* bytes, int n, const char* pre);
int16_t read_next_six_bits(const char* p);

// Translates the first max_bits characters of a bit string into at most max_chars UART
// characters; out must hold max_chars, which are cleared first. Returns the count. The main
// program's limits are BITSTREAM_BITS and PACKETSTREAM_SIZE (99 and 40).
int16_t translateBitstream2Packetstream_(const char* bits, uint8_t* out, int16_t max_bits,
                                         int16_t max_chars);

// Build the packets of the working record `loc` into its five slots. An address the decoder
// type cannot carry (in the companion forms a negative one too) leaves every slot empty and
// returns NMRA_BAD_ADDRESS.
int16_t comp_nmra_baseline();   // NB
int16_t comp_nmra_f4b7s28();    // N1, NF
int16_t comp_nmra_f4b14s28();   // N3
// Main form: slot 0 the speed packet (not for a function decoder), slot 1 group one when
// send_group[1] is set, and, without a coupled second decoder, slots 2, 3, 4 for groups two A,
// two B and three by send_group[2..4]. Companion forms: slot 0 the speed packet for every
// type, slot 1 group one when send_group[0] (light) or [1] is set, slots 2 and 3 by
// send_group[2] and [3], slot 4 never; the packet texts (speedstr ..) are filled.
int16_t putting_all();

// One idle packet. Main form: the cached packet, written in the frame the caller set. Tool
// form: translated again at every call and written after B_Init("N1 "), so every idle packet
// sets the 16457-baud frame. Editor form: a 50 ms wait that drives nothing.
void DCC_Idle();
// Basic accessory packet for output addr (from 1) of the turnout in `wis`, sent twice, each
// copy after ClockS88(1.0). Main form: 15-one preamble, frame from wis's modifier. Companion
// forms: 30-one preamble, B_Init with wis's type code, its bytes in speedstr.
int16_t NMRA_Accessory(int16_t addr, int16_t on);
// One packet for signal-function decoder `decoder` with its four outputs.
int16_t NMRA_SFD(int16_t decoder, char modifier, int16_t f1, int16_t f2, int16_t f3, int16_t f4);

void Prt_LocSignaal(int16_t row);
void Prt_WisSignaal(int16_t row);
