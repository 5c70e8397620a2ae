// SPX-LOCS's outputs: the reprogramming request newprog.tmp, and at the end of the run the CV
// files that follow the locomotives' new names, CHD-naam.tmp and the change list chd-locs.tmp.
//
// What is written follows the final state of the run: a rename undone before the end, or of a
// row that is deleted, moves no file. A CV file is copied to its new name and read back before
// the old one is named for deletion; an existing file of the new name that another locomotive
// keeps using is not overwritten. Nothing is reported as done that was not written: every
// failure goes to Out_Error, which the end of the run shows.
//
// Owns Out_Error and the CV tables of the copies. Called by locs_edit.cpp (Write_Prog_Request
// at the answer J, Write_Outputs at the end). Calls the exchange module's writers, the CV file
// module (tools/common/shared/cvfile.h), the DOS file test and the console.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/conio.h"
#include "pc/dosfile.h"
#include "tools/common/shared/cvfile.h"
#include "tools/common/spxtools.h"
#include "tools/editors/editors.h"
#include "tools/editors/locs.h"

namespace spxlocs {

char Out_Error[OUT_ERRORS][47];
int16_t n_Out_Error = 0;

void Out_Error_Clear() { n_Out_Error = 0; }

namespace {

void out_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out_error(const char* format, ...) {
  if (n_Out_Error >= OUT_ERRORS) return;
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(Out_Error[n_Out_Error++], sizeof Out_Error[0], format, ap);
  va_end(ap);
}

// ---- CV files ----

// The CVs of each renamed row's old file, read before any file is written, so that two
// locomotives that swap names both keep their CVs.
int16_t CV_Copy[LOCS_MAX + 1][CV_TABLE];
int16_t CV_Check[CV_TABLE];

struct Rename {
  char from[13];
  char to[13];
  bool read;  // the old file was read into CV_Copy
};
Rename Renames[LOCS_MAX + 1];

// 1 when a row other than i that stays in the table has the CV file name as its own.
bool used_by_other(int16_t i, const char* cv) {
  for (int16_t j = 1; j <= loc_Max; j++) {
    if (j == i || LOC[j].del) continue;
    char name[13];
    CV_File_Name(LOC[j].naam, name);
    if (std::strcmp(name, cv) == 0) return true;
  }
  return false;
}

// At the cursor, blue on cyan.
void show_copy(const char* text) {
  textcolor(BLUE);
  textbackground(CYAN);
  cputs(text);
}

// 1 when the file now holds exactly the row's CVs.
bool copy_checked(int16_t i) {
  if (CV_Write(Renames[i].to, CV_Copy[i], 3) != 0) return false;
  CV_Clear(CV_Check);
  if (CV_Read(Renames[i].to, CV_Check, nullptr) < 0) return false;
  return std::memcmp(CV_Check, CV_Copy[i], sizeof CV_Check) == 0;
}

void follow_cv_files() {
  // first every old file whose locomotive keeps a new name
  for (int16_t i = 1; i <= loc_Max; i++) {
    const LocEdit_Record& r = LOC[i];
    Rename& m = Renames[i];
    m.read = false;
    if (r.del || r.init_adres == 0) continue;
    CV_File_Name(r.init_naam, m.from);
    CV_File_Name(r.naam, m.to);
    if (std::strcmp(m.from, m.to) == 0) continue;
    CV_Clear(CV_Copy[i]);
    m.read = CV_Read(m.from, CV_Copy[i], nullptr) >= 0;
  }
  // then the copies, in list order
  char last[13] = "";
  for (int16_t i = 1; i <= loc_Max; i++) {
    const Rename& m = Renames[i];
    if (!m.read) continue;
    if (dos_exists(m.to) && used_by_other(i, m.to)) {
      out_error("%s bestaat al: niet overschreven", m.to);
      out_error("%s blijft bewaard", m.from);
      continue;
    }
    // row 12 of the window from column 30: "old wordt in new veranderd", as the copy goes
    Menu_Whole();
    gotoxy(30, 12);
    char text[40];
    std::snprintf(text, sizeof text, "%s wordt in ", m.from);
    show_copy(text);
    if (!copy_checked(i)) {
      out_error("CV-bestand %s niet geschreven", m.to);
      continue;
    }
    std::snprintf(text, sizeof text, "%s veranderd", m.to);
    show_copy(text);
    // an old file that another locomotive still has is kept
    if (!used_by_other(i, m.from)) std::memcpy(last, m.from, sizeof last);
  }
  if (last[0] && Write_ChdNaam(last) != 0) {
    out_error("CHD-naam.tmp niet geschreven,");
    out_error("%s blijft bewaard", last);
  }
}

// ---- the change list ----

void write_changes() {
  static Chd_Line lines[LOCS_MAX];  // a line a row at most
  int n = 0;
  for (int16_t i = 1; i <= loc_Max; i++) {
    const LocEdit_Record& r = LOC[i];
    if (!r.del || r.init_adres == 0) continue;
    Chd_Line& l = lines[n++];
    l = Chd_Line{};
    l.op = '-';
    l.key = static_cast<int16_t>(std::abs(r.init_adres));
  }
  for (int16_t i = 1; i <= loc_Max; i++) {
    const LocEdit_Record& r = LOC[i];
    if (r.del || !Row_Changed(r) || r.adres < 1) continue;
    Chd_Line& l = lines[n++];
    l = Chd_Line{};
    l.op = '+';
    l.key = r.init_adres != 0 ? static_cast<int16_t>(std::abs(r.init_adres))
                              : static_cast<int16_t>(-Loc_Pos[i]);
    std::snprintf(l.type, sizeof l.type, "%.3s", r.type);
    l.address = r.adres;
    std::snprintf(l.name, sizeof l.name, "%.18s", r.naam);
    l.has_second = 1;
    l.second_address = r.adres2;
    std::snprintf(l.second_type, sizeof l.second_type, "%.3s", r.type2);
  }
  if (n == 0) return;
  if (Write_ChdLocs(lines, n) != 0) {
    out_error("chd-locs.tmp niet geschreven:");
    out_error("de veranderingen gaan verloren");
  }
}

// The end-of-run errors in the help pane, then the countdown, so that they can be read before
// the main program draws its screen again.
void show_errors() {
  if (n_Out_Error == 0) return;
  window(30, W_top + 14, 75, W_top + 20);
  textbackground(CYAN);
  clrscr();
  textcolor(RED);
  for (int i = 0; i < n_Out_Error; i++) {
    gotoxy(1, i + 1);
    cputs(Out_Error[i]);
  }
  Aftellen();
}

}  // namespace

int16_t Write_Prog_Request(const LocEdit_Record& r) {
  NewProg_Line cv[3];
  int n = 0;
  int16_t a = r.adres;
  if (r.type[1] == '3') {
    cv[n++] = {17, static_cast<int16_t>((a >> 8) + 192)};
    cv[n++] = {18, static_cast<int16_t>(a & 255)};
    cv[n++] = {29, 34};
  } else {
    cv[n++] = {1, a};
    cv[n++] = {29, -32};
    cv[n++] = {29, static_cast<int16_t>(r.type[1] == '1' ? 2 : -2)};
  }
  char name[13];
  CV_File_Name(r.naam, name);
  return Write_NewProg(name, cv, n) == 0 ? 0 : -1;
}

void Write_Outputs() {
  follow_cv_files();
  write_changes();
  show_errors();
}

}  // namespace spxlocs
