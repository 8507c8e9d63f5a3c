// The reading of a design line by words.
#include "check/meaning.h"

#include <string.h>

#include "extract/extract.h"

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The next blank-separated word of line[0, n) at or after *pos, which moves
// past it; an empty span at n when there is none.
Span next_word(const char* line, size_t n, size_t* pos) {
  size_t i = *pos;
  while (i < n && is_blank(line[i])) i++;
  Span w;
  w.at = i;
  while (i < n && !is_blank(line[i])) i++;
  w.len = i - w.at;
  *pos = i;
  return w;
}

// The next token of text[0, n) at or after *pos, which moves past it; an
// empty span at n when there is none.
Span next_token(const char* text, size_t n, size_t* pos) {
  size_t i = *pos;
  while (i < n && is_blank(text[i])) i++;
  Span t;
  t.at = i;
  if (i < n && is_name_char(text[i])) {
    while (i < n && is_name_char(text[i])) i++;
  } else if (i + 1 < n && text[i] == ':' && text[i + 1] == '=') {
    i += 2;
  } else if (i < n) {
    i++;
  }
  t.len = i - t.at;
  *pos = i;
  return t;
}

bool word_is(const char* line, Span w, const char* word) {
  return same_word(line + w.at, w.len, word);
}

// True when the word holds the chip rule's device text, FX, in any case of
// letters.
bool holds_fx(const char* line, Span w) {
  const Keyword& fx = keyword(Kw::fx);
  for (size_t i = w.at; i + fx.len <= w.end(); i++)
    if (same_word(line + i, fx.len, fx.text)) return true;
  return false;
}

// The rule texts that name the suffixes, in the order of Suffix: one for
// every suffix.
constexpr Kw kSuffixTexts[] = {
    Kw::none,        Kw::dot_d,       Kw::dot_aclk,    Kw::dot_t,
    Kw::dot_rstf,    Kw::dot_setf,    Kw::dot_trst,    Kw::dot_j_space,
    Kw::dot_k_space, Kw::dot_r_space, Kw::dot_s_space, Kw::none};
static_assert(sizeof kSuffixTexts / sizeof *kSuffixTexts ==
              static_cast<size_t>(Suffix::other) + 1);

// The suffix that the span spells in any case of letters; the text of
// none, which is empty, is no suffix.
Suffix suffix_of(const char* line, Span s) {
  int k = 0;
  for (Kw text : kSuffixTexts) {
    const SuffixName name = suffix_name(text);
    size_t i = 0;
    while (i < s.len && upper(line[s.at + i]) == name.text[i]) i++;
    if (i == s.len && s.len == name.len) return static_cast<Suffix>(k);
    k++;
  }
  return Suffix::other;
}

// True when the span holds exactly the one name word.
bool is_only(const char* line, Span s, const char* word) {
  size_t pos = s.at;
  Span t = next_token(line, s.end(), &pos);
  Span after = next_token(line, s.end(), &pos);
  return after.len == 0 && word_is(line, t, word);
}

// True when the word is a number field: digits, or a span of digits such
// as 14-17.
bool is_number_field(const char* line, Span w) {
  const char* s = line + w.at;
  const void* dash = memchr(s, '-', w.len);
  if (dash == nullptr) return all_digits(s, w.len);
  const size_t first = static_cast<const char*>(dash) - s;
  return all_digits(s, first) && all_digits(s + first + 1, w.len - first - 1);
}

