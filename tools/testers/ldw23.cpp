// SPX-LDW2 and SPX-LDW3: program Tams LD-G/W-2 and LD-G/W-3 decoders. Owns their fixed
// sequences: after the warning screen and the entry into the programming mode, the address
// and then each setting in turn, ended with Enter and confirmed to the decoder with F0.
//
// Started by the main program for a Motorola locomotive (keys p and u, answers 2 and 3) with
// spx-ldw2.tmp or spx-ldw3.tmp written; called from the program's main (spx-txst.cpp). Calls
// the Tams common part (tams), the driver (motprog) and the text helpers (txst).
#include "tools/testers/ldw23.h"

#include <cstdio>

#include "pc/conio.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/motprog.h"
#include "tools/testers/tams.h"
#include "tools/testers/txst.h"

namespace {

// Both lines are format texts with a %c at each end; a changed wording must keep the two
// conversions and the equal width.
constexpr char kBox1[] = "%c        Als de voorste verlichting knippert        %c";
constexpr char kBox2[] = "%c       staat de decoder in de programmeermode.     %c";

// ---- second family ----

struct Stap {
  // A step's place in the table fixes the rest: entry s stands on row 6 + s, carries step number s
  // + 2 and keeps its value in Waarden[1 + s]. Moving an entry therefore changes the meaning of
  // stored settings.
  const char* label;
  const char* hint1;
  const char* hint2;
  int16_t standaard;  // the starting value without a settings file
  int16_t woord;      // 1: "digitaal"/"analoog", 2: "niet actief"/"actief", 0: the value
};

// Steps 2 to 13 (rows 6 to 17; step 1 is the address on row 5).
const Stap kStappen[12] = {
    {"Bedrijfsmode: Analoog- of digitaalbedrijf", "    0 : digitaal bedrijf",
     " 1-14 : analoog bedrijf", 0, 1},
    {"Optrek- en afremvertr.: actief of niet actief",
     "    0 : optrek- en remvertraging niet actief", " 1-14 : optrek- en remvertraging actief", 2,
     2},
    {"Lastregeling: actief of niet actief", "    0 : lastregeling niet actief",
     " 1-14 : lastregeling actief", 2, 2},
    {"Optrekvertraging", "    0 : hoogste vertraging", "   14 : laagste vertraging", 8, 0},
    {"Afremvertraging", "    0 : grootste vertraging", "   14 : kleinste vertraging", 8, 0},
    {"Beginsnelheid zonder lastregeling", "    0 : laagste beginsnelheid",
     "   14 : hoogste beginsnelheid", 2, 0},
    {"Middensnelheid zonder lastregeling", "    0 : kleinste snelheidsverschil",
     "   14 : grootste snelheidsverschil", 6, 0},
    {"Maximumsnelheid zonder lastregeling", "    0 : laagste maximum snelheid",
     "   14 : hoogste maximum snelheid", 10, 0},
    {"Beginsnelheid met lastregeling", "    0 : laagste beginsnelheid",
     "   14 : hoogste beginsnelheid", 2, 0},
    {"Middensnelheid met lastregeling", "    0 : kleinste snelheidsverschil",
     "   14 : grootste snelheidsverschil", 6, 0},
    {"Maximumsnelheid met lastregeling", "    0 : laagste maximum snelheid",
     "   14 : hoogste maximum snelheid", 12, 0},
    {"Parameter van de lastregeling", "    0 : zwakste regeleing", "   14 : sterkste regeling",
     8, 0},
};

// A step's value as shown after Enter (or from the settings file).
void show_step(int s, int16_t v) {
  gotoxy(60, static_cast<int16_t>(6 + s));
  // The word follows the shown value, not the stored one: 0 gives "digitaal" or "niet actief", 1
  // to 14 give the other word.
  int16_t shown = Getoond(v);
  if (kStappen[s].woord == 1)
    cputs(shown == 0 ? "digitaal" : "analoog");
  else if (kStappen[s].woord == 2)
    cputs(shown == 0 ? "niet actief" : "actief");
  else
    cprintf("%d ", shown);
}

void draw_labels_7_to_10() {
  // Entries 5 to 8 are steps 7 to 10 on rows 11 to 14. The sequence leaves these labels out at
  // first and hands this function to the address question to draw them.
  for (int s = 5; s <= 8; ++s) Tekst(10, static_cast<int16_t>(6 + s), 14, kStappen[s].label);
}

void ldw2_sequence() {
  // the steps take rows 5 to 17: the entry's heading and box go
  gotoxy(3, 3);
  // Blanks from column 3 to 60 remove the longer heading of the programming mode before the new
  // one is set at column 9.
  cprintf("%58s", "");
  Wis_Regels(3, 4, 17);
  Kop(9, 3, " Locdecoder programmeren ");
  P_waarde = 0;
  textcolor(14);
  for (int step = 1; step <= 13; ++step) {
    gotoxy(7, static_cast<int16_t>(4 + step));
    cprintf("%2d", step);
  }
  Tekst(10, 5, 14, "Gewenst locadres invoeren");
  for (int s = 0; s < 12; ++s)
    if (s < 5 || s > 8) Tekst(10, static_cast<int16_t>(6 + s), 14, kStappen[s].label);
  if (Inst_Gelezen) {
    textcolor(15);
    gotoxy(60, 5);
    cprintf("%d", Waarden[0]);
    // Stored values are shown for all steps at once, in white, before the first one is asked.
    for (int s = 0; s < 12; ++s) show_step(s, Waarden[1 + s]);
  }
  Tekst(65, 5, 15, "[1-80]");
  Tams_Vraag_Adres(60, 5, 50, draw_labels_7_to_10);
  if (Conflict) Wis_Regels(5, 19, 21);
  Nieuw_Adres = P_adr;
  Waarden[0] = P_adr;
  // F0 on and off again confirms the address; the steps below confirm their values the same way.
  Programmeer_MOT(P_adr, 1, 0, 20);
  Programmeer_MOT(P_adr, 0, 0, 40);

  // No key leaves this loop early: as the warning screen tells the user, the decoder keeps its
  // settings only when all 13 steps are done.
  for (int s = 0; s < 12; ++s) {
    int16_t row = static_cast<int16_t>(6 + s);
    int16_t stored = Waarden[1 + s];
    // A stored 1 stands for 0, so it is entered as 0. Without a settings file the table gives the
    // start, for example 12 for the maximum speed with load control.
    P_waarde = Inst_Gelezen ? static_cast<int16_t>(stored == 1 ? 0 : stored) : kStappen[s].standaard;
    // Steps shown as a word need their field emptied first, or the end of "niet actief" would stay
    // behind the number being entered.
    if (kStappen[s].woord) {
      textbackground(3);
      gotoxy(60, row);
      cputs("            ");
    }
    RijWaarde(60, row, "", kStappen[s].hint1, kStappen[s].hint2, Inst_Gelezen);
    // After the entry the number gives way to its word again. Steps with woord 0 keep the number
    // that is already there.
    if (kStappen[s].woord) show_step(s, P_waarde);
    Waarden[1 + s] = P_waarde;
    // The value goes out together with F0, then F0 is released with value 0 before the next step
    // begins.
    Programmeer_MOT(P_adr, 1, P_waarde, 20);
    Programmeer_MOT(P_adr, 0, 0, 40);
  }

  gotoxy(20, static_cast<int16_t>(W_bottom - 3));
  textcolor(15);
  cprintf("Programmeermode wordt be%cindigd", 137);
  Programmeer_MOT(P_adr, 0, 0, 100);
  Tams_Verlaten(0);
}

void ldw2_warning() {
  // The common warning screen has to be drawn first, since the texts below are placed inside it.
  Tams_Waarschuwing(2, 21, 0);
  Tekst(5, 6, 14, "Het programmeren kan het beste op een appart programmeerspoor plaats");
  Tekst(5, 7, 14, "vinden. Zie het schema in de Spoorvex handleiding.");
  Tekst(5, 9, 14, "Bij de LD-W/G-2 moeten altijd alle 13 stappen van het programmeer-");
  Tekst(5, 10, 14, "proces worden doorlopen, anders worden de gegevens niet opgeslagen.");
  Tekst(5, 12, 14, "Als een stap wordt afgesloten knippert de voorste verlichting een");
  Tekst(5, 13, 14, "aantal keren; bij het verlaten van de programmeermode knippert ze");
  Tekst(5, 14, 14, "twee keer zo vaak.");
}

// ---- third family ----

void ldw3_sequence() {
  Kop(17, 3, " Locdecoder programmeren ");
  do {
    P_waarde = 0;
    Tekst(20, 5, 14, "Gewenst locadres invoeren       [1-80]");
    // The three labels appear ahead of their turn only under this condition; the loop further down
    // hands each label to RijWaarde in any case.
    if (Xch_Gelezen) {
      Tekst(20, 6, 14, "Beginsnelheid");
      Tekst(20, 7, 14, "Maximumsnelheid");
      Tekst(20, 8, 14, "Optrek- en Afremvertraging");
    }
    if (Inst_Gelezen) {
      textcolor(15);
      gotoxy(48, 5);
      cprintf("%d", Waarden[0]);
      for (int i = 1; i <= 3; ++i) {
        gotoxy(48, static_cast<int16_t>(5 + i));
        cprintf("%d ", Getoond(Waarden[i]));
      }
    }
    // one entry per pass: the loop shows the same stored values before each
    char text[12];
    Tams_Adres_Tekst(text);
    int32_t a = Lees_Getal(Edit_String(48, 5, text, 10));
    textbackground(3);
    gotoxy(10, 5);
    // An earlier error text is wiped before the check, so it does not stay beside a good address;
    // a bad one puts it back.
    cputs("       ");
    // The range is tested on the 32-bit number before it is narrowed: 65546 cut to 16 bits would
    // be 10 and pass as an address.
    if (a >= 1 && a <= 80) {
      P_adr = static_cast<int16_t>(a);
      break;
    }
    Error_Tekst(10, 5);
  } while (true);

  Wis_Regels(5, 10, 19);
  Nieuw_Adres = P_adr;
  Waarden[0] = P_adr;
  textcolor(4);
  gotoxy(47, 5);
  // Starting one column before the entry field, the blanks around the number cover what is left of
  // the edited text.
  cprintf(" %d           ", P_adr);
  Programmeer_MOT(P_adr, 1, 0, 40);
  Programmeer_MOT(P_adr, 0, 0, 40);
  Fmask = 0;

  struct {
    int16_t row;
    const char* label;
    int16_t standaard;
  } const kWaarden[3] = {{6, "Beginsnelheid", 2},
                         {7, "Maximumsnelheid", 8},
                         {8, "Optrek- en Afremvertraging", 8}};
  for (int i = 0; i < 3; ++i) {
    int16_t stored = Waarden[1 + i];
    // The stored 1 is entered as 0, as in the second family.
    P_waarde = Inst_Gelezen ? static_cast<int16_t>(stored == 1 ? 0 : stored)
                            : kWaarden[i].standaard;
    // The second value keeps the hint of the first, as both are speeds. For the third only row 10
    // changes; its longer text covers the old one, and row 11 still completes the sentence.
    if (i == 0) {
      Tekst(20, 10, 15, "Regel de snelheid tot de gewenste snelheid");
      Tekst(20, 11, 15, "is berijkt en bevestig deze dan dmv ENTER.");
    } else if (i == 2) {
      Tekst(20, 10, 15, "Regel de snelheid tot de gewenste vertraging");
    }
    RijWaarde(48, kWaarden[i].row, kWaarden[i].label, "", "", 0);
    Waarden[1 + i] = P_waarde;
    Programmeer_MOT(P_adr, 1, P_waarde, 40);
    Programmeer_MOT(P_adr, 0, 0, 40);
  }

  gotoxy(20, 10);
  textcolor(15);
  // The trailing blanks cover the rest of the hint on this row.
  cprintf("Programmeermode wordt be%cindigd!              ", 137);
  Space(3, 11);
  Programmeer_MOT(P_adr, Fmask, 0, 10);
  Tams_Verlaten(1);
}

}  // namespace

void LDW23_Programma(int16_t familie) {
  Tams_Start(familie);
  int16_t enter;
  // Any familie other than 2 is handled as the third family, here and at the second test below.
  if (familie == 2) {
    ldw2_warning();
    enter = Tams_Waarschuwing_Einde(18, static_cast<int16_t>(W_bottom - 8),
                                    static_cast<int16_t>(W_bottom - 2));
  } else {
    Tams_Waarschuwing(3, 19, 1);
    enter = Tams_Waarschuwing_Einde(14, 10, static_cast<int16_t>(W_bottom - 3));
  }
  // Without a go-ahead nothing is programmed, and Tams_Verlaten, which both sequences call at
  // their end, is not reached.
  if (!enter) return;

  if (familie == 2) {
    Tams_Programmeermode(2, 21, "  Programmeer TAMS LD-G/W-2 decoder  ", 1, kBox1, kBox2);
    ldw2_sequence();
  } else {
    Tams_Programmeermode(3, 19, "  Programmeer TAMS LD-G/W-3 decoder  ", 0, kBox1, kBox2);
    ldw3_sequence();
  }
}
