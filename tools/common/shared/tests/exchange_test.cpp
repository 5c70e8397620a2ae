// The exchange files: every format written byte for byte and read back, the bad lines that
// the readers skip, and the name rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/tests/support/work_dir.h"
#include "tools/common/shared/cvfile.h"
#include "tools/common/shared/exchange.h"

namespace {

using spx_test::file_bytes;
using spx_test::put_file;

// Checks the exchange-file writers and readers against literal file contents. A table of fixtures
// pairs the exact bytes of a file with a writing and a reading lambda, and one test runs them all,
// with plain and with DOS line ends. Further tests put bad, overlong or surplus lines in a file
// and count what is kept and what is reported. The readers report through collect into the shared
// vector reports, which has to be cleared before each case that checks it. The name rules are
// tested at the end, without the work directory of the Exchange fixture.
std::vector<std::string> reports;
// Makes a string of its own from the text, so a report stays valid after the reader reuses its
// buffer.
void collect(const char* text) { reports.emplace_back(text); }

// gtest builds a new object for each test, so dir_ is made anew each time; reports is global and
// outlives the object, hence the clearing in SetUp.
class Exchange : public ::testing::Test {
 protected:
  void SetUp() override { reports.clear(); }
  spx_test::ScopedWorkDir dir_{"exchange"};
};

// Pads a name with blanks to 18 characters, the width of the name field in the files: "BR 23" gets
// 13 blanks. A longer text would be cut by the same resize.
std::string name18(const char* n) {
  std::string s = n;
  s.resize(18, ' ');
  return s;
}

// ---- every file written and read back ----

struct Fixture {
  const char* what;
  const char* file;
  std::string bytes;                 // as the writer must write it
  // Must return 0 for success; any other result ends the test at that fixture.
  std::function<int16_t()> write;    // writes the file from its lines
  // An ASSERT that fails in here leaves only the lambda, not the test, so the loop still goes on
  // with the next step and the next fixture.
  std::function<void()> read_back;   // reads it and checks the lines
};

// Record 2 carries a second type and a negative second address. Record 100 needs three digits
// where the others take two columns, so the rest of its line stands one column further to the
// right, and the reader has to follow that shift.
const Locs_Line kLocs[] = {
    {1, "N1 ", 3, 0, "BR 23", ""},
    {2, "MN+", 80, -12, "Stuurstand", "N1 "},
    {100, "N3 ", 1234, 0, "Record honderd", ""},
};

// The table is built once, at the first call, and handed out by reference. Fixtures run in this
// order, and a new file format gets its byte-exact text, writer and reader here.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = {
      {"prog.tmp", "prog.tmp",
       "spoorvex.dbf \nN1+    3 " + name18("BR 23") + "\n",
       [] {
         Prog_Tmp p{"spoorvex.dbf", 1, "N1+", 3, "BR 23             "};
         return Write_ProgTmp(p);
       },
       [] {
         Prog_Tmp p;
         ASSERT_EQ(Read_ProgTmp(&p, collect), 1);
         EXPECT_STREQ(p.dbf, "spoorvex.dbf");
         EXPECT_EQ(p.has_loc, 1);
         EXPECT_STREQ(p.type, "N1+");
         EXPECT_EQ(p.address, 3);
         // With a std::string on one side the text is compared, padding included, and not an
         // address.
         EXPECT_EQ(p.name, name18("BR 23"));
       }},
      {"prog.tmp without a DCC locomotive", "prog.tmp", "layout.dbf \n\n",
       [] {
         // With has_loc 0 the locomotive line is still written, but empty; the reader takes that
         // empty line as no locomotive.
         Prog_Tmp p{"layout.dbf", 0, "", 0, ""};
         return Write_ProgTmp(p);
       },
       [] {
         Prog_Tmp p;
         ASSERT_EQ(Read_ProgTmp(&p, collect), 1);
         EXPECT_STREQ(p.dbf, "layout.dbf");
         EXPECT_EQ(p.has_loc, 0);
       }},
      {"locs.tmp: record 100 and the second type at column 38", "locs.tmp",
       "DBF=spoorvex.dbf \n"
       "Motorola Oud protocol\n"
       " 1 N1      3     0 " + name18("BR 23") + " \n"
       " 2 MN+    80   -12 " + name18("Stuurstand") + " N1  \n"
       "100 N3   1234     0 " + name18("Record honderd") + " \n"
       "UL 1234 \n",
       [] { return Write_LocsTmp(Locs_Head{"spoorvex.dbf", 1, 1234}, kLocs, 3); },
       [] {
         Locs_Head h;
         Locs_Line l[XCH_LOCS];
         ASSERT_EQ(Read_LocsTmp(&h, l, XCH_LOCS, collect), 3);
         EXPECT_STREQ(h.dbf, "spoorvex.dbf");
         EXPECT_EQ(h.motorola, 1);
         EXPECT_EQ(h.delayC, 1234);
         EXPECT_EQ(l[1].second_address, -12);
         EXPECT_STREQ(l[1].second_type, "N1 ");
         EXPECT_EQ(l[1].name, name18("Stuurstand"));
         // record 100 is read like the others
         EXPECT_EQ(l[2].record, 100);
         EXPECT_STREQ(l[2].type, "N3 ");
         EXPECT_EQ(l[2].address, 1234);
         EXPECT_EQ(l[2].name, name18("Record honderd"));
         // The writer was given an empty second type, but the reader returns the field as three
         // blanks, so code that tests for an absent type must not look for an empty string.
         EXPECT_STREQ(l[2].second_type, "   ");
       }},
      {"wissels.tmp, test variant", "wissels.tmp",
       "DBF=spoorvex.dbf \nDCC protocol\nWisB=0.3 \nKort=2.5 \nSFD- \n"
       "NA   17   0 -21 \nMA+ 320  -5   0 \n",
       [] {
         Wissels_Line w[] = {{"NA ", 17, 0, -21}, {"MA+", 320, -5, 0}};
         return Write_WisselsTmp(Wissels_Head{"spoorvex.dbf", 0, 1, 0.3f, 2.5f, 1}, w, 2);
       },
       [] {
         Wissels_Head h;
         Wissels_Line w[XCH_WISSELS];
         ASSERT_EQ(Read_WisselsTmp(&h, w, XCH_WISSELS, collect), 2);
         EXPECT_EQ(h.test, 1);
         EXPECT_EQ(h.sfd_off, 1);
         // 0.3 has no exact binary value, so the number read from the text is compared within a
         // few units in the last place.
         EXPECT_FLOAT_EQ(h.WisB, 0.3f);
         EXPECT_FLOAT_EQ(h.Kort, 2.5f);
         EXPECT_EQ(w[0].contact, -21);
         EXPECT_STREQ(w[1].type, "MA+");
         EXPECT_EQ(w[1].kind, -5);
       }},
      {"hand.tmp: slots 11 and 16, contact 17", "hand.tmp",
       "U 1234 \n1 31 \n2 0 \n3 2 \n"
       "HA:1    1    3  0    200   10    1 \n"
       "HA:B    2    5  2.01   0    0    0 \n"
       "HA:G   99    3  0      0    0    0 \n",
       [] {
         // A slot takes one character in the file: slot 1 is 1, slot 11 is B and slot 16 is G.
         // Contact 17 is written as 2.01, since each module has 16 contacts.
         Hand_Line h[] = {{1, 1, 3, 0, 200, 10, 1}, {11, 2, 5, 17, 0, 0, 0}, {16, 99, 3, 0, 0, 0, 0}};
         return Write_HandTmp(Hand_Head{1234, 31, 0, 2}, h, 3);
       },
       [] {
         Hand_Head hh;
         Hand_Line h[XCH_HANDS];
         ASSERT_EQ(Read_HandTmp(&hh, h, XCH_HANDS, collect), 3);
         EXPECT_EQ(hh.delayC, 1234);
         EXPECT_EQ(hh.S88_aantal_sec, 2);
         // hand.tmp holds max before min, 200 and then 10; newhand.tmp has the two the other way
         // round.
         EXPECT_EQ(h[0].max, 200);
         EXPECT_EQ(h[0].min, 10);
         EXPECT_EQ(h[0].joystick, 1);
         EXPECT_EQ(h[1].slot, 11);
         EXPECT_EQ(h[1].contact, 17);
         EXPECT_EQ(h[2].slot, 16);
         EXPECT_EQ(h[2].type, 99);
       }},
      {"s88s88s.tmp", "S88s88s.tmp",
       "00 A SW   -1.05  -12  \n"
       "01 W NA     7     2.01\n"
       "02 W MA+  300     9.16\n"
       "03 W NA    12   -10.01\n"
       "NA     7   2.01\n"
       "MA+  300   9.16\n"
       "NA    12 -10.01\n"
       "MA    13      \n",
       [] {
         // The column order depends on the kind: an A line has the contact before the turnout, a W
         // line the turnout before the contact. The sign of a contact goes in front of the module:
         // -5 is -1.05, and -145 is -10.01 because 9 * 16 + 1 = 145.
         S88s_Special s[] = {{0, 'A', -5, -12, ""},
                             {1, 'W', 17, 7, "NA "},
                             {2, 'W', 144, 300, "MA+"},
                             {3, 'W', -145, 12, "NA "}};
         S88s_Turnout t[] = {{"NA ", 7, 17}, {"MA+", 300, 144}, {"NA ", 12, -145}, {"MA ", 13, 0}};
         return Write_S88sTmp(s, 4, t, 4);
       },
       [] {
         S88s_Special s[XCH_SPECIALS];
         S88s_Turnout t[XCH_S88S_TURNOUTS];
         int ns = 0, nt = 0;
         // The return value is only a status here; the two sections of the file are counted
         // separately in ns and nt.
         ASSERT_EQ(Read_S88sTmp(s, XCH_SPECIALS, &ns, t, XCH_S88S_TURNOUTS, &nt, collect), 1);
         ASSERT_EQ(ns, 4);
         ASSERT_EQ(nt, 4);
         EXPECT_EQ(s[0].type, 'A');
         EXPECT_EQ(s[0].contact, -5);
         EXPECT_EQ(s[0].turnout, -12);
         EXPECT_EQ(s[1].contact, 17);
         EXPECT_STREQ(s[2].wtype, "MA+");
         EXPECT_EQ(s[2].contact, 144);
         EXPECT_EQ(s[3].contact, -145);
         EXPECT_EQ(t[2].contact, -145);
         // Contact 0 is written as blanks, and the blank field reads back as 0.
         EXPECT_EQ(t[3].contact, 0);
       }},
      {"spx-mfx.tmp", "SPX-MFX.tmp", "3 75 1234 \n",
       [] { return Write_MfxTmp(Mfx_Tmp{3, 75, 1234}); },
       [] {
         Mfx_Tmp m;
         // The file was written as SPX-MFX.tmp; asking for it in lower case checks that the name
         // is found without regard to case.
         ASSERT_EQ(Read_MfxTmp(&m, collect, "spx-mfx.tmp"), 1);
         EXPECT_EQ(m.address, 3);
         EXPECT_EQ(m.second_address, 75);
         EXPECT_EQ(m.delayC, 1234);
       }},
      {"spx-ldw2.tmp: no line end", "SPX-LDW2.tmp", "MN  12 1234 BR23-4",
       [] {
         Ldw_Tmp t{"MN ", 12, 1234, ""};
         // The blank is dropped and the slash becomes a dash, which gives BR23-4.
         Ldw_Base_Name("BR 23/4   ", t.base);
         return Write_LdwTmp(t, Ldw_File(2));
       },
       [] {
         Ldw_Tmp t;
         ASSERT_EQ(Read_LdwTmp(&t, collect, "spx-ldw2.tmp"), 1);
         EXPECT_STREQ(t.type, "MN ");
         EXPECT_EQ(t.address, 12);
         EXPECT_STREQ(t.base, "BR23-4");
       }},
      {"chd-locs.tmp of the locomotive editor", "chd-locs.tmp",
       "-   12 \n"
       "+ 3 N1+ 5 BR%23" + std::string(13, '%') + " 0 \n"
       "+ -4 N1  7 V%100" + std::string(13, '%') + " -8 N1  \n",
       [] {
         // In the file each blank of a name, padding included, becomes a percent sign, because the
         // fields are separated by blanks: "BR 23" is written as BR%23 and 13 more percent signs.
         Chd_Line l[] = {{0, "", '-', 12, "", 0, "", 0, 0, ""},
                         {0, "", '+', 3, "N1+", 5, "BR 23", 1, 0, ""},
                         {0, "", '+', -4, "N1 ", 7, "V 100", 1, -8, "N1 "}};
         return Write_ChdLocs(l, 3);
       },
       [] {
         Chd_Line l[XCH_CHD_LINES];
         ASSERT_EQ(Read_ChdLocs(l, XCH_CHD_LINES, collect), 3);
         EXPECT_EQ(l[0].op, '-');
         EXPECT_EQ(l[0].key, 12);
         EXPECT_STREQ(l[1].type, "N1+");
         EXPECT_EQ(l[1].name, name18("BR 23"));
         // The line has a second address of 0, which still counts as given. Only has_second tells
         // it from a line without that field, as the next fixture shows.
         EXPECT_EQ(l[1].has_second, 1);
         EXPECT_EQ(l[1].second_address, 0);
         EXPECT_EQ(l[2].key, -4);
         EXPECT_EQ(l[2].second_address, -8);
         EXPECT_STREQ(l[2].second_type, "N1 ");
         // The reader fills in the line number, counted from 1; the writer was given 0 and does
         // not put it in the file.
         EXPECT_EQ(l[2].line, 3);
       }},
      {"chd-locs.tmp of a programming tool: the placeholder X", "chd-locs.tmp",
       "+ 3 N1 5 X ",
       [] {
         // An empty name is written as X, and with has_second 0 nothing follows it.
         Chd_Line l{0, "", '+', 3, "N1", 5, "", 0, 0, ""};
         return Write_ChdLocs(&l, 1);
       },
       [] {
         Chd_Line l[XCH_CHD_LINES];
         ASSERT_EQ(Read_ChdLocs(l, XCH_CHD_LINES, collect), 1);
         // The type went out as the two characters given and comes back padded to three.
         EXPECT_STREQ(l[0].type, "N1 ");
         EXPECT_EQ(l[0].address, 5);
         EXPECT_STREQ(l[0].name, "");  // not given
         EXPECT_EQ(l[0].has_second, 0);
       }},
      {"chd-locs.tmp of the mfx programmer", "chd-locs.tmp", "+ 3 MX 5 X 6 MX ",
       [] {
         // The name is empty but a second address follows, so the X keeps the name's place and the
         // later fields stay in position.
         Chd_Line l{0, "", '+', 3, "MX", 5, "", 1, 6, "MX"};
         return Write_ChdLocs(&l, 1);
       },
       [] {
         Chd_Line l[XCH_CHD_LINES];
         ASSERT_EQ(Read_ChdLocs(l, XCH_CHD_LINES, collect), 1);
         EXPECT_STREQ(l[0].name, "");
         EXPECT_EQ(l[0].has_second, 1);
         EXPECT_EQ(l[0].second_address, 6);
         EXPECT_STREQ(l[0].second_type, "MX ");
       }},
      {"CHD-naam.tmp", "CHD-naam.tmp", "del BR-23---.DCC\n",
       [] { return Write_ChdNaam("BR-23---.DCC"); },
       [] {
         char n[XCH_NAME];
         // The second argument is the database in use, a name that the reader refuses to hand
         // over.
         ASSERT_EQ(Read_ChdNaam(n, "spoorvex.dbf", collect, "chd-naam.tmp"), 1);
         EXPECT_STREQ(n, "BR-23---.DCC");
       }},
      {"newprog.tmp", "newprog.tmp", "BR-23---.DCC \n   1   3 \n  29 -32 \n  29   2 \n",
       [] {
         // CV 29 occurs twice on purpose: the reader keeps both lines in file order and does not
         // merge them.
         NewProg_Line l[] = {{1, 3}, {29, -32}, {29, 2}};
         return Write_NewProg("BR-23---.DCC", l, 3);
       },
       [] {
         char n[XCH_NAME];
         NewProg_Line l[8];
         ASSERT_EQ(Read_NewProg(n, l, 8, collect), 3);
         EXPECT_STREQ(n, "BR-23---.DCC");
         EXPECT_EQ(l[1].value, -32);
       }},
      {"newwis.tmp", "newwis.tmp", "NA    17   1 -21 \nMA   -12   0   0 \n",
       [] {
         NewWis_Line l[] = {{0, "NA ", 17, 1, -21}, {0, "MA ", -12, 0, 0}};
         return Write_NewWis(l, 2);
       },
       [] {
         NewWis_Line l[8];
         ASSERT_EQ(Read_NewWis(l, 8, collect), 2);
         EXPECT_EQ(l[0].kind, 1);
         EXPECT_EQ(l[0].contact, -21);
         EXPECT_EQ(l[1].number, -12);
       }},
      {"newhand.tmp", "newhand.tmp",
       "-03 \n+01    1    3   10  200    2 \n+02    2    5   17 \n",
       [] {
         // The writer puts the line with the negative slot first although it is given second; the
         // other two keep their order. The columns depend on the type as well: the type 1 line has
         // min, max and joystick but no contact, the type 2 line has the contact and ends there.
         NewHand_Line l[] = {{0, 1, 1, 3, 0, 10, 200, 2}, {0, -3, 0, 0, 0, 0, 0, 0},
                             {0, 2, 2, 5, 17, 0, 0, 0}};
         return Write_NewHand(l, 3);
       },
       [] {
         NewHand_Line l[XCH_NEWHAND_LINES];
         ASSERT_EQ(Read_NewHand(l, XCH_NEWHAND_LINES, collect), 3);
         EXPECT_EQ(l[0].slot, -3);
         EXPECT_EQ(l[1].min, 10);
         EXPECT_EQ(l[1].max, 200);
         EXPECT_EQ(l[1].joystick, 2);
         // In this file the contact is a plain number, 17, where hand.tmp has the text 2.01 for
         // it.
         EXPECT_EQ(l[2].contact, 17);
       }},
      {"news88s.tmp", "news88s.tmp",
       "DW  1 NA     7     2.01\n"
       "CA  0 SW   -1.05  -12  \n"
       "IW    NA+    9    -2.05\n"
       "IA    SW    10.01   40  \n",
       [] {
         NewS88s_Line l[] = {{0, 'D', 'W', 1, 7, 17, "NA "},
                             {0, 'C', 'A', 0, -12, -5, ""},
                             {0, 'I', 'W', 0, 9, -21, "NA+"},
                             {0, 'I', 'A', 0, 40, 145, ""}};
         return Write_NewS88s(l, 4);
       },
       [] {
         NewS88s_Line l[XCH_NEWS88S_LINES];
         ASSERT_EQ(Read_NewS88s(l, XCH_NEWS88S_LINES, collect), 4);
         EXPECT_EQ(l[0].index, 1);
         EXPECT_EQ(l[0].turnout, 7);
         EXPECT_EQ(l[1].turnout, -12);
         EXPECT_EQ(l[1].contact, -5);
         // the modifier of the type code is blanked with it
         EXPECT_EQ(l[2].turnout, 9);
         EXPECT_EQ(l[2].contact, -21);
         EXPECT_EQ(l[3].contact, 145);
         EXPECT_EQ(l[3].turnout, 40);
       }},
      {"spx-init.tmp", "spx-init.tmp", "Change", [] { return Write_SpxInit(); }, [] {}},
  };
  return all;
}

