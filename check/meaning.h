// What a design line means, read by words as its compiler read it.
//
// vek has no parser: it takes each line by the texts that it holds and
// rewrites it by column. vekcheck reads every line a second way, by words,
// and compares what vek writes with what the line means. The reading: a
// line is split at its first ';' into code and comment; the words of the
// code are its blank-separated fields (space, tab; a NUL byte counts as a
// blank); the first word decides the statement, in any case of letters:
//   OPTIONS, OPTIONS:, TURBO, SECURITY  an option statement, dropped;
//   CHIP with a later word holding FX   the chip line, CHIP NAME GENERIC;
//   PIN, NODE                           a declaration: its keyword, number
//                                       field (when its second word is a
//                                       number) and type are dropped;
//   NAME[.SUFFIX] = or :=               an equation, by its suffix;
//   anything else                       kept as it stands.
// The comment is kept on every line, also where the statement is dropped.
// Two lines mean the same when they hold the same tokens in the same order:
// a token is a run of letters, digits and '_', the pair ":=", or any other
// single non-blank character.
#ifndef VEK_CHECK_MEANING_H_
#define VEK_CHECK_MEANING_H_

#include <stddef.h>

#include "check/text.h"
#include "translate/keywords.h"
#include "translate/rules.h"

enum class Statement { other, option, chip, declaration, equation };

// The suffix of an equation's signal, as it decides the equation.
enum class Suffix { none, d, aclk, t, rstf, setf, trst, j, k, r, s, other };

// A part of a line: its offset and length.
struct Span {
  size_t at = 0;
  size_t len = 0;
  size_t end() const { return at + len; }
};

// What a line means, with the parts that the meaning is made of.
struct Meaning {
  Statement statement = Statement::other;
  bool ends_section = false;  // SIMULATION as the first word, or the line
                              // begins with "INTEL Logic Optimizing"
  bool dropped = false;       // a constant equation, which is dropped:
                              // only a comment stays
  size_t comment = 0;         // offset of the first ';', or the length
  Span first_word;
  Span device;  // the chip line's word that holds FX
  // A declaration: its keyword (Kw::pin or Kw::node), the words kept, and
  // its type keyword, when its last word is one.
  Kw keyword = Kw::pin;
  Span number;  // digits, or a span of digits such as 14-17; empty, after
                // the keyword, when the second word is none
  Span kept;
  bool has_type = false;
  Kw type = Kw::reg;
  Span type_word;
  // An equation: the signal, its suffix and the assignment.
  Span signal, suffix, op, right;
  Suffix suffix_kind = Suffix::none;
  bool colon_equals = false;  // the assignment is ":="
};

// Reads the n bytes of line. Never fails.
Meaning read_meaning(const char* line, size_t n);

// Puts into *out the line as meant: empty when nothing is meant. Returns
// false, with *out unspecified, when there was no memory for it.
bool meant_line(const char* line, size_t n, const Meaning& m,
                const ChipLine& chip, Text* out);

// True when the two texts hold the same tokens in the same order.
bool same_tokens(const char* a, size_t na, const char* b, size_t nb);

// True when the text holds a token, that is anything but blanks.
bool has_tokens(const char* text, size_t n);

// True when c is a letter, a digit or '_', which make up names.
bool is_name_char(char c);

// True when c separates words: a space, a tab or a NUL byte.
bool is_blank(char c);

// The rule text that names the suffix (Kw::dot_d for Suffix::d, and so
// on); Kw::none for Suffix::none and Suffix::other.
Kw suffix_text(Suffix s);

// True when m is an equation whose suffix a rule of vek rewrites: .D,
// .ACLK, or .T with ":=". Never fails.
bool rewrites_suffix(const Meaning& m);

// True when the n bytes at s are one or more digits, 0 to 9.
bool all_digits(const char* s, size_t n);

// True when the n bytes at s spell word, in any case of letters.
bool same_word(const char* s, size_t n, const char* word);

// The kind of note lines that the meaning m of a line calls for. Never
// fails.
Note notes_meant(const Meaning& m);

// The end of the first of a declaration's kept words, the signal's name,
// in the line that m was read from; m.kept.at when it keeps none. Never
// fails.
size_t first_kept_end(const char* line, const Meaning& m);

#endif  // VEK_CHECK_MEANING_H_
