// Sends known packets on COM1 and starts itself as a companion, as the programs of one
// working directory do: the program behind the end-to-end checks of the track log.
//   spx-track-check parent   booster on, 10 DCC idle packets, the child, booster on again,
//                            5 idle packets, booster off
//   spx-track-check child    programming track, reset packets until the script stops it;
//                            its shutdown switches the booster off
#include <cstring>

#include "pc/dos.h"
#include "pc/runner.h"
#include "pc/shutdown.h"
#include "pc/tests/track_streams.h"
#include "pc/uart.h"

namespace {

using namespace trackstreams;

void booster(uint8_t mcr) { outportb(kCom1 + pc::UART_MCR, mcr); }

void packets(const std::vector<uint8_t>& bytes, int n) {
  std::vector<uint8_t> chars = dcc_chars(dcc_bits(with_xor(bytes), 17));
  for (int i = 0; i < n; ++i) send(chars);
}

int child_shutdown(int code) {
  booster(0x00);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  set_frame(7, 0x03);
  if (argc == 2 && std::strcmp(argv[1], "child") == 0) {
    pc::set_shutdown(child_shutdown);
    booster(0x03);
    for (;;) packets({0x00, 0x00}, 1);
  }
  booster(0x09);
  packets({0xFF, 0x00}, 10);
  if (dos_system("spx-track-check child") != 0) return 1;
  set_frame(7, 0x03);
  booster(0x09);
  packets({0xFF, 0x00}, 5);
  wait_idle();
  booster(0x08);
  return 0;
}
