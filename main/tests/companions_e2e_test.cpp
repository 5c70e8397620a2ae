// The companion keys end to end: the real Spoorvex, headless and free-paced, starts stand-in
// companions (tests/programs/standin.cpp, linked under the companions' names into a program
// directory of the test's own) through the runner. A stand-in records the exchange files it
// found and leaves the result files the test gave it; the test checks what the main program
// wrote, deleted, ran and merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"

namespace {

using spx_test::Dump;
using spx_test::name18;
using spx_test::pct;
using spx_test::WorkDir;
namespace fs = std::filesystem;

// The real program is started as a separate process, so these tests see only its exit code, its
// files, its trace and its screen dumps.
const std::string kSpoorvex = std::string(SPX_BIN_DIR) + "/spoorvex";
// Target of the symbolic links made by link(): one executable plays each companion and tells them
// apart by the name it is started under.
const std::string kStandin = SPX_STANDIN;

// Four locomotives (the second with a cab car, so its companion is record 3), two turnouts,
// the second with a contact, and a contact that sets the first.
const std::string kDatabase = spx_test::loc_line("N1 ", "BR 23", 3, 0, "") +
                              spx_test::loc_line("N1 ", "Stuurstand", 10, -11, "N1 ") +
                              spx_test::loc_line("MN ", "Krokodil", 24, 0, "") +
                              spx_test::loc_line("MX ", "Mfx loc", 30, 0, "") +
                              "NA   17    1 \n"
                              "NA   18    1  0  1.05 // wordt door S88-contact geschakeld \n"
                              "SA  2.01   17          // S88-contact 2.01 zet wissel 17 recht \n";

const std::string kLocsTmp = "DBF=spoorvex.dbf \nMotorola Oud protocol\n"
                             " 1 N1      3     0 " + name18("BR 23") + " \n"
                             " 2 N1     10   -11 " + name18("Stuurstand") + " N1  \n"
                             " 4 MN     24     0 " + name18("Krokodil") + " \n"
                             " 5 MX     30     0 " + name18("Mfx loc") + " \nUL ";

// Whether text holds pattern, '?' in the pattern standing for any one character.
bool has(const std::string& text, const std::string& pattern) {
  // The sum is compared, not a difference of sizes: text.size() - pattern.size() would wrap around
  // for a pattern longer than the text, whereas here the loop simply does not run. An empty
  // pattern is found at once, even in an empty text.
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < pattern.size() && (pattern[k] == '?' || pattern[k] == text[i + k])) ++k;
    // k reaches the full length only when no character stopped the inner loop; otherwise the
    // search starts again one position further on.
    if (k == pattern.size()) return true;
  }
  return false;
}

// What run() hands back: the exit code, and the program's log to print when a check on that code
// fails.
struct Outcome {
  // Stays distinct from the expected 0 and 1 until run_program has delivered the real exit code.
  int rc = -1;
  std::string log;
};