TEST_F(Exchange, EveryFileIsWrittenByteForByteAndReadBack) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.what);
    reports.clear();
    ASSERT_EQ(f.write(), 0);
    EXPECT_EQ(file_bytes(f.file), f.bytes);
    f.read_back();
    // the same bytes with DOS line ends read the same
    std::string crlf;
    // The expected bytes are reused rather than the file on disk, so the second reading does not
    // depend on what the writer left.
    for (char c : f.bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    put_file(f.file, crlf);
    f.read_back();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
    // Several fixtures share a file name, chd-locs.tmp for one; the next of them must not start
    // with the file of the one before.
    std::remove(f.file);
  }
}

// A missing file is not an error line: nothing is reported, and -1 keeps it apart from 0, the
// result for a file in which no line was usable.
TEST_F(Exchange, AMissingFileReadsAsMinusOne) {
  Locs_Head h;
  Locs_Line l[1];
  Chd_Line c[1];
  char n[XCH_NAME];
  EXPECT_EQ(Read_LocsTmp(&h, l, 1, collect), -1);
  EXPECT_EQ(Read_ChdLocs(c, 1, collect), -1);
  EXPECT_EQ(Read_ChdNaam(n, nullptr, collect), -1);
  EXPECT_TRUE(reports.empty());
}

