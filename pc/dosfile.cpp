// DOS text files of the working directory: resolution without regard to case, tolerant line
// reading and saves that replace a file in one step (see dosfile.h).
#include "pc/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

// Works on whole files in memory. For reading, dos_open_read loads the text up to the first ^Z and
// closes the descriptor at once; dos_read_line then moves pos through it. For a save, dos_create
// makes an empty buffer, dos_write and dos_fprintf append to it, and the disk is touched only in
// dos_commit. The writing flag keeps the two uses apart, so a read handle cannot be written or
// committed. A handle stays in g_files until dos_commit, dos_close or dosfile_close_all frees it.
struct DosFile {
  bool writing = false;
  std::string name;  // as the program gave it
  std::string text;  // the whole file when reading; the text to save when writing
  size_t pos = 0;
};

namespace {

std::string g_error;
bool g_missing = false;  // the last dos_open_read found no file of the name
std::set<DosFile*> g_files;  // open for reading or being saved

DosFile* new_file() {
  DosFile* f = new DosFile;
  g_files.insert(f);
  return f;
}

void free_file(DosFile* f) {
  // Only a pointer still in the set is deleted, so null or an unregistered handle does nothing.
  if (f && g_files.erase(f)) delete f;
}
pc::DosFault g_fault = pc::DosFault::none;

constexpr char kCtrlZ = 0x1A;
// The temporary file of a save: mkstemp puts six letters or digits in place of the X's.
constexpr char kSaveTemplate[] = ".~spx-save-XXXXXX";
// sizeof counts the terminating zero: 18 - 1 - 6 leaves the 11 characters before the X's.
constexpr size_t kSavePrefix = sizeof kSaveTemplate - 1 - 6;

void set_error(const char* name, const char* why) {
  g_error = std::string(name ? name : "") + ": " + why;
}

void set_errno_error(const char* name) { set_error(name, std::strerror(errno)); }

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is left for the caller to report.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Durability of the rename itself; a failure here does not undo the save.
void sync_directory() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// A DOS name with no base before its extension (".TA1": the settings file of a locomotive
// without a name): a point and one to three letters or digits.
static bool empty_base(const char* name) {
  size_t n = std::strlen(name);
  if (name[0] != '.' || n < 2 || n > 4) return false;
  for (size_t i = 1; i < n; i++)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

int dos_name_ok(const char* name) {
  if (!name || !*name) {
    set_error("\"\"", "not a plain file name of the working directory");
    return 0;
  }
  size_t n = std::strlen(name);
  // Below 256 bytes a name and its zero fit the char[256] buffers of the callers. Two points in a
  // row are refused anywhere, so "A..B" fails as well.
  bool ok = n < 256 && (name[0] != '.' || empty_base(name)) && !std::strstr(name, "..");
  for (size_t i = 0; ok && i < n; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) ok = false;
  }
  if (!ok) set_error(name, "not a plain file name of the working directory");
  return ok ? 1 : 0;
}

int dos_find(const char* name, char* real, int size) {
  if (!dos_name_ok(name) || size <= 0) return 0;
  struct stat st;
  std::string found;
  // lstat finds a link itself, even one that leads nowhere, so the name counts as taken and
  // callers can refuse it as no plain file.
  if (::lstat(name, &st) == 0) {
    found = name;
  } else {
    DIR* d = ::opendir(".");
    if (!d) return 0;
    while (struct dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, name) == 0) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  // A name that does not fit with its zero is reported as not found rather than cut, since a cut
  // name could be another file's.
  if (found.empty() || found.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(real, found.c_str(), found.size() + 1);
  return 1;
}

DosFile* dos_open_read(const char* name) {
  char real[256];
  g_missing = false;
  if (!dos_find(name, real, sizeof real)) {
    // dos_find also returns 0 for a refused name. Asking again keeps the refusal's message and
    // leaves g_missing false, so callers do not take it for an absent file.
    if (dos_name_ok(name)) {
      set_error(name, "file not found");
      g_missing = true;
    }
    return nullptr;
  }
  // O_NOFOLLOW and the regular-file test keep links and devices (the COMn links) out.
  int fd = ::open(real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_errno_error(name);
    return nullptr;
  }
  struct stat st;
  // Tests the open descriptor, not the name, so the answer holds for the very file that is read
  // below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    set_error(name, "not a plain file");
    ::close(fd);
    return nullptr;
  }
  DosFile* f = new_file();
  f->name = name;
  char buf[4096];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      set_errno_error(name);
      ::close(fd);
      free_file(f);
      return nullptr;
    }
    if (r == 0) break;
    f->text.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  // As DOS text mode: ^Z ends the file.
  size_t z = f->text.find(kCtrlZ);
  if (z != std::string::npos) f->text.resize(z);
  return f;
}

int dos_read_line(DosFile* f, std::string* line) {
  if (!f || f->writing || !line) return 0;
  if (f->pos >= f->text.size()) return 0;
  // For "A\r\nB" the first call finds end 2, drops the CR, gives "A" and sets pos to 3. The second
  // finds no line feed, gives "B" and sets pos to 4, the size, so the third returns 0. A final
  // line feed therefore adds no empty line.
  size_t end = f->text.find('\n', f->pos);
  size_t next = end == std::string::npos ? f->text.size() : end + 1;
  if (end == std::string::npos) end = f->text.size();
  size_t stop = end;
  while (stop > f->pos && f->text[stop - 1] == '\r') stop--;
  line->assign(f->text, f->pos, stop - f->pos);
  f->pos = next;
  return 1;
}

