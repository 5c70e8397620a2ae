// SPX-LOCS in process, driven by key scripts against locs.tmp fixtures: the type ring, the
// address bounds, insert and remove with their target positions, delete marks, coupling, and
// the files the run leaves, byte for byte: chd-locs.tmp, newprog.tmp, the CV file copies and
// CHD-naam.tmp; and the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "main/tests/loc_lines.h"
#include "main/tests/run_program.h"
#include "pc/console.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/shutdown.h"
#include "pc/tests/support/work_dir.h"
#include "tools/editors/locs.h"

namespace {

using spx_test::file_bytes;
using spx_test::name18;
using spx_test::pct;
using spx_test::put_file;

// Records 1, 2, 4 and 5 of the main program: record 3 is the cab car of record 2.
const std::string kLocs = "DBF=spoorvex.dbf \nMotorola Oud protocol\n"
                          " 1 N1      3     0 " + name18("BR 23") + " \n"
                          " 2 N1     10   -11 " + name18("Stuurstand") + " N1  \n"
                          " 4 MN     24     0 " + name18("Krokodil") + " \n"
                          " 5 MX     30     0 " + name18("Mfx loc") + " \nUL 1234 \n";
// A list without a single record: the two heading lines are followed directly by the UL line. The
// second heading line also matters, because it sets the type a newly inserted row starts with.
const std::string kEmpty = "DBF=spoorvex.dbf \nDCC baseline protocol\nUL 1234 \n";

// A copied CV file has to match this text byte for byte, so a rename that rewrote or reformatted
// the values would fail.
const std::string kBR23Cvs = "  1   3 \n 29   2 \n";

// Carries the exit code out of the platform's exit hook. Throwing it unwinds Locs_Main, so a
// platform exit comes back to run() instead of ending the test process.
struct Ended {
  int code;
};

// Tests in this fixture call run() and then look at what it left: the files in the working
// directory, the dumps, and the console's last screen, which can still be read after the program
// has returned.
class Locs : public ::testing::Test {
 protected:
  // Runs the editor on locs.tmp ("" for none) with the inputs, one each 100 ms: key names as the
  // input script has them ("Down*3" three times), [text] typed as it stands, @file a screen
  // dump. Returns the exit code; 100 + code when the platform ended the program.
  // fault: the first save of the run fails so.
  int run(const std::string& inputs, const std::string& locs = kLocs,
          pc::DosFault fault = pc::DosFault::none) {
    // Several tests call run() repeatedly in one directory, so a result of the previous run must
    // not pass for one of this run. CV files are left alone, which lets a test put them there
    // before it calls run().
    for (const char* f : {"chd-locs.tmp", "newprog.tmp", "CHD-naam.tmp", "locs.tmp"})
      std::remove(f);
    // With an empty text no file is written, and as the old one was removed above, the program
    // really starts without locs.tmp.
    if (!locs.empty()) put_file("locs.tmp", locs);
    put_file("keys.script", script(inputs));
    pc::reset_for_test("SPX_SCRIPT=keys.script");
    // The fault strikes the first save, whichever file that is: the CV copy after a rename,
    // newprog.tmp after the answer J, otherwise the change list. Later saves of the same run
    // succeed, and the tests rely on that.
    pc::dosfile_fault(fault);
    pc::set_exit_hook([](int code) { throw Ended{code}; });
    int rc;
    try {
      rc = spxlocs::Locs_Main();
    } catch (const Ended& e) {
      // The offset keeps the two ways of ending apart: Locs_Main returning 1 gives 1, the platform
      // ending the program with 1 gives 101. Tests that expect 0 or 1 therefore also prove a
      // normal return.
      rc = 100 + e.code;
    }
    // The hook throws Ended, which is caught only in the try block above, so it must not stay
    // installed after the run.
    pc::set_exit_hook(nullptr);
    return rc;
  }

