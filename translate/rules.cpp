// The translation rules, in the order in which they are tried.
#include "translate/rules.h"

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

// A declaration rule: a line holding both keywords loses its first w and
// last k characters, after the note lines.
struct Decl {
  const char* first;
  const char* type;
  const char* note1;
  const char* note2;
  size_t w;
  size_t k;
};

// Order matters: "REG" stands in "REGISTERED" and "REGFBK", "COMB" in
// "COMBINATORIAL", "PIN" in "PINFBK", and every pin rule precedes the nodes.
constexpr Decl kDecls[] = {
    {"PIN", "REGISTERED", nullptr, nullptr, 17, 11},
    {"PIN", "COMBINATORIAL", nullptr, nullptr, 17, 14},
    {"PIN", "DELAYCLK", nullptr, nullptr, 17, 9},
    {"PIN", "CMBFBK", nullptr, nullptr, 17, 7},
    {"PIN", "REGFBK", nullptr, nullptr, 17, 7},
    {"PIN", "REG", nullptr, nullptr, 17, 4},
    {"PIN", "COMB", nullptr, nullptr, 17, 5},
    {"PIN", "PINFBK", pfmsg, nullptr, 17, 7},
    {"PIN", "LATCHED", ltmsg1, ltmsg2, 17, 8},
    {"NODE", "COMBINATORIAL", nullptr, nullptr, 17, 14},
    {"NODE", "REGISTERED", nullptr, nullptr, 17, 11},
    {"NODE", "CMBFBK", nullptr, nullptr, 17, 7},
    {"NODE", "REGFBK", nullptr, nullptr, 17, 7},
    {"NODE", "DELAYCLK", nullptr, nullptr, 17, 9},
    {"NODE", "LATCHED", ltmsg1, ltmsg2, 17, 8},
    {"NODE", "REG", nullptr, nullptr, 15, 4},
    {"NODE", "COMB", nullptr, nullptr, 15, 5},
};

bool both(const char* buf, const char* a, const char* b) {
  return contains(buf, a) && contains(buf, b);
}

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

bool apply_declaration(char* ibuf, char* obuf, Rewritten* out) {
  for (const Decl& d : kDecls) {
    if (!both(ibuf, d.first, d.type)) continue;
    if (d.note1 != nullptr) put(out, d.note1);
    if (d.note2 != nullptr) put(out, d.note2);
    blank_prefix(ibuf, d.w);
    blank_tail(obuf, ibuf, d.k);
    put(out, obuf);
    return true;
  }
  return false;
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
  copy_text(obuf, ibuf);
  out->count = 0;

  // Option lines are blanked; a declaration rule may still take the line.
  if (contains(obuf, "OPTIONS") || contains(obuf, "TURBO") ||
      contains(obuf, "SECURITY")) {
    blank_prefix(obuf, MAX);
    put(out, kSpaces, len);
  }
  if (both(obuf, "CHIP", "FX")) return put(out, chip.data(), chip.size());
  if (apply_declaration(ibuf, obuf, out)) return;

  // Power pins.
  if (both(obuf, "VCC", "PIN") || both(obuf, "GND", "PIN")) {
    blank_prefix(obuf, 15);
    return put(out, obuf);
  }
  // Constant reset, set and three-state equations.
  if (both(obuf, ".RSTF", "GND") || both(obuf, ".SETF", "GND") ||
      both(obuf, ".TRST", "VCC") || both(obuf, ".TRST", "GND")) {
    blank_prefix(obuf, MAX);
    return put(out, obuf);
  }
  // S-R and J-K registers.
  if (contains(obuf, ".R ") || contains(obuf, ".S ") ||
      contains(obuf, ".J ") || contains(obuf, ".K ")) {
    put(out, usmsg1);
    put(out, usmsg2);
    return put(out, obuf);
  }
  // Remaining pin and node lines.
  if (contains(obuf, "PIN") || contains(obuf, "NODE")) {
    blank_prefix(obuf, 15);
    return put(out, obuf);
  }
  // Signal suffixes.
  if (contains(obuf, ".D")) {
    rebuild(obuf, obuf, '.', ibuf, 2, "");
  } else if (contains(obuf, ".ACLK")) {
    rebuild(obuf, ibuf, '.', obuf, 5, clk);
  } else if (both(obuf, ".T", ":")) {
    rebuild(obuf, obuf, ':', ibuf, 1, "");
  }
  put(out, obuf);
}
