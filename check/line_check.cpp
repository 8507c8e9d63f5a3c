// The check of one report line: the comparison, the cause and the notes.
#include "check/line_check.h"

#include <string.h>

#include "check/kinds.h"

namespace {

constexpr int kMostNamesShown = 16;

using namespace kinds;

bool all_spaces(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (text[i] != ' ') return false;
  return true;
}

bool all_digits(const char* s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return n > 0;
}

// The end of the first of a declaration's kept words: the signal's name.
size_t first_kept_end(const char* t, const Meaning& m) {
  size_t e = m.kept.at;
  while (e < m.kept.end() && !is_blank(t[e])) e++;
  return e;
}

bool has_small_letter(const char* s, size_t n) {
  for (const char* c = s; c != s + n; c++)
    if (*c >= 'a' && *c <= 'z') return true;
  return false;
}

// The note lines that a rule writes, as NoteLines bits.
unsigned notes_of(const Rule* r) {
  if (r == nullptr) return 0;
  switch (r->notes) {
    case Note::none:
      return 0;
    case Note::feedback:
      return kFeedbackNote;
    case Note::latch:
      return kLatchNotes;
    case Note::jk_sr:
      return kRegisterNotes;
  }
  return 0;
}

// The note lines that the meaning of a line calls for.
unsigned notes_meant(const Meaning& m) {
  if (m.has_type) {  // a declaration's
    if (m.type == Kw::pinfbk) return kFeedbackNote;
    if (m.type == Kw::latched) return kLatchNotes;
    return 0;
  }
  if (m.statement == Statement::equation &&
      (m.suffix_kind == Suffix::j || m.suffix_kind == Suffix::k ||
       m.suffix_kind == Suffix::r || m.suffix_kind == Suffix::s))
    return kRegisterNotes;
  return 0;
}

void keep(ShownLine* s, const Rewritten& r, int i) {
  s->note = r.note[i];
  s->len = r.len[i];
  s->text = r.text[i];
  if (s->text >= r.obuf && s->text < r.obuf + sizeof r.obuf) {
    memcpy(s->copy, r.text[i], r.len[i]);
    s->text = s->copy;
  }
}

void append_shown(Finding* f, const ShownLine& s) {
  if (s.len == 0)
    append(f, "an empty line");
  else if (all_spaces(s.text, s.len))
    append_count(f, static_cast<long long>(s.len), "space");
  else
    append_quoted(f, s.text, s.len);
}

// "vek writes" and the lines that it writes for the line, note lines
// counted, the first few in full.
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
  if (!has_tokens(meant, n)) return append(f, ", where the line means none");
  append(f, ", where the line means ");
  append_quoted(f, meant, n);
}

// Appends the names of the note lines of the NoteLines bits of notes, one
// or more (a line of several reads may get several kinds).
void append_note_lines(Finding* f, unsigned notes) {
  static const struct {
    unsigned bit;
    const char* name;
  } kNames[] = {{kFeedbackNote, "the bi-directional note line"},
                {kLatchNotes, "the two latch note lines"},
                {kRegisterNotes, "the two J-K and S-R note lines"}};
  const char* joint = "";
  for (const auto& n : kNames) {
    if ((notes & n.bit) == 0) continue;
    append(f, "%s%s", joint, n.name);
    joint = " and ";
  }
}

// Appends "vek puts NOTES before it", and "instead of MEANT" when the line
// calls for others.
void append_notes_put(Finding* f, unsigned written, unsigned meant) {
  append(f, "vek puts ");
  append_note_lines(f, written);
  append(f, " before it");
  if (meant == 0) return;
  append(f, " instead of ");
  append_note_lines(f, meant);
}

// What vek writes of note lines for a signal that calls for some.
void append_notes_told(Finding* f, unsigned written, unsigned meant,
                       const char* as_meant) {
  if (written == meant) return append(f, "%s", as_meant);
  if (written == 0) return append(f, "vek writes no note line for it");
  append_notes_put(f, written, meant);
}

// The offset of the first occurrence of kw in the line, or n.
size_t find_text(const char* t, size_t n, const Keyword& kw) {
  return ::find_text(t, n, kw.text, kw.len);
}

