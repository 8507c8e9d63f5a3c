// The design file that --fix writes: the fixed lines of every record,
// through a replacement of NAME.pld (linefile/replace.h).
//
// Nothing of the designer's is lost: NAME.pld is replaced only when it is
// missing, holds byte for byte what vek writes for the report or for the
// NAME.vek beside it (vek's file of an earlier report, after a recompile),
// or is already the fixed file, and only while it is still the file
// compared; a NAME.pld with anything else in it, or one changed during the
// run, is left as it is (check/old_file.h). The old file is compared with
// the texts as they are formed, so memory does not grow with the report.
// The report is walked twice (check/report_check.h): the records come in
// the gathering walk, which tells nothing, and what becomes of the old file
// is decided, and done, when the record of the file's end comes, before the
// telling walk tells the first finding; so a finding says that it is fixed
// only when the file is replaced.
#ifndef VEK_CHECK_FIX_FILE_H_
#define VEK_CHECK_FIX_FILE_H_

#include "check/old_file.h"
#include "check/record.h"
#include "linefile/linefile.h"
#include "linefile/replace.h"
#include "translate/rules.h"

// How --fix ended for one design file.
enum class FixOutcome {
  written,    // the fixed file replaced vek's, or took the missing file's
              // place
  unchanged,  // the file was the fixed file already
  own_lines,  // the file holds lines of its own: left as it is
  refused,    // the file may not be replaced (see refusal): left as it is
  no_file,    // the walk gave no file (the RAM text, or a failed read)
  failed,     // the file could not be written (see the Failure)
};

struct FixFile {
  Replacement replacement;
  OldFile old;  // the file to replace, when it was there
  Refusal refusal = Refusal::none;
  bool decided = false;  // the record of the file's end came, and the old
                         // file was replaced or left
  FixOutcome outcome = FixOutcome::no_file;
  Failure failure;  // for FixOutcome::failed
};

// Readies the fixed file pldfile for the report rptfile, which it must not
// be; vekfile is the intermediate file beside it and chip vek's chip line,
// which f keeps. Returns false with f->refusal set when pldfile may not be
// replaced, or with *fail filled when it cannot be looked at, read or its
// temporary file created; nothing is left behind then.
bool begin_fix_file(FixFile* f, const char* pldfile, const char* rptfile,
                    const char* vekfile, const ChipLine* chip, Failure* fail);

// The RecordSink of f (its context is f). The record of the file's end
// replaces the old file when it may be replaced, or leaves it as it was
// and removes the temporary file; a failure is kept for end_fix_file.
RecordSink fix_file_sink(FixFile* f);

// True when the file holds the fixed lines: the record of the file's end
// came, and the file was replaced or was the fixed file already. Never
// fails.
bool fix_claims(const FixFile& f);

// Ends the fixed file: gives what the record of the file's end did with
// the old file (f->refusal set for FixOutcome::refused, when the file was
// no longer the one compared; *fail filled for FixOutcome::failed); when
// that record did not come (the RAM text, or a report not read to its
// end), leaves the old file as it was, removes the temporary file and
// gives no_file.
FixOutcome end_fix_file(FixFile* f, Failure* fail);

#endif  // VEK_CHECK_FIX_FILE_H_