// ---- bad lines ----

struct BadCase {
  const char* what;
  const char* file;
  std::string bytes;
  int kept;     // lines the reader returns
  int skipped;  // lines reported
};

// Chooses the reader by file name and gives it an array of full capacity. A name that is not
// listed falls through to Read_ChdNaam, so a bad case for another file needs its own branch here.
// The arrays are static to keep them off the stack; they hold old lines between calls, which is
// harmless as only the count is returned.
int read_any(const char* file) {
  std::string f = file;
  if (f == "chd-locs.tmp") {
    static Chd_Line l[XCH_CHD_LINES];
    return Read_ChdLocs(l, XCH_CHD_LINES, collect);
  }
  if (f == "newhand.tmp") {
    static NewHand_Line l[XCH_NEWHAND_LINES];
    return Read_NewHand(l, XCH_NEWHAND_LINES, collect);
  }
  if (f == "news88s.tmp") {
    static NewS88s_Line l[XCH_NEWS88S_LINES];
    return Read_NewS88s(l, XCH_NEWS88S_LINES, collect);
  }
  if (f == "newwis.tmp") {
    static NewWis_Line l[XCH_WISSELS];
    return Read_NewWis(l, XCH_WISSELS, collect);
  }
  if (f == "locs.tmp") {
    static Locs_Line l[XCH_LOCS];
    Locs_Head h;
    return Read_LocsTmp(&h, l, XCH_LOCS, collect);
  }
  if (f == "hand.tmp") {
    static Hand_Line l[XCH_HANDS];
    Hand_Head h;
    return Read_HandTmp(&h, l, XCH_HANDS, collect);
  }
  char n[XCH_NAME];
  return Read_ChdNaam(n, "layout.dcc", collect);
}