// Gives each test its own working directory and reads back what a run left there: standin.log for
// the companions that ran, seen-* for the files they found, trace.txt for the port writes. The
// readers open their files anew on each call, so they are meaningful only after run() has
// returned.
class Companions : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // Replaces the working directory by a new one holding just the database and the start screen.
  // SetUp calls it for each test; a test with several runs calls it again in between, and must
  // then repeat its links and files, because nothing carries over.
  void fresh() {
    dir_ = std::make_unique<WorkDir>();
    fs::create_directories(*dir_ / "bin");
    // Start-up runs the start screen every time. If it could not be started, SPEC would stay 0 and
    // the program would write its list of reasons over rows 19 to 24.
    link("SPX-SPEC");
    dir_->write("spoorvex.dbf", kDatabase);
  }
  // A stand-in under the name of a companion.
  void link(const std::string& name) { fs::create_symlink(kStandin, *dir_ / "bin" / name); }

  // Runs the program once to its end. Each script line is a time in virtual milliseconds, an
  // action and its argument, such as "12000 key l". The program works in dir_, so the database and
  // the exchange files are the ones placed there beforehand.
  Outcome run(const std::string& script, const std::vector<std::string>& args = {}) {
    dir_->write("script.txt", script);
    std::map<std::string, std::string> env = {
        {"SPX_SCREEN", "headless"}, {"SPX_PACE", "free"},       {"SPX_SCRIPT", "script.txt"},
        {"SPX_SCREEN_DUMP", "end.txt"}, {"SPX_TRACE", "trace.txt"}, {"SPX_STOP_AFTER", "200"},
        {"SPX_COM2", "none"},       {"SPX_BIN", (*dir_ / "bin").string()}};
    Outcome r;
    r.rc = spx_test::run_program(kSpoorvex, args, dir_->path(), env);
    r.log = dir_->read("program.log");
    return r;
  }

  // The stand-ins' runs: name, virtual ms, the .tmp files present.
  struct Run {
    // In lower case, whatever the case of the link: SPX-HELP is logged as spx-help. The file names
    // below keep the case they have on disk.
    std::string name;
    long ms = 0;
    std::vector<std::string> files;
  };
  // Parses standin.log, one line per start in the order of starting. The words after the name and
  // the time are file names; a line without any gives an empty list.
  std::vector<Run> runs() {
    std::vector<Run> out;
    std::istringstream in(dir_->read("standin.log"));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      Run r;
      w >> r.name >> r.ms;
      std::string f;
      while (w >> f) r.files.push_back(f);
      out.push_back(r);
    }
    return out;
  }
  // The companions that ran, in order, without the start screen.
  std::vector<std::string> ran() {
    std::vector<std::string> out;
    // The start screen is left out because it comes back at times of its own and would turn up
    // between the companions a key started. The last test looks at those runs instead.
    for (const Run& r : runs())
      if (r.name != "spx-spec") out.push_back(r.name);
    return out;
  }
  // Only the first run of that name counts, so a test that starts a companion twice sees the files
  // of the first start.
  std::vector<std::string> files_seen_by(const std::string& name) {
    for (const Run& r : runs())
      if (r.name == name) return r.files;
    // A list that no expectation contains: a companion that did not run fails the comparison with
    // a readable reason, and is not mistaken for one that found no files.
    return {"(" + name + " did not run)"};
  }
  std::string seen(const std::string& name, const std::string& file) {
    return dir_->read("seen-" + name + "-" + file + ".txt");
  }
  // The last value written to the booster port's modem control register, as the two hex digits
  // that end its trace line; 08 is booster off, 09 on. Without any such write the result is empty,
  // which also fails a comparison with "08".
  std::string last_booster_mcr() {
    std::istringstream in(dir_->read("trace.txt"));
    std::string line, last;
    while (std::getline(in, line))
      if (line.find("COM1 MCR") != std::string::npos) last = line.substr(line.size() - 2);
    return last;
  }

  // Owned by the fixture; assigning a new one in fresh() destroys the previous WorkDir object.
  std::unique_ptr<WorkDir> dir_;
};

using Files = std::vector<std::string>;

// One row of the table: what lies ready, which keys are pressed and what must be true afterwards.
// An empty member means that nothing is prepared or checked, except ran, which is compared in each
// case.
struct KeyCase {
  const char* what;
  // A companion left out here cannot be started, which is how the cases "without the editor" and
  // "without its program" arise.
  Files programs;                           // stand-ins installed besides the start screen
  // Often a stale result of an earlier run, such as a chd-locs.tmp with "-    3": if it were
  // merged, locomotive 3 would vanish from the database and the check on db_has would fail.
  std::map<std::string, std::string> before;  // files in the working directory at the start
  std::map<std::string, std::string> orders;  // what each stand-in does
  std::string keys;                         // script lines from 12 s on
  Files ran;                                // companions run, in order (help last: the check)
  // Compared as whole lists, so a file too many fails as well as one too few. The names must stand
  // in byte order, capitals first: CHD-naam.tmp before chd-locs.tmp.
  std::map<std::string, Files> sees;        // the .tmp files each found at its start
  // Only the beginning of the file is compared, so an expected text may stop early.
  std::map<std::string, std::string> bytes;  // "program file" -> what it found in the file
  // Patterns for has(), so a '?' matches any character at that place.
  Files db_has, db_lacks;                   // lines of the database afterwards
  Files gone, kept;                         // other files afterwards
};

