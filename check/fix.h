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

#include "check/line_state.h"
#include "check/meaning.h"
#include "check/ranges.h"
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

// Puts into *fixed what stands in the fixed file for a line of the design
// section (bytes t, n; meaning m; meant, meant_len: meant_line()'s text;
// ranges: find_ranges()'s, which it marks as lay_out() does, through
// scratch): vek's lines v when vek converts it as meant, else its lines as
// meant; *changed tells which of the two it is (true: the lines as meant).
// lost is set for a line that vek's copy does not reach whole. Returns
// false when there was no memory for the lines (or for vek's, in v).
bool fix_design_line(PldStore* fixed, Text* scratch, const char* t, size_t n,
                     const Meaning& m, const char* meant, size_t meant_len,
                     bool lost, const VekLines& v, LineRanges* ranges,
                     bool* changed);

#endif  // VEK_CHECK_FIX_H_
