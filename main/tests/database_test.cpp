// The layout database: every record kind read and written in its line format, a hand-edited
// DOS file, the contact text, the range checks, the overflows and a failed save.
#include "main/tests/config_fixture.h"

namespace {

using Lines = std::vector<std::string>;

std::string join(const Lines& l, const char* end = "\n") {
  std::string s;
  for (const std::string& x : l) s += x + end;
  return s;
}

const char kLocHeader[] =
    "//   naam                  adr   slv      R  H  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 "
    "15 16";

// A database with every record kind, exactly as Save_File writes it.
const Lines kFull = {
    "DR=8:1357 ",
    "// handregelaars op S88-bus ",
    "// no type  adr  arg1  arg2 ",
    "HA:1   2     5   1.05          // S88-4C-drukknop  0-max ",
    "HA:2   1     7      1    90    // Gamepoort ",
    "HA:3   3     5   2.01          // S88-4C-rotaryswitch  min-0-max ",
    "HA:G   2     3     0                    // S88-4C-drukknop  0-max ",
    "// Locomotieven ",
    kLocHeader,
    "MO  \"Test              \"     5     0      1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ",
    "N1 A\"ICE               \"     3    12 N1  -1  3  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 ",
    "NB n\"Rangeer           \"     4     0      1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ",
    "M5  \"Stuurstand        \"    80   -81 MF   1  0  0  0  0  0  0  0  0  0  0 -1  0  0  0  0  0  0  0 ",
    "MN  \"Kraan             \"     7     0      1  0  1  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ",
    "// Wissels & seinen",
    "//  adr  stand ",
    "MA     1    1 ",
    "NA    17    1  0 -2.05 // wordt door S88-(aan/uit)-contact afbuigend/recht geschakeld ",
    "MA    20    0 -5       // verlengde bekrachtiging tot 5 sec.",
    "MA-   21    1  1       // tweelicht SFD ",
    "MA-   22    0  2       // eerste van een drielicht SFD ",
    "MA-   23    1  3       // tweede van een drielicht SFD ",
    "NA+   30    0 -99       // wissel-init bij elke baan-AAN ",
    "MA    33    1  0  2.16 // wordt door S88-(aan/uit)-contact recht/afbuigend geschakeld ",
    "// Extra S88 wisselcontacten ",
    "SA  3.05    7          // S88-contact 3.05 zet wissel 7 recht ",
    "SA -1.01   12          // S88-contact 1.01 zet wissel 12 afbuigend ",
};

class DatabaseTest : public ConfigTest {
 protected:
  // What the screen layout does after loading: every turnout active with a panel cell.
  static void give_cells() {
    for (int16_t i = 1; i <= wis_Max; i++) {
      WIS[i].active = 1;
      WIS[i].cell = i;
    }
  }
  static void load(const char* name = "spoorvex.dbf") {
    std::snprintf(file_read, sizeof file_read, "%s", name);
    Read_File(file_read, Version);
  }
};

TEST_F(DatabaseTest, EveryRecordKindSurvivesReadAndSave) {
  put("spoorvex.dbf", join(kFull));
  load();
  give_cells();
  LastActloc = 2;
  ASSERT_EQ(Save_File("spoorvex.dbf", 0), 0);
  Lines saved = lines_of(get("spoorvex.dbf"));
  ASSERT_EQ(saved.size(), kFull.size());
  for (size_t i = 0; i < kFull.size(); i++) EXPECT_EQ(saved[i], kFull[i]) << "line " << i + 1;

  // The records behind the lines.
  EXPECT_EQ(lm, 5);
  EXPECT_EQ(wm, 8);
  EXPECT_EQ(H_aantal, 4);
  ASSERT_EQ(loc_Max, 5);
  EXPECT_STREQ(LOC[1].name, "Test              ");
  EXPECT_STREQ(LOC[1].type, "MO ");
  EXPECT_EQ(int{LOC[1].dir_wanted}, 1);
  EXPECT_EQ(int{LOC[1].host_speed}, 1);
  EXPECT_EQ(int{LOC[2].second_address}, 12);
  EXPECT_STREQ(LOC[2].second_type, "N1 ");
  EXPECT_EQ(int{LOC[2].dir}, -1);
  EXPECT_EQ(int{LOC[2].hand_func}, 3);
  EXPECT_EQ(LOC[2].F[16], 1);
  EXPECT_EQ(int{LOC[2].func_bits}, 0x8100);
  EXPECT_EQ(int{LOC[2].host_funcs}, 0x100);
  EXPECT_EQ(int{LOC[3].active}, 0);
  EXPECT_EQ(LOC[4].F[9], -1);
  EXPECT_EQ(int{LOC[5].func_bits}, 0x101);

  EXPECT_EQ(DRAAI, 8);
  EXPECT_STREQ(DRAvolgorde, "1357");
  int16_t j = Zoek_Wissel(17, 0, 0);
  ASSERT_GT(j, 0);
  EXPECT_EQ(int{WIS[j].contact}, -21);
  EXPECT_STREQ(WIS[j].type, "NA ");
  j = Zoek_Wissel(30, 0, 0);
  EXPECT_STREQ(WIS[j].type, "NA+");
  EXPECT_EQ(int{WIS[j].kind}, -99);

  // Specials: W from the turnouts, A from the SA lines, H from the S88 hands, in that order.
  ASSERT_EQ(S88EvtScan, 7);
  const struct {
    char type;
    int16_t target, contact;
  } specials[] = {{'W', 17, 21}, {'W', 33, 32}, {'A', 7, 37},  {'A', -12, 1},
                  {'H', 1, 5},   {'H', 3, 17},  {'H', 16, 0}};
  for (int k = 0; k < 7; k++) {
    EXPECT_EQ(int{S88REG[k].type}, specials[k].type) << k;
    EXPECT_EQ(int{S88REG[k].target}, specials[k].target) << k;
    EXPECT_EQ(int{S88REG[k].contact}, specials[k].contact) << k;
    EXPECT_EQ(int{S88REG[k].index}, k);
  }

  // Hands: 1 and 3 on locomotive 5 (driving and waiting), the joystick numbered from 1.
  EXPECT_EQ(int{HAND[1].type}, 2);
  EXPECT_EQ(int{HAND[1].contact}, 5);
  EXPECT_EQ(int{HAND[2].type}, 1);
  EXPECT_EQ(int{HAND[2].min}, 1);
  EXPECT_EQ(int{HAND[2].max}, 90);
  EXPECT_EQ(int{HAND[2].joystick}, 1);
  EXPECT_EQ(int{HAND[16].address}, 3);
  EXPECT_EQ(int{HAND[16].steps}, 28);
  EXPECT_EQ(int{LOC[1].hand}, 1);
  EXPECT_EQ(int{LOC[1].hand2}, 3);
  EXPECT_EQ(S88hREG, 3);
  EXPECT_EQ(GameREG, 1);
  EXPECT_EQ(HandKey, 1);
  EXPECT_EQ(Actloc, 1);  // the locomotive of hand 1
  EXPECT_EQ(std::string(HAcmd[0]), "1.05");
  EXPECT_EQ(int{HA[1].last}, 90);
}

TEST_F(DatabaseTest, HandEditedDosFile) {
  // Parameter and crane lines come back unchanged at the next save; comments, WS lines, the
  // ^Z and the DOS line ends do not; a long line is cut, never split (its rest would be an
  // unknown parameter token).
  std::string long_comment;
  for (int i = 0; i < 60; i++) long_comment += "ab ";
  std::string file = join(
      {
          "// mijn baan",
          "Baan MK=1.5 SR",
          "RM=7",
          "WS 12 3",
          "// " + long_comment,
          "MO  \"Abc\"  7 0  1 0  1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
          "N1  \"Een heel erg lange naam\"  3 0  1 0" + std::string(150, ' ') + "// x",
          "NA 9 0",
          "HA:1 2 7 2.01",
      },
      "\r\n");
  put("Layout.Dbf", file + "\x1A");
  scan("VERSIE:8.0.G DBF=LAYOUT");  // the ini's name, upper-cased by its reader
  ASSERT_STREQ(file_write, "LAYOUT.dbf");
  load(file_write);

  EXPECT_FLOAT_EQ(Marklin_Short, 1.5f);
  EXPECT_EQ(StopDirection, 1);
  EXPECT_EQ(RKraan, 7);
  ASSERT_EQ(loc_Max, 2);
  EXPECT_STREQ(LOC[1].name, "Abc               ");
  EXPECT_STREQ(LOC[2].name, "Een heel erg lange");
  EXPECT_EQ(int{LOC[2].address}, 3);
  ASSERT_EQ(wis_Max, 1);
  EXPECT_EQ(int{WIS[1].address}, 9);
  EXPECT_EQ(int{HAND[1].contact}, 17);

  give_cells();
  ASSERT_EQ(Save_File(file_write, 0), 0);
  EXPECT_FALSE(std::filesystem::exists("LAYOUT.dbf")) << "the file keeps its own spelling";
  Lines saved = lines_of(get("Layout.Dbf"));
  Lines expect = {
      "Baan MK=1.5 SR",
      "RM=7",
      "// handregelaars op S88-bus ",
      "// no type  adr  arg1  arg2 ",
      "HA:1   2     7   2.01          // S88-4C-drukknop  0-max ",
      "// Locomotieven ",
      kLocHeader,
      "MO  \"Abc               \"     7     0      1  0  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ",
      "N1  \"Een heel erg lange\"     3     0      1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ",
      "// Wissels & seinen",
      "//  adr  stand ",
      "NA     9    0 ",
  };
  EXPECT_EQ(saved, expect);
}

TEST_F(DatabaseTest, SelectedInactiveLocomotiveStaysInactive) {
  put("spoorvex.dbf", join({"N1 n\"Uit\" 3 0 1 0", "N1  \"Aan\" 4 0 1 0"}));
  load();
  LastActloc = 1;
  Actloc = 1;
  ASSERT_EQ(Save_File("spoorvex.dbf", 0), 0);
  Reset_Config();
  load();
  EXPECT_EQ(int{LOC[1].active}, 0);
  EXPECT_EQ(int{LOC[2].active}, 1);
  // The mark of the selected locomotive goes only to an active one.
  LastActloc = 2;
  ASSERT_EQ(Save_File("spoorvex.dbf", 0), 0);
  EXPECT_NE(get("spoorvex.dbf").find("N1 A\"Aan"), std::string::npos);
}

TEST_F(DatabaseTest, RecordsThatAreNotWritten) {
  // A second decoder's record (negative address) carries its sign in the name and is not
  // written, nor the test programs' record; the keyboard hand is written but not read back.
  put("spoorvex.dbf", join({"N1  \"Extra\" -12 3 1 0", "MO  \"MOT test\" 9 0 1 0",
                            "MA 40 1 -5", "HA:1 0 3"}));
  load();
  ASSERT_EQ(loc_Max, 2);
  EXPECT_STREQ(LOC[1].name, "+Extra             ");
  EXPECT_EQ(int{HAND[1].type}, 0);
  HAND[1].type = 99;
  HAND[1].address = 3;
  ASSERT_EQ(Save_File("spoorvex.dbf", 0), 0);
  std::string s = get("spoorvex.dbf");
  EXPECT_EQ(s.find("Extra"), std::string::npos);
  EXPECT_EQ(s.find("MOT test"), std::string::npos);
  EXPECT_EQ(s.find("MA    40"), std::string::npos) << "kind -5 without a panel cell";
  EXPECT_NE(s.find("HA:1   0     3             // keyboard \n"), std::string::npos);
}

// What the program saves it reads again: a function value of three digits keeps a blank
// before it, a hand controller whose locomotive is not written (the test programs' record)
// is not written either, as its line alone would be fatal at the next start, and a game-port
// hand on a second decoder is written with its master's address, as the S88 hands are (the
// second decoder's record is made only after the file is read).
TEST_F(DatabaseTest, WhatIsSavedReadsBackWithoutAFatalError) {
  put("spoorvex.dbf", join({"MO  \"MOT test\" 9 0 1 0", "N1  \"Veel\" 3 12 NF  1 0 100 1",
                            "HA:1 2 9 1.05", "HA:2 2 3 1.09"}));
  load();
  int16_t second = static_cast<int16_t>(++loc_Max);  // after its master, as the layout makes it
  LOC[second] = LOC[2];
  LOC[second].address = -12;
  HAND[3].type = 1;
  HAND[3].address = 12;
  HAND[3].max = 200;
  ASSERT_EQ(Save_File("spoorvex.dbf", 0), 0);
  std::string s = get("spoorvex.dbf");
  EXPECT_EQ(s.find("HA:1"), std::string::npos);
  EXPECT_NE(s.find("HA:2"), std::string::npos);
  EXPECT_NE(s.find("HA:3   1     3"), std::string::npos) << s;
  Reset_Config();
  load();
  EXPECT_EQ(int{LOC[1].F[0]}, 100);
  EXPECT_EQ(int{LOC[1].F[1]}, 1);
  EXPECT_EQ(int{HAND[2].address}, 3);
  EXPECT_EQ(int{HAND[3].address}, 3);
}

TEST_F(DatabaseTest, SendGroupsByDecoderType) {
  struct {
    const char* line;
    int16_t groups[5];
  } cases[] = {
      {"MO  \"a\" 1 0 1 0 1 1 1 1 1 1", {1, 0, 0, 0, 0}},
      {"MN  \"a\" 1 2 MF 1 0", {1, 0, 1, 0, 0}},
      {"NF  \"a\" 1 0 1 0 1", {0, 1, 0, 0, 0}},
      {"N1  \"a\" 1 0 1 0 0 0 0 0 0 0 0 0 0 0 1", {1, 1, 1, 1, 0}},
      {"N1  \"a\" 1 2 NF 1 0 0 0 0 0 0 0 0 0 0 1", {1, 1, 1, 0, 0}},
      {"N3  \"a\" 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", {1, 1, 1, 0, 1}},
  };
  for (auto& c : cases) {
    Reset_Config();
    put("spoorvex.dbf", std::string(c.line) + "\n");
    load();
    ASSERT_EQ(loc_Max, 1) << c.line;
    for (int g = 0; g < 5; g++) EXPECT_EQ(int{LOC[1].send_group[g]}, c.groups[g]) << c.line << " " << g;
  }
}

TEST_F(DatabaseTest, FunctionDecoderStartsWithF0Off) {
  put("spoorvex.dbf", "NF  \"a\" 1 0 1 0 1 1\nMF  \"b\" 2 0 1 0 1 1\n");
  load();
  ASSERT_EQ(loc_Max, 2);
  EXPECT_EQ(int{LOC[1].F[0]}, 0);
  EXPECT_EQ(int{LOC[1].func_bits}, 0x0001);
  EXPECT_EQ(int{LOC[1].host_funcs}, 0x0001);
  EXPECT_EQ(int{LOC[2].F[0]}, 1) << "a Motorola function decoder keeps its F0";
}

TEST_F(DatabaseTest, ContactText) {
  const struct {
    const char* text;
    int16_t contact;
  } reads[] = {{"2.01", 17}, {"1.16", 16}, {"10.05", 149}, {"33", 33}, {"1.7", 7}, {"1.07", 7},
               {"2.99999999999999999999", INT16_MAX}};  // held to 16 bits, never overflowing
  for (auto& r : reads) EXPECT_EQ(ReadS88(r.text), r.contact) << r.text;
  const struct {
    int16_t contact;
    const char* text;
  } writes[] = {{7, "1.07"}, {16, "1.16"}, {17, "2.01"}, {32, "2.16"}, {496, "31.16"}, {0, ""},
                {-3, ""}};
  for (auto& w : writes) EXPECT_STREQ(PrtS88(w.contact, "", 's'), w.text) << w.contact;
  EXPECT_STREQ(PrtS88(21, "-", 's'), "-2.05");
}

TEST_F(DatabaseTest, MissingFileLeavesTheTablesEmpty) {
  load("geen.dbf");
  EXPECT_EQ(loc_Max, 0);
  EXPECT_EQ(wis_Max, 0);
  EXPECT_EQ(lm, 0);
  EXPECT_EQ(wm, 0);
  EXPECT_EQ(Actloc, 1);
}

TEST_F(DatabaseTest, BadValuesAndOverflowsAreFatal) {
  std::string many_locs;
  for (int i = 1; i <= 101; i++) many_locs += "N1  \"L\" " + std::to_string(i) + " 0 1 0\n";
  std::string many_specials;
  for (int i = 1; i <= 65; i++) many_specials += "SA 1." + std::to_string(i % 16 + 1) + " 5\n";
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {many_locs, " Te veel (>100) locomotieven in spoorvex.dbf "},
      {many_specials, " Er worden meer dan 64 S88-specials gedefinieerd!"},
      {"MA 321 1\n", " Fout in spoorvex.dbf, regel 1: >>MA 321 1<< ongeldig "},
      {"// x\nMA 0 1\n", " Fout in spoorvex.dbf, regel 2: >>MA 0 1<< ongeldig "},
      {"NA 5 1 0 32.01\n", " Fout in spoorvex.dbf, regel 1: >>32.01<< ongeldig "},
      {"SA 1.01 400\n", " Fout in spoorvex.dbf, regel 1: >>SA 1.01 400<< ongeldig "},
      {"N1  \"a\" 3 0 1 17\n", " Fout in spoorvex.dbf, regel 1: >>N1  \"a\" 3 0 1 17<< ongeldig "},
      {"N1  \"a 3 0 1 0\n", " Fout in spoorvex.dbf, regel 1: >>\"a 3 0 1 0<< ongeldig "},
      {"HA:1 2 5 40.01\n", " Fout in spoorvex.dbf, regel 1: >>40.01<< ongeldig "},
      {"HA:1 2 5 1234567890\n", " Fout in spoorvex.dbf, regel 1: >>1234567890<< ongeldig "},
      {"HA:1 5 3 0\n", "Handregelaar type 5 wordt niet ondersteund. "},
      {"HA:1 2 0 1.01\n", "handregelaar heeft geen locomotief adres"},
      {"X ZZ\n", " >>ZZ<< onbekende / verkeerde parameter"},
  };
  for (auto& c : cases) {
    put("spoorvex.dbf", c.file);
    EXPECT_EXIT(
        {
          Print_Message_At_Exit();
          Read_File("spoorvex.dbf", Version);
        },
        ::testing::ExitedWithCode(1), Literal(c.message))
        << c.file.substr(0, 40);
  }
}

TEST_F(DatabaseTest, FailedSaveKeepsThePreviousFile) {
  put("spoorvex.dbf", join(kFull));
  load();
  give_cells();
  std::string before = get("spoorvex.dbf");
  for (pc::DosFault fault : {pc::DosFault::write, pc::DosFault::rename}) {
    pc::dosfile_fault(fault);
    EXPECT_EQ(Save_File("spoorvex.dbf", 0), -1);
    EXPECT_EQ(get("spoorvex.dbf"), before);
    EXPECT_NE(std::string(txttmp).find("niet opgeslagen"), std::string::npos) << txttmp;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
  // A name that leaves the working directory is refused the same way.
  EXPECT_EQ(Save_File("../spoorvex.dbf", 0), -1);
  EXPECT_FALSE(std::filesystem::exists("../spoorvex.dbf"));
}

}  // namespace