// A declaration: its keyword and number field are dropped, and a last word
// that is a type keyword too. A second word that is no number is kept.
void read_declaration(const char* line, Meaning* m) {
  m->statement = Statement::declaration;
  m->keyword =
      word_is(line, m->first_word, keyword(Kw::pin).text) ? Kw::pin : Kw::node;
  size_t pos = m->first_word.end();
  m->number.at = pos;
  const Span second = next_word(line, m->comment, &pos);
  if (is_number_field(line, second))
    m->number = second;
  else
    pos = m->number.at;
  Span w = next_word(line, m->comment, &pos), last;
  m->kept.at = w.at;
  for (; w.len > 0; w = next_word(line, m->comment, &pos)) last = w;
  if (last.len == 0) return;
  for (Kw type : kTypeKeywords) {
    if (!word_is(line, last, keyword(type).text)) continue;
    m->has_type = true;
    m->type = type;
    m->type_word = last;
  }
  size_t end = last.end();
  if (m->has_type) {
    end = last.at;
    while (end > m->kept.at && is_blank(line[end - 1])) end--;
  }
  m->kept.len = end - m->kept.at;
}

// An equation: a name, an optional suffix, then "=" or ":=".
void read_equation(const char* line, Meaning* m) {
  size_t pos = 0;
  Span name = next_token(line, m->comment, &pos);
  if (name.len == 0 || !is_name_char(line[name.at])) return;
  Span t = next_token(line, m->comment, &pos), suffix;
  if (t.len == 1 && line[t.at] == '.') {
    suffix = next_token(line, m->comment, &pos);
    if (suffix.len == 0 || !is_name_char(line[suffix.at])) return;
    t = next_token(line, m->comment, &pos);
  }
  const bool equals = t.len == 1 && line[t.at] == '=';
  const bool colon_equals = t.len == 2 && line[t.at] == ':';
  if (!equals && !colon_equals) return;
  m->statement = Statement::equation;
  m->signal = name;
  m->suffix = suffix;
  m->op = t;
  m->colon_equals = colon_equals;
  size_t r = t.end();
  while (r < m->comment && is_blank(line[r])) r++;
  size_t e = m->comment;
  while (e > r && is_blank(line[e - 1])) e--;
  m->right.at = r;
  m->right.len = e - r;
  m->suffix_kind = suffix.len == 0 ? Suffix::none : suffix_of(line, suffix);
  const Kw text = suffix_text(m->suffix_kind);
  static constexpr Kw kConstants[] = {Kw::gnd, Kw::vcc};
  for (Kw constant : kConstants)
    m->dropped =
        m->dropped || (is_only(line, m->right, keyword(constant).text) &&
                       drops_constant(text, constant));
}

// True when the word begins an option statement: a text of an option rule,
// or OPTIONS with the colon that the compiler's own syntax has.
bool is_option_word(const char* line, Span w) {
  const Keyword& options = keyword(Kw::options);
  if (w.len == options.len + 1 && line[w.end() - 1] == ':') w.len--;
  bool found = false;
  for (const Rule& r : kRules)
    found = found ||
            (is_option_rule(r) && word_is(line, w, keyword(r.texts[0]).text));
  return found;
}

bool begins_with_banner(const char* line, size_t n, Span first) {
  const size_t len = sizeof kOptimizerMarker - 1;
  return n - first.at >= len &&
         memcmp(line + first.at, kOptimizerMarker, len) == 0;
}

}  // namespace

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

Kw suffix_text(Suffix s) { return kSuffixTexts[static_cast<int>(s)]; }

bool rewrites_suffix(const Meaning& m) {
  const Rule* r = suffix_rule(suffix_text(m.suffix_kind));
  // The toggle rule's ":" is the meaning's ":=".
  return m.statement == Statement::equation && r != nullptr &&
         (r->texts[1] != Kw::colon || m.colon_equals);
}

bool all_digits(const char* s, size_t n) {
  for (size_t k = 0; k < n; k++)
    if (s[k] < '0' || s[k] > '9') return false;
  return n > 0;
}

bool same_word(const char* s, size_t n, const char* word) {
  size_t i = 0;
  for (; i < n && word[i] != '\0'; i++)
    if (upper(s[i]) != word[i]) return false;
  return i == n && word[i] == '\0';
}

