// The shared text helpers of the decoder test programs as key tables with the screen cells
// they leave: MenuWindow with the programs' date line, Space, Edit_String; the booster port's
// choice; the typed-number read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/conio.h"
#include "pc/keyboard.h"
#include "pc/track.h"
#include "pc/tests/support/work_dir.h"
#include "pc/uart.h"
#include "tools/testers/tests/txst_fixture.h"

namespace {

using txst_test::fresh;
using txst_test::keys;
using txst_test::win_attr;
using txst_test::win_text;

TEST(MenuWindow, TheProgrammersWindowHasItsFrameAndTheVersionLine) {
  fresh();
  // The frame checks use window coordinates, where column 1 is screen column W_left, so window
  // column 75 holds the right frame and shows on screen column 77.
  MenuWindow(2, 20, 76, 14, 3, "");
  EXPECT_EQ(W_left, 3);
  EXPECT_EQ(W_right, 78);
  EXPECT_EQ(W_bottom, 23);
  EXPECT_EQ(win_text(2, 1, 3), "\xC9\xCD\xCD");    // frame on window rows 1 and 22
  EXPECT_EQ(win_text(74, 22, 2), "\xCD\xBC");
  EXPECT_EQ(win_text(2, 21, 1), "\xBA");
  // the date line on the last interior row, from column W_right - 10 - 11 = 57
  EXPECT_EQ(win_text(57, 21, 17), "Versie:" + std::string(Datum));
  EXPECT_EQ(win_attr(57, 21), 0x37);  // light grey on cyan
  // in a red window as well
  MenuWindow(10, 11, 76, 14, 4, "  W A A R S C H U W I N G  ");
  // The date row follows the height argument: 20 gives row 21 above, 11 gives row 12 here.
  EXPECT_EQ(win_text(57, 12, 7), "Versie:");
  EXPECT_EQ(win_attr(57, 12), 0x47);
}

TEST(Space, BlanksToTheColumnBeforeTheRightFrame) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  for (int y = 3; y <= 4; ++y) {
    gotoxy(3, y);
    // 72 characters from column 3 end at column 74, right against the frame in column 75, so a
    // blank too many would show as a broken frame.
    for (int i = 0; i < 72; ++i) putch('x');
  }
  Space(10, 3);
  EXPECT_EQ(win_text(3, 3, 8), "xxxxxxx ");
  // Columns 10 to 74 are 65 blanks; the frame follows.
  EXPECT_EQ(win_text(10, 3, 66), std::string(65, ' ') + "\xBA");
  gotoxy(20, 4);  // from the cursor
  Space(0, 0);
  EXPECT_EQ(win_text(19, 4, 2), "x ");
  EXPECT_EQ(win_text(74, 4, 2), " \xBA");
}

// One edit session. Each key list ends in Enter or Esc, which ends the edit. After Enter the
// result and the buffer agree; after Esc the result is "0" while the buffer holds the typed text
// without a blank in front.
struct EditCase {
  const char* name;
  const char* text;
  // Counts the text without the blank that Enter adds: "12" with max 2 still comes back as the
  // three characters " 12".
  int max;
  std::vector<std::string> keys;
  const char* result;  // what Edit_String returns
  const char* buffer;  // the caller's buffer afterwards
};

// Must stay in the namespace of EditCase, where GoogleTest finds it by argument lookup; a failure
// then shows the case name instead of raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Editing starts in insert mode and Ins switches to overwrite. For the full text "123" with max 3,
// Left puts the cursor on the 3, the 9 makes "1293", and the cut leaves "129". Enter adds no
// second blank to " 7".
const EditCase kEditCases[] = {
    {"Esc returns 0 and the buffer keeps what was typed", "12", 10, {"5", "Esc"}, "0", "125"},
    {"Enter puts a blank in front", "12", 10, {"Enter"}, " 12", " 12"},
    {"overwrite at the end appends", "12", 10, {"Ins", "3", "Enter"}, " 123", " 123"},
    {"overwrite replaces", "12", 10, {"Left", "Left", "Ins", "9", "Enter"}, " 92", " 92"},
    {"insert before the cursor", "12", 10, {"Left", "Left", "9", "Enter"}, " 912", " 912"},
    {"Backspace in insert mode", "123", 10, {"Left", "Backspace", "Enter"}, " 13", " 13"},
    {"Del in insert mode", "123", 10, {"Left", "Left", "Del", "Enter"}, " 13", " 13"},
    {"Backspace and Del do nothing in overwrite mode", "12", 10,
     {"Ins", "Backspace", "Left", "Del", "Enter"}, " 12", " 12"},
    {"Backspace at the start does nothing", "12", 10, {"Left", "Left", "Backspace", "Enter"},
     " 12", " 12"},
    {"Right stops at the end of the text", "12", 10, {"Left", "Right", "Right", "Right", "5",
     "Enter"}, " 125", " 125"},
    {"an insert into a full text cuts it to max", "123", 3, {"Left", "9", "Enter"}, " 129",
     " 129"},
    {"no character beyond max", "12", 2, {"3", "Enter"}, " 12", " 12"},
    {"characters above z and control codes are ignored", "1", 10, {"{", "Tab", "Enter"}, " 1",
     " 1"},
    {"a text that starts with a blank keeps it", "", 10, {"Space", "7", "Enter"}, " 7", " 7"},
    {"an empty text stays empty", "", 10, {"Enter"}, " ", " "},
};

