// Fuzz target: the ini file and the start parameters. The first byte of the input chooses:
// even, the rest is Spoorvex.ini, read as at start-up; odd, the rest is a command line,
// upper-cased and applied as the start-up applies its arguments. A configuration the
// program took is then written to the ini file, which must read back without a fatal error,
// and after at most one more write come out of a read and a write unchanged (but for the case
// of its letters: the reader upper-cases its line).
#include <strings.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spx_fuzz::start("config");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pc::reset_for_test("SPX_COM2=none");
  fresh();
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (data[0] % 2 == 0) {
      std::ofstream("Spoorvex.ini", std::ios::binary) << rest;
      read_Init();
    } else {
      // as the start-up builds Opstart from the arguments
      std::string line = "PAR ";
      for (char c : rest) line += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      line += ' ';
      if (line.size() >= sizeof Opstart) return 0;
      std::strcpy(Opstart, line.c_str());
      ScanParameters(Opstart);
    }
    if (write_Init(Version) != 0) return 0;
  } catch (const spx_fuzz::Ended&) {
    pc::dosfile_close_all();
    return 0;  // refused: the program ended through its shutdown
  }
  // A written file may still be normalised once (a value the format rounds to its default);
  // from then on reading and writing it changes nothing but the case of its letters.
  std::string written;
  for (int round = 0; round < 2; ++round) {
    written = spx_fuzz::file_text("Spoorvex.ini");
    fresh();
    try {
      read_Init();
      write_Init(Version);
    } catch (const spx_fuzz::Ended&) {
      std::fprintf(stderr, "an ini file the program wrote is refused when read back (%s):\n%s",
                   txttmp, written.c_str());
      std::abort();
    }
  }
  if (strcasecmp(spx_fuzz::file_text("Spoorvex.ini").c_str(), written.c_str()) != 0) {
    std::fprintf(stderr, "a written ini file keeps changing when read and written:\n%s\n--- then:\n%s",
                 written.c_str(), spx_fuzz::file_text("Spoorvex.ini").c_str());
    std::abort();
  }
  return 0;
}
