// The decoder test station in process: the exchange files as it reads them, the lists' keys,
// the locomotive test as a key table, the screen cells of the tests, the turnout and signal
// cycles on the track monitor's bursts, and one decoder at a time on the track.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/tests/run_program.h"
#include "pc/keyboard.h"
#include "pc/tests/support/work_dir.h"
#include "pc/track.h"
#include "tools/testers/teststation.h"
#include "tools/testers/tests/txst_fixture.h"
#include "tracksignal/spxnmra1.h"

namespace {

using txst_test::keys;

// The station's state as at its start, on a fresh machine with the S88 clock calibrated and
// the booster port opened; script: the input script's lines (machine times after the
// calibration, from 3000 ms), in the test's working directory.
void station(const std::string& script = "") {
  std::string overrides;
  if (!script.empty()) {
    // The path is made absolute from the current directory, so a test with a script must create
    // its ScopedWorkDir before it calls station. Without a script nothing is written to disk.
    spx_test::put_file("script.txt", script);
    overrides = "SPX_SCRIPT=" + (std::filesystem::current_path() / "script.txt").string();
  }
  txst_test::fresh(overrides);
  // Script times start at 3000 ms, so the calibration must have ended before that or the first
  // keys would already be due. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_LT(pc::now(), 3000 * pc::kNsPerMs);
  Txst_Start(Send_Test);
  // These globals are shared by the tests of the process, so each test starts by setting them
  // again. Only WIS is cleared as a whole; LOC is left as it is, and zet_loc clears each record
  // that it fills.
  TsT = 1;
  InitBaan = 1;
  std::memset(WIS, 0, sizeof WIS);
  // zet_loc and zet_wis raise these maxima again, so entries must be added after station, not
  // before it.
  loc_Max = wis_Max = 0;
  Select = 0;
  L_num = W_num = 1;
  L_offset = W_offset = 0;
  loc_W = wis_W = 22;
  Redraw = 0;
  Lteller = 0;
  // The coil time is in seconds: 0.2 is shown as 200 msec. on the turnout screen.
  WD = 0.2f;
  SFD = 1;
  Hoofdvenster(Station_Titel);
}

// Entry i of LOC: a decoder of the type at the address, as the station loads it.
void zet_loc(int16_t i, const char* type, int16_t address) {
  Loc_Record& r = LOC[i];
  std::memset(&r, 0, sizeof r);
  // Only the three characters of the type are copied. The zero byte that ends the string comes
  // from the memset, and the tests read type as a C string.
  std::memcpy(r.type, type, 3);
  r.address = address;
  r.dir = r.dir_wanted = 1;
  r.index = r.display = i;
  // Names are padded to 18 characters, the width that the reader cases also expect. The TEST name
  // already fills it.
  std::snprintf(r.name, sizeof r.name, "%-18s", i == 1 ? ">> TEST decoder <<" : "BR 01");
  // The maximum only grows, so entries may be set in any order, but a skipped number would leave
  // an uncleared record inside the list.
  if (i > loc_Max) loc_Max = i;
}

// Fills entry i of WIS the way zet_loc fills LOC. In the cases below kind 0 is a turnout, kind 1 a
// two-light signal output, and kinds 2 and 3 are the two records that together make a three-light
// signal.
void zet_wis(int16_t i, const char* type, int16_t address, int16_t kind, int16_t position = 0) {
  Wis_Record& r = WIS[i];
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.type, type, 3);
  r.address = address;
  r.kind = kind;
  r.position = position;
  r.index = i;
  if (i > wis_Max) wis_Max = i;
}

// Closing comes before reading, so that no burst is still open when the list is taken. The result
// is a copy, which a loop can run over directly.
std::vector<pc::TrackBurst> bursts() {
  pc::track_close_bursts();
  return pc::track_bursts();
}

// An idle packet is a DCC packet without an address. This also holds in the Motorola turnout
// tests, where the pauses between the coil packets are filled with DCC idle packets.
bool idle(const pc::TrackBurst& b) {
  return b.protocol == pc::TrackProtocol::dcc && b.address == -1 && !b.accessory;
}

// ---- the exchange files ----

std::string locs_line(int record, const char* type, int address, const std::string& name) {
  // Record 1, type MN and address 5 give " 1 MN      5     0 " before the name. The record number
  // has a minimum width of two, so record 100 moves all later columns one place to the right; the
  // DCC case below uses such a line.
  char buf[80];
  std::snprintf(buf, sizeof buf, "%2d %s %5d %5d ", record, type, address, 0);
  std::string n = name;
  // The resize pads a short name and cuts a long one, so the name column is 18 wide in each line
  // made here.
  n.resize(18, ' ');
  return buf + n + " \n";
}

