// Parameter values: Scan_Int, Read_Float, the S88 count limits and the database-name rule.
// Called by the main program's parameter reader and by SPX-INIT; calls pc/dosfile's name check.
#include "tools/common/shared/spxshared.h"

#include <cstdlib>
#include <cstring>

#include "pc/dosfile.h"

void Scan_Tokens(const char* text, int16_t (*apply)(const std::string& token)) {
  std::string t = text ? text : "";
  if (!t.empty() && t.back() == '\n') t.back() = ' ';
  else if (t.empty() || t.back() != ' ') t += ' ';

  size_t pos = 0;
  for (;;) {
    // Drop the word in front (the label the first time, then the token just handled).
    pos++;
    while (pos < t.size() && t[pos] != ' ') pos++;
    while (pos < t.size() && t[pos] == ' ') pos++;
    if (pos >= t.size() || t.size() - pos < 2) break;
    size_t end = t.find(' ', pos);
    if (!apply(t.substr(pos, end - pos))) break;
  }
}

int16_t Scan_Int(const char* s, const char** end, long* v) {
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  if (*p < '0' || *p > '9') return 0;
  long r = 0;
  for (int digits = 0; *p >= '0' && *p <= '9'; p++) {
    if (++digits > 9) return 0;
    r = r * 10 + (*p - '0');
  }
  *v = *s == '-' ? -r : r;
  *end = p;
  return 1;
}

int16_t Read_Float(const char* token, float* value) {
  if (!token || std::strlen(token) < 4) return 0;
  const char* s = token + 3;
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  int digits = 0, points = 0, whole = 0;
  for (; *p; p++) {
    if (*p >= '0' && *p <= '9') {
      digits++;
      if (points == 0) whole++;
    } else if (*p == '.' && points == 0) {
      points++;
    } else {
      break;
    }
  }
  // no exponent, no names such as "inf": what strtod reads beyond a plain fraction is refused;
  // at most 11 digits before the point, so the value written back with one decimal is read
  if (digits == 0 || digits > 12 || whole > 11 || *p != '\0') return 0;
  *value = static_cast<float>(std::strtod(s, nullptr));
  return 1;
}

int16_t S88_Counts_Ok(long primary, long secondary) {
  // Both chains share the module words of the contact arrays.
  return primary >= 0 && secondary >= 0 && primary + secondary <= S88_MODULES_ALL;
}

int16_t Dbf_Name(const char* given, char* name) {
  size_t n = std::strlen(given);
  const char* dot = std::strchr(given, '.');
  const char* ext = !dot ? ".dbf" : dot == given + n - 1 ? "dbf" : "";
  if (n + std::strlen(ext) > static_cast<size_t>(DBF_NAME_MAX)) return 0;
  char full[DBF_NAME_MAX + 1];
  std::memcpy(full, given, n);
  std::strcpy(full + n, ext);
  if (!dos_name_ok(full)) return 0;
  std::strcpy(name, full);
  return 1;
}
