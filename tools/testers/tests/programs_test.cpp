// The programmers run for real (bin/spx-ldw1 .. spx-mfx), read from what they leave: the
// bursts on the track log, the settings files, the change record and the screen. Scripts
// space their keys about a second apart: a stream sends a whole call before it looks at the
// keyboard, and a key already waiting skips a stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testers/tests/run_programmer.h"
#include "tools/testers/tests/txst_fixture.h"

namespace {

using txst_test::Event;
using txst_test::kDelayC;
using txst_test::Programmer;

std::string ldw(int address, const std::string& base) {
  return "MN  " + std::to_string(address) + " " + std::to_string(kDelayC) + " " + base;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

// ---- first family ----

TEST(FirstFamily, EntersOnTheMainTrackInTheToneThenResetsAndLeavesTheBoosterOff) {
  Programmer p;
  p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
  ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key F2\n"), 0) << p.log();
  std::vector<std::string> b = p.bursts();
  ASSERT_EQ(b.size(), 4u) << joined(b);
  EXPECT_EQ(b[0], "main 78 old f0=0 f1-4=---- change x49");  // entering, in the 1000 Hz tone
  // then the new format: the entry's 11 sends and the menu's calls of 11 until the key
  EXPECT_EQ(b[1].substr(0, 30), "main 78 new f0=0 f1-4=0000 0 x");
  int menu = std::stoi(b[1].substr(30));
  EXPECT_TRUE(menu >= 22 && menu % 11 == 0) << menu;
  EXPECT_EQ(b[2], "main 78 new f0=0 f1-4=0100 0 x47");  // reset: 21 + 26 sends with F2
  EXPECT_EQ(b[3], "main 78 new f0=0 f1-4=0000 0 x26");  // leaving

  // booster and tone around them
  std::vector<std::string> order;
  for (const Event& e : p.events()) {
    if (e.kind == "booster") order.push_back("booster " + e.power);
    if (e.kind == "speaker") order.push_back("speaker " + std::to_string(e.hz));
    if (e.kind == "burst") order.push_back("burst " + e.address);
  }
  // the port opens with the booster off: it is first powered for the entry
  const std::vector<std::string> expected_order = {
      "booster main", "speaker 1000", "burst 78", "speaker 0",
      "burst 78",     "burst 78",     "burst 78", "booster off"};
  EXPECT_EQ(order, expected_order);
}

TEST(FirstFamily, EscAtTheMenuWritesTheSettingsFile) {
  Programmer p;
  p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
  ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key Esc\n"), 0) << p.log();
  std::string ones;
  for (int i = 0; i < 21; ++i) ones += "1 ";
  EXPECT_EQ(p.read("BR01.TA1"), "0 " + ones);
  EXPECT_FALSE(p.exists("chd-locs.tmp"));
  EXPECT_EQ(p.events().back().kind, "booster");
  EXPECT_EQ(p.events().back().power, "off");
}

TEST(FirstFamily, TheSettingsFileNameIsKeptInTheWorkingDirectory) {
  struct {
    const char* base;
    const char* file;
  } const cases[] = {{"BR/01", "BR-01.TA1"}, {"*", "-.TA1"}, {"", ".TA1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, c.base));
    ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key Esc\n"), 0) << p.log();
    EXPECT_EQ(p.read(c.file).substr(0, 4), "0 1 ");
  }
}

// The address step: Enter at the menu, the field's text replaced by typed, then Esc at the
// first function output.
std::string address_script(const std::string& typed) {
  return "1000 key Enter\n6000 key Enter\n7000 key Backspace\n7100 key Backspace\n"
         "7200 text " + typed + "\n8000 key Enter\n10000 key Esc\n";
}

TEST(FirstFamily, ANewAddressIsReportedToTheMainProgram) {
  struct {
    const char* typed;
    const char* chd;  // nullptr: no change record
  } const cases[] = {{"7", "+ 5 MN 7 X "}, {"5", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
    ASSERT_EQ(p.run("spx-ldw1", address_script(c.typed)), 0) << p.log();
    if (c.chd) {
      EXPECT_EQ(p.read("chd-locs.tmp"), c.chd);
    } else {
      EXPECT_FALSE(p.exists("chd-locs.tmp"));
    }
    EXPECT_EQ(p.read("BR01.TA1").substr(0, 2), std::string(c.typed) + " ");
  }
}

TEST(FirstFamily, AnAddressOutsideOneToEightyIsAskedAgain) {
  for (const char* bad : {"0", "81", "99999"}) {
    SCOPED_TRACE(bad);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
    std::string script = "1000 key Enter\n6000 key Enter\n7000 key Backspace\n7200 text " +
                         std::string(bad) + "\n7600 key Enter\n8500 dump bad.txt\n" +
                         "9000 key Backspace\n9100 key Backspace\n9200 key Backspace\n"
                         "9300 key Backspace\n9400 key Backspace\n9500 text 9\n10000 key Enter\n"
                         "12000 key Esc\n";
    ASSERT_EQ(p.run("spx-ldw1", script), 0) << p.log();
    spx_test::Dump d = p.dump("bad.txt");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(12, 5, 7), " error ") << d.all();  // window (10, 4)
    EXPECT_EQ(p.read("chd-locs.tmp"), "+ 5 MN 9 X ");
  }
  // Esc in the field is no address either
  Programmer p;
  p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
  ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key Enter\n7000 key Esc\n8000 dump esc.txt\n"
                              "9000 key Enter\n11000 key Esc\n"),
            0)
      << p.log();
  EXPECT_EQ(p.dump("esc.txt").at(12, 5, 7), " error ");
  EXPECT_FALSE(p.exists("chd-locs.tmp"));  // the prefilled 5 taken at last
}

}  // namespace

