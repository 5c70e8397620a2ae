// Fuzz target: the exchange-file readers. The first byte of the input chooses the file, the
// rest is its text; the reader fills arrays of exactly its capacity (so a write past the end
// is caught) and must never report more lines than that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/tests/support/fuzz.h"
#include "tools/common/shared/exchange.h"

namespace {

// Feeds arbitrary bytes to one exchange-file reader per run. LLVMFuzzerTestOneInput resets the pc
// layer, writes the input behind its first byte to exchange.tmp and passes that name to read_one,
// whose switch picks the reader. Line counts go through check, which aborts when one exceeds its
// array, so that the fuzzer sees a crash. Reports are dropped, since bad lines are the normal case
// here.
void report(const char*) {}

template <typename T>
void check(int n, const std::vector<T>& lines) {
  // The size is cast to int so that the comparison stays signed: a reader's -1 for a missing file
  // passes, as does a count equal to the capacity.
  if (n > static_cast<int>(lines.size())) std::abort();
}

void read_one(int which, const char* file) {
  switch (which) {
    case 0: {
      Prog_Tmp p{};
      Read_ProgTmp(&p, report, file);
      break;
    }
    case 1: {
      Locs_Head h{};
      std::vector<Locs_Line> l(XCH_LOCS);
      check(Read_LocsTmp(&h, l.data(), XCH_LOCS, report, file), l);
      break;
    }
    case 2: {
      Wissels_Head h{};
      std::vector<Wissels_Line> l(XCH_WISSELS);
      check(Read_WisselsTmp(&h, l.data(), XCH_WISSELS, report, file), l);
      break;
    }
    case 3: {
      Hand_Head h{};
      std::vector<Hand_Line> l(XCH_HANDS);
      check(Read_HandTmp(&h, l.data(), XCH_HANDS, report, file), l);
      break;
    }
    case 4: {
      std::vector<S88s_Special> s(XCH_SPECIALS);
      std::vector<S88s_Turnout> t(XCH_S88S_TURNOUTS);
      // The counts come back through these two, not as the return value; they start at 0 so that
      // an early return leaves values that pass.
      int ns = 0, nt = 0;
      Read_S88sTmp(s.data(), XCH_SPECIALS, &ns, t.data(), XCH_S88S_TURNOUTS, &nt, report, file);
      check(ns, s);
      check(nt, t);
      break;
    }
    case 5: {
      Mfx_Tmp m{};
      Read_MfxTmp(&m, report, file);
      break;
    }
    case 6: {
      Ldw_Tmp t{};
      Read_LdwTmp(&t, report, file);
      break;
    }
    case 7: {
      std::vector<Chd_Line> l(XCH_CHD_LINES);
      check(Read_ChdLocs(l.data(), XCH_CHD_LINES, report, file), l);
      break;
    }
    case 8: {
      char name[XCH_NAME];
      Read_ChdNaam(name, "spoorvex.dbf", report, file);
      break;
    }
    case 9: {
      char name[XCH_NAME];
      std::vector<NewProg_Line> l(XCH_CV_MAX);
      check(Read_NewProg(name, l.data(), XCH_CV_MAX, report, file), l);
      break;
    }
    case 10: {
      std::vector<NewWis_Line> l(XCH_WISSELS);
      check(Read_NewWis(l.data(), XCH_WISSELS, report, file), l);
      break;
    }
    case 11: {
      std::vector<NewHand_Line> l(XCH_NEWHAND_LINES);
      check(Read_NewHand(l.data(), XCH_NEWHAND_LINES, report, file), l);
      break;
    }
    case 12: {
      std::vector<NewS88s_Line> l(XCH_NEWS88S_LINES);
      check(Read_NewS88s(l.data(), XCH_NEWS88S_LINES, report, file), l);
      break;
    }
    default: {
      Spec_Tmp s{};
      Read_SpecTmp(&s, file);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spx_fuzz::start("exchange");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // There is no byte to choose a reader with, and size - 1 would wrap around.
  if (size == 0) return 0;
  pc::reset_for_test("SPX_COM2=none");
  spx_fuzz::put_file("exchange.tmp", data + 1, size - 1);
  // 14 is the number of branches, cases 0 to 12 and the default, so a new case needs a larger
  // modulus. A first byte of 16 gives 2, the wissels.tmp reader.
  read_one(data[0] % 14, "exchange.tmp");
  return 0;
}
