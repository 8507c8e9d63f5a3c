// The check of one design line: what the translation rules of vek will do
// to it, and where that is not what its writer meant.
//
// The line goes through the very rewrite that vek applies, which tells the
// rule that took it; the check then looks at the texts that decided that
// rule, the columns that the rule blanks, the type keyword that it cuts,
// the range strings it leaves and the note lines it writes.
#ifndef VEK_CHECK_LINE_CHECK_H_
#define VEK_CHECK_LINE_CHECK_H_

#include "check/findings.h"
#include "translate/rules.h"

// Checks one line of the design section (at most kLineMax - 1 characters,
// as a read delivers it) for the design design_name with its chip line,
// adding what it finds to *out with columns counted within the line.
// Returns the rule that finished the line (4 for the chip line). Never
// fails.
int check_design_line(const char* line, const char* design_name,
                      const ChipLine& chip, Findings* out);

// True when c may stand in a signal name: a letter, a digit or '_'.
bool is_name_char(char c);

// Where the text occurs in line (n bytes) only inside longer names, the
// offset of its first occurrence; otherwise (found standing alone at
// least once, or not at all) -1. A text that begins with '.' follows a
// name by design, so only what stands behind it counts.
int only_inside_a_name(const char* line, size_t n, const char* text);

#endif  // VEK_CHECK_LINE_CHECK_H_