int dos_read_line(DosFile* f, char* buf, int size) {
  if (!f || f->writing || size <= 0) return 0;
  std::string line;
  if (!dos_read_line(f, &line)) return 0;
  size_t n = line.size();
  // With size 5, "ABCDEFG" becomes "ABCD"; pos is already past the whole line, so the next call
  // does not return "EFG".
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buf, line.data(), n);
  buf[n] = '\0';
  return 1;
}

int dos_exists(const char* name) {
  // Reads the whole file just to answer, and so also changes what dos_missing reports.
  DosFile* f = dos_open_read(name);
  if (!f) return 0;
  dos_close(f);
  return 1;
}

int dos_delete(const char* name) {
  char real[256];
  if (!dos_name_ok(name)) return -1;
  // A missing file counts as deleted; only a refused name or a failed removal gives -1.
  if (!dos_find(name, real, sizeof real)) return 0;
  struct stat st;
  if (::lstat(real, &st) != 0) return 0;
  if (!S_ISREG(st.st_mode)) {
    set_error(name, "not a plain file");
    return -1;
  }
  if (::unlink(real) != 0) {
    set_errno_error(name);
    return -1;
  }
  return 0;
}

DosFile* dos_create(const char* name) {
  if (!dos_name_ok(name)) return nullptr;
  DosFile* f = new_file();
  f->writing = true;
  f->name = name;
  return f;
}

int dos_write(DosFile* f, const char* text) {
  if (!f || !f->writing || !text) return -1;
  f->text += text;
  return 0;
}

int dos_fprintf(DosFile* f, const char* fmt, ...) {
  if (!f || !f->writing) return -1;
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring call uses up ap, so the second pass needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(ap2);
    return -1;
  }
  // One byte more for the zero vsnprintf writes, cut off again below: "%d" with 123 gives n = 3, a
  // buffer of 4 and 3 characters appended.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap2);
  va_end(ap2);
  s.resize(static_cast<size_t>(n));
  f->text += s;
  return n;
}

int dos_commit(DosFile* f) {
  if (!f || !f->writing) return -1;
  std::string name = f->name;
  std::string text;
  // The text is moved out and the handle freed before anything can fail, so every later return
  // leaves f invalid.
  text.swap(f->text);
  free_file(f);
  pc::DosFault fault = g_fault;
  // A fault serves one commit only, even one that returns early.
  g_fault = pc::DosFault::none;

  // Replace the file under the spelling it already has, so no twin of another case appears.
  char real[256];
  // With "Data.txt" on disk, saving "DATA.TXT" replaces "Data.txt".
  std::string target = dos_find(name.c_str(), real, sizeof real) ? real : name;
  mode_t mode = 0644;
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      set_error(name.c_str(), "not a plain file");
      return -1;
    }
    // The rename puts a new file in place of the old, so the old permissions must be carried over;
    // mkstemp's own are for the owner alone.
    mode = st.st_mode & 07777;
  }

  char tmp[sizeof kSaveTemplate];
  std::memcpy(tmp, kSaveTemplate, sizeof tmp);
  int fd = ::mkstemp(tmp);
  if (fd < 0) {
    set_errno_error(name.c_str());
    return -1;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && fault == pc::DosFault::write) {
    write_all(fd, text.data(), text.size() / 2);
    // Set after the partial write, which may have changed errno itself.
    errno = ENOSPC;
    ok = false;
  }
  if (ok) ok = write_all(fd, text.data(), text.size());
  // The data must be on the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (ok) ok = ::fsync(fd) == 0;
  // close and unlink may overwrite errno, so the first cause is kept for the message.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    saved = errno;
    ok = false;
  }
  if (ok && fault == pc::DosFault::rename) {
    saved = EIO;
    ok = false;
  }
  if (ok && ::rename(tmp, target.c_str()) != 0) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp);
    errno = saved;
    set_errno_error(name.c_str());
    return -1;
  }
  sync_directory();
  return 0;
}

void dos_close(DosFile* f) { free_file(f); }

int dos_missing() { return g_missing ? 1 : 0; }

const char* dos_error() { return g_error.c_str(); }

namespace pc {

void dosfile_fault(DosFault fault) { g_fault = fault; }

void dosfile_close_all() {
  // Deletes directly because free_file would erase from the set during the loop over it.
  for (DosFile* f : g_files) delete f;
  g_files.clear();
}

void dosfile_remove_stale_saves() {
  DIR* d = ::opendir(".");
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    // Length and prefix must both match, and the six last characters are checked below, so other
    // files with a similar name stay.
    if (std::strlen(n) != kSavePrefix + 6 || std::strncmp(n, kSaveTemplate, kSavePrefix) != 0)
      continue;
    bool form = true;
    for (size_t i = kSavePrefix; i < kSavePrefix + 6; i++)
      if (!std::isalnum(static_cast<unsigned char>(n[i]))) form = false;
    struct stat st;
    if (form && ::lstat(n, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(n);
  }
  ::closedir(d);
}

}  // namespace pc
