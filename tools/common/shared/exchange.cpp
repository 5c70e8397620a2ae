// Exchange files: the formats, their writers and readers, and the name rules (see exchange.h).
// Called by the main program's companion launcher and by every companion program; calls the
// DOS file layer only.
#include "tools/common/shared/exchange.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/dosfile.h"

namespace {

// ---- reading lines ----

// A cursor over a line, read the way the C library's scanf reads words and numbers.
struct Cursor {
  // Points into the caller's line and owns nothing, so the line has to outlive the cursor. Each
  // successful read leaves it just behind what was taken.
  const char* p;

  void blanks() {
    while (*p == ' ' || *p == '\t') p++;
  }
  // Steps over the blanks as a side effect, so after a false answer p stands on the next item.
  bool at_end() {
    blanks();
    return *p == '\0';
  }
  // The next word (up to a blank) into out; its length, 0 at the end of the line, -1 when it
  // does not fit size - 1 characters.
  int word(char* out, int size) {
    // Only a blank, a tab or the end of the text ends a word; other control characters count as
    // part of it.
    blanks();
    const char* s = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    int n = static_cast<int>(p - s);
    // A word that is too long has already been passed when -1 comes back, and out is left
    // unwritten. With size 8 the longest word taken has 7 characters.
    if (n >= size) return -1;
    std::memcpy(out, s, static_cast<size_t>(n));
    out[n] = '\0';
    return n;
  }
  // A decimal integer within lo..hi; false when none follows or it is out of range.
  bool number(long lo, long hi, long* v) {
    blanks();
    // The digits are read through q and p moves only on success. After a failure the cursor still
    // stands before the text, so a caller may treat the number as optional or read it another way.
    const char* q = p;
    bool neg = false;
    if (*q == '+' || *q == '-') neg = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    long r = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
      // Growth stops once r has reached 1000000, while the remaining digits are still passed over.
      // From 999999 one more digit gives at most 9999999, so a long digit string cannot overflow r
      // and still lies outside limits of 16-bit size.
      if (r < 1000000) r = r * 10 + (*q - '0');
      q++;
    }
    if (neg) r = -r;
    if (r < lo || r > hi) return false;
    p = q;
    *v = r;
    return true;
  }
  // The limits have to lie within int16_t, since the cast relies on them. On failure v keeps its
  // old value, which lets callers set a default beforehand.
  bool number16(long lo, long hi, int16_t* v) {
    long r = 0;
    if (!number(lo, hi, &r)) return false;
    *v = static_cast<int16_t>(r);
    return true;
  }
  // A decimal fraction (as "%f" reads one).
  bool real(float* v) {
    blanks();
    char* e = nullptr;
    double d = std::strtod(p, &e);
    // strtod leaves e at p when it finds no number. It does accept forms such as "nan" and "inf",
    // so a caller that needs a bounded value has to test the range itself.
    if (e == p) return false;
    p = e;
    *v = static_cast<float>(d);
    return true;
  }
};

// One file being read: its name and line count, for the messages.
struct Reader {
  // Null when the file could not be opened; the readers test this first and return -1. The Reader
  // owns the handle and closes it in its destructor, which covers the early returns.
  DosFile* f;
  const char* file;
  Xch_Report report;
  // Number of the line now in text, counted from 1; 0 before the first successful next. The
  // formats with a fixed head line go by this count.
  int line = 0;
  char text[XCH_LINE];

  Reader(const char* name, Xch_Report r) : f(dos_open_read(name)), file(name), report(r) {}
  ~Reader() {
    if (f) dos_close(f);
  }
  // A copy would hold the same handle and close it a second time.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next line, cut to size - 1 characters (size at most XCH_LINE).
  bool next(int size = XCH_LINE) {
    if (!f || !dos_read_line(f, text, size)) return false;
    line++;
    return true;
  }
  // Quotes text as it stands at this moment, so a parser that changes the line in place changes
  // what the message shows.
  void refuse(const char* why) { Xch_Refuse(report, file, line, text, why); }
};

// ---- fields ----