// Where a text that a rule found stands in the line.
struct Place {
  size_t at = 0;
  Span name;  // the longer name that it stands in, if in_name
  bool in_name = false;
  const char* where = "";
};

// True when the occurrence of kw at i is where the meaning has that word:
// the statement word, a declaration's type, an equation's suffix, the
// constant of its right-hand side, the ":=" or a chip line's device.
bool proper(const Meaning& m, const Keyword& kw, size_t i) {
  const Span first = m.first_word;
  if (i == first.at && kw.len == first.len) return true;
  switch (m.statement) {
    case Statement::declaration:
      return m.has_type && i == m.type_word.at && kw.len == m.type_word.len;
    case Statement::equation:
      if (kw.text[0] == '.')
        return i + 1 == m.suffix.at && kw.len - 1 == m.suffix.len;
      if (kw.text[0] == ':') return m.colon_equals && i == m.op.at;
      return i == m.right.at && kw.len == m.right.len;
    case Statement::chip:
      return &kw == &keyword(Kw::fx) && i >= first.end() && i < m.comment;
    default:
      return false;
  }
}

// Finds where the text of tlen bytes at p->at stands in the line. A text
// that begins with '.' follows a name by design, so only what stands
// behind it counts.
void describe(const char* t, size_t n, const Meaning& m, const char* text,
              size_t tlen, Place* p) {
  const size_t i = p->at;
  const bool before = text[0] != '.' && i != 0 && is_name_char(t[i - 1]);
  const bool after = i + tlen < n && is_name_char(t[i + tlen]);
  if (i >= m.comment) {
    p->where = "in the comment";
  } else if (before || after) {
    size_t s = i, e = i + tlen;
    while (s != 0 && (is_name_char(t[s - 1]) || t[s - 1] == '.')) s--;
    while (e < n && (is_name_char(t[e]) || t[e] == '.')) e++;
    p->in_name = true;
    p->name.at = s;
    p->name.len = e - s;
    p->where = "inside the name ";
  } else if (same_word(t + m.first_word.at, m.first_word.len, "TITLE")) {
    p->where = "in the title";
  } else if (m.statement == Statement::equation && i >= m.right.at) {
    p->where = "in the right-hand side";
  } else {
    p->where = "in the line";
  }
}

// Finds the first occurrence of kw in the line that stands elsewhere than
// the meaning has it.
bool out_of_place(const char* t, size_t n, const Meaning& m, const Keyword& kw,
                  Place* p) {
  for (size_t i = 0; (i = i + find_text(t + i, n - i, kw)) < n; i++) {
    if (proper(m, kw, i)) continue;
    p->at = i;
    describe(t, n, m, kw.text, kw.len, p);
    return true;
  }
  return false;
}

// The cause: a text of the rule that stands where the line does not mean
// it, and so makes vek take the line for what the rule takes.
bool explain_misread(Finding* f, const char* t, size_t n, const Meaning& m,
                     const Rule& r) {
  for (int i = 0; i != text_count(r); i++) {
    const Keyword& kw = keyword(r.texts[i]);
    Place p;
    if (!out_of_place(t, n, m, kw, &p)) continue;
    f->column = static_cast<long long>(p.at) + 1;
    f->kind = p.in_name ? kInName : kInText;
    append(f, "'%s' %s", kw.text, p.where);
    if (p.in_name) append_quoted(f, t + p.name.at, p.name.len);
    append(f, " makes vek take the line for %s", r.takes);
    if (r.action == Action::declaration)
      append(f, " of type %s", keyword(r.texts[1]).text);
    return true;
  }
  return false;
}

