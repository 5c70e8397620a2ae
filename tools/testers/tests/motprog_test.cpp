// The Motorola programming driver read from the track: sends per call in both formats, the
// direction of step 1, the Motorola-only sender, the sending wait with a key waiting, and the
// live value entry as a key table with its screen cells.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/keyboard.h"
#include "main/tests/run_program.h"
#include "pc/tests/support/work_dir.h"
#include "pc/track.h"
#include "tools/testers/tests/txst_fixture.h"
#include "tracksignal/spxnmra1.h"

namespace {

using txst_test::fresh;
using txst_test::keys;
using txst_test::win_attr;
using txst_test::win_text;

// The bursts of the track, the open ones closed (as a program's end does).
const std::vector<pc::TrackBurst>& bursts() {
  pc::track_close_bursts();
  return pc::track_bursts();
}

// Whole sends to an address in all bursts.
int sends_to(int address) {
  int n = 0;
  for (const pc::TrackBurst& b : bursts())
    if (b.address == address && b.violation.empty()) n += b.count;
  return n;
}

TEST(ProgrammeerMOT, SendsPerCallInBothFormats) {
  struct {
    int16_t count;
    int old_sends, new_sends;
  } const cases[] = {{100, 99, 26}, {80, 79, 21}, {50, 49, 13}, {40, 39, 11},
                     {20, 19, 6},   {10, 9, 3},   {2, 1, 1},    {1, 1, 1}};
  for (const auto& c : cases) {
    for (int16_t prot = 0; prot <= 1; ++prot) {
      SCOPED_TRACE(testing::Message() << "count " << c.count << (prot ? " new" : " old"));
      fresh();
      MenuWindow(2, 20, 76, 14, 3, "");
      MotProt = prot;
      pc::track_clear();
      Programmeer_MOT(7, 0, 0, c.count);
      const std::vector<pc::TrackBurst>& b = bursts();
      int sends = prot ? c.new_sends : c.old_sends;
      // a send is one pair in the old format, the direction pair and four function pairs in
      // the new; a single new-format send repeats none of them, so each is a burst of one
      size_t expect_bursts = prot && sends == 1 ? 5u : 1u;
      ASSERT_EQ(b.size(), expect_bursts);
      for (const pc::TrackBurst& x : b) {
        EXPECT_EQ(x.address, 7);
        EXPECT_EQ(x.format, prot);
        EXPECT_EQ(x.count, expect_bursts == 5u ? 1 : sends);
        EXPECT_EQ(x.send.size(), expect_bursts == 1u && prot ? 5u : 1u);
        EXPECT_EQ(x.power, pc::TrackPowerState::off);
        EXPECT_EQ(x.violation, "");
      }
    }
  }
}

// One send: the frame switched, 1.0 ms, the 18 characters of the packet, 2.2 ms, its copy,
// 4.2 ms. On the line a character is one Motorola bit of 208 us, and a pause is the program's
// wait (the S88 clock's, within 10 %) less what its last one or two characters still take.
TEST(ProgrammeerMOT, OneSendOnTheWire) {
  spx_test::ScopedWorkDir dir("motprog");
  fresh("SPX_TRACE=" + (dir.path() / "trace.txt").string());
  MenuWindow(2, 20, 76, 14, 3, "");
  pc::track_clear();
  Programmeer_MOT(7, 1, 5, 20);
  const std::vector<pc::TrackBurst>& b = bursts();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].bit_us, 208);
  EXPECT_EQ(b[0].f0, 1);
  EXPECT_EQ(b[0].speed, 4);  // speed code 5 is the decoder's step 4
  EXPECT_EQ(b[0].count, 19);
  auto ms = [](double v) { return static_cast<pc::Time>(v * 1e6); };
  EXPECT_GE(b[0].pause_min, ms(2.2 * 0.9 - 0.416));
  EXPECT_LE(b[0].pause_max, ms(2.2 * 1.1 - 0.208));
  EXPECT_GE(b[0].gap_min, ms((4.2 + 1.0) * 0.9 - 0.416));
  EXPECT_LE(b[0].gap_max, ms((4.2 + 1.0) * 1.1));

  // every character of the 19 sends in the locomotive frame, 38400 baud 6N1 (divisor 3, 01)
  pc::reset_for_test();  // closes the trace
  std::ifstream in(dir.path() / "trace.txt");
  int chars = 0, others = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" TX ") == std::string::npos) continue;
    if (line.find(" TX 3 01 ") != std::string::npos)
      ++chars;
    else
      ++others;
  }
  EXPECT_EQ(chars, 19 * 2 * 18);
  EXPECT_EQ(others, 0);
}

