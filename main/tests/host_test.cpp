// The host protocols: detection, P50 and P50X (text and binary), the event queues and the
// host program's recognition, driven through the virtual UART as a host would drive them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "main/config.h"
#include "main/interr.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/spx80g.h"
#include "main/tests/host_fixture.h"
#include "main/tests/program_state.h"
#include "main/tests/run_program.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/track.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxs881.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adds no terminator: a P50X text command needs its "\r" written in the string.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A P50X text answer ends in a carriage return and the prompt "]", so reply("") is the two bytes
// 0Dh 5Dh.
Bytes reply(const std::string& s) {
  Bytes b = text(s);
  b.push_back(0x0D);
  b.push_back(']');
  return b;
}

// A main program brought up as far as the host needs it: defaults, empty tables, booster on
// COM1 (track off), host port open on COM2 at 9600 8N2, a working directory of its own.
class Host : public ::testing::Test {
 protected:
  // The order matters. The directory comes first, so that a test.dbf the program saves lands in
  // the test's own directory; the machine is reset before the booster and host ports are opened on
  // it; the recorder goes in last, behind the opened port, so that it holds only what the test
  // itself provokes. Table tests call this again for each case, so it has to rebuild the state
  // from whatever the previous case left.
  void SetUp() override {
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    pc::reset_for_test();
    Reset_Host_State();
    init_Booster_COM(1);
    baud_Booster_COM("N ");
    B_offline();  // as after start-up: main track, booster off
    // Divisor 12 gives 115200 / 12 = 9600 baud, and line control 7 is 8 data bits, no parity, 2
    // stop bits.
    init_Interr(2, 12, 7);
    rec_ = &spx_test::record_com(2);
  }
  // The port is closed while the machine is still as the test left it, then the process goes back
  // to home_, so that it no longer stands in dir_ when that member is destroyed.
  void TearDown() override {
    Cleanup_Interr();
    ASSERT_EQ(chdir(home_.c_str()), 0);
  }

  // Sends the bytes and runs the host poll as the main loop does until they are all taken;
  // returns the non-zero results, a changed locomotive refreshed as the main loop would.
  std::vector<int16_t> serve(const Bytes& in) {
    spx_test::host_send(2, in);
    std::vector<int16_t> results;
    pc::Uart* u = pc::com_uart(2);
    // The guard ends the loop if the poll never takes its input; the test then fails on its
    // expectations instead of hanging.
    for (int guard = 0; guard < 100000; ++guard) {
      int16_t r = C_interface();
      if (r != 0) {
        results.push_back(r);
        // A positive result other than HOST_END is the number of a locomotive record. The 0 marks
        // the change as the host's own; tests that imitate the keyboard pass 1, which queues an
        // event for the host.
        if (r > 0 && r != HOST_END) Update_LocEvent(r, 0);
      }
      // A character can be in three places: still on the line, in the UART's receive register, or
      // in the program's ring between output_index and input_index. Stopping before all three are
      // empty would leave bytes for the next serve() call.
      if (pc::uart_rx_pending(*u) == 0 && input_index == output_index && !(u->lsr & pc::LSR_DR))
        break;
      // The result is not used: the call lets virtual time go on, so that characters still on the
      // line can arrive.
      biosclock();
    }
    delay(30);  // the replies leave
    return results;
  }
  // Gives what was sent since the previous call, so a test discards the answers of its preparation
  // by calling this and ignoring the result.
  Bytes replies() { return rec_->take(); }

  // Records run from 1 to loc_Max, which leaves 0 free to mean that no record has this address.
  static int16_t loc_of(int16_t address) {
    for (int i = 1; i <= loc_Max; ++i)
      if (LOC[i].address == address) return static_cast<int16_t>(i);
    return 0;
  }
  static int16_t wis_of(int16_t address) {
    for (int i = 1; i <= wis_Max; ++i)
      if (WIS[i].address == address) return static_cast<int16_t>(i);
    return 0;
  }
  // A locomotive record as the database would give it.
  static int16_t add_loc(int16_t address, const char* type) {
    // Takes the next record without looking at the table's size: the caller has to stop in time,
    // as the full-table test does at LOC_SIZE - 1.
    int16_t n = ++loc_Max;
    Loc_Record& l = LOC[n];
    std::memset(&l, 0, sizeof l);
    l.index = n;
    l.display = n;
    l.address = address;
    std::snprintf(l.name, sizeof l.name, "%-18s", "test");
    // Copies three characters without a terminator, which the memset has already supplied. The
    // type must therefore be padded to three, as in "N1 ".
    std::memcpy(l.type, type, 3);
    std::memcpy(l.second_type, "   ", 4);
    l.dir = l.dir_wanted = 1;
    l.active = 1;
    // host_speed is kept one above the speed the host knows (speed 29 gives 30 in the XEvtLok
    // test), so 1 agrees with the cleared speed 0 and the new record has no speed change to
    // report.
    l.host_speed = 1;
    return n;
  }
  // Identifies the host as a P50X-only host.
  void p50x_host() {
    // A text command that leaves IB_prot at 3. Its answer is thrown away, so that the next
    // replies() holds only what the test asked for.
    serve(text("ZzA1\r"));
    replies();
    ASSERT_EQ(IB_prot, 3);
  }

  // Set when the fixture object is built, before SetUp() first changes directory; later SetUp()
  // calls in a table test leave it alone.
  std::string home_ = std::filesystem::current_path().string();
  spx_test::WorkDir dir_;
  spx_test::RecordingBackend* rec_ = nullptr;
};

// ---- detection ----

