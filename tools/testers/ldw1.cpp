// SPX-LDW1: programs a Tams LD-G/W-1 decoder. Owns the first family's sequence: warning
// screen, the menu (address and function outputs X4..X6, address query, reset, driving
// characteristics with the brake and acceleration step) and the way out.
//
// Started by the main program for a Motorola locomotive (keys p and u, answer 1) with
// spx-ldw1.tmp written; called from the program's main (spx-txst.cpp). Calls the Tams common
// part (tams), the driver (motprog) and the text helpers (txst).
#include "tools/testers/ldw1.h"

#include <cstdio>

#include "pc/conio.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/motprog.h"
#include "tools/testers/tams.h"
#include "tools/testers/txst.h"

namespace {

// Settings record of the first family (index of the value).
constexpr int X_SLEUTEL = 1;  // + 3 k: function key of output X4 + k
// The record starts with the address at 0, then holds three values per output: X4 + k has its key
// at 1 + 3k, its direction at 2 + 3k and its dim rate at 3 + 3k. X6 (k = 2) takes 7, 8 and 9, and
// curve 1 follows at 10.
constexpr int X_RICHTING = 2;
constexpr int X_DIM = 3;
constexpr int KROMME1 = 10;   // direction, PWM, start, maximum; curve 2 from 14
constexpr int KROMME2 = 14;
// REM and OPTREK each start a pair; Phase adds 1 for the shuttle's rate, so the two of a pair must
// stay next to each other.
constexpr int REM = 18;       // brake without, with shuttle: 18, 19
constexpr int OPTREK = 20;    // acceleration without, with shuttle: 20, 21

// Function keys are negative codes that fall from F1 to F4, so F1 is the upper bound. An unset
// answer, 0, lies above it and fails.
bool valid_key(int16_t k) { return k <= K_F1 && k >= K_F4; }
// Directions are kept as the typed character, not as a number; address_and_outputs subtracts '0'
// before sending.
bool valid_direction(int16_t d) { return d >= '1' && d <= '3'; }

// A stored key or direction answer as shown: unset or invalid is "? ".
void show_key(int16_t k) {
  // -k - 58 turns the code into the key's number: -60 gives 2 and prints F2. Both outcomes are two
  // characters wide, so a new answer covers the old one.
  if (valid_key(k))
    cprintf("F%d", -k - 58);
  else
    cputs("? ");
}
void show_direction(int16_t d) {
  if (valid_direction(d))
    cprintf("%c ", d);
  else
    cputs("? ");
}

// A stored brake or acceleration rate loaded for the entry: 1 (what 0 is written as) is 0.
int16_t loaded(int idx) { return static_cast<int16_t>(Waarden[idx] == 1 ? 0 : Waarden[idx]); }

// text at (x, y) padded with blanks to n characters, in the present colours.
void padded(int16_t x, int16_t y, const char* text, int n) {
  // The format pads but does not cut: a text longer than n runs on past its field.
  gotoxy(x, y);
  cprintf("%-*s", n, text);
}

void menu() {
  Kop(17, 3, " Bovenste Menu ");
  cputs("                            ?");
  Tekst(20, 4, 14, "Enter : Adres en functies instellen        ");
  Tekst(18, 5, 14, "     F1 : Decoderadres opvragen              ");
  Tekst(20, 6, 14, "   F2 : Decoder-reset uitvoeren            ");
  Tekst(20, 7, 14, "   F3 : Rijeigenschappen instellen         ");
  gotoxy(20, 8);
  cprintf("  Esc : be%cindig programmeren             ", 137);
  Wis_Regels(3, 9, 10);
}

// The hints of rows 10..13 (column 20) are replaced.
void clear_hints() { Wis_Regels(20, 10, 13); }

void clear_error(int16_t x, int16_t y) {
  gotoxy(x, y);
  cputs("       ");
}

// Red on cyan at (x, y): an answer taken.
void taken(int16_t x, int16_t y) {
  textcolor(4);
  textbackground(3);
  gotoxy(x, y);
}
// Blinking red on cyan at (x, y): the question's stored answer.
void asked(int16_t x, int16_t y) {
  // BLINK is part of the colour, so later text blinks too until the next textcolor call.
  textcolor(4 + BLINK);
  textbackground(3);
  gotoxy(x, y);
}

// Step 8: brake and acceleration rates, with and without the shuttle automatic (Fmask bit
// 3), in the brake phase or the acceleration phase (bit 1).
struct Phase {
  // Phase holds no data: its methods read the global Fmask at the moment of the call. A change of
  // Fmask moves an existing Phase to another rate and screen cell at once.
  bool shuttle() const { return (Fmask & 8) != 0; }
  bool accel() const { return (Fmask & 2) != 0; }
  int brake_idx() const { return REM + (shuttle() ? 1 : 0); }
  int accel_idx() const { return OPTREK + (shuttle() ? 1 : 0); }
  // Fmask 10 (bits 1 and 3) gives OPTREK + 1 = 21 at column 60, row 12; Fmask 0 gives REM = 18 at
  // column 48, row 11.
  int idx() const { return accel() ? accel_idx() : brake_idx(); }
  int16_t col() const { return shuttle() ? 60 : 48; }
  int16_t row() const { return accel() ? 12 : 11; }
};

void show_rate(int idx, int16_t col, int16_t row, bool blink) {
  if (blink)
    asked(col, row);
  else
    taken(col, row);
  // The blank after the number wipes the second digit when the shown rate drops from 10 to 9.
  cprintf("%d ", Getoond(Waarden[idx]));
  textcolor(14);
}

// Both branches write all of rows 14 to 21, with blanks where there is no text, so a change of
// phase leaves no line of the other phase behind.
void phase_texts(const Phase& p) {
  textcolor(15);
  textbackground(3);
  if (p.accel()) {
    padded(5, 14, "         + - : optreksnelheid instellen [0-14]  ", 66);
    padded(5, 15, "       Enter : bevestig optreksnelheid", 66);
    padded(5, 16, "          F1 : wissel naar instellen remsnelheid", 66);
    padded(5, 17, "          F3 : wissel tussen pendelautomaat actief / niet actief", 66);
    char esc[40];
    // padded prints its text through %s, so the special character must be put in beforehand. The
    // 36 characters and the end mark fit the 40 bytes.
    std::snprintf(esc, sizeof esc, "         Esc : be%cindig programmeren", 137);
    padded(5, 18, esc, 66);
    padded(5, 19, "", 66);
    padded(5, 20, "De loc trekt nu op met de met + en - ingestelde optrekvertraging", 66);
    padded(5, 21, "en remt af met de eerder ingestelde remvertraging.", 50);
  } else {
    padded(5, 14, "         + - : remsnelheid instellen [0-14]", 66);
    padded(5, 15, "       Enter : bevestig remsnelheid en ga naar inst.optreksnelheid", 66);
    padded(5, 16, "", 66);
    padded(5, 17, "De loc trekt op met de huidige optrekvertraging en remt af met de", 66);
    padded(5, 18, "remvertraging die met + en - wordt ingesteld.", 66);
    padded(5, 19, "", 66);
    padded(5, 20, "", 66);
    padded(5, 21, "", 50);
  }
}

void shuttle_status(const Phase& p) {
  textcolor(1);
  gotoxy(20, 10);
  // The padding puts the word above the rates it belongs to: "niet actief" over column 48,
  // "actief" over column 60. Both texts are equally wide, so each wipes the other.
  cprintf("        Pendelautomaat %s", p.shuttle() ? "             actief" : "niet actief        ");
  textcolor(14);
}

}  // namespace