// src into dst, cut to size - 1 characters.
void copy(char* dst, int size, const char* src) {
  // At most size - 1 characters of src are looked at, so src needs no terminator within that
  // length. size has to be at least 1.
  size_t n = strnlen(src, static_cast<size_t>(size - 1));
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// A type code padded to its three characters.
void type3(char* dst, const char* src) {
  // dst needs 4 characters. "MA" becomes "MA ", and a longer source is cut, so a whole line can be
  // passed to take the type from its first three columns.
  size_t n = strnlen(src, 3);
  std::memcpy(dst, src, n);
  for (size_t i = n; i < 3; i++) dst[i] = ' ';
  dst[3] = '\0';
}

// The terminator counts as a modifier too, so a bare two-letter code passes before it has been
// padded.
bool modifier_ok(char c) { return c == ' ' || c == '+' || c == '-' || c == '\0'; }

// A locomotive type code: one that a database line holds, and a modifier.
bool loc_type_ok(const char* t) { return Xch_Loc_Type(t) && modifier_ok(t[2]); }

// An accessory type code: "MA" or "NA" with a modifier.
bool wis_type_ok(const char* t) {
  // The tests run from left to right and stop at the first mismatch, so a text shorter than three
  // characters is not read beyond its terminator.
  return (t[0] == 'M' || t[0] == 'N') && t[1] == 'A' && modifier_ok(t[2]);
}

// A type word of a change line: one character is no type, two get a blank modifier.
bool chd_type(const char* word, int n, char* out) {
  // out is emptied first, so a one-character word such as "X" succeeds with an empty type. Callers
  // have to rule out the -1 of an overlong word beforehand, because it would also count as no type
  // here.
  out[0] = '\0';
  if (n <= 1) return true;
  if (n > 3) return false;
  type3(out, word);
  return loc_type_ok(out);
}

// The 18 name characters at s (a shorter text is padded with blanks; control characters
// become blanks).
void name18(char* dst, const char* s) {
  // dst needs 19 characters. The first loop stops at the terminator of s, the second fills up with
  // blanks; bytes from 0x80 up are kept as they are.
  int i = 0;
  for (; i < 18 && s[i]; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    dst[i] = c < ' ' || c == 0x7F ? ' ' : static_cast<char>(c);
  }
  for (; i < 18; i++) dst[i] = ' ';
  dst[18] = '\0';
}

// A contact text with an optional '-' (inverted: negative); false when it is no contact of the
// modules.
bool signed_contact(const char* text, int16_t* c) {
  bool inv = text[0] == '-';
  const char* t = inv ? text + 1 : text;
  // S88_Number would accept a sign of its own, so a digit is demanded here; "--5" and "-+5" are
  // refused. "-2.03" is read as 2.03, which is contact 19, and returned as -19.
  if (!std::isdigit(static_cast<unsigned char>(t[0]))) return false;
  int16_t n = S88_Number(t);
  if (n < 1 || n > XCH_CONTACT_MAX) return false;
  *c = static_cast<int16_t>(inv ? -n : n);
  return true;
}

// The contact text of s88s88s.tmp and news88s.tmp: three blanks and the contact, or two
// blanks, '-' and the contact of an inverted one.
void special_contact(char* buf, int size, int16_t c) {
  char t[16];
  // The sign is written apart from the number, because S88_Text gives an empty text below 1.
  // Contact 19 becomes "   2.03" and -19 becomes "  -2.03", both equally wide.
  S88_Text(static_cast<int16_t>(std::abs(c)), t, sizeof t);
  std::snprintf(buf, static_cast<size_t>(size), "%s%s", c < 0 ? "  -" : "   ", t);
}

// One blank before the contact of a one-digit module (|contact| <= 144), so that the columns
// of modules 1..9 and 10.. agree.
const char* module_pad(int16_t c) { return std::abs(c) <= 144 ? " " : ""; }

// The text of a special from column 5 of its s88s88s.tmp line on, as news88s.tmp carries it.
void special_text(char* buf, int size, char type, int16_t contact, int16_t turnout,
                  const char* wtype) {
  char ct[24];
  special_contact(ct, sizeof ct, contact);
  // The two kinds differ in field order: an 'A' text has the contact before the turnout, the other
  // kind has the type code, the turnout and then the contact. Read_S88sTmp and Read_NewS88s depend
  // on this order.
  if (type == 'A') {
    std::snprintf(buf, static_cast<size_t>(size), "SW %s  %3d  ", ct, turnout);
  } else {
    char t[4];
    type3(t, wtype);
    std::snprintf(buf, static_cast<size_t>(size), "%s  %3d %s%s", t, turnout,
                  module_pad(contact), ct);
  }
}

// A "DBF=name" line's name, taken only as a plain name.
void dbf_line(Reader& r, char* dbf) {
  // head_line has already matched the four characters "DBF=", so the step of 4 stays inside the
  // line. A refused name leaves dbf as the caller set it.
  Cursor c{r.text + 4};
  char w[XCH_LINE];
  int n = c.word(w, sizeof w);
  if (n > 0 && Xch_Plain_Name(w)) copy(dbf, XCH_NAME, w);
  else r.refuse("geen geldige bestandsnaam");
}

// Accepts a null handle as a failed save, and turns every nonzero result of dos_commit into -1.
int16_t commit(DosFile* f) { return f && dos_commit(f) == 0 ? 0 : -1; }

// The first lines of locs.tmp and wissels.tmp: the database name and the protocol. True when
// the line was one of them.
bool head_line(Reader& r, char* dbf, int16_t* motorola) {
  // The second line is taken by its position whatever it holds, and only its first letter counts.
  // The writers therefore have to put the protocol there, starting with 'M' for Motorola and with
  // another letter for DCC.
  if (r.line == 2) {
    *motorola = r.text[0] == 'M';
    return true;
  }
  if (std::strncmp(r.text, "DBF=", 4) != 0) return false;
  // The line counts as handled even when the name was refused; dbf_line has then reported it, and
  // a false result would send it on to be parsed as a list line.
  dbf_line(r, dbf);
  return true;
}

// A line read is kept when it parsed (ok) and the caller's array has room; else it is
// reported.
template <typename T>
void keep(Reader& r, bool ok, T* lines, int* count, int max, const T& l) {
  // A line that does not parse is reported as such even when the array is full. Once count has
  // reached max, each further good line is reported and dropped, and the lines already stored
  // stay.
  if (!ok) r.refuse("overgeslagen");
  else if (*count >= max) r.refuse("te veel regels");
  else lines[(*count)++] = l;
}

// What a line of a list file was to its reader: a line to keep, one passed over (a blank line
// or one the reader took itself, a head line), or one that does not parse.
enum class Line { kept, passed, bad };
Line kept_if(bool ok) { return ok ? Line::kept : Line::bad; }

// The loop of the list files' readers: each line (cut to size - 1 characters) goes to
// parse(r, l), which fills a fresh l from r.text and says what the line was; the lines kept
// and refused go through keep. Returns the count kept, -1 when the file cannot be opened.
template <typename T, typename Parse>
int read_list(const char* file, Xch_Report report, T* lines, int max, int size, Parse parse) {
  Reader r(file, report);
  if (!r.f) return -1;
  int count = 0;
  while (r.next(size)) {
    // A fresh, zeroed record for each line, so fields that an earlier line filled, or that a
    // refused line filled halfway, do not carry over.
    T l{};
    Line what = parse(r, l);
    // A bad line goes through keep as well, with ok false, because that is where it is reported.
    // Passed lines neither count nor give a message.
    if (what != Line::passed) keep(r, what == Line::kept, lines, &count, max, l);
  }
  return count;
}

}  // namespace

// ---- common ----

void Xch_Refuse(Xch_Report report, const char* file, int line, const char* text,
                const char* why) {
  // Without a report function a refusal is silent; the line is skipped all the same.
  if (!report) return;
  char shown[40];
  int i = 0;
  // Takes at most 28 characters of the line and shows everything outside printable ASCII as '?',
  // so a damaged line cannot put control codes into the message.
  for (; text[i] && i < 28; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    shown[i] = c < ' ' || c >= 0x7F ? '?' : static_cast<char>(c);
  }
  shown[i] = '\0';
  char msg[XCH_LINE];
  std::snprintf(msg, sizeof msg, " Fout in %.12s, regel %d: >>%s<< %.24s ", file, line, shown,
                why);
  // The pieces can add up to 89 characters plus the digits of the line number, so the message is
  // cut to 78. For a shorter message this writes behind its terminator and changes nothing.
  msg[78] = '\0';
  report(msg);
}

// Contacts count from 1 with 16 to a module. The module comes from n - 1, so that the sixteenth
// contact stays in its own module: 16 gives "1.16", 17 gives "2.01" and 32 gives "2.16".
void S88_Text(int16_t n, char* buf, int size) {
  if (n < 1) {
    buf[0] = '\0';
    return;
  }
  int m = (n - 1) / 16 + 1;
  int c = n % 16;
  if (c == 0) std::snprintf(buf, static_cast<size_t>(size), "%d.16", m);
  else std::snprintf(buf, static_cast<size_t>(size), "%d.%02d", m, c);
}

