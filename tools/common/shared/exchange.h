// Exchange files: the small .tmp text files through which the main program and its companion
// programs hand each other data in the working directory. This module is the one place that
// knows their formats: one writer and one reader per file, used by every program.
//
// Each writer takes its lines as an array of plain structs with a count (or one struct) and a
// file name, defaulting to the name under which the main program writes it; it returns 0 when
// the file was saved whole, -1 when not (the previous file then stays). Each reader takes the
// file name (default the fixed one), fills an array of the same structs up to a capacity and
// returns the count, or -1 when the file is missing. Lines are read one at a time (CR LF or LF;
// a line longer than the reader's maximum is cut, never split); a line that does not parse or
// holds a value out of range is skipped and reported through the report function (it shows
// the text on the program's message line; nullptr: nothing shown), and reading goes on with the
// next line. Every number is range-checked here, before any program can index a table with it.
//
// The S88 contact text is "module.contact" (contact 17 is "2.01", 16 is "1.16"). File names
// taken from a file are accepted only as plain names of the working directory (Xch_Plain_Name,
// Xch_CV_Name). Nothing here reaches a shell.
//
// Stands on the DOS file layer (pc/dosfile.h) alone.
#pragma once

#include <cstdint>

// ---- common ----

constexpr int XCH_LINE = 120;  // a line of at most 119 characters (the long readers)
constexpr int XCH_SHORT = 80;  // a line of at most 79 characters (chd-locs.tmp, news88s.tmp)
constexpr int XCH_NAME = 20;   // a file name taken from a file: at most 19 characters

constexpr int16_t XCH_ADDRESS_MAX = 10239;  // highest locomotive address (DCC long address)
constexpr int16_t XCH_TURNOUT_MAX = 320;    // turnout and signal addresses 1..320
constexpr int16_t XCH_CONTACT_MAX = 31 * 16;  // S88 contacts of 31 modules
constexpr int16_t XCH_HANDS = 16;           // hand-controller slots 1..16
constexpr int16_t XCH_SPECIALS = 64;        // S88 specials 0..63
constexpr int16_t XCH_CV_MAX = 1024;        // CV numbers 1..1024

// Shows a text on the program's message line.
using Xch_Report = void (*)(const char* text);

// Reports a line skipped or refused: " Fout in <file>, regel <n>: >><line><< <why> ", cut to
// the message line.
void Xch_Refuse(Xch_Report report, const char* file, int line, const char* text, const char* why);

// The S88 contact text of contact n >= 1 ("%d.%02d", the 16th contact of a module as "%d.16")
// into buf; n < 1 gives "".
void S88_Text(int16_t n, char* buf, int size);
// The contact number of a text "m.cc" (the point after one, two or three digits; 1.7 and 1.07
// are the same contact) or of a plain number.
int16_t S88_Number(const char* text);

// 1 when t begins with a locomotive type code that a database line can hold (NB, N1, N2, N3,
// MO, MN, M5, M7, MX, MF, ME, NF; exact case), else 0. A line of another beginning is no
// locomotive of the database.
int16_t Xch_Loc_Type(const char* t);

// ---- names ----

// 1 when name is a plain file name of the working directory: no drive, directory, wildcard
// (none of / \ : * ?), no leading point, no control character, at most XCH_NAME - 1
// characters; else 0.
int16_t Xch_Plain_Name(const char* name);
// 1 when name has the CV-file form: a plain name of 1 to 8 characters, then ".DCC" (any case).
int16_t Xch_CV_Name(const char* name);
// (The CV file name of a locomotive name, CV_File_Name: cvfile.h.)
// The base name of a Tams settings file from a locomotive name: its first at most 8 non-blank
// characters (blanks skipped), with / \ : * ? and control characters to '-'. out holds 9.
void Ldw_Base_Name(const char* loc_name, char* out);

// ---- prog.tmp: the selected DCC locomotive (main program -> SPX-PROG, SPX-POM, SPX-UITL,
// SPX-CVS; SPX-ACK only tests it) ----

