// spxtools: the base of the companion programs built from the tools' common source: the DCC
// programming tools SPX-PROG, SPX-POM, SPX-UITL and SPX-ACK, and the editors SPX-WISS,
// SPX-HAND, SPX-S88S (screen, entry and S88 helpers), SPX-LOCS (its number field) and the CV
// list SPX-CVS (its window and countdown).
//
// It stands on the track signal library (tracksignal/: the booster port and its frame table,
// the DCC translator and byte builders, the idle and accessory packets, the S88 clock: used
// here, never copied) and on spxshared (MenuWindow, Aftellen, Test_File, the exchange-file
// readers). It is also the program side of the track signal library for these programs: it
// defines every name of tracksignal/program.h once (EXIT, txttmp, loc, wis, the settings, the
// host and program state, Program_Form; MenuWindow comes from spxshared), so no companion
// program repeats them; those are the library spxprogram (program_names.h), which the decoder
// test programs link without the rest.
//
// HOW A PROGRAM PICKS ITS FORMS. First thing in main, before it draws or drives anything:
//
//     Tool_Start(TOOL_PROG);
//
// That chooses, from one table row per program, every form and variant below and sets the
// start values (COM1 booster base, S88 module counts 16:0, clock target 20 kHz, the tools'
// release date "01-05-2012", Kopstr and tekst empty). The row's choices, for reference:
//
//   program    Program_Form  Get_Int_XY idle step   H_Wacht  LoopLicht ends  window form
//   SPX-PROG   FORM_TOOL     A  19 idle + light     A        as it drew      WINDOW_TOOL
//   SPX-POM    FORM_TOOL     A  19 idle + light     C        on cyan         WINDOW_TOOL
//   SPX-UITL   FORM_TOOL     U  19 idle             A        on cyan         WINDOW_TOOL
//   SPX-ACK    FORM_TOOL     B  50 ms pause         B        as it drew      WINDOW_TOOL
//   SPX-WISS   FORM_EDITOR   B  50 ms pause         B        as it drew      WINDOW_TOOL
//   SPX-HAND   FORM_EDITOR   B  50 ms pause         B        as it drew      WINDOW_TOOL
//   SPX-S88S   FORM_EDITOR   B  50 ms pause         B        as it drew      WINDOW_TOOL
//   SPX-LOCS   FORM_EDITOR   L  50 ms, no E/B keys  B        as it drew      WINDOW_TOOL
//   SPX-CVS    FORM_EDITOR   B  50 ms pause         B        as it drew      WINDOW_CVS
//
// Program_Form (tracksignal/program.h) selects the companion forms of the track signal
// library's routines: B_online 01h, B_offline 00h, PRG_on 03h; DCC_Idle (FORM_TOOL: one idle
// packet after B_Init("N1 "); FORM_EDITOR: a 50 ms wait); the tools' byte builders and
// putting_all; NMRA_Accessory (30-one preamble, B_Init with wis's type code); ClockS88
// without debounce, S88_Init, PRT and prtword. The choices are plain globals (Tool_Choice,
// Program_Form, Window_Form): a test may set them after Tool_Start.
//
// A track-driving program (FORM_TOOL) leaves the booster off, modem control 00h, at every end:
// Tool_Start declares that shutdown to the platform (pc/shutdown.h), which runs it at EXIT, at
// Tool_End, at a script's stop, a signal or a platform failure. So a program ends with
// Tool_End(code), never by returning from main or calling exit.
//
// Working records: loc (Loc_Record) and wis (Wis_Record) of tracksignal/records.h. The tools
// use of loc: type, address, speed, dir (1 forward), send_group[0..3] (the send flags of light
// and F0, F1-F4, F5-F8, F9-F12), F[0..12] and the five slots; of wis: type, address, position
// (1 straight, 0 diverging) and coil_on (1: the activate bit).
//
// Nothing here is re-entrant; every buffer is global, as the programs expect.
#pragma once

#include <cstdint>

#include "tools/common/program_names.h"
#include "tools/common/shared/cvfile.h"
#include "tools/common/shared/exchange.h"
#include "tools/common/shared/spxshared.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/records.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxnmra1.h"
#include "tracksignal/spxs881.h"

struct DosFile;

// ======================================================================================
// Program side (program_side.cpp)