// The two files as text and what the readers must make of them: delay is the UL value as found in
// delayC, clock is ClockFreq, wd comes from WisB, mk from Kort, and sfd becomes 0 on a line SFD-.
struct ReaderCase {
  const char* name;
  const char* locs;     // nullptr: no locs.tmp
  const char* wissels;  // nullptr: no wissels.tmp
  std::vector<std::string> entries;  // LOC 1..loc_Max as "type|address|name"
  std::vector<std::string> turnouts; // WIS 1..wis_Max as "type|address|kind"
  int32_t delay;
  int16_t clock;
  float wd, mk;
  int16_t sfd;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name
// instead of the bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

const std::string kTest = ">> TEST decoder <<";
// The second line selects the TEST entry: a Motorola header gives MO at address 1, a DCC header NB
// at address 3. The locomotives follow from entry 2.
const std::string kLocs = "DBF=spoorvex.dbf \nMotorola Oud protocol\n" +
                          locs_line(1, "MN ", 5, "BR 01") + locs_line(2, "N1 ", 7, "ICE") +
                          "UL 201 \n";
// Entries follow the order of the lines, not the record numbers: record 100 becomes entry 4 and
// record 4 becomes entry 5. A leading '#' or '$' and a tab inside a name are each read as a space.
const std::string kLocsDcc = "DBF=spoorvex.dbf \nDCC baseline protocol\n" +
                             locs_line(1, "N3 ", 1003, "#Kraan") +
                             " 2 MO      9     0 Kort \n" +
                             locs_line(100, "MX ", 30, "$Mfx") +
                             locs_line(4, "NB ", 4, "Tab\tin naam") + "UL 77 \n";

// The cases keep pointers into kLocs and kLocsDcc, so those strings must stay defined above this
// table and live as long as it does. WIS 1 is the Motorola TEST decoder at address 1 in all cases,
// also under a DCC header, and turnout lines start at WIS 2. The last case reads WisB=25.0 and
// expects 10.0.
const ReaderCase kReaderCases[] = {
    {"the Motorola header: the TEST entry MO at 1", kLocs.c_str(), nullptr,
     {"MO |1|" + kTest, "MN |5|BR 01             ", "N1 |7|ICE               "},
     {"MA |1|0"}, 201, 0, 0.2f, 1.0f, 1},
    {"the DCC header: NB at 3; a short name, record 100, '#', '$' and a tab", kLocsDcc.c_str(),
     nullptr,
     {"NB |3|" + kTest, "N3 |1003| Kraan            ", "MO |9|Kort              ",
      "MX |30| Mfx              ", "NB |4|Tab in naam       "},
     {"MA |1|0"}, 77, 0, 0.2f, 1.0f, 1},
    {"no files: the TEST entries alone, a calibration at 10 kHz", nullptr, nullptr,
     {"MO |1|" + kTest}, {"MA |1|0"}, 0, 10, 0.2f, 1.0f, 1},
    {"the test lines and the turnouts; the TEST decoder is Motorola under a DCC header",
     kLocs.c_str(),
     "DBF=spoorvex.dbf \nDCC protocol\nWisB=0.5 \nKort=1.5 \nSFD- \nNA    9   0   0 \n"
     "MA-  13   2   0 \nMA-  14   3 -17 \nMA   20  -5   0 \n",
     {"MO |1|" + kTest, "MN |5|BR 01             ", "N1 |7|ICE               "},
     {"MA |1|0", "NA |9|0", "MA-|13|2", "MA-|14|3", "MA |20|-5"}, 201, 0, 0.5f, 1.5f, 0},
    {"a coil time above 10 s is taken as 10 s", kLocs.c_str(),
     "DBF=spoorvex.dbf \nMotorola protocol\nWisB=25.0 \nKort=1.0 \n",
     {"MO |1|" + kTest, "MN |5|BR 01             ", "N1 |7|ICE               "},
     {"MA |1|0"}, 201, 0, 10.0f, 1.0f, 1},
};

class Readers : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, TheFilesGiveTheEntriesAndTheSettings) {
  const ReaderCase& c = GetParam();
  spx_test::ScopedWorkDir dir("station");
  station();
  // A null pointer writes no file, so the reader meets a directory without it; this is how the
  // case without files gets its defaults.
  if (c.locs) spx_test::put_file("locs.tmp", c.locs);
  if (c.wissels) spx_test::put_file("wissels.tmp", c.wissels);
  // Both are cleared so that a value left by the fixture's calibration can't pass for one that the
  // reader has set.
  ClockFreq = 0;
  delayC = 0;
  Marklin_Short = 7.0f;  // set again by the reader
  Lees_Locs();
  Lees_Wissels();
  std::vector<std::string> e, t;
  for (int i = 1; i <= loc_Max; ++i) {
    // EXPECT_EQ takes its arguments by reference, and a reference can't bind to a packed member;
    // int{} makes a copy first.
    EXPECT_EQ(int{LOC[i].index}, i);  // packed fields by value
    EXPECT_EQ(int{LOC[i].dir}, 1);
    e.push_back(std::string(LOC[i].type) + "|" + std::to_string(LOC[i].address) + "|" +
                LOC[i].name);
  }
  for (int i = 1; i <= wis_Max; ++i)
    t.push_back(std::string(WIS[i].type) + "|" + std::to_string(WIS[i].address) + "|" +
                std::to_string(WIS[i].kind));
  // Comparing whole vectors checks the number of entries, their order and their contents at once,
  // including the padding of the names.
  EXPECT_EQ(e, c.entries);
  EXPECT_EQ(t, c.turnouts);
  EXPECT_EQ(delayC, c.delay);
  EXPECT_EQ(ClockFreq, c.clock);
  EXPECT_FLOAT_EQ(WD, c.wd);
  EXPECT_FLOAT_EQ(Marklin_Short, c.mk);
  EXPECT_EQ(SFD, c.sfd);
}

INSTANTIATE_TEST_SUITE_P(Files, Readers, ::testing::ValuesIn(kReaderCases));

TEST(ReadersRoom, LinesBeyondTheTablesAreIgnored) {
  spx_test::ScopedWorkDir dir("station");
  station();
  std::string locs = "DBF=spoorvex.dbf \nMotorola Oud protocol\n";
  for (int i = 1; i <= 101; ++i) locs += locs_line(i % 100 + 1, "MN ", i, "L" + std::to_string(i));
  spx_test::put_file("locs.tmp", locs);
  std::string wissels = "DBF=spoorvex.dbf \nMotorola protocol\n";
  for (int i = 1; i <= 321; ++i) {
    char line[40];
    // The last line repeats address 320, so the address in WIS[321] would be the same if that line
    // had replaced the one before it. The check on wis_Max is what shows that no entry was added.
    std::snprintf(line, sizeof line, "MA  %3d   0   0 \n", i > 320 ? 320 : i);
    wissels += line;
  }
  spx_test::put_file("wissels.tmp", wissels);
  Lees_Locs();
  Lees_Wissels();
  EXPECT_EQ(loc_Max, 101);  // the TEST entry and 100 locomotives
  EXPECT_EQ(int{LOC[101].address}, 100);
  EXPECT_EQ(wis_Max, 321);  // the TEST decoder and 320 turnouts
  EXPECT_EQ(int{WIS[321].address}, 320);
}

