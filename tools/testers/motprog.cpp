// The Motorola programming driver (see motprog.h): the programming decoder LOC[1], its status
// line and its repeats, and the live value entry. Called by the programmers' sequences (ldw1,
// ldw23, mfx); calls the Motorola encoder of the track signal library, Send_MOT and the text
// helpers of txst.
#include "tools/testers/motprog.h"

#include <cstring>

#include "pc/conio.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/txst.h"
#include "tracksignal/program.h"
#include "tracksignal/spxmot1.h"

int16_t P_adr = 78;
int16_t P_waarde = 0;
int16_t Fmask = 0;
int16_t MotProt = 0;
int16_t Familie = 0;

namespace {

constexpr char kNaam[] = "MOT test          ";  // 18 characters

}  // namespace

// The encoder runs before the copy, so the record in LOC holds the built packets that
// Programmeer_MOT reloads for its repeats. An index outside 1..LOC_RECORDS - 1 is not stored, but
// the packet is still sent.
void call_signaal() {
  comp_marklin(0);
  if (loc.index >= 1 && loc.index < LOC_RECORDS) LOC[loc.index] = loc;
  Send_MOT();
}

void Programmeer_MOT(int16_t adres, int16_t flags, int16_t stap, int16_t count) {
  loc = LOC[1];
  // The name marks LOC[1] as already set up. The setup runs only while it differs, because
  // repeating it would put dir back to 1 and undo the alternation of step 1.
  if (std::strcmp(loc.name, kNaam) != 0) {
    loc.index = 1;
    loc.display = 1;
    loc.dir = 1;
    std::memset(loc.name, 0, sizeof loc.name);
    std::memcpy(loc.name, kNaam, sizeof kNaam);
  }
  std::memcpy(loc.type, MotProt != 0 ? "MN " : "MO ", 4);
  // The reversed direction is stored back into LOC[1], so successive calls with step 1 alternate;
  // within one call the repeats all carry the same direction.
  if (stap == 1) loc.dir = static_cast<int16_t>(-loc.dir);
  loc.address = adres;
  for (int f = 0; f <= 4; ++f) loc.F[f] = static_cast<int16_t>((flags >> f) & 1);
  loc.speed = stap;
  LOC[1] = loc;

  textcolor(0);
  textbackground(3);
  gotoxy(12, W_bottom - W_top + 1);
  cprintf("%s    Adres=%d    F0t/mF4=", MotProt != 0 ? "  New" : "  Old", adres);
  for (int f = 0; f <= 4; ++f) {
    if (loc.F[f])
      cprintf("%d", f);
    else
      putch('.');
  }
  cprintf("    decoderstap=%d  ", stap);
  gotoxy(40, W_bottom - W_top);

  call_signaal();
  for (int i = 2; i <= count - 1; ++i) {
    loc = LOC[1];
    Send_MOT();
    // The test follows the send: with count 40 the new format stops at i = 11, after 11 sends,
    // where the old format makes 39.
    if (MotProt != 0 && i > count / 4) break;
  }
  textcolor(14);
  textbackground(3);
}

void Stroom(int16_t adres, int16_t flags, int16_t stap, int16_t count) {
  while (!kbhit()) Programmeer_MOT(adres, flags, stap, count);
}

void Bevestig(int16_t stap, int16_t count) {
  // Bit 0 is cleared first so that F0 ends off: Fmask 5 sends 5, then 4, and stays 4.
  Fmask = static_cast<int16_t>(Fmask & ~1);
  Programmeer_MOT(P_adr, static_cast<int16_t>(Fmask | 1), stap, 40);
  Programmeer_MOT(P_adr, Fmask, stap, count);
}

int16_t Getoond(int16_t waarde) { return static_cast<int16_t>(waarde > 1 ? waarde - 1 : 0); }

namespace {

void toon_waarde(int16_t x, int16_t y) {
  gotoxy(x, y);
  cprintf("%d ", Getoond(P_waarde));
}

}  // namespace

// hint1 is read even when there are no hints, so pass an empty string, not null.
int16_t RijWaarde(int16_t x, int16_t y, const char* label, const char* hint1, const char* hint2,
                  int16_t offer_old) {
  if (Familie == 1) {
    textcolor(14);
    textbackground(3);
    gotoxy(20, y);
    cputs(label);
  } else {
    textcolor(14);
    gotoxy(Familie == 3 ? 20 : 10, y);
    cputs(label);
    textcolor(15);
    gotoxy(x + 5, y);
    cputs("+ / -");
    if (hint1[0]) {
      gotoxy(25, W_bottom - 5);
      cputs(hint1);
      gotoxy(25, W_bottom - 4);
      cputs(hint2);
      gotoxy(25, W_bottom - 3);
      cputs("Enter : bevestig");
      if (offer_old) cputs(" / neem (oude) waarde over");
    }
  }
  for (;;) {
    // Set again on each pass, since Programmeer_MOT leaves yellow on cyan behind.
    textcolor(14 + BLINK);
    textbackground(4);
    toon_waarde(x, y);
    Stroom(P_adr, Fmask, P_waarde, 40);
    Lees_Toets();
    if (Key == K_ENTER) break;
    if (Key == '-' && P_waarde > 1) {
      P_waarde--;
      // Step 1 would reverse the locomotive, so both keys jump over it: - goes from 2 to 0 and +
      // from 0 to 2.
      if (P_waarde == 1) P_waarde = 0;
    } else if (Key == '+' && P_waarde < 15) {
      P_waarde++;
      if (P_waarde == 1) P_waarde = 2;
    }
  }
  textcolor(4);
  textbackground(3);
  toon_waarde(x, y);
  if (Familie != 1) Space(0, 0);
  if (hint1[0])
    for (int r = W_bottom - 5; r <= W_bottom - 3; ++r) Space(25, static_cast<int16_t>(r));
  return P_waarde;
}
