// The design file on disk, as --fix and --diff find it before they touch
// or compare anything: missing, vek's file for the report, vek's file of
// an earlier report (the translation of the NAME.vek beside it, as a
// recompile leaves it), the fixed file already, or a file with changes of
// its own.
//
// The file is compared with vek's lines and the fixed lines of the records
// as they come, and, only when it is neither, with the translation of
// NAME.vek, formed line by line by vek's own translation pass; memory does
// not grow with the report.
#ifndef VEK_CHECK_OLD_FILE_H_
#define VEK_CHECK_OLD_FILE_H_

#include "check/record.h"
#include "linefile/linefile.h"
#include "linefile/replace.h"
#include "translate/rules.h"

// What the design file on disk is.
enum class OnDisk {
  missing,      // no file of that name
  vek,          // what vek writes for the report
  translation,  // what vek writes for the NAME.vek beside it, and not the
                // above: vek's file of an earlier report
  fixed,        // what --fix writes for the report
  own,          // anything else: changes of the designer's own
};

struct OldFile {
  const char* name = nullptr;      // NAME.pld
  const char* vekfile = nullptr;   // NAME.vek
  const ChipLine* chip = nullptr;  // the chip line that vek writes
  bool there = false;              // the file was there when it was opened
  SameBytes as_vek;                // the file against vek's lines
  SameBytes as_fixed;              // the file against the fixed lines
};

// Opens the design file name, if it is there, to compare it with the
// records; vekfile is the intermediate file beside it and chip vek's chip
// line, which o keeps. Returns false with *fail filled (Op::read, name,
// errno) when the file is there and cannot be opened.
bool open_old_file(OldFile* o, const char* name, const char* vekfile,
                   const ChipLine* chip, Failure* fail);

// Compares the lines of record r, vek's and the fixed ones, with the file.
void compare_record(OldFile* o, const LineRecord& r);

// Puts into *what what the file is, once the record of the file's end has
// been compared, and closes it. Returns false with *fail filled (Op::read,
// the file and errno) when the file or NAME.vek could not be read.
bool what_is_on_disk(OldFile* o, OnDisk* what, Failure* fail);

#endif  // VEK_CHECK_OLD_FILE_H_
