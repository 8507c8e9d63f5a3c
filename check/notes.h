// The hand-work notes: the work that a line's meaning leaves to be done by
// hand, one note for each piece.
//
// Dropped options, range strings (with the names to write), latched and
// bi-directional signals, J-K and S-R registers. Each note says what vek
// does of the line or of its note lines, and, where vek's note lines are
// not the ones that the meaning calls for, which it puts instead.
#ifndef VEK_CHECK_NOTES_H_
#define VEK_CHECK_NOTES_H_

#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"

// The kind of note lines that the meaning m of a line calls for. Never
// fails.
Note notes_meant(const Meaning& m);

// Appends "vek puts NOTES before it" for the note_bit()s written, and
// "instead of MEANT" when meant is not Note::none.
void append_notes_put(Finding* f, unsigned written, Note meant);

// Hands to sink the note of a line that vek converts as meant but for the
// note lines that it puts before it, which the line's meaning does not call
// for. Never fails.
void note_stray_lines(const LineView& line, const FindingSink& sink);

// Hands to sink the notes of the line (meaning m, calling for the note
// lines want): the option note, the signal or register note, then the
// range notes. Never fails.
void note_hand_work(const LineView& line, const Meaning& m, Note want,
                    const FindingSink& sink);

#endif  // VEK_CHECK_NOTES_H_