struct DetectCase {
  const char* what;
  Bytes in;
  Bytes out;
  // 0 is no protocol yet, 1 P50 alone, 2 P50 and P50X mixed, 3 P50X alone.
  int16_t prot;
  // 1 once the host is identified; while it is 0, bytes that identify nothing are dropped.
  int16_t ibchar;
};

TEST_F(Host, TheFirstBytesSelectTheProtocol) {
  const DetectCase cases[] = {
      {"C4h answers 00h", {0xC4}, {0x00}, 2, 1},
      {"Z: P50X only", text("ZzA1\r"), reply("P50X only mode (P50 is disabled)"), 3, 1},
      {"x then ZzA1", text("xZzA1\r"), reply("P50X only mode (P50 is disabled)"), 3, 1},
      {"X then V", text("XV\r"), reply(""), 2, 1},
      {"x then mixed mode", text("xZzA0\r"), reply("Mixed P50/P50X mode"), 2, 1},
      {"a P50 speed byte first is dropped", {0x0A, 0x05}, {}, 0, 0},
      {"a bare carriage return after C4h", {0xC4, 0x0D}, {0x00, 0x00, 0x00}, 2, 1},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Detection depends on what came before, so each case needs a port and tables of its own. The
    // framework has already called SetUp() once before the test body. The TearDown() at the end of
    // each round closes this round's port, and the SetUp() after the loop opens one more for the
    // framework's own closing TearDown(). The other table tests work the same way.
    SetUp();
    serve(c.in);
    EXPECT_EQ(replies(), c.out);
    EXPECT_EQ(IB_prot, c.prot);
    EXPECT_EQ(IBchar, c.ibchar);
    EXPECT_EQ(InitKopl, 1);  // the loop serves the host only until a key or a power-on
    TearDown();
  }
  SetUp();
}

TEST_F(Host, ABreakWithTheTrackOffSelectsP50At2400Baud) {
  spx_test::host_error(2, 0x00, pc::LSR_BI | pc::LSR_FE);
  serve({});
  EXPECT_EQ(IB_prot, 1);
  EXPECT_EQ(IBchar, 0);  // not identified: bytes are still dropped until a known one
  // 115200 / 48 = 2400 baud.
  EXPECT_EQ(pc::com_uart(2)->divisor, 48);
  EXPECT_EQ(br_Detected, 1);
  // screen_row() gives a string counted from 0, while screen_attr() counts columns from 1: offset
  // 32 here and column 33 below are the same cell.
  EXPECT_EQ(pc::screen_row(25).substr(32, 12), "Break Detect");
  EXPECT_EQ(pc::screen_attr(33, 25), 0x4E);  // yellow on red: the track is off
  // From an identified P50 host this would be speed 10 for locomotive 5 and would create its
  // record.
  serve({0x0A, 0x05});
  EXPECT_EQ(loc_of(5), 0);
  EXPECT_TRUE(replies().empty());
}

TEST_F(Host, Px0SelectsP50AtTheCurrentRate) {
  serve(text("xPX0\r"));
  EXPECT_EQ(replies(), reply("P50X is disabled! (re-enable by reset only)"));
  EXPECT_EQ(IB_prot, 1);
  // Unlike a break, the text command leaves the port at 9600 baud.
  EXPECT_EQ(pc::com_uart(2)->divisor, 12);
  serve({10, 5});  // now a P50 command
  // P50 speed 10 is stored as step 11, and speed 3 as step 4: a running speed is kept one higher
  // than the host's number.
  EXPECT_EQ(int(LOC[loc_of(5)].speed), 11);
}

TEST_F(Host, ALineErrorThatIsNoBreakEndsTheProgramExceptWithITrain) {
  p50x_host();
  // Puts the track on without a P50X power-on, as a key would, so PwrOn stays unset. Other tests
  // use the same call for this.
  RestoreScreen(1, 0, 1, 25);
  // The statement runs in a child process, so its exit leaves this process untouched: the track is
  // still on and the host still identified for the iTrain half below.
  EXPECT_EXIT(
      {
        spx_test::host_error(2, 0x55, pc::LSR_FE);
        serve({});
      },
      ::testing::ExitedWithCode(1), "");
  Best_Type = 3;
  spx_test::host_error(2, 0x55, pc::LSR_FE);
  serve({});
  EXPECT_FALSE(ONLINE());  // iTrain: the track goes off instead
  spx_test::host_error(2, 0x55, pc::LSR_FE);
  serve({});  // and with the track off nothing happens
  EXPECT_EQ(IB_prot, 3);
}

// ---- host programs ----

TEST_F(Host, TheFirstDistinctiveCommandNamesTheHostProgram) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
    int16_t type;
  };
  const Case cases[] = {
      {"Koploper switches the track on", {0xA7}, {0x00}, 1},
      {"Railroad & Co.", {0x9C, 0x00}, {0x00}, 2},
      {"iTrain asks the version", {0xA0}, {0x03, 0x08, 0x00, 0x00, 0x00}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // C4h identifies a P50X host but is sent by no program in particular, so Best_Type is still
    // open for the command under test.
    serve({0xC4});
    replies();
    serve(c.in);
    EXPECT_EQ(replies(), c.out);
    EXPECT_EQ(Best_Type, c.type);
    // The distinctive commands of all three programs follow, and none may replace the type already
    // found.
    serve({0xA7, 0xA0, 0x9C, 0x00});  // the first one stays
    EXPECT_EQ(Best_Type, c.type);
    TearDown();
  }
  SetUp();
}

