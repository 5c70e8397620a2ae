// SPX-INIT's reader and writer of the ini file: an ini file in, the settings as loaded, one
// change, and the file SAVE writes out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "pc/dosfile.h"
#include "pc/tests/support/work_dir.h"
#include "tools/editors/init.h"

namespace {

using namespace spxinit;
using spx_test::file_bytes;
using spx_test::put_file;

// The settings are globals of spxinit and outlive a test, so SetUp puts the defaults back before
// each one. TearDown takes away an injected write fault, which would otherwise stay set for the
// next test. The work directory is a member, so it exists before SetUp runs and is removed after
// TearDown.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override { Init_Defaults(); }
  void TearDown() override { pc::dosfile_fault(pc::DosFault::none); }
  // Loads the file text as the editor does at its start.
  void load(const std::string& text) {
    put_file("Spoorvex.ini", text);
    // A failed ASSERT returns from load only, not from the test that called it; the test would run
    // on with whatever is loaded by then.
    ASSERT_EQ(read_Ini(), 1);
  }
  spx_test::ScopedWorkDir dir_{"spx-init"};
};

// One row of the table: ini is loaded, change sets the globals in place of the screen, and saved
// is compared byte for byte, blanks and line ends included.
struct Case {
  const char* what;
  const char* ini;                   // the file as found
  std::function<void()> change;      // what the user changed on the screen
  const char* saved;                 // the file SAVE writes
};

// clang-format off
const Case kCases[] = {
  {"kept tokens stand after the version, in their order, then the editor's",
   "versie:8.0.g S88=20:2 CB=3 BA=19200 2STP\nClockFreq 10 \nGamepoort\n",
   [] { Exit = 0; },
   "versie:8.0.g BA=19200 2STP NE S88=20:2 CB=3  \nGamepoort\n"},
  {"kept tokens are upper-cased as read; the editor's own forms replace the main program's",
   "versie:8.0.g sh=4 dbf=Layout ex pa wi=20 1stp nsr ul=345 \nClockFreq 10 \n",
   [] { Prot = 0; },
   "versie:8.0.g SH=4 EX PA WI=20 1STP DBF=layout.dbf DCC  \n"},
  {"a time is written back as the milliseconds it was read as",
   "versie:8.0.g KO=700 WD=290 \n",
   [] { SFD = 0; },
   "versie:8.0.g WD=290 KO=700 SFD-  \n"},
  {"every setting of the editor away from its default",
   "versie:8.0.g \n",
   [] {
     // Times are held in seconds and written in milliseconds: 0.3 becomes WD=300 and 0.5 becomes
     // KO=500. S88_aantal_2 is left alone here, so S88=5 is expected without a second count.
     std::strcpy(file_DBF, "baan.txt"); Prot = 0; Exit = 0; ClockFreq = 12; S88_aantal_1 = 5;
     S88_n = 3; Marklin_Short = 1.5f; Marklin_Long = 2.5f; Wissel_delay = 0.3f; KortAfsl = 0.5f;
     SVX = 1; StopDirection = 1; com_B = 3; com_I = 4; S88debug = 1; SFD = 0;
   },
   "versie:8.0.g DBF=baan.txt DCC NE Cal=12 S88=5 8N=3 MK=1.5 ML=2.5 WD=300 KO=500 SVX SR CB=3 "
   "CI=4 F12 SFD-  \n"},
  {"'//' ends the line: what follows is neither read nor kept",
   "versie:8.0.g BA=9600 // CB=3 ZZ\n",
   [] { S88debug = 1; },
   "versie:8.0.g BA=9600 F12  \n"},
  {"a key with '=' and no number changes nothing and is not written again",
   "versie:8.0.g KO= CB= MK= S88=:3 CAL= \n",
   [] { Exit = 0; },
   "versie:8.0.g NE  \n"},
  {"crane, turntable and calibration count are not written again",
   "versie:8.0.g RM=12:4 RD=3 DR=8:1357 UL=1234 \nClockFreq 11 \nGamepoort\n",
   [] { Exit = 0; },
   "versie:8.0.g NE  \nGamepoort\n"},
  {"a measured clock line does not become a calibration target by an unrelated save",
   "versie:8.0.g UL=1234 \nClockFreq 11 \n",
   [] { Prot = 0; },
   "versie:8.0.g DCC  \n"},
  {"a clock set in this run is written",
   "versie:8.0.g \nClockFreq 11 \n",
   [] { ClockFreq = 12; },
   "versie:8.0.g Cal=12  \n"},
  {"a clock from a CAL token is written again; a later clock line gives its value",
   "versie:8.0.g CAL=12 \nClockFreq 9 \n",
   [] { Prot = 0; },
   "versie:8.0.g DCC Cal=9  \n"},
  {"a version token shorter than its label",
   "ver CB=3\n",
   [] { com_B = 4; },
   "versie: CB=4  \n"},
  {"a version token longer than its field is cut to it",
   "versie:8.0.g-with-a-long-tail CB=3\n",
   [] { com_B = 4; },
   "versie:8.0.g-with-a CB=4  \n"},
  {"a database name the main program refuses is not taken",
   "versie:8.0.g DBF=../etc/x \n",
   [] { Exit = 0; },
   "versie:8.0.g NE  \n"},
};
// clang-format on