enum : int16_t {
  TOOL_PROG,
  TOOL_POM,
  TOOL_UITL,
  TOOL_ACK,
  TOOL_WISS,
  TOOL_HAND,
  TOOL_S88S,
  TOOL_LOCS,
  TOOL_CVS,
  TOOLS
};

// The variants a program runs (its row of the table above).
struct Tool_Choice {
  char field;        // Get_Int_XY's idle step: 'A', 'U', 'B' or 'L'
  char wait;         // H_Wacht: 'A', 'B' or 'C'
  bool light_cyan;   // LoopLicht leaves the text background cyan
};
extern int16_t Tool;              // the program, TOOL_PROG ..
extern Tool_Choice Tool_Choices;  // its variants

// Chooses the program's forms and start values (see the top of this header) and, for a
// track-driving program, declares the shutdown that leaves the booster off (00h).
void Tool_Start(int16_t tool);
// Ends the program with the exit code through the platform's way out (pc/shutdown.h): a
// track-driving program's booster off first.
[[noreturn]] void Tool_End(int code);

// The fatal exit of tracksignal/program.h: txttmp at the cursor (and on standard error when
// headless), then the end with exit code 1, booster off. (declared there: txttmp, EXIT;
// defined with the other names of tracksignal/program.h in program_names.cpp, library
// spxprogram)

// ======================================================================================
// Booster port, DCC byte stream and acknowledge (toolport.cpp)

// The booster UART's base, 0x3F8, 0x2F8, 0x3E8 or 0x2E8: the track signal library's
// BoosterPort under the tools' name (one variable).
extern int16_t& com_Booster;
extern int16_t ACK;      // 1 when an acknowledge circuit was seen (ACK_Circuit)
extern int16_t ACKcnt;   // bytes of the last counted stream sent with RI inactive
extern int16_t Bplus;    // 1: the locomotive's type carries '+' (a text only: "19k2")

// The three fixed service-mode packets as UART bytes (zero-terminated, counts beside):
// reset 00 00 00 (20 bytes), idle FF 00 FF (16, in the track signal library's Idle_Stream and
// IdleOke) and page preset 7D 01 7C (17, translated, never sent).
extern uint8_t Reset_Stream[STREAM_SIZE + 1];
extern int16_t ResetOke;
extern uint8_t Page_Stream[STREAM_SIZE + 1];
extern int16_t PageOke;
extern int16_t SM_Oke;   // 1 once sm_init translated them

// The booster base from spx-spec.tmp's booster COM number (1..4); COM1 without the file or
// with another number. Returns it.
int16_t Booster_From_Spec();
// Reads the modem-status register once: ACK := 1 when RI (bit 6) is active, else 0.
int16_t ACK_Circuit();
// B_Init, B_online, B_offline, PRG_on: tracksignal/booster.h in their companion forms.
inline void B_putch(uint8_t c) { put_Booster_COM(c); }
inline void PRG_off() { B_offline(); }   // modem control 00h
// Writes the zero-terminated bytes after B_Init("N1 "). With count_ack, the modem-status
// register is read right after each byte and ACKcnt counts the bytes with RI inactive;
// returns 1 when count_ack and ACKcnt > 4 (the decoder acknowledged), else 0. Without
// counting ACKcnt stays.
int16_t send_stream(const uint8_t* bytes, int16_t count_ack);
// Translates the three fixed packets (200-bit and 100-byte limits), sets SM_Oke; returns the
// page-preset count.
int16_t sm_init();

// The running text of the window's last row (80 characters) and the typing animation's
// counter (H_Wacht B).
extern char tekst[81];
extern uint16_t Loop;
// SPX-POM: 1 while loc's slots are current and H_Wacht C sends them.
extern int16_t LokProg;

// Waits ms milliseconds (BIOS clock) keeping the track alive, until then or a key is waiting
// (the key is left); ms = 0 returns at once. Each pass: A, B one DCC_Idle (FORM_EDITOR: 50 ms);
// C with LokProg 1 every slot of loc tagged 'N', each followed by ClockS88(2.0), with LokProg 0
// one DCC_Idle. B then draws one step of the typing animation of tekst on the window's last
// row. The text background is cyan afterwards.
void H_Wacht(int16_t ms);

// ======================================================================================
// Service-mode engine (servicemode.cpp): NMRA direct mode on the programming track

