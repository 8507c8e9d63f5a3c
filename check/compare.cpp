// The comparison of one report line: what vek writes for it against what
// it means, and the warning where the two differ.
#include "check/compare.h"

#include <string.h>

#include "check/cause.h"
#include "check/kinds.h"

namespace {

using namespace kinds;

// True also for n == 0, so append_shown has to test for the empty line first.
bool all_spaces(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (text[i] != ' ') return false;
  return true;
}

// How many note lines a kind other than none has, in words.
const char* count_in_words(Note n) {
  return note_line_count(n) == 1 ? "a" : "two";
}

// Appends the names of the kinds of note lines of the note_bit()s of
// notes, one or more (a line of several reads may get several kinds).
void append_note_lines(Finding* f, unsigned notes) {
  const char* joint = "";
  int k = 0;
  for (const char* name : kNoteNames) {  // none has no bit
    const Note kind = static_cast<Note>(k++);
    if ((notes & note_bit(kind)) == 0) continue;
    const bool one = note_line_count(kind) == 1;
    append(f, "%sthe %s%s%s note line%s", joint,
           one ? "" : count_in_words(kind), one ? "" : " ", name,
           one ? "" : "s");
    joint = " and ";
  }
}

// How many of vek's lines for a line a warning shows.
constexpr size_t kShown = 6;

// Shows the line of len bytes at text, a line that vek writes.
void append_shown(Finding* f, const char* text, size_t len) {
  if (len == 0)
    append(f, "an empty line");
  else if (all_spaces(text, len))
    append_count(f, static_cast<long long>(len), "space");
  else
    append_quoted(f, text, len);
}

// The warning of a line that is not as meant; tell_notes when it must also
// say that vek puts note lines before it that the meaning does not call for.
void warn(const LineView& line, const Meaning& m, const char* meant,
          size_t meant_len, bool tell_notes, const FindingSink& sink) {
  Finding f;
  start(&f, Severity::warning, 1, kNotAsMeant);
  explain(&f, line, m);
  append_vek_lines(&f, *line.vek);
  append_meant(&f, meant, meant_len);
  if (tell_notes) {
    append(&f, "; ");
    append_notes_put(&f, line.vek->notes, Note::none);
  }
  if (line.no_chip_line) append(&f, "; so the design file has no chip line");
  sink.put(sink.context, line.number, f);
}

}  // namespace

void append_vek_lines(Finding* f, const VekLines& v) {
  append(f, "vek writes ");
  const PldStore& s = v.lines;
  const size_t shown = s.count < kShown ? s.count : kShown;
  int notes = 0;
  for (size_t i = 0; i < shown; i++) {
    const PldStore::Entry& e = s.entry[i];
    if (e.note) {
      notes++;
      if (i + 1 < shown) continue;
    }
    if (notes > 0) {
      append_count(f, notes, "note line");
      if (!e.note) append(f, ", then ");
    }
    if (!e.note) append_shown(f, s.bytes.data + e.at, e.len);
    notes = 0;
    if (i + 1 < shown) append(f, ", then ");
  }
  if (s.count > shown) {
    append(f, ", then ");
    append_count(f, static_cast<long long>(s.count - shown), "more line");
  }
}

void append_notes_put(Finding* f, unsigned written, Note meant) {
  append(f, "vek puts ");
  append_note_lines(f, written);
  append(f, " before it");
  if (meant == Note::none) return;
  append(f, " instead of ");
  append_note_lines(f, note_bit(meant));
}

void append_notes_told(Finding* f, unsigned written, Note meant) {
  if (written == note_bit(meant))
    return append(f, "vek puts %s note line%s before it", count_in_words(meant),
                  note_line_count(meant) == 1 ? "" : "s");
  if (written == 0) return append(f, "vek writes no note line for it");
  append_notes_put(f, written, meant);
}

void append_meant(Finding* f, const char* meant, size_t n) {
  if (!has_tokens(meant, n))
    return append(f,
                  ", where the line means nothing, so that vek's lines for it "
                  "are to be deleted");
  append(f, ", where the line means ");
  append_quoted(f, meant, n);
}

Comparison check_line(const LineView& line, const Meaning& m, const char* meant,
                      size_t meant_len, const FindingSink& sink) {
  Comparison c;
  const VekLines& v = *line.vek;
  c.compared = v.copied > 0 || line.lost;
  if (!c.compared) return c;
  c.as_meant = line.lost || written_as_meant(v, meant, meant_len);
  c.want = line.header ? Note::none : notes_meant(m);
  c.stray_notes = c.want == Note::none && v.notes != 0;
  if (!c.as_meant && !line.told)
    warn(line, m, meant, meant_len, c.stray_notes, sink);
  return c;
}
