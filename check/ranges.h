// The range strings of a declaration, NAME[HI:LO], found once for each line
// and read by the steps after: the fix writes each readable one as its
// names (NAMEHI ... NAMELO) and marks it so, the range note tells of each
// with the names to write, and the line's record marks the note fixed
// where the fixed file writes them (check/line_record.h).
#ifndef VEK_CHECK_RANGES_H_
#define VEK_CHECK_RANGES_H_

#include <stddef.h>

#include "check/meaning.h"

// A range string of a declaration: NAME[HI:LO].
struct RangeText {
  size_t at = 0;          // where its name begins
  size_t bracket = 0;     // its '['
  size_t end = 0;         // one past its ']'
  bool readable = false;  // HI and LO are numbers of up to four digits
  long hi = 0;
  long lo = 0;
  bool as_names = false;  // the fixed line writes it as its names
};

// Finds the first range string at or after from in t[from, to): a '['
// with a ':' before the next ']', and the name in front of it. Returns
// false when there is none. Never fails.
bool find_range(const char* t, size_t from, size_t to, RangeText* r);

// The range strings of one line, in order. Kept from line to line, so that
// after the line with the most, it allocates nothing more.
struct LineRanges {
  LineRanges() = default;
  ~LineRanges();
  LineRanges(const LineRanges&) = delete;
  LineRanges& operator=(const LineRanges&) = delete;

  RangeText* range = nullptr;
  size_t count = 0;
  size_t cap = 0;
};

// Puts into *out the range strings of the line t whose meaning is m: those
// in a declaration's kept words, none marked as names; none for another
// statement. Returns false, with *out empty, when there was no memory for
// them.
bool find_ranges(const char* t, const Meaning& m, LineRanges* out);

#endif  // VEK_CHECK_RANGES_H_