namespace {

// The bursts with F0 on: the confirmations.
std::vector<std::string> confirmations(const Programmer& p) {
  std::vector<std::string> out;
  for (const std::string& b : p.bursts())
    if (b.find(" f0=1 ") != std::string::npos) out.push_back(b);
  return out;
}

const Event& last_burst(const Programmer& p) {
  static const Event none;
  for (auto it = p.events().rbegin(); it != p.events().rend(); ++it)
    if (it->kind == "burst") return *it;
  return none;
}

TEST(FirstFamily, TheCurvesDirectionAnsweredWithEnterTakesTheStoredAnswer) {
  // curve 1 stored N: Enter sends the curve with F2 (F3 and F2 at the PWM question); J: F3 only
  for (const char* stored : {"2", "1"}) {
    SCOPED_TRACE(stored);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
    std::string ta1 = "5 ";
    for (int i = 1; i < 22; ++i) ta1 += i == 10 ? std::string(stored) + " " : "2 ";
    p.write("BR01.TA1", ta1);
    ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key F3\n8000 key Enter\n10000 key x\n"
                                "12000 key Enter\n14000 key Enter\n16000 key Esc\n"),
              0)
        << p.log();
    std::vector<std::string> b = p.bursts();
    // the direction question at step 6 with F3, then the PWM question at the stored L
    std::string question = "main 78 new f0=0 f1-4=0010 5 x";
    std::string pwm = std::string("main 78 new f0=0 f1-4=") + (stored[0] == '2' ? "0110" : "0010") +
                      " 1 x";
    size_t i = 0;
    while (i < b.size() && b[i].rfind(question, 0) != 0) ++i;
    ASSERT_LT(i + 1, b.size()) << joined(b);
    EXPECT_EQ(b[i + 1].substr(0, pwm.size()), pwm) << joined(b);
    EXPECT_EQ(p.read("BR01.TA1").substr(0, 22), "5 2 2 2 2 2 2 2 2 2 " + std::string(stored) + " ");
  }
}

