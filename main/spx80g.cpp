// Start-up, main loop and shutdown (SPX80G). Owns the control-flow state declared in spx80g.h
// and EXIT.
//
// Spoorvex_Main brings up configuration, database, ports, start screen and S88 calibration in
// that order, then runs the single polling loop (host poll, coil switch-off, S88 specials,
// hand controllers, keyboard, one refresh step) until the quit question is answered with
// Enter or a P50X host ends the program, and shuts down. The shutdown is declared to the
// platform (pc/shutdown.h), so every way out runs it: the quit, a host's end, a fatal error,
// a script's stop, the end of input and a signal all leave the booster off, the host port
// restored and the database saved as switching the track off saves it. Calls nearly every
// module of the main program.
#include "main/spx80g.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/companions.h"
#include "main/config.h"
#include "main/database.h"
#include "main/hand.h"
#include "main/helpers.h"
#include "main/inifile.h"
#include "main/interr.h"
#include "main/keyboard.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/p50.h"
#include "main/p50x.h"
#include "main/refresh.h"
#include "main/s88reg.h"
#include "main/screen.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/shutdown.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

char txttmp[256];
char Version[20] = "8.0.g";
int16_t Program_Form = FORM_MAIN;
char VersieRegel[40];
char Opstart[256];
char file_read[20];
char file_write[20];

int16_t InitKopl = 0;
int16_t InitSpec = 0;
int16_t SPEC = 0;
int16_t DisplayScroll = 1;
int16_t Key = 0;
int16_t Kopl = 0;
int16_t Specs_Changed = 0;
int16_t br_Detected = 0;
double Evt_time = 0;
double XEvt_time = 0;
int32_t Sstart = 0;
int32_t Send = 0;
int16_t Onthloc = 0;
int16_t SPXSPEC = 14;
int16_t Spoorvex_End = 0;
int16_t End_Kind = END_QUIT;
int16_t Fatal_Shown = 0;  // the fatal message stands at its own place: no message line

namespace {

constexpr uint16_t MCR = 4;  // modem control, offset from the booster port's base

void booster_off() {
  if (BoosterPort != 0) B_offline();
}

void at(int x, int y, int fg, int bg, const char* text) {
  textcolor(fg);
  textbackground(bg);
  gotoxy(x, y);
  cputs(text);
}

// ---- start-up ----

// The example locomotive of an empty database, as record loc_Max + 1.
void example_locomotive() {
  int16_t n = static_cast<int16_t>(loc_Max + 1);
  Loc_Record& r = LOC[n];
  std::memset(&r, 0, sizeof r);
  r.index = n;
  const char* name = Prot ? "Motorola Oud      " : "DCC baseline      ";
  std::memcpy(r.name, name, 18);
  std::memcpy(r.type, Prot ? "MO " : "NB ", 4);
  std::memcpy(r.second_type, "   ", 4);
  r.address = static_cast<int16_t>(Prot ? 1 : 3);
  r.active = 1;
  r.dir = 1;
  r.dir_wanted = 1;
  r.host_speed = 1;
  r.send_group[0] = 1;
  loc_Max = n;
  Actloc = n;
}

void example_turnouts() {
  for (int16_t a = 1; a <= 4; ++a) {
    int16_t r = Zoek_Wissel(a, 0, 1);
    if (r == 0) continue;
    WIS[r].kind = 0;
    WIS[r].position = 0;
    WIS[r].contact = 0;
    std::memcpy(WIS[r].type, Prot ? "MA " : "NA ", 4);
    WIS[r].cell = 0;
    WIS[r].active = 0;
  }
}

// The start-screen program could not be started: why it may be. The program's name goes on
// the fourth line, after the shortest reason.
void start_screen_failed() {
  at(5, SPXSPEC, 15, 0, "calibreren op");
  static const char* const kReasons[6] = {
      "   Het opstartscherm (spx-spec.exe) kan niet worden gestart, redenen:        ",
      "   - het programmabestand ontbreekt: haal de programma's opnieuw op en zet ze",
      "     bij elkaar in de programmadirectory,",
      "   - te weinig geheugen,",
      "   - de command interpreter is niet beschikbaar: zet het PATH naar de command",
      "     interpreter in het opstartbestand (autoexec.bat).",
  };
  for (int i = 0; i < 6; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%-78.78s", kReasons[i]);
    at(1, 19 + i, 14, 0, line);
  }
  at(30, 22, 15, 0, "S P X - S P E C");
}

void run_start_screen() {
  Run_StartScreen();
  if (!SPEC) start_screen_failed();
}

void list_database_name() {
  char* dot = std::strchr(file_write, '.');
  if (dot && std::strlen(dot) > 4) dot[4] = 0;
  for (int i = 0; file_write[i]; ++i) {
    gotoxy(1, 3 + i);
    cprintf("%d %c", i, file_write[i]);
  }
}

void start_up(int argc, char** argv) {
  std::snprintf(VersieRegel, sizeof VersieRegel, "versie %-17.17sdd:%s", Version, Datum);
  textbackground(0);
  clrscr();

  S88_clock = def_S88_clock;
  S88_aantal_1 = def_S88_aantal;
  Exit = def_Exit;
  Prot = def_Prot;
  std::strcpy(Opstart, "PAR ");
  file_read[0] = 0;
  file_write[0] = 0;

  read_Init();
  list_database_name();
  if (file_write[0] == 0) std::strcpy(file_write, "spoorvex.dbf");
  std::strcpy(file_read, file_write);

  Read_File(file_read, Version);

  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      size_t len = std::strlen(Opstart);
      for (const char* p = argv[i]; *p && len + 2 < sizeof Opstart; ++p)
        Opstart[len++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      if (len + 1 < sizeof Opstart) Opstart[len++] = ' ';
      Opstart[len] = 0;
    }
    ScanParameters(Opstart);
  }