// Takes both "module.contact" and a plain number. "2.03" gives (2 - 1) * 16 + 3 = 19, "10.01"
// gives 145, and "19" without a point stays 19. Null and text without a number give 0, so callers
// that must tell those from a real 0 test the text first.
int16_t S88_Number(const char* text) {
  if (!text) return 0;
  long v = std::strtol(text, nullptr, 10);
  size_t len = std::strlen(text);
  size_t point = 0;
  if (v < 10 && len > 1 && text[1] == '.') point = 1;
  else if (len > 2 && text[2] == '.') point = 2;
  else if (len > 3 && text[3] == '.') point = 3;
  long r = v;
  if (point) {
    // the module has at most three digits; the contact's own digits can be any number
    long c = std::strtol(text + point + 1, nullptr, 10);
    // The contact part is limited before the sum, so a long row of digits cannot overflow r. The
    // module part is small already, as the point is looked for no further than the fourth
    // character.
    if (c > INT16_MAX) c = INT16_MAX;
    if (c < INT16_MIN) c = INT16_MIN;
    r = (v - 1) * 16 + c;
  }
  // Limits the result before it is narrowed; without this a large plain number could wrap round
  // into a valid contact.
  if (r < INT16_MIN) r = INT16_MIN;
  if (r > INT16_MAX) r = INT16_MAX;
  return static_cast<int16_t>(r);
}

// Compares the first two characters only, with upper and lower case distinct. The modifier in the
// third place is left to loc_type_ok.
int16_t Xch_Loc_Type(const char* t) {
  static const char* const kTypes[] = {"NB", "N1", "N2", "N3", "MO", "MN",
                                       "M5", "M7", "MX", "MF", "ME", "NF"};
  for (const char* k : kTypes)
    if (t[0] == k[0] && t[1] == k[1]) return 1;
  return 0;
}

// ---- names ----

int16_t Xch_Plain_Name(const char* name) {
  // Refuses null, an empty name, one that does not fit XCH_NAME with its terminator, a leading
  // point and ".." anywhere. Together with the separators refused below, an accepted name cannot
  // point to another directory.
  if (!name || !*name || std::strlen(name) >= XCH_NAME || name[0] == '.' ||
      std::strstr(name, ".."))
    return 0;
  for (const char* p = name; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == 0x7F || std::strchr("/\\:*?<>|\"", c)) return 0;
  }
  return 1;
}

int16_t Xch_CV_Name(const char* name) {
  if (!Xch_Plain_Name(name)) return 0;
  size_t n = std::strlen(name);
  // The length test comes first because name + n - 4 needs at least four characters. 5 to 12
  // characters means a base of 1 to 8 and the extension, which may be in either case.
  if (n < 5 || n > 12 || strcasecmp(name + n - 4, ".DCC") != 0) return 0;
  // Searches the base alone for a second point: "BR_01.DCC" passes and "A.B.DCC" does not.
  return std::memchr(name, '.', n - 4) ? 0 : 1;
}

// out needs 9 characters. Blanks are dropped without counting towards the eight, so "BR 218 001"
// becomes "BR218001". Control characters and the listed separators become '-'.
void Ldw_Base_Name(const char* loc_name, char* out) {
  int n = 0;
  for (const char* p = loc_name; *p && n < 8; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ') continue;
    out[n++] = c < ' ' || c == 0x7F || std::strchr("/\\:*?", c) ? '-' : static_cast<char>(c);
  }
  out[n] = '\0';
}

// ---- prog.tmp ----

int16_t Write_ProgTmp(const Prog_Tmp& p, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "%s \n", p.dbf);
  if (p.has_loc) {
    char t[4];
    type3(t, p.type);
    dos_fprintf(f, "%s %4d %.18s\n", t, p.address, p.name);
  } else {
    // The second line is written even without a locomotive. Read_ProgTmp finds no word on it and
    // returns with has_loc at 0, without a message.
    dos_write(f, "\n");
  }
  return commit(f);
}

int16_t Read_ProgTmp(Prog_Tmp* p, Xch_Report report, const char* file) {
  *p = Prog_Tmp{};
  Reader r(file, report);
  // -1 means only that the file could not be opened. A refused line is reported and the result is
  // still 1, so callers have to look at has_loc and dbf to know what was read.
  if (!r.f) return -1;
  if (r.next()) {
    Cursor c{r.text};
    char w[XCH_LINE];
    int n = c.word(w, sizeof w);
    if (n > 0 && Xch_Plain_Name(w)) copy(p->dbf, XCH_NAME, w);
    else if (n != 0) r.refuse("geen geldige bestandsnaam");
  }
  if (r.next()) {
    // the type, the address, one blank, then the name
    Cursor c{r.text};
    char w[8];
    long a = 0;
    int n = c.word(w, sizeof w);
    if (n == 0) return 1;
    // The word's length is tested before the address is read. A word of eight or more characters
    // gives -1 and is refused here too.
    if (n < 2 || n > 3 || !c.number(1, XCH_ADDRESS_MAX, &a)) {
      r.refuse("overgeslagen");
      return 1;
    }
    type3(p->type, w);
    if (!loc_type_ok(p->type)) {
      r.refuse("overgeslagen");
      // The type was already stored for the test, so it is cleared again to leave no type without
      // a locomotive.
      p->type[0] = '\0';
      return 1;
    }
    p->address = static_cast<int16_t>(a);
    // Exactly one blank is stepped over, as the name may begin with blanks of its own. At the end
    // of the line there is none to step over, and the name becomes 18 blanks.
    name18(p->name, *c.p ? c.p + 1 : c.p);
    // Set last, once type, address and name are all filled.
    p->has_loc = 1;
  }
  return 1;
}

// ---- locs.tmp ----

int16_t Write_LocsTmp(const Locs_Head& head, const Locs_Line* lines, int count,
                      const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "DBF=%s \n", head.dbf);
  dos_write(f, head.motorola ? "Motorola Oud protocol\n" : "DCC baseline protocol\n");
  for (int i = 0; i < count; i++) {
    const Locs_Line& l = lines[i];
    char t[4], name[19];
    type3(t, l.type);
    name18(name, l.name);
    dos_fprintf(f, "%2d %s %5d %5d %s ", l.record, t, l.address, l.second_address, name);
    // The second type is written only beside a nonzero second address; Read_LocsTmp looks for it
    // under the same condition.
    if (l.second_address != 0) {
      char t2[4];
      type3(t2, l.second_type);
      dos_fprintf(f, "%s ", t2);
    }
    dos_write(f, "\n");
  }
  dos_fprintf(f, "UL %d \n", head.delayC);
  return commit(f);
}

