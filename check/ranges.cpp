// The range strings of a line, and the bounds that they give.
#include "check/ranges.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr size_t kMostRangeDigits = 4;

// Needs digits only, which the caller checks; at most four of them keep the value within 9999, so
// it cannot overflow.
long number_of(const char* s, size_t n) {
  long v = 0;
  for (size_t i = 0; i < n; i++) v = v * 10 + (s[i] - '0');
  return v;
}

// Reads HI:LO between the brackets of r.
void read_bounds(const char* t, RangeText* r) {
  const char* s = t + r->bracket + 1;
  const char* close = t + r->end - 1;
  // Not null here: find_range has already seen a ':' before this same ']'.
  const char* colon = static_cast<const char*>(memchr(s, ':', close - s));
  const size_t nh = colon - s, nl = close - colon - 1;
  r->readable = nh <= kMostRangeDigits && nl <= kMostRangeDigits &&
                all_digits(s, nh) && all_digits(colon + 1, nl);
  // hi and lo keep whatever an earlier range left in r, so they count only where readable is true.
  if (!r->readable) return;
  r->hi = number_of(s, nh);
  r->lo = number_of(colon + 1, nl);
}

bool add_range(LineRanges* out, const RangeText& r) {
  if (out->count == out->cap) {
    // Room goes 8, 16, 32, 64, so 40 ranges take four allocations.
    const size_t cap = out->cap < 8 ? 8 : 2 * out->cap;
    auto* grown =
        static_cast<RangeText*>(realloc(out->range, cap * sizeof(RangeText)));
    // The old block is still valid and still owned by out, whose destructor frees it.
    if (grown == nullptr) return false;
    out->range = grown;
    out->cap = cap;
  }
  out->range[out->count++] = r;
  return true;
}

}  // namespace

bool find_range(const char* t, size_t from, size_t to, RangeText* r) {
  for (size_t i = from; i < to; i++) {
    if (t[i] != '[') continue;
    const char* close = static_cast<const char*>(memchr(t + i, ']', to - i));
    // With no ']' left in the span, no later '[' can have one either.
    if (close == nullptr) return false;
    if (memchr(t + i, ':', close - (t + i)) == nullptr) continue;
    // In Q[1:2][3:4] the second search starts at the second '[', so that name is empty and at
    // equals bracket.
    size_t s = i;
    while (s > from && is_name_char(t[s - 1])) s--;
    r->at = s;
    r->bracket = i;
    r->end = static_cast<size_t>(close - t) + 1;
    read_bounds(t, r);
    return true;
  }
  return false;
}

LineRanges::~LineRanges() { free(range); }

bool find_ranges(const char* t, const Meaning& m, LineRanges* out) {
  out->count = 0;
  if (m.statement != Statement::declaration) return true;
  RangeText r;
  for (size_t from = m.kept.at; find_range(t, from, m.kept.end(), &r);
       from = r.end) {
    if (!add_range(out, r)) {
      out->count = 0;
      return false;
    }
  }
  return true;
}
