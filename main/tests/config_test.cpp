// Parameter tokens: each token and its setting, the sources in their order, the fatal cases.
#include "main/tests/config_fixture.h"

namespace {

using Get = double (*)();

struct TokenCase {
  const char* text;  // the first word is the label
  Get get;
  double expect;
  double def;        // the setting before the text
};

#define SETTING(x) [] { return static_cast<double>(x); }

// clang-format off
const TokenCase kTokens[] = {
  {"PAR MK=1.5 KO=300",       SETTING(Marklin_Short),  1.5,   1.0},
  {"PAR MK=1.5 KO=300",       SETTING(KortAfsl),       0.3f,  0.15f},
  {"X ML=3",                  SETTING(Marklin_Long),   3.0,   2.0},
  {"VERSIE:8.0.G S88=12:3 8N=2", SETTING(S88_aantal_1), 12,   31},
  {"VERSIE:8.0.G S88=12:3 8N=2", SETTING(S88_aantal_sec), 3,  0},
  {"VERSIE:8.0.G S88=12:3 8N=2", SETTING(S88_aantal_2),  3,   0},
  {"VERSIE:8.0.G S88=12:3 8N=2", SETTING(S88n_count),    2,   0},
  {"X S88=5",                 SETTING(S88_aantal_1),   5,     31},
  {"X SN=7:2",                SETTING(S88_aantal_sec), 2,     0},
  {"X S88=4:2 S88=5",         SETTING(S88_aantal_sec), 2,     0},   // S88=n keeps the secondary
  {"X 8N=2 N8N",              SETTING(S88n_count),     0,     0},
  {"X SH=4",                  SETTING(S88_aantal_2),   4,     0},
  {"X WD=500",                SETTING(Wissel_delay),   0.5f,  0.2f},
  {"X WI=-1",                 SETTING(Wissel_init),    -1,    0},
  {"X CB=3",                  SETTING(com_B),          3,     1},
  {"X CI=4",                  SETTING(com_I),          4,     2},
  {"X BA=19200",              SETTING(Comm_DLAB),      6,     12},
  {"X BA=1200",               SETTING(Comm_DLAB),      96,    12},
  {"X BA=38400",              SETTING(Comm_DLAB),      3,     12},
  {"X 1STP",                  SETTING(Comm_LCR),       3,     7},
  {"X 1STP 2STP",             SETTING(Comm_LCR),       7,     7},
  {"X NE",                    SETTING(Exit),           0,     1},
  {"X NE EXTRA",              SETTING(Exit),           1,     1},   // prefix match: EX
  {"X PA",                    SETTING(Pauze),          1,     0},
  {"X PA NP",                 SETTING(Pauze),          0,     0},
  {"X F12",                   SETTING(S88debug),       1,     0},
  {"X F12 NF12",              SETTING(S88debug),       0,     0},
  {"X SR",                    SETTING(StopDirection),  1,     0},
  {"X SR NSR",                SETTING(StopDirection),  0,     0},
  {"X SFD-",                  SETTING(SFD),            0,     1},
  {"X SFD- SFD+",             SETTING(SFD),            1,     1},
  {"X DCC",                   SETTING(Prot),           0,     1},
  {"X DCC MO",                SETTING(Prot),           1,     1},
  {"X RM=12:4",               SETTING(RKraan),         12,    0},
  {"X RM=12:4",               SETTING(RKraanRefresh),  4,     0},
  {"X RM=123:4",              SETTING(RKraanRefresh),  4,     0},
  {"X RM=12:4 RM=12",         SETTING(RKraanRefresh),  0,     0},
  {"X RM=1000:4",             SETTING(RKraanRefresh),  0,     0},   // not read for a long address
  {"X RD=5",                  SETTING(RKraan),         -5,    0},
  {"X UL=1234",               SETTING(delayC),         1234,  0},
  {"X UL=5 UL=6",             SETTING(delayC),         5,     0},   // only while the count is 0
  {"X UL=5 CAL UL=1234",      SETTING(delayC),         1234,  0},
  {"X UL=5 CAL",              SETTING(delayC),         0,     0},
  {"X CAL=20",                SETTING(ClockFreq),      20,    10},
  {"X CAL=20",                SETTING(S88_clock),      20,    10},
  {"X CAL=20 CAL",            SETTING(ClockFreq),      10,    10},
  {"X CAL",                   SETTING(S88_clock),      0,     10},
  {"X DEBUG",                 SETTING(DEBUG),          1,     0},
  {"X DEBUG NODEBUG",         SETTING(DEBUG),          0,     0},
  {"X SVX",                   SETTING(SVX),            1,     0},
  {"X SVX SPX80G",            SETTING(SVX),            0,     0},
  {"x mk=2.5 ko=290",         SETTING(Marklin_Short),  2.5,   1.0},  // without regard to case
  {"X",                       SETTING(Marklin_Short),  1.0,   1.0},
  {"X   \n",                  SETTING(KortAfsl),       0.15f, 0.15f},
};
// clang-format on

TEST_F(ConfigTest, EachTokenSetsItsSetting) {
  for (const TokenCase& c : kTokens) {
    Reset_Config();
    EXPECT_DOUBLE_EQ(c.get(), c.def) << c.text << " (default)";
    scan(c.text);
    EXPECT_DOUBLE_EQ(c.get(), c.expect) << c.text;
  }
}

TEST_F(ConfigTest, DatabaseNameFromTheFirstDbfOnly) {
  struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"X DBF=layout", "layout.dbf"},     {"X DBF=layout.txt", "layout.txt"},
      {"X DBF=layout.", "layout.dbf"},    {"X DBF", "spoorvex.dbf"},
      {"X DBF=a DBF=b", "a.dbf"},
  };
  for (auto& c : cases) {
    Reset_Config();
    scan(c.text);
    EXPECT_STREQ(file_write, c.name) << c.text;
  }
  // A name set once stays; the calibration count after DBF in the same line survives.
  Reset_Config();
  scan("VERSIE:8.0.G UL=55 DBF=LAYOUT UL=77");
  EXPECT_STREQ(file_write, "LAYOUT.dbf");
  EXPECT_EQ(delayC, 77);
  scan("PAR DBF=other UL=99");
  EXPECT_STREQ(file_write, "LAYOUT.dbf");
  EXPECT_EQ(delayC, 77);
}