// Returns the number of locomotive lines kept. The database name, the protocol and the "UL" delay
// go into head on the way and are not counted.
int Read_LocsTmp(Locs_Head* head, Locs_Line* lines, int max, Xch_Report report,
                 const char* file) {
  *head = Locs_Head{};
  return read_list(file, report, lines, max, XCH_LINE, [head](Reader& r, Locs_Line& l) {
    const char* t = r.text;
    if (head_line(r, head->dbf, &head->motorola)) return Line::passed;
    if (std::strncmp(t, "UL", 2) == 0) {
      Cursor c{t + 2};
      return c.number16(0, INT16_MAX, &head->delayC) ? Line::passed : Line::bad;
    }
    Cursor c{t};
    if (c.at_end()) return Line::passed;
    char w[8];
    long rec = 0, a = 0, s = 0;
    int n = 0;
    // The fields are read in file order, and the chain stops at the first that fails, so a later
    // field is not taken from the wrong place.
    bool ok = c.number(1, XCH_LOCS, &rec) && (n = c.word(w, sizeof w)) >= 2 && n <= 3 &&
              c.number(1, XCH_ADDRESS_MAX, &a) && c.number(-XCH_ADDRESS_MAX, XCH_ADDRESS_MAX, &s);
    if (ok) {
      type3(l.type, w);
      ok = loc_type_ok(l.type);
    }
    if (!ok) return Line::bad;
    // the name: the 18 characters after the blank behind the second address
    const char* np = *c.p ? c.p + 1 : c.p;
    name18(l.name, np);
    // The name can hold blanks, so it is passed over by length and not by words. For a line cut
    // short inside the name, rest stops at the terminator and the cursor behind it starts at the
    // end of the text.
    size_t rest = strnlen(np, 18);
    Cursor after{np + rest};
    std::memcpy(l.second_type, "   ", 4);
    if (s != 0) {
      char w2[8];
      int n2 = after.word(w2, sizeof w2);
      // A word of another length leaves the three blanks in place. These are no valid type, so the
      // test below refuses the line; a missing second type (n2 is 0) is accepted and stays blank.
      if (n2 >= 2 && n2 <= 3) type3(l.second_type, w2);
      if (n2 != 0 && !loc_type_ok(l.second_type)) return Line::bad;
    }
    l.record = static_cast<int16_t>(rec);
    l.address = static_cast<int16_t>(a);
    l.second_address = static_cast<int16_t>(s);
    return Line::kept;
  });
}

// ---- wissels.tmp ----

int16_t Write_WisselsTmp(const Wissels_Head& head, const Wissels_Line* lines, int count,
                         const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "DBF=%s \n", head.dbf);
  dos_write(f, head.motorola ? "Motorola protocol\n" : "DCC protocol\n");
  if (head.test) {
    // Both values go out with one decimal, so anything finer is lost on the way to the reader.
    dos_fprintf(f, "WisB=%3.1f \n", static_cast<double>(head.WisB));
    dos_fprintf(f, "Kort=%3.1f \n", static_cast<double>(head.Kort));
    if (head.sfd_off) dos_write(f, "SFD- \n");
  }
  for (int i = 0; i < count; i++) {
    char t[4];
    type3(t, lines[i].type);
    dos_fprintf(f, "%s %3d %3d %3d \n", t, lines[i].address, lines[i].kind, lines[i].contact);
  }
  return commit(f);
}

int Read_WisselsTmp(Wissels_Head* head, Wissels_Line* lines, int max, Xch_Report report,
                    const char* file) {
  *head = Wissels_Head{};
  return read_list(file, report, lines, max, XCH_LINE, [head](Reader& r, Wissels_Line& l) {
    const char* t = r.text;
    if (head_line(r, head->dbf, &head->motorola)) return Line::passed;
    if (std::strncmp(t, "WisB=", 5) == 0 || std::strncmp(t, "Kort=", 5) == 0) {
      Cursor c{t + 5};
      float v = 0;
      // Written as a negated range so that a "nan" taken by strtod is refused too, since each
      // comparison with it is false.
      if (!c.real(&v) || !(v >= 0 && v < 100000)) return Line::bad;
      (t[0] == 'W' ? head->WisB : head->Kort) = v;
      // The file has no separate mark for a test: the presence of a "WisB=", "Kort=" or "SFD" line
      // is what sets it.
      head->test = 1;
      return Line::passed;
    }
    if (std::strncmp(t, "SFD", 3) == 0) {
      head->sfd_off = 1;
      head->test = 1;
      return Line::passed;
    }
    if (t[0] == '\0') return Line::passed;
    // The type is taken by column and not as a word, since its modifier may be a blank. At least
    // three characters are needed for t + 3 to lie inside the line.
    if (std::strlen(t) < 3) return Line::bad;
    type3(l.type, t);
    Cursor c{t + 3};
    return kept_if(wis_type_ok(l.type) && c.number16(1, XCH_TURNOUT_MAX, &l.address) &&
                   c.number16(-99, 3, &l.kind) &&
                   c.number16(-XCH_CONTACT_MAX, XCH_CONTACT_MAX, &l.contact));
  });
}

// ---- hand.tmp ----

int16_t Write_HandTmp(const Hand_Head& head, const Hand_Line* lines, int count,
                      const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "U %d \n1 %d \n2 %d \n3 %d \n", head.delayC, head.S88_aantal_1,
              head.S88_aantal_2, head.S88_aantal_sec);
  for (int i = 0; i < count; i++) {
    const Hand_Line& h = lines[i];
    // The slot has to stay one character wide because the reader takes it from a fixed column.
    // Slots 1 to 15 fit one hexadecimal digit, and 16 is written as 'G', which the reader turns
    // back by 'G' - 'A' + 10 = 16.
    if (h.slot < 16) dos_fprintf(f, "HA:%1X %4d %4d ", h.slot, h.type, h.address);
    else dos_fprintf(f, "HA:G %4d %4d ", h.type, h.address);
    if (h.contact != 0) {
      char ct[16];
      S88_Text(h.contact, ct, sizeof ct);
      dos_fprintf(f, " %s", ct);
    } else {
      // As wide as a blank with the text of a one-digit module, such as " 2.03", so the columns
      // behind it stay in line.
      dos_write(f, " 0   ");
    }
    dos_fprintf(f, "%4d %4d %4d \n", h.max, h.min, h.joystick);
  }
  return commit(f);
}

