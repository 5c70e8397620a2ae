// The ini file and the start-screen file: exact lines, a round trip, the calibration.
#include "main/tests/config_fixture.h"

namespace {

class IniTest : public ConfigTest {};

TEST_F(IniTest, DefaultsGiveTheShortestFiles) {
  // With file_read at this default name the ini's first line carries no DBF= token.
  std::strcpy(file_read, "spoorvex.dbf");
  std::strcpy(file_write, "spoorvex.dbf");
  ASSERT_EQ(write_Init("8.0.g"), 0);
  EXPECT_EQ(get("Spoorvex.ini"), "versie:8.0.g UL=0 \nClockFreq 10 \nGamepoort\n");
  ASSERT_EQ(write_SpecTmp(), 0);
  EXPECT_EQ(get("spx-spec.tmp"),
            " \n"
            " 31:0 0 1.0 2.0 200 0 150 1 2 9999 0 10\n"
            " 0 16 0 -1 64 \n"
            "Gamepoort\n"
            "IB-P50x(b) : 9600b/8bt/2stb/np\n ");
}

TEST_F(IniTest, FirstLineTokens) {
  const struct {
    const char* settings;
    const char* line;  // line 1 after "versie:8.0.g "
  } cases[] = {
      {"X S88=29:2", "S88=29:2 UL=0 "},  // both chains together: at most 31 modules
      {"X S88=12", "S88=12 UL=0 "},
      {"X S88=12:3", "S88=12:3 UL=0 "},
      {"X S88=12 SH=4", "S88=12 SH=4 UL=0 "},
      // Milliseconds as read: KO=290 and WD=700 are held a little below as floats.
      {"X KO=290 WD=700 WI=30", "WD=700 WI=30 KO=290 UL=0 "},
      {"X BA=19200 1STP", "BA=19200 1stp UL=0 "},
      {"X F12 DCC NE 8N=3 MK=1.5 ML=2.5 SVX SR PA CB=3 CI=1 DEBUG SFD- UL=1234",
       "F12 DCC NE 8N=3 MK=1.5 ML=2.5 SVX SR PA CB=3 CI=1 DEBUG SFD- UL=1234 "},
  };
  for (auto& c : cases) {
    // Rows are compared as whole lines, so a setting left over from the previous row, such as
    // S88=29:2, would show up as an extra token.
    Reset_Config();
    scan(c.settings);
    ASSERT_EQ(write_Init("8.0.g"), 0);
    // Token order belongs to the writer, not to the input: KO=290 is scanned first but written
    // after WD and WI.
    EXPECT_EQ(lines_of(get("Spoorvex.ini"))[0], std::string("versie:8.0.g ") + c.line)
        << c.settings;
  }
}

TEST_F(IniTest, RoundTripOfEverySetting) {
  scan("X DBF=layout S88=20:3 8N=2 KO=290 WD=700 WI=-1 MK=1.5 ML=2.5 F12 DCC NE SVX SR PA CB=3 "
       "CI=4 DEBUG SFD- BA=4800 1STP UL=4321");
  // The ini names the database from file_read, so the name held in file_write is copied there
  // before saving.
  std::strcpy(file_read, file_write);
  ASSERT_EQ(write_Init("8.0.g"), 0);
  // Clears the scanned values, so the checks below can only pass on what read_Init took from the
  // file.
  Reset_Config();
  read_Init();
  EXPECT_EQ(Calibrate, 0);
  EXPECT_STREQ(file_write, "LAYOUT.DBF");
  EXPECT_EQ(S88_aantal_1, 20);
  EXPECT_EQ(S88_aantal_sec, 3);
  EXPECT_EQ(S88_aantal_2, 3);
  EXPECT_EQ(S88n_count, 2);
  EXPECT_FLOAT_EQ(KortAfsl, 0.29f);
  EXPECT_FLOAT_EQ(Wissel_delay, 0.7f);
  // KO=290 and WD=700 come back divided by 1000, but WI=-1 stays -1.
  EXPECT_FLOAT_EQ(Wissel_init, -1.0f);
  EXPECT_FLOAT_EQ(Marklin_Short, 1.5f);
  EXPECT_FLOAT_EQ(Marklin_Long, 2.5f);
  EXPECT_EQ(S88debug, 1);
  EXPECT_EQ(Prot, 0);
  EXPECT_EQ(Exit, 0);
  EXPECT_EQ(SVX, 1);
  EXPECT_EQ(StopDirection, 1);
  EXPECT_EQ(Pauze, 1);
  EXPECT_EQ(com_B, 3);
  EXPECT_EQ(com_I, 4);
  EXPECT_EQ(DEBUG, 1);
  EXPECT_EQ(SFD, 0);
  // The rate is kept as a UART divisor: 115200 / 4800 = 24. Line control 3 means 8 data bits, no
  // parity and one stop bit.
  EXPECT_EQ(Comm_DLAB, 24);
  EXPECT_EQ(Comm_LCR, 3);
  EXPECT_EQ(delayC, 4321);
}

TEST_F(IniTest, RecordsTheNameTheProgramRead) {
  // In DEBUG mode the database is saved one character short; the ini keeps the read name.
  DEBUG = 1;
  std::strcpy(file_read, "layout.txt");
  std::strcpy(file_write, "layout.tx");
  ASSERT_EQ(write_Init("8.0.g"), 0);
  EXPECT_EQ(lines_of(get("Spoorvex.ini"))[0], "versie:8.0.g DBF=layout.txt DEBUG UL=0 ");
  // Any name other than spoorvex.dbf as a whole is named, without regard to case.
  for (const char* name : {"spoorvex.txt", "spoorvex1.dbf", "SPOORVEX.DBF"}) {
    Reset_Config();
    std::strcpy(file_read, name);
    ASSERT_EQ(write_Init("8.0.g"), 0);
    bool named = get("Spoorvex.ini").find(std::string("DBF=") + name) != std::string::npos;
    // Only the upper-case default may go unnamed; the other two share its first letters and would
    // be lost by a prefix comparison.
    EXPECT_EQ(named, std::strcmp(name, "SPOORVEX.DBF") != 0) << name;
  }
}

TEST_F(IniTest, AnotherVersionAsksForACalibration) {
  const struct {
    const char* line;
    int16_t calibrate;
  } cases[] = {
      {"versie:8.0.g UL=1234 \n", 0},
      {"VERSIE:8.0.g UL=1234\r\n", 0},
      {"versie:8.0.f UL=1234 \n", 1},
      {"versie:8.0.gX UL=1234 \n", 1},
      {"versie:\n", 1},
  };
  for (auto& c : cases) {
    Reset_Config();
    // The file name is spelled in a different case here, and read_Init has to find it all the
    // same.
    put("spoorvex.INI", std::string(c.line) + "ClockFreq 12 \nGamepoort\n");
    read_Init();
    EXPECT_EQ(Calibrate, c.calibrate) << c.line;
    // Skips "versie:\n", 8 characters long and without a UL token. The other rows must deliver UL
    // even when the version differs.
    if (std::strlen(c.line) > 10) {
      EXPECT_EQ(delayC, 1234) << c.line;
    }
  }
  // The last row leaves Calibrate at 1, so it is cleared before checking that a missing file asks
  // for no calibration.
  Reset_Config();
  std::filesystem::remove("spoorvex.INI");
  read_Init();
  EXPECT_EQ(Calibrate, 0);
  EXPECT_EQ(delayC, 0);
}

TEST_F(IniTest, TheFirstLineIsReadWhole) {
  // as the ini editor writes it back with the tokens it keeps
  std::string line = "versie:8.0.g ";
  // 40 tokens of 8 characters put CB=3 at offset 333, out of reach of a short line buffer.
  for (int i = 0; i < 40; i++) line += "BA=9600 ";
  put("Spoorvex.ini", line + "CB=3 \n");
  read_Init();
  EXPECT_EQ(com_B, 3);
}

TEST_F(IniTest, StartScreenFile) {
  scan("X BA=19200 1STP CB=3 F12 NSR SR PA SFD- SVX NE DCC DR=7:13579 S88=12:2 DEBUG");
  std::strcpy(file_write, "layout.db");
  S88hREG = 2;
  S88EvtScan = 5;
  ASSERT_EQ(write_SpecTmp(), 0);
  std::vector<std::string> l = lines_of(get("spx-spec.tmp"));
  // Six lines are there by default; DEBUG and a database name other than the default add one each.
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[0], " BA=19200 1stp F12 DCC NE SVX SR PA SFD- ");
  EXPECT_LE(l[0].size(), 42u);
  EXPECT_EQ(l[1], " 12:2 0 1.0 2.0 200 0 150 3 2 9999 7:13579  10");
  // The booster port is the character after the eighth blank.
  size_t pos = 0;
  // pos++ still runs after the eighth blank is counted, so the loop stops one past it, here at
  // index 26.
  for (int blanks = 0; blanks < 8; pos++)
    if (l[1][pos] == ' ') blanks++;
  EXPECT_EQ(l[1][pos], '3');
  EXPECT_EQ(l[2], " 2 16 5 -1 64 ");
  EXPECT_EQ(l[3], "dEBUG ");
  EXPECT_EQ(l[4], "DBF=layout.db ");
  EXPECT_EQ(l[5], "Gamepoort");
  EXPECT_EQ(l[6], "IB-P50x(b) : 19200b/8bt/1stb/np");
  EXPECT_EQ(l[7], " ");
}

