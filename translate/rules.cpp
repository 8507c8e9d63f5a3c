// The translation rules, in the order in which they are tried, and the
// rewrite that reads them.
#include "translate/rules.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Source of blank lines: an option line is written as spaces of its length,
// which is at most kReadMax.
struct Spaces {
  char text[kReadMax + 1];
  constexpr Spaces() : text() {
    for (size_t i = 0; i < kReadMax; i++) text[i] = filler[0];
  }
};
constexpr Spaces kSpaces;

// The rows, one builder for each kind: row() makes a row whose columns,
// split, note lines and whole-line flag are none, and each kind sets those
// that its action reads.
constexpr Rule row(Buf buffer, bool all, Kw a, Kw b, Action action,
                   bool finishes, const char* takes) {
  Rule r{};
  r.buffer = buffer;
  r.all = all;
  r.texts[0] = a;
  r.texts[1] = b;
  r.action = action;
  r.finishes = finishes;
  r.takes = takes;
  return r;
}

// A rule that blanks the whole line.
constexpr Rule whole_line(Rule r) {
  r.whole_line = true;
  return r;
}

// Rules 1 to 3: the line is blanked and written, and the later rules go on.
constexpr Rule option(Kw text) {
  return whole_line(row(Buf::obuf, true, text, Kw::none, Action::blank, false,
                        "an option line"));
}

constexpr Rule chip() {
  return row(Buf::obuf, true, Kw::chip, Kw::fx, Action::chip, true,
             "the chip line");
}

constexpr Rule declaration(Kw first, Kw type, size_t w, size_t k,
                           Note notes = Note::none) {
  Rule r = row(Buf::ibuf, true, first, type, Action::declaration, true,
               first == Kw::pin ? "a pin declaration" : "a node declaration");
  r.w = w;
  r.k = k;
  r.notes = notes;
  return r;
}

constexpr Rule blank(Kw a, Kw b, size_t w, const char* takes) {
  Rule r = row(Buf::obuf, true, a, b, Action::blank, true, takes);
  r.w = w;
  return r;
}

constexpr Rule blank_line(Kw a, Kw b, const char* takes) {
  return whole_line(row(Buf::obuf, true, a, b, Action::blank, true, takes));
}

constexpr Rule registers(Kw a, Kw b, const char* takes) {
  Rule r = row(Buf::obuf, false, a, b, Action::copy, true, takes);
  r.notes = Note::jk_sr;
  return r;
}

constexpr Rule rebuild(Kw a, Kw b, Buf split, char delim, size_t w,
                       const char* suffix, bool finishes, const char* takes) {
  Rule r = row(Buf::obuf, true, a, b, Action::rebuild, finishes, takes);
  r.w = w;
  r.split = split;
  r.delim = delim;
  r.suffix = suffix;
  return r;
}

constexpr Rule always() {
  return row(Buf::obuf, true, Kw::none, Kw::none, Action::copy, true,
             "a line that no other rule takes");
}

}  // namespace

// Order matters: "REG" stands in "REGISTERED" and "REGFBK", "COMB" in
// "COMBINATORIAL", "PIN" in "PINFBK", every pin rule precedes the nodes, the
// pin and node lines precede the suffixes, and ".D" precedes ".T" with ":".
constexpr Rule kRules[35] = {
    option(Kw::options),
    option(Kw::turbo),
    option(Kw::security),
    chip(),
    declaration(Kw::pin, Kw::registered, 17, 11),
    declaration(Kw::pin, Kw::combinatorial, 17, 14),
    declaration(Kw::pin, Kw::delayclk, 17, 9),
    declaration(Kw::pin, Kw::cmbfbk, 17, 7),
    declaration(Kw::pin, Kw::regfbk, 17, 7),
    declaration(Kw::pin, Kw::reg, 17, 4),
    declaration(Kw::pin, Kw::comb, 17, 5),
    declaration(Kw::pin, Kw::pinfbk, 17, 7, Note::feedback),
    declaration(Kw::pin, Kw::latched, 17, 8, Note::latch),
    declaration(Kw::node, Kw::combinatorial, 17, 14),
    declaration(Kw::node, Kw::registered, 17, 11),
    declaration(Kw::node, Kw::cmbfbk, 17, 7),
    declaration(Kw::node, Kw::regfbk, 17, 7),
    declaration(Kw::node, Kw::delayclk, 17, 9),
    declaration(Kw::node, Kw::latched, 17, 8, Note::latch),
    declaration(Kw::node, Kw::reg, 15, 4),
    declaration(Kw::node, Kw::comb, 15, 5),
    blank(Kw::vcc, Kw::pin, 15, "a power pin"),
    blank(Kw::gnd, Kw::pin, 15, "a power pin"),
    blank_line(Kw::dot_rstf, Kw::gnd, "a constant reset"),
    blank_line(Kw::dot_setf, Kw::gnd, "a constant set"),
    blank_line(Kw::dot_trst, Kw::vcc, "a constant output enable"),
    blank_line(Kw::dot_trst, Kw::gnd, "a constant output enable"),
    registers(Kw::dot_r_space, Kw::dot_s_space, "an S-R register input"),
    registers(Kw::dot_j_space, Kw::dot_k_space, "a J-K register input"),
    blank(Kw::pin, Kw::none, 15, "a pin line"),
    blank(Kw::node, Kw::none, 15, "a node line"),
    rebuild(Kw::dot_d, Kw::none, Buf::obuf, '.', 2, "", true,
            "a register input (.D)"),
    rebuild(Kw::dot_aclk, Kw::none, Buf::ibuf, '.', 5, kClockSuffix, true,
            "a clock (.ACLK)"),
    rebuild(Kw::dot_t, Kw::colon, Buf::obuf, ':', 1, "", false,
            "a toggle input (.T :=)"),
    always(),
};

