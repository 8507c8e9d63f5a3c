// The wording of a cause: why vek writes a line otherwise than it means.
//
// The comparison decides whether a line gets a warning; the cause only
// words it. It names the one text or column that explains the difference
// where there is one: a rule's text where the line does not mean it,
// words in small letters, a name in the columns that vek blanks, something
// after a type keyword, a comment on a line that vek replaces, a long
// line, a NUL byte, a header that ends early.
#ifndef VEK_CHECK_CAUSE_H_
#define VEK_CHECK_CAUSE_H_

#include <stddef.h>

#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"

// Words the cause of the warning of line (meaning m) into f: its column,
// its kind and its text, followed by ": ". Where no cause is known, f gets
// the kind not-as-meant and no text. Never fails.
void explain(Finding* f, const LineView& line, const Meaning& m);

// Appends where the text of tlen bytes at offset at of the line t (n bytes,
// meaning m) stands: "in the comment", "inside the name 'X'", "in the
// title", "in the right-hand side" or "in the line". Returns true when it
// stands inside a longer name.
bool append_place(Finding* f, const char* t, size_t n, const Meaning& m,
                  size_t at, const char* text, size_t tlen);

#endif  // VEK_CHECK_CAUSE_H_