TEST_F(Exchange, BadLinesAreSkippedAndReportedTheRestIsRead) {
  // In the first case "-   12" and "+ 3 N1 5 X" are kept, while address 10240, key 0, type ZZ, the
  // text abc and type X are reported: 2 and 5. The two counts need not add up to the lines of the
  // file. The newwis case has six lines, of which one is kept, four are reported and the one with
  // number 0 is passed over silently.
  const BadCase cases[] = {
      {"chd-locs: addresses out of range, no key, a bad type", "chd-locs.tmp",
       "+ 3 N1 10240 X \n- 0 \n+ 3 ZZ 5 X \n+ abc\n-   12 \n+ 3 N1 5 X \n+ -4 X 5 X \n", 2, 5},
      {"chd-locs: a name with a quote, which the database cannot hold", "chd-locs.tmp",
       "+ 3 N1 5 BR\"218%%%%%%%%%%%%%% 0 \n+ 3 N1 6 BR%218%%%%%%%%%%%%%% 0 \n", 1, 1},
      {"chd-locs: other op characters change nothing and are not reported", "chd-locs.tmp",
       "\n* 3 N1 5 X \n x\n-    5 \n", 1, 0},
      {"newhand: slot 0 and 17, type 5, game port without address", "newhand.tmp",
       "+00    1    3 \n+17    1    3   10  200 \n+02    5    3    0 \n+03    1    0   10  200 \n"
       "-17 \n+04    2    3  999 \n-02 \n",
       1, 6},
      {"news88s: index 64, turnout 321, contact 0, unknown kind", "news88s.tmp",
       "CW 64 NA     7     2.01\nIW    NA   321     2.01\nIA    SW     0.00   40  \n"
       "XW  1 NA     7     2.01\nDA  3 SW     1.01    5  \n",
       1, 4},
      {"newwis: turnout 400, kind 7, contact 600, number 0 passed over", "newwis.tmp",
       "NA   400   0   0 \nNA    17   7   0 \nNA    17   0 600 \nNA     0   0   0 \nXY    1   0   0 \n"
       "NA    18   0   0 \n",
       1, 4},
      {"locs: record 0 and 101, address 0", "locs.tmp",
       "DBF=../x \nDCC baseline protocol\n 0 N1      3     0 x\n101 N1      3     0 x\n"
       " 1 N1      0     0 x\n 2 N1      3     0 x\n",
       1, 4},
      {"hand: slot H, type 7, contact 40.01", "hand.tmp",
       "HA:H    1    3  0    200   10    1 \nHA:1    7    3  0    200   10    1 \n"
       "HA:2    2    3  40.01   0    0    0 \nHA:3    2    3  1.05   0    0    0 \n",
       1, 3},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    reports.clear();
    put_file(c.file, c.bytes);
    EXPECT_EQ(read_any(c.file), c.kept);
    EXPECT_EQ(static_cast<int>(reports.size()), c.skipped);
    std::remove(c.file);
  }
  // reports now holds the texts of the last case only, so these checks need the hand.tmp case to
  // stay at the end of the table.
  ASSERT_FALSE(reports.empty());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(reports[0].rfind(" Fout in hand.tmp, regel 1: >>HA:H", 0), 0u) << reports[0];
  EXPECT_LE(reports[0].size(), 78u);
}