TEST_F(Host, WithITrainTwoSilentSecondsSwitchTheTrackOffOnce) {
  pc::advance_to(100 * pc::kNsPerS);  // whole seconds of 0 mean "no command yet"
  serve({0xC4, 0xA0, 0xA7});
  ASSERT_EQ(Best_Type, 3);
  ASSERT_TRUE(ONLINE());
  // The clock counts timer ticks; dividing by the tick rate gives seconds.
  double start = static_cast<double>(biosclock()) / CLK_TCK_DOS;
  bool went_off = false;
  double off_at = 0;
  while (static_cast<double>(biosclock()) / CLK_TCK_DOS < start + 3.0) {
    XEvt_Timeout();
    if (!went_off && !ONLINE()) {
      went_off = true;
      off_at = static_cast<double>(biosclock()) / CLK_TCK_DOS;
    }
    delay(10);
  }
  ASSERT_TRUE(went_off);
  // Counting in whole seconds makes the real delay vary: a command at 100.9 s counts as 100, so at
  // 102.0 s two seconds seem to have passed after only 1.1 s. The bounds allow for this, with a
  // little room for the 10 ms polling step.
  EXPECT_GE(off_at - start, 1.0);
  EXPECT_LE(off_at - start, 2.1);
  // Back at "no command yet": this is what keeps the time-out from acting again until the host
  // sends something.
  EXPECT_EQ(Evt_time, 0);
  RestoreScreen(1, 0, 1, 25);  // on again by hand: the time-out does not act a second time
  for (int i = 0; i < 100; ++i) {
    XEvt_Timeout();
    delay(10);
  }
  EXPECT_TRUE(ONLINE());
}

// ---- P50 ----

// Modules 1 to 34 of the fixture's S88 words: 33 and 34 do not exist and read as empty.
Bytes past_the_words() {
  // The three words the test sets, 8001h, 0000h and 00FFh, each with its high byte first; the
  // resize then adds two zero bytes for each further module, up to 68 bytes for 34.
  Bytes b = {0x80, 0x01, 0x00, 0x00, 0x00, 0xFF};
  b.resize(2 * 34, 0x00);
  return b;
}

