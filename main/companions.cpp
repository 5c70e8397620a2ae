// Companion programs: DOS_command, the start screen, the companion keys with the exchange
// files they write, and the clean-up of the exchange files.
//
// The programs are the build's (pc/runner.h): a program "exists" when the runner finds it,
// not when a file of that name is in the working directory. The booster is switched off
// before and after every program run, and the booster port gets the main program's frame
// back, whatever the program left; so the track is never left powered without a signal while
// the main program waits.
//
// Called by spx80g (start screen, clean-up) and keyboard (idle start screen, companion keys).
// Uses the runner, the exchange-file writers (spxshared), the merges (merge.h), the message
// line (Insert), the serving wait (H_Wacht), the screen redraw (RestoreScreen), the window
// helpers and the host port's close (Cleanup_Interr).
#include "main/companions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "main/config.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/interr.h"
#include "main/keyboard.h"
#include "main/loc.h"
#include "main/merge.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/runner.h"
#include "pc/shutdown.h"
#include "tools/common/shared/exchange.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"

namespace {

void booster_off() {
  if (BoosterPort != 0) B_offline();
}

// After a program: the booster off and the frame the main program opens the port with.
void booster_back() {
  if (BoosterPort == 0) return;
  B_offline();
  baud_Booster_COM("N ");
}

// The version line under the start screen's output, centred on column 40.
void version_line() {
  char line[64];
  std::snprintf(line, sizeof line, "versie %-17.17sdd:%s", Version, Datum);
  window(1, 1, 80, 25);
  textbackground(1);
  textcolor(3);
  gotoxy(static_cast<int>(40 - std::strlen(line) / 2), SPXSPEC + 7);
  cputs(line);
  textbackground(0);
}

void full_redraw() { RestoreScreen(0, 1, 1, 25); }

void clear_line25() {
  window(1, 1, 80, 25);
  textbackground(0);
  gotoxy(1, 25);
  clreol();
}

// The program of a key runs: line 25 cleared first, as every companion key does.
int16_t run(const char* exe) {
  clear_line25();
  return DOS_command(exe);
}

bool exists(const char* exe) { return dos_program_exists(exe) != 0; }

void delete_if_present(const char* name) {
  if (Test_File(name)) {
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "del %s", name);
    DOS_command(cmd);
  }
}

// An exchange file the program would read: false (shown) when it could not be written, so
// that no program runs on an old one.
bool written(int16_t rc, const char* file) {
  if (rc == 0) return true;
  std::snprintf(txttmp, sizeof txttmp, " %s niet geschreven: %.60s ", file, dos_error());
  ERROR(txttmp);
  return false;
}

int16_t delay_count() { return static_cast<int16_t>(delayC < 0 ? 0 : delayC > 32767 ? 32767 : delayC); }

// ---- the exchange files the main program writes ----

// prog.tmp for the selected locomotive; with_loc 0 leaves line 2 empty.
bool write_prog(bool with_loc) {
  Prog_Tmp p{};
  std::snprintf(p.dbf, sizeof p.dbf, "%s", file_write);
  L_Nummer(Actloc);
  if (with_loc && loc.index != 0) {
    p.has_loc = 1;
    std::snprintf(p.type, sizeof p.type, "%-3.3s", loc.type);
    p.address = static_cast<int16_t>(std::abs(loc.address));
    std::snprintf(p.name, sizeof p.name, "%-18.18s", loc.name);
  }
  return written(Write_ProgTmp(p), "prog.tmp");
}

// locs.tmp: every locomotive but the companion records, in record order.
bool write_locs() {
  static Locs_Line lines[XCH_LOCS];
  int n = 0;
  for (int16_t i = 1; i <= loc_Max && n < XCH_LOCS; ++i) {
    const Loc_Record& r = LOC[i];
    if (r.address < 1) continue;
    Locs_Line& l = lines[n++];
    l = Locs_Line{};
    l.record = i;
    std::snprintf(l.type, sizeof l.type, "%-3.3s", r.type);
    l.address = r.address;
    l.second_address = r.second_address;
    std::snprintf(l.name, sizeof l.name, "%-18.18s", r.name);
    std::snprintf(l.second_type, sizeof l.second_type, "%-3.3s", r.second_type);
  }
  Locs_Head h{};
  std::snprintf(h.dbf, sizeof h.dbf, "%s", file_write);
  h.motorola = Prot != 0 ? 1 : 0;
  h.delayC = delay_count();
  return written(Write_LocsTmp(h, lines, n), "locs.tmp");
}

