// The decoders that take CVs: the one on the programming track answering service-mode
// streams with an acknowledge on RI, sampled as the programming tools sample it, and the
// main track's taking writes on the main.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/com.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/tests/track_streams.h"
#include "pc/track.h"
#include "pc/uart.h"

namespace {

using namespace trackstreams;
using pc::Time;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kMainTrack = 0x01, kProgTrack = 0x03, kOff = 0x00;  // MCR as the tools write it

void reset() {
  pc::reset_for_test("SPX_COM1=track;SPX_COM2=none;SPX_COM3=none;SPX_COM4=none");
  pc::advance(pc::kNsPerS);
  set_frame(7, 0x03);  // 16457 baud, 8N1
}

void booster(uint8_t mcr) { outportb(kCom1 + pc::UART_MCR, mcr); }

bool ri() { return inportb(kCom1 + pc::UART_MSR) & pc::MSR_RI; }

// ---- service-mode packets, as the tools send them ----

const Bytes kReset = {0x00, 0x00, 0x00};
const Bytes kIdle = {0xFF, 0x00, 0xFF};

Bytes instruction(int cc, int cv, int data) {
  return with_xor({static_cast<uint8_t>(0x70 | cc << 2 | (cv - 1) >> 8),
                   static_cast<uint8_t>((cv - 1) & 0xFF), static_cast<uint8_t>(data)});
}
Bytes verify(int cv, int value) { return instruction(1, cv, value); }
Bytes write(int cv, int value) { return instruction(3, cv, value); }
Bytes bit(int cv, int b, int value, bool wr) { return instruction(2, cv, 0xE0 | wr << 4 | value << 3 | b); }

// The tools' preambles (30 ones for the fixed packets, 15 for the others) behind the two
// ones their translator starts with.
Bytes chars_of(const Bytes& packet) {
  return dcc_chars(dcc_bits(packet, packet == kReset || packet == kIdle ? 32 : 17));
}

Bytes stream(const std::vector<std::pair<const Bytes*, int>>& parts) {
  Bytes s;
  for (const auto& [packet, copies] : parts) {
    Bytes c = chars_of(*packet);
    for (int i = 0; i < copies; ++i) s.insert(s.end(), c.begin(), c.end());
  }
  return s;
}

// The streams of the three operations.
Bytes verify_stream(const Bytes& p) { return stream({{&kReset, 3}, {&p, 5}, {&kReset, 6}}); }
Bytes write_stream(const Bytes& p) { return stream({{&kIdle, 3}, {&kReset, 5}, {&p, 6}}); }

// The stream written back to back, RI read right after each byte: how many bytes saw it
// inactive (the tools take five or more as the acknowledge).
int inactive_samples(const Bytes& s) {
  int n = 0;
  for (uint8_t c : s) {
    put(c);
    if (!ri()) ++n;
  }
  wait_idle();
  return n;
}

// RI's changes on COM1 since the port opened: (time, level).
std::vector<std::pair<Time, bool>> ri_changes() {
  pc::track_sync();
  std::vector<std::pair<Time, bool>> v;
  for (const pc::UartModemEvent& e : pc::com_uart(1)->modem_log)
    if (!e.output && e.line == pc::MSR_RI) v.emplace_back(e.t, e.level);
  return v;
}

// What the tools' operations find on the decoder, with the circuit and decoder settings,
// the booster and the acknowledge's timing.
TEST(ProgrammingTrack, DecoderAnswersTheOperationsAsTheToolsCountThem) {
  struct Row {
    const char* what;
    bool circuit, decoder;
    uint8_t mcr;
    Bytes stream;
    double delay_ms, length_ms;
    bool acknowledged;
    int samples;      // bytes seen with RI inactive; -1: not checked
    int cv, cv_after; // the CV afterwards (-1: none)
  };
  const Row rows[] = {
      {"match", true, true, kProgTrack, verify_stream(verify(29, 6)), 1, 6, true, -1, 29, 6},
      {"wrong value", true, true, kProgTrack, verify_stream(verify(29, 7)), 1, 6, false, 0, 29, 6},
      {"none", true, true, kProgTrack, verify_stream(verify(30, 0)), 1, 6, false, 0, 30, -1},
      {"decoder off", true, false, kProgTrack, verify_stream(verify(29, 6)), 1, 6, false, 0, 29, 6},
      {"main track", true, true, kMainTrack, verify_stream(verify(29, 6)), 1, 6, false, 0, 29, 6},
      {"booster off", true, true, kOff, verify_stream(verify(29, 6)), 1, 6, false, 0, 29, 6},
      // no circuit: RI never active, so every byte counts and every stream seems answered
      {"no circuit", false, true, kProgTrack, verify_stream(verify(29, 7)), 1, 6, true, -2, 29, 6},
      {"4 samples", true, true, kProgTrack, verify_stream(verify(29, 6)), 1, 2.5, false, 4, 29, 6},
      {"5 samples", true, true, kProgTrack, verify_stream(verify(29, 6)), 1, 3.1, true, 5, 29, 6},
      {"late pulse", true, true, kProgTrack, verify_stream(verify(29, 6)), 200, 6, false, 0, 29, 6},
      {"write", true, true, kProgTrack, write_stream(write(1, 5)), 1, 6, true, -1, 1, 5},
      {"write none", true, true, kProgTrack, write_stream(write(30, 5)), 1, 6, false, 0, 30, -1},
      {"write 1024", true, true, kProgTrack, write_stream(write(1024, 255)), 1, 6, true, -1, 1024, 255},
      {"bit 1 is 1", true, true, kProgTrack, verify_stream(bit(29, 1, 1, false)), 1, 6, true, -1, 29, 6},
      {"bit 5 is 1", true, true, kProgTrack, verify_stream(bit(29, 5, 1, false)), 1, 6, false, 0, 29, 6},
      {"bit 5 := 1", true, true, kProgTrack, verify_stream(bit(29, 5, 1, true)), 1, 6, true, -1, 29, 38},
      {"bit 2 := 0", true, true, kProgTrack, verify_stream(bit(29, 2, 0, true)), 1, 6, true, -1, 29, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    pc::machine()->cv[1024] = 0;
    pc::track_set_ack_circuit(r.circuit);
    pc::track_set_prog_decoder(r.decoder);
    pc::track_set_ack_timing(static_cast<Time>(r.delay_ms * 1e6), static_cast<Time>(r.length_ms * 1e6));
    booster(r.mcr);
    EXPECT_EQ(ri(), r.circuit);  // at rest, whatever MCR holds
    ASSERT_FALSE(r.stream.empty());
    int n = inactive_samples(r.stream);
    EXPECT_EQ(n > 4, r.acknowledged) << n << " samples";
    if (r.samples >= 0) {
      EXPECT_EQ(n, r.samples);
    } else if (r.samples == -2) {
      EXPECT_EQ(n, static_cast<int>(r.stream.size()));
    }
    EXPECT_EQ(pc::machine()->cv[r.cv], r.cv_after);
  }
}

TEST(ProgrammingTrack, ALatePulseStillComesAfterTheStream) {
  reset();
  pc::track_set_ack_timing(200 * pc::kNsPerMs, 6 * pc::kNsPerMs);
  booster(kProgTrack);
  EXPECT_EQ(inactive_samples(verify_stream(verify(29, 6))), 0);
  Time end = pc::now();
  delay(300);
  auto changes = ri_changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[0].second);
  EXPECT_GT(changes[0].first, end);
  EXPECT_NEAR(static_cast<double>(changes[1].first - changes[0].first), 6e6, 1.1e6);
}

// Packet sequences on the programming track: which second copies are answered, and when.
TEST(ProgrammingTrack, ServiceModeRules) {
  const Bytes v = verify(29, 6), w = write(29, 7), v7 = verify(29, 7);
  const Bytes paged = with_xor({0x70, 0x1C, 0x06});
  const Bytes bad_bit = bit(29, 1, 1, false);
  Bytes not_bit = bad_bit;
  not_bit[2] = 0xC9;  // 110K DBBB: no bit instruction
  not_bit[3] = static_cast<uint8_t>(not_bit[0] ^ not_bit[1] ^ not_bit[2]);
  struct Row {
    const char* what;
    std::vector<const Bytes*> packets;  // nullptr: power off and on again
    std::vector<int> answered;          // index of each packet answered
    int cv29;
  };
  const Row rows[] = {
      {"a reset arms, the second copy is answered", {&kReset, &kReset, &v, &v}, {3}, 6},
      {"once per row", {&kReset, &v, &v, &v, &v, &v}, {2}, 6},
      {"no reset, no service mode", {&v, &v, &v}, {}, 6},
      {"an idle packet ends service mode", {&kReset, &kIdle, &v, &v}, {}, 6},
      {"a paged-mode packet ends it", {&kReset, &paged, &v, &v}, {}, 6},
      {"copies must be in a row", {&kReset, &v, &kReset, &v, &kReset}, {}, 6},
      {"each row once", {&kReset, &v, &v, &kReset, &v, &v}, {2, 5}, 6},
      {"a write, then a verify of what it wrote", {&kReset, &w, &w, &kReset, &v7, &v7}, {2, 5}, 7},
      {"losing power ends service mode", {&kReset, &kReset, nullptr, &v, &v}, {}, 6},
      {"no bit instruction, no answer", {&kReset, &not_bit, &not_bit}, {}, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    booster(kProgTrack);
    std::vector<Time> ends;
    for (const Bytes* p : r.packets) {
      if (!p) {
        wait_idle();
        booster(kOff);
        booster(kProgTrack);
        continue;
      }
      send(chars_of(*p));
      wait_idle();
      ends.push_back(pc::track_packets().back().end);
    }
    delay(20);
    EXPECT_EQ(pc::machine()->cv[29], r.cv29);
    auto changes = ri_changes();
    ASSERT_EQ(changes.size(), 2 * r.answered.size());
    for (size_t i = 0; i < r.answered.size(); ++i) {
      // inactive from 1 ms after the answered packet's end bit, for 6 ms
      Time end = ends[static_cast<size_t>(r.answered[i])];
      EXPECT_FALSE(changes[2 * i].second);
      EXPECT_NEAR(static_cast<double>(changes[2 * i].first), static_cast<double>(end + pc::kNsPerMs), 20e3);
      EXPECT_TRUE(changes[2 * i + 1].second);
      EXPECT_NEAR(static_cast<double>(changes[2 * i + 1].first - changes[2 * i].first), 6e6, 1.1e6);
    }
  }
}

// ---- programming on the main ----

struct Write {
  uint8_t kind;
  int address, cv, value;
};

std::vector<Write> cv_writes() {
  pc::track_sync();
  std::vector<Write> v;
  const pc::Machine& m = *pc::machine();
  for (uint32_t i = 0; i < m.cv_writes_count; ++i)
    v.push_back({m.cv_writes[i].kind, m.cv_writes[i].address, m.cv_writes[i].cv, m.cv_writes[i].value});
  return v;
}

bool operator==(const Write& a, const Write& b) {
  return a.kind == b.kind && a.address == b.address && a.cv == b.cv && a.value == b.value;
}

void send_packets(const std::vector<Bytes>& packets) {
  for (const Bytes& p : packets) send(dcc_chars(dcc_bits(p, 17)));
  wait_idle();
}

TEST(ProgrammingOnTheMain, TheSecondCopyInARowWritesOnce) {
  const Bytes loco3 = with_xor({0x03, 0xEC, 0x02, 0x0A});           // CV 3 := 10
  const Bytes loco1234 = with_xor({0xC4, 0xD2, 0xEC, 0x00, 0x05});  // long 1234, CV 1 := 5
  const Bytes cv300 = with_xor({0x03, 0xED, 0x2B, 0x11});           // CV 300 := 17
  const Bytes acc1 = with_xor({0x81, 0xF0, 0xEE, 0x00, 0x07});      // decoder 1, CV 513 := 7
  const Bytes speed = with_xor({0x03, 0x60});
  const Write w3{pc::kCvWriteLoco, 3, 3, 10};
  struct Row {
    const char* what;
    uint8_t mcr;
    std::vector<Bytes> packets;
    std::vector<Write> table;
    uint32_t taken;
  };
  const Row rows[] = {
      {"one copy writes nothing", kMainTrack, {loco3, speed, loco3}, {}, 0},
      {"two write once", kMainTrack, {loco3, loco3}, {w3}, 1},
      {"more copies still once", kMainTrack, {loco3, loco3, loco3, loco3}, {w3}, 1},
      {"a new row writes again", kMainTrack, {loco3, loco3, speed, loco3, loco3}, {w3}, 2},
      {"long address", kMainTrack, {loco1234, loco1234}, {{pc::kCvWriteLoco, 1234, 1, 5}}, 1},
      {"CV bits 9..8", kMainTrack, {cv300, cv300}, {{pc::kCvWriteLoco, 3, 300, 17}}, 1},
      {"accessory decoder", kMainTrack, {acc1, acc1}, {{pc::kCvWriteAccessory, 1, 513, 7}}, 1},
      {"programming track", kProgTrack, {loco3, loco3}, {}, 0},
      {"booster off", kOff, {loco3, loco3}, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    booster(r.mcr);
    send_packets(r.packets);
    EXPECT_EQ(cv_writes(), r.table);
    EXPECT_EQ(pc::machine()->cv_writes_taken, r.taken);
    // a CV write to an accessory decoder switches none of its outputs
    for (int output = 1; output <= 4; ++output)
      EXPECT_FALSE(pc::accessory_seen(pc::machine()->dcc_accessory_seen, output));
  }
}

TEST(ProgrammingOnTheMain, LatestWinsOldestDropped) {
  reset();
  booster(kMainTrack);
  auto pom = [](int cv, int value) {
    Bytes p = with_xor({0x05, static_cast<uint8_t>(0xEC | (cv - 1) >> 8),
                        static_cast<uint8_t>((cv - 1) & 0xFF), static_cast<uint8_t>(value)});
    send_packets({p, p});
  };
  for (int cv = 1; cv <= pc::kCvWritesMax + 1; ++cv) pom(cv, cv & 0xFF);
  std::vector<Write> t = cv_writes();
  ASSERT_EQ(t.size(), static_cast<size_t>(pc::kCvWritesMax));
  EXPECT_EQ(t.front().cv, 2);  // CV 1 went first
  EXPECT_EQ(t.back().cv, pc::kCvWritesMax + 1);
  pom(10, 99);
  t = cv_writes();
  ASSERT_EQ(t.size(), static_cast<size_t>(pc::kCvWritesMax));
  EXPECT_EQ(t.front().cv, 2);
  EXPECT_EQ(t.back(), (Write{pc::kCvWriteLoco, 5, 10, 99}));
  for (size_t i = 0; i + 1 < t.size(); ++i) EXPECT_NE(t[i].cv, 10);
}

}  // namespace