int Read_HandTmp(Hand_Head* head, Hand_Line* lines, int max, Xch_Report report,
                 const char* file) {
  *head = Hand_Head{};
  return read_list(file, report, lines, max, XCH_LINE, [head](Reader& r, Hand_Line& h) {
    const char* t = r.text;
    if (t[0] == '\0') return Line::passed;
    // The blank in the second place is part of the test for a setting line. A value that is
    // negative or above the int16_t range makes the line bad and leaves the setting unchanged.
    if ((t[0] == 'U' || t[0] == '1' || t[0] == '2' || t[0] == '3') && t[1] == ' ') {
      Cursor c{t + 1};
      int16_t v = 0;
      if (!c.number16(0, INT16_MAX, &v)) return Line::bad;
      switch (t[0]) {
        case 'U': head->delayC = v; break;
        case '1': head->S88_aantal_1 = v; break;
        case '2': head->S88_aantal_2 = v; break;
        default: head->S88_aantal_sec = v; break;
      }
      return Line::passed;
    }
    // t[3] is looked at only when t[2] exists, so a line of just "HA" is not read past its end.
    // Without a usable character the slot stays 0, and the test of ok refuses the line.
    char hc = std::strncmp(t, "HA", 2) == 0 && t[2] ? t[3] : '\0';
    if (hc >= '1' && hc <= '9') h.slot = static_cast<int16_t>(hc - '0');
    else if (hc >= 'A' && hc <= 'G') h.slot = static_cast<int16_t>(hc - 'A' + 10);
    else if (hc >= 'a' && hc <= 'g') h.slot = static_cast<int16_t>(hc - 'a' + 10);
    char ct[16];
    Cursor c{hc ? t + 4 : t};
    bool ok = h.slot != 0 && c.number16(0, 99, &h.type) && (h.type <= 4 || h.type == 99) &&
              c.number16(0, XCH_ADDRESS_MAX, &h.address) && c.word(ct, sizeof ct) > 0;
    // the contact: "0" for none, else module.contact
    if (ok && std::strcmp(ct, "0") != 0) ok = signed_contact(ct, &h.contact) && h.contact > 0;
    // In this file the maximum comes before the minimum; newhand.tmp has them the other way round.
    return kept_if(ok && c.number16(0, INT16_MAX, &h.max) && c.number16(0, INT16_MAX, &h.min) &&
                   c.number16(0, XCH_HANDS, &h.joystick));
  });
}

// ---- s88s88s.tmp ----

int16_t Write_S88sTmp(const S88s_Special* specials, int ns, const S88s_Turnout* turnouts,
                      int nt, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  for (int i = 0; i < ns; i++) {
    const S88s_Special& s = specials[i];
    char text[XCH_LINE];
    special_text(text, sizeof text, s.type, s.contact, s.turnout, s.wtype);
    // Everything but 'A' is written as 'W', matching the way special_text chooses its layout.
    dos_fprintf(f, "%02d %c %s\n", s.index, s.type == 'A' ? 'A' : 'W', text);
  }
  for (int i = 0; i < nt; i++) {
    const S88s_Turnout& w = turnouts[i];
    char t[4];
    type3(t, w.type);
    dos_fprintf(f, "%s %4d ", t, w.address);
    if (w.contact != 0) {
      char ct[16];
      S88_Text(static_cast<int16_t>(std::abs(w.contact)), ct, sizeof ct);
      // Padding, sign and number together keep one width: 19 gives "  2.03", -19 gives " -2.03"
      // and 145 gives " 10.01".
      dos_fprintf(f, "%s%c%s", module_pad(w.contact), w.contact < 0 ? '-' : ' ', ct);
    } else {
      dos_write(f, "     ");
    }
    dos_write(f, "\n");
  }
  return commit(f);
}

int16_t Read_S88sTmp(S88s_Special* specials, int max_s, int* ns, S88s_Turnout* turnouts,
                     int max_t, int* nt, Xch_Report report, const char* file) {
  *ns = *nt = 0;
  Reader r(file, report);
  if (!r.f) return -1;
  while (r.next()) {
    const char* t = r.text;
    if (t[0] == '\0') continue;
    // Both kinds of line share the file, and the second character tells them apart: turnout types
    // are "MA" or "NA", while a special starts with its two-digit index.
    if (t[1] == 'A') {
      // a turnout line: type, address, contact text ('-' inverted; none, or '/', no contact)
      S88s_Turnout w{};
      type3(w.type, t);
      // A line of only two characters ends before t + 3, so the cursor then starts on an empty
      // text and the missing address refuses the line.
      Cursor c{std::strlen(t) > 3 ? t + 3 : ""};
      char ct[16];
      int n = 0;
      bool ok = wis_type_ok(w.type) && c.number16(1, XCH_TURNOUT_MAX, &w.address) &&
                (n = c.word(ct, sizeof ct)) >= 0 &&
                (n == 0 || ct[0] == '/' || signed_contact(ct, &w.contact));
      keep(r, ok, turnouts, nt, max_t, w);
      continue;
    }
    S88s_Special s{};
    Cursor c{t};
    char type[4], w1[8], ct[16];
    bool ok = c.number16(0, XCH_SPECIALS - 1, &s.index) && c.word(type, sizeof type) == 1;
    if (ok && type[0] == 'A') {
      s.type = 'A';
      // The word before the contact, written as "SW", has to be present but its content is not
      // looked at. A negative turnout is accepted for this kind, while a 'W' special needs a
      // positive one.
      ok = c.word(w1, sizeof w1) > 0 && c.word(ct, sizeof ct) > 0 && signed_contact(ct, &s.contact) &&
           c.number16(-XCH_TURNOUT_MAX, XCH_TURNOUT_MAX, &s.turnout) && s.turnout != 0;
    } else if (ok && type[0] == 'W') {
      s.type = 'W';
      int n = c.word(w1, sizeof w1);
      ok = n >= 2 && n <= 3 && c.number16(1, XCH_TURNOUT_MAX, &s.turnout) &&
           c.word(ct, sizeof ct) > 0 && signed_contact(ct, &s.contact);
      if (ok) type3(s.wtype, w1);
    } else {
      ok = false;
    }
    keep(r, ok, specials, ns, max_s, s);
  }
  // The result says only that the file was opened. The numbers of lines kept are in ns and nt,
  // which start from 0 on each call.
  return 1;
}

void S88s_Text(const S88s_Special& s, char* buf, int size) {
  special_text(buf, size, s.type, s.contact, s.turnout, s.wtype);
}

