// The fix: the lines that stand for a report line in the fixed design file.
//
// A design line that vek converts as meant keeps vek's lines. Any other
// gets its lines as meant: the note lines that its meaning calls for, then
// the line laid out as vek's own rule would have laid it out had it found
// the words where they stand. What the meaning drops becomes spaces and
// every kept word keeps its column; a suffix is rewritten in place (".D"
// blanked, ".ACLK" as ".CLKF", the ":=" of ".T" as " ="); the chip line is
// the meaning's; a line of any length is one line; a NUL byte, a blank to
// the meaning, is written as a space. A range string of a declaration,
// NAME[HI:LO], is written as its names, NAMEHI ... NAMELO; one whose bounds
// cannot be read stays as it is.
#ifndef VEK_CHECK_FIX_H_
#define VEK_CHECK_FIX_H_

#include <stddef.h>

#include "check/diff.h"
#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"
#include "check/ranges.h"
#include "check/record.h"
#include "check/text.h"
#include "translate/rules.h"

// Puts into *out the line t of n bytes (meaning m; meant, meant_len: the
// line as meant_line() gives it; ranges: its range strings as find_ranges()
// gives them) laid out as meant, and marks as_names on each range that it
// writes as its names. Returns false, with *out and the marks unspecified,
// when there was no memory for it.
bool lay_out(const char* t, size_t n, const Meaning& m, const char* meant,
             size_t meant_len, Text* out, LineRanges* ranges);

// Adds to *fixed the lines of a design line as meant: the note lines that
// m calls for, then the line laid out (through scratch, marking ranges as
// lay_out() does). Returns false when there was no memory for them.
bool add_meant_lines(PldStore* fixed, const char* t, size_t n, const Meaning& m,
                     const char* meant, size_t meant_len, Text* scratch,
                     LineRanges* ranges);

// What the walk gathers of one report line for its record, and what it
// hands on.
struct LineFix {
  const RecordSink* sink = nullptr;  // null: no records are made
  Zone zone = Zone::design;
  PldStore* vek = nullptr;  // what vek writes for the line: the walk's
                            // VekLines::lines, which the walk empties
  PldStore fixed;           // what stands for it in the fixed file
  bool changed = false;
  bool statement = false;  // as LineRecord::statement
  Text scratch;
};

// Readies f for the next line (vek's lines aside).
void start_line(LineFix* f);

// Decides what stands in the fixed file for a line of the design section
// (bytes t, n; meaning m; meant, meant_len: meant_line()'s text; ranges:
// find_ranges()'s, which it marks as lay_out() does): vek's lines v when
// vek converts it as meant, else its lines as meant. lost is set for a line
// that vek's copy does not reach whole. Returns false when there was no
// memory for the lines.
bool fix_design_line(LineFix* f, const char* t, size_t n, const Meaning& m,
                     const char* meant, size_t meant_len, bool lost,
                     const VekLines& v, LineRanges* ranges);

// Nothing stands in the fixed file for the line: a header line, the line
// that ends the design section, or one after it (zone says which).
void fix_outside_line(LineFix* f, Zone zone);

// True when the warning fd about the current line is fixed by the fixed
// file: the fixed file changes its line, and it is no Ctrl-Z's, which
// leaves data unread (nor the RAM text's, which no walk of records tells).
// A range note comes with its own mark, from the mark that lay_out() sets
// on its range. Never fails.
bool fixes(LineFix* f, const Finding& fd);

// Hands the record of the current line to the sink, when there is one.
// Returns false, handing nothing, when memory ran out for its lines.
bool hand_record(LineFix* f, long long number, const char* t, size_t n);

// Hands the record of the design file's final empty line, number being one
// past the report's last line, with vek's lines emptied for it; false as
// hand_record().
bool hand_file_end(LineFix* f, long long number);

// Hands the lines of a record to d: vek's as the old text, the fixed ones
// as the new, each followed by CR LF (and a line feed inside a line as CR
// LF too). Never fails; d keeps what failed.
void diff_record(Diff* d, const LineRecord& record);

#endif  // VEK_CHECK_FIX_H_
