// The Tams programmers' common part (see tams.h). Called by ldw1 and ldw23; calls spxshared's
// exchange-file readers and writers, the DOS file layer for the settings files, the booster
// port, the S88 start, the message line and the driver (motprog).
#include "tools/testers/tams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "tools/common/shared/exchange.h"
#include "tools/common/shared/spxshared.h"
#include "tools/testers/motprog.h"
#include "tools/testers/txst.h"
#include "tracksignal/booster.h"
#include "tracksignal/program.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

int16_t Waarden[TAMS_WAARDEN];
int16_t Db_Adres = 78;
int16_t Nieuw_Adres = 0;
int16_t Xch_Gelezen = 0;
int16_t Inst_Gelezen = 0;
int16_t Conflict = 0;
char Basisnaam[9] = "";

namespace {

int16_t onleesbaar = 0;  // the settings file exists but could not be read

}  // namespace

int Tams_Aantal() { return Familie == 1 ? 22 : Familie == 2 ? 13 : 4; }

// Familie must be set before this is called. Eight characters, the four of the extension and the
// terminator fill the 13 exactly; base LOK12 in family 2 gives LOK12.TA2.
void Tams_Bestand(char* out) {
  std::snprintf(out, 13, "%.8s.TA%c", Basisnaam, static_cast<char>('0' + Familie % 10));
}

namespace {

// The values of a settings file's first line, read as "%d " n times: the first that is not a
// number (or does not fit 16 bits) ends them.
void read_values(const char* line, int n) {
  const char* p = line;
  for (int i = 0; i < n; ++i) {
    char* e = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise end the
    // reading. A line "12 3 x 5" yields 12 and 3, and the remaining values stay 0.
    errno = 0;
    long v = std::strtol(p, &e, 10);
    if (e == p || errno != 0 || v < INT16_MIN || v > INT16_MAX) return;
    Waarden[i] = static_cast<int16_t>(v);
    p = e;
  }
}

}  // namespace

void Tams_Lees() {
  std::memset(Waarden, 0, sizeof Waarden);
  Ldw_Tmp x;
  if (Read_LdwTmp(&x, nullptr, Ldw_File(Familie)) != 1 || x.address == 0) return;  // 0: refused
  Xch_Gelezen = 1;
  Db_Adres = x.address;
  delayC = x.delayC;
  std::memcpy(Basisnaam, x.base, sizeof Basisnaam);
  char name[13];
  Tams_Bestand(name);
  DosFile* f = dos_open_read(name);
  if (!f) {
    // A missing file is normal for a first programming and may be created later; one that exists
    // but does not open makes Tams_Schrijf refuse, so its contents are not replaced.
    onleesbaar = dos_missing() ? 0 : 1;
    return;
  }
  char line[80] = "";
  if (dos_read_line(f, line, sizeof line)) read_values(line, Tams_Aantal());
  dos_close(f);
  // Opening the file is enough to count as read. With an empty line the values stay 0, so later
  // uses of the stored address also test Waarden[0] for 0.
  Inst_Gelezen = 1;
}

void Tams_Start(int16_t familie) {
  // Must come before Tams_Lees, which picks the exchange file, the extension and the number of
  // values by Familie.
  Familie = familie;
  window(1, 1, 80, 25);
  textattr(0x07);
  clrscr();
  Kies_Booster();
  Tams_Lees();
  gotoxy(1, 25);
  clreol();
}

int16_t Tams_Schrijf() {
  if (onleesbaar) return -1;
  char name[13];
  Tams_Bestand(name);
  DosFile* f = dos_create(name);
  if (!f) return -1;
  for (int i = 0; i < Tams_Aantal(); ++i) {
    int16_t v = Waarden[i];
    // Only the written copy changes, not Waarden: family 3 with 5 0 0 12 writes 5 1 1 12.
    if (v == 0 && !(Familie == 1 && i == 0)) v = 1;
    dos_fprintf(f, "%d ", v);
  }
  return dos_commit(f) == 0 ? 0 : -1;
}

void Tams_Waarschuwing(int16_t top, int16_t rows, int16_t ovaal) {
  MenuWindow(top, rows, 76, 14, 4, "  W A A R S C H U W I N G  ");
  Tekst(5, 3, 14, "Pas op bij het programmeren van TAMS decoders! Haal alle online te ");
  Tekst(5, 4, 14, "programmeren TAMS decoders van de baan, want anders worden deze");
  Tekst(5, 5, 14, "decoders ook geprogrammeerd.");
  if (ovaal) {
    Tekst(5, 7, 14, "Programmeer de decoder bij voorkeur op een apart ovaal: de loc moet");
    Tekst(5, 8, 14, "tijdens het programmeren vrij kunnen rijden.");
  }
}