// ---- spx-mfx.tmp ----

int16_t Write_MfxTmp(const Mfx_Tmp& m, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "%d %d %d \n", m.address, m.second_address, m.delayC);
  return commit(f);
}

int16_t Read_MfxTmp(Mfx_Tmp* m, Xch_Report report, const char* file) {
  *m = Mfx_Tmp{};
  Reader r(file, report);
  if (!r.f) return -1;
  if (r.next()) {
    Cursor c{r.text};
    // Parsed into a separate record that is copied only when all three numbers are good, so a
    // refused line leaves m at its defaults and not half filled.
    Mfx_Tmp v{};
    if (c.number16(1, XCH_ADDRESS_MAX, &v.address) &&
        c.number16(0, XCH_ADDRESS_MAX, &v.second_address) && c.number16(0, INT16_MAX, &v.delayC))
      *m = v;
    else
      r.refuse("overgeslagen");
  }
  return 1;
}

// ---- spx-ldw1.tmp .. spx-ldw3.tmp ----

const char* Ldw_File(int family) {
  // Any other family gives an empty text, not null.
  switch (family) {
    case 1: return "SPX-LDW1.tmp";
    case 2: return "SPX-LDW2.tmp";
    case 3: return "SPX-LDW3.tmp";
    default: return "";
  }
}

int16_t Write_LdwTmp(const Ldw_Tmp& t, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  char ty[4], base[9];
  type3(ty, t.type);
  Ldw_Base_Name(t.base, base);
  // The base name stands last because it may be empty; the reader accepts a line that ends after
  // the delay.
  dos_fprintf(f, "%s %d %d %s", ty, t.address, t.delayC, base);
  return commit(f);
}

int16_t Read_LdwTmp(Ldw_Tmp* t, Xch_Report report, const char* file) {
  *t = Ldw_Tmp{};
  Reader r(file, report);
  if (!r.f) return -1;
  if (r.next()) {
    Cursor c{r.text};
    Ldw_Tmp v{};
    char w[8], base[XCH_LINE];
    int n = c.word(w, sizeof w);
    bool ok = n >= 2 && n <= 3 && c.number16(1, XCH_ADDRESS_MAX, &v.address) &&
              c.number16(0, INT16_MAX, &v.delayC) && c.word(base, sizeof base) >= 0;
    if (ok) {
      type3(v.type, w);
      ok = loc_type_ok(v.type);
    }
    if (ok) {
      // Cut to eight before the clean-up, so characters behind the eighth cannot move up when a
      // dropped character makes room.
      base[8] = '\0';
      Ldw_Base_Name(base, v.base);
      *t = v;
    } else {
      r.refuse("overgeslagen");
    }
  }
  return 1;
}

// ---- chd-locs.tmp ----

int16_t Write_ChdLocs(const Chd_Line* lines, int count, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  for (int i = 0; i < count; i++) {
    const Chd_Line& l = lines[i];
    if (l.op == '-') {
      dos_fprintf(f, "- %4d \n", l.key);
    } else if (l.name[0]) {
      char t[4], name[19];
      type3(t, l.type);
      name18(name, l.name);
      // The reader splits the line into words, so the blanks inside and behind the name travel as
      // '%' and are turned back there. A '%' that belongs to the name itself comes back as a
      // blank.
      for (char* p = name; *p; p++)
        if (*p == ' ') *p = '%';
      // The second address is written even when it is 0, so the reader sets has_second for a line
      // of this form and finds address 0 with no type.
      dos_fprintf(f, "+ %d %s %d %s %d ", l.key, t, l.address, name, l.second_address);
      if (l.second_address != 0) {
        char t2[4];
        type3(t2, l.second_type);
        dos_fprintf(f, "%s ", t2);
      }
      dos_write(f, "\n");
    } else {
      // A change without a name puts "X" in the name's place. The reader takes a single character
      // there as no name, and the fields behind it keep their order.
      dos_fprintf(f, "+ %d %.2s %d X ", l.key, l.type, l.address);
      if (l.has_second) dos_fprintf(f, "%d %.2s ", l.second_address, l.second_type);
      if (i + 1 < count) dos_write(f, "\n");
    }
  }
  return commit(f);
}

int Read_ChdLocs(Chd_Line* lines, int max, Xch_Report report, const char* file) {
  return read_list(file, report, lines, max, XCH_SHORT, [](Reader& r, Chd_Line& l) {
    char* t = r.text;
    size_t len = std::strlen(t);
    // A control character left at the end, such as a carriage return, would otherwise stick to the
    // last word or count as one more field.
    if (len > 0 && static_cast<unsigned char>(t[len - 1]) < ' ') t[len - 1] = ' ';
    if (t[0] != '+' && t[0] != '-') return Line::passed;
    l.line = static_cast<int16_t>(r.line);
    // Keeps the line as read, with its number, for the caller; the parsing below works on copies
    // of the words.
    copy(l.text, XCH_SHORT, t);
    l.op = t[0];
    Cursor c{t + 1};
    bool ok;
    if (l.op == '-') {
      ok = c.number16(-XCH_ADDRESS_MAX, XCH_ADDRESS_MAX, &l.key) && l.key != 0;
    } else {
      char w[XCH_SHORT];
      int n = 0;
      // The lower limit leaves out -32768, whose negative does not fit int16_t. Unlike in a '-'
      // line, a key of 0 is allowed here.
      ok = c.number16(INT16_MIN + 1, XCH_ADDRESS_MAX, &l.key) &&
           (n = c.word(w, sizeof w)) > 0 && chd_type(w, n, l.type) &&
           c.number16(1, XCH_ADDRESS_MAX, &l.address);
      if (ok && (n = c.word(w, sizeof w)) > 1) {
        // the name: '%' (the editor's blank) and control characters become blanks
        w[18] = '\0';
        // w was cut to 18 characters just before, the length of a name in the database. The
        // exchange is done on this copy, so l.text keeps the '%' signs.
        for (char* p = w; *p; p++)
          if (*p == '%') *p = ' ';
        name18(l.name, w);
        // the database holds a name between quotes: one inside it would cut the line there
        if (std::strchr(l.name, '"')) ok = false;
      }
      // Anything behind the name has to be a second address with an optional type, and nothing may
      // follow it. A blank rest leaves has_second at 0.
      if (ok && !c.at_end()) {
        l.has_second = 1;
        ok = c.number16(-XCH_ADDRESS_MAX, XCH_ADDRESS_MAX, &l.second_address) &&
             (n = c.word(w, sizeof w)) >= 0 && chd_type(w, n, l.second_type) && c.at_end();
      }
      // an insertion needs the whole locomotive: a type and no key of an address
      if (ok && l.key <= 0 && l.type[0] == '\0') ok = false;
    }
    return kept_if(ok);
  });
}