struct Prog_Tmp {
  char dbf[XCH_NAME];  // the database file name
  int16_t has_loc;     // 0: line 2 is empty (key o on a locomotive that is not DCC)
  char type[4];        // type code, three characters ('+' third: the 19200-baud framing)
  int16_t address;     // 1..XCH_ADDRESS_MAX
  char name[19];       // 18 characters, blank-padded
};
int16_t Write_ProgTmp(const Prog_Tmp& p, const char* file = "prog.tmp");
// 1 when read (has_loc 0 when line 2 is empty or bad), -1 when missing.
int16_t Read_ProgTmp(Prog_Tmp* p, Xch_Report report, const char* file = "prog.tmp");

// ---- locs.tmp: the locomotive list (main program -> SPX-LOCS, SPX-HAND, SPX-TEST) ----

constexpr int XCH_LOCS = 100;

struct Locs_Head {
  char dbf[XCH_NAME];  // the database file name
  int16_t motorola;    // 1: Motorola is the default protocol ("Motorola Oud protocol")
  int16_t delayC;      // the S88 calibration count ("UL" line); 0 when missing
};
struct Locs_Line {
  int16_t record;          // record number in the main program's table, 1..100
  char type[4];            // type code, three characters
  int16_t address;         // 1..XCH_ADDRESS_MAX
  int16_t second_address;  // > 0 extra function decoder, < 0 cab car, 0 none
  char name[19];           // 18 characters, blank-padded
  char second_type[4];     // three characters, "   " when none
};
int16_t Write_LocsTmp(const Locs_Head& head, const Locs_Line* lines, int count,
                      const char* file = "locs.tmp");
int Read_LocsTmp(Locs_Head* head, Locs_Line* lines, int max, Xch_Report report,
                 const char* file = "locs.tmp");

// ---- wissels.tmp: the turnout and signal list (main program -> SPX-WISS, SPX-TEST) ----

constexpr int XCH_WISSELS = 320;

struct Wissels_Head {
  char dbf[XCH_NAME];
  int16_t motorola;      // "Motorola protocol" (else "DCC protocol")
  int16_t test;          // 1: the test station's lines follow (WisB=, Kort=, SFD-)
  float WisB;            // turnout switching time, s
  float Kort;            // Motorola accessory pause, ms
  int16_t sfd_off;       // 1: "SFD-" (signal form off)
};
struct Wissels_Line {
  char type[4];     // "MA " or "NA " with its modifier
  int16_t address;  // 1..320
  int16_t kind;     // 0 turnout, 1..3 signal outputs, -99, -n
  int16_t contact;  // S88 contact, negative inverted, 0 none
};
int16_t Write_WisselsTmp(const Wissels_Head& head, const Wissels_Line* lines, int count,
                         const char* file = "wissels.tmp");
int Read_WisselsTmp(Wissels_Head* head, Wissels_Line* lines, int max, Xch_Report report,
                    const char* file = "wissels.tmp");

// ---- hand.tmp: hand controllers and S88 module counts (main program -> SPX-HAND) ----

struct Hand_Head {
  int16_t delayC;
  int16_t S88_aantal_1;
  int16_t S88_aantal_2;
  int16_t S88_aantal_sec;
};
struct Hand_Line {
  int16_t slot;      // 1..16
  int16_t type;      // 1 game port, 2..4 S88 push-buttons, 99 keyboard
  int16_t address;   // locomotive address
  int16_t contact;   // first S88 contact, 0 none
  int16_t max;       // game port
  int16_t min;
  int16_t joystick;
};
int16_t Write_HandTmp(const Hand_Head& head, const Hand_Line* lines, int count,
                      const char* file = "hand.tmp");
int Read_HandTmp(Hand_Head* head, Hand_Line* lines, int max, Xch_Report report,
                 const char* file = "hand.tmp");

// ---- s88s88s.tmp: S88 specials and the turnouts with their contacts (main program ->
// SPX-S88S) ----

constexpr int XCH_S88S_TURNOUTS = 320;

struct S88s_Special {
  int16_t index;     // place in the main program's table, 0..63
  char type;         // 'A' a contact sets a turnout, 'W' a turnout follows a contact
  int16_t contact;   // S88 contact, 1..; negative: inverted ('W': the turnout's inversion)
  int16_t turnout;   // 'A': turnout number, negative diverging; 'W': turnout address
  char wtype[4];     // 'W': the turnout's type code
};
struct S88s_Turnout {
  char type[4];
  int16_t address;  // 1..320
  int16_t contact;  // negative inverted, 0 none
};
int16_t Write_S88sTmp(const S88s_Special* specials, int ns, const S88s_Turnout* turnouts,
                      int nt, const char* file = "S88s88s.tmp");