// The reader hands over the name of a file to be deleted, so the accepted form is narrow: del in
// upper or lower case, then a single name with at most eight characters before the extension DCC.
// NINECHARS has nine. layout.DCC has the right form, but apart from case it is the database passed
// to the reader.
TEST_F(Exchange, TheDeletionOfAnOldCvFileIsTakenOnlyInTheCvFileForm) {
  struct Case {
    const char* line;
    const char* name;  // "" refused
  } cases[] = {
      {"del BR-23---.DCC\n", "BR-23---.DCC"},
      {"DEL br-23---.dcc  \r\n", "br-23---.dcc"},
      {"del ../x.DCC\n", ""},
      {"del *.DCC\n", ""},
      {"del spoorvex.dbf\n", ""},
      {"del Spoorvex.ini\n", ""},
      {"del spoorvex.exe\n", ""},
      {"del locs.tmp\n", ""},
      {"del layout.DCC\n", ""},  // the database in use
      {"del .DCC\n", ""},
      {"del a.b.DCC\n", ""},
      {"del NINECHARS.DCC\n", ""},
      {"del C:X.DCC\n", ""},
      {"del sub\\X.DCC\n", ""},
      {"del X.DCC Y.DCC\n", ""},
      {"rm X.DCC\n", ""},
      {"delX.DCC\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    reports.clear();
    put_file("CHD-naam.tmp", c.line);
    char n[XCH_NAME];
    int16_t rc = Read_ChdNaam(n, "layout.dcc", collect);
    EXPECT_EQ(rc, c.name[0] ? 1 : 0);
    // n is not initialised before the call, so the reader itself must set it to an empty string
    // when it refuses the line.
    EXPECT_STREQ(n, c.name);
    EXPECT_EQ(reports.size(), c.name[0] ? 0u : 1u);
  }
  // the writer refuses a name that its reader would refuse
  EXPECT_EQ(Write_ChdNaam("../x.DCC"), -1);
}

TEST_F(Exchange, ALongLineIsCutNotSplit) {
  // a chd-locs line is read up to 79 characters; its rest is no line of its own
  std::string l = "+ 3 N1 5 " + std::string(90, 'A') + " 0 \n";
  put_file("chd-locs.tmp", l + "-    5 \n");
  Chd_Line c[4];
  ASSERT_EQ(Read_ChdLocs(c, 4, collect), 2);
  // The first 9 of the 79 characters are "+ 3 N1 5 ", so 70 of the 90 letters survive the cut, and
  // the name field takes 18 of those.
  EXPECT_EQ(c[0].name, std::string(18, 'A'));
  EXPECT_EQ(c[0].has_second, 0);  // the second-address field was cut off
  EXPECT_EQ(c[1].op, '-');
  // The cut-off rest is not counted as a line either, so line numbers keep matching the file.
  EXPECT_EQ(c[1].line, 2);
}

TEST_F(Exchange, MoreLinesThanTheCapacityAreReportedNotStored) {
  put_file("newwis.tmp", "NA     1   0   0 \nNA     2   0   0 \nNA     3   0   0 \n");
  NewWis_Line l[2];
  // The result is the number of lines stored, not the number found: the third line gives a report
  // and leaves the array alone.
  EXPECT_EQ(Read_NewWis(l, 2, collect), 2);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Exchange, TheStartScreenFileIsReadByFields) {
  put_file("spx-spec.tmp",
           " BA=19200 1stp DCC \n 31:2 16 2.5 3.0 300 0 1000 3 2 9999 12:ABC  20\n"
           " 1 16 4 -1 64 \ndEBUG \nDBF=layout.dbf \nGamepoort\nIB-P50x(b) : 19200b/8bt/1stb/np\n ");
  Spec_Tmp s;
  ASSERT_EQ(Read_SpecTmp(&s), 1);
  // The first line is kept whole, with its blanks at both ends, whereas the fields of the second
  // line come without blanks.
  EXPECT_STREQ(s.switches, " BA=19200 1stp DCC ");
  EXPECT_STREQ(s.s88, "31:2");
  EXPECT_FLOAT_EQ(s.Marklin_Long, 3.0f);
  EXPECT_EQ(s.KortAfsl, 1000);
  EXPECT_EQ(s.com_B, 3);
  // Both COM values come from one field, the 3 behind 1000.
  EXPECT_EQ(s.booster_com, 3);
  EXPECT_EQ(s.crane, 9999);
  EXPECT_STREQ(s.turntable, "12:ABC");
  EXPECT_EQ(s.ClockFreq, 20);
  // count is indexed from 1: the fourth line of the file holds 1, 16, 4, -1 and 64, so 4 is number
  // 3 and 64 is number 5.
  EXPECT_EQ(s.count[3], 4);
  EXPECT_EQ(s.count[5], 64);
  EXPECT_EQ(s.debug, 1);
  EXPECT_EQ(s.gamepoort, 1);
  // The text keeps its DBF= label and the blank at the end; a caller that wants the bare file name
  // has to take them off.
  EXPECT_STREQ(s.database, "DBF=layout.dbf ");
  EXPECT_STREQ(s.host, "IB-P50x(b) : 19200b/8bt/1stb/np");
  // a booster number that is no COM port of the PC gives none
  put_file("spx-spec.tmp", " \n 31:0 16 2.5 3.0 300 0 1000 7 2 9999 0 20\n");
  // The lines after the second are absent here, and the file is still accepted.
  ASSERT_EQ(Read_SpecTmp(&s), 1);
  EXPECT_EQ(s.booster_com, 0);
  std::remove("spx-spec.tmp");
  EXPECT_EQ(Read_SpecTmp(&s), -1);
  // The same struct is used again, and booster_com was 0 after the last read. The value 1 shows
  // that the reader sets these defaults even when it returns -1.
  EXPECT_EQ(s.com_B, 1);
  EXPECT_EQ(s.booster_com, 1);
}

// ---- names ----

TEST(ExchangeNames, TheCvFileNameOfALocomotiveName) {
  struct Case {
    const char* name;
    const char* cv;
  } cases[] = {
      {"BR 23             ", "BR-23---.DCC"},
      {"BR.23             ", "BR_23---.DCC"},
      {"V 100             ", "V-100---.DCC"},
      {"a/b\\c:d*e?        ", "a-b-c-d-.DCC"},
      {"\x84lt\"<>|         ", "-lt-----.DCC"},
      {"LANGE_NAAM-123456 ", "LANGE_NA.DCC"},
      {"kort", "kort----.DCC"},
  };
  for (const Case& c : cases) {
    char out[13];
    // out needs 13 bytes: eight characters, the four of .DCC and the terminating zero.
    CV_File_Name(c.name, out);
    EXPECT_STREQ(out, c.cv) << c.name;
    // Ties the two rules together: whatever CV_File_Name makes has to pass the name check.
    EXPECT_EQ(Xch_CV_Name(out), 1) << out;
  }
}

// Unlike in a CV file name, blanks are dropped and nothing is filled up, so a name of blanks gives
// an empty base. The cut at eight characters comes after the blanks are gone: "  E 10 1234 56"
// becomes E10123456 and then E1012345.
TEST(ExchangeNames, TheBaseNameOfATamsSettingsFile) {
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"BR 23             ", "BR23"},
      {"  E 10 1234 56    ", "E1012345"},
      {"a/b\\c:d*e?\x01x", "a-b-c-d-"},
      {"                  ", ""},
  };
  for (const Case& c : cases) {
    char out[9];
    Ldw_Base_Name(c.name, out);
    EXPECT_STREQ(out, c.base) << c.name;
  }
}