void Rem_En_Optrek() {
  Phase p;
  // Bit 1 of Fmask must be clear on entry. The brake rate is loaded here but stored through idx(),
  // which would name the acceleration slot if the bit were set.
  P_waarde = loaded(p.brake_idx());
  Waarden[p.idx()] = P_waarde;
  show_rate(p.idx(), p.col(), p.row(), true);
  phase_texts(p);
  for (;;) {
    // The present rate is sent again in each pass while no key waits; the kbhit test keeps
    // Lees_Toets from holding up the sending.
    Programmeer_MOT(P_adr, Fmask, P_waarde, 10);
    if (!kbhit()) continue;
    Lees_Toets();
    if (Key == K_ESC) break;
    if (Key == '+') {
      // The value 1 is skipped both ways: 0 goes to 2, and 2 goes back to 0. That leaves 0 and 2
      // to 15, fifteen values for the prompt's 0 to 14.
      if (P_waarde == 0)
        P_waarde = 2;
      else if (P_waarde < 15)
        P_waarde++;
    } else if (Key == '-') {
      if (P_waarde > 2)
        P_waarde--;
      else if (P_waarde == 2)
        P_waarde = 0;
    } else if (p.accel() && (Key == K_F1 || Key == K_F3)) {
      // The rate is stored and shown before Fmask changes, because accel_idx() and col() point
      // elsewhere once F3 has flipped bit 3. From Fmask 10, F3 leaves 2: the old rate stays in 21
      // and the entry goes on with 20.
      Waarden[p.accel_idx()] = P_waarde;
      show_rate(p.accel_idx(), p.col(), 12, false);
      Bevestig(P_waarde, 10);
      if (Key == K_F1) {
        // Bit 3 is kept, so the brake rate that returns is the one for the present shuttle state.
        // The other one is reached with F3 and then F1.
        Fmask = static_cast<int16_t>(Fmask & ~2);
        P_waarde = loaded(p.brake_idx());
      } else {
        Fmask = static_cast<int16_t>(Fmask ^ 8);
        P_waarde = loaded(p.accel_idx());
      }
    } else if (Key == K_ENTER) {
      Bevestig(P_waarde, 10);
      // In the brake phase Enter also moves on to the acceleration rate; in the acceleration phase
      // it only confirms, and Esc is the way out.
      if (!p.accel()) {
        Waarden[p.brake_idx()] = P_waarde;
        show_rate(p.brake_idx(), p.col(), 11, false);
        P_waarde = loaded(p.accel_idx());
        Fmask = static_cast<int16_t>(Fmask | 2);
      }
    }
    shuttle_status(p);
    // P_waarde and Fmask must belong together by now, otherwise one rate would overwrite another.
    // A key without a meaning gets here too and just repaints the same value.
    Waarden[p.idx()] = P_waarde;
    show_rate(p.idx(), p.col(), p.row(), true);
    phase_texts(p);
  }
  // Esc keeps the value just sent in the field of the present phase
  Waarden[p.idx()] = P_waarde;
  show_rate(p.idx(), p.col(), p.row(), false);
  Wis_Regels(5, 14, 20);
  Bevestig(P_waarde, 10);
}

