// The hand-work notes: the work that a line's meaning leaves to be done by
// hand, one note for each piece.
//
// Dropped options, range strings (with the names to write), latched and
// bi-directional signals, J-K and S-R registers. Each note says what vek
// does of the line or of its note lines, and, where vek's note lines are
// not the ones that the meaning calls for, which it puts instead.
#ifndef VEK_CHECK_NOTES_H_
#define VEK_CHECK_NOTES_H_

#include "check/compare.h"
#include "check/findings.h"
#include "check/line_state.h"
#include "check/meaning.h"

// Hands to sink the notes of a design line (meaning m) after its
// comparison c: the note of note lines that vek puts where the line
// calls for none, when vek converts it as meant otherwise, then the option
// note, the signal or register note and the range notes. Never fails.
void note_line(const LineView& line, const Meaning& m, const Comparison& c,
               const FindingSink& sink);

#endif  // VEK_CHECK_NOTES_H_
