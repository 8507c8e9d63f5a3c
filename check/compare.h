// The comparison of one line of a report: what vek writes for it against
// what it means.
//
// A line gets a warning exactly when the lines that vek writes for it,
// blank lines and note lines aside, are not as many as the lines it means,
// or do not hold the same tokens in the same order; the warning quotes both
// and, where one text or column explains the difference, says which
// (check/cause.h). What the comparison finds goes on to the notes
// (check/notes.h), which come after the warning; the words for what vek
// writes are here, for the warning and for the notes.
#ifndef VEK_CHECK_COMPARE_H_
#define VEK_CHECK_COMPARE_H_

#include <stddef.h>

#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"

// Appends "vek writes" and the lines that vek writes for the line, note
// lines counted, the first few in full.
void append_vek_lines(Finding* f, const VekLines& v);

// Appends "vek puts NOTES before it" for the note_bit()s written, and
// "instead of MEANT" when meant is not Note::none.
void append_notes_put(Finding* f, unsigned written, Note meant);

// Appends what vek writes of note lines (the note_bit()s written) for a
// line that calls for the kind meant.
void append_notes_told(Finding* f, unsigned written, Note meant);

// Appends ", where the line means" and the line as meant (n bytes), or
// that it means nothing.
void append_meant(Finding* f, const char* meant, size_t n);

// What the comparison of a line finds, for the notes after it.
struct Comparison {
  bool compared = false;     // vek copies some of the line, or it is lost:
                             // the line gets its findings
  bool as_meant = false;     // vek writes the line as meant, or it is lost
  Note want = Note::none;    // the note lines that the meaning calls for
  bool stray_notes = false;  // vek puts note lines where it calls for none
};

// Compares the line with its meaning m and the line as meant (meant,
// meant_len bytes), and hands its warning, if any, to sink. Never fails.
Comparison check_line(const LineView& line, const Meaning& m, const char* meant,
                      size_t meant_len, const FindingSink& sink);

#endif  // VEK_CHECK_COMPARE_H_
