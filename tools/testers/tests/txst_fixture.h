// Test support for the decoder test programs in process: a fresh machine with the booster
// port on COM1 and every module's state as a program starts with it, keys typed by name, and
// the screen read back in window coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/motprog.h"
#include "tools/testers/tams.h"
#include "tools/testers/txst.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxs881.h"

namespace txst_test {

// The S88 delay count the calibration reaches on the virtual PC: taken as the main program
// hands it on (in process, and in the exchange files of a real run), so the tests need not
// calibrate.
constexpr int32_t kDelayC = 201;

// Every module's state as at a program's start, on a fresh machine (overrides as for
// pc::reset_for_test) with the S88 clock calibrated, so the packets have their pauses; the
// booster port opened (and off) unless open is false.
inline void fresh(const std::string& overrides = "", bool open = true) {
  pc::reset_for_test(overrides);
  std::memset(LOC, 0, sizeof LOC);
  std::memset(&loc, 0, sizeof loc);
  Key = 0;
  com_B = 1;
  P_adr = 78;
  P_waarde = 0;
  Fmask = 0;
  MotProt = 0;
  Familie = 0;
  std::memset(Waarden, 0, sizeof Waarden);
  Db_Adres = 78;
  Nieuw_Adres = 0;
  Xch_Gelezen = 0;
  Inst_Gelezen = 0;
  Conflict = 0;
  Basisnaam[0] = '\0';
  BoosterPort = 0;
  Txst_Start(Send_MOT);
  delayC = kDelayC;
  S88_Init(0);
  if (open) Open_Booster();
}

// Keys as the script names them ("Enter", "Esc", "F3", "7" ...), into the key buffer.
inline void keys(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    pc::BiosKey k{};
    ASSERT_TRUE(pc::key_by_name(n, &k)) << n;
    pc::key_push(k);
  }
}

// n characters of the current window's row y from column x, and the attribute of a cell.
inline std::string win_text(int x, int y, size_t n) {
  return pc::screen_row(W_top + y - 1).substr(static_cast<size_t>(W_left + x - 2), n);
}
inline int win_attr(int x, int y) { return pc::screen_attr(W_left + x - 1, W_top + y - 1); }

}  // namespace txst_test
