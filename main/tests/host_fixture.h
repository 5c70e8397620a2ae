// Test support for the host port: a recording backend behind COM2 (every character the
// program sends, with its time and frame) and host input put on the line at the present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/pc.h"
#include "pc/uart.h"

namespace spx_test {

struct HostTx {
  pc::Time start;
  uint8_t byte;
  pc::UartFrame frame;
};

class RecordingBackend : public pc::UartBackend {
 public:
  std::vector<HostTx> tx;
  void transmit(pc::Uart&, uint8_t byte, const pc::UartFrame& frame, pc::Time start) override {
    tx.push_back({start, byte, frame});
  }
  void modem_control(pc::Uart&, bool, bool, pc::Time) override {}
  void line_break(pc::Uart&, bool, pc::Time) override {}
  uint8_t modem_inputs() override { return pc::MSR_CTS | pc::MSR_DSR | pc::MSR_DCD; }
  void sync(pc::Uart&, pc::Time) override {}
  void close(pc::Uart&) override {}

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    for (const HostTx& t : tx) out.push_back(t.byte);
    return out;
  }
  // The bytes since the last call.
  std::vector<uint8_t> take() {
    std::vector<uint8_t> out;
    for (size_t i = taken_; i < tx.size(); ++i) out.push_back(tx[i].byte);
    taken_ = tx.size();
    return out;
  }

 private:
  size_t taken_ = 0;
};

// The backend of COM n replaced by a recorder (the machine must have been reset).
inline RecordingBackend& record_com(int n) {
  static RecordingBackend recorders[4];
  RecordingBackend& r = recorders[n - 1];
  r = RecordingBackend{};
  pc::com_uart(n)->backend = &r;
  return r;
}

// Host bytes on the line of COM n, from now on, back to back at the port's rate.
inline void host_send(int n, const std::vector<uint8_t>& bytes) {
  pc::Uart* u = pc::com_uart(n);
  for (uint8_t b : bytes) pc::uart_rx_enqueue(*u, b, 0, pc::now());
}
inline void host_send_text(int n, const std::string& text) {
  host_send(n, std::vector<uint8_t>(text.begin(), text.end()));
}
// A character received with line-status error bits (a break: LSR_BI | LSR_FE with byte 0).
inline void host_error(int n, uint8_t byte, uint8_t errors) {
  pc::uart_rx_enqueue(*pc::com_uart(n), byte, errors, pc::now());
}

}  // namespace spx_test