TEST(ProgrammeerMOT, StepOneAlternatesTheNewFormatsDirection) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  MotProt = 1;
  pc::track_clear();
  Programmeer_MOT(7, 0, 1, 10);
  Programmeer_MOT(7, 0, 1, 10);
  Programmeer_MOT(7, 0, 1, 10);
  const std::vector<pc::TrackBurst>& b = bursts();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].dir, -1);
  EXPECT_EQ(b[1].dir, 1);
  EXPECT_EQ(b[2].dir, -1);
  for (const pc::TrackBurst& x : b) {
    EXPECT_EQ(x.speed, pc::kTrackDirectionChange);
    EXPECT_EQ(x.count, 3);
  }
  EXPECT_EQ(int{LOC[1].dir}, -1);  // by value: the record is packed
}

TEST(ProgrammeerMOT, TheStatusLineShowsFormatAddressFunctionsAndStep) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  MotProt = 1;
  Programmeer_MOT(12, 0x15, 6, 2);
  EXPECT_EQ(win_text(12, 22, 53), "  New    Adres=12    F0t/mF4=0.2.4    decoderstap=6  ");
  EXPECT_EQ(win_attr(12, 22), 0x30);  // black on cyan
  EXPECT_STREQ(LOC[1].name, "MOT test          ");
  EXPECT_STREQ(LOC[1].type, "MN ");
  EXPECT_EQ(LOC[1].F[0] + LOC[1].F[2] + LOC[1].F[4], 3);
  EXPECT_EQ(LOC[1].F[1] + LOC[1].F[3], 0);
}

TEST(SendMOT, ARecordThatStartsWithADccSlotSendsNothing) {
  fresh();
  std::memcpy(loc.type, "N1 ", 4);
  loc.address = 3;
  comp_nmra_f4b7s28();
  ASSERT_EQ(loc.slot[0].tag, 'N');
  LOC[1] = loc;
  pc::track_clear();
  H_Wacht(200);
  EXPECT_TRUE(bursts().empty());
  EXPECT_TRUE(pc::track_packets().empty());
}

TEST(HWacht, AKeyWaitingSendsNothingAndStaysWaiting) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  Programmeer_MOT(7, 0, 0, 2);
  pc::track_close_bursts();
  pc::track_clear();
  keys({"x"});
  pc::Time t = pc::now();
  H_Wacht(50);
  EXPECT_EQ(pc::keys_waiting(), 1);
  EXPECT_LT(pc::now() - t, pc::kNsPerMs);
  EXPECT_TRUE(bursts().empty());
  EXPECT_EQ(Lees_Toets(), 'x');
  H_Wacht(0);  // no key: 0 ms sends nothing either
  EXPECT_TRUE(bursts().empty());
}

TEST(HWacht, WithoutAKeyItSendsTheDecoderUntilItsTime) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  Programmeer_MOT(7, 0, 0, 2);
  pc::track_close_bursts();
  pc::track_clear();
  H_Wacht(500);
  EXPECT_GT(sends_to(7), 10);
}

struct RijCase {
  const char* name;
  int16_t start;
  std::vector<std::string> keys;
  int16_t result;
};

void PrintTo(const RijCase& c, std::ostream* os) { *os << c.name; }

const RijCase kRijCases[] = {
    {"+ from 0 gives 2 (shown 1)", 0, {"+", "Enter"}, 2},
    {"- from 2 gives 0", 2, {"-", "Enter"}, 0},
    {"- at 0 does nothing", 0, {"-", "Enter"}, 0},
    {"+ at 15 (shown 14) does nothing", 15, {"+", "Enter"}, 15},
    {"up and down", 5, {"+", "+", "-", "Enter"}, 6},
    {"other keys change nothing", 5, {"x", "F1", "Up", "Enter"}, 5},
};

