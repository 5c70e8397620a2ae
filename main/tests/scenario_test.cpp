// Scenarios of the real program: Spoorvex started headless and free-paced in a scratch working
// directory with a script of keys, its screen dumps, trace, saved files and the decoded track
// state of the machine file checked afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"
#include "pc/machine.h"

namespace {

using spx_test::Dump;
using spx_test::loc_line;
using spx_test::WorkDir;

const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";

struct Outcome {
  int rc = -1;
  std::string log;
};

class Scenario : public ::testing::Test {
 protected:
  Outcome run(const std::string& script, const std::vector<std::string>& args = {},
          std::map<std::string, std::string> env = {}) {
    dir_->write("script.txt", script);
    env.emplace("SPX_SCREEN", "headless");
    env.emplace("SPX_PACE", "free");
    env.emplace("SPX_SCRIPT", "script.txt");
    env.emplace("SPX_SCREEN_DUMP", "end.txt");
    env.emplace("SPX_TRACE", "trace.txt");
    env.emplace("SPX_STOP_AFTER", "120");
    env.emplace("SPX_COM2", "none");
    Outcome r;
    r.rc = spx_test::run_program(kSpoorvex, args, dir_->path(), env);
    r.log = dir_->read("program.log");
    return r;
  }
  Dump dump(const std::string& name) {
    Dump d = spx_test::read_dump(*dir_ / name);
    EXPECT_TRUE(d.ok) << name;
    return d;
  }
  // The decoded track and the rest of the machine as the program left it.
  std::unique_ptr<pc::Machine> machine() {
    auto m = std::make_unique<pc::Machine>();
    EXPECT_TRUE(spx_test::read_machine(dir_->path(), m.get()));
    EXPECT_EQ(m->magic, pc::kMachineMagic);
    return m;
  }
  std::vector<std::string> trace_lines(const std::string& what) {
    std::vector<std::string> out;
    std::istringstream in(dir_->read("trace.txt"));
    std::string line;
    while (std::getline(in, line))
      if (line.find(what) != std::string::npos) out.push_back(line);
    return out;
  }
  // The value of the last modem-control write of the booster port.
  std::string last_booster_mcr() {
    std::vector<std::string> mcr = trace_lines("COM1 MCR");
    return mcr.empty() ? "" : mcr.back().substr(mcr.back().size() - 2);
  }
  // The database line of a locomotive.
  std::string db_line(const std::string& name) {
    std::istringstream in(dir_->read("spoorvex.dbf"));
    std::string line;
    while (std::getline(in, line))
      if (line.find("\"" + name) != std::string::npos) return line;
    return "";
  }
  std::unique_ptr<WorkDir> dir_ = std::make_unique<WorkDir>();
};

// Quit: Enter asks the question, Enter answers it.
const char* kQuit = "%d key Enter\n%d key Enter\n";
std::string quit_at(int ms) {
  char buf[64];
  std::snprintf(buf, sizeof buf, kQuit, ms, ms + 600);
  return buf;
}

// ---- start-up ----

struct ExampleCase {
  std::vector<std::string> args;
  const char* prefix;  // of the message
  const char* name;
  const char* type;
  int address;
  const char* turnout_type;
};

TEST_F(Scenario, AnEmptyDirectoryGetsTheExampleLocomotiveAndTurnouts) {
  const ExampleCase cases[] = {
      {{}, "Mot-", "Motorola Oud", "MO ", 1, "MA"},
      {{"DCC"}, "DCC-", "DCC baseline", "NB ", 3, "NA"},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.prefix);
    dir_ = std::make_unique<WorkDir>();
    Outcome r = run("9500 dump start.txt\n"
                "10000 key Space\n"
                "12500 dump on.txt\n"
                "13000 key Space\n" +
                    quit_at(14000),
                c.args);
    ASSERT_EQ(r.rc, 0) << r.log;
    Dump start = dump("start.txt");
    std::string msg = std::string(" Er zijn, als voorbeeld, 1 ") + c.prefix + "locomotief en 4 " +
                      c.prefix + "wissels gedefiniered";
    EXPECT_EQ(start.at(5, 24, msg.size()), msg);
    EXPECT_EQ(start.fg_at(7, 24), 14);
    EXPECT_TRUE(start.blink_at(7, 24));
    // the start screen is up, with the calibration and the S88 interface
    EXPECT_EQ(start.ch(2, 3), 201);
    EXPECT_EQ(start.at(39, 14, 26), "S88-LPT interface op LPT1 ");
    EXPECT_EQ(start.at(22, 21, 12), "versie 8.0.g");
    // ini file and start-screen file
    std::string ini = dir_->read("Spoorvex.ini");
    EXPECT_EQ(ini.rfind("versie:8.0.g ", 0), 0u) << ini;
    EXPECT_NE(ini.find("UL="), std::string::npos);
    EXPECT_TRUE(dir_->exists("spx-spec.tmp"));
    // on the track and in the saved database
    Dump on = dump("on.txt");
    EXPECT_EQ(on.at(2, 2, std::strlen(c.name)), c.name);
    std::string db = dir_->read("spoorvex.dbf");
    EXPECT_NE(db.find(std::string(c.type)), std::string::npos) << db;
    char addr[16];
    std::snprintf(addr, sizeof addr, "\" %5d ", c.address);
    EXPECT_NE(db.find(addr), std::string::npos) << db;
    for (int a = 1; a <= 4; ++a) {
      char w[32];
      std::snprintf(w, sizeof w, "%s  %4d ", c.turnout_type, a);
      EXPECT_NE(db.find(w), std::string::npos) << w << "\n" << db;
    }
    auto m = machine();
    if (c.type[0] == 'M')
      EXPECT_GT(m->motorola[1].packets, 0u);
    else
      EXPECT_GT(m->dcc[3].packets, 0u);
    EXPECT_EQ(last_booster_mcr(), "08");
  }
}