  bool example_loc = loc_Max == 0;
  bool example_wis = wis_Max == 0;
  if (example_loc) example_locomotive();
  if (example_wis) example_turnouts();

  if (DEBUG) {
    dos_printf("parameters en decoders ingelezen \n");
    size_t len = std::strlen(file_write);
    if (len > 0) file_write[len - 1] = 0;
  }

  if (com_B == com_I) {
    std::snprintf(txttmp, sizeof txttmp, "fout in compoort defenities CB=%d  CI=%d", com_B, com_I);
    EXIT();
  }
  Make_Interr_TXT(Comm_DLAB, Comm_LCR);

  init_Interr(com_I, Comm_DLAB, Comm_LCR);
  init_Booster_COM(com_B);
  baud_Booster_COM("N ");

  L_Nummer(loc_Max);

  S88_aantal = 0;
  Bus = 0;
  if (S88EvtScan > 0) {
    if (S88_aantal_2 > 0 && S88_aantal_sec == 0) {
      S88_aantal = S88_aantal_2;
      Bus = 1;
    } else {
      S88_aantal = static_cast<int16_t>(S88_aantal_1 + S88_aantal_sec);
    }
  }

  write_SpecTmp();
  write_Init(Version);
  textbackground(0);
  clrscr();
  run_start_screen();

  window(1, 1, 80, 25);
  at(9, 25, 15, 4, "=================== I N I T I A L I S A T I E ====================");
  textbackground(0);
  delay(500);

  outportb(static_cast<uint16_t>(BoosterPort + MCR), 0x0A);  // booster off, programming relay on

  if (Calibrate) {
    at(39, 14, 14 + 128, SPEC ? 1 : 0, "nieuwe versie");
    ClockFreq = DefClockFreq;
    S88_clock = 0;
    delayC = 0;
  }

  delayC = S88_Init(SPXSPEC);
  if (SPEC) {
    textcolor(11);
    textbackground(1);
  } else {
    textcolor(15);
    textbackground(0);
  }
  cprintf("kHz (%d) ", static_cast<int>(delayC));

  write_SpecTmp();
  write_Init(Version);
  H_Wacht(100);
  outportb(static_cast<uint16_t>(BoosterPort + MCR), MCR_BOOSTER_OFF);