int16_t Tams_Waarschuwing_Einde(int16_t prev_row, int16_t enter_row, int16_t booster_row) {
  if (Inst_Gelezen) {
    char name[13];
    Tams_Bestand(name);
    gotoxy(5, prev_row);
    cputs("Deze decoder is al eerder met Spoorvex geprogrammeerd.");
    gotoxy(5, prev_row + 1);
    cprintf("De waarden uit het bestand '%s' worden getoond en kunnen", name);
    gotoxy(5, prev_row + 2);
    cputs("met alleen Enter opnieuw worden gebruikt; met een andere toets");
    gotoxy(5, prev_row + 3);
    cputs("of + en - wordt een nieuwe waarde ingesteld.");
  }
  textcolor(15);
  gotoxy(16, enter_row);
  cputs("  Druk op Enter om programmeren te starten  ");
  gotoxy(5, booster_row);
  cprintf("Booster op COM%d", com_B);
  // The port is opened before the key is read, so it is open for either return value.
  Open_Booster();
  return Lees_Toets() == K_ENTER ? 1 : 0;
}

namespace {

// Text that ends in the column before the right frame, on window row y.
void right_aligned(int16_t y, const char* text) {
  gotoxy(Br - 1 - static_cast<int>(std::strlen(text)), y);
  cputs(text);
}

void conflict_box() {
  int top = W_bottom - 5;
  textcolor(14);
  textbackground(4);
  gotoxy(11, top);
  cprintf(" %c", 218);
  for (int i = 0; i < 55; ++i) putch(196);
  cprintf("%c ", 191);
  gotoxy(11, top + 1);
  cprintf(" %c   Het laatst geprogrammeerde adres voor deze decoder  %c ", 179, 179);
  gotoxy(11, top + 2);
  // The two-column fields keep the right edge in line for addresses up to 99; a three-digit one
  // shifts it.
  cprintf(" %c   is %2d, maar het adres in 'spoorvex.dbf' is %2d!      %c ", 179, Waarden[0],
          Db_Adres, 179);
  gotoxy(11, top + 3);
  cprintf(" %c", 192);
  for (int i = 0; i < 55; ++i) putch(196);
  cprintf("%c ", 217);
  // Written after the frame because it overwrites part of the top edge.
  textcolor(14 + BLINK);
  gotoxy(22, top);
  cputs(" Er is een mogelijk adressen conflict. ");
  textcolor(14);
  textbackground(3);
}

}  // namespace

void Tams_Programmeermode(int16_t top, int16_t rows, const char* titel, int16_t prg,
                          const char* box1, const char* box2) {
  MenuWindow(top, rows, 76, 14, 3, titel);
  textcolor(4);
  gotoxy(20, 4);
  cputs("Spoorvex S88LPT-calibratieproces.");
  gotoxy(20, 5);
  cputs("Dit kan even duren, raak geen toetsen aan!");
  window(1, 1, 80, 25);
  // The measured value replaces the delayC taken from the exchange file, and must be there before
  // the entry burst. The calibration runs with the whole screen as window, so the programming
  // window is restored before Kop.
  delayC = S88_Init(0);
  window(W_left, W_top, W_right, W_bottom);

  Kop(17, 3, " Programmeermode starten ");
  static const char* const kStappen[] = {
      "Reset op de 'Centrale'              ", "Adres 78 wordt ingesteld                    ",
      "Railsspanning is uitgeschakeld      ", "Richtingomkeerschakelaar ingedrukt  ",
      "'GO' baanspanning wordt ingeschakeld"};
  for (int i = 0; i < 5; ++i) {
    gotoxy(20, 4 + i);
    cputs(kStappen[i]);
  }
  // The track must be live before the burst below, or the decoder would not receive it.
  if (prg) {
    PRG_on();
    Insert(" Programmeerspoor actief tbv programmeren ");
  } else {
    B_online();
    Insert(" De gehele spoorbaan actief tbv programmeren ");
  }
  P_adr = 78;
  P_waarde = 1;
  sound(1000);
  // Relies on MotProt still being 0, which this function does not set: the old format sends 49
  // times, whereas the new one would send only 50 / 4 + 1 = 13.
  Programmeer_MOT(78, 0, 1, 50);
  nosound();

  Wis_Regels(3, 4, 11);
  gotoxy(12, 11);
  putch(218);
  for (int i = 0; i < 51; ++i) putch(196);
  putch(191);
  gotoxy(12, 12);
  // box1 and box2 are format strings that receive the edge character twice. Each needs a %c at
  // both edges, 51 columns between them to match the frame, and %% for a literal percent sign.
  cprintf(box1, 179, 179);
  gotoxy(12, 13);
  cprintf(box2, 179, 179);
  gotoxy(12, 14);
  putch(192);
  for (int i = 0; i < 51; ++i) putch(196);
  putch(217);

  MotProt = 1;
  // A 1 left here would make a following RijWaarde stream direction changes.
  P_waarde = 0;
  Programmeer_MOT(78, 0, 0, 40);
  Insert(" TAMS-decoder in programmeermode ");

  if (Xch_Gelezen) {
    char text[40];
    textcolor(1);
    std::snprintf(text, sizeof text, "spoorvex.dbf : adr=%d", Db_Adres);
    right_aligned(2, text);
    char name[13];
    Tams_Bestand(name);
    std::snprintf(text, sizeof text, "'%s'", name);
    right_aligned(3, text);
    textcolor(14);
  }
  // A stored 12 against 24 in the database draws the box; a stored 0 means no address and does not
  // count as a conflict.
  if (Inst_Gelezen && Waarden[0] != 0 && Waarden[0] != Db_Adres) {
    conflict_box();
    Conflict = 1;
  }
}