const std::string kHelpCheck = "20000 key ?\n21000 key Enter\n21600 key Enter\n";

// The table is built at the first call and kept. S88 contacts are plain numbers in the exchange
// files but module.input in the database, 16 inputs to a module: 21 in newwis.tmp must become
// 2.05, since 16 + 5 = 21, and 17 becomes 2.01. The Down keys move the selection over the visible
// lines only: from locomotive 3, two of them reach 24 and three reach 30, as the hidden companion
// record is passed over.
const std::vector<KeyCase>& key_cases() {
  static const std::vector<KeyCase> all = {
      {"l: the locomotive editor, the programming it asked for, its changes, the old CV file",
       {"spx-locs", "spx-prog", "SPX-HELP"},
       {{"chd-locs.tmp", "-    3 \n"}, {"newprog.tmp", "OLD.DCC \n"},
        {"CHD-naam.tmp", "del BR-23---.DCC\n"}, {"BR-23---.DCC", "  1   3 \n"},
        {"KROKODIL.DCC", "  1  24 \n"}},
       {{"spx-locs", "file chd-locs.tmp\n+ 24 MN  24 " + pct("Krokodil 2") + " 0 \n+ 0 N3  1234 " +
                         pct("Nieuwe loc") + " 0 \nend\nfile CHD-naam.tmp\ndel Krokodil.DCC\nend\n"
                         "file newprog.tmp\nNieuwe-l.DCC \n  17 196 \nend\n"}},
       "12000 key l\n",
       {"spx-locs", "spx-prog", "spx-help"},
       {{"spx-locs", {"locs.tmp", "spx-spec.tmp"}},
        {"spx-prog", {"CHD-naam.tmp", "chd-locs.tmp", "locs.tmp", "newprog.tmp", "spx-spec.tmp"}},
        {"spx-help", {"chd-locs.tmp", "locs.tmp", "spx-spec.tmp"}}},
       {{"spx-locs locs.tmp", kLocsTmp}},
       {"MN ?\"Krokodil 2", "N3 ?\"" + name18("Nieuwe loc") + "\"  1234", "N1 ?\"BR 23"},
       {"\"Krokodil   "},
       {"KROKODIL.DCC"},
       {"BR-23---.DCC"}},
      {"l: an old CV file named as the database is not deleted, the changes are merged",
       {"spx-locs", "SPX-HELP"},
       {},
       {{"spx-locs", "file chd-locs.tmp\n+ 3 N1  3 " + pct("BR 24") + " 0 \nend\n"
                     "file CHD-naam.tmp\ndel spoorvex.dbf\nend\n"}},
       "12000 key l\n",
       {"spx-locs", "spx-help"},
       {{"spx-help", {"chd-locs.tmp", "locs.tmp", "spx-spec.tmp"}}},
       {},
       {"N1 ?\"BR 24 "},
       {},
       {},
       {}},
      {"l: a wildcard is no CV file name",
       {"spx-locs", "SPX-HELP"},
       {{"A.DCC", "  1   3 \n"}},
       {{"spx-locs", "file CHD-naam.tmp\ndel *.DCC\nend\n"}},
       "12000 key l\n",
       {"spx-locs", "spx-help"},
       {{"spx-help", {"locs.tmp", "spx-spec.tmp"}}},
       {},
       {},
       {},
       {},
       {"A.DCC"}},
      {"l without the editor does nothing",
       {"SPX-HELP"},
       {{"chd-locs.tmp", "-    3 \n"}},
       {},
       "12000 key l\n",
       {"spx-help"},
       {{"spx-help", {"chd-locs.tmp", "spx-spec.tmp"}}},
       {},
       {"N1 ?\"BR 23             \"     3"},
       {},
       {},
       {}},
      {"o without its program: the old change list is deleted, nothing is merged",
       {"SPX-HELP"},
       {{"chd-locs.tmp", "-    3 \n"}},
       {},
       "12000 key o\n",
       {"spx-help"},
       {{"spx-help", {"spx-spec.tmp"}}},
       {},
       {"N1 ?\"BR 23             \"     3"},
       {},
       {},
       {}},
      {"w: the turnout editor's changes; a deleted turnout takes its specials with it",
       {"spx-wiss", "SPX-HELP"},
       {{"newwis.tmp", "NA   -18   0   0 \n"}},
       {{"spx-wiss", "file newwis.tmp\nNA    18   0  21 \nNA   -17   0   0 \nNA   400   0   0 \n"
                     "end\n"}},
       "12000 key w\n",
       {"spx-wiss", "spx-help"},
       {{"spx-wiss", {"spx-spec.tmp", "wissels.tmp"}}},
       {{"spx-wiss wissels.tmp",
         "DBF=spoorvex.dbf \nMotorola protocol\nNA   17   0   0 \nNA   18   0   5 \n"}},
       {"NA    18    1  0  2.05"},
       {"NA    17", "SA "},
       {},
       {}},
      {"h: the hand-controller editor's changes",
       {"SPX-HAND", "SPX-HELP"},
       {{"newhand.tmp", "+03    1    3   10  200    1 \n"}},
       {{"spx-hand", "file newhand.tmp\n+01    1    3   10  200    2 \n+02    2   24   17 \n"
                     "+04    5   24   17 \nend\n"}},
       "12000 key h\n",
       {"spx-hand", "spx-help"},
       {{"spx-hand", {"hand.tmp", "locs.tmp", "spx-spec.tmp"}}},
       {{"spx-hand hand.tmp", "U "}},
       {"HA:1   1     3     10   200    // Gamepoort", "HA:2   2    24   2.01"},
       {"HA:3", "HA:4"},
       {},
       {}},
      {"s: the S88 specials editor's changes",
       {"SPX-s88s", "SPX-HELP"},
       {{"news88s.tmp", "IA    SW     9.01   17  \n"}},
       {{"spx-s88s", "file news88s.tmp\nDA  1 SW    2.01   17  \nIA    SW     3.01   18  \nend\n"}},
       "12000 key s\n",
       {"spx-s88s", "spx-help"},
       {{"spx-s88s", {"S88s88s.tmp", "spx-spec.tmp"}}},
       {{"spx-s88s s88s88s.tmp",
         "00 W NA    18     1.05\n01 A SW    2.01   17  \nNA    17      \nNA    18   1.05\n"}},
       {"SA  3.01   18"},
       {"SA  2.01", "9.01"},
       {},
       {}},
      {"o: programming on the main, its address change merged",
       {"SPX-POM", "SPX-HELP"},
       {{"chd-locs.tmp", "-    3 \n"}},
       {{"spx-pom", "bytes chd-locs.tmp\n+ 3 N1 5 X \nend\n"}},
       "12000 key o\n",
       {"spx-pom", "spx-help"},
       {{"spx-pom", {"prog.tmp", "spx-spec.tmp"}}},
       {{"spx-pom prog.tmp", "spoorvex.dbf \nN1     3 " + name18("BR 23") + "\n"}},
       {"N1 ?\"BR 23             \"     5"},
       {},
       {},
       {}},
      {"p on a DCC locomotive: the service-mode tool",
       {"SPX-PROG", "SPX-HELP"},
       {{"newprog.tmp", "x \n"}},
       {{"spx-prog", "bytes chd-locs.tmp\n+ 3 N3 1003 X \nend\n"}},
       "12000 key p\n",
       {"spx-prog", "spx-help"},
       {{"spx-prog", {"prog.tmp", "spx-spec.tmp"}}},
       {},
       {"N3 ?\"BR 23             \"  1003"},
       {},
       {},
       {}},
      {"u on an mfx locomotive: the mfx programmer",
       {"SPX-MFX", "SPX-UITL", "SPX-HELP"},
       {},
       {{"spx-mfx", "bytes chd-locs.tmp\n+ 30 MX 31 X 32 MX \nend\n"}},
       "11000 key Down\n11300 key Down\n11600 key Down\n12000 key u\n",
       {"spx-mfx", "spx-help"},
       {{"spx-mfx", {"SPX-MFX.tmp", "spx-spec.tmp"}}},
       {{"spx-mfx spx-mfx.tmp", "30 0 "}},
       {"MX ?\"Mfx loc           \"    31    32 MX "},
       {},
       {},
       {}},
      {"u on a Motorola locomotive: the family asked, the second Tams programmer",
       {"SPX-LDW2", "SPX-HELP"},
       {},
       {{"spx-ldw2", "bytes chd-locs.tmp\n+ 24 MN 25 X \nend\n"}},
       "11000 key Down\n11300 key Down\n12000 key u\n13000 key 2\n",
       {"spx-ldw2", "spx-help"},
       {{"spx-ldw2", {"SPX-LDW2.tmp", "spx-spec.tmp"}}},
       {{"spx-ldw2 spx-ldw2.tmp", "MN  24 "}},
       {"MN ?\"Krokodil          \"    25"},
       {},
       {},
       {}},
      {"a, c and t: the acknowledge test, the CV list, the test station",
       {"SPX-ACK", "SPX-CVs", "SPX-TEST", "SPX-HELP"},
       {},
       {},
       "12000 key a\n13000 key c\n14000 key t\n",
       {"spx-ack", "spx-cvs", "spx-test", "spx-help"},
       {{"spx-ack", {"prog.tmp", "spx-spec.tmp"}},
        {"spx-test", {"locs.tmp", "prog.tmp", "spx-spec.tmp", "wissels.tmp"}}},
       {{"spx-cvs prog.tmp", "spoorvex.dbf \nN1     3 "},
        {"spx-test locs.tmp", kLocsTmp},
        {"spx-test wissels.tmp",
         "DBF=spoorvex.dbf \nMotorola protocol\nWisB=0.2 \nKort=1.0 \nNA   17   0   0 \n"}},
       {},
       {},
       {},
       {}},
  };
  return all;
}