  Insert("Activeer en deactiveer treinbaan d.m.v. spatiebalk");
  if (Config_Notice[0]) MELDING(Config_Notice);
  const char* p = Prot ? "Mot-" : "DCC-";
  char msg[120] = "";
  if (example_loc && example_wis)
    std::snprintf(msg, sizeof msg, " Er zijn, als voorbeeld, 1 %slocomotief en 4 %swissels gedefiniered",
                  p, p);
  else if (example_loc)
    std::snprintf(msg, sizeof msg, "        Er is, als voorbeeld, 1 %slocomotief gedefinieerd", p);
  else if (example_wis)
    std::snprintf(msg, sizeof msg, "        Er zijn, als voorbeeld, 4 %swissels gedefinieerd ", p);
  if (msg[0]) at(5, 24, 14 + 128, 0, msg);

  // without a parallel port nothing was read: there is no interface either
  if (S88_port == 0 || (S88_aantal_1 > 0 && S88bus[0] == 0xFFFF))
    at(39, SPXSPEC, 14, 1, "geen S88-LPT interface aangesloten");
  else
    at(39, SPXSPEC, 14, 1, "S88-LPT interface op LPT1   ");
  textbackground(0);

  if (DEBUG) Sstart = static_cast<int32_t>(biosclock());
  Init_Screen();
  Database_Saved();  // what the quit compares with: a change from here on is saved
}

// ---- the main loop ----

void s88_statistics() {
  if (!S88debug || Steller <= 200 || !InitBaan) return;
  double secs = (biosclock() - Sstart) / CLK_TCK_DOS;
  if (secs <= 0) return;
  window(1, 1, 80, 25);
  textcolor(11);
  textbackground(0);
  gotoxy(26, 1);
  cprintf(" %4.0f S88 cyclie per sec. (%3.1f msec.)  ", Steller / secs, secs * 1000.0 / Steller);
  Steller = 0;
  Sstart = static_cast<int32_t>(biosclock());
}

void s88_debug_rows() {
  if (!S88debug || !InitBaan) return;
  int n = S88_aantal_1 + S88_aantal_sec;
  if (n > 31) n = 31;
  if (n < 1) return;
  for (int i = 0; i < n; ++i) {
    if (!S88SpecChanged[i] || S88Spec[i] == S88Display[i]) continue;
    window(1, 1, 80, 25);
    textcolor(3);
    textbackground(0);
    gotoxy((i % 4) * 20 + 4, i / 4 + 24 - (n - 1) / 4);
    prtword(0, S88Spec[i]);
    S88Display[i] = S88Spec[i];
  }
}

void break_count() {
  if (br_Detected <= 0) return;
  if (br_Detected < 32767) ++br_Detected;
  if (br_Detected % 5000 != 0) return;
  window(1, 1, 80, 25);
  if (ONLINE()) {
    textcolor(11);
    textbackground(1);
  } else {
    textcolor(14);
    textbackground(4);
  }
  gotoxy(33, 25);
  cprintf("Break Detect %d ", br_Detected / 5000);
  textbackground(0);
}

// The quit question; returns true when the program is to end.
bool quit_question() {
  MenuWindow(19, 2, 40, 14, 4, "");
  gotoxy(10, 2);
  cputs("afsluiten : Enter");
  gotoxy(10, 3);
  cputs(" doorgaan : andere toets");
  Key = static_cast<int16_t>(Aftellen());
  if (Key == 0 && kbhit()) getch();  // an extended key is consumed whole
  window(1, 1, 80, 25);
  Onthloc = Actloc;
  if (InitSpec) run_start_screen();
  RestoreScreen(0, 1, 1, 25);
  if (Key == 13) return true;
  if (InitSpec)
    run_start_screen();
  else
    RestoreScreen(0, 0, 1, 25);
  Key = 0;
  return false;
}