// wissels.tmp: every turnout but a two-light signal output without panel cell; the test
// station's variant also carries the switching time, the accessory pause and the signal form.
bool write_wissels(bool test) {
  static Wissels_Line lines[XCH_WISSELS];
  int n = 0;
  for (int16_t i = 1; i <= wis_Max && n < XCH_WISSELS; ++i) {
    const Wis_Record& w = WIS[i];
    if (w.kind == 1 && w.cell == 0) continue;
    Wissels_Line& l = lines[n++];
    std::snprintf(l.type, sizeof l.type, "%-3.3s", w.type);
    l.address = w.address;
    l.kind = w.kind;
    l.contact = w.contact;
  }
  Wissels_Head h{};
  std::snprintf(h.dbf, sizeof h.dbf, "%s", file_write);
  h.motorola = Prot != 0 ? 1 : 0;
  h.test = test ? 1 : 0;
  h.WisB = Wissel_delay;
  h.Kort = Marklin_Short;
  h.sfd_off = SFD == 0 ? 1 : 0;
  return written(Write_WisselsTmp(h, lines, n), "wissels.tmp");
}

bool write_hand() {
  Hand_Line lines[XCH_HANDS];
  int n = 0;
  for (int16_t k = 1; k < HAND_SIZE; ++k) {
    const Hand_Record& h = HAND[k];
    if (h.type == 0) continue;
    lines[n++] = Hand_Line{k, h.type, h.address, h.contact, h.max, h.min, h.joystick};
  }
  Hand_Head head{delay_count(), S88_aantal_1, S88_aantal_2, S88_aantal_sec};
  return written(Write_HandTmp(head, lines, n), "hand.tmp");
}

// S88s88s.tmp: the 'A' and 'W' specials (the turnout of a 'W' special is created when
// missing), then every turnout with its contact. An 'A' special's contact carries the '-' of
// a diverging target, as its database line does; a 'W' special's the inversion of its turnout.
bool write_s88s() {
  static S88s_Special specials[XCH_SPECIALS];
  static S88s_Turnout turnouts[XCH_S88S_TURNOUTS];
  int ns = 0, nt = 0;
  for (int16_t k = 0; k < S88EvtScan; ++k) {
    const S88Reg_Record r = S88REG[k];
    if (r.type != 'A' && r.type != 'W') continue;
    S88s_Special& s = specials[ns++];
    s = S88s_Special{};
    s.index = k;
    s.type = r.type;
    s.turnout = r.target;
    if (r.type == 'A') {
      s.contact = static_cast<int16_t>(r.target < 0 ? -r.contact : r.contact);
    } else {
      int16_t j = Zoek_Wissel(r.target, 1, 1);
      bool inverted = j > 0 && WIS[j].contact < 0;
      s.contact = static_cast<int16_t>(inverted ? -r.contact : r.contact);
      if (j > 0) std::snprintf(s.wtype, sizeof s.wtype, "%-3.3s", WIS[j].type);
    }
  }
  for (int16_t i = 1; i <= wis_Max && nt < XCH_S88S_TURNOUTS; ++i) {
    S88s_Turnout& t = turnouts[nt++];
    std::snprintf(t.type, sizeof t.type, "%-3.3s", WIS[i].type);
    t.address = WIS[i].address;
    t.contact = WIS[i].contact;
  }
  return written(Write_S88sTmp(specials, ns, turnouts, nt), "S88s88s.tmp");
}

// ---- keys ----

// The ini editor changed the configuration: the program must be started again.
[[noreturn]] void configuration_exit() {
  booster_off();
  Cleanup_Interr();
  MenuWindow(19, 2, 60, 14, 4, " SPX-INIT.EXE ");
  window(1, 1, 80, 25);
  gotoxy(19, 20);
  cputs("Mogelijk zijn er in SPOORVEX.INI parameters");
  gotoxy(15, 21);
  cputs("veranderd, Spoorvex dient opnieuw te worden gestart.");
  textcolor(15);
  textbackground(0);
  gotoxy(1, 25);
  clreol();
  gotoxy(1, 24);
  End_Kind = END_DONE;
  pc::leave(1);
}

// The mfx programmer for the selected locomotive.
void run_mfx(const Loc_Record& sel) {
  Mfx_Tmp m{static_cast<int16_t>(std::abs(sel.address)),
            static_cast<int16_t>(std::abs(sel.second_address)), delay_count()};
  if (written(Write_MfxTmp(m), "SPX-MFX.tmp")) run("SPX-MFX.exe");
}