TEST_F(IniFile, SaveWritesTheLoadedLineWithTheChanges) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each row needs its own defaults; otherwise the Exit
    // = 0 of the first row could bring an NE into the second.
    Init_Defaults();
    load(c.ini);
    // The change has to follow the load, which would overwrite it: with CB=3 in the file, a com_B
    // of 4 set earlier would be 3 again.
    c.change();
    ASSERT_EQ(write_Init(Version), 0) << Write_Error;
    EXPECT_EQ(file_bytes("Spoorvex.ini"), c.saved);
    EXPECT_EQ(file_bytes("spx-init.tmp"), "Change");
  }
}

TEST_F(IniFile, LoadsTheSettingsOfTheFile) {
  load("versie:8.0.g S88=20:2 CB=3 KO=700 WD=700 MK=1.5 ML=0.5 8N=2 CI=1 NE NSR SR SFD- DC F12 SVX"
       " DBF=LAYOUT\nClockFreq 11 \nGamepoort\n");
  EXPECT_STREQ(Version, "8.0.g");
  EXPECT_EQ(S88_aantal_1, 20);
  EXPECT_EQ(S88_aantal_2, 2);
  EXPECT_EQ(com_B, 3);
  EXPECT_EQ(com_I, 1);
  // Compared through To_Ms because 0.7 has no exact float; the stored value lies just below it,
  // and cutting instead of rounding could give 699.
  EXPECT_EQ(To_Ms(KortAfsl), 700);
  EXPECT_EQ(To_Ms(Wissel_delay), 700);
  EXPECT_FLOAT_EQ(Marklin_Short, 1.5f);
  EXPECT_FLOAT_EQ(Marklin_Long, 0.5f);
  EXPECT_EQ(S88_n, 2);
  EXPECT_EQ(Exit, 0);
  // The line holds NSR and then SR, and the setting ends as SR.
  EXPECT_EQ(StopDirection, 1);
  EXPECT_EQ(SFD, 0);
  // DC loads as the same Prot 0 that a save writes as DCC.
  EXPECT_EQ(Prot, 0);
  EXPECT_EQ(S88debug, 1);
  EXPECT_EQ(SVX, 1);
  EXPECT_STREQ(file_DBF, "layout.dbf");
  EXPECT_EQ(ClockFreq, 11);
  EXPECT_EQ(GameP, 1);
  // the loaded copies
  EXPECT_STREQ(init_DBF, "layout.dbf");
  // The init_ copies hold the values as read, against which a later change can be told.
  EXPECT_EQ(init_com_B, 3);
  EXPECT_EQ(init_S88_aantal_2, 2);
  EXPECT_EQ(init_ClockFreq, 11);
  // Every token of this line belongs to a setting of the editor; only others, such as BA= or 2STP,
  // are collected here to be written back.
  EXPECT_EQ(Kept_Tokens, "");
}

