// The check of one design line against the rule that takes it.
#include "check/line_check.h"

#include <string.h>

namespace {

constexpr size_t kReadMax = kLineMax - 1;
constexpr size_t kCutWidth = 15;  // what vek blanks of other pin and node lines
constexpr int kMostNamesShown = 16;

// The texts whose presence decides a rule other than a declaration rule,
// and what vek takes such a line for. "FX" is left out, since it stands
// inside the device name (iFX780) by design; so are ':' and the register
// suffixes, which follow the register's name by design and end in a space,
// and "VCC" and "GND" of a power pin, which vek blanks as it blanks any
// other pin line.
struct Decider {
  int rule;
  Kw texts[2];
  int count;
  const char* taken_for;
};

constexpr Decider kDeciders[] = {
    {1, {Kw::options}, 1, "an option line"},
    {2, {Kw::turbo}, 1, "an option line"},
    {3, {Kw::security}, 1, "an option line"},
    {4, {Kw::chip}, 1, "the chip line"},
    {22, {Kw::pin}, 1, "a power pin"},
    {23, {Kw::pin}, 1, "a power pin"},
    {24, {Kw::dot_rstf, Kw::gnd}, 2, "a constant reset"},
    {25, {Kw::dot_setf, Kw::gnd}, 2, "a constant set"},
    {26, {Kw::dot_trst, Kw::vcc}, 2, "a constant output enable"},
    {27, {Kw::dot_trst, Kw::gnd}, 2, "a constant output enable"},
    {30, {Kw::pin}, 1, "a pin line"},
    {31, {Kw::node}, 1, "a node line"},
    {32, {Kw::dot_d}, 1, "a register input (.D)"},
    {33, {Kw::dot_aclk}, 1, "a clock (.ACLK)"},
    {34, {Kw::dot_t}, 1, "a toggle input (.T :=)"},
};

const Decider* decider_of(int rule) {
  for (const Decider& d : kDeciders)
    if (d.rule == rule) return &d;
  return nullptr;
}

const Keyword& text_of(Kw k) { return kKeywords[static_cast<int>(k)]; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool all_digits(const char* s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return n > 0;
}

// The offset of the first occurrence of text in line, or of the line's end.
size_t first_of(const char* line, size_t n, const char* text) {
  size_t t = strlen(text);
  for (size_t i = 0; i + t <= n; i++)
    if (memcmp(line + i, text, t) == 0) return i;
  return n;
}

// The offset of the last occurrence of text in line, or of the line's end.
size_t last_of(const char* line, size_t n, const char* text) {
  size_t t = strlen(text), at = n;
  for (size_t i = 0; i + t <= n; i++)
    if (memcmp(line + i, text, t) == 0) at = i;
  return at;
}

// The offset of the blank-delimited token that ends before at, or at.
size_t token_before(const char* line, size_t at) {
  size_t e = at;
  while (e > 0 && is_blank(line[e - 1])) e--;
  size_t s = e;
  while (s > 0 && !is_blank(line[s - 1])) s--;
  return s < e ? s : at;
}

size_t token_end(const char* line, size_t n, size_t s) {
  while (s < n && !is_blank(line[s])) s++;
  return s;
}

// Warns for each of the texts that decided the line while standing only
// inside longer names; returns true when there was one.
bool misread(const char* line, size_t n, const Kw* texts, int count,
             const char* taken_for, const Rewritten& r, Findings* out) {
  bool any = false;
  for (int i = 0; i < count; i++) {
    const char* text = text_of(texts[i]).text;
    int at = only_inside_a_name(line, n, text);
    if (at < 0) continue;
    size_t s = static_cast<size_t>(at), e = s + strlen(text);
    while (s > 0 && (is_name_char(line[s - 1]) || line[s - 1] == '.')) s--;
    while (e < n && (is_name_char(line[e]) || line[e] == '.')) e++;
    Finding* f = add_finding(out, Severity::warning, at + 1,
                             "'%s' stands only inside the name ", text);
    append_quoted(f, line + s, e - s);
    append(f, ", yet vek takes the line for %s: ", taken_for);
    append_output(f, r);
    any = true;
  }
  return any;
}

// Warns when the first w columns, which vek blanks, hold more than the
// line's keyword and the pin or node number.
void check_prefix(const char* line, size_t n, const char* keyword, size_t w,
                  const char* kind, const Rewritten& r, Findings* out) {
  const size_t limit = n < w ? n : w;
  for (size_t i = 0; i < limit;) {
    if (is_blank(line[i])) {
      i++;
      continue;
    }
    size_t e = token_end(line, n, i);
    bool expected = e <= w && ((e - i == strlen(keyword) &&
                                memcmp(line + i, keyword, e - i) == 0) ||
                               all_digits(line + i, e - i));
    if (!expected) {
      size_t lost = limit;
      while (is_blank(line[lost - 1])) lost--;
      Finding* f = add_finding(out, Severity::warning, static_cast<int>(i) + 1,
                               "vek blanks columns 1 to %zu of %s, and ", w,
                               kind);
      append_quoted(f, line + i, lost - i);
      append(f, " stands in them: ");
      append_output(f, r);
      return;
    }
    i = e;
  }
}

// Warns when the type keyword is not the end of the line, where vek cuts.
void check_tail(const char* line, size_t n, const Keyword& type, size_t k,
                const Rewritten& r, Findings* out) {
  if (n >= type.len && memcmp(line + n - type.len, type.text, type.len) == 0)
    return;
  size_t at = last_of(line, n, type.text);
  Finding* f = add_finding(
      out, Severity::warning, static_cast<int>(at) + 1,
      "the type '%s' does not end the line, and vek cuts the last %zu "
      "characters: ",
      type.text, k);
  append_output(f, r);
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
    append(f, "%.*s%ld", static_cast<int>(len), name, i);
    if (i == lo) break;
    append(f, " ");
  }
  append(f, "'");
}

// A note for every range string (a name, then [hi:lo]), with the names to
// write in its place; a single index such as A[3] is no range.
void note_ranges(const char* line, size_t n, Findings* out) {
  for (size_t i = 0; i < n; i++) {
    if (line[i] != '[') continue;
    const char* close =
        static_cast<const char*>(memchr(line + i, ']', n - i));
    if (close == nullptr) return;
    if (memchr(line + i, ':', close - (line + i)) == nullptr) continue;
    size_t s = i;
    while (s > 0 && is_name_char(line[s - 1])) s--;
    size_t e = static_cast<size_t>(close - line) + 1;
    Finding* f = add_finding(out, Severity::note, static_cast<int>(s) + 1,
                             "vek leaves the range ");
    append_quoted(f, line + s, e - s);
    long hi, lo;
    if (parse_range(line + i + 1, close, &hi, &lo)) {
      append(f, " as it stands: write ");
      append_expansion(f, line + s, i - s, hi, lo);
    } else {
      append(f, " as it stands: write its names one by one");
    }
    i = e - 1;
  }
}

// The note for a declaration that vek flags with note lines.
void note_flagged(const char* line, size_t n, Kw type, Findings* out) {
  size_t at = last_of(line, n, text_of(type).text);
  size_t s = token_before(line, at);
  Finding* f = add_finding(out, Severity::note, static_cast<int>(s) + 1,
                           "the signal ");
  if (s < at)
    append_quoted(f, line + s, token_end(line, n, s) - s);
  else
    append(f, "of the line");
  if (type == Kw::pinfbk)
    append(f,
           " may be bi-directional: vek puts a note line before it; check "
           "its direction (KORDA reference guide 4-18)");
  else
    append(f,
           " is a latched output: vek puts two note lines before it; write "
           "the latch in the translator's syntax (the zq.pld example shows "
           "how)");
}

void note_register(const char* line, size_t n, Findings* out) {
  static const Kw kSuffixes[] = {Kw::dot_r_space, Kw::dot_s_space,
                                 Kw::dot_j_space, Kw::dot_k_space};
  size_t at = n;
  for (Kw k : kSuffixes) {
    size_t p = first_of(line, n, text_of(k).text);
    if (p < at) at = p;
  }
  size_t s = at;
  while (s > 0 && !is_blank(line[s - 1])) s--;
  Finding* f = add_finding(out, Severity::note, static_cast<int>(s) + 1,
                           "the register input ");
  append_quoted(f, line + s, token_end(line, n, at) - s);
  append(f,
         " belongs to a J-K or S-R register: vek puts two note lines "
         "before it; write the register in the translator's syntax (the "
         "wmk.pld and hy.pld examples show how)");
}

void note_option(const char* line, size_t n, int option_rule,
                 Findings* out) {
  const char* text = text_of(decider_of(option_rule)->texts[0]).text;
  add_finding(out, Severity::note,
              static_cast<int>(first_of(line, n, text)) + 1,
              "vek blanks the option line, so its options are dropped: "
              "set them in the translator if the design needs them");
}

bool has_folder(const char* name) {
#ifdef _WIN32
  return strpbrk(name, "/\\:") != nullptr;
#else
  return strchr(name, '/') != nullptr;
#endif
}

void check_chip(const char* line, size_t n, const char* design_name,
                const ChipLine& chip, const Rewritten& r, Findings* out) {
  const int at = static_cast<int>(first_of(line, n, text_of(Kw::chip).text)) + 1;
  if (has_folder(design_name)) {
    Finding* f = add_finding(out, Severity::warning, at, "the design name ");
    append_quoted(f, design_name, strlen(design_name));
    append(f, " has a folder part, which vek puts in the chip line: ");
    append_output(f, r);
  }
  if (chip.size() > kReadMax) {
    Finding* f = add_finding(out, Severity::warning, at,
                             "the chip line is %zu characters long, more "
                             "than the %zu of a design line: ",
                             chip.size(), kReadMax);
    append_output(f, r);
  }
}

void check_declaration(const char* line, size_t n, const DeclRule& d,
                       const Rewritten& r, Findings* out) {
  const Kw texts[] = {d.first, d.type};
  const char* kind =
      d.first == Kw::pin ? "a pin declaration" : "a node declaration";
  if (misread(line, n, texts, 2, kind, r, out)) return;
  check_prefix(line, n, text_of(d.first).text, d.w, kind, r, out);
  check_tail(line, n, text_of(d.type), d.k, r, out);
  note_ranges(line, n, out);
  if (d.note1 != nullptr) note_flagged(line, n, d.type, out);
}

}  // namespace

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