  // Turns the short notation into timed script lines. "Down*2 [V 1] @q.txt" becomes "100 key
  // Down", "200 key Down", "300 text V 1" and "400 dump q.txt". The time is raised before each
  // line, so inputs never share a moment and keep their order.
  static std::string script(const std::string& inputs) {
    std::ostringstream out;
    int t = 0;
    for (size_t i = 0; i < inputs.size();) {
      char c = inputs[i];
      if (c == ' ') {
        i++;
        continue;
      }
      size_t end;
      if (c == '[') {
        // Bracketed text is taken before the split at blanks because it may contain blanks itself,
        // as in [V 100]. It needs its closing bracket and cannot hold a ']' of its own, since the
        // first one ends it.
        end = inputs.find(']', i);
        out << (t += 100) << " text " << inputs.substr(i + 1, end - i - 1) << "\n";
        i = end + 1;
        continue;
      }
      end = inputs.find(' ', i);
      // The last word has no blank behind it and runs to the end of the inputs.
      if (end == std::string::npos) end = inputs.size();
      std::string word = inputs.substr(i, end - i);
      i = end;
      // A dump takes a time slot of its own, 100 ms after the input before it, so it shows the
      // screen that input led to and precedes the next key.
      if (word[0] == '@') {
        out << (t += 100) << " dump " << word.substr(1) << "\n";
        continue;
      }
      int times = 1;
      size_t star = word.find('*');
      // A star in first place belongs to the key name and is no repeat count. "Del*5" has its star
      // at index 3, which gives times = 5 and leaves the word "Del".
      if (star != std::string::npos && star > 0) {
        times = std::stoi(word.substr(star + 1));
        word.resize(star);
      }
      for (int k = 0; k < times; k++) out << (t += 100) << " key " << word << "\n";
    }
    return out.str();
  }

  // A missing file and an empty one both read as "", so comparing with "" means that nothing was
  // handed over, not strictly that the file is absent.
  static std::string file(const char* name) { return dos_exists(name) ? file_bytes(name) : ""; }
  // Screen text at column x of row y.
  static std::string text(int x, int y, size_t n) { return pc::screen_row(y).substr(x - 1, n); }
  static spx_test::Dump dump(const char* name) { return spx_test::read_dump(name); }