// Plays each row of the table in a directory of its own and compares the companions run, the files
// they found, the database and the remaining files.
TEST_F(Companions, EveryKeyWritesItsFilesRunsItsProgramAndMergesItsResults) {
  for (const KeyCase& c : key_cases()) {
    // Adds the description of the case to each failure message, as the checks below are shared by
    // all rows.
    SCOPED_TRACE(c.what);
    // A merge changes the database and leaves files behind, so a case run in the previous one's
    // directory would start from the wrong state.
    fresh();
    for (const std::string& p : c.programs) link(p);
    for (const auto& [f, text] : c.before) dir_->write(f, text);
    for (const auto& [p, order] : c.orders) dir_->write("standin-" + p + ".txt", order);
    Outcome r = run(c.keys + kHelpCheck);
    // Without a normal end the files below mean little. A failure here leaves the whole test, so
    // the remaining rows are not run.
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_EQ(ran(), c.ran);
    for (const auto& [p, files] : c.sees) EXPECT_EQ(files_seen_by(p), files) << p;
    for (const auto& [pf, text] : c.bytes) {
      // The key is split at its first space: "spx-locs locs.tmp" gives program spx-locs and file
      // locs.tmp.
      std::string p = pf.substr(0, pf.find(' ')), f = pf.substr(pf.find(' ') + 1);
      // Cutting to the length of the expected text makes this a prefix comparison; a shorter file
      // stays shorter and fails.
      EXPECT_EQ(seen(p, f).substr(0, text.size()), text) << pf;
    }
    // Read after the process has ended, because a quit with the track off still saves a database
    // that changed.
    std::string db = dir_->read("spoorvex.dbf");
    for (const std::string& l : c.db_has) EXPECT_TRUE(has(db, l)) << l << "\n" << db;
    for (const std::string& l : c.db_lacks) EXPECT_FALSE(has(db, l)) << l << "\n" << db;
    // In the first case the order "del Krokodil.DCC" must remove KROKODIL.DCC, so case does not
    // matter, while the file named only in the stale CHD-naam.tmp has to remain.
    for (const std::string& f : c.gone) EXPECT_FALSE(dir_->exists(f)) << f;
    for (const std::string& f : c.kept) EXPECT_TRUE(dir_->exists(f)) << f;
    // a companion never leaves the track powered
    EXPECT_EQ(last_booster_mcr(), "08");
  }
}

