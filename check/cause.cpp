// The wording of a cause: which text or column of a line makes vek write
// it otherwise than it means.
#include "check/cause.h"

#include "check/kinds.h"
#include "extract/extract.h"

namespace {

using namespace kinds;

// kHeaderReads as the findings spell it.
constexpr char kHeaderReadsWord[] = "seven";
static_assert(kHeaderReads == 7);

bool has_small_letter(const char* s, size_t n) {
  for (const char* c = s; c != s + n; c++)
    if (*c >= 'a' && *c <= 'z') return true;
  return false;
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

// Finds the first occurrence of kw that stands elsewhere than the meaning
// has it, for a kw that stands nowhere in its place: a keyword that the
// line holds in its place is what the rule finds there, and so is not what
// makes vek take the line, wherever else it stands.
bool out_of_place(const char* t, size_t n, const Meaning& m, const Keyword& kw,
                  Place* p) {
  bool found = false;
  for (size_t i = 0; (i = i + find_text(t + i, n - i, kw)) < n; i++) {
    if (proper(m, kw, i)) return false;
    if (found) continue;
    found = true;
    p->at = i;
  }
  if (found) describe(t, n, m, kw.text, kw.len, p);
  return found;
}

// The cause: a text of the rule that stands where the line does not mean
// it, and so makes vek take the line for what the rule takes.
bool explain_misread(Finding* f, const char* t, size_t n, const Meaning& m,
                     const Rule& r) {
  for (int i = 0; i != text_count(r); i++) {
    const Keyword& kw = keyword(r.texts[i]);
    Place p;
    if (!out_of_place(t, n, m, kw, &p)) continue;
    set_part(f, p.at, kw.len);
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

// The part of an option statement's first word that an option rule looks
// for: "OPTIONS:" is found by its "OPTIONS".
Span option_keyword(const char* t, Span word) {
  for (const Rule& r : kRules) {
    if (!is_option_rule(r)) continue;
    const Keyword& kw = keyword(r.texts[0]);
    if (kw.len <= word.len && same_word(t + word.at, kw.len, kw.text))
      return Span{word.at, kw.len};
  }
  return word;
}

// Appends the count words of the line t, each quoted and in capitals (with
// the '.' before it when it is an equation's suffix), joined by " and ".
void append_in_capitals(Finding* f, const char* t, const Span* words, int count,
                        bool suffix) {
  for (int i = 0; i < count; i++) {
    if (i > 0) append(f, " and ");
    append(f, suffix ? "'." : "'");
    for (size_t c = words[i].at; c < words[i].end(); c++)
      append(f, "%c", t[c] >= 'a' && t[c] <= 'z' ? t[c] - 'a' + 'A' : t[c]);
    append(f, "'");
  }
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
      add(option_keyword(t, m.first_word));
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
  const size_t from = count > 0 ? words[0].at : m.device.at;
  set_part(f, from, (fx ? m.device.end() : words[count - 1].end()) - from);
  f->kind = kLowerCase;
  append(f, "vek finds ");
  append_in_capitals(f, t, words, count, m.statement == Statement::equation);
  if (fx) append(f, "%s'%s'", count > 0 ? " and " : "", keyword(Kw::fx).text);
  append(f, " in capitals only");
  return true;
}

// The cause: a word kept by the meaning in the columns that vek blanks,
// or something after the type keyword that vek cuts by position.
bool explain_columns(Finding* f, const char* t, size_t n, const Meaning& m,
                     const Rule& r) {
  const size_t pos = m.number.at, number_end = m.number.end();
  if (m.number.len > 0 && number_end > r.w) {
    set_part(f, pos, number_end - pos);
    f->kind = kBlanked;
    append(f, "vek blanks columns 1 to %zu of %s, and the number field ", r.w,
           r.takes);
    append_quoted(f, t + pos, number_end - pos);
    return append(f, " ends in column %zu", number_end), true;
  }
  if (m.kept.len > 0 && m.kept.at < r.w) {
    const size_t e = first_kept_end(t, m);
    set_part(f, m.kept.at, e - m.kept.at);
    f->kind = kBlanked;
    append(f, "vek blanks columns 1 to %zu of %s, and ", r.w, r.takes);
    append_quoted(f, t + m.kept.at, e - m.kept.at);
    return append(f, " starts in column %zu", m.kept.at + 1), true;
  }
  if (r.k > 0 && m.has_type && n > m.type_word.end()) {
    set_part(f, m.type_word.at, n - m.type_word.at);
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
  set_part(f, m.comment, n - m.comment);
  f->kind = kCommentLost;
  append(f, "%s, its comment too", what);
  return true;
}

// The cause: vek makes the chip line from the design name as typed, its
// folder too, and maybe puts it in the place of a comment.
bool explain_folder(Finding* f, size_t n, const Meaning& m) {
  set_part(f, m.first_word.at, m.comment - m.first_word.at);
  f->kind = kChipFolder;
  append(f,
         "vek makes the chip line from the design name as typed, its folder "
         "too (run vek in the design's folder)");
  if (m.comment != n)
    append(f, ", and puts it in place of the whole line, its comment too");
  return true;
}

// The cause of a line that vek reads whole, with the rules that took it.
bool explain_read(Finding* f, const char* t, size_t n, const Meaning& m,
                  const VekLines& v, bool folder) {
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
      set_part(f, find_text(t, n, keyword(r.texts[0])),
               keyword(r.texts[0]).len);
      f->kind = kInText;
      append(f, "'%s' and '%s' in the option line make vek write %s after it",
             keyword(r.texts[0]).text, keyword(r.texts[1]).text, r.takes);
      return true;
    case Statement::chip:
      if (r.action == Action::chip && folder) return explain_folder(f, n, m);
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
      break;
  }
  return explain_misread(f, t, n, m, r);
}

// The cause of a header line that vek copies: the long header line that
// the warning stands on, or the copied line itself.
void explain_header(Finding* f, const LineView& line) {
  f->kind = kHeader;
  if (line.header_line == line.number) {
    f->last_column = static_cast<long long>(line.len);
    // A line of kReadMax characters or more leaves its line end to a
    // second read.
    append(f,
           "the header ends early for vek: a header line of %zu characters "
           "or more takes two of the %s reads that vek skips, so vek "
           "copies this line into the design",
           kReadMax, kHeaderReadsWord);
    return;
  }
  const size_t n = line.header_cause_len;
  set_part(f, kReadMax, n > kReadMax ? n - kReadMax : 0);
  append(f, "this header line of ");
  append_count(f, static_cast<long long>(n), "character");
  append(f,
         " takes %d of the %s reads that vek skips, so the header ends "
         "early for vek and it copies line %lld into the design",
         line.header_cause_reads, kHeaderReadsWord, line.header_line);
}

}  // namespace

void explain(Finding* f, const LineView& line, const Meaning& m) {
  const VekLines& v = *line.vek;
  if (line.header) {
    explain_header(f, line);
  } else if (v.nul_lost) {
    set_part(f, static_cast<size_t>(v.nul_column - 1),
             line.len - static_cast<size_t>(v.nul_column - 1));
    f->kind = kNulByte;
    append(f,
           "a NUL byte ends the line's text for vek, and what stands "
           "behind it is lost");
  } else if (line.len > kReadMax) {
    f->last_column = static_cast<long long>(line.len);
    f->kind = kLongLine;
    append(f,
           "the line is longer than %zu characters: vek reads it in parts "
           "of %zu, and each part becomes a line of its own",
           kReadMax, kReadMax);
  } else if (!explain_read(f, line.text, line.len, m, v, line.folder)) {
    f->last_column = static_cast<long long>(line.len);
    f->kind = kNotAsMeant;
    return;
  }
  end_cause(f);
  append(f, ": ");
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
