// SPX-ACK run for real: the bit phase and the byte phase on a decoder that acknowledges, the
// marks of the trace, a bit frozen and inverted in the decoder, and the trace without circuit.
#include <gtest/gtest.h>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

using dcc_test::Dump;
using dcc_test::prog_tmp;
using dcc_test::shows;

class Ack : public dcc_test::DccRun {
 protected:
  void SetUp() override {
    machine("spx-ack");
    write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  }
};

// The trace of stream byte i: the area starts at screen column 11, its row 2 is screen row 7.
unsigned char trace_at(const Dump& d, int i) { return d.ch(11 + i % 60, 7 + i / 60); }

TEST_F(Ack, BitsThenTheByteOfCv1) {
  int rc = run("spx-ack", "1000 key Enter\n30000 dump byte.txt\n30100 key Esc\n31000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump d = dump("byte.txt");
  EXPECT_TRUE(shows(d, "Er wordt een verifybyte \xfa\xfa\xfa\xfa\xfa\xfa" "10 gedaan op CV1=3  Oke    "))
      << d.all();
  // the eight bits as read: 0000 0011
  EXPECT_EQ(d.at(6 + 33, 5, 12), "\xc4\xc4\xc4\xc4\xc4\xc4\xdf\xdf = 3") << d.all();
  EXPECT_EQ(d.fg_at(6 + 33, 5), 4);
}

TEST_F(Ack, TheMarksOfTheByteVerifyOnCv29) {
  int rc = run("spx-ack", "1000 key 2\n1100 key 9\n1200 key Enter\n"
                          "30000 dump byte.txt\n30100 key Esc\n31000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump d = dump("byte.txt");
  EXPECT_TRUE(shows(d, "gedaan op CV29=6  Oke")) << d.all();
  const struct {
    int at;
    char mark;
  } marks[] = {{60, '1'}, {78, '2'}, {96, '3'}, {114, '4'}, {132, '5'}, {150, 'E'}};
  for (const auto& m : marks) EXPECT_EQ(trace_at(d, m.at), m.mark) << m.at << "\n" << d.all();
  EXPECT_EQ(trace_at(d, 59), 250);
  EXPECT_EQ(trace_at(d, 61), '-');
  EXPECT_EQ(trace_at(d, 151), 250);
  // the decoder's acknowledge after the second packet
  int plus = 0;
  for (int i = 78; i < 150; ++i) plus += trace_at(d, i) == '+';
  EXPECT_GE(plus, 5) << d.all();
}

// The left arrow freezes the next higher bit; P writes it inverted into the decoder, and the
// next verify shows it clear.
TEST_F(Ack, AFrozenBitInvertedInTheDecoder) {
  int rc = run("spx-ack", "1000 key Enter\n1500 key Left\n3000 key p\n"
                          "5000 dump frozen.txt\n5100 key Esc\n6000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  EXPECT_EQ(cv(1), 1);
  Dump d = dump("frozen.txt");
  EXPECT_TRUE(shows(d, "Er wordt een verifybit  \xfa\xfa\xfa\xfa\xfa\xfa" "1\xfa gedaan op CV1 "))
      << d.all();
  EXPECT_EQ(d.ch(6 + 39, 5), 0xc4) << d.all();  // bit 1 now clear
  EXPECT_EQ(d.ch(6 + 40, 5), 0xdf) << d.all();  // bit 0 still set
  EXPECT_EQ(d.at(6 + 24, 12, 31), "P :  programmeer / verander bit") << d.all();
}

TEST_F(Ack, WithoutACircuitEveryByteIsAPlus) {
  spx_pc({"prog", "circuit", "off"});
  int rc = run("spx-ack", "500 dump start.txt\n1000 key Enter\n3000 dump test.txt\n"
                          "3100 key Esc\n4000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump s = dump("start.txt");
  EXPECT_TRUE(shows(s, "Mogelijk is er geen ACK-schakeling actief")) << s.all();
  EXPECT_TRUE(s.blink_at(6 + 14, 14)) << s.all();
  Dump t = dump("test.txt");
  for (int i = 0; i < 270; ++i) ASSERT_EQ(trace_at(t, i), '+') << i << "\n" << t.all();
  EXPECT_FALSE(shows(t, "Oke")) << t.all();
}

}  // namespace