TEST(FirstFamily, AStoredKeyIsTakenWithEnterOnlyWhenItIsAnAnswer) {
  struct {
    const char* stored;   // X4's function key in the settings file
    const char* f14;      // F1..F4 at the direction question, "" when Enter was refused
  } const cases[] = {{"-60", "0100"}, {"-62", "0001"}, {"7", ""}, {"1", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
    p.write("BR01.TA1", "5 " + std::string(c.stored) + " ");
    bool refused = c.f14[0] == 0;
    // taken: the direction, the dimming, then Esc at X5's key; refused: Esc at X4's again
    std::string rest = refused ? "11000 key Esc\n" : "11000 key 1\n12500 key Enter\n14000 key Esc\n";
    ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n6000 key Enter\n7000 key Enter\n9000 key Enter\n"
                                "10500 dump x4.txt\n" + rest),
              0)
        << p.log();
    spx_test::Dump d = p.dump("x4.txt");
    ASSERT_TRUE(d.ok);
    // window (10, 6) is screen (12, 7)
    EXPECT_EQ(d.at(12, 7, 7), refused ? " error " : "       ") << d.all();
    std::string direction = std::string("main 5 new f0=0 f1-4=") + c.f14 + " 0 x";
    bool found = false;
    for (const std::string& b : p.bursts()) found = found || b.rfind(direction, 0) == 0;
    EXPECT_EQ(found, !refused) << joined(p.bursts());
  }
}

TEST(FirstFamily, AFileThatCannotBeCreatedIsNamedOnTheScreen) {
  struct {
    const char* blocked;  // a directory of that name stands in the way
    const char* typed;
    const char* message;
  } const cases[] = {{"BR01.TA1", "5", " Kan 'BR01.TA1' niet aanmaken "},
                     {"chd-locs.tmp", "7", " Kan 'chd-locs.tmp' niet aanmaken "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    Programmer p;
    p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
    std::filesystem::create_directory(p.dir() / c.blocked);
    ASSERT_EQ(p.run("spx-ldw1", address_script(c.typed)), 0) << p.log();
    spx_test::Dump d = p.dump("end.txt");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(25, 22, std::string(c.message).size()), c.message) << d.all();
    EXPECT_TRUE(std::filesystem::is_directory(p.dir() / c.blocked));
  }
}

// ---- second and third family ----

TEST(SecondFamily, ThirteenConfirmationsOnTheProgrammingTrackThenTheWayOut) {
  Programmer p;
  p.write("SPX-LDW2.tmp", ldw(5, "BR01"));
  std::string script = "1000 key Enter\n6000 key Backspace\n6100 key 7\n6500 key Enter\n";
  for (int i = 0, t = 9000; i < 12; ++i, t += 2500) script += std::to_string(t) + " key Enter\n";
  ASSERT_EQ(p.run("spx-ldw2", script), 0) << p.log();

  // the address at step 0, then each step at its value (shown value = decoder step)
  std::vector<std::string> expected;
  for (const char* step : {"0", "0", "1", "1", "7", "7", "1", "5", "9", "1", "5", "11", "7"})
    expected.push_back(std::string("prog 7 new f0=1 f1-4=0000 ") + step + " x6");
  EXPECT_EQ(confirmations(p), expected) << joined(p.bursts());
  // then 11 + 26 sends at step 0, and the booster off
  EXPECT_EQ(last_burst(p).brief(), "prog 7 new f0=0 f1-4=0000 0 x37");
  EXPECT_EQ(p.events().back().kind, "booster");
  EXPECT_EQ(p.events().back().power, "off");
  EXPECT_EQ(p.read("BR01.TA2"), "7 1 2 2 8 8 2 6 10 2 6 12 8 ");
  EXPECT_EQ(p.read("chd-locs.tmp"), "+ 5 MN 7 X ");
}