TEST_F(ConfigTest, TurntableTokenCreatesItsRecords) {
  scan("X DR=8:1357");
  EXPECT_EQ(DRAAI, 8);
  EXPECT_STREQ(DRAvolgorde, "1357");
  EXPECT_EQ(DR_line, 23);
  EXPECT_EQ(W_line, 25);
  ASSERT_EQ(wis_Max, 3);
  EXPECT_EQ(WIS[1].address, 226);
  EXPECT_EQ(WIS[1].kind, Draai_Keer);
  EXPECT_EQ(WIS[2].address, 228);
  EXPECT_EQ(WIS[3].address, 232);
  EXPECT_EQ(WIS[3].position, 1);

  Reset_Config();
  scan("X DR=5");
  EXPECT_STREQ(DRAvolgorde, "123456789ABCDEFGHIJKLMNO");
  ASSERT_EQ(wis_Max, 3);
  EXPECT_EQ(WIS[3].address, 231);
  EXPECT_EQ(WIS[3].position, 0);
}

TEST_F(ConfigTest, ThreeSourcesInTheirOrder) {
  // The ini line, a database parameter line, then the command line: later wins, except that
  // only the ini names the database and UL= only acts while the count is 0.
  scan("VERSIE:8.0.G DBF=LAYOUT KO=300 MK=1.5 UL=120");
  scan("LAYOUT DBF=OTHER KO=400 UL=5");
  scan("PAR KO=500 DBF=THIRD");
  EXPECT_FLOAT_EQ(KortAfsl, 0.5f);
  EXPECT_FLOAT_EQ(Marklin_Short, 1.5f);
  EXPECT_STREQ(file_write, "LAYOUT.dbf");
  EXPECT_EQ(delayC, 120);
}

TEST_F(ConfigTest, BadTokensAreFatal) {
  struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"X ZZ", "ZZ"},                      // no key
      {"X MK=1 Q", "Q"},
      {"X BA=57600", "BA=57600"},          // rate outside the table
      {"X MK=", "MK="},                    // no number
      {"X KO=abc", "KO=abc"},
      {"X KO=40000", "KO=40000"},          // beyond 16 bits
      {"X CB=5", "CB=5"},                  // COM ports 1..4
      {"X CI=0", "CI=0"},
      {"X S88=32", "S88=32"},              // at most 31 modules on the primary chain
      {"X SH=40", "SH=40"},
      {"X UL=-1", "UL=-1"},                // the count sizes the S88 wait loop
      {"X DR=25", "DR=25"},                // tracks 1..24
      {"X DR=3:123456789ABCDEFGHIJKLMNOP", "DR=3:123456789ABCDEFGHIJKLMNOP"},
      {"X DBF=../layout", "DBF=../layout"},  // names stay in the working directory
      {"X DBF=sub/layout", "DBF=sub/layout"},
      {"X DBF=averyveryverylongname", "DBF=averyveryverylongname"},
  };
  for (auto& c : cases) {
    EXPECT_EXIT(
        {
          Print_Message_At_Exit();
          scan(c.text);
        },
        ::testing::ExitedWithCode(1),
        Literal(std::string(" >>") + c.token + "<< onbekende / verkeerde parameter"))
        << c.text;
  }
}

// Both chains together hold at most 31 modules; a file written when more were allowed starts
// with the secondary chain cut to fit, and says so.
TEST_F(ConfigTest, TooManyModulesCutTheSecondaryChain) {
  struct {
    const char* text;
    int16_t primary, secondary;
    const char* notice;
  } cases[] = {
      {"X S88=31:2", 31, 0, " S88=31:2: meer dan 31 modules, tweede keten ingekort tot 0 "},
      {"X S88=20:12", 20, 11, " S88=20:12: meer dan 31 modules, tweede keten ingekort tot 11 "},
      {"X S88=20:5 S88=30", 30, 1, " S88=30:5: meer dan 31 modules, tweede keten ingekort tot 1 "},
      {"X S88=20:11", 20, 11, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reset_Config();
    Config_Notice[0] = '\0';
    scan(c.text);
    EXPECT_EQ(S88_aantal_1, c.primary);
    EXPECT_EQ(S88_aantal_sec, c.secondary);
    EXPECT_STREQ(Config_Notice, c.notice);
  }
}

TEST_F(ConfigTest, ReadersTakeTheNumberAfterTheSeparator) {
  EXPECT_EQ(Read_Integer("KO=150"), 150);
  EXPECT_EQ(Read_Integer("WI:-20"), -20);
}

}  // namespace