// ---- the lists ----

struct ListCase {
  // The keys to send and the state expected after them: the selected locomotive L_num, the scroll
  // offset L_offset and the selected turnout W_num.
  const char* name;
  std::vector<std::string> keys;  // Esc follows
  int16_t num, offset, w_num;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> times(int n, const std::string& k) { return std::vector<std::string>(n, k); }
// Joins key lists. The left operand is taken by value so that it can be extended and returned. A
// bare braced list can't stand on the left, which is why the cases write out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case first goes to the locomotive list with Left or K. The visible row is num - offset,
// from 1 to 22: 21 times Down from entry 1 reaches entry 22 on row 22, and one more gives entry 23
// with offset 1. With 30 entries the offset ends at 30 - 22 = 8. In the last case Right puts the
// locomotive list back at 1, and Left does the same for the turnout list.
const ListCase kListCases[] = {
    {"Down to the last visible row", std::vector<std::string>{"Left"} + times(21, "Down"), 22, 0, 1},
    {"Down on the last visible row scrolls by one",
     std::vector<std::string>{"Left"} + times(22, "Down"), 23, 1, 1},
    {"Up to the first visible row",
     std::vector<std::string>{"Left"} + times(22, "Down") + times(21, "Up"), 2, 1, 1},
    {"Up on the first visible row scrolls back",
     std::vector<std::string>{"Left"} + times(22, "Down") + times(22, "Up"), 1, 0, 1},
    {"Down stops at the last entry", std::vector<std::string>{"Left"} + times(35, "Down"), 30, 8, 1},
    {"K and P act as Left and Down", {"K", "P", "P"}, 3, 0, 1},
    {"Right sets the locomotive list back, Left the turnout list",
     {"Left", "Down", "Down", "Right", "Down", "Left"}, 1, 0, 1},
};

class Lists : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists, ThirtyLocomotivesInTwentyTwoRows) {
  const ListCase& c = GetParam();
  spx_test::ScopedWorkDir dir("station");
  station();
  std::string locs = "DBF=spoorvex.dbf \nMotorola Oud protocol\n";
  char name[20];
  // Entry i gets address i and the name LOC i, so the text of a screen row tells which entry it
  // shows.
  for (int i = 2; i <= 30; ++i) {
    std::snprintf(name, sizeof name, "LOC %02d", i);
    locs += locs_line(i - 1, "MN ", i, name);
  }
  spx_test::put_file("locs.tmp", locs + "UL " + std::to_string(txst_test::kDelayC) + " \n");
  // The keys are queued before the window opens. Esc must come last because it ends Test_Window;
  // the check on keys_waiting then shows that no key was left unread.
  keys(c.keys + std::vector<std::string>{"Esc"});
  Test_Window();
  EXPECT_EQ(pc::keys_waiting(), 0);
  EXPECT_EQ(L_num, c.num);
  EXPECT_EQ(L_offset, c.offset);
  EXPECT_EQ(W_num, c.w_num);
  EXPECT_EQ(loc_W, 22);
  // the first row holds the entry after the offset; the selected row is yellow on red
  std::string first = pc::screen_row(2).substr(3, 17);
  // Offset 0 shows the TEST entry. Offset 8 shows entry 9 as " MN     9  LOC 09": the address is
  // right-aligned in five columns and the name has two digits.
  if (c.offset == 0) EXPECT_EQ(first, " TEST locomotiefd");
  else EXPECT_EQ(first, " MN " + std::string(c.offset + 1 < 10 ? "    " : "   ") +
                            std::to_string(c.offset + 1) + "  LOC " +
                            (c.offset + 1 < 10 ? "0" : "") + std::to_string(c.offset + 1));
  // The first entry is on screen row 2, so the selected one is on row 1 + num - offset. Entry 30
  // with offset 8 is on row 23, the last of the 22.
  EXPECT_EQ(pc::screen_attr(4, 1 + c.num - c.offset), 0x4E);
}

INSTANTIATE_TEST_SUITE_P(Keys, Lists, ::testing::ValuesIn(kListCases));

// ---- the locomotive test ----

struct LocCase {
  // One run of Loc_Test: the entry at its start, the keys, and the state expected afterwards.
  // groups holds the send_group flags in the order speed, F1-F4, F5-F8, F9-F12 and F13-F16; mk and
  // ml are Marklin_Short and Marklin_Long.
  const char* name;
  const char* type;
  int16_t entry;  // 1 the TEST entry, 2 a database entry
  int16_t start;  // its address
  std::vector<std::string> keys;  // Esc follows
  int16_t speed, dir;
  uint32_t functions;  // bit n: F[n]
  std::array<int16_t, 5> groups;
  float mk, ml;
  const char* type_after;
  int16_t address;
};