TEST(ThirdFamily, TheStoredValuesAreShownAndStartTheEntries) {
  Programmer p;
  p.write("SPX-LDW3.tmp", ldw(5, "BR01"));
  p.write("BR01.TA3", "12 1 9 9 ");
  ASSERT_EQ(p.run("spx-ldw3", "1000 key Enter\n5500 dump address.txt\n6000 key Backspace\n"
                              "6050 key Backspace\n6100 key 7\n6500 key Enter\n"
                              "9000 key -\n10000 key Enter\n12500 key Enter\n15000 key Enter\n"),
            0)
      << p.log();
  spx_test::Dump d = p.dump("address.txt");
  ASSERT_TRUE(d.ok);
  // window (48, 5..8) is screen (50, 7..10): the address and the values as shown
  EXPECT_EQ(d.at(50, 7, 2), "12") << d.all();
  EXPECT_EQ(d.at(50, 8, 2), "0 ");
  EXPECT_EQ(d.at(50, 9, 2), "8 ");
  EXPECT_EQ(d.at(50, 10, 2), "8 ");
  // the entries start at 0, 9, 9 (a stored 1 is 0): the confirmations after the address's
  std::vector<std::string> expected = {"main 7 new f0=1 f1-4=0000 0 x11",
                                       "main 7 new f0=1 f1-4=0000 0 x11",
                                       "main 7 new f0=1 f1-4=0000 8 x11",
                                       "main 7 new f0=1 f1-4=0000 8 x11"};
  EXPECT_EQ(confirmations(p), expected) << joined(p.bursts());
  EXPECT_EQ(last_burst(p).brief(), "main 7 new f0=0 f1-4=0000 0 x14");  // 11 + 3
  EXPECT_EQ(p.read("BR01.TA3"), "7 1 9 9 ");  // the start speed 0 written as 1
}

// ---- mfx ----

std::string mfx_script(const std::string& cv, const std::string& value) {
  // the field of CV 1 and 75 starts with the database's address: two Backspaces clear it
  return "1000 key Enter\n6000 key Space\n8000 text " + cv + "\n8200 key Enter\n11000 key Enter\n"
         "13500 key Backspace\n13550 key Backspace\n13600 text " + value + "\n13800 key Enter\n"
         "17000 key Enter\n19500 key Esc\n";
}

TEST(Mfx, EachCvAndValueIsAnAddressWithDirectionChangesOnTheProgrammingTrack) {
  Programmer p;
  p.write("SPX-MFX.tmp", "5 9 " + std::to_string(kDelayC) + " \n");
  ASSERT_EQ(p.run("spx-mfx", mfx_script("75", "12")), 0) << p.log();
  std::vector<const Event*> b;
  for (const Event& e : p.events())
    if (e.kind == "burst") b.push_back(&e);
  // the entry burst goes out before the calibration, without its pauses
  ASSERT_EQ(b.size(), 9u) << joined(p.bursts());
  EXPECT_NE(b[0]->f.count("violation"), 0u);
  EXPECT_EQ(b[0]->power, "prog");
  struct {
    const char* address;
    const char* speed;
  } const expected[] = {{"80", "change"}, {"80", "0"}, {"75", "0"},  {"75", "change"},
                        {"75", "0"},      {"12", "0"}, {"12", "change"}, {"12", "0"}};
  for (size_t i = 0; i < 8; ++i) {
    const Event& e = *b[i + 1];
    SCOPED_TRACE(e.brief());
    EXPECT_EQ(e.power, "prog");
    EXPECT_EQ(e.address, expected[i].address);
    EXPECT_EQ(e.f.at("format"), "old");
    EXPECT_EQ(e.f.at("f0"), "0");
    EXPECT_EQ(e.f.at("speed"), expected[i].speed);
    if (std::string(expected[i].speed) == "change") {
      EXPECT_EQ(e.count() % 39, 0);  // whole calls of 39 until the key
    } else if (i == 2 || i == 5) {
      EXPECT_EQ(e.count(), 79);  // exactly 79 before the stream
    } else {
      EXPECT_GE(e.count(), 79);  // 79 after it, and the field's sends while the user types
    }
  }
  EXPECT_EQ(p.events().back().kind, "booster");
  EXPECT_EQ(p.events().back().power, "off");
}