// Names come out in lower case, and one without an extension gets .dbf, also when it ends in a
// bare point. DBF without a name leaves the default.
TEST_F(IniFile, DatabaseNamesAreNamedAsTheMainProgramNamesThem) {
  const struct {
    const char* token;
    const char* name;
  } kNames[] = {
      {"DBF=LAYOUT", "layout.dbf"},
      {"DBF=BAAN.DBF", "baan.dbf"},
      {"DBF=BAAN.", "baan.dbf"},
      {"DBF", "spoorvex.dbf"},
      {"DBF=A DBF=B", "a.dbf"},  // the first one counts
  };
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.token);
    Init_Defaults();
    load(std::string("versie:8.0.g ") + n.token + "\n");
    EXPECT_STREQ(file_DBF, n.name);
  }
  // the default name is not written back
  Init_Defaults();
  load("versie:8.0.g DBF \n");
  // An unrelated change, so that the saved line shows the DBF token gone.
  Exit = 0;
  ASSERT_EQ(write_Init(Version), 0);
  EXPECT_EQ(file_bytes("Spoorvex.ini"), "versie:8.0.g NE  \n");
}

TEST_F(IniFile, TheFirstLineIsReadWholeWhateverItsLength) {
  std::string kept;
  // Forty tokens of nine characters with their blank put CB=3 behind 360 characters. The last
  // digit repeats every ten tokens, so the expected file also shows that duplicates are kept, in
  // their order.
  for (int i = 0; i < 40; i++) kept += "BA=1920" + std::to_string(i % 10) + " ";
  load("versie:8.0.g " + kept + "CB=3\n");
  EXPECT_EQ(com_B, 3);
  com_I = 4;
  ASSERT_EQ(write_Init(Version), 0);
  EXPECT_EQ(file_bytes("Spoorvex.ini"), "versie:8.0.g " + kept + "CB=3 CI=4  \n");
}

// With DEBUG on the line the save goes to spoorvex.in and the ini file keeps its bytes, clock line
// included. The marker is still left, and DEBUG itself is written back as a kept token.
TEST_F(IniFile, ADebugFileIsNeverOverwritten) {
  const std::string ini = "versie:8.0.g DEBUG CB=3\nClockFreq 10 \n";
  load(ini);
  com_B = 4;
  ASSERT_EQ(write_Init(Version), 0);
  EXPECT_EQ(file_bytes("Spoorvex.ini"), ini);
  EXPECT_EQ(file_bytes("spoorvex.in"), "versie:8.0.g CB=4 DEBUG  \n");
  EXPECT_EQ(file_bytes("spx-init.tmp"), "Change");
}

TEST_F(IniFile, NoFileNothingLoaded) {
  EXPECT_EQ(read_Ini(), 0);
}

TEST_F(IniFile, AFailedSaveLeavesTheOldFileAndNoMarker) {
  const std::string ini = "versie:8.0.g CB=3 \n";
  load(ini);
  com_B = 4;
  // Set only after load, so that the save is what meets the fault.
  pc::dosfile_fault(pc::DosFault::write);
  EXPECT_EQ(write_Init(Version), -1);
  EXPECT_NE(std::strstr(Write_Error, "Spoorvex.ini niet opgeslagen"), nullptr) << Write_Error;
  EXPECT_EQ(file_bytes("Spoorvex.ini"), ini);
  // The main program asks for a restart on this marker, so a save that failed must not leave one.
  EXPECT_FALSE(dos_exists("spx-init.tmp"));
}

}  // namespace
