// Fuzz target: the merges of the change lists that the companion programs leave. The first
// byte of the input chooses the list (chd-locs.tmp, newhand.tmp, newwis.tmp, news88s.tmp),
// the rest is its text; it is merged into a layout of every record kind, as after the
// companion's run. The database the merge saves must read back without a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "main/merge.h"
#include "main/tests/program_state.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/tests/support/fuzz.h"
#include "tracksignal/booster.h"

namespace {

const char kLayout[] =
    "DR=8:1357 \n"
    "HA:1   2     5   1.05          // S88-4C-drukknop  0-max \n"
    "HA:2   1     7      1    90    // Gamepoort \n"
    "HA:3   3     3   2.01          // S88-4C-rotaryswitch  min-0-max \n"
    "MO  \"Test              \"     5     0      1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n"
    "N1 A\"ICE               \"     3    12 N1  -1  3  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 \n"
    "NB n\"Rangeer           \"     4     0      1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n"
    "M5  \"Stuurstand        \"    80   -81 MF   1  0  0  0  0  0  0  0  0  0  0 -1  0  0  0  0  0  0  0 \n"
    "MN  \"Kraan             \"     7     0      1  0  1  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n"
    "MA     1    1 \n"
    "NA    17    1  0 -2.05 // wordt door S88-(aan/uit)-contact afbuigend/recht geschakeld \n"
    "MA    20    0 -5       // verlengde bekrachtiging tot 5 sec.\n"
    "MA-   21    1  1       // tweelicht SFD \n"
    "MA    33    1  0  2.16 // wordt door S88-(aan/uit)-contact recht/afbuigend geschakeld \n"
    "SA  3.05    7          // S88-contact 3.05 zet wissel 7 recht \n"
    "SA -1.01   12          // S88-contact 1.01 zet wissel 12 afbuigend \n";

const char* const kLists[] = {"chd-locs.tmp", "newhand.tmp", "newwis.tmp", "news88s.tmp"};

void fresh() {
  Reset_Config();
  Refresh_Reset();
  std::strcpy(file_write, "spoorvex.dbf");
  std::strcpy(file_read, "spoorvex.dbf");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spx_fuzz::start("merge");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pc::reset_for_test("SPX_COM2=none");
  fresh();
  std::ofstream("spoorvex.dbf", std::ios::binary) << kLayout;
  const char* list = kLists[data[0] % 4];
  spx_fuzz::put_file(list, data + 1, size - 1);
  try {
    init_Booster_COM(1);
    Read_File("spoorvex.dbf", Version);
    Actloc = loc_Max > 0 ? 1 : 0;
    Init_Screen();
    Merge_Show_Refused();
    switch (data[0] % 4) {
      case 0: Change_Locs(); break;
      case 1: Merge_NewHand(); break;
      case 2: Merge_NewWis(); break;
      default: Merge_NewS88s(); break;
    }
  } catch (const spx_fuzz::Ended&) {
    pc::dosfile_close_all();
    return 0;  // a fatal error of the merge: the program ended through its shutdown
  }
  std::string saved = spx_fuzz::file_text("spoorvex.dbf");
  fresh();
  try {
    Read_File("spoorvex.dbf", Version);
  } catch (const spx_fuzz::Ended&) {
    std::fprintf(stderr, "after a merge the database is refused when read back (%s):\n%s",
                 txttmp, saved.c_str());
    std::abort();
  }
  return 0;
}