TEST_F(Scenario, TheS88ClockIsCalibratedOnceAndThenTakenFromTheIni) {
  const std::string script = "1500 dump early.txt\n" + quit_at(11000);
  ASSERT_EQ(run(script).rc, 0);
  EXPECT_NE(dump("early.txt").text[24].find("Calibreer S88LPT-klokfrequentie op 10 kHz."),
            std::string::npos);
  std::string ini1 = dir_->read("Spoorvex.ini");
  size_t ul = ini1.find("UL=");
  ASSERT_NE(ul, std::string::npos);
  int count = std::atoi(ini1.c_str() + ul + 3);
  EXPECT_GT(count, 1);
  std::vector<std::string> mcr = trace_lines("COM1 MCR");

  // a second start in the same directory (a fresh machine) takes the count from the ini
  spx_test::fs::remove(*dir_ / ".spoorvex-pc");
  spx_test::fs::remove(*dir_ / "trace.txt");
  ASSERT_EQ(run(script).rc, 0);
  EXPECT_EQ(dump("early.txt").text[24].find("Calibreer"), std::string::npos);
  std::string ini2 = dir_->read("Spoorvex.ini");
  EXPECT_EQ(std::atoi(ini2.c_str() + ini2.find("UL=") + 3), count);
  // the calibration window (booster off with the programming relay on, 0Ah, until 08h) is
  // one clock measurement long now
  auto window = [&](const std::vector<std::string>& lines) {
    double on = -1;
    for (const std::string& l : lines) {
      if (l.size() >= 2 && l.substr(l.size() - 2) == "0a") on = std::stod(l) / 1e6;
      if (on >= 0 && l.size() >= 2 && l.substr(l.size() - 2) == "08") return std::stod(l) / 1e6 - on;
    }
    return -1.0;
  };
  double w1 = window(mcr);
  double w2 = window(trace_lines("COM1 MCR"));
  EXPECT_GT(w1, 0);
  EXPECT_GT(w2, 0);
  EXPECT_LT(w2, w1 / 2) << w1 << " " << w2;

  // an ini file of another version asks for a new calibration
  std::string other = ini2;
  other.replace(0, std::strlen("versie:8.0.g"), "versie:7.9.x");
  dir_->write("Spoorvex.ini", other);
  spx_test::fs::remove(*dir_ / ".spoorvex-pc");
  ASSERT_EQ(run(script).rc, 0);
  Dump early = dump("early.txt");
  EXPECT_NE(early.text[24].find("Calibreer"), std::string::npos);
  EXPECT_EQ(early.at(39, 14, 13), "nieuwe versie");
  EXPECT_TRUE(early.blink_at(39, 14));
}

