// SPX-PROG run for real on the virtual programming track: a short address with its CV29
// check and the offer to the main program, the extended address, Esc on an unknown CV, the
// unattended list of the locomotive editor and its refusal, both exchange files at once, and a
// track without acknowledge circuit.
#include <gtest/gtest.h>

#include "tools/dcc/tests/dcc_fixture.h"

namespace {

using dcc_test::Dump;
using dcc_test::prog_tmp;
using dcc_test::shows;

class Prog : public dcc_test::DccRun {
 protected:
  void SetUp() override { machine("spx-prog"); }
};

// Start screen and warning screen passed with Enter, then the programming screen's prompt.
const char kToPrompt[] = "1000 key Enter\n2000 key Enter\n";

TEST_F(Prog, ShortAddressWithTheCv29CheckAndTheOffer) {
  write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  set_cv(1, 3);
  set_cv(29, 38);
  int rc = run("spx-prog", std::string(kToPrompt) +
                               "3000 text 1\n3100 key Enter\n"  // CV 1, read first: 3
                               "8000 dump value.txt\n"
                               "8100 text 5\n8200 key Enter\n"  // programmed, CV29 read
                               "14000 dump bit5.txt\n"
                               "14100 key j\n"                  // bit 5 cleared: 6
                               "18000 dump offer.txt\n"
                               "18100 key Enter\n"
                               "22000 dump log.txt\n"
                               "22100 key Esc\n"
                               "25000 key Enter\n"
                               "26000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump value = dump("value.txt");
  EXPECT_TRUE(shows(value, "Uitgelezen CV-waarde wordt getoond, nieuwe")) << value.all();
  EXPECT_TRUE(shows(value, "Lees CV#1")) << value.all();
  EXPECT_TRUE(shows(value, "10 = 3")) << value.all();
  EXPECT_TRUE(shows(value, "Read Oke")) << value.all();
  EXPECT_EQ(value.at(59, 7, 4), "   3") << value.all();  // the field, window column 55 row 4

  Dump bit5 = dump("bit5.txt");
  EXPECT_TRUE(shows(bit5, "Reset CV29 bit 5 tbv Basisadres ?  J/N   38")) << bit5.all();
  Dump offer = dump("offer.txt");
  EXPECT_TRUE(shows(offer, "Indien het net geprogrammeerde adres (5) in de")) << offer.all();
  EXPECT_TRUE(shows(offer, "plaats moet komen van een adres (3) in spoorvex.dbf")) << offer.all();
  EXPECT_TRUE(shows(offer, "Bit 1 Oke")) << offer.all();
  Dump after = dump("log.txt");
  EXPECT_TRUE(shows(after, "Verander adres 3 naar 5")) << after.all();

  EXPECT_EQ(cv(1), 5);
  EXPECT_EQ(cv(29), 6);
  EXPECT_EQ(file("chd-locs.tmp"), "+ 3 N1 5 X ");
  EXPECT_EQ(file("BR-218_1.DCC"), "  1    5 \n 29    6 \n");
  // the programming track is left off
  EXPECT_NE(spx_pc({"prog"}).find("not powered"), std::string::npos) << spx_pc({"prog"});
}

TEST_F(Prog, ExtendedAddressWithItsCv29Bits) {
  write("prog.tmp", prog_tmp("N3", 3, "BR 218.1"));
  set_cv(17, 231);  // 9999
  set_cv(18, 15);
  int rc = run("spx-prog", std::string(kToPrompt) +
                               "3000 key e\n"
                               "10000 dump ext.txt\n"
                               "10100 text 1234\n10200 key Enter\n"
                               "15000 dump bits.txt\n"
                               "15100 key j\n"
                               "19000 key Enter\n"  // the offer
                               "23000 key Esc\n"
                               "26000 key Enter\n"
                               "27000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump ext = dump("ext.txt");
  EXPECT_TRUE(shows(ext, "Geef het 'Extended Address'")) << ext.all();
  EXPECT_TRUE(shows(ext, "Waarde berekend uit uitgelezen CV17 / CV18")) << ext.all();
  EXPECT_TRUE(shows(ext, "CV29 heeft waarde 6 = 06(hex) = \xfa\xfa\xfa\xfa\xfa" "21\xfa")) << ext.all();
  EXPECT_EQ(ext.at(59, 6, 4), "9999") << ext.all();
  Dump bits = dump("bits.txt");
  EXPECT_TRUE(shows(bits, "E.Addr.(bit5) in CV29 setten")) << bits.all();

  EXPECT_EQ(cv(17), 196);
  EXPECT_EQ(cv(18), 210);
  EXPECT_EQ(cv(29), 38);
  EXPECT_EQ(file("chd-locs.tmp"), "+ 3 N3 1234 X ");
  EXPECT_EQ(file("BR-218_1.DCC"), " 17  196 \n 18  210 \n 29   38 \n");
}

// A CV number or value out of range is asked again; Esc on a CV the decoder does not confirm
// leaves no value for it in the CV file.
TEST_F(Prog, RefusalsAndEscOnAnUnknownCv) {
  write("prog.tmp", prog_tmp("N1", 3, "V 100"));
  spx_pc({"cv", "40", "none"});
  int rc = run("spx-prog", std::string(kToPrompt) +
                               "3000 text 2000\n3100 key Enter\n"
                               "4000 dump cvno.txt\n"
                               "4100 text 40\n4200 key Enter\n"
                               "9000 text 300\n9100 key Enter\n"
                               "10000 dump value.txt\n"
                               "10100 key Esc\n"
                               "14000 key Esc\n"
                               "17000 key Enter\n"
                               "18000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump cvno = dump("cvno.txt");
  EXPECT_TRUE(shows(cvno, "2000 is geen CV: 1 t/m 1024")) << cvno.all();
  Dump value = dump("value.txt");
  EXPECT_TRUE(shows(value, "Read Error")) << value.all();
  EXPECT_TRUE(shows(value, "300 is geen waarde: 0t/m255 Enter of B-toets")) << value.all();
  EXPECT_EQ(file("V-100---.DCC"), "");
  EXPECT_FALSE(exists("chd-locs.tmp"));
}

// The locomotive editor's list for a long address, programmed without a question into the
// decoder and the CV file named on its first line.
TEST_F(Prog, TheEditorsListUnattended) {
  write("newprog.tmp", "BR-23---.DCC \n  17 196 \n  18 210 \n  29 -32 \n  29  34 \n");
  write("BR-23---.DCC", "  1    3 \n");
  int rc = run("spx-prog", "25000 dump auto.txt\n25100 key Enter\n");
  ASSERT_EQ(rc, 0) << log();
  Dump a = dump("auto.txt");
  EXPECT_TRUE(shows(a, " decoder automatisch programmeren ")) << a.all();
  EXPECT_TRUE(shows(a, "decoder geprogrammeerd")) << a.all();
  EXPECT_TRUE(shows(a, " CV-waarden zijn in 'BR-23---.DCC' opgeslagen.")) << a.all();
  EXPECT_EQ(cv(17), 196);
  EXPECT_EQ(cv(18), 210);
  EXPECT_EQ(cv(29), 34);
  EXPECT_EQ(file("BR-23---.DCC"), "  1    3 \n 17  196 \n 18  210 \n 29   34 \n");
  EXPECT_FALSE(exists("chd-locs.tmp"));
}

TEST_F(Prog, AListThatNamesNoCvFileProgramsNothing) {
  write("newprog.tmp", "../x \n   1   5 \n");
  int rc = run("spx-prog", "3000 dump refused.txt\n3100 key Enter\n");
  ASSERT_EQ(rc, 0) << log();
  Dump r = dump("refused.txt");
  EXPECT_TRUE(shows(r, "De eerste regel van newprog.tmp noemt geen CV-bestand.")) << r.all();
  EXPECT_TRUE(shows(r, ">>../x <<")) << r.all();
  EXPECT_EQ(cv(1), 3);
  EXPECT_FALSE(exists("x"));
}

// prog.tmp and newprog.tmp both there: straight to the programming screen, on the prog.tmp
// locomotive, and the list is not programmed.
TEST_F(Prog, BothExchangeFilesWorkOnProgTmp) {
  write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  write("newprog.tmp", "BR-23---.DCC \n  17 196 \n");
  int rc = run("spx-prog", "1000 dump direct.txt\n1100 key Esc\n4000 key Enter\n5000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump d = dump("direct.txt");
  EXPECT_TRUE(shows(d, "B(estand):BR-218_1.DCC")) << d.all();
  EXPECT_EQ(cv(17), 192);
  EXPECT_TRUE(exists("BR-218_1.DCC"));
  EXPECT_FALSE(exists("BR-23---.DCC"));
}

TEST_F(Prog, NoCircuitLogsBlanksAndStillWrites) {
  write("prog.tmp", prog_tmp("N1", 3, "BR 218.1"));
  spx_pc({"prog", "circuit", "off"});
  int rc = run("spx-prog", "1000 key Enter\n"
                           "1500 dump warning.txt\n"
                           "2000 key Enter\n"
                           "3000 text 1\n3100 key Enter\n"
                           "5000 text 5\n5100 key Enter\n"
                           "9000 dump bit1.txt\n"
                           "9100 key n\n"
                           "12000 key Esc\n"  // no address change
                           "15000 dump log.txt\n"
                           "15100 key Esc\n"
                           "18000 key Enter\n"
                           "19000 key Esc\n");
  ASSERT_EQ(rc, 0) << log();
  Dump w = dump("warning.txt");
  EXPECT_EQ(w.at(15, 6, 53), "Pas op bij het programmeren van DCC decoders! Bij het") << w.all();
  Dump b = dump("bit1.txt");
  EXPECT_TRUE(shows(b, "Set CV29 bit 1 tbv 28 sp.steps ?  J/N")) << b.all();
  Dump l = dump("log.txt");
  // no results after the write: blanks, then the CV29 note of the address offer
  EXPECT_TRUE(shows(l, "Programmeer CV#1    \xfa\xfa\xfa\xfa\xfa" "2\xfa" "0 = 5    Bit 5 Oke" +
                           std::string(20, ' ')))
      << l.all();
  EXPECT_FALSE(shows(l, "Verify")) << l.all();
  EXPECT_TRUE(shows(l, "Programmeerspoor actief (geen ACK-detectie)")) << l.all();
  EXPECT_EQ(cv(1), 5);
  EXPECT_EQ(cv(29), 6);
  EXPECT_EQ(file("BR-218_1.DCC"), "  1    5 \n");
  EXPECT_FALSE(exists("chd-locs.tmp"));
}

}  // namespace
