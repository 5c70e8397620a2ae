// SPX-MFX: writes CVs of an mfx decoder through old-format Motorola packets (CV1 the driving
// address, CV75 the second address for F5..F8). Owns the mfx sequence: warning screen, the
// decoder's programming mode at address 80, the CV loop (a CV number, then its value, each
// sent as an address with direction changes until the user sees the lights answer) and the
// change record for the main program.
//
// Started by the main program for an mfx locomotive (keys p and u) with spx-mfx.tmp written;
// called from the program's main (spx-txst.cpp). Calls spxshared's exchange files, the driver
// (motprog), the text helpers (txst), the booster port, the S88 start and the message line.
#include "tools/testers/mfx.h"

#include <cstdio>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "tools/common/shared/exchange.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/motprog.h"
#include "tools/testers/txst.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

namespace {

constexpr int16_t MFX_MAX = 255;  // CV numbers and values travel as Motorola addresses

Mfx_Tmp xch;         // the exchange file's locomotive
int16_t xch_read = 0;
int16_t cv1 = 0;     // the last value programmed into CV1 in this run, 0 none
int16_t cv75 = 0;    // the same for CV75

void warning() {
  MenuWindow(10, 11, 76, 14, 4, "  W A A R S C H U W I N G  ");
  static const char* const kLines[] = {
      "Zorg dat alleen de te programmeren  MFX-locomotief op de baan staat.",
      "Veiliger is het om een 'programmeerspoor' te gebruiken wat is uitge-",
      "gerust  met de in de handleiding beschreven (ACK-) schakeling.  Voor",
      "MFX decoders is alleen  het deel met het omschakelrelais  van belang",
      "waardoor tijdens het programmeren alleen het programmeerspoor actief",
      "wordt. Op de tijdens het programmeren afgeschakelde hoofdbaan kunnen",
      "alle locomotieven dus gewoon blijven staan."};
  for (int i = 0; i < 7; ++i) Tekst(5, static_cast<int16_t>(3 + i), 14, kLines[i]);
  Tekst(5, 10, 14, "Als programmeerspoor kan een kort stukje 'hoofdbaan' worden gebruikt.");
  Tekst(28, 11, 15, "Enter : programmeren");
  gotoxy(5, 12);
  textcolor(7);
  cprintf("Booster op COM%d", com_B);
  textcolor(14);
}

void explanation() {
  Wis_Regels(6, 7, xch_read ? 18 : 10);  // the hint of the programming mode goes
  textcolor(1);
  if (xch_read) {
    gotoxy(6, 7);
    cprintf("CV1 dient het decoder(rij)adres %d te bevatten. Indien, geactiveerd", xch.address);
    Tekst(6, 8, 1, "door het programmeren van CV1, wordt een gewijzigd adres na het");
    Tekst(6, 9, 1, "programmeren in spoorvex.dbf overgenomen.");
    Tekst(6, 11, 1, "Functies boven F4 worden onder Motorola bediend via een tweede");
    Tekst(6, 12, 1, "(extra) decoderadres, dat in CV75 wordt geprogrammeerd.");
    Tekst(6, 14, 1, "Een (opnieuw) geprogrammeerd CV75 wijzigt na het programmeren ook");
    Tekst(6, 15, 1, "het adres van de extra decoder in spoorvex.dbf; waar nodig wordt");
    Tekst(6, 16, 1, "de extra decoder daarbij als type MX gedefinieerd.");
  } else {
    Tekst(6, 8, 1, "CV1 bevat het decoder(rij)adres.");
    Space(0, 0);
  }
  textcolor(14);
}

// A number typed at (x, 2): 0 (Esc, empty, no number) ends, 1..255 is taken, anything else
// is " error " at (30, 2) and asked again.
int16_t ask(int16_t x, char* text) {
  for (;;) {
    int32_t v = Lees_Getal(Edit_String(x, 2, text, 10));
    if (v == 0 || (v >= 1 && v <= MFX_MAX)) return static_cast<int16_t>(v);
    Error_Tekst(30, 2);
    if (text[0] == ' ') std::memmove(text, text + 1, std::strlen(text));
  }
}

// The address a is sent with direction changes until the user sees the lights answer, with
// 79 sends at speed step 0 before and after.
void dialogue(int16_t a, const char* hint) {
  Programmeer_MOT(a, 0, 0, 80);
  Tekst(30, 2, 15, hint);
  Stroom(a, 0, 1, 40);
  Lees_Toets();
  Programmeer_MOT(a, 0, 0, 80);
  gotoxy(30, 2);
  cprintf("%*s", static_cast<int>(std::strlen(hint)), "");
}

void cv_loop() {
  for (;;) {
    char text[12] = "";
    Tekst(6, 5, 15, "Esc : stop programmeren");
    if (xch_read) {
      textcolor(1);
      if (cv1 != 0 || cv75 != 0) {
        gotoxy(40, 4);
        cprintf("prog.waarde  : cv1=%d  ", cv1);
        gotoxy(63, 4);
        cprintf("   cv75=%d ", cv75);
      }
      gotoxy(40, 5);
      cprintf("spoorvex.dbf : adr=%d  ", xch.address);
      gotoxy(63, 5);
      cprintf("slv-adr=%d", xch.second_address);
    }
    Tekst(6, 2, 14, "Programmeer    CV                           ");
    int16_t cv = ask(23, text);
    if (cv == 0) return;
    textcolor(4);
    gotoxy(22, 2);
    cprintf(" %d     ", cv);
    dialogue(cv, "(Enter als verlichting snel knippert)");
    textcolor(14);
    gotoxy(23, 2);
    cprintf("%d=", cv);
    int16_t x = static_cast<int16_t>(wherex());

    text[0] = '\0';
    if (xch_read && cv == 1) std::snprintf(text, sizeof text, "%d", xch.address);
    if (xch_read && cv == 75 && cv75 == 0 && xch.second_address != 0)
      std::snprintf(text, sizeof text, "%d", xch.second_address);
    int16_t value = ask(x, text);
    if (value == 0) return;
    textcolor(4);
    gotoxy(x - 1, 2);
    cprintf(" %d    ", value);
    dialogue(value, "(Enter als verlichting langzaam knippert)");

    textcolor(1);
    gotoxy(6, 3);
    cprintf("laatst geprogrammeerd CV%d:%d", cv, value);
    Space(0, 0);
    if (cv == 1) cv1 = value;
    if (cv == 75) cv75 = value;
    textcolor(4);
    Space(6, 7);
    Space(6, 8);
    Space(6, 9);
    if (cv1 != 0) {
      gotoxy(6, 8);
      cprintf("Het rijadres is geprogrammeerd op adres %d ", cv1);
    }
    if (cv75 != 0) {
      gotoxy(6, 9);
      cprintf("De 'extra decoder' is op adres %d geprogrammeerd.", cv75);
    }
    textcolor(14);
  }
}

void save() {
  int16_t driving = cv1 != 0 ? cv1 : xch.address;
  int16_t second = cv75 != 0 ? cv75 : xch.second_address;
  Chd_Line l{};
  l.op = '+';
  l.key = xch.address;
  std::memcpy(l.type, "MX", 3);
  l.address = driving;
  if (cv75 != 0) {  // a CV1 change leaves the second decoder as it is
    l.has_second = 1;
    l.second_address = cv75;
    std::memcpy(l.second_type, "MX", 3);
  }
  char text[60];
  if (Write_ChdLocs(&l, 1) == 0)
    std::snprintf(text, sizeof text, " Save adr=%d >> cv1=%d  cv75=%d ", xch.address, driving,
                  second);
  else
    std::snprintf(text, sizeof text, " Kan 'chd-locs.tmp' niet aanmaken ");
  textcolor(1);
  textbackground(3);
  gotoxy(20, 6);
  cputs(text);
  delay(500);
}

}  // namespace