// A Tams programmer of family 1..3 for the selected locomotive.
void run_ldw(const Loc_Record& sel, int family) {
  static const char* const kPrograms[] = {"", "SPX-LDW1.exe", "SPX-LDW2.exe", "SPX-LDW3.exe"};
  Ldw_Tmp t{};
  std::snprintf(t.type, sizeof t.type, "%-3.3s", sel.type);
  t.address = static_cast<int16_t>(std::abs(sel.address));
  t.delayC = delay_count();
  Ldw_Base_Name(sel.name, t.base);
  if (written(Write_LdwTmp(t, Ldw_File(family)), Ldw_File(family))) run(kPrograms[family]);
}

// Keys p and u on a Motorola locomotive: the decoder family is asked first.
int16_t motorola_programming_menu() {
  MenuWindow(10, 7, 50, 14, 4, "  Programmeren Motorola decoders  ");
  textcolor(15);
  gotoxy(15, 3);
  cprintf("X : M%crklin MFX decoders", 132);
  gotoxy(15, 4);
  cputs("1 : Tams LD-G/W-1 ");
  gotoxy(15, 5);
  cputs("2 : Tams LD-G/W-2 ");
  gotoxy(15, 6);
  cputs("3 : Tams LD-G/W-3 ");
  gotoxy(19, 7);
  cputs("Geef het decodertype ");
  int c = Aftellen();
  if (c == 0 && kbhit()) getch();  // an extended key is consumed whole
  window(1, 1, 80, 25);
  return static_cast<int16_t>(c);
}

// Keys p and u: programming the selected locomotive's decoder, by its type. Returns 0 when
// no programmer for it is installed (the key does nothing).
int16_t programming_key(int16_t key) {
  L_Nummer(Actloc);
  const Loc_Record sel = loc;
  bool motorola = sel.type[0] == 'M';
  if (!motorola && !exists("SPX-PROG.EXE") && !exists("SPX-UITL.EXE")) return 0;
  delete_if_present("newprog.tmp");
  delete_if_present("chd-locs.tmp");
  if (motorola && sel.type[1] == 'X' && sel.address >= 1 && exists("SPX-MFX.EXE")) {
    run_mfx(sel);
  } else if (motorola) {
    static const char* const kLdw[] = {"", "SPX-LDW1.EXE", "SPX-LDW2.EXE", "SPX-LDW3.EXE"};
    int16_t c = motorola_programming_menu();
    if (c == 'x' || c == 'X') run_mfx(sel);
    else if (c >= '1' && c <= '3' && exists(kLdw[c - '0'])) run_ldw(sel, c - '0');
  } else if (write_prog(true)) {
    if (key == 'p' && exists("SPX-PROG.EXE")) run("SPX-PROG.exe");
    if (key == 'u' && exists("SPX-UITL.EXE")) run("SPX-UITL.exe");
  }
  Change_Locs();
  Key = 0;
  SPEC = 0;
  full_redraw();
  return 1;
}

// Key l: the locomotive editor, then the programming it asked for, its change list and the
// old CV file it named.
int16_t locomotive_editor_key() {
  if (!exists("spx-locs.exe")) return 0;
  delete_if_present("chd-locs.tmp");
  delete_if_present("newprog.tmp");
  delete_if_present("CHD-naam.tmp");
  if (!write_locs()) return 0;
  run("spx-locs.exe");
  if (Test_File("newprog.tmp")) {
    delete_if_present("prog.tmp");
    run("spx-prog.exe");
    if (!DEBUG) delete_if_present("newprog.tmp");
  }
  Change_Locs();
  char cv[XCH_NAME];
  int16_t r = Read_ChdNaam(cv, file_read, Merge_Refused);
  if (r == 1) {
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "del %s", cv);
    DOS_command(cmd);
  }
  if (r >= 0) delete_if_present("CHD-naam.tmp");
  return 1;
}

}  // namespace

int16_t DOS_command(const char* cmd) {
  if (strncasecmp(cmd, "del", 3) == 0) {
    if (dos_system(cmd) < 0) {
      std::snprintf(txttmp, sizeof txttmp, "%s : %s", cmd, dos_strerror(dos_errno));
      Insert(txttmp);
    }
    return 1;
  }
  if (!dos_program_exists(cmd)) return 0;
  booster_off();
  int rc = dos_system(cmd);
  booster_back();
  if (rc < 0) {
    const char* why = "";
    switch (dos_errno) {
      case DOS_ENOENT: why = " : No such file or directory"; break;
      case DOS_ENOMEM: why = " : Not enough memory"; break;
      case DOS_E2BIG: why = " : Arg list too long"; break;
      case DOS_ENOEXEC: why = " : Exec format error"; break;
      default: break;
    }
    std::snprintf(txttmp, sizeof txttmp, "%s%s", cmd, why);
    Insert(txttmp);
    sound(100);
    H_Wacht(50);
    nosound();
    H_Wacht(1000);
    Insert("");
    StopTijd = Nu();
    return 0;
  }
  if (strncasecmp(cmd, "spx-spec", 8) == 0) version_line();
  return 1;
}

