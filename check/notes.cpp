// The hand-work notes of one report line: the work that its meaning leaves
// to be done by hand, and what vek's note lines say of it.
#include "check/notes.h"

#include <string.h>

#include "check/kinds.h"
#include "check/ranges.h"

namespace {

constexpr int kMostNamesShown = 16;

using namespace kinds;

// Appends the first note line of the kind, which tells where to look.
void append_note_text(Finding* f, Note kind) {
  const char* text = note_lines(kind)[0];
  append(f, " (the note line: ");
  append_quoted(f, text, strlen(text));
  append(f, ")");
}

// Appends the names that a range stands for: all of them, or the first
// three and the last when there are many.
void append_expansion(Finding* f, const char* name, size_t len, long hi,
                      long lo) {
  const long step = hi >= lo ? -1 : 1, count = (hi - lo) * -step + 1;
  append(f, "'");
  long shown = 0;
  for (long i = hi;; i += step, shown++) {
    if (count > kMostNamesShown && shown == 3) {
      append(f, "... ");
      i = lo;
    }
    append_escaped(f, name, len, kReadMax);  // a name of one read is whole
    append(f, "%ld", i);
    if (i == lo) break;
    append(f, " ");
  }
  append(f, "'");
}

// What vek does of a line that it does not convert at all, in place of
// what a note says of vek's own rewrite.
constexpr char kNotConverted[] = "vek does not convert the line";

// The note of the range string r of the line t (whether the fixed file
// fixes it is check/line_record.h's to mark).
void note_range(const char* t, const RangeText& r, const VekLines& v, bool lost,
                const FindingSink& sink, long long line) {
  const size_t s = r.at, e = r.end;
  const bool kept = vek_writes(v, t + s, e - s);
  Finding f;
  start(&f, Severity::note, static_cast<long long>(s) + 1, kRange);
  f.last_column = static_cast<long long>(e);
  if (lost)
    append(&f, "%s of the range ", kNotConverted);
  else
    append(&f, kept ? "vek leaves the range " : "vek does not keep the range ");
  append_quoted(&f, t + s, e - s);
  append(&f, lost ? "" : kept ? " as it stands" : " whole");
  end_cause(&f);
  append(&f, ": write ");
  if (r.readable)
    append_expansion(&f, t + s, r.bracket - s, r.hi, r.lo);
  else
    append(&f, "its names one by one");
  sink.put(sink.context, line, f);
}

// The note for a latched or bi-directional signal, and what vek does of
// its note lines.
void note_signal(const char* t, const Meaning& m, unsigned written, bool lost,
                 const FindingSink& sink, long long line) {
  const bool latched = m.type == Kw::latched;
  const size_t e = first_kept_end(t, m);
  Finding f;
  // Without a name, the kept words begin where the type does.
  start(&f, Severity::note, static_cast<long long>(m.kept.at) + 1,
        latched ? kLatched : kFeedback);
  append(&f, "the signal ");
  if (m.kept.len > 0) {
    f.last_column = static_cast<long long>(e);
    append_quoted(&f, t + m.kept.at, e - m.kept.at);
  } else {
    append(&f, "of the line");
  }
  const Note kind = latched ? Note::latch : Note::feedback;
  append(&f, latched ? " is a latched output" : " may be bi-directional");
  end_cause(&f);
  append(&f, ": ");
  if (lost)
    append(&f, "%s", kNotConverted);
  else
    append_notes_told(&f, written, kind);
  if (latched) {
    append(&f, "; write the latch in the translator's syntax");
    append_note_text(&f, kind);
  } else {
    append(&f, "; check its direction");
    append_note_text(&f, kind);
  }
  sink.put(sink.context, line, f);
}

// True when the len bytes at offset i of the line t stand inside the text
// of one read: the reads are of kReadMax bytes, and a NUL ends a read's
// text.
bool in_one_read(const char* t, size_t i, size_t len) {
  const size_t read_at = i / kReadMax * kReadMax;
  return i + len <= read_at + kReadMax &&
         memchr(t + read_at, '\0', i - read_at) == nullptr;
}

// True when a read of the line (n bytes) holds kw.
bool read_holds(const char* t, size_t n, const Keyword& kw) {
  for (size_t i = 0; (i = i + find_text(t + i, n - i, kw.text, kw.len)) < n;
       i++)
    if (in_one_read(t, i, kw.len)) return true;
  return false;
}

// Why vek writes no note line for a J-K or S-R register input, where one
// text explains it.
void append_why_no_register_notes(Finding* f, const char* t, size_t n,
                                  const Meaning& m, const VekLines& v) {
  // The register rule's text: '.', the letter in capitals and a space.
  const Keyword& kw = keyword(suffix_text(m.suffix_kind));
  if (read_holds(t, n, kw)) {
    if (v.rule != nullptr)
      append(f, ", since vek takes the line for %s", v.rule->takes);
    return;
  }
  const size_t dot = m.suffix.at - 1;
  if (t[dot] != kw.text[0] || !in_one_read(t, dot, kw.len)) return;
  const char letter = t[m.suffix.at];
  const bool small = letter >= 'a' && letter <= 'z';
  const bool spaced =
      m.suffix.end() < n && t[m.suffix.end()] == kw.text[kw.len - 1];
  if (!small)
    append(f, ", since no space follows the letter");
  else if (spaced)
    append(f, ", since vek finds '%s' in capitals only", kw.text);
  else
    append(f,
           ", since vek finds '%s' only in capitals and with a space after "
           "the letter",
           kw.text);
}

void note_register(const char* t, size_t n, const Meaning& m, const VekLines& v,
                   bool lost, const FindingSink& sink, long long line) {
  Finding f;
  start(&f, Severity::note, static_cast<long long>(m.signal.at) + 1, kRegister);
  f.last_column = static_cast<long long>(m.suffix.end());
  append(&f, "the register input ");
  append_quoted(&f, t + m.signal.at, m.suffix.end() - m.signal.at);
  append(&f, " belongs to a J-K or S-R register");
  end_cause(&f);
  append(&f, ": ");
  if (lost) {
    append(&f, "%s", kNotConverted);
  } else {
    append_notes_told(&f, v.notes, Note::jk_sr);
    if (v.notes == 0) append_why_no_register_notes(&f, t, n, m, v);
  }
  append(&f, "; write the register in the translator's syntax");
  append_note_text(&f, Note::jk_sr);
  sink.put(sink.context, line, f);
}

// What vek does of an option line, by what it writes for it.
void append_option_fate(Finding* f, const LineView& line) {
  const VekLines& v = *line.vek;
  const bool whole = line.len <= kReadMax;  // one read, one rewrite
  if (line.lost)
    append(f, "%s, so its options are dropped", kNotConverted);
  else if (v.option_rule != nullptr && whole)
    append(f, "vek blanks the option line, so its options are dropped");
  else if (v.counted == 0)
    append(f,
           "vek turns the option line into blanks, so its options are "
           "dropped");
  else if (whole)
    append(f,
           "vek does not blank the option line, whose options are meant "
           "to be dropped");
  else
    append(f,
           "vek reads the option line in parts of %zu characters and does "
           "not blank them all, where its options are meant to be dropped",
           kReadMax);
}

void note_option(const LineView& line, const Meaning& m,
                 const FindingSink& sink) {
  Finding f;
  start(&f, Severity::note, static_cast<long long>(m.first_word.at) + 1,
        kOptions);
  f.last_column = static_cast<long long>(m.first_word.end());
  append_option_fate(&f, line);
  end_cause(&f);
  append(&f, ": set them in the translator if the design needs them");
  sink.put(sink.context, line.number, f);
}

void note_stray_lines(const LineView& line, const FindingSink& sink) {
  Finding f;
  start(&f, Severity::note, 1, kinds::kNoteLines);
  f.last_column = static_cast<long long>(line.len);
  append_notes_put(&f, line.vek->notes, Note::none);
  append(&f, ", where the line calls for none");
  end_cause(&f);
  append(&f, ": delete them");
  sink.put(sink.context, line.number, f);
}

void note_hand_work(const LineView& line, const Meaning& m, Note want,
                    const FindingSink& sink) {
  const VekLines& v = *line.vek;
  const bool lost = line.lost;
  if (m.statement == Statement::option) note_option(line, m, sink);
  if (want == Note::latch || want == Note::feedback)
    note_signal(line.text, m, v.notes, lost, sink, line.number);
  if (want == Note::jk_sr)
    note_register(line.text, line.len, m, v, lost, sink, line.number);
  for (size_t i = 0; i < line.ranges->count; i++)
    note_range(line.text, line.ranges->range[i], v, lost, sink, line.number);
}

}  // namespace

void note_line(const LineView& line, const Meaning& m, const Comparison& c,
               const FindingSink& sink) {
  if (!c.compared) return;
  if (c.as_meant && !line.told && c.stray_notes) note_stray_lines(line, sink);
  note_hand_work(line, m, c.want, sink);
}
