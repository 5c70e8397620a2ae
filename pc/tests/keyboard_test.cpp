/*
 * Checks how keys reach a program: from names and terminal escape sequences to BIOS key codes, and
 * from the queue to kbhit and getch. The script tests write a small file, pass it to
 * pc::reset_for_test as a setting, and then let virtual time run through delay, getch or
 * advance_to until its lines fall due. Cases that must end the program run in child processes,
 * where the exit code and the message are checked. The last test reads the speaker's log, which is
 * stamped with the same virtual clock.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/speaker.h"

namespace {

std::string write_script(const std::string& name, const std::string& text) {
  // the test program's own working directory, never a name shared with another run
  std::ofstream(name) << text;
  // The unnamed stream is closed at the end of its statement, so the text is on disk before the
  // name is handed on.
  return name;
}

TEST(Keyboard, KeyNamesAreBiosKeys) {
  // An ascii of 0 marks an extended key, known by its scan code alone. Key names ignore case
  // ("esc"), but single characters do not: a and A share scan code 30 and differ in ascii. The é
  // becomes its code page 437 byte, 130, with no scan code, while € has no byte there and is
  // refused.
  struct {
    const char* name;
    bool ok;
    uint8_t ascii, scan;
  } rows[] = {
      {"Enter", true, 13, 28}, {"esc", true, 27, 1},    {"Space", true, 32, 57},
      {"Backspace", true, 8, 14}, {"Tab", true, 9, 15}, {"F1", true, 0, 59},
      {"F10", true, 0, 68},    {"F11", true, 0, 133},  {"F12", true, 0, 134},
      {"S-F1", true, 0, 84},   {"S-F10", true, 0, 93}, {"Up", true, 0, 72},
      {"Down", true, 0, 80},   {"Left", true, 0, 75},  {"Right", true, 0, 77},
      {"Home", true, 0, 71},   {"End", true, 0, 79},   {"PgUp", true, 0, 73},
      {"PgDn", true, 0, 81},   {"Ins", true, 0, 82},   {"Del", true, 0, 83},
      {"a", true, 'a', 30},    {"A", true, 'A', 30},   {"+", true, '+', 13},
      {"é", true, 130, 0},     {"F13", false, 0, 0},   {"", false, 0, 0},
      {"ab", false, 0, 0},     {"€", false, 0, 0},
  };
  for (auto& r : rows) {
    pc::BiosKey k{0, 0};
    EXPECT_EQ(pc::key_by_name(r.name, &k), r.ok) << r.name;
    // The key is not looked at after a failure, so the test promises nothing about its contents
    // then.
    if (!r.ok) continue;
    EXPECT_EQ(k.ascii, r.ascii) << r.name;
    EXPECT_EQ(k.scan, r.scan) << r.name;
  }
}

// What follows an Esc from a terminal whose terminfo lacks the sequence.
TEST(Keyboard, EscapeSequencesBecomeTheirKeysAndUnknownOnesAreDroppedWhole) {
  using E = pc::Escape;
  // The same key can arrive in several spellings, as Home does with "OH", "[1~" and "[7~". A
  // modifier follows a semicolon: "[1;2P" is Shift-F1 and gives 84, the code that the name S-F1
  // gives above.
  struct {
    const char* rest;  // after the Esc
    // Incomplete asks the caller for more characters, unknown has swallowed a whole sequence that
    // is no key, and lone means that the first Esc stands for itself.
    E result;
    uint8_t scan;
  } rows[] = {
      {"Ou", E::known, 76},   {"OE", E::known, 76},   {"[E", E::known, 76},  {"[G", E::known, 76},
      {"OA", E::known, 72},   {"[B", E::known, 80},   {"[1C", E::known, 77}, {"OD", E::known, 75},
      {"OH", E::known, 71},   {"[F", E::known, 79},   {"[1~", E::known, 71}, {"[4~", E::known, 79},
      {"[7~", E::known, 71},  {"[8~", E::known, 79},  {"OP", E::known, 59},  {"OS", E::known, 62},
      {"[11~", E::known, 59}, {"[14~", E::known, 62}, {"[[A", E::known, 59}, {"[[E", E::known, 63},
      {"[2~", E::known, 82},  {"[3~", E::known, 83},  {"[5~", E::known, 73}, {"[6~", E::known, 81},
      {"[17~", E::known, 64}, {"[21~", E::known, 68}, {"[23~", E::known, 133}, {"[24~", E::known, 134},
      {"[1;2P", E::known, 84}, {"[1;2S", E::known, 87}, {"[3;5~", E::known, 147},
      // no key of the PC: dropped with all its characters
      {"[99z", E::unknown, 0}, {"[1;5A", E::unknown, 0}, {"[u", E::unknown, 0}, {"OG", E::unknown, 0},
      {"[9~", E::unknown, 0},  {"[123~", E::unknown, 0}, {"x", E::unknown, 0},  {"[[Z", E::unknown, 0},
      // more to come, or the Esc key itself before another Esc
      {"", E::incomplete, 0}, {"O", E::incomplete, 0}, {"[", E::incomplete, 0}, {"[1;", E::incomplete, 0},
      {"[[", E::incomplete, 0}, {"\x1b", E::lone, 0},
  };
  for (auto& r : rows) {
    // The decoder takes ints and a length, not a terminated string, so an empty rest is passed as
    // length 0 and must give incomplete.
    std::vector<int> rest(r.rest, r.rest + std::strlen(r.rest));
    pc::BiosKey k{0, 0};
    EXPECT_EQ(pc::decode_escape(rest.data(), static_cast<int>(rest.size()), &k), r.result) << r.rest;
    if (r.result == E::known) {
      EXPECT_EQ(k.ascii, 0) << r.rest;
      EXPECT_EQ(k.scan, r.scan) << r.rest;
    }
  }
}

TEST(Keyboard, GetchGivesZeroThenTheScanCodeOfAnExtendedKey) {
  pc::reset_for_test();
  EXPECT_EQ(kbhit(), 0);
  pc::key_push({0, 72});
  pc::key_push({'x', 45});
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 0);
  // Half of the extended key has been read; its scan code still has to come from the next getch,
  // before 'x'.
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 72);
  // An ordinary key gives its ascii alone; the scan code 45 is not returned by getch.
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(kbhit(), 0);
}

TEST(Script, KeysArriveAtTheirVirtualTimes) {
  std::string path = write_script("keys.script",
                                  "# keys for the test\n"
                                  "100 key a\n"
                                  "\n"
                                  "250.5 text h é\r\n"
                                  "300 key F1\n");
  pc::reset_for_test("SPX_SCRIPT=" + path);
  EXPECT_TRUE(pc::script_present());
  EXPECT_EQ(kbhit(), 0);
  // The clock is moved by hand because kbhit does not wait: the key due at 100 ms must be there at
  // exactly that time.
  pc::advance_to(100 * pc::kNsPerMs);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'a');
  // getch waits, in virtual time, for the next line
  EXPECT_EQ(getch(), 'h');
  // The text line is due at 250.5 ms, so the waiting getch must not return earlier, and it may
  // overshoot by less than 1.5 ms.
  EXPECT_GE(pc::now(), 250500 * pc::kNsPerUs);
  EXPECT_LT(pc::now(), 252 * pc::kNsPerMs);
  // A text line types its characters one by one, the space included; the return before the line
  // feed ends the line and is not typed.
  EXPECT_EQ(getch(), ' ');
  EXPECT_EQ(getch(), 130);
  // The F1 line is still to come, so the script is not exhausted although every key so far has
  // been read.
  EXPECT_FALSE(pc::script_exhausted());
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 59);
  EXPECT_TRUE(pc::script_exhausted());
  // The time written on the last line, not the time at which its key was read.
  EXPECT_EQ(pc::script_last_time(), 300 * pc::kNsPerMs);
}

TEST(Script, DumpOnRequestStaysInTheWorkingDirectory) {
  // Removes what an earlier run may have left, so that an old dump cannot pass the test.
  std::remove("script_dump.txt");
  std::string path = write_script("dump.script", "5 dump script_dump.txt\n");
  pc::reset_for_test("SPX_SCRIPT=" + path);
  gotoxy(3, 2);
  cputs("shown");
  // Runs past the 5 ms line after the text has been drawn, so the dump shows it.
  delay(10);
  std::ifstream in("script_dump.txt");
  std::string line1, line2;
  std::getline(in, line1);
  std::getline(in, line2);
  // Row 2 of the screen is the second line of the dump; starting in column 3 puts two blanks
  // before the word.
  EXPECT_EQ(line2.substr(0, 7), "  shown");
  std::remove("script_dump.txt");
}

TEST(ScriptDeathTest, BadLinesStopTheStartWithTheirPlace) {
  // The messages are matched as regular expressions anywhere in the error output, so a part of the
  // message is enough.
  struct {
    const char* text;
    const char* message;
  } rows[] = {
      {"10 key a\n5 key b\n", "line 2: the time is earlier than the line before"},
      {"10 jump\n", "line 1: unknown input 'jump'"},
      {"x key a\n", "line 1: 'x' is no time in milliseconds"},
      {"10 key Foo\n", "line 1: unknown key 'Foo'"},
      {"10 dump ../out.txt\n", "inside the working directory"},
      {"10 dump /tmp/out.txt\n", "inside the working directory"},
      {"10 stop now\n", "stop takes no arguments"},
      {"10\n", "a time and an input are expected"},
  };
  for (auto& r : rows) {
    std::string path = write_script("bad.script", r.text);
    // The bad script must stop the child with code 2 before the polled keyboard can give an
    // answer.
    EXPECT_EXIT(
        {
          pc::reset_for_test("SPX_SCRIPT=" + path);
          kbhit();
        },
        ::testing::ExitedWithCode(2), r.message)
        << r.text;
  }
}

TEST(ScriptDeathTest, WaitingForAKeyAfterTheScriptEnds) {
  std::string path = write_script("short.script", "20 key a\n");
  // The first getch takes the key at 20 ms. The second can never be satisfied, so it must end the
  // program instead of waiting for ever, and report the time as 0.020 s.
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_SCRIPT=" + path);
        getch();
        getch();
      },
      ::testing::ExitedWithCode(pc::kNoInputExit), "waits for a key at 0.020 s.*the script is exhausted");
  // without a script and without a terminal nothing can ever come
  EXPECT_EXIT(
      {
        pc::reset_for_test();
        getch();
      },
      ::testing::ExitedWithCode(pc::kNoInputExit), "no terminal and no script");
  // a loop that only polls ends 60 s after the last input
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_SCRIPT=" + path);
        for (;;) {
          // Each turn passes one second, so the limit, 60 s after the input at 0.020 s, is noticed
          // at 60 or 61 s; the pattern allows both.
          if (kbhit()) getch();
          delay(1000);
        }
      },
      ::testing::ExitedWithCode(pc::kNoInputExit), "polls for a key at 6[01]");
}

TEST(ScriptDeathTest, StopEndsTheProgramCleanly) {
  std::string path = write_script("stop.script", "0 key a\n40 stop\n");
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_SCRIPT=" + path);
        for (;;) {
          while (kbhit()) getch();
          // The loop has no exit of its own. The delay moves the clock to 40 ms, where the stop
          // line ends the program with code 0.
          delay(5);
        }
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Script, OtherDevicesAddVerbs) {
  // Static, so the lambdas below can use it without capturing and it outlives the test if the verb
  // stays registered.
  static std::string seen;
  // The first function checks the argument and returns an empty string to accept it or else what
  // was expected; the second carries it out. The verb is added before the script that uses it is
  // loaded.
  pc::script_add_verb({"lamp",
                       [](const std::string& a) { return a == "on" || a == "off" ? std::string() : "on or off"; },
                       [](const std::string& a) { seen += a + ";"; }});
  std::string path = write_script("verbs.script", "1 lamp on\n2 lamp off\n");
  pc::reset_for_test("SPX_SCRIPT=" + path);
  seen.clear();
  // Passes both lines, at 1 and 2 ms, so their order shows in the collected text.
  delay(5);
  EXPECT_EQ(seen, "on;off;");
}

TEST(Speaker, LogsChangesWithTheirTimes) {
  pc::reset_for_test();
  sound(2000);
  pc::Time on = pc::now();
  // The same tone again is no change and must add no entry, and the same goes for the second
  // nosound below. That leaves three entries: 2000, 0 and 510 Hz.
  sound(2000);
  delay(500);
  nosound();
  pc::Time off = pc::now();
  nosound();
  sound(510);
  const auto& log = pc::speaker_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].hz, 2000u);
  EXPECT_EQ(log[0].t, on);
  // Silence is logged as a frequency of 0.
  EXPECT_EQ(log[1].hz, 0u);
  EXPECT_EQ(log[1].t, off);
  EXPECT_GE(off - on, 500 * pc::kNsPerMs);
  EXPECT_EQ(log[2].hz, 510u);
  EXPECT_EQ(pc::speaker_hz(), 510u);
}

}  // namespace
