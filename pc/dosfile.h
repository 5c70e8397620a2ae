// DOS text files of the working directory, as the programs knew them.
//
// Owns: name resolution (without regard to case, as DOS had it), reading text lines (CR LF or
// LF line ends, ^Z ends the file, an over-long line is cut, never split), and saving a whole
// file at once: the text is collected, written to a temporary file in the same directory,
// flushed to the disk and renamed over the old file, so the old file or the new one exists at
// every moment and a failed save leaves the old one untouched.
//
// Only plain names of the working directory are accepted: no path separator, no drive, no
// "..", no control character, no leading '.' but in a name that is only an extension of one
// to three letters or digits (".TA1", as DOS allowed it). Symbolic links and device files are not opened
// (the COMn links of the serial ports live in the same directory). Nothing here reaches a
// shell. Used by the programs (main/, tools/) instead of the C library's file calls.
#pragma once

#include <cstdint>
#include <string>

struct DosFile;

// 1 when name is a plain file name of the working directory, else 0 (dos_error tells why).
int dos_name_ok(const char* name);

// The name under which the file exists (exact spelling first, else the first entry that
// matches without regard to case) into real (size bytes). 1 when found, else 0.
int dos_find(const char* name, char* real, int size);

// 1 when the file exists as a regular file and can be opened for reading, else 0.
int dos_exists(const char* name);

// Deletes the file; 0 when it is gone (or was not there), -1 when refused or failed.
int dos_delete(const char* name);

// Opens a text file for reading; nullptr when it is missing, refused or unreadable.
DosFile* dos_open_read(const char* name);

// 1 when the last dos_open_read failed because no file of that name exists (a reader then
// takes its defaults); 0 when something of that name exists but cannot be read (no
// permission, an I/O error, a directory, a link or a device): not the same as no file, and
// never to be saved over.
int dos_missing();

// Reads the next line into buf without its line end, cut to size - 1 characters (the rest of
// the line is skipped). Returns 1 for a line, 0 at the end of the file.
int dos_read_line(DosFile* f, char* buf, int size);
// The same, the line read whole whatever its length.
int dos_read_line(DosFile* f, std::string* line);

// Starts a save of name: nullptr when the name is refused. The text is kept until the commit.
DosFile* dos_create(const char* name);
int dos_write(DosFile* f, const char* text);
int dos_fprintf(DosFile* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Ends a save: 0 when the file now holds the whole new text, -1 when the save failed and the
// previous file (if any) is unchanged. Frees f either way.
int dos_commit(DosFile* f);

// Closes a file opened for reading, or drops a save that was not committed.
void dos_close(DosFile* f);

// Text of the last failure, for the caller's message (empty when none).
const char* dos_error();

namespace pc {

// Test controls: the next commit fails while writing (after half the text reached the
// temporary file, as on a full disk or a crash) or at the final rename.
enum class DosFault { none, write, rename };
void dosfile_fault(DosFault fault);

// Closes every file still open, for a harness that runs the programs' code many times in one
// process (the fuzz targets): a fatal error ends a run with its file open, as the process end
// would close it.
void dosfile_close_all();

// Removes the temporary files of saves that a killed program left in the working directory
// (".~spx-save-" and six letters or digits, plain files only). Called at the start of a
// program that is alone in the directory (pc/core.cpp), so no save is running.
void dosfile_remove_stale_saves();

}  // namespace pc