// Runs the editor and the programmer as in the first table row, but with DEBUG on the command
// line, where the exchange files are meant to stay available.
TEST_F(Companions, InDebugTheProgrammingRequestSurvivesAndNothingIsDeletedAtTheEnd) {
  link("spx-locs");
  link("spx-prog");
  link("SPX-HELP");
  dir_->write("chd-locs.tmp", "-    3 \n");  // an old result is deleted before the run all the same
  dir_->write("standin-spx-locs.txt", "file newprog.tmp\nBR-23---.DCC \n   1   3 \nend\n");
  ASSERT_EQ(run("12000 key l\n" + kHelpCheck, {"DEBUG"}).rc, 0);
  EXPECT_EQ(ran(), (Files{"spx-locs", "spx-prog", "spx-help"}));
  EXPECT_EQ(files_seen_by("spx-locs"), (Files{"locs.tmp", "spx-spec.tmp"}));
  // newprog.tmp is still there after the programmer has run. Without DEBUG the help program no
  // longer finds it, as the first table row expects.
  EXPECT_EQ(files_seen_by("spx-help"), (Files{"locs.tmp", "newprog.tmp", "spx-spec.tmp"}));
  // The shutdown deletes the exchange files only when DEBUG is not set, so these three outlive the
  // process.
  for (const char* f : {"locs.tmp", "newprog.tmp", "spx-spec.tmp"}) EXPECT_TRUE(dir_->exists(f)) << f;
}

