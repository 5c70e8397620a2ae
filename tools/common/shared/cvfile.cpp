// The CV file: name rule, reader and writer (see cvfile.h). Calls the DOS file layer and the
// exchange module's report of a skipped line and spxshared's integer scanner.
#include "tools/common/shared/cvfile.h"

#include <cctype>
#include <cstring>

#include "pc/dosfile.h"
#include "tools/common/shared/spxshared.h"

void CV_File_Name(const char* loc_name, char* out) {
  bool ended = false;
  for (int i = 0; i < 8; i++) {
    char c = ended ? ' ' : loc_name[i];
    if (c == '\0') {
      ended = true;
      c = ' ';
    }
    if (c == '.') c = '_';
    else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
    out[i] = c;
  }
  std::memcpy(out + 8, ".DCC", 5);
}

void CV_Clear(int16_t* table) {
  for (int i = 0; i < CV_TABLE; i++) table[i] = -1;
}

int CV_Read(const char* file, int16_t* table, Xch_Report report) {
  DosFile* f = dos_open_read(file);
  if (!f) return -1;
  char text[XCH_SHORT];
  int line = 0, taken = 0;
  while (dos_read_line(f, text, sizeof text)) {
    ++line;
    long cv = 0, value = 0;
    const char* p = text + std::strspn(text, " \t");
    // the number, at least one blank, the value
    bool two = Scan_Int(p, &p, &cv) && (*p == ' ' || *p == '\t') &&
               Scan_Int(p + std::strspn(p, " \t"), &p, &value);
    if (!two || cv < 1 || cv > XCH_CV_MAX || value < 0 || value > 255) {
      // a blank line is no line at all
      if (text[std::strspn(text, " \t")] != '\0')
        Xch_Refuse(report, file, line, text, "overgeslagen");
      continue;
    }
    table[cv] = static_cast<int16_t>(value);
    ++taken;
  }
  dos_close(f);
  return taken;
}

int16_t CV_Write(const char* file, const int16_t* table, int value_width) {
  DosFile* f = dos_create(file);
  if (!f) return -1;
  for (int cv = 1; cv <= XCH_CV_MAX; cv++)
    if (table[cv] >= 0 && table[cv] <= 255) dos_fprintf(f, "%3d %*d \n", cv, value_width, table[cv]);
  return dos_commit(f) == 0 ? 0 : -1;
}
