// The diff that --diff prints: the change that --fix would make to the
// design file as it stands on disk (check/old_file.h), as a patch for
// `patch -p0`.
//
// For vek's file of the report, the diff is from vek's lines to the fixed
// ones; for the fixed file, there is none. For vek's file of an earlier
// report, the translation of the NAME.vek beside it, the lines that it
// shares at its start with the fixed file are context, and the rest of it
// gives way to the rest of the fixed file, its lines formed again by vek's
// translation pass, so that memory does not grow with the file. A file
// with changes of its own, or none on disk, gets the fix of vek's file, for
// patch to merge around those changes: what the file is decides which, and
// the records of the walk before the findings tell it before the diff
// begins.
#ifndef VEK_CHECK_DISK_DIFF_H_
#define VEK_CHECK_DISK_DIFF_H_

#include "check/diff.h"
#include "check/old_file.h"
#include "check/record.h"
#include "linefile/linefile.h"
#include "translate/rules.h"

struct DiskDiff {
  DiskDiff(Writer* out, const char* pldfile) : diff(out, pldfile, pldfile) {}

  OldFile old;
  Diff diff;
  OnDisk what = OnDisk::missing;
  bool known = false;   // what the file is has been found
  bool failed = false;  // a file could not be read (see failure)
  Failure failure;
  // The old file's lines, for vek's file of an earlier report.
  LineFile vek;
  Rewritten lines;
  int next = 0;                // the next line of lines
  const char* rest = nullptr;  // what is left of the current one
  size_t rest_len = 0;
  bool in_line = false;  // rest holds a piece
  bool parted = false;   // the old file's lines no longer follow the new
};

// Hands the lines of a record to d: vek's as the old text, the fixed ones
// as the new, each followed by CR LF (and a line feed inside a line as CR
// LF too). Never fails; d keeps what failed.
void diff_record(Diff* d, const LineRecord& record);

// Readies d for the design file pldfile; vekfile is the intermediate file
// beside it and chip vek's chip line, which d keeps. Returns false with
// *fail filled when the file is there and cannot be opened.
bool begin_disk_diff(DiskDiff* d, const char* pldfile, const char* vekfile,
                     const ChipLine* chip, Failure* fail);

// The sink of the records before the findings, which finds what the file
// is (its context is d).
RecordSink disk_diff_before(DiskDiff* d);

// The sink of the records after them, which writes the diff (its context
// is d).
RecordSink disk_diff_records(DiskDiff* d);

// Writes the last hunk and puts into *what what the file was. Returns false
// with *fail filled (Op::read, the file and errno) when a file could not be
// read, or with d->diff.err set when the diff could not be held.
bool end_disk_diff(DiskDiff* d, OnDisk* what, Failure* fail);

#endif  // VEK_CHECK_DISK_DIFF_H_