TEST_F(IniTest, FailedSaveKeepsTheOldFile) {
  put("SPOORVEX.INI", "versie:8.0.g KO=300 UL=7 \nClockFreq 10 \nGamepoort\n");
  for (pc::DosFault fault : {pc::DosFault::write, pc::DosFault::rename}) {
    // Set anew for each call, since a fault does not outlast the save it breaks: the last
    // write_Init succeeds without clearing it.
    pc::dosfile_fault(fault);
    EXPECT_EQ(write_Init("8.0.g"), -1);
    EXPECT_EQ(get("SPOORVEX.INI"), "versie:8.0.g KO=300 UL=7 \nClockFreq 10 \nGamepoort\n");
  }
  pc::dosfile_fault(pc::DosFault::write);
  EXPECT_EQ(write_SpecTmp(), -1);
  // There was no earlier file, so a failed save must not leave a partial one behind.
  EXPECT_FALSE(std::filesystem::exists("spx-spec.tmp"));
  // Saved again, under the spelling the file already has.
  ASSERT_EQ(write_Init("8.0.g"), 0);
  // KO=300 and UL=7 are gone because the line is built from the settings in memory, not merged
  // with the old file.
  EXPECT_EQ(get("SPOORVEX.INI"), "versie:8.0.g UL=0 \nClockFreq 10 \nGamepoort\n");
  EXPECT_FALSE(std::filesystem::exists("Spoorvex.ini"));
}

}  // namespace
