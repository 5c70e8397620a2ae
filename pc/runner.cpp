// The runner: starts the build's programs by name and deletes plain files; see runner.h.
#include "pc/runner.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/console.h"
#include "pc/devices.h"
#include "pc/dosfile.h"
#include "pc/pc.h"
#include "pc/track.h"

extern char** environ;

int dos_errno = 0;

namespace pc {

namespace {

// DOS passed at most 126 characters of command tail to a program.
constexpr size_t kMaxTail = 126;

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' ||
                               line[i] == '\n'))
      ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           line[i] != '\n')
      ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A plain name: no drive, directory, wildcard, nothing that could leave the directory.
bool plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '<' ||
        c == '>' || c == '|' || c == '"')
      return false;
  }
  return true;
}

// The entry of dir whose name equals want without regard to case; "" when there is none.
std::string find_in_dir(const std::string& dir, const std::string& want) {
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, want.c_str()) == 0) {
      found = e->d_name;
      if (found == want) break;  // an exact match wins over a case variant
    }
  }
  closedir(d);
  return found;
}

std::string strip_exe(const std::string& name) {
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
    return name.substr(0, name.size() - 4);
  return name;
}

RunResult refused(int err, const std::string& why) {
  RunResult r;
  r.error = err;
  r.detail = why;
  return r;
}

// The rules of a plain file name of the working directory are the DOS layer's (dosfile).
RunResult run_del(const std::vector<std::string>& words) {
  if (words.size() != 2) return refused(DOS_EACCES, "del takes one plain file name");
  if (!plain_name(words[1]) || dos_delete(words[1].c_str()) != 0)
    return refused(DOS_EACCES, "del " + words[1] + ": " + dos_error());
  RunResult r;
  r.ran = true;
  return r;
}

RunResult run_program(const std::string& path, const std::vector<std::string>& words,
                      const std::string& line) {
  // the tail: everything after the program name, as DOS counted it
  size_t first = line.find(words[0]);
  std::string tail = line.substr(first + words[0].size());
  if (tail.size() > kMaxTail) return refused(DOS_E2BIG, "command tail longer than 126 characters");

  std::vector<std::string> args(words);
  args[0] = path;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // the track log is shared: what this program sent goes in before the companion's
  track_close_bursts();
  std::fflush(nullptr);
  console_suspend();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  RunResult r;
  if (rc != 0) {
    r.error = dos_error_from_errno(rc);
    r.detail = path + ": " + std::strerror(rc);
  } else {
    // A signal that ends this program is passed on once: the companion ends through its own
    // shutdown, then this program ends at its next entry point.
    int status = 0;
    bool passed_on = false;
    for (;;) {
      if (int sig = pending_signal(); sig != 0 && !passed_on) {
        kill(pid, sig);
        passed_on = true;
      }
      if (waitpid(pid, &status, 0) >= 0 || errno != EINTR) break;
    }
    r.ran = true;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    track_resume();
  }
  console_resume();
  return r;
}

}  // namespace

int dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return DOS_ENOENT;
    case ENOMEM:
    case EAGAIN: return DOS_ENOMEM;
    case E2BIG: return DOS_E2BIG;
    case ENOEXEC:
    case ELIBBAD:
    case ETXTBSY: return DOS_ENOEXEC;
    case EACCES:
    case EPERM: return DOS_EACCES;
    default: return DOS_EINVAL;
  }
}

std::string program_dir() {
  std::string dir = setting("SPX_BIN");
  if (!dir.empty()) return dir;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string self(buf, static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

std::string find_program(const std::string& name) {
  std::string base = strip_exe(name);
  if (!plain_name(base)) return "";
  std::string dir = program_dir();
  if (dir.empty()) return "";
  std::string found = find_in_dir(dir, base);
  if (found.empty()) return "";
  std::string path = dir + "/" + found;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
    return "";
  return path;
}

RunResult run_command(const std::string& line) {
  std::vector<std::string> words = split_words(line);
  if (words.empty()) return refused(DOS_EINVAL, "empty command");
  if (strcasecmp(words[0].c_str(), "del") == 0) return run_del(words);
  std::string base = strip_exe(words[0]);
  if (!plain_name(base)) return refused(DOS_EACCES, "not a program name: " + words[0]);
  if (program_dir().empty()) return refused(DOS_ENOENT, "the program directory is unknown");
  std::string path = find_program(base);
  if (path.empty()) return refused(DOS_ENOENT, "no such program: " + words[0]);
  return run_program(path, words, line);
}

}  // namespace pc

int dos_system(const char* cmd) {
  pc::RunResult r = pc::run_command(cmd ? cmd : "");
  if (!r.ran) {
    dos_errno = r.error;
    return -1;
  }
  return r.exit_code;
}

const char* dos_strerror(int err) {
  switch (err) {
    case DOS_ENOENT: return "No such file or directory";
    case DOS_EACCES: return "Permission denied";
    case DOS_ENOMEM: return "Not enough memory";
    case DOS_EINVAL: return "Invalid argument";
    case DOS_E2BIG: return "Arg list too long";
    case DOS_ENOEXEC: return "Exec format error";
    default: return "";
  }
}

int dos_program_exists(const char* name) {
  if (!name) return 0;
  std::vector<std::string> words = pc::split_words(name);
  if (words.empty()) return 0;
  return pc::find_program(words[0]).empty() ? 0 : 1;
}