// The cause: words that decide the meaning, written in small letters,
// which vek finds in capitals only.
bool explain_case(Finding* f, const char* t, const Meaning& m) {
  Span words[2];
  int count = 0;
  bool fx = false;
  auto add = [&](Span w) {
    if (has_small_letter(t + w.at, w.len)) words[count++] = w;
  };
  switch (m.statement) {
    case Statement::option:
      add(m.first_word);
      break;
    case Statement::chip:
      add(m.first_word);
      // The device word holds FX; only those two letters decide.
      fx = find_text(t + m.device.at, m.device.len, keyword(Kw::fx)) ==
           m.device.len;
      break;
    case Statement::declaration:
      add(m.first_word);
      if (m.has_type) add(m.type_word);
      break;
    case Statement::equation:
      add(m.suffix);
      break;
    case Statement::other:
      break;
  }
  if (count == 0 && !fx) return false;
  f->column = static_cast<long long>(count > 0 ? words[0].at : m.device.at) + 1;
  f->kind = kLowerCase;
  append(f, "vek finds ");
  for (int i = 0; i < count; i++) {
    if (i > 0) append(f, " and ");
    append(f, m.statement == Statement::equation ? "'." : "'");
    for (size_t c = words[i].at; c < words[i].end(); c++)
      append(f, "%c", t[c] >= 'a' && t[c] <= 'z' ? t[c] - 'a' + 'A' : t[c]);
    append(f, "'");
  }
  if (fx) append(f, "%s'FX'", count > 0 ? " and " : "");
  append(f, " in capitals only");
  return true;
}

// The cause: a word kept by the meaning in the columns that vek blanks,
// or something after the type keyword that vek cuts by position.
bool explain_columns(Finding* f, const char* t, size_t n, const Meaning& m,
                     const Rule& r) {
  size_t pos = m.first_word.end();
  while (pos < m.comment && is_blank(t[pos])) pos++;
  size_t number_end = pos;
  while (number_end < m.comment && !is_blank(t[number_end])) number_end++;
  if (pos < number_end && number_end > r.w) {
    f->column = static_cast<long long>(pos) + 1;
    f->kind = kBlanked;
    append(f, "vek blanks columns 1 to %zu of %s, and the number field ", r.w,
           r.takes);
    append_quoted(f, t + pos, number_end - pos);
    return append(f, " ends in column %zu", number_end), true;
  }
  if (m.kept.len > 0 && m.kept.at < r.w) {
    const size_t e = first_kept_end(t, m);
    f->column = static_cast<long long>(m.kept.at) + 1;
    f->kind = kBlanked;
    append(f, "vek blanks columns 1 to %zu of %s, and ", r.w, r.takes);
    append_quoted(f, t + m.kept.at, e - m.kept.at);
    return append(f, " starts in column %zu", m.kept.at + 1), true;
  }
  if (r.k > 0 && m.has_type && n > m.type_word.end()) {
    f->column = static_cast<long long>(m.type_word.at) + 1;
    f->kind = kTypeNotLast;
    append(f,
           "the type '%s' does not end the line, and vek cuts the last %zu "
           "characters",
           keyword(m.type).text, r.k);
    return true;
  }
  return false;
}

bool explain_declaration(Finding* f, const char* t, size_t n, const Meaning& m,
                         const Rule& r) {
  if (r.action == Action::declaration) {
    const bool same =
        m.has_type && r.texts[0] == m.keyword && r.texts[1] == m.type;
    if (same) return explain_columns(f, t, n, m, r);
    return explain_misread(f, t, n, m, r) || explain_case(f, t, m) ||
           explain_columns(f, t, n, m, r);
  }
  if (explain_case(f, t, m)) return true;
  if (r.action == Action::blank && !r.whole_line)
    return explain_columns(f, t, n, m, r);
  return explain_misread(f, t, n, m, r);
}

// The cause: vek writes a line of its own in the place of the whole line,
// so that the line's comment is lost.
bool explain_comment(Finding* f, size_t n, const Meaning& m, const char* what) {
  if (m.comment == n) return false;
  f->column = static_cast<long long>(m.comment) + 1;
  f->kind = kCommentLost;
  append(f, "%s, its comment too", what);
  return true;
}