void PrintTo(const LocCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t F(int n) { return 1u << n; }
constexpr std::array<int16_t, 5> G0{0, 0, 0, 0, 0};

// Speed code 1 is skipped: the first + gives 2, so 14 presses reach 15 and 28 reach 29, and the
// extra presses in the cases test the limit. A digit that would take the address above the highest
// of the type is dropped while the earlier ones stay: 2, 5, 6 gives 25 for MO, and 1, 0, 2, 4, 0
// gives 1024 for N3. A function key changes F even where the type has no packet for it; then no
// group flag is set.
const LocCase kLocCases[] = {
    {"+ from 0 gives 2", "MN ", 2, 5, {"+"}, 2, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"- from 2 gives 0", "MN ", 2, 5, {"+", "-"}, 0, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"N1 stops at 29", "N1 ", 2, 5, times(30, "+"), 29, 1, 0, G0, 1.0f, 2.0f, "N1 ", 5},
    {"N3 stops at 29", "N3 ", 2, 5, times(30, "+"), 29, 1, 0, G0, 1.0f, 2.0f, "N3 ", 5},
    {"M5 stops at 28", "M5 ", 2, 5, times(30, "+"), 28, 1, 0, G0, 1.0f, 2.0f, "M5 ", 5},
    {"MX stops at 28", "MX ", 2, 5, times(30, "+"), 28, 1, 0, G0, 1.0f, 2.0f, "MX ", 5},
    {"MO stops at 15", "MO ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "MO ", 5},
    {"MN stops at 15", "MN ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"MF stops at 15", "MF ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "MF ", 5},
    {"ME stops at 15", "ME ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "ME ", 5},
    {"NB stops at 15", "NB ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "NB ", 5},
    {"NF stops at 15", "NF ", 2, 5, times(16, "+"), 15, 1, 0, G0, 1.0f, 2.0f, "NF ", 5},
    {"/ reverses, F12 too", "MN ", 2, 5, {"/"}, 0, -1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"/ and F12 reverse twice", "MN ", 2, 5, {"/", "F12"}, 0, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"F11 on NB: F0 with the speed flag", "NB ", 2, 5, {"F11"}, 0, 1, F(0), {1, 0, 0, 0, 0},
     1.0f, 2.0f, "NB ", 5},
    {"F11 on N1: F0 with the F1-F4 flag", "N1 ", 2, 5, {"F11"}, 0, 1, F(0), {0, 1, 0, 0, 0},
     1.0f, 2.0f, "N1 ", 5},
    {"F1 and F4", "MN ", 2, 5, {"F1", "F4"}, 0, 1, F(1) | F(4), {0, 1, 0, 0, 0}, 1.0f, 2.0f,
     "MN ", 5},
    {"F5 on MO: toggled, no flag", "MO ", 2, 5, {"F5"}, 0, 1, F(5), G0, 1.0f, 2.0f, "MO ", 5},
    {"F8 on MX: the F5-F8 flag", "MX ", 2, 5, {"F8"}, 0, 1, F(8), {0, 0, 1, 0, 0}, 1.0f, 2.0f,
     "MX ", 5},
    {"F5 on N1: the F5-F8 flag", "N1 ", 2, 5, {"F5"}, 0, 1, F(5), {0, 0, 1, 0, 0}, 1.0f, 2.0f,
     "N1 ", 5},
    {"F9 and F10 on MN: no flag", "MN ", 2, 5, {"F9", "F10"}, 0, 1, F(9) | F(10), G0, 1.0f, 2.0f,
     "MN ", 5},
    {"F10 on N1: the F9-F12 flag", "N1 ", 2, 5, {"F10"}, 0, 1, F(10), {0, 0, 0, 1, 0}, 1.0f,
     2.0f, "N1 ", 5},
    {"Shift-F1 and Shift-F2: F11 and F12", "MN ", 2, 5, {"S-F1", "S-F2"}, 0, 1, F(11) | F(12),
     {0, 0, 0, 1, 0}, 1.0f, 2.0f, "MN ", 5},
    {"Shift-F3 and Shift-F6: F13 and F16", "N1 ", 2, 5, {"S-F3", "S-F6"}, 0, 1, F(13) | F(16),
     {0, 0, 0, 0, 1}, 1.0f, 2.0f, "N1 ", 5},
    {"Shift-F7: the F13-F16 flag alone", "N1 ", 2, 5, {"S-F7"}, 0, 1, 0, {0, 0, 0, 0, 1}, 1.0f,
     2.0f, "N1 ", 5},
    {"Left x8 on ME takes MK to 0.2, a ninth does nothing", "ME ", 2, 5, times(9, "Left"), 0, 1,
     0, G0, 0.2f, 2.0f, "ME ", 5},
    {"Left on another Motorola type steps ML", "MN ", 2, 5, {"Left", "Left"}, 0, 1, 0, G0, 1.0f,
     1.8f, "MN ", 5},
    {"Right has no upper limit", "ME ", 2, 5, times(15, "Right"), 0, 1, 0, G0, 2.5f, 2.0f,
     "ME ", 5},
    {"Left and Right do nothing on DCC", "N1 ", 2, 5, {"Left", "Right", "Right"}, 0, 1, 0, G0,
     1.0f, 2.0f, "N1 ", 5},
    {"Up: the DCC framing", "N1 ", 2, 5, {"Up"}, 0, 1, 0, G0, 1.0f, 2.0f, "N1+", 5},
    {"Up twice: back", "N1 ", 2, 5, {"Up", "Up"}, 0, 1, 0, G0, 1.0f, 2.0f, "N1 ", 5},
    {"Up on ME: the one-character framing", "ME ", 2, 5, {"Up"}, 0, 1, 0, G0, 1.0f, 2.0f, "ME-",
     5},
    {"Up on MN does nothing", "MN ", 2, 5, {"Up"}, 0, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"PgDn: the next type, with its flags", "MO ", 1, 1, {"PgDn"}, 0, 1, 0, {1, 1, 0, 0, 0},
     1.0f, 2.0f, "MN ", 1},
    {"PgUp from MO: NF, with the DCC flags", "MO ", 1, 1, {"PgUp"}, 0, 1, 0, {1, 1, 1, 1, 0},
     1.0f, 2.0f, "NF ", 1},
    {"PgDn from NF: MO, without the F1-F4 flag", "NF ", 1, 1, {"PgDn"}, 0, 1, 0,
     {1, 0, 0, 0, 0}, 1.0f, 2.0f, "MO ", 1},
    {"a type change drops the modifier", "NB ", 1, 3, {"Up", "PgDn"}, 0, 1, 0, {1, 1, 1, 1, 0},
     1.0f, 2.0f, "N1 ", 3},
    {"PgUp, PgDn and digits do nothing on a database entry", "MN ", 2, 5,
     {"PgDn", "PgUp", "1", "2", "Enter"}, 0, 1, 0, G0, 1.0f, 2.0f, "MN ", 5},
    {"digits and Enter: the TEST address", "MO ", 1, 1, {"1", "2", "Enter"}, 0, 1, 0, G0, 1.0f,
     2.0f, "MO ", 12},
    {"Enter without digits keeps the address", "MO ", 1, 7, {"Enter"}, 0, 1, 0, G0, 1.0f, 2.0f,
     "MO ", 7},
    {"Motorola up to 255", "MO ", 1, 1, {"2", "5", "5", "Enter"}, 0, 1, 0, G0, 1.0f, 2.0f, "MO ",
     255},
    {"Motorola: no digit past 255", "MO ", 1, 1, {"2", "5", "6", "Enter"}, 0, 1, 0, G0, 1.0f,
     2.0f, "MO ", 25},
    {"ME: no digit past 80", "ME ", 1, 1, {"8", "1", "Enter"}, 0, 1, 0, G0, 1.0f, 2.0f, "ME ", 8},
    {"short DCC: no digit past 127", "N1 ", 1, 3, {"1", "2", "8", "Enter"}, 0, 1, 0, G0, 1.0f,
     2.0f, "N1 ", 12},
    {"long DCC: no digit past 10239", "N3 ", 1, 3, {"1", "0", "2", "4", "0", "Enter"}, 0, 1, 0,
     G0, 1.0f, 2.0f, "N3 ", 1024},
    {"a type change lowers the address to the new type's highest", "N3 ", 1, 10239, {"PgDn"}, 0,
     1, 0, {1, 1, 1, 1, 0}, 1.0f, 2.0f, "NF ", 127},
    {"MF at 200 to ME: 80", "MF ", 1, 200, {"PgDn"}, 0, 1, 0, {1, 1, 0, 0, 0}, 1.0f, 2.0f, "ME ",
     80},
    {"a type change lowers the speed to the new type's highest", "N1 ", 1, 3,
     times(29, "+") + std::vector<std::string>{"PgUp"}, 15, 1, 0, {1, 1, 1, 1, 0}, 1.0f, 2.0f,
     "NB ", 3},
};

class LocKeys : public ::testing::TestWithParam<LocCase> {};

TEST_P(LocKeys, TheKeysChangeTheEntryUnderTest) {
  const LocCase& c = GetParam();
  // No script is given, so this test needs no working directory; its keys come from the queue
  // alone.
  station();
  // Both entries are filled in each case. The one under test gets the type and address of the
  // case, the other a fixed default, so that the list has the same size for both.
  zet_loc(1, c.entry == 1 ? c.type : "MO ", c.entry == 1 ? c.start : 1);
  zet_loc(2, c.entry == 2 ? c.type : "MN ", c.entry == 2 ? c.start : 5);
  L_num = c.entry;
  keys(c.keys + std::vector<std::string>{"Esc"});
  Loc_Test();
  EXPECT_EQ(pc::keys_waiting(), 0);
  // Select tells which list the test returns to: 1 after the locomotive test and 2 after Wis_Test.
  // Redraw asks for the screen to be drawn again.
  EXPECT_EQ(Select, 1);
  EXPECT_EQ(Redraw, 1);
  EXPECT_FALSE(pc::booster_powered(1));  // the test switches the track off as it ends
  const Loc_Record& r = LOC[c.entry];
  EXPECT_EQ(int{r.speed}, c.speed);  // packed fields by value
  EXPECT_EQ(int{r.dir}, c.dir);
  // Packs F[0] to F[16] into one number, so that a function switched on by mistake fails the
  // comparison too.
  uint32_t f = 0;
  for (int n = 0; n <= 16; ++n)
    if (r.F[n]) f |= F(n);
  EXPECT_EQ(f, c.functions);
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_EQ((std::array<int16_t, 5>{r.send_group[0], r.send_group[1], r.send_group[2],
                                    r.send_group[3], r.send_group[4]}),
            c.groups);
  // The values are reached in steps of 0.1, which a float can't hold exactly. The error adds up
  // over as many as 15 steps, so a tolerance is used instead of equality.
  EXPECT_NEAR(Marklin_Short, c.mk, 1e-5);
  EXPECT_NEAR(Marklin_Long, c.ml, 1e-5);
  EXPECT_STREQ(r.type, c.type_after);
  EXPECT_EQ(int{r.address}, c.address);
}

INSTANTIATE_TEST_SUITE_P(Keys, LocKeys, ::testing::ValuesIn(kLocCases));

// ---- screen cells ----

TEST(LocScreen, TheValueAreaShowsTheEntryUnderTest) {
  spx_test::ScopedWorkDir dir("station");
  station("3000 key +\n3100 key +\n3200 key F1\n3300 key F3\n3400 key Left\n4000 dump v.txt\n"
          "4100 key Esc\n");
  zet_loc(1, "MO ", 1);
  zet_loc(2, "MN ", 5);
  L_num = 2;
  Loc_Test();
  spx_test::Dump d = spx_test::read_dump("v.txt");
  ASSERT_TRUE(d.ok);
  std::string title = "  BR 01  :  Motorola NEW (14 speedsteps / F0t/mF4 functies)  ";
  // The title is centred on column 40. It is 61 characters long and the division drops the half,
  // so it starts at 40 - 30 = 10.
  int col = 40 - static_cast<int>(title.size()) / 2;
  EXPECT_EQ(d.at(col, 1, title.size()), title);
  EXPECT_EQ(d.fg_at(col, 1), 15);  // white on blue
  EXPECT_EQ(d.bg_at(col, 1), 1);
  const char* labels[] = {"decoder type", "       adres", "    snelheid", "    functies"};
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(d.at(25, r, 12), labels[r - 3]);
    EXPECT_EQ(d.fg_at(31, r), 15);
  }
  EXPECT_EQ(d.at(40, 3, 3), "MN ");
  EXPECT_EQ(d.at(40, 4, 3), "5  ");
  // The screen shows the speed code less one: two presses of + take the code from 0 to 2 and then
  // 3, shown as +2.
  EXPECT_EQ(d.at(40, 5, 4), "+2  ");
  EXPECT_EQ(d.at(39, 6, 7), " .1.3. ");  // F0 to F4 from column 40
  // One press of Left lowers ML from 2.0 to 1.9. The entry is MN, so the key works on ML and not
  // on MK.
  EXPECT_EQ(d.at(35, 7, 8), "ML   1.9");
  EXPECT_EQ(d.fg_at(40, 3), 14);
  EXPECT_EQ(d.bg_at(40, 3), 3);
  EXPECT_EQ(d.at(5, 18, 52), "  Motorola signaal  12345678 90 12345678   38k4 baud");
  EXPECT_EQ(d.fg_at(25, 18), 7);
  // five slots for the new format: the speed and F1 to F4
  EXPECT_EQ(d.at(15, 19, 8), "   speed");
  EXPECT_EQ(d.at(15, 23, 8), "      F4");
  // the key help and nothing of the TEST entry's own keys
  EXPECT_EQ(d.at(21, 14, 33), "         \x11   \x10 : ML -/+ 0.1 msec.");
  EXPECT_EQ(d.at(50, 2, 10), "          ");
}

TEST(LocScreen, TheBitsOfAnOldFormatDecoderAtAddressOne) {
  spx_test::ScopedWorkDir dir("station");
  // The first dump comes before any key. The second is taken between the digits and Esc, with no
  // Enter, so it catches the address while it is still being typed.
  station("3000 dump b.txt\n3100 key 1\n3200 key 2\n3300 dump t.txt\n3400 key Esc\n");
  zet_loc(1, "MO ", 1);
  Loc_Test();
  spx_test::Dump d = spx_test::read_dump("b.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(25, 18, 20), "12345678 90 12345678");
  // Each trit takes two places: "--" is 1, "__" is 0 and "-_" is open. Address 1 has the trits 1,
  // 0, 0, 0, which gives "--______"; F0 and the speed are 0.
  EXPECT_EQ(d.at(15, 19, 30), "   speed  --______ __ ________");
  EXPECT_EQ(d.at(15, 20, 30), std::string(30, ' '));  // one slot
  EXPECT_EQ(d.at(50, 2, 28), "Voor deze Testdecoder geldt:");
  EXPECT_EQ(d.at(40, 6, 3), ".  ");  // F0 only
  // a typed address is shown in red until Enter
  spx_test::Dump t = spx_test::read_dump("t.txt");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.at(40, 4, 3), "12 ");
  EXPECT_EQ(t.fg_at(40, 4), 4);
}

TEST(LocScreen, TheCoachDecoderWithOneCharacterPerTrit) {
  spx_test::ScopedWorkDir dir("station");
  // Five times PgDn goes from MO to ME, Up then selects the framing shown as ME-, and 2 with Enter
  // sets the address. F1 follows after the first dump, so the two dumps differ only by that
  // function.
  station("3000 key PgDn\n3050 key PgDn\n3100 key PgDn\n3150 key PgDn\n3200 key PgDn\n"
          "3250 key Up\n3300 key 2\n3350 key Enter\n3600 dump e.txt\n3700 key F1\n"
          "4000 dump f.txt\n4100 key Esc\n");
  zet_loc(1, "MO ", 1);
  Loc_Test();
  spx_test::Dump d = spx_test::read_dump("e.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_STREQ(LOC[1].type, "ME-");
  // address 2: trits 2 (open), 0, 0, 0; the fifth 1; F4..F1 0
  EXPECT_EQ(d.at(15, 19, 30), " F1t/mF4  -_______ -- ________");
  EXPECT_EQ(d.at(35, 7, 8), "MK   1.0");
  EXPECT_EQ(d.at(48, 18, 10), "38k4 baud ");
  std::string title = "  Motorola EDITS rijtuigdecoder (F1t/mF4)  ";
  EXPECT_EQ(d.at(40 - static_cast<int>(title.size()) / 2, 1, title.size()), title);
  spx_test::Dump f = spx_test::read_dump("f.txt");
  ASSERT_TRUE(f.ok);
  // The functions are sent from F4 down to F1, so F1 fills the last two places.
  EXPECT_EQ(f.at(25, 19, 20), "-_______ -- ______--");
  EXPECT_EQ(f.at(40, 6, 6), " 1... ");  // F1 to F4 from column 41
}

TEST(WisScreen, TheJumpersOfAddressOneAndOfASignalOutput) {
  spx_test::ScopedWorkDir dir("station");
  // A decoder has four outputs, so four presses of + go from address 1 to address 5, the first
  // output of the next decoder.
  station("3000 dump j.txt\n3100 key +\n3200 key +\n3300 key +\n3400 key +\n3500 dump k.txt\n"
          "3600 key Esc\n");
  zet_wis(1, "MA ", 1, 0);
  Wis_Test();
  spx_test::Dump d = spx_test::read_dump("j.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(55, 3, 13), "       Jumper");
  EXPECT_EQ(d.at(55, 6, 13), " decoder chip");
  // decoder 1: digits 1, 0, 0, 0 (jumpers 2, 3, 5, 7 between the pins)
  EXPECT_EQ(d.at(70, 3, 5), " 2  \x09");
  EXPECT_EQ(d.at(70, 4, 5), "\x09  3 ");
  EXPECT_EQ(d.at(70, 5, 5), "\x09  5 ");
  EXPECT_EQ(d.at(70, 6, 5), "\x09  7 ");
  EXPECT_EQ(d.bg_at(71, 3), 1);  // a jumper: cyan on blue
  EXPECT_EQ(d.bg_at(70, 4), 3);
  EXPECT_EQ(d.at(53, 7, 20), std::string(20, ' '));  // no SFD row for a turnout
  EXPECT_EQ(d.at(25, 6, 11), "200   msec.");
  EXPECT_EQ(d.at(25, 7, 3), "1.0");
  EXPECT_EQ(d.at(21, 11, 42), "   PgUp / PgDn : bekrachting +/- 50 msec. ");
  EXPECT_EQ(d.at(21, 16, 32), "    Voor deze Testdecoder geldt:");

  // '+' on the TEST decoder: address 5, decoder 2: digit 2 is open, no jumper on row 3
  spx_test::Dump k = spx_test::read_dump("k.txt");
  ASSERT_TRUE(k.ok);
  EXPECT_EQ(k.at(24, 4, 4), " 5  ");
  EXPECT_EQ(k.at(70, 3, 5), "\x09 \x09 \x09");
  EXPECT_EQ(k.at(70, 4, 5), "\x09  3 ");
}

TEST(WisScreen, ASignalOutputHasTheSfdModeRow) {
  for (int16_t sfd : {1, 0}) {
    SCOPED_TRACE(sfd);
    spx_test::ScopedWorkDir dir("station");
    station("3000 key Space\n3100 dump s.txt\n3200 key Esc\n");
    // This must follow station, which sets SFD to 1.
    SFD = sfd;
    zet_wis(1, "MA ", 1, 0);
    zet_wis(2, "MA ", 1, 1);
    W_num = 2;
    Wis_Test();
    spx_test::Dump d = spx_test::read_dump("s.txt");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(53, 7, 15), "SFD mode Jumper");
    // With SFD mode on, jumper 10 is on the left pair of pins; with it off, jumper 9 is on the
    // right pair.
    EXPECT_EQ(d.at(70, 7, 5), sfd ? "10  \x09" : "\x09  9 ");
    EXPECT_EQ(d.at(25, 6, 18), "tweelicht SFD-sein");
    // On a database entry - and + step to the previous or next turnout, where on the TEST decoder
    // they change its address.
    EXPECT_EQ(d.at(21, 14, 42), "         - / + : vorige / volgende wissel ");
  }
}

// ---- the turnout and signal cycles ----

// The bursts of one cycle of the entry under test from the first coil-on packet after t_ms:
// "on", the idle count, "off", the idle count.
std::vector<std::string> cycle(const std::vector<pc::TrackBurst>& b, long t_ms) {
  std::vector<std::string> out;
  // Starts at a coil-on burst that begins after t_ms, so a cycle already under way at that time is
  // skipped and the result always begins with "on".
  size_t i = 0;
  while (i < b.size() && !(b[i].start > static_cast<pc::Time>(t_ms) * pc::kNsPerMs &&
                           b[i].accessory && b[i].coil == 1))
    ++i;
  // Equal packets in succession form one burst with a count, so a pause of 20 idle packets is a
  // single "20". A foreign packet becomes "?", and a log that ends early gives fewer than four
  // items; both fail the comparison.
  for (; i < b.size() && out.size() < 4; ++i) {
    if (idle(b[i])) out.push_back(std::to_string(b[i].count));
    else if (b[i].accessory) out.push_back(b[i].coil == 1 ? "on" : "off");
    else out.push_back("?");
  }
  return out;
}

TEST(WisCycle, ACoilTimeOfTwoTenthsGivesTwentyAndEightyIdlePackets) {
  spx_test::ScopedWorkDir dir("station");
  station("5000 key Esc\n");
  zet_wis(1, "MA ", 1, 0);
  zet_wis(2, "MA ", 9, 0);
  W_num = 2;
  // Drops what was sent before the test, so that bursts() holds only the packets of Wis_Test.
  pc::track_clear();
  Wis_Test();
  EXPECT_EQ(Select, 2);
  EXPECT_EQ(Redraw, 1);
  EXPECT_TRUE(pc::booster_powered(1));  // leaving the test keeps the track as it was
  std::vector<pc::TrackBurst> b = bursts();
  // There is one idle packet for each 10 ms of coil time, and the pause after it is four times as
  // long: 0.2 s gives 20 and 80, about one second for a cycle.
  EXPECT_EQ(cycle(b, 0), (std::vector<std::string>{"on", "20", "off", "80"}));
  EXPECT_EQ(cycle(b, 3000), (std::vector<std::string>{"on", "20", "off", "80"}));
  // turnout 9 is output 1 of decoder 3, its position stepping each cycle
  int positions = 0, last = -1;
  for (const pc::TrackBurst& x : b) {
    if (!x.accessory || x.power != pc::TrackPowerState::main) continue;
    EXPECT_EQ(x.address, 3);
    EXPECT_EQ(x.output, 9);
    if (x.coil == 1) {
      EXPECT_NE(x.position, last);
      last = x.position;
      positions++;
    }
  }
  EXPECT_GE(positions, 3);
}

TEST(WisCycle, PgDnDownToFiveHundredthsGivesFiveAndTwenty) {
  spx_test::ScopedWorkDir dir("station");
  // PgDn lowers the coil time by 50 msec. Three presses go from 200 to 50, and the fourth changes
  // nothing because 50 is the lowest.
  station("3000 key PgDn\n3010 key PgDn\n3020 key PgDn\n3030 key PgDn\n4500 dump d.txt\n"
          "4600 key Esc\n");
  zet_wis(1, "NA ", 1, 0);
  pc::track_clear();
  Wis_Test();
  EXPECT_NEAR(WD, 0.05f, 1e-6);
  std::vector<pc::TrackBurst> b = bursts();
  // The cycle is taken after 3500 ms, when the keys have been handled and the cycles with the
  // longer coil times are over.
  EXPECT_EQ(cycle(b, 3500), (std::vector<std::string>{"on", "5", "off", "20"}));
  spx_test::Dump d = spx_test::read_dump("d.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(25, 6, 11), " 50   msec.");
  EXPECT_EQ(d.at(5, 21, 29), "      DCC signaal   16k4 baud");
}

// A signal decoder and the packets expected from it. entries fill WIS from 2, so under_test counts
// from there as well: 3 is the second entry in the list.
struct SignalCase {
  const char* name;
  std::vector<std::array<int16_t, 4>> entries;  // WIS 2..: address, kind, position, 0
  int16_t under_test;
  std::vector<std::string> groups;  // F1..F4 of the first signal-decoder packets
  std::vector<int16_t> stored;      // positions of WIS 2.. afterwards (at least)
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Addresses 14 and 15 are outputs 2 and 3 of decoder 4, so they appear as F2 and F3. From
// positions 0, 0 the first step gives 1, 1, then 1, 0, then 0, 0, and round again. In the
// two-light case address 6 is under test: F2 changes, F1 and F3 keep the stored 1 of addresses 5
// and 7, and address 8 has no record and is sent as 0.
const SignalCase kSignalCases[] = {
    {"a three-light signal entered on its kind-2 record", {{14, 2, 0, 0}, {15, 3, 0, 0}}, 2,
     {"0110", "0100", "0000", "0110"}, {}},
    {"the same signal entered on its kind-3 record", {{14, 2, 0, 0}, {15, 3, 0, 0}}, 3,
     {"0110", "0100", "0000", "0110"}, {}},
    {"a kind-2 record without its partner: the partner counts as 0", {{14, 2, 0, 0}}, 2,
     {"0100", "0000", "0100", "0000"}, {}},
    {"a two-light output sends its whole group, a missing member as 0",
     {{5, 1, 1, 0}, {6, 1, 0, 0}, {7, 0, 1, 0}}, 3, {"1110", "1010", "1110"}, {}},
};

class SignalCycle : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalCycle, TheGroupOfFourGoesOutWithThePositions) {
  const SignalCase& c = GetParam();
  spx_test::ScopedWorkDir dir("station");
  station("6500 key Esc\n");  // a second for each step
  zet_wis(1, "MA ", 1, 0);
  int16_t i = 2;
  for (const auto& e : c.entries) zet_wis(i++, "MA ", e[0], e[1], e[2]);
  // After the loop i is one past the last entry. The record is written directly and not through
  // zet_wis, which would raise wis_Max and make it a real entry.
  WIS[i].position = 1;  // a record beyond the entries: neither read nor written
  W_num = c.under_test;
  pc::track_clear();
  Wis_Test();
  std::vector<std::string> got;
  for (const pc::TrackBurst& b : bursts()) {
    // Keeps only powered accessory packets that carry a group of four; the others have no known
    // F1, such as those of a single coil.
    if (!b.accessory || b.power != pc::TrackPowerState::main || b.f[0] == pc::kTrackUnknown)
      continue;
    // The entries of a case lie on one decoder, so the first address is enough: 14 gives 13 / 4 +
    // 1 = 4, and 5 gives 2.
    EXPECT_EQ(b.address, (c.entries[0][0] - 1) / 4 + 1);
    std::string s;
    for (int k = 0; k < 4; ++k) s += std::to_string(b.f[k]);
    got.push_back(s);
  }
  // This check must come before the resize, which would fill up a list that is too short with
  // empty strings.
  ASSERT_GE(got.size(), c.groups.size());
  got.resize(c.groups.size());
  EXPECT_EQ(got, c.groups);
  EXPECT_EQ(int{WIS[i].position}, 1);
  EXPECT_EQ(wis_Max, i - 1);
}

INSTANTIATE_TEST_SUITE_P(Groups, SignalCycle, ::testing::ValuesIn(kSignalCases));

TEST(WisCycle, WithTheTrackOffNothingIsSwitched) {
  spx_test::ScopedWorkDir dir("station");
  // Space switches the track off at 3500 ms and Esc follows two seconds later, long enough for two
  // cycles of the default coil time if they went on.
  station("3500 key Space\n5500 key Esc\n");
  zet_wis(1, "MA ", 1, 0);
  pc::track_clear();
  Wis_Test();
  EXPECT_FALSE(pc::booster_powered(1));
  int powered = 0, after = 0;
  for (const pc::TrackBurst& b : bursts()) {
    if (b.start < 3500 * pc::kNsPerMs) {
      powered += b.power == pc::TrackPowerState::main;
      continue;
    }
    // after Space only the redraw's off packet, on the unpowered track
    EXPECT_EQ(b.power, pc::TrackPowerState::off);
    EXPECT_TRUE(b.accessory);
    EXPECT_EQ(b.coil, 0);
    after++;
  }
  EXPECT_GT(powered, 0);
  // Exactly one burst may follow; a second one would mean that the cycle continued without power.
  EXPECT_EQ(after, 1);
}

// ---- one decoder at a time ----

TEST(OneDecoder, ADatabaseLocomotiveUnderTestIsAloneOnTheTrack) {
  // Each pair has two decoders of the same system, Motorola or DCC, with different addresses, so a
  // packet of the TEST entry can be recognised by its address.
  struct {
    const char* test_type;
    int16_t test_address;
    const char* type;
    int16_t address;
  } const cases[] = {{"MO ", 1, "MN ", 5}, {"NB ", 3, "N1 ", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    spx_test::ScopedWorkDir dir("station");
    station("4000 key Esc\n");
    zet_loc(1, c.test_type, c.test_address);
    zet_loc(2, c.type, c.address);
    // station leaves L_num at 1, so the first run tests the TEST entry and ends at this queued
    // Esc. The Esc in the script at 4000 ms ends the second run.
    keys({"Esc"});
    Loc_Test();  // the TEST entry's packets are built, and kept in its record
    // Without packets in the TEST entry the rest would prove nothing. The tag is the first letter
    // of the type, the same for both decoders of a pair.
    ASSERT_EQ(LOC[1].slot[0].tag, c.type[0]);
    L_num = 2;
    // Removes the bursts of the first run, which carry the TEST address and would fail the check
    // below.
    pc::track_clear();
    Loc_Test();
    // the locomotive's packets only, with no silence: the waits repeat it
    int sends = 0;
    bool first = true;
    for (const pc::TrackBurst& b : bursts()) {
      if (b.power != pc::TrackPowerState::main) continue;
      EXPECT_EQ(b.address, c.address) << pc::track_burst_line(b);
      if (!first) {
        // The first burst is left out, because its silence also covers the time before the test
        // began to send.
        EXPECT_LT(b.silence, 20 * pc::kNsPerMs) << pc::track_burst_line(b);
      }
      first = false;
      // Repeats of the same packet are gathered in one burst, so the counts are added instead of
      // counting the bursts.
      sends += b.count;
    }
    EXPECT_GT(sends, 10);
  }
}

}  // namespace
