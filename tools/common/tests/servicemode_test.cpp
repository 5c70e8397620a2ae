// The service-mode engine against the virtual programming track: the streams as the track
// monitor sees them, the decoder's answers, and the logged read and write of a CV.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tools/common/tests/tool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tool_test::fresh;
using tool_test::text;

const Bytes kIdle{0xFF, 0x00, 0xFF};
const Bytes kReset{0x00, 0x00, 0x00};

std::vector<Bytes> times(const Bytes& b, int n) { return std::vector<Bytes>(static_cast<size_t>(n), b); }

std::vector<Bytes> cat(std::initializer_list<std::vector<Bytes>> parts) {
  std::vector<Bytes> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The packets of one operation once its last character has left the line.
std::vector<Bytes> sent() {
  pc::advance(5 * pc::kNsPerMs);
  return tool_test::dcc_packets(true);
}

TEST(ServiceMode, TheOperationsOnTheTrack) {
  struct Case {
    const char* name;
    std::function<int16_t()> op;
    Bytes packet;  // with its XOR byte
    bool write;    // the write stream; else the verify stream
    int16_t ple;   // its UART bytes
  } cases[] = {
      {"write(1, 3)", [] { return nmra_write_cvbyte(1, 3); }, {0x7C, 0x00, 0x03, 0x7F}, true, 0},
      {"verify(29, 6)", [] { return nmra_verify_cvbyte(29, 6); }, {0x74, 0x1C, 0x06, 0x6E}, false, 18},
      {"bit(29, 5, 1, 0)", [] { return nmra_cv_bit(29, 5, 1, 0); }, {0x78, 0x1C, 0xED, 0x89}, false, 17},
      {"bit(29, 5, 1, 1)", [] { return nmra_cv_bit(29, 5, 1, 1); }, {0x78, 0x1C, 0xFD, 0x99}, false, 17},
      {"write(1024, 255)", [] { return nmra_write_cvbyte(1024, 255); }, {0x7F, 0xFF, 0xFF, 0x7F}, true, 0},
      {"bit(1024, 0, 1, 0)", [] { return nmra_cv_bit(1024, 0, 1, 0); }, {0x7B, 0xFF, 0xE8, 0x6C}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(TOOL_PROG);
    pc::track_set_prog_decoder(false);  // the stream alone
    PRG_on();
    EXPECT_EQ(c.op(), 0);
    if (c.write)
      EXPECT_EQ(sent(), cat({times(kIdle, 3), times(kReset, 5), times(c.packet, 6)}));
    else
      EXPECT_EQ(sent(), cat({times(kReset, 3), times(c.packet, 5), times(kReset, 6)}));
    if (c.write || c.ple == 0) continue;
    EXPECT_EQ(Pst, 60);
    EXPECT_EQ(Ple, c.ple);
    EXPECT_EQ(Pend, Pst + 5 * Ple);
    // the stream as kept for the acknowledge test: the packets at Pst + k Ple, resets after
    for (int k = 1; k < 5; ++k)
      EXPECT_EQ(Bytes(SendStream + Pst + k * Ple, SendStream + Pst + (k + 1) * Ple),
                Bytes(SendStream + Pst, SendStream + Pst + Ple));
    EXPECT_EQ(Bytes(SendStream + Pend, SendStream + Pend + ResetOke),
              Bytes(Reset_Stream, Reset_Stream + ResetOke));
    EXPECT_EQ(SendStream[Pend + 6 * ResetOke], 0);
  }
}

TEST(ServiceMode, RefusedArgumentsSendNothing) {
  const std::function<int16_t()> calls[] = {
      [] { return nmra_write_cvbyte(0, 3); },      [] { return nmra_write_cvbyte(1025, 3); },
      [] { return nmra_write_cvbyte(1, 256); },    [] { return nmra_write_cvbyte(1, -1); },
      [] { return nmra_verify_cvbyte(1, 256); },   [] { return nmra_verify_cvbyte(-3, 1); },
      [] { return nmra_cv_bit(1025, 0, 1, 0); },   [] { return nmra_cv_bit(1, 8, 1, 0); },
      [] { return nmra_cv_bit(1, -1, 1, 0); },     [] { return nmra_cv_bit(1, 0, 2, 1); },
  };
  fresh(TOOL_PROG);
  pc::track_set_ack_circuit(false);  // every stream sent would count as acknowledged
  PRG_on();
  for (const auto& call : calls) EXPECT_EQ(call(), 0);
  EXPECT_TRUE(sent().empty());
}

// The decoder on the programming track and the circuit: what the operation returns and what
// the decoder holds afterwards.
TEST(ServiceMode, TheDecodersAnswers) {
  enum Track { OFF, MAIN, PROG };
  struct Case {
    const char* name;
    bool circuit, decoder;
    Track track;
    char op;  // v verify, w write, b bit verify, B bit write
    int16_t cv, arg, bit;
    int delay_us, length_us;
    int16_t result;
    int ackcnt;       // -1: not checked
    int16_t cv_after;
  } cases[] = {
      {"match", true, true, PROG, 'v', 1, 3, 0, 1000, 6000, 1, -1, 3},
      {"wrong value", true, true, PROG, 'v', 1, 4, 0, 1000, 6000, 0, 0, 3},
      {"a CV the decoder lacks", true, true, PROG, 'v', 100, 0, 0, 1000, 6000, 0, 0, -1},
      {"decoder off", true, false, PROG, 'v', 1, 3, 0, 1000, 6000, 0, 0, 3},
      {"main track", true, true, MAIN, 'v', 1, 3, 0, 1000, 6000, 0, 0, 3},
      {"booster off", true, true, OFF, 'v', 1, 3, 0, 1000, 6000, 0, 0, 3},
      {"no circuit", false, true, PROG, 'v', 1, 4, 0, 1000, 6000, 1, -1, 3},
      {"4 bytes with RI inactive", true, true, PROG, 'v', 1, 3, 0, 1000, 2200, 0, 4, 3},
      {"5 bytes with RI inactive", true, true, PROG, 'v', 1, 3, 0, 1000, 2700, 1, 5, 3},
      {"a pulse after the stream", true, true, PROG, 'v', 1, 3, 0, 150000, 6000, 0, 0, 3},
      {"write", true, true, PROG, 'w', 1, 5, 0, 1000, 6000, 1, -1, 5},
      {"write to a CV the decoder lacks", true, true, PROG, 'w', 100, 5, 0, 1000, 6000, 0, 0, -1},
      {"write with the decoder off", true, false, PROG, 'w', 1, 5, 0, 1000, 6000, 0, 0, 3},
      {"write on the main track", true, true, MAIN, 'w', 1, 5, 0, 1000, 6000, 0, 0, 3},
      {"bit 2 of 6 is 1", true, true, PROG, 'b', 29, 1, 2, 1000, 6000, 1, -1, 6},
      {"bit 0 of 6 is not 1", true, true, PROG, 'b', 29, 1, 0, 1000, 6000, 0, 0, 6},
      {"bit 0 of 6 is 0", true, true, PROG, 'b', 29, 0, 0, 1000, 6000, 1, -1, 6},
      {"bit write", true, true, PROG, 'B', 29, 1, 0, 1000, 6000, 1, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(TOOL_PROG);
    pc::track_set_ack_circuit(c.circuit);
    pc::track_set_prog_decoder(c.decoder);
    pc::track_set_ack_timing(static_cast<pc::Time>(c.delay_us) * pc::kNsPerUs,
                             static_cast<pc::Time>(c.length_us) * pc::kNsPerUs);
    if (c.track == PROG) PRG_on();
    if (c.track == MAIN) B_online();
    int16_t r = 0;
    switch (c.op) {
      case 'v': r = nmra_verify_cvbyte(c.cv, c.arg); break;
      case 'w': r = nmra_write_cvbyte(c.cv, c.arg); break;
      case 'b': r = nmra_cv_bit(c.cv, c.bit, c.arg, 0); break;
      case 'B': r = nmra_cv_bit(c.cv, c.bit, c.arg, 1); break;
    }
    EXPECT_EQ(r, c.result);
    if (c.ackcnt >= 0) {
      EXPECT_EQ(ACKcnt, c.ackcnt);
    }
    EXPECT_EQ(pc::machine()->cv[c.cv], c.cv_after);
  }
}

// The programming screen's window: screen columns 6..75 from row 4; the log window is screen
// columns 8..73, rows 11..21, and its first entry lands on its second row.
void programming_screen() {
  MenuWindow(4, 18, 70, 1, 3, " Programmeren ");
  li = 0;
}

TEST(ServiceMode, LeesCv) {
  fresh(TOOL_PROG);
  pc::machine()->cv[6] = 6;
  programming_screen();
  PRG_on();
  ACK_Circuit();
  EXPECT_EQ(Lees_CV(6), 6);
  EXPECT_EQ(text(12, 16, 24), "Lees CV#6");
  EXPECT_EQ(text(12, 29, 40), ".....21. = 6");
  EXPECT_EQ(text(12, 45, 52), "Read Oke");
  EXPECT_EQ(tool_test::foreground(16, 12), RED);
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 6);  // back in the menu window
  EXPECT_EQ(ti.wintop, 4);

  // a decoder that answers nothing: eight dots, the value 0, "Read Error"
  pc::track_set_prog_decoder(false);
  EXPECT_EQ(Lees_CV(1), 0);
  EXPECT_EQ(text(13, 29, 40), "........ ? 0");
  EXPECT_EQ(text(13, 45, 54), "Read Error");

  // without a circuit nothing is done
  fresh(TOOL_PROG);
  programming_screen();
  PRG_on();
  pc::track_set_ack_circuit(false);
  ACK_Circuit();
  EXPECT_EQ(Lees_CV(1), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(li, 0);
}

TEST(ServiceMode, ProgramCv) {
  fresh(TOOL_PROG);
  programming_screen();
  PRG_on();
  ACK_Circuit();
  Program_CV(1, 5);
  EXPECT_EQ(pc::machine()->cv[1], 5);
  EXPECT_EQ(text(12, 8, 27), " Programmeer CV#1   ");
  EXPECT_EQ(text(12, 29, 40), "\xFA\xFA\xFA\xFA\xFA" "2\xFA" "0 = 5");
  EXPECT_EQ(text(12, 44, 69), " Program Oke / Verify Oke ");

  // the wrong decoder answers nothing: both fail
  pc::track_set_prog_decoder(false);
  Program_CV(1, 7);
  EXPECT_EQ(text(13, 44, 72), " Program Error / Verify Error");

  // without a circuit: blanks, but the write goes out
  fresh(TOOL_PROG);
  programming_screen();
  PRG_on();
  pc::track_set_ack_circuit(false);
  ACK_Circuit();
  Program_CV(8, 8);
  EXPECT_EQ(pc::machine()->cv[8], 8);
  EXPECT_EQ(text(12, 29, 43), "\xFA\xFA\xFA\xFA" "3\xFA\xFA\xFA = 8   ");
  EXPECT_EQ(text(12, 45, 71), std::string(27, ' '));
}

TEST(ServiceMode, TheLogWindowScrollsOnceFull) {
  fresh(TOOL_PROG);
  programming_screen();
  PRG_on();
  pc::track_set_ack_circuit(false);
  ACK_Circuit();
  for (int16_t cv = 1; cv <= 12; ++cv) {
    Program_CV(cv, 1);
    EXPECT_EQ(li, cv < 11 ? cv : 11);
  }
  // the twelfth entry on the window's last row, the ones before it above, the first gone
  EXPECT_EQ(text(21, 8, 26), " Programmeer CV#12 ");
  EXPECT_EQ(text(20, 8, 26), " Programmeer CV#11 ");
  EXPECT_EQ(text(11, 8, 26), " Programmeer CV#2  ");
}

}  // namespace