// ---- CHD-naam.tmp ----

int16_t Write_ChdNaam(const char* cv_name, const char* file) {
  // Tested before the file is created, so a refused name leaves the file untouched.
  if (!Xch_CV_Name(cv_name)) return -1;
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "del %s\n", cv_name);
  return commit(f);
}

int16_t Read_ChdNaam(char* cv_name, const char* database, Xch_Report report, const char* file) {
  cv_name[0] = '\0';
  Reader r(file, report);
  if (!r.f) return -1;
  // An empty file gives 0, the same as a refused line: there is no name to act on. Only an
  // accepted name gives 1.
  if (!r.next()) return 0;
  // "del", one blank, the name; blanks after it are passed over
  char* t = r.text;
  size_t len = std::strlen(t);
  while (len > 0 && (t[len - 1] == ' ' || t[len - 1] == '\t')) t[--len] = '\0';
  const char* name = t + 4;
  // The order matters: name is looked at only after "del " has matched, which proves that t + 4
  // lies inside the line. The comparison with database ignores case and is left out when database
  // is null.
  bool ok = strncasecmp(t, "del ", 4) == 0 && Xch_CV_Name(name) &&
            !(database && strcasecmp(name, database) == 0);
  if (!ok) {
    r.refuse("niet verwijderd");
    return 0;
  }
  copy(cv_name, XCH_NAME, name);
  return 1;
}

// ---- newprog.tmp ----

int16_t Write_NewProg(const char* cv_name, const NewProg_Line* lines, int count,
                      const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_fprintf(f, "%s \n", cv_name);
  for (int i = 0; i < count; i++) dos_fprintf(f, " %3d %3d \n", lines[i].cv, lines[i].value);
  return commit(f);
}

int Read_NewProg(char* cv_name, NewProg_Line* lines, int max, Xch_Report report,
                 const char* file) {
  cv_name[0] = '\0';
  return read_list(file, report, lines, max, XCH_LINE, [cv_name](Reader& r, NewProg_Line& l) {
    Cursor c{r.text};
    // The first line is the file name by position. When it is refused, cv_name stays empty and the
    // values behind it are still read, so the caller has to test cv_name as well as the count.
    if (r.line == 1) {
      char w[XCH_LINE];
      if (c.word(w, sizeof w) > 0 && Xch_CV_Name(w)) copy(cv_name, XCH_NAME, w);
      else r.refuse("geen CV-bestand");
      return Line::passed;
    }
    if (c.at_end()) return Line::passed;
    return kept_if(c.number16(1, XCH_CV_MAX, &l.cv) && c.number16(-255, 255, &l.value));
  });
}

// ---- newwis.tmp ----

int16_t Write_NewWis(const NewWis_Line* lines, int count, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  for (int i = 0; i < count; i++) {
    char t[4];
    type3(t, lines[i].type);
    dos_fprintf(f, "%s %4d %3d %3d \n", t, lines[i].number, lines[i].kind, lines[i].contact);
  }
  return commit(f);
}

int Read_NewWis(NewWis_Line* lines, int max, Xch_Report report, const char* file) {
  return read_list(file, report, lines, max, XCH_LINE, [](Reader& r, NewWis_Line& l) {
    const char* t = r.text;
    if (t[0] == '\0') return Line::passed;
    l.line = static_cast<int16_t>(r.line);
    // Three characters are needed before the type can be taken by column and the cursor set behind
    // it. The line number is stored earlier and goes along with each line kept.
    bool ok = std::strlen(t) >= 3;
    if (ok) {
      type3(l.type, t);
      Cursor c{t + 3};
      ok = wis_type_ok(l.type) && c.number16(-XCH_TURNOUT_MAX, XCH_TURNOUT_MAX, &l.number) &&
           c.number16(-99, 3, &l.kind) &&
           c.number16(-XCH_CONTACT_MAX, XCH_CONTACT_MAX, &l.contact);
    }
    // Passed over without a message, but only after the other fields have parsed; a malformed line
    // with number 0 is still reported.
    if (ok && l.number == 0) return Line::passed;  // number 0: nothing to do
    return kept_if(ok);
  });
}

// ---- newhand.tmp ----

int16_t Write_NewHand(const NewHand_Line* lines, int count, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  // Two passes over the same lines, so the file has the negative slots first and the positive ones
  // after them, whatever order the caller used. A slot of 0 is written by neither.
  for (int i = 0; i < count; i++) {
    const NewHand_Line& h = lines[i];
    if (h.slot < 0) dos_fprintf(f, "-%02d \n", -h.slot);
  }
  for (int i = 0; i < count; i++) {
    const NewHand_Line& h = lines[i];
    if (h.slot <= 0) continue;
    // Type 1 carries minimum, maximum and joystick, while the others carry one contact as a plain
    // number. The reader chooses by the same type and gets 19 from "19" as well as from "2.03".
    if (h.type == 1)
      dos_fprintf(f, "+%02d %4d %4d %4d %4d %4d \n", h.slot, h.type, h.address, h.min, h.max,
                  h.joystick);
    else
      dos_fprintf(f, "+%02d %4d %4d %4d \n", h.slot, h.type, h.address, h.contact);
  }
  return commit(f);
}

int Read_NewHand(NewHand_Line* lines, int max, Xch_Report report, const char* file) {
  return read_list(file, report, lines, max, XCH_LINE, [](Reader& r, NewHand_Line& h) {
    Cursor c{r.text};
    if (c.at_end()) return Line::passed;
    h.line = static_cast<int16_t>(r.line);
    // The sign is read as part of the number: "-05" gives slot -5, which needs no further fields,
    // and "+05" gives slot 5.
    bool ok = c.number16(-XCH_HANDS, XCH_HANDS, &h.slot) && h.slot != 0;
    if (ok && h.slot > 0) {
      // slot, type, address, a word (game port: the minimum; S88: the contact), a number
      char w[16];
      ok = c.number16(0, 4, &h.type) && c.number16(0, XCH_ADDRESS_MAX, &h.address) &&
           (h.type == 0 || h.address != 0) && c.word(w, sizeof w) > 0;
      if (ok && h.type == 1) {
        Cursor m{w};
        // at_end demands that the word is a number and nothing more, so a contact text such as
        // "2.03" is refused as a minimum.
        ok = m.number16(0, INT16_MAX, &h.min) && m.at_end() && c.number16(0, INT16_MAX, &h.max);
        // The joystick is optional: when it is missing or not 1 or 2 the line is kept with 0.
        if (ok && !c.number16(1, 2, &h.joystick)) h.joystick = 0;
      } else if (ok) {
        h.contact = S88_Number(w);
        // S88_Number gives 0 for text that is no number, which would pass as no contact; the digit
        // test keeps the two apart. A written 0 is accepted.
        ok = std::isdigit(static_cast<unsigned char>(w[0])) && h.contact >= 0 &&
             h.contact <= XCH_CONTACT_MAX;
      }
    }
    return kept_if(ok);
  });
}