namespace {

// The question of a curve's answer, with its stored answer shown.
void show_stored_curve(int base, int16_t col) {
  static const char* const kJN = "?JN";
  static const char* const kHL = "?HL";
  int16_t d = Waarden[base], f = Waarden[base + 1];
  gotoxy(col, 5);
  // 1 picks the first answer and 2 the second; an unset or other value shows '?'.
  putch(kJN[d == 1 ? 1 : d == 2 ? 2 : 0]);
  gotoxy(col, 6);
  putch(kHL[f == 1 ? 1 : f == 2 ? 2 : 0]);
  gotoxy(col, 7);
  cprintf("%d ", Getoond(Waarden[base + 2]));
  gotoxy(col, 8);
  cprintf("%d ", Getoond(Waarden[base + 3]));
}

void speed_hints(const char* line16) {
  textcolor(15);
  Tekst(10, 15, 15, "De loc gaat met de ingestelde snelheid rijden.");
  Tekst(10, 16, 15, line16);
  Tekst(20, 18, 15, "  + - : snelheid instellen [0-14]");
  Tekst(20, 19, 15, "Enter : bevestig waarde");
  // This text continues where the Enter line left the cursor, so it must come directly after it.
  if (Inst_Gelezen) cputs(" / neem (oude) waarde over");
  textcolor(14);
}

// Steps 7 and 8; the programming is left after them.
void driving_characteristics() {
  Wis_Regels(15, 4, 9);
  Wis_Regels(5, 10, 20);
  Kop(17, 3, " Rijeigenschappen instellen stap 1 ");
  cputs("         ");
  Tekst(20, 5, 14, "Rijrichting Oke");
  Tekst(20, 6, 14, "PBM hoog / laag");
  Tekst(20, 7, 14, "Vertreksnelheid");
  Tekst(20, 8, 14, "Maximumsnelheid");
  Tekst(20, 4, 1, "                     kromme 1    2                   ");
  Kop(17, 9, " Rijeigenschappen instellen stap 2 ");
  Tekst(20, 10, 14, "Pendelautomaat              ");
  Tekst(20, 11, 14, "Remsnelheid instellen       ");
  Tekst(20, 12, 14, "Optreksnelheid instellen    ");
  if (Inst_Gelezen) {
    textcolor(15);
    show_stored_curve(KROMME1, 48);
    show_stored_curve(KROMME2, 53);
    gotoxy(48, 11);
    cprintf("%d ", Getoond(Waarden[REM]));
    gotoxy(60, 11);
    cprintf("%d ", Getoond(Waarden[REM + 1]));
    gotoxy(48, 12);
    cprintf("%d ", Getoond(Waarden[OPTREK]));
    gotoxy(60, 12);
    cprintf("%d ", Getoond(Waarden[OPTREK + 1]));
  }

  for (int curve = 1; curve <= 2; ++curve) {
    int base = curve == 1 ? KROMME1 : KROMME2;
    int16_t col = curve == 1 ? 48 : 53;
    // The curve starts with 8, or 24 (8 + 16) for the second, and the answers add to it: 4 for N
    // at the direction, 2 for the high PWM frequency. Curve 2 with N and H ends at 24 + 4 + 2 =
    // 30.
    Fmask = curve == 1 ? 8 : 24;
    asked(col, 5);
    putch(Waarden[base] == 0 ? '?' : Waarden[base] == 1 ? 'J' : 'N');
    Tekst(60, 5, 15, "J / N ");
    Stroom(P_adr, Fmask, 6, 40);
    Lees_Toets();
    // Esc leaves before anything of this curve is stored; the callers then end the programming,
    // just as after the last step.
    if (Key == K_ESC) return;
    // Enter repeats a stored J. Other keys count as N, and so does Enter on a stored N or an unset
    // answer.
    bool yes = Key == 'j' || Key == 'J' || (Key == K_ENTER && Waarden[base] == 1);
    if (yes) {
      Waarden[base] = 1;
    } else {
      Fmask = static_cast<int16_t>(Fmask | 4);
      Waarden[base] = 2;
    }
    taken(col, 5);
    putch(yes ? 'J' : 'N');

    P_waarde = Waarden[base + 1];
    asked(col, 6);
    putch(P_waarde == 1 ? 'H' : P_waarde == 2 ? 'L' : '?');
    Tekst(60, 6, 15, "L / H ");
    Tekst(5, 15, 15, "Een hoge PBM-frequentie laat sommige motoren stiller en met minder");
    Tekst(5, 16, 15, "stroom lopen, maar is voor andere motoren juist slecht (M\x84rklin");
    Tekst(5, 17, 15, "hoogvermogenmotoren).");
    Tekst(5, 18, 15, "L = 125 Hz   /   H = 1800 Hz");
    Stroom(P_adr, Fmask, P_waarde, 40);
    Wis_Regels(5, 15, 18);
    Lees_Toets();
    // Enter takes over a stored H only when the settings file was read; whatever is not H becomes
    // L.
    bool high = Key == 'h' || Key == 'H' ||
                (Key == K_ENTER && Inst_Gelezen && Waarden[base + 1] == 1);
    if (high) {
      Fmask = static_cast<int16_t>(Fmask | 2);
      Waarden[base + 1] = 1;
    } else {
      Waarden[base + 1] = 2;
    }
    taken(col, 6);
    putch(high ? 'H' : 'L');
    textcolor(14);

    // Without a settings file the entry starts at 2 here and at 8 for the maximum speed.
    P_waarde = Inst_Gelezen ? loaded(base + 2) : 2;
    speed_hints("Zodra de loc met de gewenste vertreksnelheid rijdt geef ENTER.");
    RijWaarde(col, 7, "Vertreksnelheid", "", "", 0);
    Waarden[base + 2] = P_waarde;
    Bevestig(P_waarde);

    P_waarde = Inst_Gelezen ? loaded(base + 3) : 8;
    Tekst(10, 16, 15, "Zodra de loc met de gewenste max.snelheid rijdt geef ENTER.    ");
    RijWaarde(col, 8, "Maximumsnelheid", "", "", 0);
    Wis_Regels(10, 15, 19);
    Waarden[base + 3] = P_waarde;
    P_waarde = 1;
    Programmeer_MOT(P_adr, Fmask, 1, 40);
  }

  // The curve bits have to go, since in step 8 bit 1 means acceleration and bit 3 the shuttle. A
  // leftover 30 would start that step in the acceleration phase with the shuttle on.
  Fmask = 0;
  P_waarde = 0;
  asked(48, 10);
  putch('?');
  Tekst(20, 14, 15, "   F3 : pendelautomaat Actief");
  Tekst(20, 15, 15, "Enter : pendelautomaat Niet actief");
  Stroom(P_adr, 0, 0, 10);
  // Keys other than F3 leave the shuttle off. Bit 1 stays clear either way, as Rem_En_Optrek
  // needs.
  if (Lees_Toets() == K_F3) Fmask = static_cast<int16_t>(Fmask | 8);
  shuttle_status(Phase{});
  Rem_En_Optrek();
}

// Step 6; true when the programming is to be left.
bool address_and_outputs() {
  Kop(17, 3, " Locadres en functies instellen ");
  cputs("            ");
  Wis_Regels(3, 4, 8);
  Tekst(20, 4, 14, "Gewenst locadres invoeren       [1-80]");
  Tams_Vraag_Adres(48, 4, 10, nullptr);
  Nieuw_Adres = P_adr;
  Waarden[0] = P_adr;
  taken(47, 4);
  cprintf(" %d           ", P_adr);
  // Mask 1 is F0: switched on and off again, it confirms the address to the decoder.
  Programmeer_MOT(P_adr, 1, 0, 40);
  Programmeer_MOT(P_adr, 0, 0, 40);

  Kop(19, 5, " Functie-uitgang ");
  Tekst(48, 5, 1, "X4  X5  X6");
  if (Inst_Gelezen) {
    textcolor(15);
    for (int k = 0; k < 3; ++k) {
      int16_t col = static_cast<int16_t>(48 + 4 * k);
      gotoxy(col, 6);
      show_key(Waarden[X_SLEUTEL + 3 * k]);
      gotoxy(col, 7);
      show_direction(Waarden[X_RICHTING + 3 * k]);
      gotoxy(col, 8);
      cprintf("%d ", Getoond(Waarden[X_DIM + 3 * k]));
    }
  }

  for (int k = 0; k < 3; ++k) {
    int16_t col = static_cast<int16_t>(48 + 4 * k);
    int key_idx = X_SLEUTEL + 3 * k, dir_idx = X_RICHTING + 3 * k, dim_idx = X_DIM + 3 * k;
    for (;;) {
      // Cleared on each attempt, so that the key bit of the output before is not carried into this
      // question.
      Fmask = 0;
      Tekst(20, 6, 14, "Functietoets toewijzen aan");
      Tekst(20, 7, 14, "'function' toewijzen");
      Tekst(20, 8, 14, "Dimfunctie instellen");
      asked(col, 6);
      show_key(Waarden[key_idx]);
      clear_hints();
      Tekst(20, 10, 15, "Toets de functie F1, F2, F3 of F4");
      int16_t r = 11;
      if (Inst_Gelezen) Tekst(20, r++, 15, "Enter : neem (oude) waarde over");
      gotoxy(20, r);
      cprintf("  Esc : be%cindig programmeren", 137);
      Tekst(7, 14, 1, "De decoder heeft zeven schakelbare uitgangen. X7 t/m X10 volgen");
      Tekst(7, 15, 1, "de functietoetsen F1 t/m F4. De uitgangen X4, X5 en X6 kunnen vrij");
      Tekst(7, 16, 1, "aan een functietoets worden toegewezen, ook meer uitgangen aan");
      Tekst(7, 17, 1, "dezelfde toets. Uitgangen die aan F0/AUX zijn toegewezen kunnen");
      Tekst(7, 18, 1, "afhankelijk van de rijrichting schakelen.");
      Stroom(P_adr, 0, 0, 40);
      Lees_Toets();
      if (Key == K_ESC) return true;
      // Enter stands for the stored key. If that is unset it fails the check like a wrong key: the
      // error shows, the answer becomes 0 and the question returns with "? ".
      int16_t key = Key == K_ENTER ? Waarden[key_idx] : Key;
      if (valid_key(key)) {
        // F1 to F4 become bits 1 to 4, bit 0 being F0. F3 is -61, so 61 - 58 = 3 and the mask is
        // 8.
        Fmask = static_cast<int16_t>(1 << (-key - 58));
        Waarden[key_idx] = key;
        clear_error(10, 6);
        taken(col, 6);
        show_key(key);
        break;
      }
      Error_Tekst(10, 6);
      Waarden[key_idx] = 0;
    }
    Programmeer_MOT(P_adr, Fmask, 0, 40);

    clear_hints();
    Tekst(20, 10, 15, "    1 : achteruitrijden");
    Tekst(20, 11, 15, "    2 : vooruitrijden");
    Tekst(20, 12, 15, "    3 : richtingonafhankelijk");
    if (Inst_Gelezen) Tekst(20, 13, 15, "Enter : neem (oude) waarde over");
    // The loop ends on 1, 2, 3 or Enter with a valid stored answer; Esc counts as a wrong answer
    // at this question.
    for (;;) {
      asked(col, 7);
      show_direction(Waarden[dir_idx]);
      Stroom(P_adr, Fmask, 0, 40);
      Lees_Toets();
      int16_t d = Key == K_ENTER ? Waarden[dir_idx] : Key;
      if (valid_direction(d)) {
        Waarden[dir_idx] = d;
        break;
      }
      Error_Tekst(10, 7);
      Waarden[dir_idx] = 0;
    }
    clear_error(10, 7);
    P_waarde = static_cast<int16_t>(Waarden[dir_idx] - '0');
    Bevestig(P_waarde);
    taken(col, 7);
    show_direction(Waarden[dir_idx]);

    // A 0 in the record means that no dim value is known, and the entry starts at 7. A dim value
    // of 0 comes from the settings as 1, which loaded turns back into 0.
    P_waarde = Waarden[dim_idx] == 0 ? 7 : loaded(dim_idx);
    clear_hints();
    Tekst(20, 10, 15, "  + - : dimmen instellen [0-14]");
    Tekst(20, 11, 15, "Enter : bevestig waarde");
    if (Inst_Gelezen) cputs(" / neem (oude) waarde over");
    RijWaarde(col, 8, "Dimfunctie instellen", "", "", 0);
    Waarden[dim_idx] = P_waarde;
    Bevestig(P_waarde);
  }

  clear_hints();
  Tekst(20, 9, 14, "Rijeigenschappen instellen ");
  asked(48, 9);
  putch('?');
  Tekst(60, 9, 15, "J(a) / Esc ");
  gotoxy(20, 11);
  cprintf("Esc : programmeren be%cindigen", 137);
  Stroom(P_adr, Fmask, 0, 40);
  Lees_Toets();
  if (Key == K_ESC) return true;
  if (Key == 'j' || Key == 'J') {
    driving_characteristics();
    return true;
  }
  // Keys other than Esc and J lead back to the menu, with the outputs kept in Waarden.
  return false;
}

void address_query() {
  Tekst(28, 5, 4, "Decoderadres opvragen");
  gotoxy(20, 10);
  textcolor(15);
  cprintf("Be%cindigen opvragen, druk op een toets", 137);
  // Mask 2 is the bit of F1; the call after the key press clears it again before the menu returns.
  Stroom(P_adr, 2, 0, 40);
  Lees_Toets();
  Programmeer_MOT(P_adr, 0, 0, 40);
  Space(3, 10);
}

void reset() {
  Tekst(28, 6, 4, "Decoder-reset uitvoeren ");
  Programmeer_MOT(P_adr, 4, 0, 80);
  // The label is written again to put the cursor behind it, where the next text has to land.
  Tekst(28, 6, 4, "Decoder-reset uitvoeren ");
  textcolor(14);
  textbackground(4);
  cputs(" Oke ");
  textbackground(3);
  Programmeer_MOT(P_adr, 4, 0, 100);
}

void leave() {
  gotoxy(15, 18);
  textcolor(15);
  cprintf("        Programmeermode wordt be%cindigd!              ", 137);
  Programmeer_MOT(P_adr, Fmask, 0, 100);
  Tams_Verlaten(1);
}

}  // namespace

void LDW1_Programma() {
  Tams_Start(1);
  Tams_Waarschuwing(2, 20, 1);
  // Without a go-ahead at the warning the program ends before the programming mode is entered, so
  // leave() is not called.
  if (!Tams_Waarschuwing_Einde(14, 10, static_cast<int16_t>(W_bottom - 2))) return;

  Tams_Programmeermode(2, 20, "  Programmeer TAMS LD-G/W-1 decoder  ", 0,
                       "%c         Als de verlichting knippert staat         %c",
                       "%c         de decoder in de programmeermode.         %c");
  // The menu returns after the address query, an unknown key or an outputs step that gives false.
  // The reset and the driving characteristics end the programming.
  for (;;) {
    menu();
    Stroom(P_adr, 0, 0, 40);
    Wis_Regels(5, 10, 20);
    Lees_Toets();
    if (Key == K_ESC) break;
    if (Key == K_ENTER) {
      if (address_and_outputs()) break;
    } else if (Key == K_F1) {
      address_query();
    } else if (Key == K_F2) {
      reset();
      break;
    } else if (Key == K_F3) {
      driving_characteristics();
      break;
    }
  }
  leave();
}