TEST_F(Host, P50Commands) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
    std::function<void()> check;
  };
  // A locomotive command is a code and an address: 0 to 15 is light off with the speed, 16 more is
  // light on (19 = 16 + 3), and 64 to 79 sets F1 to F4 from its low four bits. For turnouts 33 is
  // position 1 and 34 position 0. 128 + n reads modules 1 to n, so 131 sends six bytes and 129 +
  // 33 = 162 asks for 34 modules; 192 + n reads module n alone, so 195 sends two bytes.
  const Case cases[] = {
      {"light off, speed 10, new locomotive 5", {10, 5}, {},
       [] {
         int16_t r = loc_of(5);
         ASSERT_GT(r, 0);
         EXPECT_EQ(int(LOC[r].speed), 11);
         EXPECT_EQ(int(LOC[r].dir), 1);
         EXPECT_EQ(int(LOC[r].F[0]), 0);
         EXPECT_EQ(int(LOC[r].host_speed), 12);  // not queued back to a P50X host
       }},
      {"light off, direction change", {15, 5}, {},
       [] {
         int16_t r = loc_of(5);
         // 15 in the speed bits asks for the other direction: the wanted direction goes from 1 to
         // -1.
         EXPECT_EQ(int(LOC[r].dir_wanted), -1);
         EXPECT_EQ(int(LOC[r].host_dir_now), 1);
       }},
      {"light on, speed 3", {19, 6}, {},
       [] {
         int16_t r = loc_of(6);
         EXPECT_EQ(int(LOC[r].F[0]), 1);
         EXPECT_EQ(int(LOC[r].speed), 4);
       }},
      {"functions all on", {79, 7}, {},
       [] {
         int16_t r = loc_of(7);
         for (int f = 1; f <= 4; ++f) EXPECT_EQ(int(LOC[r].F[f]), 1);
       }},
      {"address 0 changes nothing", {10, 0}, {}, [] { EXPECT_EQ(loc_Max, 0); }},
      {"turnout 12 to position 1, switched on", {33, 12}, {},
       [] {
         int16_t j = wis_of(12);
         ASSERT_GT(j, 0);
         EXPECT_EQ(int(WIS[j].position), 1);
         EXPECT_EQ(int(WIS[j].coil_on), 1);
       }},
      {"turnout to position 0", {34, 13}, {}, [] { EXPECT_EQ(int(WIS[wis_of(13)].position), 0); }},
      {"32 switches no coil off", {33, 14, 32}, {},
       [] { EXPECT_EQ(int(WIS[wis_of(14)].coil_on), 1); }},
      {"read modules 1 to 3", {131}, {0x80, 0x01, 0x00, 0x00, 0x00, 0xFF},
       [] {
         // Reading clears the words that were sent, so a contact is reported once. The middle word
         // was 0 from the start and proves nothing.
         EXPECT_EQ(S88bus[0], 0);
         EXPECT_EQ(S88bus[2], 0);
       }},
      {"read module 3", {195}, {0x00, 0xFF}, [] { EXPECT_EQ(S88bus[2], 0); }},
      {"read no module", {192}, {0x00, 0x00}, [] {}},
      {"nothing, 00h", {230}, {0x00}, [] {}},
      {"range read past the module words", {129 + 33}, past_the_words(), [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    serve(text("xPX0\r"));
    replies();
    S88bus[0] = 0x8001;
    S88bus[1] = 0x0000;
    S88bus[2] = 0x00FF;
    serve(c.in);
    EXPECT_EQ(replies(), c.out);
    c.check();
    TearDown();
  }
  SetUp();
}

TEST_F(Host, P50GoAndStopSwitchTheTrackWithoutSaving) {
  serve(text("xPX0\r"));
  // Set by hand, so that the go command has something to clear: this flag keeps the program in the
  // loop that serves only the host.
  InitKopl = 1;
  serve({96});
  EXPECT_TRUE(ONLINE());
  EXPECT_EQ(InitKopl, 0);
  serve({97});
  EXPECT_FALSE(ONLINE());
  // A plain stop writes no database, unlike the power-off that ends the program in P50X mode.
  EXPECT_FALSE(dir_.exists("test.dbf"));
}

TEST_F(Host, AnUnknownP50CommandEndsTheProgram) {
  serve(text("xPX0\r"));
  EXPECT_EXIT(serve({40, 1}), ::testing::ExitedWithCode(1), "");
}

// ---- P50X text ----

TEST_F(Host, P50xTextCommands) {
  struct Case {
    const char* what;
    std::string in;
    Bytes out;
    std::function<void()> check;
  };
  // The x announces a text command and the carriage return ends it. LC answers with the
  // locomotive's protocol and, in brackets, its speed steps. It creates a record for an unknown
  // address such as 123, but a missing or malformed number must not: loc_Max then stays at the
  // five records loaded before each case.
  const Case cases[] = {
      {"RT off", "xRT\r", reply("RS-232 CTS line auto-on = off"), [] {}},
      {"RT immediate", "xRT255\r", reply("RS-232 CTS line auto-on = Immediate"), [] {}},
      {"RT value", "xrt5\r", reply("RS-232 CTS line auto-on = 5"), [] {}},
      {"LC of a Motorola old locomotive", "xLC5\r", reply("Mot old (14)"),
       [] { EXPECT_EQ(int(LOC[loc_of(5)].host_dir_now), 1); }},
      {"LC M5", "xLC8\r", reply("Mot new (27)"), [] {}},
      {"LC another Motorola type", "xLC9\r", reply("Mot new (14)"), [] {}},
      {"LC DCC baseline", "xLC10\r", reply("DCC (14)"), [] {}},
      {"LC a function decoder", "xLC11\r", reply("Bad parameter"), [] {}},
      {"LC all digits: 123", "xLC123\r", reply("DCC (28)"), [] { EXPECT_GT(loc_of(123), 0); }},
      {"LC without a number", "xLC\r", reply("Bad parameter"), [] { EXPECT_EQ(loc_Max, 5); }},
      {"LC with a letter", "xLC1A\r", reply("Bad parameter"), [] { EXPECT_EQ(loc_Max, 5); }},
      {"V", "xV\r", reply(""), [] {}},
      {"a text longer than 19 characters is cut", "xV123456789012345678901234567890\r", reply(""),
       [] { EXPECT_EQ(std::strlen(P50xa), 19u); }},
      {"B with a rate of the table", "xB19200\r", reply("Baud rate changed!"),
       [] {
         // 115200 / 6 = 19200 baud.
         EXPECT_EQ(pc::com_uart(2)->divisor, 6);
         EXPECT_EQ(Comm_baud, 19200);
         EXPECT_STREQ(Interr_TXT, "19200b/8bt/2stb/np\n ");
         // After a rate change the host has to identify itself again, so protocol and
         // identification both go back to 0.
         EXPECT_EQ(IB_prot, 0);
         EXPECT_EQ(IBchar, 0);
       }},
      {"B with any other rate changes nothing", "xB57600\r", reply("Bad parameter"),
       [] {
         EXPECT_EQ(pc::com_uart(2)->divisor, 12);
         EXPECT_EQ(Comm_baud, 9600);
         EXPECT_EQ(IB_prot, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // One record for each type that LC tells apart; the address in the command picks the type.
    add_loc(5, "MO ");
    add_loc(8, "M5 ");
    add_loc(9, "MN ");
    add_loc(10, "NB ");
    add_loc(11, "NF ");
    serve(text(c.in));
    EXPECT_EQ(replies(), c.out);
    c.check();
    TearDown();
  }
  SetUp();
}

TEST_F(Host, BaudReplyLeavesAtTheOldRate) {
  serve(text("xB2400\r"));
  const std::vector<spx_test::HostTx>& tx = rec_->tx;
  ASSERT_FALSE(tx.empty());
  // The recorder keeps the divisor in force when each character left. If the port were switched
  // before the whole reply was out, the last characters would show 48 here instead of 12.
  for (const spx_test::HostTx& t : tx) EXPECT_EQ(t.frame.divisor, 12);
  EXPECT_EQ(pc::com_uart(2)->divisor, 48);
}

// A rate change always leaves the port at 8N2, whatever the settings said at start-up.
TEST_F(Host, TheSettingsTextTellsTheFrameInUse) {
  // The fixture opened the port with 2 stop bits; it is closed and opened again with line control
  // 3, which is 8 data bits and 1 stop bit, so that the change to 2 stop bits below can be seen.
  Cleanup_Interr();
  Comm_LCR = 3;
  init_Interr(2, 12, 3);
  Make_Interr_TXT(12, 3);
  EXPECT_STREQ(Interr_TXT, "9600b/8bt/1stb/np\n ");
  serve(text("xB19200\r"));
  EXPECT_EQ(pc::com_uart(2)->lcr, 0x07);
  EXPECT_STREQ(Interr_TXT, "19200b/8bt/2stb/np\n ");
  spx_test::host_error(2, 0x00, pc::LSR_BI | pc::LSR_FE);  // a break: P50 at 2400
  serve({});
  EXPECT_STREQ(Interr_TXT, "2400b/8bt/2stb/np\n ");
}

TEST_F(Host, AnUnknownTextCommandEndsTheProgram) {
  EXPECT_EXIT(serve(text("xFOO\r")), ::testing::ExitedWithCode(1), "");
}

// ---- P50X binary ----

TEST_F(Host, P50xBinaryCommands) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
    // Gets the results of serve(), so a case can also check which record number the poll handed to
    // the main loop.
    std::function<void(const std::vector<int16_t>&)> check;
  };
  // Locomotive commands carry the address low byte first. In XLok the speed follows, then a flag
  // byte: 20h is forward, 10h is F0, and with 80h set the low four bits are F1 to F4. For turnouts
  // 80h is position 1 and 40h is coil on, so C0h is both. The first answer byte is 00h for success
  // and 02h for a refused parameter; 0Ah comes from XLokSts when the address had no record.
  const Case cases[] = {
      {"XLok: locomotive 3 forward, F0, speed 64", {0x80, 0x03, 0x00, 0x40, 0x30}, {0x00},
       [](const std::vector<int16_t>& r) {
         int16_t n = loc_of(3);
         ASSERT_GT(n, 0);
         EXPECT_EQ(r, std::vector<int16_t>{n});
         EXPECT_EQ(int(LOC[n].dir), 1);
         EXPECT_EQ(int(LOC[n].F[0]), 1);
         // Locomotive 3 had no record before, and a new one gets type N1, hence the conversion for
         // that type.
         EXPECT_EQ(int(LOC[n].speed), Speed_Convert("N1 ", 64));
         EXPECT_EQ(int(LOC[n].host_driven), 1);
       }},
      {"XLok address 0", {0x80, 0x00, 0x00, 0x40, 0x30}, {0x02},
       [](const std::vector<int16_t>& r) {
         EXPECT_TRUE(r.empty());
         // Still the two records loaded before each case, 5 and 8: a refused command creates
         // nothing.
         EXPECT_EQ(loc_Max, 2);
       }},
      {"XLok speed above 127", {0x80, 0x03, 0x00, 0x80, 0x30}, {0x02},
       [](const std::vector<int16_t>&) { EXPECT_EQ(loc_of(3), 0); }},
      {"XLok F1..F4 with bit 7", {0x80, 0x05, 0x00, 0x00, 0x85}, {0x00},
       [](const std::vector<int16_t>&) {
         // 85h is 80h, which makes the functions count, with 05h, which is F1 and F3. Bit 20h is
         // clear, so the host wants reverse.
         const Loc_Record& l = LOC[loc_of(5)];
         EXPECT_EQ(int(l.F[1]), 1);
         EXPECT_EQ(int(l.F[3]), 1);
         EXPECT_EQ(int(l.F[2]), 0);
         EXPECT_EQ(int(l.dir_wanted), -1);
       }},
      {"XLokSts of a new address creates it", {0x84, 0x07, 0x00}, {0x0A},
       [](const std::vector<int16_t>&) { EXPECT_GT(loc_of(7), 0); }},
      {"XLokSts of address 0", {0x84, 0x00, 0x00}, {0x0A}, [](const std::vector<int16_t>&) {}},
      // N1 at step 10: host speed 38; F1, F4, forward
      {"XLokSts", {0x84, 0x05, 0x00}, {0x00, 0x26, 0x29, 0x0A},
       [](const std::vector<int16_t>&) {}},
      {"XLokCfg N1", {0x85, 0x05, 0x00}, {0x00, 0x02, 0x1C, 0xFF, 0xFF},
       [](const std::vector<int16_t>&) {}},
      {"XLokCfg M5", {0x85, 0x08, 0x00}, {0x00, 0x00, 0x1B, 0xFF, 0xFF},
       [](const std::vector<int16_t>&) {}},
      {"XFunc", {0x88, 0x05, 0x00, 0x05}, {0x00},
       [](const std::vector<int16_t>& r) {
         const Loc_Record& l = LOC[loc_of(5)];
         EXPECT_EQ(r, std::vector<int16_t>{loc_of(5)});
         EXPECT_EQ(int(l.F[1]), 1);
         EXPECT_EQ(int(l.F[3]), 1);
         // The host's copy of the functions equals the record's, so there is no difference to send
         // back as an event.
         EXPECT_EQ(int(l.host_funcs), int(l.func_bits));
       }},
      {"XFuncX", {0x89, 0x05, 0x00, 0x81}, {0x00},
       [](const std::vector<int16_t>&) {
         // In 81h bit 0 is F9 and bit 7 is F16.
         const Loc_Record& l = LOC[loc_of(5)];
         EXPECT_EQ(int(l.F[9]), 1);
         EXPECT_EQ(int(l.F[16]), 1);
       }},
      {"XFuncSts of a missing address creates nothing", {0x8C, 0x09, 0x00}, {0x02},
       [](const std::vector<int16_t>&) { EXPECT_EQ(loc_Max, 2); }},
      {"XFuncSts", {0x8C, 0x05, 0x00}, {0x00, 0x09}, [](const std::vector<int16_t>&) {}},
      {"XFuncXSts", {0x8D, 0x05, 0x00}, {0x00, 0x80}, [](const std::vector<int16_t>&) {}},
      {"XTrnt 10 to position 1, on", {0x90, 0x0A, 0xC0}, {0x00},
       [](const std::vector<int16_t>&) {
         const Wis_Record& w = WIS[wis_of(10)];
         EXPECT_EQ(int(w.position), 1);
         EXPECT_EQ(int(w.coil_on), 1);
         EXPECT_EQ(int(w.active), 1);
         EXPECT_EQ(XEvtTrn[0].address, 0);  // the host's own change is not queued back
       }},
      {"XTrnt 11 position 1, plain turnout switched off", {0x90, 0x0B, 0x80}, {0x00},
       [](const std::vector<int16_t>&) {
         const Wis_Record& w = WIS[wis_of(11)];
         EXPECT_EQ(int(w.position), 1);
         // 80h without 40h sets the position but leaves the coil off.
         EXPECT_EQ(int(w.coil_on), 0);
       }},
      {"XTrnt address 0", {0x90, 0x00, 0xC0}, {0x02},
       [](const std::vector<int16_t>&) { EXPECT_EQ(wis_Max, 0); }},
      {"93h", {0x93}, {0x00}, [](const std::vector<int16_t>&) {}},
      {"XTrntSts", {0x90, 0x0A, 0x80, 0x94, 0x0A, 0x00}, {0x00, 0x00, 0x04},
       [](const std::vector<int16_t>&) {}},
      {"XSensor module 1", {0x98, 0x01}, {0x00, 0x81, 0x02}, [](const std::vector<int16_t>&) {}},
      {"XSensor module 0", {0x98, 0x00}, {0x02}, [](const std::vector<int16_t>&) {}},
      {"XSensor module 33", {0x98, 0x21}, {0x02}, [](const std::vector<int16_t>&) {}},
      {"XSensOff", {0x99}, {0x00}, [](const std::vector<int16_t>&) { EXPECT_EQ(XSensOff, 1); }},
      {"9Dh", {0x9D, 0x01, 0x02}, {0x00}, [](const std::vector<int16_t>&) {}},
      {"XStatus off", {0xA2}, {0x00}, [](const std::vector<int16_t>&) {}},
      {"A4h 26", {0xA4, 26, 0x00}, {0x00, 0x01}, [](const std::vector<int16_t>&) {}},
      {"A4h other", {0xA4, 25, 0x00}, {0x00, 0x00}, [](const std::vector<int16_t>&) {}},
      {"A5h", {0xA5}, {0x00}, [](const std::vector<int16_t>&) {}},
      {"C4h", {0xC4}, {0x00}, [](const std::vector<int16_t>&) {}},
      {"C6h: a P50 command, second byte from the ring", {0xC6, 10, 5}, {},
       [](const std::vector<int16_t>&) { EXPECT_EQ(int(LOC[loc_of(5)].speed), 11); }},
      {"C7h: a P50 command with its second byte", {0xC7, 64, 5}, {},
       [](const std::vector<int16_t>&) { EXPECT_EQ(int(LOC[loc_of(5)].F[1]), 0); }},
      {"XPwrOn switches the track on", {0xA7, 0xA2}, {0x00, 0x08},
       [](const std::vector<int16_t>&) {
         EXPECT_TRUE(ONLINE());
         // Remembered for a later XPwrOff, which ends the program if no power-on came before it.
         EXPECT_EQ(PwrOn, 1);
         EXPECT_EQ(XSensOff, -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    p50x_host();
    int16_t n5 = add_loc(5, "N1 ");
    LOC[n5].speed = 10;
    LOC[n5].F[1] = 1;
    LOC[n5].F[4] = 1;
    LOC[n5].F[16] = 1;
    // Must agree with the F entries above: 8009h has bits 0, 3 and 15 set, which are F1, F4 and
    // F16. The status commands answer from it with 09h and 80h.
    LOC[n5].func_bits = 0x8009;
    add_loc(8, "M5 ");
    // XSensor reads this copy of the module words, not the S88bus words of the P50 reads; 8102h is
    // answered as 81h 02h.
    S88IBX[0] = 0x8102;
    std::vector<int16_t> r = serve(c.in);
    EXPECT_EQ(replies(), c.out);
    c.check(r);
    TearDown();
  }
  SetUp();
}

TEST_F(Host, AHostXLokShowsOnTheTrackAsItsSpeedPacket) {
  p50x_host();
  serve({0xA7});  // power on
  ASSERT_TRUE(ONLINE());
  int16_t n = add_loc(3, "N1 ");
  LOC[n].send_group[0] = LOC[n].send_group[1] = LOC[n].send_group[2] = 1;  // as loaded for DCC
  // Forgets the packets sent so far, so that the first one found below comes from the XLok
  // command.
  pc::track_clear();
  serve({0x80, 0x03, 0x00, 0x40, 0x30});
  // the main loop sends the changed locomotive at once
  const std::vector<pc::TrackPacket>& packets = pc::track_packets();
  ASSERT_FALSE(packets.empty());
  EXPECT_EQ(packets.front().address, 3);
  EXPECT_TRUE(packets.front().violation.empty());
  EXPECT_TRUE(packets.front().powered);
  const pc::TrackLoco& d = pc::machine()->dcc[3];
  EXPECT_EQ(d.dir, 1);
  EXPECT_EQ(d.speed, int(LOC[loc_of(3)].speed));  // 28-step speed 15 is internal step 16
  EXPECT_TRUE(d.functions & 1);              // F0
}

TEST_F(Host, TableFullRefusesNewLocomotivesAndTurnouts) {
  p50x_host();
  // The filling addresses start at 101, so address 3 stays without a record. Record 0 is not used,
  // which makes LOC_SIZE - 1 the highest number.
  for (int a = 1; loc_Max < LOC_SIZE - 1; ++a) add_loc(static_cast<int16_t>(100 + a), "N1 ");
  // XLok, XLokSts and XFunc in one go, each for the missing locomotive 3. XLokSts would otherwise
  // create it and answer 0Ah; with no room left it answers 02h like the others.
  serve({0x80, 0x03, 0x00, 0x40, 0x30, 0x84, 0x03, 0x00, 0x88, 0x03, 0x00, 0x01});
  EXPECT_EQ(replies(), (Bytes{0x02, 0x02, 0x02}));
  EXPECT_EQ(loc_Max, LOC_SIZE - 1);
}

TEST_F(Host, XPwrOffWithoutPowerOnEndsTheProgramAfterSwitchingTheTrackOff) {
  p50x_host();
  RestoreScreen(1, 0, 1, 25);  // on from the keyboard: no P50X power-on
  std::vector<int16_t> r = serve({0xA6});
  EXPECT_EQ(replies(), Bytes{0x00});
  EXPECT_EQ(r, std::vector<int16_t>{HOST_END});
  EXPECT_FALSE(ONLINE());
  EXPECT_TRUE(dir_.exists("test.dbf"));  // saved on the way out
  // On its way out the program also sets the port to 2400 baud.
  EXPECT_EQ(pc::com_uart(2)->divisor, 48);
}

TEST_F(Host, XPwrOffAfterPowerOnOrWithNeSwitchesTheTrackOff) {
  p50x_host();
  serve({0xA7});
  std::vector<int16_t> r = serve({0xA6});
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(ONLINE());
  EXPECT_EQ(PwrOn, 0);
  // With Exit at 0 a power-off without an earlier power-on only switches the track off; in the
  // test above the same command ended the program.
  Exit = 0;
  RestoreScreen(1, 0, 1, 25);
  r = serve({0xA6});
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(ONLINE());
}

// The second power-off comes while the first one's switch-off redraws (and polls the host):
// it must still see that the power-on was answered by a power-off, and end the program.
TEST_F(Host, APowerOffTakenDuringTheSwitchOffOfAnotherEndsTheProgram) {
  p50x_host();
  serve({0xA7});
  std::vector<int16_t> r = serve({0xA6, 0xA6});
  // The first 00h belongs to the power-on, whose answer was not taken before; the other two answer
  // the power-offs.
  EXPECT_EQ(replies(), (Bytes{0x00, 0x00, 0x00}));
  // The second command may be served from inside the redraw instead of by serve()'s own poll. The
  // request to end is then held for Host_EndRequest() and does not appear among the results, so
  // both places count.
  bool ended = Host_EndRequest() != 0;
  for (int16_t x : r) ended = ended || x == HOST_END;
  EXPECT_TRUE(ended);
  EXPECT_FALSE(ONLINE());
}

TEST_F(Host, AnUnknownBinaryCommandEndsTheProgram) {
  p50x_host();
  EXPECT_EXIT(serve({0xB0}), ::testing::ExitedWithCode(1), "");
}

TEST_F(Host, KeysWaitWhileACommandReadsItsParameters) {
  p50x_host();
  // The key is there before the command: reading the parameter bytes must neither take it nor lose
  // it.
  pc::key_push({'a', pc::scan_of_ascii('a')});
  serve({0x80, 0x03, 0x00, 0x40, 0x30});
  EXPECT_EQ(replies(), Bytes{0x00});
  EXPECT_EQ(pc::keys_waiting(), 1);
}

// The rest of a command that stops short comes 1.5 s later: by then the command was given up
// without a reply, and the late bytes are commands of their own.
TEST_F(Host, ACommandNotWholeWithinASecondIsDroppedWithoutReply) {
  struct Case {
    const char* what;
    Bytes first, later, out;
  };
  // The late bytes are just what the stopped command lacked: three would complete the XLok, one
  // the XFunc. Three answers of 00h instead of one show that each A2h was taken as a status
  // request of its own, with the track off.
  const Case cases[] = {
      {"a stray text byte (a host shutting down)", {'a'}, text("xV\r"), reply("")},
      {"XLok stopped after its address", {0x80, 0x03}, {0xA2, 0xA2, 0xA2}, {0x00, 0x00, 0x00}},
      {"XFunc without its function byte", {0x88, 0x03, 0x00}, {0xA2}, {0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    p50x_host();
    pc::Uart* u = pc::com_uart(2);
    // Put on the line beforehand with an arrival time 1.5 s ahead, because the program waits
    // inside the command for its parameters and the test cannot send anything meanwhile.
    for (uint8_t b : c.later) pc::uart_rx_enqueue(*u, b, 0, pc::now() + 1500 * pc::kNsPerMs);
    serve(c.first);
    delay(1600);
    serve({});
    EXPECT_EQ(replies(), c.out);
    EXPECT_EQ(loc_of(3), 0);
    TearDown();
  }
  SetUp();
}

TEST_F(Host, AP50CommandWithoutItsSecondByteIsDropped) {
  serve(text("xPX0\r"));
  replies();
  ASSERT_EQ(IB_prot, 1);
  pc::Uart* u = pc::com_uart(2);
  // 193 is 192 + 1, a read of module 1. Had the waiting speed command taken it as its address, no
  // module bytes would come back; and 10, 5 must still be a whole command after it.
  for (uint8_t b : {193, 10, 5}) pc::uart_rx_enqueue(*u, b, 0, pc::now() + 1500 * pc::kNsPerMs);
  S88bus[0] = 0x8001;
  serve({10});  // speed 10 for a locomotive whose address does not come
  delay(1600);
  serve({});
  EXPECT_EQ(replies(), (Bytes{0x80, 0x01}));  // 193 is a module read of its own
  EXPECT_EQ(int(LOC[loc_of(5)].speed), 11);
}

// ---- events ----

TEST_F(Host, XEventReportsTheEventBitsAndClearsThem) {
  p50x_host();
  int16_t n = add_loc(4, "N1 ");
  RestoreScreen(1, 0, 1, 25);
  Update_Speed(n, 3);
  Update_LocEvent(n, 1);  // from the keyboard
  serve({0xC8});
  // 01h is the bit for a locomotive event.
  EXPECT_EQ(replies(), Bytes{0x01});
  UIT();  // a power change: XEvent2 follows
  serve({0xC8});
  // 80h says that another event byte follows, and 40h in that one is the power change. The
  // locomotive bit is gone, although its event was never fetched: reporting a bit clears it.
  EXPECT_EQ(replies(), (Bytes{0x80, 0x40}));
  XEvent = 0x80;
  XEvent2 = 0x80;
  // With bit 7 set in the first two bytes, the answer goes on to this third one.
  XEvent3 = 0x05;
  serve({0xC8});
  EXPECT_EQ(replies(), (Bytes{0x80, 0x80, 0x05}));
  serve({0xC8});
  EXPECT_EQ(replies(), Bytes{0x00});
}

TEST_F(Host, XEvtLokReportsQueuedLocomotivesAndEmptiesTheQueue) {
  p50x_host();
  int16_t n = add_loc(0x123, "N1 ");
  LOC[n].speed = 29;
  LOC[n].F[0] = 1;
  LOC[n].func_bits = 0x0105;
  XEvtLok[0] = 0x123;
  XEvtLok[1] = 77;  // no such record any more: not reported
  serve({0xC9});
  // An entry is five bytes: the speed on the host's scale, F1 to F8, the address low byte, the
  // address high byte with bits for direction and F0, and the program's own speed step. 0105h also
  // has F9 set, which the entry leaves out. The closing 80h ends the list and is the whole answer
  // when the queue is empty.
  EXPECT_EQ(replies(), (Bytes{124, 0x05, 0x23, 0x01 | 0x80 | 0x40, 29, 0x80}));
  EXPECT_EQ(XEvtLok[0], 0);
  EXPECT_EQ(XEvtLok[1], 0);
  // One above speed 29: the host now knows this speed.
  EXPECT_EQ(int(LOC[n].host_speed), 30);
  serve({0xC9});
  EXPECT_EQ(replies(), Bytes{0x80});
}

TEST_F(Host, XEvtLokNeverSendsTheEndMarkerAsASpeed) {
  p50x_host();
  int16_t n = add_loc(9, "N2 ");
  LOC[n].speed = 128;  // 128 steps: beyond the host's scale
  XEvtLok[0] = 9;
  serve({0xC9});
  Bytes out = replies();
  ASSERT_EQ(out.size(), 6u);
  // 128 would be 80h, the byte that ends the list, and the host would see no entry at all; so the
  // speed stops at 127.
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[5], 0x80);
}

TEST_F(Host, ThirtyThreeLocalChangesOverflowTheLocomotiveQueue) {
  p50x_host();
  // One more than the queue's 32 entries.
  for (int a = 1; a <= 33; ++a) {
    int16_t n = add_loc(static_cast<int16_t>(a), "N1 ");
    Update_Speed(n, 2);
    Update_LocEvent(n, 1);
  }
  // The last entry still belongs to locomotive 32: the 33rd event is dropped with a message and
  // overwrites nothing.
  EXPECT_EQ(XEvtLok[31], 32);
  EXPECT_NE(pc::screen_row(25).find("XEvtLok buffer overflow"), std::string::npos);
}

TEST_F(Host, XEvtTrnWith32EntriesSendsThemAllAndEmptiesTheQueue) {
  p50x_host();
  // The answer starts with the number of entries, 20h = 32, and has no end marker.
  Bytes expect = {0x20};
  for (int i = 0; i < XEVT_QUEUE; ++i) {
    XEvtTrn[i] = XEvtTrn_Entry{static_cast<int16_t>(i + 1), static_cast<int16_t>(i % 2 ? 0xC0 : 0x40)};
    expect.push_back(static_cast<uint8_t>(i + 1));
    expect.push_back(i % 2 ? 0xC0 : 0x40);
  }
  serve({0xCA});
  EXPECT_EQ(replies(), expect);
  serve({0xCA});
  EXPECT_EQ(replies(), Bytes{0x00});
}

// The host knows a turnout event by the address's low byte only: 257 must neither take the
// entry of turnout 1 nor have its own entry taken by it.
TEST_F(Host, ATurnoutAbove255NeverSharesAnEventEntry) {
  p50x_host();
  Zet_Wissel(1, 1, 1);    // 40h on, 80h position 1 (a new record is straight)
  Zet_Wissel(257, 1, 1);
  Zet_Wissel(257, 0, 1);  // a second event of 257: an entry of its own again
  Zet_Wissel(1, 0, 1);    // updates turnout 1's entry
  serve({0xCA});
  // Three entries, all with the low byte 01h, since 257 = 256 + 1. The first is turnout 1, changed
  // in place from C0h (position 1, on) to 80h (off); then come the two events of 257, on and off.
  EXPECT_EQ(replies(), (Bytes{0x03, 0x01, 0x80, 0x01, 0xC0, 0x01, 0x80}));
}

TEST_F(Host, XEvtSenTakesASnapshotFirstThenReportsChangedModules) {
  p50x_host();
  S88_aantal_1 = 2;
  S88_aantal_sec = 0;
  S88bus[1] = 0x4000;
  serve({0xCB});
  EXPECT_EQ(replies(), Bytes{0x00});
  // The first request only takes the snapshot and sends the bare end marker 00h; this bit tells
  // the host at its next XEvent that there are sensor events to fetch.
  EXPECT_EQ(XEvent & 0x04, 0x04);
  serve({0xCB});
  // Module 2, then its word 4000h with the high byte first, then the end marker. Module 1 is empty
  // and is left out.
  EXPECT_EQ(replies(), (Bytes{0x02, 0x40, 0x00, 0x00}));
  serve({0xCB});
  // What was sent counts as known, so an unchanged module is not reported again.
  EXPECT_EQ(replies(), Bytes{0x00});
}

}  // namespace
