// The state of one report line as the walk hands it from step to step:
// what vek writes for the line, gathered read by read, and the line itself
// with what vek did with it.
//
// The walk fills it; the comparison, the cause, the notes and the fix read
// it, and the line's record hands on vek's lines as it holds them: they are
// kept once. It is kept from line to line, so that after the line with the
// most, gathering it allocates nothing more.
#ifndef VEK_CHECK_LINE_STATE_H_
#define VEK_CHECK_LINE_STATE_H_

#include <stddef.h>

#include "check/ranges.h"
#include "check/record.h"
#include "check/text.h"
#include "translate/rules.h"

// Lines of a design file gathered for one report line. Kept from line to
// line, so that after the line with the most, it allocates nothing more.
struct PldStore {
  PldStore() = default;
  ~PldStore();
  PldStore(const PldStore&) = delete;
  PldStore& operator=(const PldStore&) = delete;

  struct Entry {
    size_t at;
    size_t len;
    bool note;
  };
  Text bytes;
  Entry* entry = nullptr;
  size_t count = 0;
  size_t cap = 0;
  PldLine* view = nullptr;  // what lines_of() hands out
  size_t view_cap = 0;
  bool ok = true;  // false once memory ran out
};

// Empties s for the next line; a lack of memory is forgotten.
void clear(PldStore* s);

// Adds a line of len bytes to s; when there is no memory for it, s->ok
// becomes false.
void add_line(PldStore* s, const char* text, size_t len, bool note = false);

// The lines of s, which point into s until it changes; none when memory
// ran out (s->ok false).
PldLines lines_of(PldStore* s);

// True when the two lines are the same, byte for byte.
bool same_line(const PldLine& a, const PldLine& b);

// True when the two sets of lines are the same, byte for byte.
bool same_lines(const PldLines& a, const PldLines& b);

// What vek writes for the reads of one report line, gathered read by read.
struct VekLines {
  int reads = 0;       // reads of the line
  int copied = 0;      // reads that vek rewrote into the design file
  int counted = 0;     // lines written that are neither blank nor note lines
  unsigned notes = 0;  // the kinds of note lines written, as note_bit()s
  long long nul_column = 0;           // where a NUL ended a read's text, with
  bool nul_lost = false;              // something not blank behind it
  const Rule* option_rule = nullptr;  // of the first read rewritten
  const Rule* rule = nullptr;
  size_t first_counted = 0;  // the first of the counted lines, in lines
  PldStore lines;  // every line written for them, note lines included, which
                   // the line's record hands on
};

// The bit of a kind of note lines in VekLines::notes; none has none.
constexpr unsigned note_bit(Note n) {
  return n == Note::none ? 0 : 1u << static_cast<int>(n);
}

// Empties v for the next line.
void clear(VekLines* v);

// Adds what vek writes for one read of the line: the rewrite r of a read
// copied into the design file. Returns false, with v unspecified, when
// there was no memory for the lines.
bool add_rewrite(VekLines* v, const Rewritten& r);

// True when the lines v that vek writes, blank lines and note lines aside,
// are the one line that holds the tokens of meant (meant_len bytes), or
// none when meant holds none. Never fails.
bool written_as_meant(const VekLines& v, const char* meant, size_t meant_len);

// True when vek writes the n bytes of text inside a line of its own for
// the line, note lines aside.
bool vek_writes(const VekLines& v, const char* text, size_t n);

// A report line, complete, with what vek did with it.
struct LineView {
  long long number = 0;        // where its findings stand
  const char* text = nullptr;  // the line's bytes, as its reads stored them
  size_t len = 0;              // bytes of text
  bool header = false;         // one of the report's first seven lines
  bool no_chip_line = false;   // the chip statement, and vek writes no chip
                               // line for the design
  bool lost = false;           // a line of the design that vek's copy does
                               // not reach: it gets its notes only
  bool folder = false;         // vek's chip line holds the design name's folder
  bool told = false;  // what vek writes for the line is told by another
                      // finding (the stop marker's in it): notes only
  // A header line: its own number, which differs from number when an
  // earlier header line of several reads took the place of one of the
  // seven that vek skips, so that vek copies this one; the findings then
  // stand on that earlier line, whose length and reads these are.
  long long header_line = 0;
  size_t header_cause_len = 0;
  int header_cause_reads = 0;
  const VekLines* vek = nullptr;
  // Its range strings, as find_ranges() gives them, marked where the fixed
  // line writes them as their names.
  const LineRanges* ranges = nullptr;
};

#endif  // VEK_CHECK_LINE_STATE_H_