// Every row is written out: a text left out is the last, a rule that tests
// two texts tests two different ones, only a blank rule blanks the whole
// line, and only the last rule, which finishes, tests none.
constexpr bool row_complete(const Rule& r, bool last) {
  return r.takes != nullptr &&
         (r.texts[0] != r.texts[1] || r.texts[0] == Kw::none) &&
         (r.texts[0] != Kw::none || r.texts[1] == Kw::none) &&
         (r.action == Action::blank || !r.whole_line) &&
         (text_count(r) == 0) == last && (!last || r.finishes);
}

constexpr bool rows_complete() {
  for (int i = 0; i < kRuleCount; i++)
    if (!row_complete(kRules[i], i == kRuleCount - 1)) return false;
  return true;
}
static_assert(rows_complete(), "kRules must hold every rule, the default last");

namespace {

// The type keywords of the declaration rows, each once, in the order of
// their first row.
struct TypeKeywords {
  Kw kw[kRuleCount];
  int count;
  constexpr TypeKeywords() : kw(), count() {
    for (const Rule& r : kRules) {
      if (r.action != Action::declaration) continue;
      bool seen = false;
      for (int i = 0; i < count; i++) seen = seen || kw[i] == r.texts[1];
      if (!seen) kw[count++] = r.texts[1];
    }
  }
};

constexpr TypeKeywords kTypes;
static_assert(kTypes.count == sizeof kTypeKeywords / sizeof kTypeKeywords[0],
              "kTypeKeywords holds every type keyword of the rules");

}  // namespace

const Kw kTypeKeywords[9] = {kTypes.kw[0], kTypes.kw[1], kTypes.kw[2],
                             kTypes.kw[3], kTypes.kw[4], kTypes.kw[5],
                             kTypes.kw[6], kTypes.kw[7], kTypes.kw[8]};

namespace {

// For each keyword, the rules that can take a line in which it is found: a
// rule that needs all of its texts is listed under its first, one that needs
// any of them under each. Built from kRules, so that a line is tested only
// against the rules that its keywords make possible, still in table order;
// with each rule's texts as a KeywordSet mask.
struct RuleIndex {
  uint64_t by_keyword[kKeywordCount];
  uint64_t obuf_rules;  // the rules with a text that test obuf
  uint64_t mask[kRuleCount];
  constexpr RuleIndex() : by_keyword(), obuf_rules(), mask() {
    for (int i = 0; i < kRuleCount; i++) {
      const Rule& r = kRules[i];
      const int count = text_count(r);
      for (int t = 0; t < (r.all ? 1 : count) && t < count; t++)
        by_keyword[static_cast<int>(r.texts[t])] |= uint64_t{1} << i;
      if (count > 0 && r.buffer == Buf::obuf) obuf_rules |= uint64_t{1} << i;
      mask[i] = text_mask(r);
    }
  }
};

constexpr RuleIndex kIndex;
constexpr uint64_t kDefaultRule = uint64_t{1} << (kRuleCount - 1);
static_assert(kRuleCount <= 64, "a rule mask holds 64 rules at most");

}  // namespace

int rule_number(const Rule& rule) {
  return static_cast<int>(&rule - kRules) + 1;
}

const Rule* suffix_rule(Kw suffix) {
  for (const Rule& r : kRules)
    if (r.action == Action::rebuild && r.texts[0] == suffix) return &r;
  return nullptr;
}

Note notes_for(Kw text) {
  if (text == Kw::none) return Note::none;  // most lines: no type, no suffix
  for (const Rule& r : kRules)
    if (r.notes != Note::none && (r.texts[0] == text || r.texts[1] == text))
      return r.notes;
  return Note::none;
}

bool drops_constant(Kw suffix, Kw constant) {
  for (const Rule& r : kRules)
    if (r.action == Action::blank && r.whole_line && r.texts[0] == suffix &&
        r.texts[1] == constant)
      return true;
  return false;
}

