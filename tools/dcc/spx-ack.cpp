// SPX-ACK: shows the acknowledge circuit at work. It repeats service-mode verifies on one CV of
// the decoder on the programming track, first bit by bit, then the whole byte, and traces
// every byte of each stream with where it lies (reset, instruction packet 1..5, closing resets)
// or '+' when RI was inactive (acknowledge) as it was about to be sent.
//
// Started by the main program's key a (main/companions) with the track off, after prog.tmp,
// which it only tests for presence. Owns the test's state (the CV, the bit position, the
// stepping flag, the assembled value and the address verified). Calls the tools' base
// (booster, the service-mode operations and the stream they leave in SendStream with Pst, Ple
// and Pend, the number field) and the console.
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/dcc/dcc.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kEsc = 27;
constexpr int16_t kBitDue = 'c';
constexpr int16_t kBytePhase = 999;
constexpr int16_t kLeft = -'K';  // extended keys as their negative scan codes
constexpr int16_t kRight = -'M';
constexpr uint8_t MSR_RI = 0x40;
constexpr int kTrace = 500;
const char kTitle[] = " A C K  t e s t p r o g r a m m a ";

int16_t cv = 1;
int16_t position = 0;  // 0..7, 8: every bit done
int16_t mask = 1;
int16_t value = 0;    // assembled from the bit verifies
int16_t address = 0;  // verified as a byte
int16_t stepping = 1;
int16_t loops = 0;
int16_t acks = 0;  // '+' characters counted
char trace[kTrace];
int trace_color = WHITE;

uint8_t msr() { return inportb(static_cast<uint16_t>(com_Booster + 6)); }

void menu_window() { window(W_left, W_top, W_right, W_bottom); }
void trace_window() { window(11, 6, 70, 12); }

// The start screen; false when the program ends.
bool start_screen() {
  window(1, 1, 80, 25);
  textbackground(BLACK);
  if (Test_File("prog.tmp")) {
    gotoxy(1, 25);
    clreol();
  } else {
    clrscr();
  }
  stepping = 1;
  position = 0;
  MenuWindow(2, 18, 70, BLUE, CYAN, kTitle);
  int row = 2;
  row = Put_Lines(
      8, row, BLUE,
      {"Zorg dat en DCC-locomotief op het programmeerspoor staat.",
       "Eerst zal d.m.v. 8 keer een verifybit getracht worden het",
       "adres in CV1 uit te lezen. Indien dit niet lukt, omdat",
       "de ACK-detectie niet (goed) werkt wat adres=0 opleverd,",
       "zal gevraagd worden het adres in te typen.", "",
       "Vervolgens zal continue een verifybyte op CV1 met het ", "adres worden uitgevoerd."});
  gotoxy(8, row++);
  cprintf("Een positive ACK-puls zal in het testscherm als %c%cn ", 130, 130);
  Put_Text(8, row, BLUE, "of meer ");
  textcolor(RED);
  cputs("++");
  textcolor(BLUE);
  cputs(" te zien zijn.");

  row = 13;
  if (!(msr() & MSR_RI))
    Put_Text(15, row++, RED + BLINK, "Mogelijk is er geen ACK-schakeling actief");
  textcolor(BLUE);
  gotoxy(15, row);
  Signal_Line("methode");
  row += 2;
  textbackground(RED);
  Put_Text(13, row, YELLOW, "     Enter : start ACK test op CV           ");
  gotoxy(46, row);
  cprintf("%d", cv);
  Put_Text(13, row + 1, YELLOW, "   0 t/m 9 : alternatief CVnummer (+ Enter) ");
  Put_Text(13, row + 2, YELLOW, "       Esc : stop ACK test                  ");

  Key = Aftellen();
  if (Key == 0 || Key == kEsc) {
    nosound();
    PRG_off();
    return false;
  }
  if (Key >= '0' && Key <= '9') {
    // the digit that ended the countdown is the field's first key
    int16_t n = Get_Int_XY(47, static_cast<int16_t>(row - 1), cv, 0, "");
    while (Key != kEsc && (n < 1 || n > XCH_CV_MAX)) {
      Key = 0;
      n = Get_Int_XY(47, static_cast<int16_t>(row - 1), cv, 0, "");
    }
    if (Key != kEsc) cv = n;
  }
  return true;
}

