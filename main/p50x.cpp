// P50X interpreter and event queues: text commands, binary commands, the event reads, the
// host program's recognition and its time-out.
//
// Replies report success only after success: a command that cannot be carried out (address
// 0 or out of range, a table without room, a module that does not exist, a rate that is not
// in the table) gets the protocol's bad-parameter reply and changes nothing.
#include "main/p50x.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/config.h"
#include "main/interr.h"
#include "main/loc.h"
#include "main/locdrive.h"
#include "main/p50.h"
#include "main/refresh.h"
#include "main/screen.h"
#include "main/spx80g.h"
#include "main/wissel.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "tracksignal/booster.h"
#include "tracksignal/spxalg.h"
#include "tracksignal/spxs881.h"

int16_t XEvent = 0;
int16_t XEvent2 = 0;
int16_t XEvent3 = 0;
int16_t XEvtLok[XEVT_QUEUE];
XEvtTrn_Entry XEvtTrn[XEVT_QUEUE];
int16_t Best_Type = 0;
int16_t PwrOn = 0;
int16_t XSensOff = 0;
int16_t S88readFLG = 0;
char P50xa[P50XA_SIZE];
int16_t P_arg[10];

namespace {

constexpr uint8_t XOK = 0x00;
constexpr uint8_t XBADPRM = 0x02;   // bad parameter (also: not found)
constexpr uint8_t XNODATA = 0x0A;   // no data for a locomotive the command just created
constexpr uint8_t XEVT_END = 0x80;  // end of the XEvtLok reply
constexpr const char* kBadParameter = "Bad parameter";

int g_xevtsen_count = 0;  // XEvtSen reads, for the S88 display

void put(int b) { put_Interr_COM(static_cast<uint8_t>(b)); }

double now_s() { return static_cast<double>(biosclock()) / CLK_TCK_DOS; }

int address01() { return P_arg[1] * 256 + P_arg[0]; }

// The host's speed of the working record's step, 0..127: 80h marks the end of an event list.
int host_speed_byte(int16_t s) {
  int v = virt_speed(s);
  return v < 0 ? 0 : v > 127 ? 127 : v;
}

bool is_kind(const char* type, const char* code) {
  return type[0] == code[0] && type[1] == code[1];
}

// The turnout of address a found, activated or created, with a panel cell; 0 when a is out
// of range or the table is full. Leaves it in wis.
int16_t host_turnout(int a) {
  if (a < 1 || a > 320) return 0;
  int16_t j = Zoek_Wissel(static_cast<int16_t>(a), 1, 1);
  if (j <= 0) return 0;
  wis = WIS[j];
  if (!wis.active || wis.cell == 0) {
    wis.active = 1;
    WIS[j] = wis;
    Index_Wissels();
    j = Zoek_Wissel(static_cast<int16_t>(a), 1, 1);
    if (j <= 0) return 0;
    wis = WIS[j];
  }
  return j;
}

// ---- text commands ----

// The rest of a text command up to its carriage return; a text longer than P50xa is cut.
// Returns false when a line-status event came instead, or no carriage return in time.
bool read_text(int first) {
  int n = 0;
  int c = first;
  for (;;) {
    if (n < P50XA_SIZE - 1) P50xa[n++] = static_cast<char>(std::toupper(c));
    int entry = Wait_Cinterface();
    if (entry < 0 || Interr_Error(entry)) return false;
    c = entry & 0xFF;
    if (c == 0x0D) break;
  }
  P50xa[n] = '\0';
  return true;
}

bool starts(const char* prefix) { return std::strncmp(P50xa, prefix, std::strlen(prefix)) == 0; }

// All the digits after position from; -1 when there are none or anything else follows.
long digits_after(int from) {
  const char* p = P50xa + from;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
  long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    if (v < 1000000) v = v * 10 + (*p - '0');
  return *p == '\0' ? v : -1;
}

void text_lc() {
  long a = digits_after(2);
  int16_t r = a > 0 ? Host_Loc(static_cast<int>(a)) : 0;
  if (r == 0) {
    write_Interr_COM(kBadParameter);
    return;
  }
  const char* type = loc.type;
  if (is_kind(type, "MO")) {
    loc.host_dir_now = 1;
    L_Save();
    write_Interr_COM("Mot old (14)");
  } else if (is_kind(type, "M5")) {
    write_Interr_COM("Mot new (27)");
  } else if (type[0] == 'M') {
    write_Interr_COM("Mot new (14)");
  } else if (is_kind(type, "NB")) {
    write_Interr_COM("DCC (14)");
  } else if (is_kind(type, "N1") || is_kind(type, "N3")) {
    write_Interr_COM("DCC (28)");
  } else {
    write_Interr_COM(kBadParameter);  // a decoder without speed steps
  }
}

void text_baud() {
  long rate = digits_after(1);
  if (rate < 0 || Interr_Divisor(static_cast<unsigned>(rate)) == 0) {
    write_Interr_COM(kBadParameter);
    return;
  }
  write_Interr_COM("Baud rate changed!");  // leaves at the old rate: the switch waits for it
  Comm_baud = static_cast<uint16_t>(rate);
  std::snprintf(txttmp, sizeof txttmp, "Verander baudrate naar %u Baud", Comm_baud);
  Insert(txttmp);
  baud_Interr_COM(Comm_baud);
  IBchar = 0;
  IB_prot = 0;
}

// Text begins with | reply (each followed by 0Dh "]") | effect
//   "ZZA0"  "Mixed P50/P50X mode"                          IB_prot 2
//   "ZZA1"  "P50X only mode (P50 is disabled)"             IB_prot 3
//   "PX0"   "P50X is disabled! (re-enable by reset only)"  IB_prot 1
//   "RT"    "RS-232 CTS line auto-on = " off/Immediate/n   none
//   "LC"    the locomotive's speed-step mode               MO: host direction acts at once
//   "B"     "Baud rate changed!"                           new rate, detection anew
//   "V"     ""                                             none
void text_command(int b) {
  if (b == 0x0D) {
    put(0x00);
    put(0x00);
    Insert("");
    return;
  }
  if (!read_text(b)) return;
  if (starts("ZZA0")) {
    write_Interr_COM("Mixed P50/P50X mode");
    IB_prot = 2;
    Insert("");
  } else if (starts("ZZA1")) {
    write_Interr_COM("P50X only mode (P50 is disabled)");
    IB_prot = 3;
    Insert("");
  } else if (starts("PX0")) {
    write_Interr_COM("P50X is disabled! (re-enable by reset only)");
    IB_prot = 1;
    Insert("");
  } else if (starts("RT")) {
    long v = std::strtol(P50xa + 2, nullptr, 10);
    char text[48];
    if (v == 0)
      std::snprintf(text, sizeof text, "RS-232 CTS line auto-on = off");
    else if (v == 255)
      std::snprintf(text, sizeof text, "RS-232 CTS line auto-on = Immediate");
    else
      std::snprintf(text, sizeof text, "RS-232 CTS line auto-on = %ld", v);
    write_Interr_COM(text);
  } else if (starts("LC")) {
    text_lc();
  } else if (starts("B")) {
    text_baud();
  } else if (starts("V")) {
    write_Interr_COM("");
  } else {
    std::snprintf(txttmp, sizeof txttmp, "%s : onbekend P50xa commando", P50xa);
    EXIT();
  }
}

// ---- binary commands ----

bool params(int16_t cmd, int n) { return Read_Cinterface(cmd, static_cast<int16_t>(n), P_arg) == 0; }

int16_t x_lok() {
  int16_t r = P_arg[2] <= 127 ? Host_Loc(address01()) : 0;
  if (r == 0) {
    put(XBADPRM);
    return 0;
  }
  put(XOK);
  int p3 = P_arg[3];
  if (p3 & 0x80) Set_Function4(static_cast<int16_t>(p3 & 0x0F));
  Set_Func(0, (p3 >> 4) & 1);
  loc.dir_wanted = (p3 & 0x20) ? 1 : -1;
  if (loc.host_dir_now) loc.dir = loc.dir_wanted;
  L_Save();
  Set_Speed(r, Speed_Convert(loc.type, P_arg[2]));
  L_Nummer(r);
  loc.host_driven = loc.speed > 0 ? 1 : 0;
  Host_Reported();
  return r;
}

void x_lok_sts() {
  int a = address01();
  if (a == 0) {
    put(XNODATA);
    return;
  }
  bool created = false;
  if (Host_Loc(a, &created) == 0 || created) {
    put(created ? XNODATA : XBADPRM);  // created just now, or out of range or no room
    return;
  }
  put(XOK);
  put(host_speed_byte(loc.speed));
  int flags = 0;
  for (int f = 1; f <= 4; ++f)
    if (loc.F[f]) flags |= 1 << (f - 1);
  if (loc.F[0]) flags |= 0x10;
  if (loc.dir == 1) flags |= 0x20;
  put(flags);
  put(loc.speed & 0xFF);
}

void x_lok_cfg() {
  int16_t r = Host_Loc(address01());
  if (r == 0) {
    put(XBADPRM);
    return;
  }
  L_Save();
  put(XOK);
  if (is_kind(loc.type, "M5")) {
    put(0x00);
    put(0x1B);
  } else if (loc.type[0] == 'M') {
    put(0x00);
    put(0x0E);
  } else if (is_kind(loc.type, "NB")) {
    put(0x02);
    put(0x0E);
  } else {
    put(0x02);
    put(0x1C);
  }
  put(0xFF);
  put(0xFF);
}

int16_t x_func(bool high) {
  int16_t r = Host_Loc(address01());
  if (r == 0) {
    put(XBADPRM);
    return 0;
  }
  put(XOK);
  if (high)
    Set_Function16(P_arg[2]);
  else
    Set_Function8(P_arg[2]);
  L_Nummer(r);
  Host_Reported();
  return r;
}

void x_func_sts(bool high) {
  int a = address01();
  if (a <= 0 || a > HOST_LOC_ADDRESS_MAX || L_Adres(static_cast<int16_t>(a), 0) == 0) {
    put(XBADPRM);
    return;
  }
  int first = high ? 9 : 1;
  int bits = 0;
  for (int i = 0; i < 8; ++i)
    if (loc.F[first + i]) bits |= 1 << i;
  put(XOK);
  put(bits);
}

void x_trnt() {
  int a = P_arg[0];
  int16_t j = host_turnout(a);
  if (j == 0) {
    put(XBADPRM);
    return;
  }
  put(XOK);
  wis.position = (P_arg[1] & 0x80) ? 1 : 0;
  WIS[j] = wis;
  if (P_arg[1] & 0x40)
    Trnt(static_cast<int16_t>(a), 1, 0);
  else if (wis.kind == 0)
    Trnt(static_cast<int16_t>(a), 0, 0);
}

void x_trnt_sts() {
  int16_t j = host_turnout(address01());
  if (j == 0) {
    put(XBADPRM);
    return;
  }
  put(XOK);
  put((wis.type[0] == 'N' ? 0x01 : 0x00) | (wis.position == 1 ? 0x04 : 0x00));
}

void x_sensor() {
  int m = P_arg[0];
  if (m < 1 || m > S88_WORDS) {
    put(XBADPRM);
    return;
  }
  put(XOK);
  put(S88IBX[m - 1] >> 8);
  put(S88IBX[m - 1] & 0xFF);
}

// PwrOn is cleared before the switch-off: UIT polls the host while it redraws, and a second
// power-off taken there must see that this one came after the power-on.
int16_t x_pwr_off() {
  put(XOK);
  S88readFLG = 0;
  nosound();
  int16_t powered_on = PwrOn;
  PwrOn = 0;
  if (powered_on == 0 && Exit != 0) {
    if (ONLINE()) UIT();  // the track is not left on, and the layout is saved
    baud_Interr_COM(2400);
    return HOST_END;
  }
  UIT();
  return 0;
}

void x_pwr_on() {
  put(XOK);
  if (Best_Type == 0) Best_Type = 1;
  SPEC = 0;
  InitKopl = 0;
  PwrOn = 1;
  nosound();
  if (!ONLINE()) {
    InitWis = 1;
    InitBaan = 1;
    RestoreScreen(1, 0, 1, 25);
    XSensOff = -1;
  }
}

void x_event() {
  XEvt_time = now_s() - Evt_time;
  Evt_time = std::floor(now_s());
  if (XSensOff != 0) XEvent |= 0x04;
  if (!ONLINE() && S88readFLG == 0) {
    S88readFLG = 1;
    Insert("");
  }
  put(XEvent & 0xFF);
  if (XEvent & 0x80) {
    put(XEvent2 & 0xFF);
    if (XEvent2 & 0x80) {
      put(XEvent3 & 0xFF);
      XEvent3 = 0;
    }
    XEvent2 = 0;
  }
  XEvent = 0;
}

void x_evt_trn() {
  int n = 0;
  while (n < XEVT_QUEUE && XEvtTrn[n].address != 0) ++n;
  put(n);
  for (int i = 0; i < n; ++i) {
    put(XEvtTrn[i].address & 0xFF);
    put(XEvtTrn[i].state & 0xFF);
    XEvtTrn[i] = XEvtTrn_Entry{0, 0};
  }
}

void x_evt_sen() {
  if (S88debug) {
    ++g_xevtsen_count;
    textbackground(BLACK);
    textcolor(CYAN);
    gotoxy(12, 1);
    cprintf("  XEvtSen=%d   ", g_xevtsen_count);
  }
  int modules = S88_aantal_1 + S88_aantal_sec;
  if (modules > S88_WORDS) modules = S88_WORDS;
  for (int r = 0; r < modules; ++r) {
    if (S88readFLG == 0 || XSensOff != 0) {
      S88IBX[r] = S88bus[r];
      if (S88IBX[r] != 0) {
        S88IBXchanged[r] = 1;
        XEvent |= 0x04;
      }
    } else if (S88IBXchanged[r]) {
      put(r + 1);
      put(S88IBX[r] >> 8);
      put(S88IBX[r] & 0xFF);
      S88IBXchanged[r] = 0;
    }
  }
  put(0x00);
  S88readFLG = 1;
  XSensOff = 0;
}

// Opcode | parameters | reply (see the functions above)
//  80h XLok 4, 84h XLokSts 2, 85h XLokCfg 2, 88h XFunc 3, 89h XFuncX 3, 8Ch XFuncSts 2,
//  8Dh XFuncXSts 2, 90h XTrnt 2, 93h 0, 94h XTrntSts 2, 98h XSensor 1, 99h XSensOff 0,
//  9Ch 1, 9Dh 2, A0h XVer 0, A2h XStatus 0, A4h 2, A5h 0, A6h XPwrOff 0, A7h XPwrOn 0,
//  C4h 0, C6h 1 (a P50 command), C7h 2 (a P50 command with its second byte), C8h XEvent 0,
//  C9h XEvtLok 0, CAh XEvtTrn 0, CBh XEvtSen 0.
int16_t binary_command(int b) {
  Evt_time = std::floor(now_s());
  int16_t cmd = static_cast<int16_t>(b);
  switch (b) {
    case 0x80: return params(cmd, 4) ? x_lok() : 0;
    case 0x84: if (params(cmd, 2)) x_lok_sts(); return 0;
    case 0x85: if (params(cmd, 2)) x_lok_cfg(); return 0;
    case 0x88: return params(cmd, 3) ? x_func(false) : 0;
    case 0x89: return params(cmd, 3) ? x_func(true) : 0;
    case 0x8C: if (params(cmd, 2)) x_func_sts(false); return 0;
    case 0x8D: if (params(cmd, 2)) x_func_sts(true); return 0;
    case 0x90: if (params(cmd, 2)) x_trnt(); return 0;
    case 0x93: put(XOK); return 0;
    case 0x94: params(cmd, 2); x_trnt_sts(); return 0;  // a line event here is not checked
    case 0x98: if (params(cmd, 1)) x_sensor(); return 0;
    case 0x99: put(XOK); XSensOff = 1; return 0;
    case 0x9C:
      if (Best_Type == 0) Best_Type = 2;
      Insert("");
      params(cmd, 1);  // not checked
      put(XOK);
      return 0;
    case 0x9D: if (params(cmd, 2)) put(XOK); return 0;
    case 0xA0:
      put(0x03); put(0x08); put(0x00); put(0x00); put(0x00);
      if (Best_Type == 0) {
        Best_Type = 3;
        IB_prot = 3;
      }
      return 0;
    case 0xA2: put(ONLINE() ? 0x08 : 0x00); return 0;
    case 0xA4:
      if (params(cmd, 2)) {
        put(XOK);
        put(P_arg[0] == 26 ? 0x01 : 0x00);
      }
      return 0;
    case 0xA5: put(XOK); return 0;
    case 0xA6: return x_pwr_off();
    case 0xA7: x_pwr_on(); return 0;
    case 0xC4: put(XOK); return 0;
    case 0xC6: return params(cmd, 1) ? P50(P_arg[0], 0) : 0;
    case 0xC7: return params(cmd, 2) ? P50(P_arg[0], P_arg[1]) : 0;
    case 0xC8: x_event(); return 0;
    case 0xC9: SendLocInfo(); return 0;
    case 0xCA: x_evt_trn(); return 0;
    case 0xCB: x_evt_sen(); return 0;
    default:
      std::snprintf(txttmp, sizeof txttmp, "%02Xh : onbekend (hexadecimaal) P50xb commando", b);
      EXIT();
  }
}

}  // namespace

int16_t P50x(int16_t b) {
  if (b == 'x' || b == 'X') {
    int entry = Wait_Cinterface();
    if (entry < 0 || Interr_Error(entry)) return 0;
    b = static_cast<int16_t>(entry & 0xFF);
  }
  if (b < 0x80) {
    text_command(b);
    return 0;
  }
  return binary_command(b);
}

void SendLocInfo() {
  for (int16_t& a : XEvtLok) {
    if (a == 0) continue;
    int16_t address = a;
    a = 0;
    if (L_Adres(address, 0) == 0) continue;  // the record went away meanwhile
    int16_t s = loc.speed;
    put(host_speed_byte(s));
    put(loc.func_bits & 0xFF);
    put(address & 0xFF);
    put(((address >> 8) & 0x3F) | (loc.dir == 1 ? 0x80 : 0) | (loc.F[0] ? 0x40 : 0));
    put(s & 0xFF);
    Host_Reported();
  }
  put(XEVT_END);
}

void XEvt_Timeout() {
  if (Best_Type != 3) return;
  XEvt_time = now_s() - Evt_time;
  if (XEvt_time > 2.0 && Evt_time != 0) {
    if (ONLINE())
      UIT();
    else
      Insert("");
    Evt_time = 0;
  }
}