int only_inside_a_name(const char* line, size_t n, const char* text) {
  const size_t t = strlen(text);
  int first = -1;
  for (size_t i = 0; i + t <= n; i++) {
    if (memcmp(line + i, text, t) != 0) continue;
    bool before = text[0] != '.' && i > 0 && is_name_char(line[i - 1]);
    bool after = text[t - 1] != ' ' && i + t < n && is_name_char(line[i + t]);
    if (!before && !after) return -1;
    if (first < 0) first = static_cast<int>(i);
  }
  return first;
}

int check_design_line(const char* line, const char* design_name,
                      const ChipLine& chip, Findings* out) {
  Rewritten r;
  rewrite_line(line, chip, &r);
  const size_t n = strnlen(line, kReadMax);
  if (r.option_rule != 0) {
    const Decider* d = decider_of(r.option_rule);
    if (!misread(line, n, d->texts, d->count, d->taken_for, r, out))
      note_option(line, n, r.option_rule, out);
  }
  const int decl = r.rule - kFirstDeclRule;
  if (decl >= 0 && decl < static_cast<int>(sizeof kDeclRules / sizeof kDeclRules[0])) {
    check_declaration(line, n, kDeclRules[decl], r, out);
    return r.rule;
  }
  const Decider* d = decider_of(r.rule);
  if (d != nullptr && misread(line, n, d->texts, d->count, d->taken_for, r, out))
    return r.rule;
  switch (r.rule) {
    case 4:
      check_chip(line, n, design_name, chip, r, out);
      break;
    case 28:
    case 29:
      note_register(line, n, out);
      break;
    case 30:
    case 31:
      check_prefix(line, n, text_of(r.rule == 30 ? Kw::pin : Kw::node).text,
                   kCutWidth, d->taken_for, r, out);
      note_ranges(line, n, out);
      break;
  }
  return r.rule;
}