void Run_StartScreen() {
  if (DOS_command("SPX-SPEC.exe")) {
    SPEC = 1;
    DisplayScroll = 0;
  } else {
    SPEC = 0;
  }
}

namespace {

// A program whose file is missing makes its key do nothing, except where the key's follow-up
// runs anyway (o, s, t).
int16_t companion_key(int16_t key) {
  switch (key) {
    case 'a':
      if (!exists("SPX-ACK.exe") || !write_prog(true)) return 0;
      if (run("SPX-ACK.exe")) {
        SPEC = 0;
        full_redraw();
      }
      return 0;
    case 'c':
      L_Nummer(Actloc);
      if (loc.type[0] != 'N' || !exists("SPX-CVs.exe") || !write_prog(true)) return 0;
      run("SPX-CVs.exe");
      SPEC = 0;
      full_redraw();
      return 0;
    case '?':
    case 'e':
      // a start failure has its message and tone first, then the same follow-up
      if (!exists("SPX-HELP.exe")) return 0;
      run("SPX-HELP.exe");
      SPEC = 0;
      full_redraw();
      StopTijd = Nu() - SpecRefresh;
      return 1;
    case 'h':
      if (!exists("SPX-HAND.exe")) return 0;
      delete_if_present("newhand.tmp");
      if (!write_hand() || !write_locs()) return 0;
      run("SPX-HAND.exe");
      SPEC = 0;
      full_redraw();
      if (Test_File("newhand.tmp")) Merge_NewHand();
      return 0;
    case 'i':
      if (!exists("SPX-INIT.exe")) return 0;
      delete_if_present("spx-init.tmp");
      run("SPX-INIT.exe");
      full_redraw();
      Insert("");
      if (Test_File("spx-init.tmp")) configuration_exit();
      return 0;
    case 'l':
      return locomotive_editor_key();
    case 'o': {
      // the change list is merged after the run also when the program is missing
      delete_if_present("chd-locs.tmp");
      L_Nummer(Actloc);
      if (exists("SPX-POM.exe") && write_prog(loc.type[0] == 'N')) run("SPX-POM.exe");
      full_redraw();
      Change_Locs();
      return 1;
    }
    case 'p':
    case 'u':
      return programming_key(key);
    case 's':
      if (exists("SPX-s88s.exe")) {
        full_redraw();
        Init_Wissels();
        delete_if_present("news88s.tmp");
        if (write_s88s()) run("SPX-s88s.exe");
        if (Test_File("news88s.tmp")) Merge_NewS88s();
        else full_redraw();
      }
      Insert("");
      return 0;
    case 't':
      if (exists("SPX-TEST.exe")) {
        Init_Wissels();
        if (write_locs() && write_wissels(true)) run("SPX-TEST.exe");
      }
      SPEC = 0;
      full_redraw();
      return 0;
    case 'w':
      if (!exists("spx-wiss.exe")) return 0;
      Init_Wissels();
      delete_if_present("newwis.tmp");
      if (write_wissels(false)) run("spx-wiss.exe");
      if (Test_File("newwis.tmp")) Merge_NewWis();
      SPEC = 0;
      full_redraw();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// A line of a result file that was not merged is shown once the key has drawn its last.
int16_t Companion_Key(int16_t key) {
  int16_t own = companion_key(key);
  Merge_Show_Refused();
  return own;
}

void Delete_Exchange_Files() {
  static const char* const kFiles[] = {
      "newwis.tmp",   "wissels.tmp",  "newprog.tmp",  "locs.tmp",     "newhand.tmp",
      "hand.tmp",     "chd-locs.tmp", "prog.tmp",     "s88s88s.tmp",  "news88s.tmp",
      "spx-mfx.tmp",  "spx-ldw1.tmp", "spx-ldw2.tmp", "spx-ldw3.tmp", "chd-naam.tmp",
  };
  for (const char* f : kFiles) delete_if_present(f);
}