Meaning read_meaning(const char* line, size_t n) {
  Meaning m;
  const void* semi = memchr(line, ';', n);
  m.comment = semi != nullptr ? static_cast<const char*>(semi) - line : n;
  size_t pos = 0;
  m.first_word = next_word(line, m.comment, &pos);
  const Span first = m.first_word;
  m.ends_section = word_is(line, first, kSimulationMarker) ||
                   begins_with_banner(line, n, first);
  if (is_option_word(line, first)) {
    m.statement = Statement::option;
  } else if (word_is(line, first, keyword(Kw::chip).text)) {
    for (Span w = next_word(line, m.comment, &pos);
         w.len > 0 && m.statement != Statement::chip;
         w = next_word(line, m.comment, &pos)) {
      if (!holds_fx(line, w)) continue;
      m.statement = Statement::chip;
      m.device = w;
    }
    if (m.statement != Statement::chip) read_equation(line, &m);
  } else if (word_is(line, first, keyword(Kw::pin).text) ||
             word_is(line, first, keyword(Kw::node).text)) {
    read_declaration(line, &m);
  } else {
    read_equation(line, &m);
  }
  return m;
}

namespace {

bool append_span(Text* out, const char* line, Span s) {
  return append(out, line + s.at, s.len);
}

// The rest of a line that an equation or declaration keeps: its comment,
// after one space.
bool append_comment(Text* out, const char* line, size_t n, const Meaning& m) {
  if (m.comment == n) return true;
  if (out->len > 0 && !append(out, " ")) return false;
  return append(out, line + m.comment, n - m.comment);
}

// The equation with its suffix rewritten: .D, .ACLK, or .T with ":=".
bool meant_equation(const char* line, size_t n, const Meaning& m, Text* out) {
  bool ok = append_span(out, line, m.signal);
  if (m.suffix_kind == Suffix::d)
    ok = ok && append(out, " =");
  else if (m.suffix_kind == Suffix::aclk)
    ok = ok && append(out, kClockSuffix) && append(out, " =");
  else
    ok = ok && append(out, ".") && append_span(out, line, m.suffix) &&
         append(out, " =");
  if (m.right.len > 0)
    ok = ok && append(out, " ") && append_span(out, line, m.right);
  return ok && append_comment(out, line, n, m);
}

}  // namespace

bool meant_line(const char* line, size_t n, const Meaning& m,
                const ChipLine& chip, Text* out) {
  out->len = 0;
  if (!append(out, "", 0)) return false;  // a text, even when empty
  // A comment is kept on every line, also where the statement is dropped.
  if (m.dropped) return append_comment(out, line, n, m);
  switch (m.statement) {
    case Statement::option:
      return append_comment(out, line, n, m);
    case Statement::chip:
      return append(out, chip.text(), chip.size()) &&
             append_comment(out, line, n, m);
    case Statement::declaration:
      return append_span(out, line, m.kept) && append_comment(out, line, n, m);
    case Statement::equation:
      if (rewrites_suffix(m)) return meant_equation(line, n, m, out);
      return append(out, line, n);
    case Statement::other:
      return append(out, line, n);
  }
  return true;
}

bool same_tokens(const char* a, size_t na, const char* b, size_t nb) {
  size_t pa = 0, pb = 0;
  for (;;) {
    Span ta = next_token(a, na, &pa), tb = next_token(b, nb, &pb);
    if (ta.len != tb.len || memcmp(a + ta.at, b + tb.at, ta.len) != 0)
      return false;
    if (ta.len == 0) return true;
  }
}

bool has_tokens(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (!is_blank(text[i])) return true;
  return false;
}

size_t first_kept_end(const char* t, const Meaning& m) {
  size_t e = m.kept.at;
  while (e < m.kept.end() && !is_blank(t[e])) e++;
  return e;
}

Note notes_meant(const Meaning& m) {
  // A declaration's type, or an equation's suffix (none elsewhere).
  return notes_for(m.has_type ? m.type : suffix_text(m.suffix_kind));
}
