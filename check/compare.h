// The comparison of one line of a report: what vek writes for it against
// what it means.
//
// A line gets a warning exactly when the lines that vek writes for it,
// blank lines and note lines aside, are not as many as the lines it means,
// or do not hold the same tokens in the same order; the warning quotes both
// and, where one text or column explains the difference, says which
// (check/cause.h). The work that the line leaves to be done by hand gets
// its notes after the warning (check/notes.h).
#ifndef VEK_CHECK_COMPARE_H_
#define VEK_CHECK_COMPARE_H_

#include <stddef.h>

#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"

// Appends "vek writes" and the lines that vek writes for the line, note
// lines counted, the first few in full.
void append_vek_lines(Finding* f, const VekLines& v);

// Appends ", where the line means" and the line as meant (n bytes), or
// that it means nothing.
void append_meant(Finding* f, const char* meant, size_t n);

// Checks the line against its meaning m and the line as meant (meant,
// meant_len bytes), handing each finding to sink: the warning first, then
// the notes. Never fails.
void check_line(const LineView& line, const Meaning& m, const char* meant,
                size_t meant_len, const FindingSink& sink);

#endif  // VEK_CHECK_COMPARE_H_