TEST_F(Companions, TheBoosterIsOffAfterACompanionThatLeftItOn) {
  link("SPX-HELP");
  dir_->write("standin-spx-help.txt", "booster on\n");
  ASSERT_EQ(run("12000 key ?\n13000 dump after.txt\n14000 key Enter\n14600 key Enter\n").rc, 0);
  EXPECT_EQ(ran(), Files{"spx-help"});
  std::istringstream in(dir_->read("trace.txt"));
  std::string line;
  Files mcr;
  while (std::getline(in, line))
    if (line.find("COM1 MCR") != std::string::npos) mcr.push_back(line.substr(line.size() - 2));
  // the stand-in's 09, then the main program's 08 at once
  ASSERT_GE(mcr.size(), 2u);
  auto on = std::find(mcr.begin(), mcr.end(), "09");
  ASSERT_NE(on, mcr.end());
  // Must come before the next line reads that element: if 09 were the last write, on + 1 would be
  // the end of the list.
  ASSERT_NE(on + 1, mcr.end());
  EXPECT_EQ(*(on + 1), "08");
}

// Covers a companion that exists but cannot be executed, as opposed to the table's cases where it
// is absent.
TEST_F(Companions, AProgramThatCannotBeStartedIsShownWithItsCause) {
  dir_->write("bin/SPX-HELP", "no program\n");
  // With the execute permission set the system does try to run the file and rejects its contents,
  // which gives "Exec format error". Without it the cause shown would be a matter of permissions.
  fs::permissions(*dir_ / "bin" / "SPX-HELP", fs::perms::owner_all);
  ASSERT_EQ(run("12000 key ?\n12500 dump failed.txt\n14000 dump later.txt\n"
                "15000 key Enter\n15600 key Enter\n").rc, 0);
  Dump d = spx_test::read_dump(*dir_ / "failed.txt");
  ASSERT_TRUE(d.ok);
  EXPECT_NE(d.text[24].find("SPX-HELP.exe : Exec format error"), std::string::npos) << d.text[24];
  // a second later the message line is back to the status text
  Dump later = spx_test::read_dump(*dir_ / "later.txt");
  ASSERT_TRUE(later.ok);
  EXPECT_EQ(later.text[24].find("Exec format error"), std::string::npos) << later.text[24];
}