TEST(ExchangeNames, APlainNameOfTheWorkingDirectory) {
  for (const char* ok : {"spoorvex.dbf", "BR-23---.DCC", "x"})
    EXPECT_EQ(Xch_Plain_Name(ok), 1) << ok;
  // Refused are empty names, a leading point, paths, drives, wildcards and white space. The last
  // name has 20 characters, one more than DBF_NAME_MAX.
  for (const char* bad : {"", ".hidden", "../x", "a/b", "a\\b", "C:x", "*.dbf", "a?", "a b",
                          "a\tb", "twenty-characters.db"})
    EXPECT_EQ(Xch_Plain_Name(bad), 0) << bad;
}

// Contact n lies in module (n - 1) / 16 + 1 at place (n - 1) % 16 + 1. So 16 is still 1.16, 17
// starts module 2, and 149 gives 148 / 16 = 9 with remainder 4, which is 10.05.
TEST(ExchangeNames, TheS88ContactText) {
  char t[16];
  S88_Text(17, t, sizeof t);
  EXPECT_STREQ(t, "2.01");
  S88_Text(16, t, sizeof t);
  EXPECT_STREQ(t, "1.16");
  S88_Text(149, t, sizeof t);
  EXPECT_STREQ(t, "10.05");
  // 0 means no contact and gives an empty text.
  S88_Text(0, t, sizeof t);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(S88_Number("2.01"), 17);
  // The place may have one digit when read, though S88_Text writes two.
  EXPECT_EQ(S88_Number("1.7"), 7);
  EXPECT_EQ(S88_Number("10.05"), 149);
  // Without a point the text is taken as the contact number itself.
  EXPECT_EQ(S88_Number("33"), 33);
}

}  // namespace
