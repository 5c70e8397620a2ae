// The command interpreter of the virtual PC: the runner.
//
// DOS programs started each other through COMMAND.COM (`system("SPX-SPEC.exe")`) and deleted
// their exchange files with `del`. Here no shell is ever involved:
//   - a command line's first word names a program of this build (case-insensitive, ".exe"
//     optional); the rest of the line, split at blanks, are its arguments. The program is
//     started with posix_spawn in the same working directory and waited for; the terminal is
//     handed to it and taken back afterwards (console_suspend / console_resume).
//   - "del NAME" unlinks NAME, a plain file name in the working directory (found without
//     regard to case, as DOS did); no drive, directory, wildcard or second word.
//   - anything else is refused and reported, never run.
//
// Where the programs are: every program of the build is linked into one directory, the
// build's bin/ (each program target sets RUNTIME_OUTPUT_DIRECTORY to it). The runner looks in
// the directory of the running executable, or in SPX_BIN when that is set. So a program is
// found by its name only, never by a path from a command line or a file.
//
// A started program shares the machine file (screen, clock, layout, the script's position)
// with its parent, as DOS programs shared the PC, and inherits the settings; the trace is
// appended to by both.
//
// Used by the programs through dos_system(); pc/ tests use run_command() for the details.
#pragma once

#include <string>

// DOS error numbers of the C library of the DOS compilers, as dos_system() reports them.
constexpr int DOS_ENOENT = 2;    // program file (or the interpreter) not found
constexpr int DOS_EACCES = 5;    // refused: not a program of this build, or a bad del
constexpr int DOS_ENOMEM = 8;    // not enough memory to start it
constexpr int DOS_EINVAL = 19;
constexpr int DOS_E2BIG = 20;    // command tail longer than DOS's 126 characters
constexpr int DOS_ENOEXEC = 21;  // not an executable

// The errno of the last failed dos_system() call.
extern int dos_errno;

// system(): runs the command line and waits. Returns the program's exit status (0 for a
// del), or -1 when nothing was run, with dos_errno telling why.
int dos_system(const char* cmd);

// The text perror() gave for a DOS error number ("No such file or directory", ...); an empty
// text for a number it has no text for.
const char* dos_strerror(int err);

// 1 when the command's first word names a program of this build, else 0. DOS programs
// tested the program file in the working directory before starting it; here the file is
// the build's.
int dos_program_exists(const char* name);

namespace pc {

struct RunResult {
  bool ran = false;      // a program ran, or a del was carried out
  int exit_code = 0;     // the program's exit status (255 when a signal ended it)
  int error = 0;         // DOS error number when nothing was run
  std::string detail;    // why, for a person
};

RunResult run_command(const std::string& line);

// Full path of the program that the name (first word of a command) selects, or "".
std::string find_program(const std::string& name);

// The directory the programs are looked up in.
std::string program_dir();

// DOS error number for a start failure of the host system.
int dos_error_from_errno(int err);

}  // namespace pc