// Two runs: one with only an old marker in the directory, which must end normally, and one where
// the editor leaves the marker itself, which must end the program.
TEST_F(Companions, TheIniEditorsMarkerEndsTheProgramWithItsRestartMessage) {
  link("SPX-INIT");
  dir_->write("spx-init.tmp", "Change");  // a marker of an earlier run changes nothing
  Outcome r = run("12000 key i\n13000 key Enter\n13600 key Enter\n");
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(ran(), Files{"spx-init"});
  // The old spx-init.tmp is missing from this list, so it was removed before the editor started
  // and cannot be taken for its answer.
  EXPECT_EQ(files_seen_by("spx-init"), Files{"spx-spec.tmp"});

  // The new directory has no link to the editor and no marker, so both the link and the order file
  // are set up again.
  fresh();
  link("SPX-INIT");
  dir_->write("standin-spx-init.txt", "bytes spx-init.tmp\nChange\nend\n");
  r = run("12000 key i\n13000 key Enter\n13600 key Enter\n");
  // The program leaves through its fatal exit with code 1; the Enter keys in the script are not
  // what ends this run.
  EXPECT_EQ(r.rc, 1) << r.log;
  Dump d = spx_test::read_dump(*dir_ / "end.txt");
  ASSERT_TRUE(d.ok);
  // The arguments are column, row and length, columns and rows counting from 1; 43 is exactly the
  // length of the text.
  EXPECT_EQ(d.at(19, 20, 43), "Mogelijk zijn er in SPOORVEX.INI parameters");
  EXPECT_EQ(d.at(15, 21, 52), "veranderd, Spoorvex dient opnieuw te worden gestart.");
  // The fatal end switches the booster off too, not only a normal quit.
  EXPECT_EQ(last_booster_mcr(), "08");
}

// The start screen at start-up, at the next idle pass after the help program and after a
// locomotive tool that left no change list, 10 s after a merge of locomotive changes, 30 s
// after the last key, and after the quit question it covered.
TEST_F(Companions, TheStartScreenComesBackAtItsTimes) {
  link("SPX-HELP");
  link("spx-locs");
  link("SPX-POM");
  // Changes address 3 to 4, so that key l has something to merge; it is the merge that postpones
  // the start screen by 10 s.
  dir_->write("standin-spx-locs.txt", "file chd-locs.tmp\n+ 3 N1  4 " + pct("BR 23") + " 0 \nend\n");
  Outcome r = run("12000 key ?\n"
                  "20000 key l\n"      // a merge: 10 s later
                  "40000 key o\n"      // no change list: the next idle pass
                  "50000 key Backspace\n"
                  "51000 key Backspace\n"  // the last key: 30 s later
                  "90000 key Enter\n90600 key Enter\n");
  ASSERT_EQ(r.rc, 0) << r.log;
  // The virtual times at which the start screen was started; its other starts would show up here
  // as extra elements.
  std::vector<long> at;
  for (const Run& run : runs())
    if (run.name == "spx-spec") at.push_back(run.ms);
  // Stops the test before the indexing below, and also catches a start screen that came once too
  // often.
  ASSERT_EQ(at.size(), 6u) << dir_->read("standin.log");
  EXPECT_LT(at[0], 12000);
  EXPECT_NEAR(at[1], 12000, 300);
  // Key l at 20000 plus the 10 s after a merge.
  EXPECT_NEAR(at[2], 30000, 300);
  // Key o leaves no change list, so there is no wait and the start screen follows at once.
  EXPECT_NEAR(at[3], 40000, 300);
  // Backspace at 51000 plus 30 s; the earlier one at 50000 no longer counts.
  EXPECT_NEAR(at[4], 81000, 300);
  // Enter at 90000 opens the question and the start screen is run again only when it is answered,
  // at 90600. The wider tolerance covers that delay.
  EXPECT_NEAR(at[5], 90000, 1200);  // after the quit question, which it covered
}

}  // namespace