// An operation's acknowledge, which counts only with a circuit.
bool acked(int16_t result) { return ACK && result; }

// The bit verify of the current position (Key 'c').
void bit_verify() {
  mask = static_cast<int16_t>(1 << position);
  bool ok = acked(nmra_cv_bit(cv, position, 1, 0));
  textcolor(BLUE);
  gotoxy(10, 3);
  cputs("Er wordt een verifybit  ");
  textcolor(WHITE);
  prtbyte(mask, 8);
  textcolor(BLUE);
  cprintf(" gedaan op CV%d           ", cv);
  textcolor(RED);
  gotoxy(wherex() - 9, wherey());
  if (ok) {
    cputs("Oke");
    value = static_cast<int16_t>(value | mask);
  } else {
    value = static_cast<int16_t>(value & ~mask);
  }
  gotoxy(41 - position, 4);
  putch(ok ? 223 : 196);
  gotoxy(43, 4);
  cprintf("= %d  ", value);
  acks = 0;
}

// The byte verify of the address (the byte phase).
void byte_verify() {
  bool ok = acked(nmra_verify_cvbyte(cv, address));
  textcolor(BLUE);
  gotoxy(10, 3);
  cputs("Er wordt een verifybyte ");
  textcolor(WHITE);
  prtbyte(address, 8);
  textcolor(BLUE);
  cprintf(" gedaan op CV%d=", cv);
  textcolor(WHITE);
  cprintf("%d  ", address);
  textcolor(RED);
  cputs(ok ? "Oke    " : "       ");
  acks = 0;
}

// After eight bits without a valid address (0 or 255) the user types it.
void no_address() {
  PRG_off();
  textcolor(BLUE);
  gotoxy(10, 3);
  cputs("Er is geen geldig adres uitgelezen, geef het adres : ");
  do value = Get_Int_XY(63, 3, 3, 0, "");
  while (value < 0 || value > 255);
  textcolor(RED);
  gotoxy(34, 4);
  for (int i = 7; i >= 0; --i) putch(value & 1 << i ? 223 : 196);
  cprintf(" = %d  ", value);
  PRG_on();
}

char trace_char(int i, bool ri_inactive) {
  if (ri_inactive) return '+';
  if (i == Pend) return 'E';
  if (i < Pst || i > Pend) return static_cast<char>(250);
  if (Ple > 0 && (i - Pst) % Ple == 0) {
    int k = (i - Pst) / Ple;
    return static_cast<char>('1' + k);
  }
  return '-';
}

// The last stream again, each byte traced as it is about to be sent.
int trace_send() {
  int n = 0;
  while (n < kTrace && SendStream[n]) {
    trace[n] = trace_char(n, !(msr() & MSR_RI));
    B_putch(SendStream[n]);
    ++n;
  }
  return n;
}

void show_trace(int n) {
  trace_color = trace_color == WHITE ? LIGHTGRAY : WHITE;
  trace_window();
  textbackground(CYAN);
  uint8_t status = msr();
  Put_Text(5, 1, BLUE, "Modem Status Register : ");
  textcolor(WHITE);
  gotoxy(29, 1);
  prtbyte(status, 8);
  Put_Text(40, 1, YELLOW, "ack-count=");
  textcolor(WHITE);
  cprintf("%d   ", acks);

  bool in_run = false;
  for (int i = 0; i < n && !kbhit(); ++i) {
    gotoxy(1 + i % 60, 2 + i / 60);
    if (trace[i] == '+') {
      ++acks;
      textcolor(RED);
      putch('+');
      if (ACK) {
        gotoxy(30, 1);
        putch('6');
        delay(1);
      }
      in_run = true;
    } else {
      textcolor(trace_color);
      putch(static_cast<unsigned char>(trace[i]));
      if (in_run) {
        textcolor(WHITE);
        gotoxy(30, 1);
        putch(250);
        delay(40);
      }
      in_run = false;
    }
  }
  gotoxy(30, 7);
  menu_window();
}

