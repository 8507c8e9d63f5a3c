// The comparison of one report line: what vek writes for it against what
// it means, and the warning where the two differ.
#include "check/compare.h"

#include <string.h>

#include "check/cause.h"
#include "check/kinds.h"
#include "check/notes.h"

namespace {

using namespace kinds;

bool all_spaces(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (text[i] != ' ') return false;
  return true;
}

void append_shown(Finding* f, const ShownLine& s) {
  if (s.len == 0)
    append(f, "an empty line");
  else if (all_spaces(s.text, s.len))
    append_count(f, static_cast<long long>(s.len), "space");
  else
    append_quoted(f, s.text, s.len);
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
  const int shown = v.written < VekLines::kShown ? v.written : VekLines::kShown;
  int notes = 0;
  for (int i = 0; i < shown; i++) {
    if (v.shown[i].note) {
      notes++;
      if (i + 1 < shown) continue;
    }
    if (notes > 0) {
      append_count(f, notes, "note line");
      if (!v.shown[i].note) append(f, ", then ");
    }
    if (!v.shown[i].note) append_shown(f, v.shown[i]);
    notes = 0;
    if (i + 1 < shown) append(f, ", then ");
  }
  if (v.written > shown) {
    append(f, ", then ");
    append_count(f, v.written - shown, "more line");
  }
}

void append_meant(Finding* f, const char* meant, size_t n) {
  if (!has_tokens(meant, n))
    return append(f,
                  ", where the line means nothing, so that vek's lines for it "
                  "are to be deleted");
  append(f, ", where the line means ");
  append_quoted(f, meant, n);
}

void check_line(const LineView& line, const Meaning& m, const char* meant,
                size_t meant_len, const FindingSink& sink) {
  const VekLines& v = *line.vek;
  if (v.copied == 0 && !line.lost) return;
  const bool as_meant = line.lost || written_as_meant(v, meant, meant_len);
  const Note want = line.header ? Note::none : notes_meant(m);
  const bool stray_notes = want == Note::none && v.notes != 0;
  if (!as_meant && !line.told)
    warn(line, m, meant, meant_len, stray_notes, sink);
  if (line.header) return;
  if (as_meant && !line.told && stray_notes) note_stray_lines(line, sink);
  note_hand_work(line, m, want, sink);
}
