// Fuzz target: the host byte stream. The input is what a host sends on the host port, P50 and
// P50X in any mix, with line-status events and pauses in it; the main program's host poll
// takes it as its main loop does (a changed locomotive refreshed at once, the track
// refreshed while on, the iTrain time-out), until all of it is taken. In the input FF FF is
// the byte FF, FF 00 a pause of 1.2 s, and FF followed by any other byte s a character
// received with the line-status error bits of s (break, framing, parity, overrun; a break
// when s has none). The host goes on with a carriage return and zeros after the input, so a
// command the input leaves unfinished ends at once rather than after the program's time-out
// of a second (which a pause at the end of the input still reaches).
#include <cstddef>
#include <cstdint>

#include "main/tests/host_fixture.h"
#include "main/tests/program_state.h"
#include "main/locdrive.h"
#include "pc/com.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/tests/support/fuzz.h"
#include "pc/uart.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxs881.h"

namespace {

constexpr pc::Time kPause = 1200 * pc::kNsPerMs;
constexpr pc::Time kAfter = 300 * pc::kNsPerMs;  // served on after the last byte
constexpr uint8_t kTail[] = {'\r', 0, 0, 0, 0, 0, 0, 0, 0};

// Puts the input on the host's line; returns the time its last character is due.
pc::Time put_on_line(pc::Uart& u, const uint8_t* data, size_t size) {
  pc::Time t = pc::now();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0xFF || i + 1 == size) {
      pc::uart_rx_enqueue(u, data[i], 0, t);
      continue;
    }
    uint8_t s = data[++i];
    if (s == 0xFF) {
      pc::uart_rx_enqueue(u, 0xFF, 0, t);
    } else if (s == 0x00) {
      t = (t > pc::now() ? t : pc::now()) + kPause;
    } else {
      uint8_t errors = s & (pc::LSR_OE | pc::LSR_PE | pc::LSR_FE | pc::LSR_BI);
      if (errors == 0) errors = pc::LSR_BI | pc::LSR_FE;
      pc::uart_rx_enqueue(u, errors & pc::LSR_BI ? 0 : s, errors, t);
    }
  }
  for (uint8_t b : kTail) pc::uart_rx_enqueue(u, b, 0, t);
  return t;
}

// The main loop as far as the host goes.
void serve(pc::Uart& u, pc::Time last) {
  for (long pass = 0; pass < 1000000; ++pass) {
    XEvt_Timeout();
    Update_HostQueue();
    int16_t r = C_interface();
    if (r == 0 && Host_EndRequest()) r = HOST_END;
    if (r == HOST_END) return;  // the program ends
    if (r > 0) {
      Update_LocEvent(r, 0);
    } else if (ONLINE()) {
      Multi_Protocoll(0);
    }
    bool taken = pc::uart_rx_pending(u) == 0 && input_index == output_index &&
                 !(u.lsr & pc::LSR_DR);
    if (taken && pc::now() > last + kAfter) return;
    if (r == 0) delay(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spx_fuzz::start("host");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::reset_for_test("SPX_COM2=track");
  Reset_Config();
  Reset_Host_State();
  Refresh_Reset();
  P50_Reset();
  MsecLoop = 0;  // the fine delays take no time
  try {
    init_Booster_COM(1);
    baud_Booster_COM("N ");
    B_offline();
    init_Interr(2, 12, 7);
    spx_test::record_com(2);
    serve(*pc::com_uart(2), put_on_line(*pc::com_uart(2), data, size));
  } catch (const spx_fuzz::Ended&) {
    pc::dosfile_close_all();
    // a fatal host error ended the program through its shutdown
  }
  Cleanup_Interr();
  return 0;
}