namespace {

// The line as the rules see it while they work on it.
struct Line {
  char ibuf[kLineMax];
  char* obuf;
  size_t len;        // of the line as read, and of ibuf
  size_t olen;       // of obuf, which a rebuild changes
  KeywordSet in[2];  // the texts found in ibuf and in obuf
};

// Adds a line to *out; a fifth line cannot happen and is never stored.
void put(Rewritten* out, const char* text, size_t len, bool note = false) {
  if (out->count == kMaxLinesOut) return;
  out->text[out->count] = text;
  out->len[out->count] = len;
  out->note[out->count] = note;
  out->count++;
}

void put_notes(const Rule& r, Rewritten* out) {
  for (int i = 0; i < note_line_count(r.notes); i++) {
    const char* text = note_lines(r.notes)[i];
    put(out, text, strlen(text), true);
  }
}

// Builds the token that split_token finds in split, then suffix, then rest
// (r characters) with its first (token length + cut) characters blanked;
// the result becomes obuf, and its length is returned.
size_t rebuild_line(char* obuf, char* split, char delim, char* rest, size_t r,
                    size_t cut, const char* suffix) {
  char tbuf[kRebuiltMax];
  const char delims[] = {delim, '\0'};
  const char* token = split_token(split, delims);
  size_t n = token != nullptr ? strlen(token) : 0;
  if (token != nullptr) memcpy(tbuf, token, n);
  blank_prefix(rest, r, n + cut);
  size_t s = strlen(suffix);
  memcpy(tbuf + n, suffix, s);
  memcpy(tbuf + n + s, rest, r + 1);
  memcpy(obuf, tbuf, n + s + r + 1);
  return n + s + r;
}

// Carries out the action of rule r on the line.
void act(const Rule& r, Line* l, const ChipLine& chip, Rewritten* out) {
  put_notes(r, out);
  switch (r.action) {
    case Action::blank:
      blank_prefix(l->obuf, l->olen, r.whole_line ? l->olen : r.w);
      if (r.finishes) return put(out, l->obuf, l->olen);
      // The blanked line holds no text that a later rule looks for in obuf,
      // and obuf may still be rewritten by a declaration.
      l->in[static_cast<int>(Buf::obuf)] = KeywordSet();
      return put(out, kSpaces.text, l->len);
    case Action::chip:
      return put(out, chip.text(), chip.size());
    case Action::declaration:
      blank_prefix(l->ibuf, l->len, r.w);
      blank_tail(l->obuf, l->ibuf, l->len, r.k);
      return put(out, l->obuf, l->len);
    case Action::copy:
      return put(out, l->obuf, l->olen);
    case Action::rebuild: {
      // Both buffers hold texts of the line's length when a rebuild starts.
      const bool split_obuf = r.split == Buf::obuf;
      l->olen =
          rebuild_line(l->obuf, split_obuf ? l->obuf : l->ibuf, r.delim,
                       split_obuf ? l->ibuf : l->obuf, l->len, r.w, r.suffix);
      if (r.finishes) put(out, l->obuf, l->olen);
      return;
    }
  }
}

}  // namespace

ChipLine::ChipLine(const char* design_name) {
  size_t n = strlen(design_name);
  size_ = sizeof kChipHead - 1 + n + sizeof kChipTail - 1;
  text_ = static_cast<char*>(malloc(size_ + 1));
  if (text_ == nullptr) {
    size_ = 0;
    return;
  }
  memcpy(text_, kChipHead, sizeof kChipHead - 1);
  memcpy(text_ + sizeof kChipHead - 1, design_name, n);
  memcpy(text_ + sizeof kChipHead - 1 + n, kChipTail, sizeof kChipTail);
  upper_case(text_);
}

ChipLine::~ChipLine() { free(text_); }

void rewrite_line(const char* line, size_t n, const ChipLine& chip,
                  Rewritten* out) {
  Line l;
  l.len = n < kReadMax ? n : kReadMax;
  memcpy(l.ibuf, line, l.len);
  l.ibuf[l.len] = '\0';
  l.obuf = out->obuf;
  l.olen = l.len;
  memcpy(l.obuf, l.ibuf, l.len + 1);
  // The declaration rules test the line as read, the others the output
  // line, which holds the same text until an option rule blanks it.
  l.in[0] = KeywordSet(l.ibuf, l.len);
  l.in[1] = l.in[0];
  out->count = 0;
  out->option_rule = nullptr;
  out->rule = nullptr;
  uint64_t candidates = kDefaultRule;
  for (uint64_t b = l.in[0].bits(); b != 0; b &= b - 1)
    candidates |= kIndex.by_keyword[__builtin_ctzll(b)];
  while (candidates != 0) {
    const int i = __builtin_ctzll(candidates);
    const Rule& r = kRules[i];
    candidates &= candidates - 1;
    const uint64_t mask = kIndex.mask[i];
    const KeywordSet& found = l.in[static_cast<int>(r.buffer)];
    if (!(r.all ? found.has_all(mask) : found.has_any(mask))) continue;
    if (is_option_rule(r)) {
      out->option_rule = &r;
      candidates &= ~kIndex.obuf_rules;  // obuf now holds spaces only
    } else if (out->rule == nullptr) {
      out->rule = &r;
    }
    act(r, &l, chip, out);
    if (r.finishes) return;
  }
}