// An ini from the time when each chain could have 31 modules still starts the program.
TEST_F(Scenario, AnIniWithTooManyS88ModulesStartsWithTheSecondaryChainCut) {
  dir_->write("Spoorvex.ini", "versie:8.0.g S88=31:2 \n");
  Outcome r = run("12000 dump start.txt\n" + quit_at(13000));  // after the S88 calibration
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump start = dump("start.txt");
  EXPECT_NE(start.text[24].find("S88=31:2: meer dan 31 modules, tweede keten ingekort tot 0"),
            std::string::npos)
      << start.text[24];
  EXPECT_EQ(dir_->read("Spoorvex.ini").find("S88=31:2"), std::string::npos);  // written as cut
}

TEST_F(Scenario, TheSamePortForBoosterAndHostIsFatalBeforeAnyPortIsTouched) {
  Outcome r = run(quit_at(11000), {"CB=2", "CI=2"}, {{"SPX_COM2", "track"}});
  EXPECT_EQ(r.rc, 1) << r.log;
  Dump end = dump("end.txt");
  EXPECT_NE(end.text[24].find("fout in compoort defenities CB=2  CI=2"), std::string::npos)
      << end.text[24];
  EXPECT_TRUE(trace_lines("COM2").empty());
  EXPECT_TRUE(trace_lines("COM1").empty());
}

// The row of the screen that holds text, or 0.
int row_of(const Dump& d, const std::string& text) {
  for (int y = 1; y <= 25; ++y)
    if (d.text[y - 1].find(text) != std::string::npos) return y;
  return 0;
}

TEST_F(Scenario, ABadParameterIsPrintedWhereTheCursorIsWhiteOnBlack) {
  Outcome r = run(quit_at(11000), {"ZZ"});
  EXPECT_EQ(r.rc, 1) << r.log;
  Dump end = dump("end.txt");
  const std::string msg = " >>ZZ<< onbekende / verkeerde parameter ";
  // an empty directory lists no database name: the cursor is still home, and the line feed at
  // the message's end scrolls nothing
  EXPECT_EQ(row_of(end, msg), 1) << end.all();
  EXPECT_EQ(end.at(1, 1, msg.size()), msg);
  EXPECT_EQ(end.fg_at(3, 1), 15);
  EXPECT_EQ(end.bg_at(3, 1), 0);
  EXPECT_EQ(end.text[24], std::string(80, ' '));
}

TEST_F(Scenario, TooManyLocomotivesIsSaidAtItsOwnPlaceOnLine25) {
  std::string db;
  for (int i = 1; i <= 101; ++i) db += loc_line("N1", "L", i);
  dir_->write("spoorvex.dbf", db);
  Outcome r = run(quit_at(11000));
  EXPECT_EQ(r.rc, 1) << r.log;
  Dump end = dump("end.txt");
  const std::string msg = " Te veel (>100) locomotieven in spoorvex.dbf ";
  EXPECT_EQ(end.at(1, 25, 19), std::string(19, ' '));
  EXPECT_EQ(end.at(20, 25, msg.size()), msg);
  EXPECT_EQ(end.fg_at(22, 25), 12);
  EXPECT_TRUE(end.blink_at(22, 25));
  EXPECT_EQ(end.bg_at(22, 25), 0);
}