// ---- news88s.tmp ----

int16_t Write_NewS88s(const NewS88s_Line* lines, int count, const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  for (int i = 0; i < count; i++) {
    const NewS88s_Line& l = lines[i];
    char text[XCH_LINE];
    special_text(text, sizeof text, l.type, l.contact, l.turnout, l.wtype);
    // An insertion has no index and gets blanks instead, so that the text starts in column 7 for
    // each kind of line, where the reader expects it.
    if (l.op == 'I') dos_fprintf(f, "I%c    %s\n", l.type, text);
    else dos_fprintf(f, "%c%c %2d %s\n", l.op, l.type, l.index, text);
  }
  return commit(f);
}

int Read_NewS88s(NewS88s_Line* lines, int max, Xch_Report report, const char* file) {
  return read_list(file, report, lines, max, XCH_SHORT, [](Reader& r, NewS88s_Line& l) {
    const char* t = r.text;
    if (t[0] == '\0') return Line::passed;
    l.line = static_cast<int16_t>(r.line);
    l.op = t[0];
    l.type = t[1];
    // the line kind and a 'W' special's type code are blanked, the rest read by kind
    char b[XCH_SHORT + 1];
    // b has one character more than a line for the blank added behind it.
    copy(b, XCH_SHORT, t);
    std::strcat(b, " ");
    // Positions 0 and 1 hold the operation and the kind, 6 to 8 the type code or the "SW" of an
    // 'A' line. In "CW  3 MA+   12" this leaves the numbers 3 and 12, which can then be read in
    // turn.
    static const size_t kBlanked[] = {0, 1, 6, 7, 8};
    size_t blen = std::strlen(b);
    for (size_t k : kBlanked)
      if (k < blen) b[k] = ' ';
    Cursor c{b};
    char ct[16];
    bool with_index = l.op == 'C' || l.op == 'D';
    bool ok = (l.op == 'I' || with_index) && (l.type == 'A' || l.type == 'W') &&
              (!with_index || c.number16(0, XCH_SPECIALS - 1, &l.index));
    if (ok && l.type == 'W') {
      // A deletion needs only a turnout other than 0 and does not read the contact. The other
      // operations need a positive turnout followed by a valid contact.
      ok = c.number16(-XCH_TURNOUT_MAX, XCH_TURNOUT_MAX, &l.turnout) && l.turnout != 0 &&
           (l.op == 'D' || (l.turnout > 0 && c.word(ct, sizeof ct) > 0 &&
                            signed_contact(ct, &l.contact)));
    } else if (ok) {
      // Here the contact stands before the turnout, so its word has to be taken even for a
      // deletion, where its content may fail to parse without harm.
      ok = c.word(ct, sizeof ct) > 0 && (signed_contact(ct, &l.contact) || l.op == 'D') &&
           c.number16(-XCH_TURNOUT_MAX, XCH_TURNOUT_MAX, &l.turnout) && l.turnout != 0;
    }
    return kept_if(ok);
  });
}

// ---- spx-init.tmp ----

int16_t Write_SpxInit(const char* file) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  dos_write(f, "Change");
  return commit(f);
}

// ---- spx-spec.tmp ----

int16_t Read_SpecTmp(Spec_Tmp* s, const char* file) {
  *s = Spec_Tmp{};
  // The defaults are set before the file is opened, so they also hold when it is missing and -1
  // comes back.
  s->com_B = 1;
  s->com_I = 2;
  s->booster_com = 1;
  // No report function is passed, so nothing in this file gives a message.
  Reader r(file, nullptr);
  if (!r.f) return -1;
  if (r.next()) copy(s->switches, XCH_LINE, r.text);
  if (r.next()) {
    Cursor c{r.text};
    long v = 0;
    // The fields have no names and are read by position. A number that cannot be read leaves its
    // default and does not move the cursor past the text, so the next field is tried on that same
    // text.
    c.word(s->s88, XCH_LINE);
    if (c.number(INT16_MIN, INT16_MAX, &v)) s->S88n_count = static_cast<int16_t>(v);
    c.real(&s->Marklin_Short);
    c.real(&s->Marklin_Long);
    if (c.number(INT32_MIN, INT32_MAX, &v)) s->Wissel_delay = static_cast<int32_t>(v);
    if (c.number(INT32_MIN, INT32_MAX, &v)) s->Wissel_init = static_cast<int32_t>(v);
    if (c.number(INT32_MIN, INT32_MAX, &v)) s->KortAfsl = static_cast<int32_t>(v);
    c.number16(INT16_MIN, INT16_MAX, &s->com_B);
    c.number16(INT16_MIN, INT16_MAX, &s->com_I);
    c.number16(INT16_MIN, INT16_MAX, &s->crane);
    c.word(s->turntable, XCH_LINE);
    c.number16(INT16_MIN, INT16_MAX, &s->ClockFreq);
  }
  if (r.next()) {
    Cursor c{r.text};
    // Fills entries 1 to 5 and stops at the first that cannot be read; the entries from there on
    // keep 0 from the reset.
    for (int i = 1; i <= 5; i++)
      if (!c.number16(INT16_MIN, INT16_MAX, &s->count[i])) break;
  }
  while (r.next()) {
    // From the fourth line on the first letter decides, in any order. 'I' and 'L' lines share one
    // field, so the later of them stays.
    switch (r.text[0]) {
      case 'G': s->gamepoort = 1; break;
      case 'I':
      case 'L': copy(s->host, XCH_LINE, r.text); break;
      case 'd': s->debug = 1; break;
      case 'D': copy(s->database, XCH_LINE, r.text); break;
      default: break;
    }
  }
  // Worked out after the whole file has been read, so it follows com_B from the file or its
  // default of 1. A port number outside 1..4 becomes 0.
  s->booster_com = s->com_B >= 1 && s->com_B <= 4 ? s->com_B : 0;
  return 1;
}
