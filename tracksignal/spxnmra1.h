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

// The main program's limits of the translator: its bit strings and packets. Every builder of
// this library translates with them.
constexpr int BITSTREAM_SIZE = 100;
constexpr int16_t BITSTREAM_BITS = BITSTREAM_SIZE - 1;   // characters translated, at most
constexpr int16_t PACKETSTREAM_SIZE = 40;                // characters a packet gives, at most

extern char bitstream[BITSTREAM_SIZE];
extern uint8_t packetstream[PACKETSTREAM_SIZE];
extern const char preamble[16];      // 15 ones

// One entry of the translator: the UART character (low byte) and the DCC bits it consumes.
struct Translate_Entry {
  uint16_t code;
  uint16_t bits;
};
constexpr int TRANSLATE_ROWS = 32;
// Indexed by the first five bits of a six-bit window; [0] normal entry, [1] restart entry.
extern const Translate_Entry Translate_Table[TRANSLATE_ROWS][2];

extern uint8_t Idle_Stream[PACKETSTREAM_SIZE];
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
int16_t read_next_six_bits(const char* p);

// Translates the first max_bits characters of a bit string into at most max_chars UART
// characters; out must hold max_chars, which are cleared first. Returns the count. The main
// program's limits are BITSTREAM_BITS and PACKETSTREAM_SIZE (99 and 40).
int16_t translateBitstream2Packetstream_(const char* bits, uint8_t* out, int16_t max_bits,
                                         int16_t max_chars);

// Build the packets of the working record `loc` into its five slots. An address the decoder
// type cannot carry leaves every slot empty and returns NMRA_BAD_ADDRESS.
int16_t comp_nmra_baseline();   // NB
int16_t comp_nmra_f4b7s28();    // N1, NF
int16_t comp_nmra_f4b14s28();   // N3
int16_t putting_all();

// Writes the idle packet; the caller has set the DCC frame.
void DCC_Idle();
// Basic accessory packet for output addr (from 1) of the turnout in `wis`, sent twice.
int16_t NMRA_Accessory(int16_t addr, int16_t on);
// One packet for signal-function decoder `decoder` with its four outputs.
int16_t NMRA_SFD(int16_t decoder, char modifier, int16_t f1, int16_t f2, int16_t f3, int16_t f4);

void Prt_LocSignaal(int16_t row);
void Prt_WisSignaal(int16_t row);