TEST_F(Scenario, WithoutAParallelPortNoS88InterfaceIsClaimed) {
  Outcome r = run("9500 dump start.txt\n" + quit_at(10000), {}, {{"SPX_LPT1", "none"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump start = dump("start.txt");
  // the calibration's report at column 5, the interface's at column 39 (over its end)
  EXPECT_EQ(start.at(5, 14, 20), "System BIOS reports ");
  EXPECT_EQ(start.at(39, 14, 34), "geen S88-LPT interface aangesloten");
}

TEST_F(Scenario, WithoutTheStartScreenProgramTheReasonsAreShown) {
  spx_test::fs::create_directories(*dir_ / "nobin");
  Outcome r = run("9500 dump start.txt\n" + quit_at(10000),
                  {}, {{"SPX_BIN", (*dir_ / "nobin").string()}});
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump start = dump("start.txt");
  const std::string first =
      "   Het opstartscherm (spx-spec.exe) kan niet worden gestart, redenen:        ";
  EXPECT_EQ(start.at(1, 19, first.size()), first);
  EXPECT_EQ(start.at(30, 22, 15), "S P X - S P E C");
  EXPECT_EQ(start.at(5, 14, 13), "calibreren op");
}

TEST_F(Scenario, TheExchangeFilesAreDeletedAtTheEndUnlessDebug) {
  const std::vector<std::string> gone = {"newwis.tmp", "wissels.tmp", "locs.tmp", "prog.tmp",
                                         "chd-naam.tmp", "SPX-LDW2.TMP"};
  const std::vector<std::string> kept = {"spx-init.tmp", "other.tmp"};
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "DEBUG" : "normal");
    dir_ = std::make_unique<WorkDir>();
    for (const std::string& f : gone) dir_->write(f, "x\n");
    for (const std::string& f : kept) dir_->write(f, "x\n");
    Outcome r = run(quit_at(10000), debug ? std::vector<std::string>{"DEBUG"}
                                          : std::vector<std::string>{});
    ASSERT_EQ(r.rc, 0) << r.log;
    for (const std::string& f : gone) EXPECT_EQ(dir_->exists(f), debug) << f;
    for (const std::string& f : kept) EXPECT_TRUE(dir_->exists(f)) << f;
    EXPECT_TRUE(dir_->exists("spx-spec.tmp"));
  }
}

TEST_F(Scenario, AnArrowKeyAnsweringTheQuitQuestionIsConsumedWhole) {
  // Left is 0 and scan code 75, which read alone would be 'K', the character-table key
  Outcome r = run("10000 key Enter\n"
                  "10500 key Left\n"
                  "12000 dump after.txt\n" +
                  quit_at(12500));
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump after = dump("after.txt");
  EXPECT_NE(after.bg_at(1, 1), 3) << after.all();  // no character table
  EXPECT_EQ(after.at(30, 24, 21) == " Spoorvex afgesloten ", false);
  EXPECT_EQ(dump("end.txt").at(30, 24, 21), " Spoorvex afgesloten ");
}

TEST_F(Scenario, AFatalErrorWithTheTrackOnLeavesTheBoosterOff) {
  // a P50X host ('x') sends a binary command that does not exist while the track is on
  Outcome r = run("10000 key Space\n"
                  "12000 host 78 EE\n" +
                      quit_at(14000),
                  {}, {{"SPX_COM2", "pty"}});
  EXPECT_EQ(r.rc, 1) << r.log;
  Dump end = dump("end.txt");
  EXPECT_NE(end.text[24].find("EEh : onbekend (hexadecimaal) P50xb commando"), std::string::npos)
      << end.text[24];
  std::vector<std::string> mcr = trace_lines("COM1 MCR");
  ASSERT_GE(mcr.size(), 2u);
  EXPECT_EQ(mcr[mcr.size() - 2].substr(mcr[mcr.size() - 2].size() - 2), "09");  // it was on
  EXPECT_EQ(last_booster_mcr(), "08");
  // nothing left the booster port after it was switched off
  std::vector<std::string> tx = trace_lines("COM1 TX");
  ASSERT_FALSE(tx.empty());
  EXPECT_LT(std::stoull(tx.back()), std::stoull(mcr.back()));
}

TEST_F(Scenario, ALineBreakWithTheTrackOnLeavesTheTrackItsSignal) {
  // the break has the loop poll only the host until a key comes; the track stays refreshed
  Outcome r = run("10000 key Space\n"
                  "12000 host-break\n"
                  "16000 key Space\n" +
                      quit_at(18000),
                  {}, {{"SPX_COM2", "pty"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  int after_break = 0;
  for (const std::string& tx : trace_lines("COM1 TX")) {
    unsigned long long us = std::stoull(tx);
    if (us > 12500000 && us < 15500000) ++after_break;
  }
  EXPECT_GT(after_break, 1000);
  EXPECT_EQ(last_booster_mcr(), "08");
}

// A host that leaves a command unfinished (a stray 61h as some host programs send when they
// shut down, an XLok cut off after its address) gets no reply, and the keyboard is served
// again a second later; the next whole command is answered.
TEST_F(Scenario, AnUnfinishedHostCommandIsDroppedAndTheKeyboardServedAgain) {
  Outcome r = run("10000 key Space\n"
                  "10500 host C4\n"
                  "11000 host 61\n"
                  "13000 host 80 03\n"
                  "15000 key Space\n"  // track off
                  "16000 host 78 5A 7A 41 31 0D\n" +
                      quit_at(17000),
                  {}, {{"SPX_COM2", "pty"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  std::string sent;
  for (const std::string& tx : trace_lines("COM2 TX"))
    sent += static_cast<char>(std::stoi(tx.substr(tx.size() - 2), nullptr, 16));
  EXPECT_EQ(sent, std::string(1, '\0') + "P50X only mode (P50 is disabled)\r]");
  // the booster went off at the key, not before it and not only at the end
  unsigned long long off_us = 0;
  for (const std::string& m : trace_lines("COM1 MCR")) {
    unsigned long long us = std::stoull(m);
    if (us > 10500000 && m.substr(m.size() - 2) == "08") {
      off_us = us;
      break;
    }
  }
  EXPECT_GT(off_us, 15000000u);
  EXPECT_LT(off_us, 15500000u);
}

// The database is saved at the track-off; a change made with the track off is saved by the
// quit, and a quit after no change leaves the file as it was.
TEST_F(Scenario, AQuitSavesWhatChangedWithTheTrackOff) {
  const std::string db = "// eigen commentaar\n" + loc_line("N1 ", "DCC Loc", 3);
  dir_->write("spoorvex.dbf", db);
  Outcome r = run(quit_at(10000));
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(dir_->read("spoorvex.dbf"), db);  // nothing changed: not written

  r = run("10000 key Backspace\n" + quit_at(11000));  // out of use
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(db_line("DCC Loc").substr(0, 4), "N1 n") << dir_->read("spoorvex.dbf");
}

// One output of a signal-function decoder in the file: the completion makes the other three
// of its decoder for the packet, and they stay off the panel, also after a save and a start.
TEST_F(Scenario, SignalGroupCompletionKeepsTheMembersItMadeOffThePanel) {
  dir_->write("spoorvex.dbf", "NA     17    1  1 \n");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::filesystem::remove(*dir_ / ".spoorvex-pc");  // a fresh machine: the clock from 0
    Outcome r = run("10000 key Space\n"
                    "12000 dump on.txt\n"
                    "13000 key Space\n" +  // track off: saved
                    quit_at(14000));
    ASSERT_EQ(r.rc, 0) << r.log;
    std::string panel = dump("on.txt").all();
    EXPECT_NE(panel.find(" 17 "), std::string::npos) << panel;
    for (const char* member : {" 18 ", " 19 ", " 20 "})
      EXPECT_EQ(panel.find(member), std::string::npos) << member << panel;
    std::string db = dir_->read("spoorvex.dbf");
    EXPECT_NE(db.find("NA    17    1  1"), std::string::npos) << db;
    EXPECT_EQ(db.find("   18 "), std::string::npos) << db;
  }
}

// The crane (RM=20:3 on the command line) is refreshed at every third step in place of the
// locomotive in turn, also when a second decoder's hidden record is put before it.
TEST_F(Scenario, TheCraneFollowsItsLocomotive) {
  std::string master = loc_line("MN ", "Master", 10);
  master.replace(master.find("    0     "), 10, "   11 MN  ");  // extra decoder 11
  dir_->write("spoorvex.dbf", "RM=20\n" + master + loc_line("MN ", "Kraan", 20) +
                                  loc_line("MN ", "Andere", 30));
  Outcome r = run("10000 key Space\n"
                  "14000 stop\n",
                  {"RM=20:3"});
  ASSERT_EQ(r.rc, 0) << r.log;
  auto m = machine();
  uint32_t crane = m->motorola[20].packets;
  uint32_t other = m->motorola[30].packets;
  EXPECT_GT(other, 0u);
  EXPECT_GT(crane, 2 * other);
  EXPECT_LT(m->motorola[11].packets, 2 * other);  // the hidden record: only its own turns
}

// A burst of the track log: its start, the end of its last whole send, its address.
struct Burst {
  unsigned long long start = 0, end = 0;
  std::string address;
};

std::vector<Burst> bursts(const std::string& log) {
  std::vector<Burst> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    Burst b;
    std::string port, what, power, protocol, bit;
    f >> b.start >> port >> what >> power >> protocol >> bit >> b.address;
    size_t e = line.find(" end=");
    if (what != "burst" || e == std::string::npos) continue;
    b.end = std::stoull(line.substr(e + 5));
    out.push_back(b);
  }
  return out;
}

// The addresses of the bursts that start after from_us.
std::vector<std::string> burst_addresses(const std::string& log, unsigned long long from_us) {
  std::vector<std::string> out;
  for (const Burst& b : bursts(log))
    if (b.start > from_us) out.push_back(b.address);
  return out;
}

// Two records at address 3, the first selected: the double-address check at the track-off
// makes both inactive, so neither is sent after the next track-on (the idle packet is).
TEST_F(Scenario, EveryRecordOfADoubledAddressEndsInactive) {
  dir_->write("spoorvex.dbf", loc_line("N1 ", "Eerste", 3) + loc_line("N1 ", "Tweede", 3));
  Outcome r = run("10000 key Space\n"
                  "12000 key Space\n"
                  "13000 key Space\n"
                  "15000 stop\n",
                  {}, {{"SPX_TRACK_LOG", "track.log"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  std::vector<std::string> before = burst_addresses(dir_->read("track.log"), 10000000);
  EXPECT_NE(std::find(before.begin(), before.end(), "3"), before.end());  // both sent at first
  std::vector<std::string> after = burst_addresses(dir_->read("track.log"), 13000000);
  ASSERT_FALSE(after.empty());
  for (const std::string& a : after) EXPECT_EQ(a, "-");
}

// Fifty locomotives, and below them, on lines the screen never shows: an M7 record (a type
// the reader takes but no builder sends) and an N1 at 200 (an address a short address cannot
// carry). The M7 is made inactive at the track-on, not sent in a turnout's frame; the N1 is
// reported.
TEST_F(Scenario, RecordsThatCannotBeSentAreInactiveOrReported) {
  std::string db;
  for (int a = 10; a < 60; ++a) db += loc_line("MN ", "Loc " + std::to_string(a), a);
  db += loc_line("M7 ", "Zeven", 5) + loc_line("N1 ", "Te hoog", 200) + "NA      1    0 \n";
  dir_->write("spoorvex.dbf", db);
  Outcome r = run("10000 key Space\n"
                  "11000 dump on.txt\n"
                  "16000 stop\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  Dump on = dump("on.txt");
  EXPECT_NE(on.text[24].find("Te hoog: adres 200 past niet bij type N1, niet verzonden"),
            std::string::npos)
      << on.text[24];
  // no Motorola turnout here: nothing may go out in the accessory frame (divisor 1, 8E2)
  EXPECT_TRUE(trace_lines("COM1 TX 1 1f").empty());
  auto m = machine();
  EXPECT_GT(m->motorola[59].packets, 0u);  // the refresh came round to the last lines
}

// Turnout 6 waits for the coil of turnout 5 on the same decoder, held 15.2 s; a key pressed
// meanwhile must not stop the refresh of the powered track.
TEST_F(Scenario, AKeyDuringALongCoilWaitDoesNotStopTheRefresh) {
  dir_->write("spoorvex.dbf", loc_line("N1 ", "DCC Loc", 3) +
                                  "NA      5    1 -15 \n"
                                  "NA      6    1 \n");
  Outcome r = run("10000 key Space\n"
                  "12000 key 5\n"
                  "12100 key Enter\n"  // coil of 5 on until 27.3 s
                  "12500 key 6\n"
                  "12600 key Enter\n"  // 6 waits for it
                  "13000 key Down\n"   // a key while it waits
                  "30000 stop\n",
                  {}, {{"SPX_TRACK_LOG", "track.log"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  // the locomotive's bursts cover the wait: no silence of the refresh from 14 s to 26 s
  unsigned long long covered_to = 14000000;
  for (const Burst& b : bursts(dir_->read("track.log")))
    if (b.address == "3" && b.start <= covered_to + 100000 && b.end > covered_to)
      covered_to = b.end;
  EXPECT_GT(covered_to, 26000000u);
  auto m = machine();
  EXPECT_EQ(m->dcc_accessory[5] & 1, 0);  // both went from straight to diverging
  EXPECT_EQ(m->dcc_accessory[6] & 1, 0);
}

// A PC without a parallel port: no S88 clock to time the gaps with, and still a Motorola
// signal (each packet repeated after its pause) and DCC after each frame change.
TEST_F(Scenario, WithoutAParallelPortTheGapsStillTakeTheirTime) {
  dir_->write("spoorvex.dbf", loc_line("N1 ", "DCC Loc", 3) + loc_line("MN ", "Mot Loc", 24) +
                                  "NA      5    0 \n");
  Outcome r = run("10000 key Space\n"
                  "11000 text +++\n"  // the DCC locomotive: three steps
                  "11500 key Down\n"
                  "11600 text ++\n"   // the Motorola one: two
                  "14000 key Space\n" +
                      quit_at(15000),
                  {}, {{"SPX_LPT1", "none"}, {"SPX_TRACK_LOG", "track.log"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  auto m = machine();
  EXPECT_EQ(m->track_violations, 0u);
  EXPECT_GT(m->motorola[24].packets, 10u);
  EXPECT_EQ(m->motorola[24].speed, 3);  // step 2 of 14
  EXPECT_EQ(m->dcc[3].speed, 4);        // step 3 of 28
  std::string log = dir_->read("track.log");
  EXPECT_EQ(log.find("violation="), std::string::npos) << log.substr(0, 2000);
}

// ---- driving ----

TEST_F(Scenario, DriveADccAndAMotorolaLocomotiveSwitchATurnoutAndTurnTheTurntable) {
  dir_->write("spoorvex.dbf", "DR=8\n" + loc_line("N1 ", "DCC Loc", 3) +
                                 loc_line("MN ", "Mot Loc", 24) +
                                 "NA      5    0 \n"
                                 "MA      6    1 \n");
  Outcome r = run(
      "10000 key Space\n"         // track on
      "12000 dump on.txt\n"
      "12100 text +++++\n"        // DCC locomotive: five steps up
      "12600 key Esc\n"           // F0 .. F4
      "12700 key F1\n"
      "12800 key F2\n"
      "12900 key F3\n"
      "13000 key F4\n"
      "13500 key Down\n"          // the Motorola locomotive
      "13600 text +++\n"
      "13800 key Esc\n"
      "13900 key F1\n"
      "14000 key F2\n"
      "14100 key F3\n"
      "14200 key F4\n"
      "14500 key 5\n"             // turnout 5
      "14600 key Enter\n"
      "15000 key d\n"             // the turntable to track 4
      "15100 key 4\n"
      "18000 dump drive.txt\n"
      "18500 key Space\n"         // track off: the database is saved
      "19500 dump off.txt\n"
      "49500 dump idle.txt\n"     // 30 s after the track-off the start screen is back
      "50000 key Up\n"            // and an arrow key brings the main screen again
      "51000 dump main.txt\n" +
      quit_at(52000));
  ASSERT_EQ(r.rc, 0) << r.log;

  Dump on = dump("on.txt");
  EXPECT_EQ(on.at(2, 2, 7), "DCC Loc");
  EXPECT_EQ(on.at(2, 3, 7), "Mot Loc");

  Dump drive = dump("drive.txt");
  // the line's offsets count from column 1: F0 at 15, F1.. from 16, the speed at 25
  EXPECT_EQ(drive.at(17, 2, 5), "1234.") << drive.all();   // F1..F4 on, F5 off
  EXPECT_EQ(drive.ch(16, 2), 223);                          // F0
  EXPECT_EQ(drive.fg_at(16, 2), 15);                        // on, forward
  EXPECT_EQ(drive.at(26, 2, 1), "5");                       // DCC step 5
  EXPECT_EQ(drive.at(17, 3, 4), "1234");
  EXPECT_EQ(drive.at(26, 3, 1), "3");                       // Motorola step 3
  EXPECT_NE(drive.all().find("Draaischijf spoor 4"), std::string::npos) << drive.all();

  Dump off = dump("off.txt");
  EXPECT_NE(off.text[24].find("T r e i n b a a n    A f g e s c h a k e l d"), std::string::npos);

  Dump idle = dump("idle.txt");
  EXPECT_EQ(idle.ch(2, 3), 201);
  EXPECT_EQ(idle.at(30, 3, 19), "  S p o o r v e x  ");
  Dump main_screen = dump("main.txt");
  EXPECT_EQ(main_screen.at(2, 2, 7), "DCC Loc");
  EXPECT_EQ(main_screen.ch(2, 3) == 201, false);

  // what the decoders on the track saw
  auto m = machine();
  EXPECT_EQ(m->dcc[3].speed, 6);         // step 5 of 28, coded as the internal step
  EXPECT_EQ(m->dcc[3].dir, 1);
  EXPECT_EQ(m->dcc[3].functions & 0x1F, 0x1Fu);
  EXPECT_EQ(m->motorola[24].speed, 4);   // step 3 of 14
  EXPECT_EQ(m->motorola[24].f0, 1);
  EXPECT_EQ(m->motorola[24].functions, 0x0F);
  EXPECT_EQ(m->dcc_accessory[5] & 1, 1);         // turnout 5 from 0 to 1
  EXPECT_EQ(m->motorola_accessory[6] & 1, 1);    // turnout 6 initialised as stored
  EXPECT_EQ(m->motorola_accessory[230] & 1, 1);  // track 4: address 230, position 1
  EXPECT_EQ(m->track_violations, 0u);

  // saved at the track-off: functions, the turnout and the turntable
  std::string db = dir_->read("spoorvex.dbf");
  // F0..F4 on, F5..F16 off
  const std::string functions = "  1  1  1  1  1  0  0  0  0  0  0  0  0  0  0  0  0";
  EXPECT_NE(db_line("DCC Loc").find(functions), std::string::npos) << db;
  EXPECT_NE(db_line("Mot Loc").find(functions), std::string::npos) << db;
  EXPECT_NE(db.find("NA     5    1"), std::string::npos) << db;
  EXPECT_NE(db.find("DR=4"), std::string::npos) << db;

  // the booster is off at the end and no packet left the port after the last track-off
  EXPECT_EQ(last_booster_mcr(), "08");
  Dump end = dump("end.txt");
  EXPECT_EQ(end.at(30, 24, 21), " Spoorvex afgesloten ");
}

// A host that drives an address the table does not have gets a record that can carry it: the
// long-address form above 127, so decoder 200 moves; what lies beyond DCC is refused.
TEST_F(Scenario, AHostCreatesLocomotivesAbove127WithTheLongAddress) {
  Outcome r = run("10000 host C4\n"
                  "10200 host A7\n"               // power on
                  "12000 host 80 C8 00 40 20\n"   // XLok 200: speed 64, forward
                  "12200 host 84 2C 01\n"         // XLokSts 300: created
                  "12400 host 80 00 28 40 20\n"   // XLok 10240: refused
                  "14000 stop\n",
                  {}, {{"SPX_COM2", "pty"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  auto m = machine();
  EXPECT_GT(m->dcc[200].packets, 0u);
  EXPECT_EQ(m->dcc[200].dir, 1);
  EXPECT_GT(m->dcc[200].speed, 2);
  EXPECT_EQ(m->track_violations, 0u);
  std::vector<std::string> tx = trace_lines("COM2 TX");
  ASSERT_GE(tx.size(), 5u);
  EXPECT_EQ(tx.back().substr(tx.back().size() - 2), "02");  // 10240: bad parameter
  EXPECT_EQ(db_line("Nieuw adr:200").substr(0, 3), "N3 ");
  EXPECT_EQ(db_line("Nieuw adr:300").substr(0, 3), "N3 ");
}

// Every function a host or the keyboard switches reaches the decoder with the command itself,
// also in a group that was never on before, and a group's last function also goes off. The
// run ends with the track on, so nothing but the commands built the packets.
TEST_F(Scenario, FunctionsReachTheDecoderOnAndOff) {
  // an empty directory and DCC: the example locomotive 3 (baseline) sends no F1-F4 group yet
  Outcome r = run("10000 key Space\n"
                  "10500 host C4\n"
                  "11000 host 80 03 00 00 B1\n"  // XLok: stop, forward, F1 on (bit 7: F1-F4)
                  "11200 host 88 0B 00 10\n"     // XFunc of a new locomotive 11: F5
                  "11400 host 89 0C 00 01\n"     // XFuncX of a new locomotive 12: F9
                  "13000 stop\n",
                  {"DC"}, {{"SPX_COM2", "pty"}});
  ASSERT_EQ(r.rc, 0) << r.log;
  auto m = machine();
  EXPECT_EQ(m->dcc[3].functions & 0x1E, 0x02u);  // F1 of F1..F4
  EXPECT_EQ(m->dcc[11].functions & 0x1E0, 0x20u);  // F5 of F5..F8
  EXPECT_EQ(m->dcc[12].functions & 0x1E00, 0x200u);  // F9 of F9..F12

  dir_ = std::make_unique<WorkDir>();
  dir_->write("spoorvex.dbf", loc_line("N1 ", "DCC Loc", 3));
  r = run("10000 key Space\n"
          "12000 key F9\n"  // after the first switch-on's initialisation
          "12500 key F9\n"
          "14000 stop\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  m = machine();
  EXPECT_GT(m->dcc[3].packets, 0u);
  EXPECT_EQ(m->dcc[3].functions & 0x200, 0u);  // F9 on and off again
}

}  // namespace
