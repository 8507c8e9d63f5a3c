// The translation rules, in the order in which they are tried.
#include "translate/rules.h"

#include <stdint.h>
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

// Source of blank lines: an option line is written as spaces of its length.
constexpr char kSpaces[MAX] =
    "                                                                      "
    "         ";

// Every text that a rule looks for. A line is scanned once for all of
// them, which gives the same answers as a substring test for each: a rule
// then asks only whether its keywords were found.
// clang-format off
enum Kw {
  OPTIONS, TURBO, SECURITY, CHIP, FX, PIN, NODE, REGISTERED, COMBINATORIAL,
  DELAYCLK, CMBFBK, REGFBK, REG, COMB, PINFBK, LATCHED, VCC, GND, RSTF, SETF,
  TRST, R_, S_, J_, K_, D, ACLK, T, COLON, kKeywords
};
// clang-format on

struct Keyword {
  template <size_t N>
  constexpr Keyword(const char (&s)[N]) : text(s), len(N - 1) {}
  const char* text;
  size_t len;
};

// In the order of Kw.
// clang-format off
constexpr Keyword kKeywordText[kKeywords] = {
    "OPTIONS", "TURBO", "SECURITY", "CHIP", "FX", "PIN", "NODE",
    "REGISTERED", "COMBINATORIAL", "DELAYCLK", "CMBFBK", "REGFBK", "REG",
    "COMB", "PINFBK", "LATCHED", "VCC", "GND", ".RSTF", ".SETF", ".TRST",
    ".R ", ".S ", ".J ", ".K ", ".D", ".ACLK", ".T", ":",
};
// clang-format on

