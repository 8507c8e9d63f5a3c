// The lines of the fixed design file.
#include "check/fix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check/kinds.h"

namespace {

// Writes n spaces in runs as long as kBlank without its NUL; an n of 0 adds nothing and succeeds.
bool spaces(Text* out, size_t n) {
  static const char kBlank[] = "                                ";
  for (; n > 0;) {
    const size_t k = n < sizeof kBlank - 1 ? n : sizeof kBlank - 1;
    if (!append(out, kBlank, k)) return false;
    n -= k;
  }
  return true;
}

// Appends t[from, to), each NUL byte as a space.
bool copy(Text* out, const char* t, size_t from, size_t to) {
  // Only the bytes added by this call are searched for NULs. The start is kept as an offset and
  // out->data is read after append(), which may have moved the buffer.
  const size_t at = out->len;
  if (!append(out, t + from, to - from)) return false;
  for (size_t i = at; i < out->len; i++)
    if (out->data[i] == '\0') out->data[i] = ' ';
  return true;
}

// Writes the text before the bracket once for each number from HI to LO, counting down or up as
// the bounds stand: A[3:0] gives "A3 A2 A1 A0" and A[0:2] gives "A0 A1 A2". The end test follows
// the write, so LO is included, equal bounds give one name, and no space trails.
bool append_names(Text* out, const char* t, const RangeText& r) {
  const long step = r.hi >= r.lo ? -1 : 1;
  char number[16];
  for (long i = r.hi;; i += step) {
    if (!copy(out, t, r.at, r.bracket)) return false;
    const int k = snprintf(number, sizeof number, "%ld", i);
    if (!append(out, number, static_cast<size_t>(k))) return false;
    if (i == r.lo) return true;
    if (!append(out, " ")) return false;
  }
}

// The kept words of a declaration, each readable range of ranges as its
// names, which marks it so.
bool kept_words(Text* out, const char* t, Span kept, LineRanges* ranges) {
  // from is the first byte not yet written. The ranges must come in line order and lie within
  // kept. An unreadable one does not move from, so the next copy carries its text over as it
  // stands.
  size_t from = kept.at;
  for (size_t i = 0; i < ranges->count; i++) {
    RangeText& r = ranges->range[i];
    if (!r.readable) continue;
    if (!copy(out, t, from, r.at) || !append_names(out, t, r)) return false;
    r.as_names = true;
    from = r.end;
  }
  return copy(out, t, from, kept.end());
}

// The line with its statement dropped: spaces, then its comment.
bool dropped(const char* t, size_t n, const Meaning& m, Text* out) {
  return spaces(out, m.comment) && copy(out, t, m.comment, n);
}

// Both gaps become spaces, so a comment keeps its column unless a range was written as names:
// A[3:0] grows from 6 bytes to 11 and moves what follows 5 to the right. kept must end no later
// than m.comment, or the second gap would wrap.
bool declaration(const char* t, size_t n, const Meaning& m, Text* out,
                 LineRanges* ranges) {
  return spaces(out, m.kept.at) && kept_words(out, t, m.kept, ranges) &&
         spaces(out, m.comment - m.kept.end()) && copy(out, t, m.comment, n);
}

// An equation whose suffix the meaning rewrites, rewritten in place.
bool equation(const char* t, size_t n, const Meaning& m, Text* out) {
  if (!copy(out, t, 0, n)) return false;
  // Start of the copied line, taken after copy() because appending may move the buffer. Each edit
  // below overwrites bytes in place, so no column shifts.
  char* line = out->data + out->len - n;
  if (m.suffix_kind == Suffix::d) {
    // Searches back from the suffix name to its dot, past anything between them, and leaves dot
    // one beyond it. A dot must precede the name. In "Q.D = A" the name is at 2, so 2 bytes from
    // offset 1 are blanked: "Q   = A".
    size_t dot = m.suffix.at;
    while (line[dot - 1] != '.') dot--;
    memset(line + dot - 1, ' ', m.suffix.end() - dot + 1);
  } else if (m.suffix_kind == Suffix::aclk) {
    // The clock suffix is written over .ACLK in place.
    static_assert(sizeof kClockSuffix - 1 == keyword(Kw::dot_aclk).len);
    // The + 1 skips the dot of kClockSuffix, since m.suffix starts after the line's own dot.
    memcpy(line + m.suffix.at, kClockSuffix + 1, m.suffix.len);
  } else {
    // The suffix as the rule's text names it, in capitals.
    memcpy(line + m.suffix.at, suffix_name(suffix_text(m.suffix_kind)).text,
           m.suffix.len);
  }
  // Blanks the colon alone, so the equals sign keeps its column.
  if (m.colon_equals) line[m.op.at] = ' ';
  return true;
}

// Means something only after lay_out() has run on these ranges, as that sets the marks.
bool any_as_names(const LineRanges& ranges) {
  for (size_t i = 0; i < ranges.count; i++)
    if (ranges.range[i].as_names) return true;
  return false;
}

}  // namespace

bool lay_out(const char* t, size_t n, const Meaning& m, const char* meant,
             size_t meant_len, Text* out, LineRanges* ranges) {
  out->len = 0;
  if (!append(out, "", 0)) return false;  // a text, even when empty
  if (m.dropped || m.statement == Statement::option)
    return dropped(t, n, m, out);
  switch (m.statement) {
    case Statement::chip:
      return copy(out, meant, 0, meant_len);
    case Statement::declaration:
      return declaration(t, n, m, out, ranges);
    case Statement::equation:
      if (rewrites_suffix(m)) return equation(t, n, m, out);
      return copy(out, t, 0, n);
    case Statement::option:
    case Statement::other:
      break;
  }
  return copy(out, t, 0, n);
}

// The results of add_line() are not looked at one by one; fixed->ok answers for them at the end.
// scratch is overwritten by each call.
bool add_meant_lines(PldStore* fixed, const char* t, size_t n, const Meaning& m,
                     const char* meant, size_t meant_len, Text* scratch,
                     LineRanges* ranges) {
  const Note notes = notes_meant(m);
  for (int i = 0; i < note_line_count(notes); i++) {
    const char* note = note_lines(notes)[i];
    add_line(fixed, note, strlen(note), true);
  }
  if (!lay_out(t, n, m, meant, meant_len, scratch, ranges)) return false;
  add_line(fixed, scratch->data, scratch->len);
  return fixed->ok;
}

bool fix_design_line(PldStore* fixed, Text* scratch, const char* t, size_t n,
                     const Meaning& m, const char* meant, size_t meant_len,
                     bool lost, const VekLines& v, LineRanges* ranges,
                     bool* changed) {
  if (!add_meant_lines(fixed, t, n, m, meant, meant_len, scratch, ranges))
    return false;
  // The lines as meant are laid out first even when vek's will stand, because this test needs the
  // as_names marks. A range written as names rules vek's lines out, as do a lost line, a differing
  // text or other notes than the meaning calls for.
  const bool as_meant = !lost && !any_as_names(*ranges) &&
                        written_as_meant(v, meant, meant_len) &&
                        v.notes == note_bit(notes_meant(m));
  if (as_meant) {
    clear(fixed);
    for (size_t i = 0; i < v.lines.count; i++) {
      const PldStore::Entry& e = v.lines.entry[i];
      add_line(fixed, v.lines.bytes.data + e.at, e.len, e.note);
    }
  }
  *changed = !as_meant;
  // v.lines.ok counts as well: if vek's lines are incomplete for lack of memory, neither the
  // comparison nor the copy can be relied on.
  return fixed->ok && v.lines.ok;
}
