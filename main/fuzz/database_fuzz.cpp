// Fuzz target: the layout database. The input is a database file; it is read as at start-up,
// saved, and the saved file read again into fresh tables. A file the program refuses ends it
// through its shutdown (caught here); a file the program wrote itself must read back without
// a fatal error, and so must the file it saves from that.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "main/tests/program_state.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/tests/support/fuzz.h"

namespace {

void fresh() {
  Reset_Config();
  Refresh_Reset();
  std::strcpy(file_write, "spoorvex.dbf");
}

// Loads the file and saves it again as out; false when the program refused the file.
bool load_and_save(const char* in, const char* out) {
  fresh();
  try {
    Read_File(in, Version);
    Save_File(out, 0);
  } catch (const spx_fuzz::Ended&) {
    pc::dosfile_close_all();
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spx_fuzz::start("database");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::reset_for_test("SPX_COM2=none");
  spx_fuzz::put_file("spoorvex.dbf", data, size);
  if (!load_and_save("spoorvex.dbf", "saved.dbf")) return 0;
  // Twice: what a save of a saved file writes must read back too.
  for (int round = 0; round < 2; ++round) {
    std::string saved = spx_fuzz::file_text("saved.dbf");
    if (!load_and_save("saved.dbf", "saved.dbf")) {
      std::fprintf(stderr, "a database the program saved is refused when read back (%s):\n%s",
                   txttmp, saved.c_str());
      std::abort();
    }
  }
  return 0;
}
