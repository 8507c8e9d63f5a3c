// The translation rules, in the order in which they are tried, and the
// rewrite that reads them.
#include "translate/rules.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The note lines written ahead of the lines that they flag.
constexpr char pfmsg[] =
    ";This signal may be bi-directional, see KORDA reference guide (4-18).";
constexpr char ltmsg1[] =
    ";This signal is a latched output, see zq.pld example file in";
constexpr char ltmsg2[] = ";EXAMPLESBEHAVIORALLIBRARY for example syntax.";
constexpr char usmsg1[] =
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example";
constexpr char usmsg2[] =
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.";

constexpr char clk[] = ".CLKF";
constexpr char kChipHead[] = "CHIP ";
constexpr char kChipTail[] = " GENERIC";

// Source of blank lines: an option line is written as spaces of its length,
// which is at most kReadMax.
struct Spaces {
  char text[kReadMax + 1];
  constexpr Spaces() : text() {
    for (size_t i = 0; i < kReadMax; i++) text[i] = filler[0];
  }
};
constexpr Spaces kSpaces;

// The rows, one builder for each kind.
constexpr Rule row(Buf buffer, bool all, int count, Kw a, Kw b, Action action,
                   size_t w, size_t k, bool finishes, const char* takes) {
  return Rule{buffer,
              all,
              count,
              {a, b},
              (count > 0 ? bit_of(a) : 0) | (count > 1 ? bit_of(b) : 0),
              action,
              w,
              k,
              Buf::obuf,
              '\0',
              "",
              nullptr,
              nullptr,
              finishes,
              takes};
}

// Rules 1 to 3: the line is blanked and written, and the later rules go on.
constexpr Rule option(Kw text) {
  return row(Buf::obuf, true, 1, text, text, Action::blank, kLineMax, 0, false,
             "an option line");
}

constexpr Rule chip() {
  return row(Buf::obuf, true, 2, Kw::chip, Kw::fx, Action::chip, 0, 0, true,
             "the chip line");
}

constexpr Rule declaration(Kw first, Kw type, size_t w, size_t k,
                           const char* note1 = nullptr,
                           const char* note2 = nullptr) {
  Rule r = row(Buf::ibuf, true, 2, first, type, Action::declaration, w, k, true,
               first == Kw::pin ? "a pin declaration" : "a node declaration");
  r.note1 = note1;
  r.note2 = note2;
  return r;
}

constexpr Rule blank(Kw a, Kw b, size_t w, const char* takes) {
  return row(Buf::obuf, true, a == b ? 1 : 2, a, b, Action::blank, w, 0, true,
             takes);
}

constexpr Rule registers(Kw a, Kw b, const char* takes) {
  Rule r = row(Buf::obuf, false, 2, a, b, Action::copy, 0, 0, true, takes);
  r.note1 = usmsg1;
  r.note2 = usmsg2;
  return r;
}

constexpr Rule rebuild(Kw a, Kw b, Buf split, char delim, size_t w,
                       const char* suffix, bool finishes, const char* takes) {
  Rule r = row(Buf::obuf, true, a == b ? 1 : 2, a, b, Action::rebuild, w, 0,
               finishes, takes);
  r.split = split;
  r.delim = delim;
  r.suffix = suffix;
  return r;
}

constexpr Rule always() {
  return row(Buf::obuf, true, 0, Kw::options, Kw::options, Action::copy, 0, 0,
             true, "a line that no other rule takes");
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
    declaration(Kw::pin, Kw::pinfbk, 17, 7, pfmsg),
    declaration(Kw::pin, Kw::latched, 17, 8, ltmsg1, ltmsg2),
    declaration(Kw::node, Kw::combinatorial, 17, 14),
    declaration(Kw::node, Kw::registered, 17, 11),
    declaration(Kw::node, Kw::cmbfbk, 17, 7),
    declaration(Kw::node, Kw::regfbk, 17, 7),
    declaration(Kw::node, Kw::delayclk, 17, 9),
    declaration(Kw::node, Kw::latched, 17, 8, ltmsg1, ltmsg2),
    declaration(Kw::node, Kw::reg, 15, 4),
    declaration(Kw::node, Kw::comb, 15, 5),
    blank(Kw::vcc, Kw::pin, 15, "a power pin"),
    blank(Kw::gnd, Kw::pin, 15, "a power pin"),
    blank(Kw::dot_rstf, Kw::gnd, kLineMax, "a constant reset"),
    blank(Kw::dot_setf, Kw::gnd, kLineMax, "a constant set"),
    blank(Kw::dot_trst, Kw::vcc, kLineMax, "a constant output enable"),
    blank(Kw::dot_trst, Kw::gnd, kLineMax, "a constant output enable"),
    registers(Kw::dot_r_space, Kw::dot_s_space, "an S-R register input"),
    registers(Kw::dot_j_space, Kw::dot_k_space, "a J-K register input"),
    blank(Kw::pin, Kw::pin, 15, "a pin line"),
    blank(Kw::node, Kw::node, 15, "a node line"),
    rebuild(Kw::dot_d, Kw::dot_d, Buf::obuf, '.', 2, "", true,
            "a register input (.D)"),
    rebuild(Kw::dot_aclk, Kw::dot_aclk, Buf::ibuf, '.', 5, clk, true,
            "a clock (.ACLK)"),
    rebuild(Kw::dot_t, Kw::colon, Buf::obuf, ':', 1, "", false,
            "a toggle input (.T :=)"),
    always(),
};

// Every row is written out, and only the last one takes every line.
constexpr bool rows_complete() {
  for (int i = 0; i < kRuleCount; i++) {
    if (kRules[i].takes == nullptr) return false;
    if ((kRules[i].count == 0) != (i == kRuleCount - 1)) return false;
  }
  return kRules[kRuleCount - 1].finishes;
}
static_assert(rows_complete(), "kRules must hold every rule, the default last");

namespace {

// For each keyword, the rules that can take a line in which it is found: a
// rule that needs all of its texts is listed under its first, one that needs
// any of them under each. Built from kRules, so that a line is tested only
// against the rules that its keywords make possible, still in table order.
struct RuleIndex {
  uint64_t by_keyword[kKeywordCount];
  uint64_t obuf_rules;  // the rules with a text that test obuf
  constexpr RuleIndex() : by_keyword(), obuf_rules() {
    for (int i = 0; i < kRuleCount; i++) {
      const Rule& r = kRules[i];
      for (int t = 0; t < (r.all ? 1 : r.count) && t < r.count; t++)
        by_keyword[static_cast<int>(r.texts[t])] |= uint64_t{1} << i;
      if (r.count > 0 && r.buffer == Buf::obuf) obuf_rules |= uint64_t{1} << i;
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
  if (r.note1 != nullptr) put(out, r.note1, strlen(r.note1), true);
  if (r.note2 != nullptr) put(out, r.note2, strlen(r.note2), true);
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
      blank_prefix(l->obuf, l->olen, r.w);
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
    const Rule& r = kRules[__builtin_ctzll(candidates)];
    candidates &= candidates - 1;
    if (!tests_true(r, l.in[static_cast<int>(r.buffer)])) continue;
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
