// The design file that --fix writes: the fixed lines of every record,
// through a replacement of NAME.pld (linefile/replace.h).
//
// Nothing of the designer's is lost: NAME.pld is replaced only when it is
// missing, holds byte for byte what vek writes for the report, or is
// already the fixed file, and only while it is still the file compared; a
// NAME.pld with anything else in it, or one changed during the run, is
// left as it is. The old file is compared with both texts as they are formed,
// so the report is walked once and memory does not grow with it.
#ifndef VEK_CHECK_FIX_FILE_H_
#define VEK_CHECK_FIX_FILE_H_

#include "check/record.h"
#include "linefile/linefile.h"
#include "linefile/replace.h"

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
  SameBytes as_vek;    // the old file against vek's lines
  SameBytes as_fixed;  // the old file against the fixed lines
  Refusal refusal = Refusal::none;
  bool complete = false;      // the record of the file's end came
  long long lines_fixed = 0;  // records whose lines --fix changes
  long long ranges_expanded = 0;
};

// Readies the fixed file pldfile for the report rptfile, which it must not
// be. Returns false with f->refusal set when pldfile may not be replaced,
// or with *fail filled when it cannot be looked at, read or its temporary
// file created; nothing is left behind then.
bool begin_fix_file(FixFile* f, const char* pldfile, const char* rptfile,
                    Failure* fail);

// The RecordSink of f (its context is f).
RecordSink fix_file_sink(FixFile* f);

// Ends the fixed file: replaces the old one when the walk gave a whole
// file (walked is set when it ended without failure) and the old one may
// be replaced and is still the one compared; otherwise leaves it as it is
// and removes the temporary file. Sets f->refusal for FixOutcome::refused
// and fills *fail for FixOutcome::failed.
FixOutcome end_fix_file(FixFile* f, bool walked, Failure* fail);

#endif  // VEK_CHECK_FIX_FILE_H_