  spx_test::ScopedWorkDir dir_{"spx-locs"};
};

// The cases pin down both directions and the wrap: -81 steps forward (NF to MO), -73 steps back
// (MO to NF). A step drops a '+' or '-' suffix, as MX+ to MF shows. Codes outside the ring, such
// as M7 and N2, stay as they are, and other keys change nothing, so N1+ keeps its suffix.
TEST(SelectDecoder, StepsTheRingAndLeavesOtherCodes) {
  const struct {
    const char* code;
    int16_t key;
    const char* result;
  } kCases[] = {
      {"MO ", -81, "MN "}, {"MX+", -81, "MF "}, {"ME ", -81, "NB "}, {"NF ", -81, "MO "},
      {"MO ", -73, "NF "}, {"NB-", -73, "ME "}, {"N3 ", -73, "N1 "}, {"M7 ", -81, "M7 "},
      {"N2 ", -81, "N2 "}, {"N2 ", -73, "N2 "}, {"MO ", -80, "MO "}, {"N1+", 13, "N1+"},
  };
  for (const auto& c : kCases) {
    char code[4];
    // Each case gets its own writable copy: three characters of code and the closing NUL.
    std::snprintf(code, sizeof code, "%s", c.code);
    EXPECT_STREQ(spxlocs::Select_Decoder(c.key, code), c.result) << c.code << " " << c.key;
  }
}

// The keys against the fixture and the change list they leave ("" when none).
TEST_F(Locs, KeysGiveTheChangeList) {
  // The end of a change line for BR 23 with its name unchanged. The number after the name is the
  // second decoder's address: 0 for none, negative for a cab car, positive for an extra decoder.
  // That is why S with 5 gives -5, and E on the cab car at -11 gives 11.
  const std::string br = " " + pct("BR 23") + " 0 \n";
  const struct {
    const char* what;
    const char* keys;
    // The first number is the address the locomotive had in locs.tmp: "+ 24 MN  25" moves 24 to
    // 25. For an inserted row it is minus the target position, or 0 for the end. Inserts already
    // made count: after A at 2, a row inserted below record 4 goes to 6 instead of 5.
    std::string chd;
  } kCases[] = {
      {"nothing changed", "Esc", ""},
      {"a delete mark", "Down Del Esc", "-   10 \n"},
      {"Del twice, a locomotive with a cab car", "Down Del Del Esc", ""},
      {"PgDn N1 to N3, same address: no question", "Enter PgDn Enter Esc", "+ 3 N3  3" + br},
      {"PgUp from N1, then Esc in edit mode restores", "Enter PgUp Esc Esc", ""},
      {"'+' gives the 19200-baud code", "Enter + Enter Esc", "+ 3 N1+ 3" + br},
      {"Motorola: 128 refused, 25 taken, no question",
       "Down*2 Enter 1 2 8 Enter 2 5 Enter Space Enter Esc",
       "+ 24 MN  25 " + pct("Krokodil") + " 0 \n"},
      {"'0' does nothing, an address below 0 is refused",
       "Enter 0 5 - Enter 7 Enter Space Enter n Esc", "+ 3 N1  7" + br},
      {"N3 takes 9999; the question answered N", "Enter PgDn 9 9 9 9 Enter Space Enter n Esc",
       "+ 3 N3  9999" + br},
      {"N3 refuses 10240", "Enter PgDn 1 0 2 4 0 Enter 1 0 2 3 9 Enter Space Enter n Esc",
       "+ 3 N3  10239" + br},
      {"NF refuses 128", "Enter PgDn*2 1 2 8 Enter 1 2 7 Enter Space Enter n Esc",
       "+ 3 NF  127" + br},
      {"Ins below the first row takes its target position",
       "Ins 7 Enter Space Ins [V 1] Enter Enter Esc", "+ -2 MO  7 " + pct("V 1") + " 0 \n"},
      {"two inserts: the second target follows the first",
       "Ins 5 Enter Space Ins [A] Enter Enter Down Down Ins 6 Enter Space Ins [B] Enter Enter Esc",
       "+ -2 MO  5 " + pct("A") + " 0 \n+ -6 MO  6 " + pct("B") + " 0 \n"},
      {"Ins below the last row: at the end", "Down*3 Ins 8 Enter Space Ins [C] Enter Enter Esc",
       "+ 0 MO  8 " + pct("C") + " 0 \n"},
      {"Ins, then Esc removes the row again", "Ins Esc Esc", ""},
      {"an inserted row marked for deletion", "Ins 7 Enter Space Ins [V] Enter Enter Del Esc", ""},
      {"after a confirmed insert, Esc on a row only restores it",
       "Ins 7 Enter Space Ins [V] Enter Enter Up Enter PgDn Esc Esc",
       "+ -2 MO  7 " + pct("V") + " 0 \n"},
      {"S couples a cab car", "Down*2 S 5 Enter Enter Esc",
       "+ 24 MN  24 " + pct("Krokodil") + " -5 MN  \n"},
      {"E couples an extra decoder, PgDn steps its type", "Down*2 E 7 Enter PgDn Enter Esc",
       "+ 24 MN  24 " + pct("Krokodil") + " 7 M5  \n"},
      {"E on a coupled cab car makes it an extra decoder", "Down S E Enter Esc",
       "+ 10 N1  10 " + pct("Stuurstand") + " 11 N1  \n"},
      {"Esc leaves the coupling as it was", "Down S E 4 Enter Esc Esc", ""},
      {"Ctrl-Del uncouples", "Down C-Del Esc", "+ 10 N1  10 " + pct("Stuurstand") + " 0 \n"},
      {"Backspace restores the row", "Down C-Del Backspace Esc", ""},
      {"Ctrl-Del without a second decoder enters edit mode", "C-Del 5 Enter Space Enter n Esc",
       "+ 3 N1  5" + br},
      {"the name editor: Del, insert, overwrite",
       "Enter Ins Del*5 [V 100] Left*5 Ins [W] Enter Enter Esc",
       "+ 3 N1  3 " + pct("W 100") + " 0 \n"},
      {"the name editor takes no quote, which the database could not hold",
       "Enter Ins Del*5 [V\"1] Enter Enter Esc", "+ 3 N1  3 " + pct("V1") + " 0 \n"},
      {"a name that starts with a blank opens the name editor at Enter",
       "Enter Ins Del*5 Enter Enter [X] Enter Enter Esc", "+ 3 N1  3 " + pct("X") + " 0 \n"},
      {"deletions come first", "Down*3 Enter Ins [M] Enter Enter Up*3 Del Esc",
       "-    3 \n+ 30 MX  30 " + pct("MMfx loc") + " 0 \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(file("chd-locs.tmp"), c.chd);
    // In these cases the question is either not asked or answered with n, so no programming list
    // may appear.
    EXPECT_EQ(file("newprog.tmp"), "");
  }
}

// The scripts have no closing Esc, because a J whose newprog.tmp is written ends the run by
// itself. Upper and lower case are both accepted.
TEST_F(Locs, AnswerJWritesNewprogAndEndsTheRun) {
  const struct {
    const char* keys;
    // First the CV file's name, made from the first eight characters of the name with '-' for
    // blanks: "BR 23" gives BR-23---, "Stuurstand" gives Stuursta. Then CV number and value. The
    // long address 1234 is split as 1234 = 4 * 256 + 210, so CV 17 is 192 + 4 = 196 and CV 18 is
    // 210. A short address goes into CV 1.
    std::string newprog;
    // The change list is left on this way out as well, since the main program needs both files.
    std::string chd;
  } kCases[] = {
      {"Enter PgDn 1 2 3 4 Enter Space Enter j", "BR-23---.DCC \n  17 196 \n  18 210 \n  29  34 \n",
       "+ 3 N3  1234 " + pct("BR 23") + " 0 \n"},
      {"Down Enter 3 Enter Space Enter J", "Stuursta.DCC \n   1   3 \n  29 -32 \n  29   2 \n",
       "+ 10 N1  3 " + pct("Stuurstand") + " -11 N1  \n"},
      {"Enter PgUp 4 Enter Space Enter J", "BR-23---.DCC \n   1   4 \n  29 -32 \n  29  -2 \n",
       "+ 3 NB  4 " + pct("BR 23") + " 0 \n"},  // NB: no CV29
      // Motorola to DCC at the same address: the first letter changed
      {"Down*2 Enter PgDn*5 Enter j", "Krokodil.DCC \n   1  24 \n  29 -32 \n  29  -2 \n",
       "+ 24 NB  24 " + pct("Krokodil") + " 0 \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(file("newprog.tmp"), c.newprog);
    EXPECT_EQ(file("chd-locs.tmp"), c.chd);
  }
}

TEST_F(Locs, TheQuestionIsAskedOnTheScreen) {
  // The dump is placed between the Enter that raises the question and the n that answers it, as
  // the answer takes the run further.
  run("Enter PgDn 1 2 3 4 Enter Space Enter @q.txt n Esc");
  spx_test::Dump q = dump("q.txt");
  ASSERT_TRUE(q.ok);
  EXPECT_EQ(q.at(34, 18, 40), "DCC decoder opnieuw programmeren? J/N  ?");
  EXPECT_EQ(q.at(34, 20, 35), "   Indien JA zorg dat de locomotief");
  EXPECT_EQ(q.fg_at(34, 18), 4);
  EXPECT_EQ(file("newprog.tmp"), "");
}

TEST_F(Locs, AddressBoundsAreShown) {
  // The dump comes right after the refused 128, before 25 is typed. Of the two closing Esc keys
  // the first leaves edit mode and the second the program.
  run("Down*2 Enter 1 2 8 Enter @big.txt 2 5 Enter Space Esc Esc");
  spx_test::Dump big = dump("big.txt");
  ASSERT_TRUE(big.ok);
  EXPECT_EQ(big.at(44, 9, 26), "[1-127]   128 is te groot!");
  EXPECT_TRUE(big.blink_at(54, 9));
  EXPECT_EQ(big.fg_at(54, 9), 4);
  run("Enter PgDn @range.txt Esc Esc");
  spx_test::Dump range = dump("range.txt");
  ASSERT_TRUE(range.ok);
  EXPECT_EQ(range.at(44, 9, 10), "[128-9999]");
  EXPECT_EQ(range.at(44, 8, 32), "DCC (ext.addr. : 28 sp.steps)   ");
  // Two steps from N1 pass N3 and reach NF, whose range is that of a short address again.
  run("Enter PgDn*2 @nf.txt Esc Esc");
  EXPECT_EQ(dump("nf.txt").at(44, 9, 7), "[1-127]");
}

// List line i is screen row 2 + i; list column c is screen column 4 + c.
TEST_F(Locs, TheListShowsChangeAndDeleteMarks) {
  // Stuurstand is marked for deletion, Mfx loc at the bottom gets an extra decoder at address 3,
  // and Up then selects Krokodil. So screen rows 3 to 6 show an untouched, a deleted, a selected
  // and a changed row in one dump. Enter opens edit mode on Krokodil for the second dump.
  run("Down Del Down*2 E 3 Enter Enter Up @list.txt Enter @edit.txt Esc Esc");
  spx_test::Dump l = dump("list.txt");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.at(7, 3, 18), name18("BR 23"));
  EXPECT_EQ(l.ch(26, 3), ' ');
  EXPECT_EQ(l.fg_at(7, 3), 1);  // blue on white
  EXPECT_EQ(l.bg_at(7, 3), 7);
  EXPECT_EQ(l.at(20, 4, 7), " delete");
  EXPECT_EQ(l.fg_at(21, 4), 4);  // red on an unselected row
  EXPECT_EQ(l.fg_at(7, 5), 14);  // the selected row: yellow on red
  EXPECT_EQ(l.bg_at(7, 5), 4);
  EXPECT_EQ(l.ch(26, 5), ' ');
  EXPECT_EQ(l.ch(26, 6), 19);    // the coupling changed the row
  EXPECT_EQ(l.at(44, 8, 32), "Motorola New prot. (14 sp.steps)");  // Krokodil's kind
  EXPECT_EQ(l.at(39, 9, 13), "24   ( 24 0 )");
  EXPECT_NE(l.all().find("      Del : verwijder decoder"), std::string::npos);
  spx_test::Dump e = dump("edit.txt");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.at(6, 5, 19), "      EDIT-mode    ");
  EXPECT_EQ(e.fg_at(29, 8), 4);  // the labels red in edit mode
  EXPECT_EQ(e.at(44, 9, 7), "[1-127]");
}

TEST_F(Locs, TheSecondDecoderIsShownInTheDetail) {
  // Two rows follow Stuurstand, so the third Down has nowhere to go and the selection stays on Mfx
  // loc. The cab car's address is stored as -11 but shown without its sign.
  run("Down @cab.txt Down*3 E 9 Enter Enter @extra.txt Esc");
  spx_test::Dump cab = dump("cab.txt");
  ASSERT_TRUE(cab.ok);
  EXPECT_EQ(cab.at(39, 11, 36), "- stuurstand N1  decoder op adres 11");
  EXPECT_NE(cab.all().find(" Ctrl Del : maak MSTR/SLV-koppeling ongedaan"), std::string::npos);
  spx_test::Dump extra = dump("extra.txt");
  ASSERT_TRUE(extra.ok);
  EXPECT_EQ(extra.at(39, 11, 28), "- 2de MFX decoder op adres 9");
  EXPECT_EQ(extra.at(44, 8, 32), "MFX (2 adr. 8 func. 14 sp.steps)");
}

TEST_F(Locs, RecordHundredAndTheFullList) {
  std::string locs = "DBF=spoorvex.dbf \nDCC baseline protocol\n";
  char line[80];
  for (int i = 1; i <= 100; i++) {
    // The width of two for the record number is a minimum: record 100 takes three places and
    // shifts the rest of its line by one. Reading must not depend on fixed columns here.
    std::snprintf(line, sizeof line, "%2d %s %5d %5d %s \n", i, i == 100 ? "N3 " : "N1 ", i,
                  i == 100 ? 5 : 0, name18("Loc " + std::to_string(i)).c_str());
    locs += line;
    // The second decoder's type belongs at the end of the record but before its newline, hence the
    // insertion one place from the end. Only record 100 has a second address and needs one.
    if (i == 100) locs.insert(locs.size() - 1, "NF ");
  }
  // Record 101 is one more than the list holds. It must be dropped with a message while the
  // hundred before it are kept.
  locs += " 7 N1     77     0 " + name18("one too many") + " \nUL 1 \n";
  // Down 99 times selects the last row. The refused Ins may not open a row, and the Del after it
  // shows this: it marks Loc 100, so the change list holds just that deletion.
  EXPECT_EQ(run("@full.txt Down*99 Ins @ins.txt Del Esc", locs), 0);
  spx_test::Dump full = dump("full.txt");
  ASSERT_TRUE(full.ok);
  EXPECT_NE(full.at(1, 25, 79).find("te veel regels"), std::string::npos) << full.at(1, 25, 79);
  EXPECT_EQ(full.at(24, 23, 3), "\x1f\x1f\x1f");  // rows below the list
  spx_test::Dump ins = dump("ins.txt");
  ASSERT_TRUE(ins.ok);
  EXPECT_NE(ins.at(1, 25, 79).find("De lijst is vol"), std::string::npos) << ins.at(1, 25, 79);
  EXPECT_EQ(ins.at(24, 3, 3), "\x1e\x1e\x1e");  // rows above it
  EXPECT_EQ(ins.at(7, 23, 18), name18("Loc 100"));
  EXPECT_EQ(spxlocs::loc_Max, 100);
  // The array counts from 1, so index 100 is the last record, and it can still be inspected after
  // the program has returned.
  EXPECT_EQ(spxlocs::LOC[100].init_adres2, 5);
  EXPECT_STREQ(spxlocs::LOC[100].type2, "NF ");
  EXPECT_EQ(file("chd-locs.tmp"), "-  100 \n");
}

TEST_F(Locs, AnEmptyList) {
  // Keys that act on a row must do nothing when there is none. The Ins near the end does open a
  // row, but Esc takes it away again and the count is back at 0.
  EXPECT_EQ(run("Down Del Enter S Backspace Ins Esc Esc", kEmpty), 0);
  EXPECT_EQ(spxlocs::n_Loc, 0);
  EXPECT_EQ(file("chd-locs.tmp"), "");
  // The new row starts as NB because of the DCC heading in this list, where the Motorola heading
  // of the other fixture gives MO. Being a DCC type it brings up the programming question, hence
  // the n. With no row to stand before, its target is 0.
  EXPECT_EQ(run("Ins 5 Enter Space Ins [X] Enter Enter n Esc", kEmpty), 0);
  EXPECT_EQ(file("chd-locs.tmp"), "+ 0 NB  5 " + pct("X") + " 0 \n");
}

TEST_F(Locs, WithoutLocsTmpTheProgramEndsWithCodeOne) {
  // A result of 1, not 101, shows that the program noticed the missing file itself and returned.
  EXPECT_EQ(run("", ""), 1);
  EXPECT_EQ(text(16, 13, 49), " programma uitsluitend vanuit Spoorvex activeren ");
  // The attribute byte combines blinking (0x80), a red background (0x40) and yellow text (14).
  EXPECT_EQ(pc::screen_attr(16, 13), 0x80 | 0x40 | 14);
}

// Renames against the CV files present: what the run leaves.
TEST_F(Locs, TheCvFileFollowsTheFinalName) {
  // Enter opens edit mode, Ins the name editor, and five Dels take away the five characters of "BR
  // 23".
  const std::string rename_br = "Enter Ins Del*5 ";  // BR 23's name emptied
  const struct {
    const char* what;
    std::string keys;
    std::string files;      // files afterwards besides locs.tmp, the script and BR-23---.DCC
    // A "del" line is due only when the final name leads to another file. An x as ninth character
    // changes the name but not the file, which uses eight. In "a/b*c.d" the '/' and '*' become
    // '-', the '.' becomes '_', and a '-' fills up to eight: a-b-c_d-.
    std::string chd_naam;
  } kCases[] = {
      {"BR 23 to V 100", rename_br + "[V 100] Enter Enter Esc", "V-100---.DCC",
       "del BR-23---.DCC\n"},
      {"A to B and back to A",
       rename_br + "[V 100] Enter Enter Enter Ins Del*5 [BR 23] Enter Enter Esc", "", ""},
      {"a rename, then Esc in edit mode", rename_br + "[V 100] Enter Esc Esc", "", ""},
      {"a rename, then Esc in the name editor", rename_br + "[V 100] Esc Enter Esc", "", ""},
      {"a rename, then Backspace", rename_br + "[V 100] Enter Enter Backspace Esc", "", ""},
      {"a renamed row deleted", rename_br + "[V 100] Enter Enter Del Esc", "", ""},
      {"only the ninth character on", "Enter Ins Right*8 [x] Enter Enter Esc", "", ""},
      {"a name with / and *", rename_br + "[a/b*c.d] Enter Enter Esc", "a-b-c_d-.DCC",
       "del BR-23---.DCC\n"},
      {"a locomotive without a CV file", "Down*2 Enter Ins [X] Enter Enter Esc", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // run() does not clear CV files, so a copy made in the previous case would be counted as a
    // result of this one.
    for (const auto& e : spx_test::fs::directory_iterator(".")) {
      std::string n = e.path().filename().string();
      if (n.size() > 4 && n.substr(n.size() - 4) == ".DCC") spx_test::fs::remove(e.path());
    }
    put_file("BR-23---.DCC", kBR23Cvs);
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(file("BR-23---.DCC"), kBR23Cvs);  // the main program deletes it
    std::string others;
    // The names are strung together without a separator, so a second, unexpected file makes the
    // comparison below fail too.
    for (const auto& e : spx_test::fs::directory_iterator(".")) {
      std::string n = e.path().filename().string();
      if (n.size() > 4 && n.substr(n.size() - 4) == ".DCC" && n != "BR-23---.DCC") others += n;
    }
    EXPECT_EQ(others, c.files);
    if (!others.empty()) {
      EXPECT_EQ(file(others.c_str()), kBR23Cvs);
    }
    EXPECT_EQ(file("CHD-naam.tmp"), c.chd_naam);
  }
}

TEST_F(Locs, TheRenameIsShownAsItIsDone) {
  put_file("BR-23---.DCC", "  1   3 \n 17 192 \n");
  run("Enter Ins Del*5 [V 100] Enter Enter Esc");
  // Read from the screen left at the end of the run, so no dump is needed.
  EXPECT_EQ(text(32, 13, 44), "BR-23---.DCC wordt in V-100---.DCC veranderd");
  EXPECT_EQ(file("V-100---.DCC"), "  1   3 \n 17 192 \n");
}

// Krokodil is in the list and owns the file of that name. The copy is refused, and as BR 23's
// values then exist nowhere else, its old file may not be listed for deletion either.
TEST_F(Locs, AFileOfTheNewNameThatAnotherLocomotiveUsesIsKept) {
  put_file("BR-23---.DCC", kBR23Cvs);
  put_file("Krokodil.DCC", "  1  24 \n");
  run("Enter Ins Del*5 [Krokodil] Enter Enter Esc");
  EXPECT_EQ(file("Krokodil.DCC"), "  1  24 \n");
  EXPECT_EQ(file("CHD-naam.tmp"), "");
  EXPECT_NE(pc::screen_row(16).find("Krokodil.DCC bestaat al: niet overschreven"),
            std::string::npos);
  EXPECT_NE(pc::screen_row(17).find("BR-23---.DCC blijft bewaard"), std::string::npos);
  // the change itself is still handed over
  EXPECT_EQ(file("chd-locs.tmp"), "+ 3 N1  3 " + pct("Krokodil") + " 0 \n");
}

TEST_F(Locs, TwoLocomotivesThatSwapNamesKeepTheirCvs) {
  put_file("BR-23---.DCC", kBR23Cvs);
  put_file("Krokodil.DCC", "  1  24 \n");
  // Down twice reaches Krokodil, whose eight letters are deleted before BR 23 is typed. Copying
  // one file straight over the other would lose the second set of values before it was read; the
  // crossed contents below show that both survive.
  run("Enter Ins Del*5 [Krokodil] Enter Enter Down*2 Enter Ins Del*8 [BR 23] Enter Enter Esc");
  EXPECT_EQ(file("Krokodil.DCC"), kBR23Cvs);
  EXPECT_EQ(file("BR-23---.DCC"), "  1  24 \n");
  EXPECT_EQ(file("CHD-naam.tmp"), "");  // both files are in use
}

TEST_F(Locs, AFileThatCannotBeWrittenIsReported) {
  // the first save, the CV file's copy, fails: the old file is not given up
  put_file("BR-23---.DCC", kBR23Cvs);
  // The exit code stays 0, and the change list is still written after the failed copy, because the
  // fault is used up by then.
  EXPECT_EQ(run("Enter Ins Del*5 [V 100] Enter Enter Esc", kLocs, pc::DosFault::write), 0);
  EXPECT_NE(pc::screen_row(16).find("CV-bestand V-100---.DCC niet geschreven"), std::string::npos)
      << pc::screen_row(16);
  EXPECT_EQ(file("V-100---.DCC"), "");
  EXPECT_EQ(file("CHD-naam.tmp"), "");
  EXPECT_EQ(file("chd-locs.tmp"), "+ 3 N1  3 " + pct("V 100") + " 0 \n");
  // the change list's own save
  EXPECT_EQ(run("Down Del Esc", kLocs, pc::DosFault::rename), 0);
  EXPECT_NE(pc::screen_row(16).find("chd-locs.tmp niet geschreven"), std::string::npos);
  EXPECT_EQ(file("chd-locs.tmp"), "");
}

TEST_F(Locs, ANewprogThatCannotBeWrittenKeepsTheRunGoing) {
  // Unlike a J that succeeds, this one leaves the editor running, so the dump and the Esc after it
  // are still carried out. The Esc then saves the change list, as the fault has already struck
  // newprog.tmp.
  EXPECT_EQ(run("Enter 5 Enter Space Enter j @failed.txt Esc", kLocs, pc::DosFault::write), 0);
  spx_test::Dump failed = dump("failed.txt");
  ASSERT_TRUE(failed.ok);
  EXPECT_NE(failed.at(1, 25, 79).find("newprog.tmp niet geschreven"), std::string::npos);
  EXPECT_EQ(file("newprog.tmp"), "");
  EXPECT_EQ(file("chd-locs.tmp"), "+ 3 N1  5 " + pct("BR 23") + " 0 \n");
}

}  // namespace
