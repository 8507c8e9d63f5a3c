// The translation rules, in the order in which they are tried.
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

// Source of blank lines: an option line is written as spaces of its length.
constexpr char kSpaces[kLineMax] =
    "                                                                      "
    "         ";

}  // namespace

// Order matters: "REG" stands in "REGISTERED" and "REGFBK", "COMB" in
// "COMBINATORIAL", "PIN" in "PINFBK", and every pin rule precedes the nodes.
const DeclRule kDeclRules[17] = {
    {Kw::pin, Kw::registered, nullptr, nullptr, 17, 11},
    {Kw::pin, Kw::combinatorial, nullptr, nullptr, 17, 14},
    {Kw::pin, Kw::delayclk, nullptr, nullptr, 17, 9},
    {Kw::pin, Kw::cmbfbk, nullptr, nullptr, 17, 7},
    {Kw::pin, Kw::regfbk, nullptr, nullptr, 17, 7},
    {Kw::pin, Kw::reg, nullptr, nullptr, 17, 4},
    {Kw::pin, Kw::comb, nullptr, nullptr, 17, 5},
    {Kw::pin, Kw::pinfbk, pfmsg, nullptr, 17, 7},
    {Kw::pin, Kw::latched, ltmsg1, ltmsg2, 17, 8},
    {Kw::node, Kw::combinatorial, nullptr, nullptr, 17, 14},
    {Kw::node, Kw::registered, nullptr, nullptr, 17, 11},
    {Kw::node, Kw::cmbfbk, nullptr, nullptr, 17, 7},
    {Kw::node, Kw::regfbk, nullptr, nullptr, 17, 7},
    {Kw::node, Kw::delayclk, nullptr, nullptr, 17, 9},
    {Kw::node, Kw::latched, ltmsg1, ltmsg2, 17, 8},
    {Kw::node, Kw::reg, nullptr, nullptr, 15, 4},
    {Kw::node, Kw::comb, nullptr, nullptr, 15, 5},
};

namespace {

// Adds a line to *out; a fifth line cannot happen and is never stored.
void put(Rewritten* out, const char* text, size_t len) {
  if (out->count == kMaxLinesOut) return;
  out->text[out->count] = text;
  out->len[out->count] = len;
  out->count++;
}

void put(Rewritten* out, const char* text) { put(out, text, strlen(text)); }

// Ends the line with rule number rule, writing obuf as it stands.
void finish(Rewritten* out, int rule, const char* obuf) {
  out->rule = rule;
  put(out, obuf);
}

// Blanks the first n characters of obuf and ends the line with it.
void blank_and_finish(Rewritten* out, int rule, char* obuf, size_t n) {
  blank_prefix(obuf, n);
  finish(out, rule, obuf);
}

// Builds the token that split_token finds in split, then suffix, then rest
// with its first (token length + cut) characters blanked; the result
// becomes obuf.
void rebuild(char* obuf, char* split, char delim, char* rest, size_t cut,
             const char* suffix) {
  char tbuf[kRebuiltMax];
  const char delims[] = {delim, '\0'};
  const char* token = split_token(split, delims);
  size_t n = token != nullptr ? strlen(token) : 0;
  if (token != nullptr) memcpy(tbuf, token, n);
  blank_prefix(rest, n + cut);
  size_t s = strlen(suffix), r = strlen(rest);
  memcpy(tbuf + n, suffix, s);
  memcpy(tbuf + n + s, rest, r + 1);
  memcpy(obuf, tbuf, n + s + r + 1);
}

bool apply_declaration(const KeywordSet& in_ibuf, char* ibuf, char* obuf,
                       Rewritten* out) {
  for (const DeclRule& d : kDeclRules) {
    if (!(in_ibuf[d.first] && in_ibuf[d.type])) continue;
    if (d.note1 != nullptr) put(out, d.note1);
    if (d.note2 != nullptr) put(out, d.note2);
    blank_prefix(ibuf, d.w);
    blank_tail(obuf, ibuf, d.k);
    finish(out, kFirstDeclRule + static_cast<int>(&d - kDeclRules), obuf);
    return true;
  }
  return false;
}

// Rules 22 to 35: power pins, constants, registers, pin and node lines,
// signal suffixes, then the default, obuf as it stands.
void apply_equation(const KeywordSet& o, char* ibuf, char* obuf,
                    Rewritten* out) {
  const bool pin = o[Kw::pin], gnd = o[Kw::gnd], vcc = o[Kw::vcc];
  if (vcc && pin) return blank_and_finish(out, 22, obuf, 15);
  if (gnd && pin) return blank_and_finish(out, 23, obuf, 15);

  const int constant = o[Kw::dot_rstf] && gnd   ? 24
                       : o[Kw::dot_setf] && gnd ? 25
                       : o[Kw::dot_trst] && vcc ? 26
                       : o[Kw::dot_trst] && gnd ? 27
                                                : 0;
  if (constant != 0) return blank_and_finish(out, constant, obuf, kLineMax);

  const int registers = o[Kw::dot_r_space] || o[Kw::dot_s_space]   ? 28
                        : o[Kw::dot_j_space] || o[Kw::dot_k_space] ? 29
                                                                   : 0;
  if (registers != 0) {
    put(out, usmsg1);
    put(out, usmsg2);
    return finish(out, registers, obuf);
  }

  if (pin) return blank_and_finish(out, 30, obuf, 15);
  if (o[Kw::node]) return blank_and_finish(out, 31, obuf, 15);

  if (o[Kw::dot_d]) {
    rebuild(obuf, obuf, '.', ibuf, 2, "");
    return finish(out, 32, obuf);
  }
  if (o[Kw::dot_aclk]) {
    rebuild(obuf, ibuf, '.', obuf, 5, clk);
    return finish(out, 33, obuf);
  }
  if (o[Kw::dot_t] && o[Kw::colon]) {
    rebuild(obuf, obuf, ':', ibuf, 1, "");
    return finish(out, 34, obuf);
  }
  finish(out, 35, obuf);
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

void rewrite_line(const char* line, const ChipLine& chip, Rewritten* out) {
  char ibuf[kLineMax];
  size_t len = strnlen(line, kLineMax - 1);
  memcpy(ibuf, line, len);
  ibuf[len] = '\0';
  char* obuf = out->obuf;
  memcpy(obuf, ibuf, len + 1);
  out->count = 0;
  out->option_rule = 0;
  // The declaration rules test the line as read, the others the output
  // line, which holds the same text until an option rule blanks it; a line
  // of spaces holds no keyword.
  const KeywordSet in_ibuf(ibuf, len);
  KeywordSet in_obuf = in_ibuf;

  out->option_rule = in_obuf[Kw::options]    ? 1
                     : in_obuf[Kw::turbo]    ? 2
                     : in_obuf[Kw::security] ? 3
                                             : 0;
  if (out->option_rule != 0) {
    blank_prefix(obuf, kLineMax);
    in_obuf = KeywordSet();
    put(out, kSpaces, len);
  }
  if (in_obuf[Kw::chip] && in_obuf[Kw::fx]) {
    out->rule = 4;
    return put(out, chip.text(), chip.size());
  }
  if (apply_declaration(in_ibuf, ibuf, obuf, out)) return;
  apply_equation(in_obuf, ibuf, obuf, out);
}
