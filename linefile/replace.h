// A file replaced whole, or not at all.
//
// The new text goes to a temporary file in the same folder, created for
// this run alone (O_CREAT | O_EXCL); only when all of it is written and the
// file is closed is it renamed over the old one, so that a failed write, a
// full disk or a signal leaves the old file whole. Any failure removes the
// temporary file, and so does a signal that ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE). Only a regular file with one name is
// replaced: a link, a device or a file of several names is refused, since
// a rename would break what it is.
//
// Temporary names are NAME.vekcheck-N.tmp (NAME cut where that would be
// longer than any name NAME itself is), each locked while a run uses it; a
// run that finds one that no run holds (left by a run that was killed)
// removes it and tells so.
//
// The new file gets the old one's owner, group and permissions, or the old
// one is not replaced; nor is one that vek could not write (read-only).
//
// The old file is replaced only while it is still the one seen at the
// start, unchanged, so that an edit made meanwhile is never lost: on Linux
// the two files are swapped in one step and the one swapped out is looked
// at, and swapped back when it is not the one seen; a file that comes
// where there was none is never replaced. Elsewhere the file is looked at
// just before the rename.
#ifndef VEK_LINEFILE_REPLACE_H_
#define VEK_LINEFILE_REPLACE_H_

#include <stddef.h>

#include "linefile/linefile.h"

// Why a file is not to be replaced.
enum class Refusal {
  none,
  not_regular,  // a link, a folder, a device or a pipe
  linked,       // a file of more than one name (hard links)
  same_as,      // the input of the run
  owner,        // its owner or group, which a new file cannot be given
  mode,         // its permissions, which a new file cannot be given
  changed,      // it changed, or another file took its place, after the
                // start
  appeared,     // there was none at the start, and there is one now
};

// What a file was when it was looked at: where it lies, and what its size,
// times, number of names, permissions, owner and group were.
struct FileStamp {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  long long size = 0;
  long long modified = 0;     // the last write: seconds (Windows: ticks)
  long long modified_ns = 0;  // and nanoseconds
  long long changed = 0;      // the last change of the file or its inode
  long long changed_ns = 0;
  unsigned long links = 0;
  unsigned kind = 0;  // S_IFMT of its mode
  unsigned mode = 0;  // its permissions
  unsigned long long owner = 0;
  unsigned long long group = 0;
};

// The replacement of one file while it is written.
struct Replacement {
  Replacement() = default;
  ~Replacement();  // abandons a replacement that was not committed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const char* name = nullptr;  // the file to replace
  char* temp = nullptr;        // the temporary file, while it exists
  bool existed = false;        // the file was there when the run began
  FileStamp seen;              // the file as it was then
  bool no_temp = false;        // the temporary file could not be created
  int lock_fd = -1;            // holds the temporary file's lock
  Writer out{-1};              // the new text, written as it comes
};

// Checks that name may be replaced and creates its temporary file, with
// name's owner, group and permissions. Returns false with *refusal set when
// name is there and is not a regular file of one name, is the file input
// (which may be null), or has an owner, group or permissions that the new
// file cannot be given; false with *fail filled (Op::open_output, name,
// errno) when name cannot be looked at or opened for writing, as vek opens
// it, or when the temporary file cannot be created (then with no_temp
// set). Either way nothing is left behind.
bool begin_replace(Replacement* r, const char* name, const char* input,
                   Refusal* refusal, Failure* fail);

// Writes out, closes and renames the temporary file over the file. Returns
// false with *refusal set (Refusal::changed or Refusal::appeared) when the
// file is not the one seen at the start, or with *fail filled (Op::write,
// the file and errno) when a write, the close or the rename failed: the
// temporary file is then removed, and the file is as it was.
bool commit_replace(Replacement* r, Refusal* refusal, Failure* fail);

// Closes and removes the temporary file, leaving the file as it was. Never
// fails; harmless when there is none.
void abandon_replace(Replacement* r);

// What became of a temporary file beyond the run's own work: one that an
// earlier run left behind and this run removed (err 0), or one that could
// not be removed (err its errno).
struct TempNotice {
  char* name;  // the file, for the receiver to free
  int err;
};

// Keeps a notice of the temporary file name for the command to tell; the
// first few are kept, and none when memory runs out.
void note_temp(const char* name, int err);

// Hands over the oldest notice kept; false when there is none.
bool next_temp_notice(TempNotice* notice);

// A file read alongside a text as the text is formed, to tell whether the
// file holds that text byte for byte.
struct SameBytes {
  SameBytes() = default;
  ~SameBytes();
  SameBytes(const SameBytes&) = delete;
  SameBytes& operator=(const SameBytes&) = delete;

  int fd = -1;
  bool same = true;          // the file's bytes so far are the text's
  int err = 0;               // errno of a read that failed, or 0
  bool not_regular = false;  // the name is a pipe, a device or a socket
  size_t pos = 0;            // next byte of block to compare
  size_t len = 0;            // bytes in block
  char block[kWriterSize];
};

// Opens name to compare a text with, without waiting on a pipe. Returns
// false with *fail filled (Op::read, name, errno) when it cannot be opened,
// or (Op::read, name, EINVAL) with not_regular set when it is neither a
// regular file nor a folder.
bool open_same_bytes(SameBytes* s, const char* name, Failure* fail);

// Compares the next n bytes of the text with the file's; once they differ,
// nothing more is read.
void compare_bytes(SameBytes* s, const char* text, size_t n);

// True when the file holds the text compared and nothing more; false when
// it differs, and then with err set when a read failed. Closes the file
// either way, so that it may be replaced (Windows renames nothing over an
// open file).
bool same_to_end(SameBytes* s);

#endif  // VEK_LINEFILE_REPLACE_H_
