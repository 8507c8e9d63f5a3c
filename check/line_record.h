// The record of each report line, as the walk builds it and hands it on,
// and the mark of each finding that the fixed design file fixes.
//
// The walk tells the maker where each line stands; for a design line the
// fix (check/fix.h) decides what the fixed file writes for it. The maker
// keeps that, beside vek's lines as the walk gathers them, hands the line's
// record to the record sink (check/record.h), and, knowing what the fixed
// file writes, tells whether a finding about the line is fixed by it.
#ifndef VEK_CHECK_LINE_RECORD_H_
#define VEK_CHECK_LINE_RECORD_H_

#include <stddef.h>

#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"
#include "check/ranges.h"
#include "check/record.h"
#include "check/text.h"

// What the walk gathers of one report line for its record, and what it
// hands on.
struct RecordMaker {
  const RecordSink* sink = nullptr;  // null: no records are made
  Zone zone = Zone::design;
  PldStore* vek = nullptr;  // what vek writes for the line: the walk's
                            // VekLines::lines, which the walk empties
  const LineRanges* ranges = nullptr;  // the line's range strings, as the
                                       // fix marks them: the walk's
  PldStore fixed;                      // what stands for it in the fixed file
  bool changed = false;
  bool statement = false;  // as LineRecord::statement
  bool chip_lost = false;  // vek's copy ends before the chip statement
  Text scratch;
};

// Readies f for the next line (vek's lines aside).
void start_line(RecordMaker* f);

// Sets what stands in the fixed file for a line of the design section, as
// fix_design_line() decides it from the same arguments. Returns false when
// there was no memory for the lines.
bool record_design_line(RecordMaker* f, const char* t, size_t n,
                        const Meaning& m, const char* meant, size_t meant_len,
                        bool lost, const VekLines& v, LineRanges* ranges);

// Nothing stands in the fixed file for the line: a header line, the line
// that ends the design section, or one after it (zone says which).
void fix_outside_line(RecordMaker* f, Zone zone);

// True when the finding fd about the current line is fixed by the fixed
// file, which records are made for: a missing chip line where the chip
// statement is one that vek's copy does not reach, and so stands in the
// fixed file; an early stop in the header, since the fixed file converts
// the design lines that it costs; a range note whose range the fixed line
// writes as its names; a warning of a line that the fixed file changes,
// unless it is a Ctrl-Z's, which leaves data unread. Never fails.
bool fixed_by_file(const RecordMaker* f, const Finding& fd);

// Hands the record of the current line to the sink, when there is one.
// Returns false, handing nothing, when memory ran out for its lines.
bool hand_record(RecordMaker* f, long long number, const char* t, size_t n);

// Hands the record of the design file's final empty line, number being one
// past the report's last line, with vek's lines emptied for it; false as
// hand_record().
bool hand_file_end(RecordMaker* f, long long number);

#endif  // VEK_CHECK_LINE_RECORD_H_