void Tams_Adres_Tekst(char* buf) {
  buf[0] = '\0';
  if (!Xch_Gelezen) return;
  // In a conflict the stored address is offered: stored 12 and database 24 give 12.
  std::snprintf(buf, 12, "%d", Inst_Gelezen && Waarden[0] != 0 ? Waarden[0] : Db_Adres);
}

// There is no way out without a valid address. Only P_adr is set; Nieuw_Adres, which decides on
// the change record in Tams_Einde, is left to the caller.
void Tams_Vraag_Adres(int16_t x, int16_t y, int16_t ex, void (*after_edit)()) {
  char text[12];
  Tams_Adres_Tekst(text);
  for (;;) {
    int32_t a = Lees_Getal(Edit_String(x, y, text, 10));
    if (after_edit) after_edit();
    textbackground(3);
    gotoxy(ex, y);
    cputs("       ");
    // Tested in 32 bits before narrowing, as 65537 would otherwise become 1.
    if (a >= 1 && a <= 80) {
      P_adr = static_cast<int16_t>(a);
      return;
    }
    Error_Tekst(ex, y);
    // Drops one leading blank before the text is offered again. The length counted before the move
    // covers the terminator too, so " 90" becomes "90".
    if (text[0] == ' ') std::memmove(text, text + 1, std::strlen(text));
  }
}

namespace {

void message(const char* text) {
  textcolor(1);
  textbackground(3);
  gotoxy(25, W_bottom - 1);
  cputs(text);
}

}  // namespace

void Tams_Einde() {
  // Without the exchange file there is neither a base name nor a database address, so nothing is
  // saved. A failed settings file does not hold back the change record.
  if (Xch_Gelezen) {
    char name[13], text[60];
    Tams_Bestand(name);
    if (Tams_Schrijf() != 0) {
      std::snprintf(text, sizeof text, " Kan '%s' niet aanmaken ", name);
      message(text);
      delay(1500);
    }
    if (Nieuw_Adres != 0 && Nieuw_Adres != Db_Adres) {
      Chd_Line l{};
      l.op = '+';
      // The record is found by its old address: going from 24 to 30 writes key 24 with address 30.
      // The zeroed has_second leaves a second decoder as it is.
      l.key = Db_Adres;
      std::memcpy(l.type, "MN", 3);
      l.address = Nieuw_Adres;
      if (Write_ChdLocs(&l, 1) == 0) {
        std::snprintf(text, sizeof text, "Save nieuw adres %d in Spoorvex ", Nieuw_Adres);
      } else {
        std::snprintf(text, sizeof text, " Kan 'chd-locs.tmp' niet aanmaken ");
      }
      message(text);
      delay(1500);
    }
  }
  Toetsen_Weg();
}

void Tams_Verlaten(int16_t restore) {
  // The booster goes off first, so the track is not powered during the file writing and the waits
  // of up to 3 s.
  B_offline();
  // Needed before Tams_Einde, whose messages use W_bottom as a screen row; gotoxy counts from the
  // window's top.
  window(1, 1, 80, 25);
  if (restore) Insert("");
  Tams_Einde();
}