// The cause of a line that vek reads whole, with the rules that took it.
bool explain_read(Finding* f, const char* t, size_t n, const Meaning& m,
                  const VekLines& v) {
  const Rule& r = *v.rule;
  if (v.option_rule != nullptr && m.statement != Statement::option)
    return explain_misread(f, t, n, m, *v.option_rule);
  if (m.dropped && r.action == Action::blank && r.whole_line)
    return explain_comment(f, n, m, "vek blanks the whole line");
  switch (m.statement) {
    case Statement::option:
      if (v.option_rule == nullptr) return explain_case(f, t, m);
      if (r.action != Action::declaration)
        return explain_comment(f, n, m, "vek blanks the whole option line");
      f->column =
          static_cast<long long>(find_text(t, n, keyword(r.texts[0]))) + 1;
      f->kind = kInText;
      append(f, "'%s' and '%s' in the option line make vek write %s after it",
             keyword(r.texts[0]).text, keyword(r.texts[1]).text, r.takes);
      return true;
    case Statement::chip:
      if (r.action == Action::chip)
        return explain_comment(f, n, m,
                               "vek puts the chip line in place of the whole "
                               "line");
      return explain_case(f, t, m) || explain_misread(f, t, n, m, r);
    case Statement::declaration:
      return explain_declaration(f, t, n, m, r);
    case Statement::equation:
      if (r.action == Action::copy && r.notes == Note::none &&
          explain_case(f, t, m))
        return true;
      return explain_misread(f, t, n, m, r);
    case Statement::other:
      return explain_misread(f, t, n, m, r);
  }
  return false;
}

void explain(Finding* f, const LineView& line, const Meaning& m) {
  const VekLines& v = *line.vek;
  if (line.header) {
    f->kind = kHeader;
    append(f,
           "the header ends early for vek: a header line of 79 characters "
           "or more takes two of the seven reads that vek skips, so vek "
           "copies this line into the design");
  } else if (v.nul_lost) {
    f->column = v.nul_column;
    f->kind = kNulByte;
    append(f,
           "a NUL byte ends the line's text for vek, and what stands "
           "behind it is lost");
  } else if (line.len > kReadMax) {
    f->kind = kLongLine;
    append(f,
           "the line is longer than %zu characters: vek reads it in parts "
           "of %zu, and each part becomes a line of its own",
           kReadMax, kReadMax);
  } else if (!explain_read(f, line.text, line.len, m, v)) {
    f->kind = kNotAsMeant;
    return;
  }
  append(f, ": ");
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
    append_notes_put(&f, line.vek->notes, 0);
  }
  if (line.no_chip_line) append(&f, "; so the design file has no chip line");
  sink.put(sink.context, line.number, f);
}

// Reads "hi:lo" of a range whose text runs from s to the closing bracket.
bool parse_range(const char* s, const char* close, long* hi, long* lo) {
  const char* colon = static_cast<const char*>(memchr(s, ':', close - s));
  if (colon == nullptr || colon - s > 4 || close - colon - 1 > 4) return false;
  if (!all_digits(s, colon - s) || !all_digits(colon + 1, close - colon - 1))
    return false;
  *hi = *lo = 0;
  for (const char* p = s; p < colon; p++) *hi = *hi * 10 + (*p - '0');
  for (const char* p = colon + 1; p < close; p++) *lo = *lo * 10 + (*p - '0');
  return true;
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

void note_ranges(const char* t, const Meaning& m, bool lost,
                 const FindingSink& sink, long long line) {
  const size_t from = m.kept.at, to = m.kept.end();
  for (size_t i = from; i < to; i++) {
    if (t[i] != '[') continue;
    const char* close = static_cast<const char*>(memchr(t + i, ']', to - i));
    if (close == nullptr) return;
    if (memchr(t + i, ':', close - (t + i)) == nullptr) continue;
    size_t s = i;
    while (s > from && is_name_char(t[s - 1])) s--;
    const size_t e = static_cast<size_t>(close - t) + 1;
    Finding f;
    start(&f, Severity::note, static_cast<long long>(s) + 1, kRange);
    if (lost)
      append(&f, "%s of the range ", kNotConverted);
    else
      append(&f, "vek leaves the range ");
    append_quoted(&f, t + s, e - s);
    append(&f, lost ? ": write " : " as it stands: write ");
    long hi, lo;
    if (parse_range(t + i + 1, close, &hi, &lo))
      append_expansion(&f, t + s, i - s, hi, lo);
    else
      append(&f, "its names one by one");
    sink.put(sink.context, line, f);
    i = e - 1;
  }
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
  if (m.kept.len > 0)
    append_quoted(&f, t + m.kept.at, e - m.kept.at);
  else
    append(&f, "of the line");
  if (latched) {
    append(&f, " is a latched output: ");
    if (lost)
      append(&f, "%s", kNotConverted);
    else
      append_notes_told(&f, written, kLatchNotes,
                        "vek puts two note lines before it");
    append(&f,
           "; write the latch in the translator's syntax (the zq.pld "
           "example shows how)");
  } else {
    append(&f, " may be bi-directional: ");
    if (lost)
      append(&f, "%s", kNotConverted);
    else
      append_notes_told(&f, written, kFeedbackNote,
                        "vek puts a note line before it");
    append(&f, "; check its direction (KORDA reference guide 4-18)");
  }
  sink.put(sink.context, line, f);
}

void note_register(const char* t, const Meaning& m, unsigned written, bool lost,
                   const FindingSink& sink, long long line) {
  Finding f;
  start(&f, Severity::note, static_cast<long long>(m.signal.at) + 1, kRegister);
  append(&f, "the register input ");
  append_quoted(&f, t + m.signal.at, m.suffix.end() - m.signal.at);
  append(&f, " belongs to a J-K or S-R register: ");
  if (lost)
    append(&f, "%s", kNotConverted);
  else if (written == kRegisterNotes)
    append(&f, "vek puts two note lines before it");
  else if (written == 0)
    append(&f,
           "vek writes no note line for it, since no space follows the "
           "letter");
  else
    append_notes_put(&f, written, kRegisterNotes);
  append(&f,
         "; write the register in the translator's syntax (the wmk.pld "
         "and hy.pld examples show how)");
  sink.put(sink.context, line, f);
}

void note_option(const Meaning& m, bool lost, const FindingSink& sink,
                 long long line) {
  Finding f;
  start(&f, Severity::note, static_cast<long long>(m.first_word.at) + 1,
        kOptions);
  if (lost)
    append(&f, "%s, so its options are dropped", kNotConverted);
  else
    append(&f, "vek blanks the option line, so its options are dropped");
  append(&f, ": set them in the translator if the design needs them");
  sink.put(sink.context, line, f);
}

}  // namespace