// The test screen; returns on Esc.
void test_screen() {
  Key = kBitDue;
  MenuWindow(2, 18, 70, BLUE, CYAN, kTitle);
  B_Init("N1 ");
  PRG_on();
  textcolor(BLUE);
  gotoxy(16, 12);
  cprintf(" %c - of +  :  1 verzonden compoort karakter", 250);
  gotoxy(16, 13);
  for (int i = 0; i < 8; ++i) putch(250);
  cputs("1  :  3 inleidende reset commando's");
  Put_Text(16, 14, BLUE, "N--------  :  Nde verify byte commando");
  gotoxy(16, 15);
  putch('E');
  for (int i = 0; i < 8; ++i) putch(250);
  cputs("  :  6 afsluitende reset commando's");
  Put_Text(16, 16, RED, "+++++++++");
  textcolor(BLUE);
  cputs("  :  positieve ACK detectie");
  gotoxy(20, 17);
  cprintf("%c  %c  :  'bevries'/ selecteer bitverify", 17, 16);
  Put_Text(20, 18, BLUE, "Enter  :  Start uitleescyclus opnieuw");
  Put_Text(22, 19, BLUE, "Esc  :  Stop");

  ACK_Circuit();
  nmra_cv_bit(cv, 0, 1, 0);
  textcolor(BLUE);
  gotoxy(10, 3);
  cputs("Er wordt een verifybit ");
  textcolor(WHITE);
  prtbyte(1, 8);
  textcolor(BLUE);
  cprintf(" gedaan op CV%d ", cv);
  gotoxy(34, 4);
  cprintf("%8s", "");
  acks = 0;

  for (;;) {
    textbackground(CYAN);
    if (kbhit()) {
      // a key this screen does not know leaves the state as it was
      switch (int16_t k = Read_Scan_Key()) {
        case kEsc: PRG_off(); return;
        case kLeft:
        case kRight:
          position = static_cast<int16_t>(k == kLeft ? (position < 7 ? position + 1 : 7)
                                                     : (position > 0 ? position - 1 : 0));
          stepping = 0;
          Key = kBitDue;
          break;
        case kEnter:
          gotoxy(34, 4);
          cprintf("%7s", "");
          stepping = 1;
          mask = 1;
          value = 0;
          position = 0;
          Key = kBitDue;
          break;
        case 'P':
        case 'p':
          if (stepping) break;
          nmra_cv_bit(cv, position, static_cast<int16_t>(!(value >> position & 1)), 1);
          Key = kBitDue;
          break;
        default: break;
      }
    }
    if (Key == kBitDue && position <= 7)
      bit_verify();
    else if (Key == kBytePhase)
      byte_verify();
    textcolor(BLUE);
    gotoxy(25, 11);
    if (stepping)
      cprintf("%31s", "");
    else
      cputs("P :  programmeer / verander bit");

    if (Key != kBytePhase) {
      if (position == 8) {
        if (value == 0 || value == 255) no_address();
        address = value;
        value = 0;
        Key = kBytePhase;
        loops = 1;
      } else if (stepping) {
        if (++loops % 5 == 0) {
          position = static_cast<int16_t>(position == 8 ? 0 : position + 1);
          Key = kBitDue;
        } else {
          Key = 0;
        }
      } else {
        Key = 0;
      }
    }
    show_trace(trace_send());
  }
}

}  // namespace

int main() {
  Tool_Start(TOOL_ACK);
  Booster_From_Spec();
  while (start_screen()) test_screen();
  Dcc_End();
}
