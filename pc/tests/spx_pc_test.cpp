// The inspection tool spx-pc, run as a program in a working directory of its own against a
// machine file made by pc's own code (decoded by the track monitor, or drawn by a program),
// checked on its output and on the machine file it leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "pc/tests/support/run_in.h"
#include "pc/tests/track_streams.h"
#include "pc/track.h"
#include "pc/uart.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The tool looks for this name in its working directory unless SPX_MACHINE names another file.
constexpr const char* kMachineName = ".spoorvex-pc";

using pc_test::Ran;
using pc_test::read_file;
using pc_test::run_in;

// Runs the tool in dir with the given arguments; extra holds further environment settings as
// NAME=value. The result carries the exit status and the text of both output streams.
Ran tool(const std::string& dir, const std::vector<std::string>& args,
         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv{SPX_PC_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv, extra);
}

// Splits on blanks, so "s88 1.07 on" gives three arguments and "" gives none, which runs the tool
// without a command. An argument containing a blank cannot be written this way.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// A newline at the very end adds no empty line, so 25 printed rows count as 25.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string fresh_dir(const char* name) {
  // inside the test program's scratch directory, which goes with the program
  std::string dir = fs::current_path().string() + "/spx-pc-" + name + "-" + std::to_string(getpid());
  // The process number in the name keeps test programs running side by side apart; this clears
  // what an earlier use of the same name in this process left, as when one test asks for a
  // directory per row.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted to compare with a fixed list.
  // Names starting with a dot are included, and with them the machine file.
  std::sort(names.begin(), names.end());
  return names;
}

using MachinePtr = std::unique_ptr<pc::Machine>;

// A machine as pc makes it (header, blank screen, the fresh layout), taken from the test's own.
MachinePtr copy_of_test_machine() {
  // Kept on the heap, as the structure holds a record for each of more than ten thousand DCC
  // addresses.
  MachinePtr m = std::make_unique<pc::Machine>();
  std::memcpy(m.get(), pc::machine(), sizeof(pc::Machine));
  return m;
}

void write_machine(const std::string& path, const pc::Machine& m) {
  // The file is the plain bytes of the structure, so the test and the tool must be built with the
  // same definition of pc::Machine. The stream closes at the end of the statement, before the tool
  // opens the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&m), sizeof m);
}

MachinePtr read_machine(const std::string& path) {
  std::string bytes = read_file(path);
  // A file of another size gives nullptr, which callers must check before they use the result.
  if (bytes.size() != sizeof(pc::Machine)) return nullptr;
  MachinePtr m = std::make_unique<pc::Machine>();
  std::memcpy(m.get(), bytes.data(), sizeof(pc::Machine));
  return m;
}

