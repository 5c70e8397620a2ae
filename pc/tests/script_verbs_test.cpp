/*
 * Runs scripts and the stop setting in virtual time. A test writes its script to a temporary file,
 * names it in SPX_SCRIPT, moves the clock with run_until_ms and looks at the contacts and the
 * short circuit. Bad input must end the process with status 2, so those cases run as death tests,
 * where a child process takes the exit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pc/lpt.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// mkstemp creates the file and so reserves the name; the stream then opens it again by path. The
// caller removes it.
std::string script_file(const std::string& text) {
  char tmpl[] = "/tmp/spx-script-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  std::ofstream(tmpl) << text;
  return tmpl;
}

// Moving the clock comes first; the entry then lets whatever is due by that time happen.
void run_until_ms(int ms) {
  pc::advance_to(static_cast<pc::Time>(ms) * pc::kNsPerMs);
  pc::entry();
}

TEST(ScriptVerbs, ContactsAndShortCircuitsAtTheirTimes) {
  std::string path = script_file(
      "10 s88 1.07 on\n"
      "20 s88 2.16 on\n"
      "30 short on\n"
      "40 s88 1.07 off\n"
      "50 short off\n");
  pc::reset_for_test("SPX_SCRIPT=" + path + ";SPX_S88_MODULES=2");
  run_until_ms(5);
  EXPECT_FALSE(pc::s88_contact(1, 7));
  run_until_ms(10);
  EXPECT_TRUE(pc::s88_contact(1, 7));
  EXPECT_FALSE(pc::s88_contact(1, 6));
  run_until_ms(20);
  EXPECT_TRUE(pc::s88_contact(2, 16));
  EXPECT_EQ(pc::machine()->short_circuit, 0);
  run_until_ms(30);
  EXPECT_EQ(pc::machine()->short_circuit, 1);
  run_until_ms(40);
  EXPECT_FALSE(pc::s88_contact(1, 7));
  run_until_ms(50);
  EXPECT_EQ(pc::machine()->short_circuit, 0);
  std::remove(path.c_str());
}

TEST(ScriptVerbs, BadLinesStopTheStartAndNameThemselves) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // The contact takes two digits, so 1.7 is refused where 1.07 is accepted, and 17 is past the 16
  // contacts of a module.
  const Case cases[] = {
      {"10 s88 1.7 on\n", "no S88 contact"},
      {"10 s88 1.17 on\n", "no S88 contact"},
      {"10 s88 x.07 on\n", "no S88 contact"},
      {"10 s88 1.07 maybe\n", "on or off"},
      {"10 s88 1.07\n", "two words"},
      {"10 short\n", "short on|off"},
      {"10 short on now\n", "short on|off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path = script_file(c.line);
    EXPECT_EXIT(
        {
          pc::reset_for_test("SPX_SCRIPT=" + path);
          pc::entry();
        },
        ::testing::ExitedWithCode(2), c.reason);
    std::remove(path.c_str());
  }
}

TEST(ScriptVerbs, AContactTheLayoutLacksStopsTheStartWithItsLine) {
  // The valid first line puts the bad one second, so the line number in the message is tested too.
  std::string path = script_file("0 short off\n10 s88 3.01 on\n");
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_SCRIPT=" + path + ";SPX_S88_MODULES=2");
        pc::entry();
      },
      ::testing::ExitedWithCode(2),
      "SPX_SCRIPT .*, line 2: no such contact: the layout has 2 S88 modules");
  std::remove(path.c_str());
}

TEST(ScriptVerbs, StopAfterEndsTheRunCleanlyAtItsVirtualTime) {
  // Running past 1500 ms would end with 7 and fail the status check.
  EXPECT_EXIT(
      {
        pc::reset_for_test("SPX_STOP_AFTER=1.5");
        run_until_ms(1499);
        std::fprintf(stderr, "still running\n");
        run_until_ms(1500);
        std::fprintf(stderr, "not stopped\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "still running");
}

TEST(ScriptVerbs, StopAfterRefusesWhatIsNoNumberOfSeconds) {
  // 1e30 seconds would be 1e39 ns, far more than 64 bits hold.
  for (const char* v : {"0", "-1", "nan", "inf", "1e30"}) {
    SCOPED_TRACE(v);
    EXPECT_EXIT(pc::reset_for_test(std::string("SPX_STOP_AFTER=") + v),
                ::testing::ExitedWithCode(2), "a number of seconds above 0");
  }
}

}  // namespace