// Fills both arrays (*ns, *nt their counts); 1 when read, -1 when missing.
int16_t Read_S88sTmp(S88s_Special* specials, int max_s, int* ns, S88s_Turnout* turnouts,
                     int max_t, int* nt, Xch_Report report, const char* file = "s88s88s.tmp");
// The text of a special from column 5 of its line on, as s88s88s.tmp and news88s.tmp carry it
// ('A': "SW", the contact text, the turnout number; 'W': the type code, the turnout address,
// the contact text), into buf.
void S88s_Text(const S88s_Special& s, char* buf, int size);

// ---- spx-mfx.tmp: the selected mfx locomotive (main program -> SPX-MFX) ----

struct Mfx_Tmp {
  int16_t address;         // absolute
  int16_t second_address;  // absolute, 0 none
  int16_t delayC;
};
int16_t Write_MfxTmp(const Mfx_Tmp& m, const char* file = "SPX-MFX.tmp");
int16_t Read_MfxTmp(Mfx_Tmp* m, Xch_Report report, const char* file = "spx-mfx.tmp");

// ---- spx-ldw1.tmp .. spx-ldw3.tmp: the selected Motorola locomotive (main program ->
// SPX-LDW1..3) ----

struct Ldw_Tmp {
  char type[4];
  int16_t address;  // absolute
  int16_t delayC;
  char base[9];     // base name of the settings file (Ldw_Base_Name), "" none
};
// The file of family 1..3 ("SPX-LDW1.tmp" ..).
const char* Ldw_File(int family);
// The writer and the reader both apply the base-name rule to base.
int16_t Write_LdwTmp(const Ldw_Tmp& t, const char* file);
int16_t Read_LdwTmp(Ldw_Tmp* t, Xch_Report report, const char* file);

// ---- chd-locs.tmp: locomotive changes (SPX-LOCS, SPX-PROG, SPX-LDW1..3, SPX-MFX -> main
// program) ----

constexpr int XCH_CHD_LINES = 256;

struct Chd_Line {
  int16_t line;            // line number in the file (reader), for messages
  char text[XCH_SHORT];    // the line as read (reader)
  char op;                 // '-' delete, '+' change (key > 0) or insert at -key (key <= 0)
  int16_t key;             // '-' and '+' change: the locomotive's address
  char type[4];            // "" when not given, else three characters
  int16_t address;
  char name[19];           // "" for the placeholder X (a tool's line), else 18 characters
  int16_t has_second;      // 0: no second-address field (the second decoder stays)
  int16_t second_address;
  char second_type[4];     // "" when not given
};
// A '-' line is "- %4d \n"; a '+' line with a name is the editor's form (blanks in the name as
// '%'), one without a name a tool's form ("+ key NN address X [second NN ]", no line end of
// its own: a line end only separates it from a following line).
int16_t Write_ChdLocs(const Chd_Line* lines, int count, const char* file = "chd-locs.tmp");
// Lines of another op character are passed over without a message.
int Read_ChdLocs(Chd_Line* lines, int max, Xch_Report report, const char* file = "chd-locs.tmp");

// ---- CHD-naam.tmp: the old CV file to delete (SPX-LOCS -> main program) ----

int16_t Write_ChdNaam(const char* cv_name, const char* file = "CHD-naam.tmp");
// The name of the first line "del NAME" into cv_name (XCH_NAME): 1 when NAME has the CV-file
// form and is not the database (database, may be nullptr), 0 when the line is refused
// (reported), -1 when the file is missing.
int16_t Read_ChdNaam(char* cv_name, const char* database, Xch_Report report,
                     const char* file = "CHD-naam.tmp");

// ---- newprog.tmp: the automatic programming request (SPX-LOCS -> SPX-PROG; the main program
// only tests it) ----