// True when the n bytes at a equal those at b.
bool same(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

// The set of keywords that occur in a text.
class Found {
 public:
  Found() = default;
  explicit Found(const char* text);
  bool operator[](Kw k) const { return (bits_ >> k) & 1; }

 private:
  uint64_t bits_ = 0;
};

// For each byte, the keywords that begin with it, in a list ended by -1.
struct ByFirstByte {
  signed char kw[256][16];  // ten keywords begin with "."
  constexpr ByFirstByte() : kw() {
    for (auto& list : kw)
      for (signed char& k : list) k = -1;
    for (int k = 0; k < kKeywords; k++) {
      signed char* list =
          kw[static_cast<unsigned char>(kKeywordText[k].text[0])];
      while (*list != -1) list++;
      *list = static_cast<signed char>(k);
    }
  }
};

constexpr ByFirstByte kByFirstByte;

Found::Found(const char* text) {
  size_t len = strlen(text);
  for (size_t i = 0; i < len; i++) {
    for (const signed char* k =
             kByFirstByte.kw[static_cast<unsigned char>(text[i])];
         *k != -1; k++) {
      const Keyword& kw = kKeywordText[*k];
      if (kw.len <= len - i && same(text + i, kw.text, kw.len))
        bits_ |= uint64_t{1} << *k;
    }
  }
}

// A declaration rule: a line holding both keywords loses its first w and
// last k characters, after the note lines.
struct Decl {
  Kw first;
  Kw type;
  const char* note1;
  const char* note2;
  size_t w;
  size_t k;
};

// Order matters: "REG" stands in "REGISTERED" and "REGFBK", "COMB" in
// "COMBINATORIAL", "PIN" in "PINFBK", and every pin rule precedes the nodes.
constexpr Decl kDecls[] = {
    {PIN, REGISTERED, nullptr, nullptr, 17, 11},
    {PIN, COMBINATORIAL, nullptr, nullptr, 17, 14},
    {PIN, DELAYCLK, nullptr, nullptr, 17, 9},
    {PIN, CMBFBK, nullptr, nullptr, 17, 7},
    {PIN, REGFBK, nullptr, nullptr, 17, 7},
    {PIN, REG, nullptr, nullptr, 17, 4},
    {PIN, COMB, nullptr, nullptr, 17, 5},
    {PIN, PINFBK, pfmsg, nullptr, 17, 7},
    {PIN, LATCHED, ltmsg1, ltmsg2, 17, 8},
    {NODE, COMBINATORIAL, nullptr, nullptr, 17, 14},
    {NODE, REGISTERED, nullptr, nullptr, 17, 11},
    {NODE, CMBFBK, nullptr, nullptr, 17, 7},
    {NODE, REGFBK, nullptr, nullptr, 17, 7},
    {NODE, DELAYCLK, nullptr, nullptr, 17, 9},
    {NODE, LATCHED, ltmsg1, ltmsg2, 17, 8},
    {NODE, REG, nullptr, nullptr, 15, 4},
    {NODE, COMB, nullptr, nullptr, 15, 5},
};

void put(Rewritten* out, const char* text, size_t len) {
  out->text[out->count] = text;
  out->len[out->count] = len;
  out->count++;
}

void put(Rewritten* out, const char* text) { put(out, text, strlen(text)); }

// Copies a NUL-terminated text to dest, which has room for it.
void copy_text(char* dest, const char* src) {
  memcpy(dest, src, strlen(src) + 1);
}

// Builds in tbuf the token that split_token finds in split, then ".CLKF"
// when suffix is set, then rest with its first (token length + cut)
// characters blanked; the result becomes obuf.
void rebuild(char* obuf, char* split, char delim, char* rest, size_t cut,
             const char* suffix) {
  char tbuf[LONG];
  clear_buffer(tbuf, sizeof tbuf);
  const char delims[] = {delim, '\0'};
  const char* token = split_token(split, delims);
  size_t n = token != nullptr ? strlen(token) : 0;
  if (token != nullptr) memcpy(tbuf, token, n);
  blank_prefix(rest, n + cut);
  strcat(tbuf, suffix);
  strcat(tbuf, rest);
  copy_text(obuf, tbuf);
}

bool apply_declaration(const Found& in, char* ibuf, char* obuf,
                       Rewritten* out) {
  for (const Decl& d : kDecls) {
    if (!(in[d.first] && in[d.type])) continue;
    if (d.note1 != nullptr) put(out, d.note1);
    if (d.note2 != nullptr) put(out, d.note2);
    blank_prefix(ibuf, d.w);
    blank_tail(obuf, ibuf, d.k);
    put(out, obuf);
    return true;
  }
  return false;
}

// Rules for power pins and equations, then the default: obuf as it stands.
void apply_equation(const Found& o, char* ibuf, char* obuf, Rewritten* out) {
  // Power pins.
  if ((o[VCC] && o[PIN]) || (o[GND] && o[PIN])) {
    blank_prefix(obuf, 15);
    return put(out, obuf);
  }
  // Constant reset, set and three-state equations.
  if ((o[RSTF] && o[GND]) || (o[SETF] && o[GND]) || (o[TRST] && o[VCC]) ||
      (o[TRST] && o[GND])) {
    blank_prefix(obuf, MAX);
    return put(out, obuf);
  }
  // S-R and J-K registers.
  if (o[R_] || o[S_] || o[J_] || o[K_]) {
    put(out, usmsg1);
    put(out, usmsg2);
    return put(out, obuf);
  }
  // Remaining pin and node lines.
  if (o[PIN] || o[NODE]) {
    blank_prefix(obuf, 15);
    return put(out, obuf);
  }
  // Signal suffixes.
  if (o[D]) {
    rebuild(obuf, obuf, '.', ibuf, 2, "");
  } else if (o[ACLK]) {
    rebuild(obuf, ibuf, '.', obuf, 5, clk);
  } else if (o[T] && o[COLON]) {
    rebuild(obuf, obuf, ':', ibuf, 1, "");
  }
  put(out, obuf);
}

}  // namespace

std::string chip_line(const char* design_name) {
  std::string chip = std::string("CHIP ") + design_name + " GENERIC";
  upper_case(&chip[0]);
  return chip;
}

void rewrite_line(const char* line, const std::string& chip, Rewritten* out) {
  char ibuf[MAX];
  size_t len = strnlen(line, MAX - 1);
  memcpy(ibuf, line, len);
  ibuf[len] = '\0';
  char* obuf = out->obuf;
  memcpy(obuf, ibuf, len + 1);
  out->count = 0;
  // The declaration rules test the line as read (in), the others the
  // output line (o), which holds the same text until an option rule blanks
  // it; a line of spaces holds no keyword.
  const Found in(ibuf);
  Found o = in;

  // Option lines are blanked; a declaration rule may still take the line.
  if (o[OPTIONS] || o[TURBO] || o[SECURITY]) {
    blank_prefix(obuf, MAX);
    o = Found();
    put(out, kSpaces, len);
  }
  if (o[CHIP] && o[FX]) return put(out, chip.data(), chip.size());
  if (apply_declaration(in, ibuf, obuf, out)) return;

  apply_equation(o, ibuf, obuf, out);
}