// Compares every byte, padding included, so a change in any field shows without naming it. This
// works because both sides come from the same image by copying bytes, through memory or through
// the file; a machine built field by field could differ in its padding.
bool same(const pc::Machine& a, const pc::Machine& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A layout that has been running: a clock that is not 0, 4 + 2 S88 modules with 2.03 closed,
// a joystick off centre, a few CVs.
MachinePtr running_layout() {
  // The ports are set to none so that making the image opens no serial line in the test program
  // itself.
  pc::reset_for_test("SPX_COM1=none;SPX_COM2=none;SPX_S88_MODULES=4;SPX_S88_MODULES2=2");
  MachinePtr m = copy_of_test_machine();
  m->now_ns = 123456789012ull;
  // Contact 1 is the top bit, so contact n is bit 16 - n: contact 3 is bit 13, 0x2000. The first
  // index is the chain and the second the module within it, both from 0.
  m->s88_contacts[0][1] = 0x2000;
  m->joy_axis[0][0] = 128;
  m->cv[1] = 3;
  m->cv[8] = 145;
  // CVs are indexed by their own number, without subtracting 1, so 1024 must be a valid index.
  m->cv[1024] = 7;
  return m;
}

// Settings that would make a program act on the terminal, the serial lines, the script and
// the files; the tool must do none of it.
std::vector<std::string> hostile_settings() {
  // Acting on these would show in the row test: the module counts would no longer be 4 and 2, the
  // script would switch the short circuit on, and trace, dump, log or port link would appear in
  // the directory.
  return {"SPX_COM1=track", "SPX_COM2=pty",         "SPX_SCRIPT=input.script",
          "SPX_TRACE=trace.txt", "SPX_SCREEN_DUMP=dump.txt", "SPX_S88_MODULES=31",
          "SPX_S88_MODULES2=0", "SPX_PACE=realtime",   "SPX_STOP_AFTER=1",
          "SPX_TRACK_LOG=track.log"};
}

// What prog reports for running_layout, which leaves the acknowledge settings as the reset made
// them.
const char* const kProgFresh =
    "acknowledge circuit: on\n"
    "decoder on the programming track: on\n"
    "acknowledge: 1 ms after the end bit, 6 ms long\n"
    "programming track: not powered\n";

TEST(SpxPc, NoMachineInThisDirectoryAndNoneIsMade) {
  std::string dir = fresh_dir("none");
  // Both reading and changing commands are listed, since neither kind may create the machine file.
  // The last one must not leave an out.txt either.
  const char* const commands[] = {"track", "s88", "s88 1.01 on", "short on", "joy 1 x 5",
                                  "button 1 1 on", "cv 1", "cv 1 5", "screen", "screen out.txt"};
  for (const char* c : commands) {
    Ran r = tool(dir, split(c));
    EXPECT_EQ(r.status, 1) << c;
    EXPECT_NE(r.err.find("no machine in this directory"), std::string::npos) << c << ": " << r.err;
    EXPECT_TRUE(entries(dir).empty()) << c;
  }
  // an empty file is a machine that was never made, and stays empty
  std::ofstream(dir + "/" + kMachineName).close();
  // A changing command is used because it is the kind that would have to write to the file.
  Ran r = tool(dir, {"short", "on"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fs::file_size(dir + "/" + kMachineName), 0u);
  // SPX_MACHINE names the file
  write_machine(dir + "/named", *running_layout());
  // The empty file under the default name is still there, so the value can only come from the
  // named one. The name is taken relative to the tool's working directory.
  r = tool(dir, {"cv", "8"}, {"SPX_MACHINE=named"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CV 8 = 145\n");
}

TEST(SpxPc, RefusesAMachineOfAnotherVersion) {
  std::string dir = fresh_dir("version");
  MachinePtr m = running_layout();
  // The rest of the image is valid, so only the version can be the reason for the refusal.
  m->version = pc::kMachineVersion + 1;
  write_machine(dir + "/" + kMachineName, *m);
  for (const char* c : {"track", "s88 1.01 on", "cv 1 5"}) {
    Ran r = tool(dir, split(c));
    // Status 2 sets this apart from a missing machine, which gives 1.
    EXPECT_EQ(r.status, 2) << c;
    EXPECT_NE(r.err.find("another version"), std::string::npos) << c << ": " << r.err;
    MachinePtr after = read_machine(dir + "/" + kMachineName);
    ASSERT_TRUE(after);
    EXPECT_TRUE(same(*after, *m)) << c;
  }
}

// A program killed between sizing a new machine file and writing its header leaves zeros: the
// tool finds no machine there and leaves the file, the next program starts on a fresh one.
TEST(SpxPc, AMachineFileLeftAsZerosIsAMachineNeverMade) {
  std::string dir = fresh_dir("zeros");
  std::string path = dir + "/" + kMachineName;
  // The file has the full size, so its size alone does not show that no machine was made; the tool
  // has to look at the contents.
  std::ofstream(path, std::ios::binary) << std::string(sizeof(pc::Machine), '\0');
  Ran r = tool(dir, {"short", "on"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no machine in this directory"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(path), std::string(sizeof(pc::Machine), '\0'));

  // The console program waits for keys without end, so the script stops it at 100 ms of virtual
  // time.
  std::ofstream(dir + "/keys.script") << "100 stop\n";
  Ran prog = run_in(dir, {SPX_CONSOLE_CHECK},
                    {"SPX_SCREEN=headless", "SPX_PACE=free", "SPX_SCRIPT=keys.script"});
  EXPECT_EQ(prog.status, 0) << prog.err;
  MachinePtr m = read_machine(path);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->magic, pc::kMachineMagic);
  EXPECT_EQ(m->version, pc::kMachineVersion);
  // The same command that found no machine above now succeeds, because the program has written the
  // header.
  EXPECT_EQ(tool(dir, {"short", "on"}).status, 0);
}

// Every command against the same layout: what it prints, and the one change it makes in the
// machine file; all else (the clock, the module counts, the script position...) stays as it
// was, and the hostile settings leave no file behind.
TEST(SpxPc, CommandsChangeOnlyTheirOwnState) {
  // A null out leaves the printed text unchecked. The change function makes in the test's own copy
  // the one change that the command should make in the file.
  struct Row {
    const char* args;
    const char* out;
    std::function<void(pc::Machine&)> change;
  };
  // For commands that only report: the file must come back byte for byte as it was.
  auto none = [](pc::Machine&) {};
  // Modules are numbered through both chains: with 4 on the primary, module 5 is index 0 of chain
  // 1, and its contact 16 is bit 0. The joystick buttons share one byte, two bits a stick, so
  // button 1 of stick 2 is bit 2, 0x04. A CV without a value is stored as -1, because 0 is a value
  // of its own.
  const Row rows[] = {
      {"s88 1.07 on", "S88 1.07 on\n", [](pc::Machine& m) { m.s88_contacts[0][0] = 0x0200; }},
      {"s88 2.03 off", "S88 2.03 off\n", [](pc::Machine& m) { m.s88_contacts[0][1] = 0; }},
      {"s88 4.01 on", "S88 4.01 on\n", [](pc::Machine& m) { m.s88_contacts[0][3] = 0x8000; }},
      // module 5 is the first of the secondary chain
      {"s88 5.16 on", "S88 5.16 on\n", [](pc::Machine& m) { m.s88_contacts[1][0] = 0x0001; }},
      {"s88 6.02 on", "S88 6.02 on\n", [](pc::Machine& m) { m.s88_contacts[1][1] = 0x4000; }},
      {"short on", "short circuit on\n", [](pc::Machine& m) { m.short_circuit = 1; }},
      {"joy 2 y 255", "joystick 2 y 255\n", [](pc::Machine& m) { m.joy_axis[1][1] = 255; }},
      {"joy 1 x 0", "joystick 1 x 0\n", [](pc::Machine& m) { m.joy_axis[0][0] = 0; }},
      {"button 1 2 on", "joystick 1 button 2 on\n", [](pc::Machine& m) { m.joy_buttons = 0x02; }},
      {"button 2 1 on", "joystick 2 button 1 on\n", [](pc::Machine& m) { m.joy_buttons = 0x04; }},
      {"steps 3 14", "DCC address 3: 14 speed steps\n", [](pc::Machine& m) { m.dcc[3].steps = 14; }},
      {"steps 10239 28", "DCC address 10239: 28 speed steps\n",
       [](pc::Machine& m) { m.dcc[10239].steps = 28; }},
      {"steps 7", "DCC address 7: 28 speed steps\n", none},
      {"cv 29 6", "CV 29 = 6\n", [](pc::Machine& m) { m.cv[29] = 6; }},
      {"cv 1 0", "CV 1 = 0\n", [](pc::Machine& m) { m.cv[1] = 0; }},
      {"cv 1024 none", "CV 1024: none\n", [](pc::Machine& m) { m.cv[1024] = -1; }},
      {"cv 8", "CV 8 = 145\n", none},
      {"cv 29", "CV 29 = 6\n", none},  // as a fresh machine has it
      {"prog", kProgFresh, none},
      {"prog circuit off", nullptr, [](pc::Machine& m) { m.ack_circuit = 0; }},
      {"prog decoder off", nullptr, [](pc::Machine& m) { m.prog_decoder = 0; }},
      {"prog ack 2.5 0.125",
       "acknowledge circuit: on\n"
       "decoder on the programming track: on\n"
       "acknowledge: 2.5 ms after the end bit, 0.125 ms long\n"
       "programming track: not powered\n",
       [](pc::Machine& m) {
         // Given in milliseconds but stored in microseconds: 2.5 becomes 2500 and 0.125 becomes
         // 125.
         m.ack_delay_us = 2500;
         m.ack_length_us = 125;
       }},
      {"prog ack 1000 100", nullptr,
       [](pc::Machine& m) {
         // The largest values accepted; 1001 and 100.5 are refused in the test of bad arguments.
         m.ack_delay_us = 1000000;
         m.ack_length_us = 100000;
       }},
      {"prog ack 0 0", nullptr,
       [](pc::Machine& m) {
         // Zero is accepted for both the delay and the length.
         m.ack_delay_us = 0;
         m.ack_length_us = 0;
       }},
      {"cv 9", "CV 9: none\n", none},
      {"track", nullptr, none},
      {"s88", nullptr, none},
      {"screen", nullptr, none},
  };
  // Each row gets a directory and an image of its own, so changes do not add up from row to row.
  for (const Row& row : rows) {
    std::string dir = fresh_dir("commands");
    // Both lines are due at time 0, so a tool that ran the script would change the short circuit
    // and contact 1.01 at once.
    std::ofstream(dir + "/input.script") << "0 short on\n0 s88 1.01 on\n";
    MachinePtr before = running_layout();
    write_machine(dir + "/" + kMachineName, *before);
    Ran r = tool(dir, split(row.args), hostile_settings());
    EXPECT_EQ(r.status, 0) << row.args << ": " << r.err;
    // The settings must not even cause a warning.
    EXPECT_EQ(r.err, "") << row.args;
    if (row.out) {
      EXPECT_EQ(r.out, row.out) << row.args;
    }
    // Only now, after the original image has gone to the file and the tool has run, does the copy
    // become the expected result. Done earlier, it would put the change in the tool's input.
    row.change(*before);
    MachinePtr after = read_machine(dir + "/" + kMachineName);
    ASSERT_TRUE(after) << row.args;
    EXPECT_TRUE(same(*after, *before)) << row.args << ": other state changed";
    // The clock and the module count are part of the comparison above; checked alone, they are
    // named when they fail.
    EXPECT_EQ(after->now_ns, before->now_ns) << row.args;
    EXPECT_EQ(after->s88_modules[0], 4) << row.args;
    // The exact list also rules out a link or lock file for COM2, which SPX_COM2=pty would make in
    // a program.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{kMachineName, "input.script"})) << row.args;
  }
}

TEST(SpxPc, BadArgumentsGiveTheUsageAndChangeNothing) {
  // Only a fragment of the message has to match, but the usage must follow in every case.
  struct Row {
    const char* args;
    const char* says;
  };
  // Several rows sit just past a limit: module 7 of 6, contact 17 of 16, position 256, address
  // 10240, CV 1025. Others test the form: 1.7 lacks the second digit of the contact, and "1." has
  // a point with no digit after it.
  const Row rows[] = {
      {"", "a command is expected"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"track now", "wrong number of arguments"},
      {"s88 1.07", "wrong number of arguments"},
      {"s88 7.01 on", "the layout has 6 S88 modules"},
      {"s88 1.7 on", "'1.7' is no S88 contact"},
      {"s88 1.17 on", "'1.17' is no S88 contact"},
      {"s88 1.07 maybe", "on or off is expected"},
      {"short maybe", "short on|off is expected"},
      {"joy 3 x 1", "joystick 1 or 2 is expected"},
      {"joy 1 z 1", "axis x or y is expected"},
      {"joy 1 x 256", "a position 0..255 is expected"},
      {"button 1 3 on", "button 1 or 2 is expected"},
      {"button 1 1 pressed", "on or off is expected"},
      {"steps 0 14", "a DCC address 1..10239 is expected"},
      {"steps 10240", "a DCC address 1..10239 is expected"},
      {"steps 3 27", "14 or 28 speed steps are expected"},
      {"steps", "wrong number of arguments"},
      {"cv 0", "a CV number 1..1024 is expected"},
      {"cv 1025 1", "a CV number 1..1024 is expected"},
      {"cv x", "a CV number 1..1024 is expected"},
      {"cv 1 256", "a value 0..255 or none is expected"},
      {"cv 1 -1", "a value 0..255 or none is expected"},
      {"prog circuit", "wrong number of arguments"},
      {"prog circuit maybe", "on or off is expected"},
      {"prog decoder on off", "prog decoder on|off is expected"},
      {"prog power on", "prog circuit|decoder on|off or prog ack"},
      {"prog ack 1001 6", "a delay of 0..1000 ms is expected"},
      {"prog ack 1 100.5", "a length of 0..100 ms is expected"},
      {"prog ack 1. 6", "a delay of 0..1000 ms is expected"},
      {"prog ack 1 -6", "a length of 0..100 ms is expected"},
      {"prog ack 1", "prog ack <delay-ms> <length-ms> is expected"},
      {"screen a b", "wrong number of arguments"},
  };
  // All rows share one directory, since none may change the file. The comparison after the loop
  // covers them together, so it does not tell which row made a change.
  std::string dir = fresh_dir("bad");
  MachinePtr before = running_layout();
  write_machine(dir + "/" + kMachineName, *before);
  for (const Row& row : rows) {
    Ran r = tool(dir, split(row.args));
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << row.args << ": " << r.err;
    EXPECT_NE(r.err.find("usage: spx-pc"), std::string::npos) << row.args << ": " << r.err;
    // Message and usage go to the error stream, which leaves standard output empty.
    EXPECT_EQ(r.out, "") << row.args;
  }
  MachinePtr after = read_machine(dir + "/" + kMachineName);
  ASSERT_TRUE(after);
  EXPECT_TRUE(same(*after, *before));

  // Help that was asked for is a result and no error: it goes to standard output with status 0.
  Ran help = tool(dir, {"help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("cv <n> [<value>|none]"), std::string::npos) << help.out;
}

TEST(SpxPc, ShowsTheContactsPerModule) {
  std::string dir = fresh_dir("s88");
  MachinePtr m = running_layout();
  // Bits 9 and 0 are set, and 16 - 9 is contact 7 while 16 - 0 is contact 16. The x in row 2 of
  // the expected text is 2.03 from running_layout.
  m->s88_contacts[0][0] = 0x0201;  // 1.07, 1.16
  // Bit 15 is contact 1; the second module of the secondary chain follows the 4 primary ones and
  // is number 6.
  m->s88_contacts[1][1] = 0x8000;  // 6.01, on the secondary chain
  write_machine(dir + "/" + kMachineName, *m);
  Ran r = tool(dir, {"s88"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "S88: 4 modules on the primary chain, 2 on the secondary (x: contact closed)\n"
            "  module  1234567890123456\n"
            "       1  ......x........x\n"
            "       2  ..x.............\n"
            "       3  ................\n"
            "       4  ................\n"
            "       5  ................  secondary\n"
            "       6  x...............  secondary\n");
}

// The track as the monitor decoded it from real packets on the booster line, plus Motorola
// records and a short circuit set in the machine.
TEST(SpxPc, ShowsTheDecodedTrack) {
  using namespace trackstreams;
  // The monitor listens on COM1 in the test's own process; its results land in the machine that is
  // copied further down.
  pc::reset_for_test("SPX_COM1=track;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none");
  pc::advance(pc::kNsPerS);
  // the layout's decoder at 5 set to 14 steps as the tool and scripts set it
  pc::script_verb("steps")->apply("5 14");
  set_frame(7, 0x03);
  outportb(kCom1 + pc::UART_MCR, 0x09);  // booster on, main track
  // Address 5 was set to 14 steps before any packet is sent, because the same speed byte gives
  // another step at 28. The two bytes 0xC3 0xE8 hold a long address: the low six bits of the first
  // are 3, and 3 * 256 + 232 is 1000. The report counts 2 packets for locomotive 3, although four
  // are sent to it: its two CV writes are listed in their own table.
  const Bytes packets[] = {
      {0x03, 0x7F},        // 3: 28-step top speed, forward
      {0x03, 0x91},        // 3: F0, F1
      {0x04, 0x41},        // 4: emergency stop, reverse
      {0x05, 0x77},        // 5 (14 steps): step 6 forward with F0 (step 12 if read as 28)
      {0xC3, 0xE8, 0x6A},  // 1000: step 17 forward
      {0x82, 0xF9},        // accessory output 5 to 1, coil on
      {0x82, 0xFA},        // accessory output 6 to 0, coil on
      {0x83, 0xF0},        // accessory output 9 to 0, coil off
      {0x03, 0xEC, 0x02, 0x0A},        // CV writes on the main, each taken on its second copy:
      {0x03, 0xEC, 0x02, 0x0A},        // locomotive 3, CV 3 := 10
      {0x81, 0xF0, 0xEE, 0x00, 0x07},  // accessory decoder 1, CV 513 := 7
      {0x81, 0xF0, 0xEE, 0x00, 0x07},
  };
  for (const Bytes& b : packets) {
    send(dcc_chars(dcc_bits(with_xor(b), 17)));
    delay(5);
  }
  // All 12 must have been decoded before the copy is taken; with some missing, the long text
  // comparison below would fail without showing why.
  ASSERT_EQ(pc::track_packets().size(), std::size(packets));
  MachinePtr m = copy_of_test_machine();
  m->short_circuit = 1;
  // The Motorola entries are written straight into the copy and no packets are sent for them. The
  // index is the address, here 24 and 80.
  m->motorola[24] = pc::TrackMotorola{7, 1, 1, 0x02, 1, 7, 0, 4};
  m->motorola[80] = pc::TrackMotorola{1, -1, 0, 0, 0, 1, 0, 2};
  // Bits 0 and 2 appear as F1 and F3 in the report; the top bit is not shown as a function.
  m->motorola_function[78] = 0x85;
  m->motorola_accessory[13] = 1;
  // Position 0 looks the same as an output never addressed, so the separate seen marks decide what
  // is listed. Output 14 has no position set and still appears, with position 0.
  pc::mark_accessory_seen(m->motorola_accessory_seen, 13);
  pc::mark_accessory_seen(m->motorola_accessory_seen, 14);
  std::string dir = fresh_dir("track");
  write_machine(dir + "/" + kMachineName, *m);

  Ran r = tool(dir, {"track"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "booster on COM1: on, main track\n"
            "booster: short circuit on\n"
            "packets: 12 valid, 0 malformed\n"
            "DCC locomotives:\n"
            "  address  steps  direction  speed           packets  functions\n"
            "        3     28  forward    step 28               2  F0 F1\n"
            "        4     28  reverse    emergency stop        1  -\n"
            "        5     14  forward    step 6                1  F0\n"
            "     1000     28  forward    step 17               1  -\n"
            "Motorola locomotives:\n"
            "  address  format  direction  speed    packets  functions\n"
            "       24  new     forward    step 6         4  F0 F2\n"
            "       80  old     reverse    stop           2  -\n"
            "Motorola function decoders:\n"
            "  address  functions\n"
            "       78  F1 F3\n"
            "DCC accessory outputs:\n"
            "  output  position  coil\n"
            "       5         1  on\n"
            "       6         0  on\n"
            "       9         0  off\n"
            "Motorola accessory outputs:\n"
            "  output  position  coil\n"
            "      13         1  off\n"
            "      14         0  off\n"
            "DCC CVs written on the main:\n"
            "  decoder     address    CV  value\n"
            "  locomotive        3     3     10\n"
            "  accessory         1   513      7\n");
}

TEST(SpxPc, ShowsTheProgrammingTrack) {
  std::string dir = fresh_dir("prog");
  MachinePtr m = running_layout();
  // The index counts ports from 0, so 1 is COM2, the name the last line of the report gives.
  m->booster_lines[1] = 3;  // COM2: booster on, programming track
  m->ack_circuit = 0;
  // One microsecond is the smallest step and must print as 0.001 ms, not be rounded to 0. With
  // 12345 it shows that three decimals are kept.
  m->ack_delay_us = 1;
  m->ack_length_us = 12345;
  write_machine(dir + "/" + kMachineName, *m);
  Ran r = tool(dir, {"prog"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "acknowledge circuit: off\n"
            "decoder on the programming track: on\n"
            "acknowledge: 0.001 ms after the end bit, 12.345 ms long\n"
            "programming track: powered by COM2\n");
}

// The screen a real program left: as text, and to a file exactly as the program's own dump.
TEST(SpxPc, DumpsTheScreenAProgramLeft) {
  std::string dir = fresh_dir("screen");
  std::ofstream(dir + "/keys.script") << "100 stop\n";
  // The program runs headless, is ended by the script at 100 ms and writes its own dump as it
  // goes, which the tool's output is compared with.
  Ran prog = run_in(dir, {SPX_CONSOLE_CHECK},
                    {"SPX_SCREEN=headless", "SPX_PACE=free", "SPX_SCRIPT=keys.script",
                     "SPX_SCREEN_DUMP=program.dump"});
  ASSERT_EQ(prog.status, 0) << prog.err;
  // Taken after the program has ended, so that differences at the end of the test come from the
  // tool alone.
  MachinePtr before = read_machine(dir + "/" + kMachineName);
  ASSERT_TRUE(before);
  std::string program_dump = read_file(dir + "/program.dump");

  Ran text = tool(dir, {"screen"});
  EXPECT_EQ(text.status, 0) << text.err;
  std::vector<std::string> rows = lines_of(text.out);
  // The sizes are asserted first because the loop below indexes both lists.
  ASSERT_EQ(rows.size(), 25u);
  std::vector<std::string> dump_rows = lines_of(program_dump);
  ASSERT_EQ(dump_rows.size(), 77u);
  // The first 25 lines of a dump are the text rows, which the tool prints alone when no file is
  // named.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(rows[i], dump_rows[i]) << "row " << i + 1;
  // The program writes these 16 characters at column 1 of row 1, so the comparison is not between
  // two blank screens.
  EXPECT_EQ(rows[0].substr(0, 16), "Spoorvex console");

  Ran file = tool(dir, {"screen", "tool.dump"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  // Here the whole dump must match byte for byte, not just the text rows.
  EXPECT_EQ(read_file(dir + "/tool.dump"), program_dump);

  // A file that cannot be written gives status 1, unlike the 2 for wrong arguments.
  Ran bad = tool(dir, {"screen", "no-such-dir/tool.dump"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot write no-such-dir/tool.dump"), std::string::npos) << bad.err;

  MachinePtr after = read_machine(dir + "/" + kMachineName);
  ASSERT_TRUE(after);
  // None of the three screen commands, the failed one included, may touch the machine file.
  EXPECT_TRUE(same(*after, *before));
}

}  // namespace