TEST(Mfx, TheChangeRecordCarriesTheSecondAddressOnlyWhenCv75WasProgrammed) {
  struct {
    const char* cv;
    const char* value;
    const char* chd;
  } const cases[] = {{"75", "12", "+ 5 MX 5 X 12 MX "}, {"1", "7", "+ 5 MX 7 X "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cv);
    Programmer p;
    p.write("SPX-MFX.tmp", "5 9 " + std::to_string(kDelayC) + " \n");
    ASSERT_EQ(p.run("spx-mfx", mfx_script(c.cv, c.value)), 0) << p.log();
    EXPECT_EQ(p.read("chd-locs.tmp"), c.chd);
  }
}

TEST(Mfx, ACvOutsideOneTo255IsAskedAgain) {
  Programmer p;
  p.write("SPX-MFX.tmp", "5 9 " + std::to_string(kDelayC) + " \n");
  ASSERT_EQ(p.run("spx-mfx", "1000 key Enter\n6000 key Space\n8000 text 256\n8200 key Enter\n"
                             "9000 dump again.txt\n9500 key Esc\n"),
            0)
      << p.log();
  spx_test::Dump d = p.dump("again.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.at(32, 4, 7), " error ") << d.all();  // window (30, 2)
  for (const std::string& b : p.bursts()) EXPECT_EQ(b.find(" 256 "), std::string::npos) << b;
  EXPECT_FALSE(p.exists("chd-locs.tmp"));
}

TEST(Programmers, AnyKeyButEnterAtTheWarningSendsAndWritesNothing) {
  struct {
    const char* program;
    const char* file;
    std::string text;
  } const cases[] = {{"spx-ldw1", "SPX-LDW1.tmp", ldw(5, "BR01")},
                     {"spx-ldw2", "SPX-LDW2.tmp", ldw(5, "BR01")},
                     {"spx-ldw3", "SPX-LDW3.tmp", ldw(5, "BR01")},
                     {"spx-mfx", "SPX-MFX.tmp", "5 9 201 \n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Programmer p;
    p.write(c.file, c.text);
    ASSERT_EQ(p.run(c.program, "1000 key Esc\n"), 0) << p.log();
    // no burst, and the booster was never switched on
    EXPECT_TRUE(p.events().empty()) << p.read("track.log");
    for (const char* f : {"BR01.TA1", "BR01.TA2", "BR01.TA3", "chd-locs.tmp"})
      EXPECT_FALSE(p.exists(f)) << f;
  }
}

// A stop while the programmer sends (the script's stop, as any way out) switches the booster
// off only once the character on the line has gone out: the program's end cuts no packet.
TEST(Programmers, TheEndLetsTheLastCharacterLeaveBeforeTheBoosterGoesOff) {
  Programmer p;
  p.write("SPX-LDW1.tmp", ldw(5, "BR01"));
  ASSERT_EQ(p.run("spx-ldw1", "1000 key Enter\n4000 stop\n", {{"SPX_TRACE", "trace.txt"}}), 0)
      << p.log();
  // "<us> COM1 TX <divisor> <lcr> <byte>" from its start bit; "<us> COM1 MCR <value>"
  std::istringstream in(p.read("trace.txt"));
  double sent_until = 0;
  long off_at = -1;
  std::string last_mcr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    long us = 0;
    std::string com, what;
    w >> us >> com >> what;
    if (com != "COM1") continue;
    if (what == "TX") {
      int divisor = 0;
      std::string lcr_hex;
      w >> divisor >> lcr_hex;
      int lcr = std::stoi(lcr_hex, nullptr, 16);
      int bits = 1 + 5 + (lcr & 3) + ((lcr & 8) ? 1 : 0) + ((lcr & 4) ? 2 : 1);
      sent_until = static_cast<double>(us) + bits * divisor * 1e6 / 115200;
    } else if (what == "MCR") {
      w >> last_mcr;
      if (last_mcr == "08") off_at = us;
    }
  }
  EXPECT_GT(sent_until, 4e6);  // it was sending when the stop came
  EXPECT_EQ(last_mcr, "08");
  EXPECT_GE(off_at + 1, sent_until);
  ASSERT_FALSE(p.bursts().empty());
  EXPECT_EQ(p.events().back().kind, "booster");
  EXPECT_EQ(p.events().back().power, "off");
}

}  // namespace
