// Companion programs: DOS_command, the start screen, the companion keys and the clean-up of the
// exchange files.
//
// The programs are the build's (pc/runner.h): a program "exists" when the runner finds it,
// not when a file of that name is in the working directory. The booster is switched off
// before and after every program run, so the track is never left powered without a signal
// while the main program waits.
//
// Called by spx80g (start screen, clean-up) and keyboard (idle start screen, companion keys).
// Uses the runner, the message line (Insert), the serving wait (H_Wacht), the screen redraw
// (RestoreScreen), the window helpers and the host port's close (Cleanup_Interr).
#include "main/companions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "main/config.h"
#include "main/helpers.h"
#include "main/interr.h"
#include "main/keyboard.h"
#include "main/loc.h"
#include "main/refresh.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/runner.h"
#include "pc/shutdown.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"

namespace {

void booster_off() {
  if (BoosterPort != 0) B_offline();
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

void delete_if_present(const char* name) {
  if (Test_File(name)) {
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "del %s", name);
    DOS_command(cmd);
  }
}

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
  booster_off();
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

// With no change list to merge (the list was deleted before the program could have written a
// new one), the locomotive merge only redraws and has the start screen run at the next idle
// pass.
void no_change_list() {
  InitSpec = 0;
  SPEC = 0;
  full_redraw();
  StopTijd = Nu() - SpecRefresh;
}

// Keys p and u on a Motorola locomotive: the decoder family is asked first.
void motorola_programming_menu() {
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
  // every program of the menu needs its exchange file, which this build does not write, so
  // no answer runs a program here
}

}  // namespace

// Only the keys whose programs need no exchange file of their own run them here: the help
// program and the configuration editor. The other keys find their programs missing in this
// build and take the path that a missing program gives.
int16_t Companion_Key(int16_t key) {
  switch (key) {
    case '?':
    case 'e':
      if (dos_program_exists("SPX-HELP.exe") && run("SPX-HELP.exe")) {
        SPEC = 0;
        full_redraw();
        StopTijd = Nu() - SpecRefresh;
        return 1;
      }
      return 0;
    case 'i':
      if (!dos_program_exists("SPX-INIT.exe")) return 0;
      delete_if_present("spx-init.tmp");
      run("SPX-INIT.exe");
      full_redraw();
      Insert("");
      if (Test_File("spx-init.tmp")) configuration_exit();
      return 0;
    case 'o':
      // the change list is merged after the run also when the program is missing
      delete_if_present("chd-locs.tmp");
      full_redraw();
      no_change_list();
      return 1;
    case 'p':
    case 'u':
      L_Nummer(Actloc);
      // an mfx locomotive goes straight to its programmer only when that is installed
      if (loc.type[0] == 'M' &&
          !(loc.type[1] == 'X' && loc.address >= 1 && dos_program_exists("SPX-MFX.EXE"))) {
        delete_if_present("newprog.tmp");
        delete_if_present("chd-locs.tmp");
        motorola_programming_menu();
        no_change_list();
        Key = 0;
        return 1;
      }
      return 0;
    case 's':
      Insert("");
      return 0;
    case 't':
      SPEC = 0;
      full_redraw();
      return 0;
    default:  // a c h l w: their programs are not part of this build
      return 0;
  }
}

void Delete_Exchange_Files() {
  static const char* const kFiles[] = {
      "newwis.tmp",   "wissels.tmp",  "newprog.tmp",  "locs.tmp",     "newhand.tmp",
      "hand.tmp",     "chd-locs.tmp", "prog.tmp",     "s88s88s.tmp",  "news88s.tmp",
      "spx-mfx.tmp",  "spx-ldw1.tmp", "spx-ldw2.tmp", "spx-ldw3.tmp", "chd-naam.tmp",
  };
  for (const char* f : kFiles) delete_if_present(f);
}