extern uint8_t SendStream[2048];   // the whole stream of the last operation, zero-terminated
extern int16_t Pst;    // index of the first instruction packet (verify and bit operations)
extern int16_t Ple;    // bytes of one instruction packet
extern int16_t Pend;   // Pst + 5 * Ple: the first closing reset
extern int16_t li;     // rows used in the log window, 0..11 (0: cleared at the next entry)
extern int16_t Lees_Oke;   // 1 when the last Lees_CV ended with "Read Oke"

// The log window of the service-mode programs: screen columns 8..73, rows 11..21, red text.
// Log_Entry makes it the console window (cleared while li is 0), counts the entry in li and
// writes the text (printf form) at column col of row li: a text that starts with a line feed
// lands on the row below, one without on the row of the entry before. The caller may write on
// (Log_Column moves to a column of the current row); Log_End makes the menu window current
// again.
void Log_Entry(int col, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log_Column(int col);
void Log_End();

// One stream each, the decoder's acknowledge counted over all of it (send_stream); 1 when
// acknowledged, 0 when not or when the arguments are refused (then nothing is sent).
// write: 3 idle, 5 reset, 6 x 0111 11AA; verify: 3 reset, 5 x 0111 01AA, 6 reset.
int16_t nmra_write_cvbyte(int16_t cv, int16_t value);    // cv 1..1024, value 0..255
int16_t nmra_verify_cvbyte(int16_t cv, int16_t value);   // cv 1..1024, value 0..255
// Bit B of the CV: verify that it is value (write 0) or write it (write non-zero);
// 0111 10AA, CV, 111K DBBB. cv 1..1024, bit 0..7, value 0 or 1.
int16_t nmra_cv_bit(int16_t cv, int16_t bit, int16_t value, int16_t write);

// Reads a CV with eight bit verifies and a confirming byte verify, logged in red in the log
// window: "Lees CV#n", the bits found, then " = v" and "Read Oke" or " ? v" and "Read Error"
// (Lees_Oke 1 or 0). Returns the value assembled (also after a failed confirmation); 0 and
// nothing done without an acknowledge circuit (ACK 0, Lees_Oke 0).
int16_t Lees_CV(int16_t cv);
// Writes a CV and, with an acknowledge circuit, verifies it; logged: "Programmeer CV#n", the
// bits, " = v", then " Program Oke /" or " Program Error /" and " Verify Oke " or
// " Verify Error" (without a circuit blanks: the write is sent all the same).
void Program_CV(int16_t cv, int16_t value);

// ======================================================================================
// Text UI (toolui.cpp): the window globals W_left .. Datum are spxshared's

// The last key an input helper read: characters as typed; an extended key is read whole and
// leaves 0 here. Callers that want a fresh entry set it to 0 first.
extern int16_t Key;
// Waits for one key as the helpers take it: its character, or 0 for an extended key, which is
// read whole (its scan code is never taken for a letter or a digit).
int16_t Read_Key();
// One key as the screens with arrow and function keys take it: a character as typed, an
// extended key as its negative scan code (F1 -59, Up -72, Left -75, Ins -82, Del -83).
int16_t Read_Scan_Key();

// The number field at window column x, row y, default def. line > 0: that row is cleared
// before and after; a non-empty prompt is centred on row |line| (blue on cyan). Key on entry:
// Enter returns def at once; a digit starts the value with it; '-' starts at 0, negative.
// Keys: digits (a digit that would leave 16 bits is ignored), '-' toggles the sign, Backspace
// drops the last digit, Enter gives the value (def when nothing was typed), Esc gives def
// unnegated, 'e'/'E' give -101 and 'b'/'B' -98 (not in variant L), told from a typed -101 or
// -98 by Key. Between keys the program's idle step (Tool_Choice::field): A up to 19 DCC_Idle
// then Kopstr := tekst and LoopLicht; U up to 19 DCC_Idle; B and L a 50 ms pause. Enter in A
// and U empties LKopstr (the running text is drawn again).
int16_t Get_Int_XY(int16_t x, int16_t y, int16_t def, int16_t line, const char* prompt);
// The yes/no question of the same field: "J/N ?" at column x - 1 of row y, one key: 74 ('J')
// for j or J, otherwise 78 ('N'). line as Get_Int_XY, but the row is not cleared at the end.
int16_t Get_JN_XY(int16_t x, int16_t y, int16_t line, const char* prompt);
// The field's idle step between keys in the program's variant (above), for a program that waits
// for a key the way the number field does.
void Field_Idle();

// A divider across the current window on row row: 204, 205 ..., 185.
void MenuLine(int16_t row);
// Blanks window rows from..to, columns 3 .. Br - 2, on cyan.
void ClearLine(int16_t from, int16_t to);
// One step of the running light over Kopstr on the window's last row (yellow on blue, the
// lit cell on cyan), Kopstr drawn again first when it differs from LKopstr.
void LoopLicht();
// Bits 7..0 of value, those above n left out: the bit's number when set, else 250.
void prtbyte(int16_t value, int16_t n);
// (prtword(group, word): tracksignal/spxs881.h, in its companion form.)

// ======================================================================================
// S88 contact helpers (tools88.cpp): S88bus, ClockS88, S88_Init, PRT, prtword are the track
// signal library's in their companion forms

extern int16_t S88_aantal_2;   // read from hand.tmp, used by nothing
extern DosFile* S88_File;      // the file PrtS88 mode "f" writes to

// Contact n as "module.contact": n < 0 "", 0 prefix + "*.**", else "%s%d.%02d" (the 16th
// contact of a module as "m.16"). Mode "c" writes it and a blank at the cursor, "f" to
// S88_File; both return "". Any other mode returns the text (a static buffer).
const char* PrtS88(int16_t n, const char* prefix, const char* mode);
// "m.cc" (or "m cc") to (m - 1) * 16 + cc; every '.' of text becomes a blank (the caller's
// text is changed). 0 when the text holds no two numbers.
int16_t ReadS88(char* text);
// The contact entry field at window column x, row y, starting with module (0: none yet):
// module digits, '.', then two contact digits 01..16; the contact is returned at its second
// digit, Esc returns 0. Module 0 at '.', a first contact digit above 1, a second giving 00 or
// above 16, and Enter before the contact is whole beep (1000 Hz, 100 ms) and are ignored.
int16_t GetS88(int16_t x, int16_t y, int16_t module);
// The four contacts contact..contact + 3 of an S88 hand controller from S88bus: contact in bit
// 3 down to contact + 3 in bit 0 (for a contact 1, 5, 9 or 13 of its module; any other gives
// the module's last four contacts). 0 for contact 0 or a module past S88bus.
int16_t Get_4bit_S88hand(int16_t contact);

// prog.tmp as extract_Naam read it, the locomotive's name (its 18 characters, blank-padded to
// 20) and its CV file name (spxshared's CV_File_Name).
extern Prog_Tmp ProgTmp;
extern char naam[21];
extern char CV_file[21];
// Reads prog.tmp: 1 when it names a locomotive (ProgTmp, naam, CV_file set); 0 when it is
// missing or its line 2 is empty, which counts as no prog.tmp (naam and CV_file empty).
int16_t extract_Naam();

// ======================================================================================
// Packet builders and programming on the main (toolpackets.cpp)

extern uint8_t cvai_stream[STREAM_SIZE];   // the last locomotive POM packet's UART bytes

// 'L': loc's packets by its type's second character ('1', 'F' short address 28 steps, '3'
// long address, 'B' 14 steps; others nothing) into its slots, shown in red at column 4 of rows
// 6 to 9 (" Speed : ", " Func1 : ", "Func2A : ", "Func2B : "). 'W': wis's accessory packet
// sent (NMRA_Accessory(wis.address, wis.coil_on)) and shown on row 8 ("wisselcommando : ").
void call_nmra(char what);
// Programming on the main, locomotive: write CV cv (1..1024) := value (0..255) as address
// byte(s), 1110 11VV, CV, data (VV bits 9..8 of cv - 1), shown in red on row 10 with an
// H_Wacht(11) before each byte, written twice in the frame last set, each copy followed by
// ClockS88(5.0). Refused (nothing shown or sent, NMRA_BAD_ADDRESS): an address outside
// 1..127 (1..10239 for type '3'), or cv or value out of range.
int16_t comp_nmra_CVAI_Lok(int16_t cv, int16_t value);
// Programming on the main, basic accessory decoder of output address (decoder (address - 1) /
// 4 + 1, 1..510): 10AAAAAA, 1AAA0000, 1110 11VV, CV, data, with the 30-one preamble, shown on
// row 9 (an H_Wacht(11) after each byte), sent twice after B_Init(wis.type), each copy after
// ClockS88(1.0), with the speaker at 1000 Hz meanwhile. on is not used. Refused as above.
int16_t NMRA_Accessory_CVAI(int16_t address, int16_t on, int16_t cv, int16_t value);