struct NewProg_Line {
  int16_t cv;     // 1..1024
  int16_t value;  // 0..255; negative: skip
};
int16_t Write_NewProg(const char* cv_name, const NewProg_Line* lines, int count,
                      const char* file = "newprog.tmp");
// cv_name (XCH_NAME) "" when line 1 is not a CV file name of the CV-file form (reported).
int Read_NewProg(char* cv_name, NewProg_Line* lines, int max, Xch_Report report,
                 const char* file = "newprog.tmp");

// ---- newwis.tmp: turnout changes (SPX-WISS -> main program) ----

struct NewWis_Line {
  int16_t line;
  char type[4];
  int16_t number;   // turnout address; negative: delete it (lines with 0 are passed over)
  int16_t kind;
  int16_t contact;  // negative inverted, 0 none
};
int16_t Write_NewWis(const NewWis_Line* lines, int count, const char* file = "newwis.tmp");
int Read_NewWis(NewWis_Line* lines, int max, Xch_Report report, const char* file = "newwis.tmp");

// ---- newhand.tmp: hand-controller changes (SPX-HAND -> main program) ----

constexpr int XCH_NEWHAND_LINES = 2 * XCH_HANDS;

struct NewHand_Line {
  int16_t line;
  int16_t slot;      // 1..16 set the slot; -16..-1 delete slot -slot
  int16_t type;      // 0 keyboard, 1 game port, 2..4 S88 push-buttons
  int16_t address;   // locomotive address
  int16_t contact;   // types 2..4: first S88 contact
  int16_t min;       // type 1
  int16_t max;       // type 1
  int16_t joystick;  // type 1: 1 or 2 as the editor chose it, 0 none
};
int16_t Write_NewHand(const NewHand_Line* lines, int count, const char* file = "newhand.tmp");
int Read_NewHand(NewHand_Line* lines, int max, Xch_Report report,
                 const char* file = "newhand.tmp");

// ---- news88s.tmp: S88-special changes (SPX-S88S -> main program) ----

constexpr int XCH_NEWS88S_LINES = 3 * XCH_SPECIALS;

struct NewS88s_Line {
  int16_t line;
  char op;          // 'I' insert, 'C' change, 'D' delete
  char type;        // 'A' or 'W'
  int16_t index;    // 'C', 'D': the special, 0..63
  int16_t turnout;  // 'A': turnout number, negative diverging; 'W': turnout address
  int16_t contact;  // negative inverted
  char wtype[4];    // 'W': the turnout's type code (written, not read back)
};
int16_t Write_NewS88s(const NewS88s_Line* lines, int count, const char* file = "news88s.tmp");
int Read_NewS88s(NewS88s_Line* lines, int max, Xch_Report report,
                 const char* file = "news88s.tmp");

// ---- spx-init.tmp: the configuration changed (SPX-INIT -> main program, existence only) ----

int16_t Write_SpxInit(const char* file = "spx-init.tmp");

// ---- spx-spec.tmp: the running configuration (main program -> SPX-SPEC and the programs that
// drive the track); written by the main program's ini module ----

struct Spec_Tmp {
  char switches[XCH_LINE];  // line 1: the settings that differ from the defaults
  char s88[XCH_LINE];       // "primary:secondary" module counts, as text
  int16_t S88n_count;
  float Marklin_Short, Marklin_Long;
  int32_t Wissel_delay;     // ms
  int32_t Wissel_init;
  int32_t KortAfsl;         // ms
  int16_t com_B;            // the booster's COM number as written (default 1)
  int16_t com_I;            // the host's (default 2)
  int16_t crane;            // 9999: no crane information
  char turntable[XCH_LINE]; // the turntable field as text: track and ":order"
  int16_t ClockFreq;
  int16_t count[6];         // line 3, counts 1..5
  int16_t debug;            // "dEBUG" line
  int16_t gamepoort;        // "Gamepoort" line
  char database[XCH_LINE];  // the "DBF=" line, "" none
  char host[XCH_LINE];      // the line of the host port's settings ("IB-P50x(b) : ..."), "" none
  int16_t booster_com;      // com_B when it is 1..4, else 0: the port a track-driving program uses
};
// Fills s (the defaults first); 1 when read, -1 when missing.
int16_t Read_SpecTmp(Spec_Tmp* s, const char* file = "spx-spec.tmp");