void MFX_Programma() {
  Familie = 0;
  window(1, 1, 80, 25);
  textattr(0x07);
  clrscr();
  Kies_Booster();

  warning();
  Open_Booster();
  Insert("");
  while (!kbhit()) {
    delay(50);
    looplicht();
  }
  if (Lees_Toets() == K_ENTER) {
    xch_read = Read_MfxTmp(&xch, nullptr) == 1 && xch.address != 0 ? 1 : 0;
    if (xch_read) delayC = xch.delayC;
    if (xch_read)
      MenuWindow(3, 19, 76, 14, 3, "  Programmeer Marklin FMX decoder  ");
    else
      MenuWindow(12, 9, 76, 14, 3, "  Programmeer Marklin FMX decoder  ");
    // the programming track is selected before the entry burst, so the burst reaches it
    PRG_on();
    Programmeer_MOT(80, 0, 1, 40);
    Tekst(10, 8, 4, "Spoorvex S88LPT-calibratieproces, dit kan even duren.");
    Tekst(10, 9, 4, "Raak tijdens het calibratieproces geen toetsen aan!");
    if (!xch_read) Tekst(10, 10, 4, "frequentie      kHz.");
    window(1, 1, 80, 25);
    delayC = S88_Init(xch_read ? 0 : static_cast<int16_t>(W_top + 9));
    window(W_left, W_top, W_right, W_bottom);
    nosound();
    Insert(" Programmeerspoor actief tbv FMX-programmeren ");

    Tekst(7, 8, 4, "Wacht tot de verlichting langzaam knippert, druk dan op een toets!");
    Wis_Regels(10, 9, 10);
    Stroom(80, 0, 1, 40);
    Lees_Toets();
    Insert(" MFX-decoder in programmeermode ");
    Programmeer_MOT(80, 0, 0, 80);
    textcolor(14);
    gotoxy(5, 6);
    for (int i = 0; i < 68; ++i) putch(196);
    explanation();

    cv_loop();

    B_offline();
    if (xch_read && (cv1 != 0 || cv75 != 0)) save();
  }
  window(1, 1, 80, 25);
  textattr(0x07);
  gotoxy(1, 25);
  clreol();
  Toetsen_Weg();
}
