// A unified diff, in the format of `diff -u` with three lines of context,
// written while two texts go by side by side, one line at a time.
//
// The caller knows which lines the two texts share and which only one of
// them has, so no matching is done here: each line comes as the same in
// both, or as a line of the old text only or of the new text only. A line
// is its bytes and its line end, carried exactly (CR LF, NUL bytes and
// all), so that `patch` and `git apply` give the new text byte for byte; a
// last line without a line end gets "\ No newline at end of file". A hunk
// is held back until it ends, since its head counts its lines: in memory
// up to a bound, and beyond it in a temporary file (linefile/spool.h).
// Nothing is written when the texts are the same.
#ifndef VEK_CHECK_DIFF_H_
#define VEK_CHECK_DIFF_H_

#include <stddef.h>

#include "check/text.h"
#include "linefile/linefile.h"
#include "linefile/spool.h"

// Lines of context around each change.
constexpr int kDiffContext = 3;

struct Diff {
  Diff(Writer* out_, const char* old_name_, const char* new_name_)
      : out(out_), old_name(old_name_), new_name(new_name_) {}

  Writer* out;
  const char* old_name;    // for the "---" line
  const char* new_name;    // for the "+++" line
  long long old_line = 0;  // lines of each text gone by
  long long new_line = 0;
  bool started = false;  // the two name lines are written
  bool in_hunk = false;
  long long hunk_old = 0;  // the hunk's first line in each text
  long long hunk_new = 0;
  long long old_count = 0;  // its lines of each text
  long long new_count = 0;
  int trailing = 0;  // lines of both since the hunk's last change
  // The latest lines of both that no hunk holds, for the head of the next.
  Text ring[kDiffContext];             // each line's bytes and its line end
  size_t ring_len[kDiffContext] = {};  // each line's bytes without it
  int ring_first = 0;
  int ring_count = 0;
  Spool body;   // the hunk's lines
  int err = 0;  // errno of the first failure (memory, the spool), or 0
};

// A line of len bytes that both texts hold here, followed by its line end
// eol ("" for a last line without one, which then holds a byte at least).
void diff_same(Diff* d, const char* text, size_t len, const char* eol);

// A line that only the old text holds here.
void diff_old(Diff* d, const char* text, size_t len, const char* eol);

// A line that only the new text holds here.
void diff_new(Diff* d, const char* text, size_t len, const char* eol);

// Writes the last hunk, once both texts have ended. Returns false with
// d->err set when memory or the spool failed at any point; standard
// output's own failure stays with its writer.
bool diff_end(Diff* d);

#endif  // VEK_CHECK_DIFF_H_
