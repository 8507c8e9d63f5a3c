// The state of one report line as the walk hands it from step to step:
// what vek writes for the line, gathered read by read, and the line itself
// with what vek did with it.
//
// The walk fills it; the comparison, the cause, the notes and the fix read
// it. It is kept from line to line, so that after the line with the most,
// gathering it allocates nothing more.
#ifndef VEK_CHECK_LINE_STATE_H_
#define VEK_CHECK_LINE_STATE_H_

#include <stddef.h>

#include "check/ranges.h"
#include "check/text.h"
#include "translate/rules.h"

// One line that vek writes, kept for the text of a finding.
struct ShownLine {
  bool note = false;
  size_t len = 0;              // of text
  const char* text = nullptr;  // into copy, or into the chip line
  char copy[kRebuiltMax];
};

// What vek writes for the reads of one report line, gathered read by read.
struct VekLines {
  static constexpr int kShown = 6;

  int reads = 0;       // reads of the line
  int copied = 0;      // reads that vek rewrote into the design file
  int written = 0;     // lines written for them, note lines included
  int counted = 0;     // lines written that are neither blank nor note lines
  unsigned notes = 0;  // the kinds of note lines written, as note_bit()s
  long long nul_column = 0;           // where a NUL ended a read's text, with
  bool nul_lost = false;              // something not blank behind it
  const Rule* option_rule = nullptr;  // of the first read rewritten
  const Rule* rule = nullptr;
  ShownLine first_counted;  // the first of the counted lines
  ShownLine shown[kShown];  // the first lines written, in order
  Text text;  // every line written but the note lines, each ended by '\n'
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