class EditString : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditString, KeysGiveTheTextAndTheBuffer) {
  const EditCase& c = GetParam();
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  // Room for the largest max used, 10, plus the blank in front and the terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s", c.text);
  keys(c.keys);
  std::string r = Edit_String(48, 4, buf, static_cast<int16_t>(c.max));
  EXPECT_EQ(r, c.result);
  EXPECT_EQ(std::string(buf), c.buffer);
  // Ignored keys must be read as well, not left for the next key read.
  EXPECT_EQ(pc::keys_waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditString, ::testing::ValuesIn(kEditCases));

TEST(EditStringScreen, EnterRedrawsOneColumnLeftEscLeavesTheField) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  char buf[16] = "12";
  keys({"Enter"});
  Edit_String(48, 4, buf, 10);
  // The added blank takes column 47, so the digits stay in columns 48 and 49.
  EXPECT_EQ(win_text(47, 4, 15), " 12" + std::string(12, ' '));
  EXPECT_EQ(win_attr(47, 4), 0x34);  // red on cyan
  EXPECT_EQ(win_attr(60, 4), 0x34);  // and its 11 blanks
  EXPECT_EQ(Key, 0);

  std::strcpy(buf, "34");
  keys({"Esc"});
  Edit_String(48, 6, buf, 10);
  EXPECT_EQ(win_text(48, 6, 2), "34");
  EXPECT_EQ(win_attr(48, 6), 0xCE);  // the field: blinking yellow on red
  EXPECT_EQ(win_text(47, 6, 1), " ");
}

TEST(EditStringScreen, WhileTheUserThinksTheDecoderKeepsItsPackets) {
  std::string script = "edit.txt";
  // Made before the script is written, as put_file gets a bare file name; fresh then receives the
  // full path.
  spx_test::ScopedWorkDir dir("txst");
  spx_test::put_file(script.c_str(), "3300 key 7\n3600 key Enter\n");
  fresh("SPX_SCRIPT=" + (dir.path() / script).string());
  // Leaves at least 300 ms of virtual time before the first scripted key.
  ASSERT_LT(pc::now(), 3000 * pc::kNsPerMs);  // after the calibration
  MenuWindow(2, 20, 76, 14, 3, "");
  Programmeer_MOT(5, 0, 0, 2);
  char buf[16] = "";
  EXPECT_STREQ(Edit_String(48, 4, buf, 10), " 7");
  EXPECT_GE(pc::now(), 3600 * pc::kNsPerMs);
  // the decoder's packets went on until the last key
  const std::vector<pc::TrackPacket>& p = pc::track_packets();
  // Stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().address, 5);
  // The 7 comes at 3300 ms and Enter at 3600 ms, so a packet starting after 3500 ms was sent while
  // the edit waited between them.
  EXPECT_GT(p.back().start, 3500 * pc::kNsPerMs);
}

struct SpecCase {
  const char* name;
  const char* file;  // nullptr: no spx-spec.tmp
  int16_t com;
};

TEST(Booster, TheStartScreenFileNamesThePort) {
  const SpecCase cases[] = {
      {"no file", nullptr, 1},
      {"field 8 of line 2", "x\n 31:0 0 1.0 2.0 200 100 150 3 2 9999 \n", 3},
      {"field 8 is 4", "x\n 31:0 0 1.0 2.0 200 100 150 4 2 \n", 4},
      {"fewer than eight fields", "x\n 31:0 0 1.0 2.0 200 100 \n", 1},
      {"a port that is not 1..4", "x\n 31:0 0 1.0 2.0 200 100 150 7 2 \n", 1},
      {"no second line", "x\n", 1},
  };
  for (const SpecCase& c : cases) {
    SCOPED_TRACE(c.name);
    spx_test::ScopedWorkDir dir("txst");
    // Sets com_B back to 1, so a port found in one case cannot pass for the result of the next.
    fresh("", false);
    if (c.file) spx_test::put_file("spx-spec.tmp", c.file);
    Kies_Booster();
    EXPECT_EQ(com_B, c.com);
  }
}

TEST(Booster, OpeningLeavesTheBoosterOff) {
  fresh("", false);
  Open_Booster();
  EXPECT_NE(BoosterPort, 0);
  EXPECT_FALSE(pc::booster_powered(1));
  // not even for a moment: DTR is never raised
  for (const pc::UartModemEvent& e : pc::com_uart(1)->modem_log)
    EXPECT_FALSE(e.output && e.line == pc::MCR_DTR && e.level) << e.t;
}

// Reading skips a leading blank, as Edit_String returns, and stops at the first character that is
// no digit. Text without a number gives 0, the same as "0". Both 16-bit limits are still accepted;
// 65537, which would wrap to 1 in 16 bits, gives LEES_TE_GROOT.
TEST(LeesGetal, ANumberBeyondSixteenBitsIsNoNumber) {
  struct {
    const char* text;
    int32_t value;
  } const cases[] = {{" 12", 12},   {"7x", 7},     {"", 0},      {"abc", 0},
                     {"0", 0},      {" -5", -5},   {"32767", 32767}, {"32768", LEES_TE_GROOT},
                     {"65537", LEES_TE_GROOT},     {"99999999999", LEES_TE_GROOT},
                     {"-32768", -32768}, {"-40000", LEES_TE_GROOT}};
  for (const auto& c : cases) EXPECT_EQ(Lees_Getal(c.text), c.value) << c.text;
}

}  // namespace