class RijWaardeKeys : public ::testing::TestWithParam<RijCase> {};

TEST_P(RijWaardeKeys, KeysStepTheValue) {
  const RijCase& c = GetParam();
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  Familie = 1;
  P_waarde = c.start;
  keys(c.keys);
  EXPECT_EQ(RijWaarde(48, 7, "Vertreksnelheid", "", "", 0), c.result);
  EXPECT_EQ(P_waarde, c.result);
  EXPECT_EQ(pc::keys_waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, RijWaardeKeys, ::testing::ValuesIn(kRijCases));

TEST(RijWaardeScreen, TheFirstFamilyShowsItsLabelAtColumn20) {
  fresh();
  MenuWindow(2, 20, 76, 14, 3, "");
  Familie = 1;
  P_waarde = 9;
  keys({"Enter"});
  RijWaarde(53, 8, "Maximumsnelheid", "h1", "h2", 0);
  EXPECT_EQ(win_text(20, 8, 15), "Maximumsnelheid");
  EXPECT_EQ(win_attr(20, 8), 0x3E);
  EXPECT_EQ(win_text(53, 8, 2), "8 ");
  EXPECT_EQ(win_attr(53, 8), 0x34);  // taken: red on cyan
  EXPECT_EQ(win_text(58, 8, 5), "     ");  // no "+ / -" in this form
}

TEST(RijWaardeScreen, TheSecondFamilyShowsHintsAndClearsThemAfter) {
  spx_test::ScopedWorkDir dir("motprog");
  spx_test::put_file("script.txt", "3000 dump asked.txt\n3100 key +\n3200 key Enter\n");
  fresh("SPX_SCRIPT=" + (dir.path() / "script.txt").string());
  ASSERT_LT(pc::now(), 3000 * pc::kNsPerMs);  // after the calibration
  MenuWindow(2, 21, 76, 14, 3, "");
  Familie = 2;
  P_waarde = 0;
  RijWaarde(60, 9, "", "    0 : hoogste vertraging", "   14 : laagste vertraging", 1);
  EXPECT_EQ(P_waarde, 2);

  // while asked (window rows are screen rows - 1, columns screen columns - 2)
  spx_test::Dump asked = spx_test::read_dump("asked.txt");
  ASSERT_TRUE(asked.ok);
  EXPECT_EQ(asked.at(62, 10, 2), "0 ");
  EXPECT_EQ(asked.at(67, 10, 5), "+ / -");
  EXPECT_EQ(asked.at(27, 20, 26), "    0 : hoogste vertraging");
  EXPECT_EQ(asked.at(27, 21, 26), "   14 : laagste vertraging");
  EXPECT_EQ(asked.at(27, 22, 42), "Enter : bevestig / neem (oude) waarde over");
  EXPECT_TRUE(asked.blink_at(62, 10));

  // after Enter: the value taken, "+ / -" and the hints gone
  EXPECT_EQ(win_text(60, 9, 12), "1           ");
  EXPECT_EQ(win_attr(60, 9), 0x34);
  for (int r = W_bottom - 5; r <= W_bottom - 3; ++r)
    EXPECT_EQ(win_text(25, r, 50), std::string(50, ' ')) << r;
}

TEST(RijWaardeScreen, TheThirdFamilyWritesItsLabelOverTheSequencesOwn) {
  fresh();
  MenuWindow(3, 19, 76, 14, 3, "");
  Familie = 3;
  gotoxy(20, 6);
  cputs("Beginsnelheid");
  P_waarde = 2;
  keys({"Enter"});
  RijWaarde(48, 6, "Beginsnelheid", "", "", 0);
  EXPECT_EQ(win_text(10, 6, 30), std::string(10, ' ') + "Beginsnelheid" + std::string(7, ' '));
  EXPECT_EQ(win_text(48, 6, 2), "1 ");
}

}  // namespace