void clear(VekLines* v) {
  v->reads = v->copied = v->written = v->counted = 0;
  v->notes = 0;
  v->nul_column = 0;
  v->nul_lost = false;
  v->option_rule = v->rule = nullptr;
}

void add_rewrite(VekLines* v, const Rewritten& r) {
  if (v->copied++ == 0) {
    v->option_rule = r.option_rule;
    v->rule = r.rule;
  }
  v->notes |= notes_of(r.rule);
  for (int i = 0; i < r.count; i++) {
    if (!r.note[i] && has_tokens(r.text[i], r.len[i]) && v->counted++ == 0)
      keep(&v->first_counted, r, i);
    if (v->written < VekLines::kShown) keep(&v->shown[v->written], r, i);
    v->written++;
  }
}

void check_line(const LineView& line, const Meaning& m, const char* meant,
                size_t meant_len, const FindingSink& sink) {
  const VekLines& v = *line.vek;
  if (v.copied == 0 && !line.lost) return;
  const bool as_meant =
      line.lost || (has_tokens(meant, meant_len)
                        ? v.counted == 1 &&
                              same_tokens(v.first_counted.text,
                                          v.first_counted.len, meant, meant_len)
                        : v.counted == 0);
  const unsigned want = line.header ? 0 : notes_meant(m);
  if (!as_meant)
    warn(line, m, meant, meant_len, want == 0 && v.notes != 0, sink);
  if (line.header) return;
  const bool lost = line.lost;
  if (m.statement == Statement::option) note_option(m, lost, sink, line.number);
  if (want == kLatchNotes || want == kFeedbackNote)
    note_signal(line.text, m, v.notes, lost, sink, line.number);
  if (want == kRegisterNotes)
    note_register(line.text, m, v.notes, lost, sink, line.number);
  if (m.statement == Statement::declaration)
    note_ranges(line.text, m, lost, sink, line.number);
}

bool append_place(Finding* f, const char* t, size_t n, const Meaning& m,
                  size_t at, const char* text, size_t tlen) {
  Place p;
  p.at = at;
  describe(t, n, m, text, tlen, &p);
  append(f, "%s", p.where);
  if (p.in_name) append_quoted(f, t + p.name.at, p.name.len);
  return p.in_name;
}