void main_loop() {
  while (!Spoorvex_End) {
    s88_statistics();
    XEvt_Timeout();  // iTrain: 2 s without a binary command
    break_count();

    Key = 0;
    Update_HostQueue();  // host changes made while a wait or a redraw ran
    Show_Unsendable();
    int16_t r = C_interface();
    if (r == 0 && Host_EndRequest()) r = 999;  // an end request latched meanwhile
    if (InitKopl && r != 999) {  // the host's end is never dropped
      if (kbhit()) InitKopl = 0;
      // the host has the loop to itself, but a powered track keeps its signal and a
      // locomotive the host changed goes out as it was answered
      if (r > 0)
        Update_LocEvent(r, 0);
      else if (ONLINE())
        Multi_Protocoll(0);
      continue;
    }
    s88_debug_rows();

    int16_t result = 0;
    bool from_host = false;
    if (r != 0) {
      Kopl = 0;
      from_host = true;
      result = static_cast<int16_t>(r == 999 ? -999 : -r);
    } else {
      Reset_Wissels();
      if (S88EvtScan > 0) {
        Scan_S88specials();
      } else {
        int n = S88_aantal_1 + S88_aantal_sec;
        if (n > 32) n = 32;
        for (int i = 0; i < n; ++i) {
          S88Spec[i] = 0;
          S88SpecChanged[i] = 0;
        }
      }
      if (ONLINE()) InitWis = 0;
      if (!InitSpec) result = Verwerk_Gamepoort_Hand();
      if (result == 0) {
        result = Keyboard();
        if (Specs_Changed) {
          write_SpecTmp();
          write_Init(Version);
          Specs_Changed = 0;
        }
      }
    }

    bool end_request = from_host && result == -999;
    // Enter (Key 13) asks to quit; a result is a record number (1..100), so no result value
    // may stand for the quit request: record 99 is a locomotive like the others.
    if (end_request || Key == 13) {
      if (end_request) {
        Key = 13;
      } else if (quit_question()) {
        Key = 13;
      }
      if (Key == 13) {
        S88debug = 0;
        InitSpec = 0;
        Key = 27;
        Spoorvex_End = 1;
      }
      continue;
    }
    if (result > 0) {
      Update_LocEvent(result, 1);
    } else if (result < 0) {
      Update_LocEvent(static_cast<int16_t>(-result), 0);
    } else {
      Multi_Protocoll(0);
    }
  }
}

// The fatal end: the message with the error beep (unless it stands at a place of its own),
// the booster off, the host port restored.
void fatal_end() {
  if (!Fatal_Shown) ERROR(txttmp);
  pc::leave_message(txttmp);
  nosound();
  gotoxy(1, 1);
  booster_off();
  Cleanup_Interr();
}

// The end of a quit, also when the platform ends the program (a script's stop, the end of
// input, a signal): with the track still on it is switched off and the database saved, as
// the switch-off saves it; with the track off the database is saved when it changed since
// the last save. A last save that failed keeps its message on line 25 and makes
// the exit code 1.
int quit_end(int code) {
  nosound();
  if (ONLINE()) {
    booster_off();
    Save_File(file_write, 0);
    nosound();
  } else if (Database_Changed()) {
    Save_File(file_write, 0);  // a change made with the track off is not lost
  }
  booster_off();
  Cleanup_Interr();
  window(1, 1, 80, 25);
  at(30, 24, 4, 0, " Spoorvex afgesloten ");
  gotoxy(1, 25);
  clreol();
  if (!DEBUG) Delete_Exchange_Files();
  if (Save_Failed) {
    Insert(Save_Failed_TXT);
    pc::leave_message(Save_Failed_TXT);
    if (code == 0) code = 1;
  }
  window(1, 1, 80, 25);
  gotoxy(1, 24);
  return code;
}

// The program's shutdown, for every way out (declared at the start).
int shut_down(int code) {
  switch (End_Kind) {
    case END_FATAL: fatal_end(); return code;
    case END_DONE: return code;
    default: return quit_end(code);
  }
}

}  // namespace

[[noreturn]] void EXIT_Shown() {
  Fatal_Shown = 1;
  EXIT();
}

[[noreturn]] void EXIT() {
  End_Kind = END_FATAL;
  pc::set_shutdown(shut_down);  // declared here too, for a module run without Spoorvex_Main
  pc::leave(1);
}


void Spoorvex_Main(int argc, char** argv) {
  pc::set_shutdown(shut_down);
  start_up(argc, argv);
  main_loop();
  pc::leave(0);
}
