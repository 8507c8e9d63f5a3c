// The per-line rewrite of the translation pass, and its ordered rules.
//
// Each line of the intermediate file is offered to the rules of kRules in
// order; the first rule that takes the line decides the lines that stand for
// it in the design file. Declarations lose their leading columns and their
// trailing type keyword, option lines are blanked, the chip line is rebuilt
// from the design name, signal suffixes are rewritten, and note lines flag
// what the designer has to look at. The table is the whole of what the rules
// are: the rewrite reads it, and vekcheck reads it to explain what vek did
// and to know the suffixes, the dropped constants and the note lines that a
// line's meaning calls for. Nothing here allocates but the chip line, once
// per run.
#ifndef VEK_TRANSLATE_RULES_H_
#define VEK_TRANSLATE_RULES_H_

#include <stddef.h>
#include <stdint.h>

#include "linefile/linefile.h"
#include "translate/keywords.h"

// The longest line that a read delivers, and so the longest line a rule
// tests.
constexpr size_t kReadMax = kLineMax - 1;

// Room for the longest rebuilt line: a line of kReadMax characters, a token
// of up to kReadMax - 1 characters in front of it and the suffix that a
// rule writes after that token, kClockSuffix the longest.
constexpr int kRebuiltMax = 2 * kLineMax + 8;

// One input line yields at most four lines: an option line blanked, then a
// latched declaration with its two note lines.
constexpr int kMaxLinesOut = 4;

// The two buffers of a line: the line as read and the line to be written.
enum class Buf : uint8_t { ibuf, obuf };

// What a rule does with a line that it takes.
enum class Action : uint8_t {
  blank,        // obuf, whole or its first w columns, becomes spaces and is
                // written
  chip,         // the design's chip line is written
  declaration,  // the first w columns of ibuf become spaces, obuf becomes
                // that text with its last k characters blanked, and is
                // written
  copy,         // obuf is written as it stands
  rebuild,      // obuf becomes the first token of `split` (cut at delim),
                // then suffix, then the other buffer with its first (token
                // length + w) columns blanked
};

// The note lines that a rule writes ahead of the line that it takes.
enum class Note : uint8_t {
  none,
  feedback,  // the one line of a bi-directional pin (PINFBK)
  latch,     // the two lines of a latched output (LATCHED)
  jk_sr,     // the two lines of a J-K or S-R register input
};

// The texts of the note lines, exactly as they are written.
constexpr char kNoteFeedback[] =
    ";This signal may be bi-directional, see KORDA reference guide (4-18).";
constexpr char kNoteLatch1[] =
    ";This signal is a latched output, see zq.pld example file in";
constexpr char kNoteLatch2[] = ";EXAMPLESBEHAVIORALLIBRARY for example syntax.";
constexpr char kNoteJkSr1[] =
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example";
constexpr char kNoteJkSr2[] =
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.";

// The lines of each kind of note, in the order of Note: up to two, null
// where there are fewer.
constexpr const char* kNoteLines[][2] = {
    {nullptr, nullptr},
    {kNoteFeedback, nullptr},
    {kNoteLatch1, kNoteLatch2},
    {kNoteJkSr1, kNoteJkSr2},
};

// What the note lines of each kind are about, in the order of Note, in a
// few words that name them; empty for none. Every kind has its name.
constexpr const char* kNoteNames[] = {"", "bi-directional", "latch",
                                      "J-K and S-R"};
static_assert(sizeof kNoteNames / sizeof *kNoteNames ==
              sizeof kNoteLines / sizeof *kNoteLines);

// The lines of a kind of note.
constexpr const char* const* note_lines(Note n) {
  return kNoteLines[static_cast<int>(n)];
}

// The name of a kind of note.
constexpr const char* note_name(Note n) {
  return kNoteNames[static_cast<int>(n)];
}

// How many lines a kind of note has.
constexpr int note_line_count(Note n) {
  return (note_lines(n)[0] != nullptr) + (note_lines(n)[1] != nullptr);
}

// The chip line that the chip rule writes is kChipHead, the design name in
// capitals, then kChipTail.
constexpr char kChipHead[] = "CHIP ";
constexpr char kChipTail[] = " GENERIC";

// The suffix that the clock rule writes in place of ".ACLK".
constexpr char kClockSuffix[] = ".CLKF";

// The suffix that a rule's text stands for, as an equation spells it after
// its signal's '.': the text without its '.', and without the space that a
// register text ends in. Empty for a text that begins with no '.'.
struct SuffixName {
  const char* text;
  size_t len;
};
constexpr SuffixName suffix_name(Kw k) {
  if (k == Kw::none || keyword(k).text[0] != '.') return SuffixName{"", 0};
  const Keyword& kw = keyword(k);
  return SuffixName{kw.text + 1, kw.len - 1 - (kw.text[kw.len - 1] == ' ')};
}

// One rule: what it tests, what it does, and what it takes a line for.
struct Rule {
  Buf buffer;   // the buffer whose texts are tested
  bool all;     // all of texts must be there (else any of them)
  Kw texts[2];  // the texts tested, Kw::none in the place of a text left
                // out; the default rule tests none and takes every line
  Action action;
  bool whole_line;     // blank: the whole line becomes spaces, else its
                       // first w columns
  size_t w;            // columns blanked from the front
  size_t k;            // characters blanked at the end (declarations)
  Buf split;           // rebuild: the buffer whose first token is taken
  char delim;          // rebuild: the delimiter of that token
  const char* suffix;  // rebuild: written after the token
  Note notes;          // the note lines written ahead of the line
  bool finishes;       // the line is done (else the later rules go on)
  const char* takes;   // what the rule takes a line for, in a few words
};

// Every rule, in the order in which they are tried; the last one takes
// every line.
extern const Rule kRules[35];

constexpr int kRuleCount = sizeof kRules / sizeof kRules[0];

// The type keywords of the declaration rules, in the order in which the
// rules first try them.
extern const Kw kTypeKeywords[9];

// The number of a rule, counted from 1 in the order of kRules.
int rule_number(const Rule& rule);

// The rule that rewrites the suffix of an equation whose suffix the text
// names (.D, .ACLK, .T with ":"); null when no rule rewrites it.
const Rule* suffix_rule(Kw suffix);

// True when a rule drops the line of an equation that sets the suffix that
// the text names to the constant (Kw::vcc or Kw::gnd): it blanks such a
// line whole.
bool drops_constant(Kw suffix, Kw constant);

// The note lines that the rules write for a line in which they find the
// text: those of the first rule that tests it and writes any; Note::none
// when no such rule tests it, and for Kw::none.
Note notes_for(Kw text);

// How many texts the rule tests: none for the default rule, else 1 or 2.
constexpr int text_count(const Rule& rule) {
  return (rule.texts[0] != Kw::none) + (rule.texts[1] != Kw::none);
}

// The rule's texts as a KeywordSet mask.
constexpr uint64_t text_mask(const Rule& rule) {
  return bit_of(rule.texts[0]) | bit_of(rule.texts[1]);
}

// True when the rule's texts are found in set as its test asks.
inline bool tests_true(const Rule& rule, const KeywordSet& set) {
  const uint64_t mask = text_mask(rule);
  return rule.all ? set.has_all(mask) : set.has_any(mask);
}

// An option rule blanks the line and lets the later rules go on.
inline bool is_option_rule(const Rule& rule) {
  return rule.action == Action::blank && !rule.finishes;
}

// The lines that one input line yields, in order, and the rules that took
// it. Each text points into obuf, into a fixed text, or into the chip line,
// so a Rewritten can be neither copied nor moved.
struct Rewritten {
  Rewritten() = default;
  Rewritten(const Rewritten&) = delete;
  Rewritten& operator=(const Rewritten&) = delete;

  int count = 0;
  const char* text[kMaxLinesOut];
  size_t len[kMaxLinesOut];
  bool note[kMaxLinesOut];            // the line is one of the note lines
  const Rule* option_rule = nullptr;  // the option rule that blanked it
  const Rule* rule = nullptr;         // the first other rule that acted
  char obuf[kRebuiltMax];
};

// The chip line of a design: kChipHead, the design name in capitals,
// kChipTail. Formed once per run; the name may have any length and bytes.
class ChipLine {
 public:
  // text() is null when there was no memory for the line.
  explicit ChipLine(const char* design_name);
  ~ChipLine();
  ChipLine(const ChipLine&) = delete;
  ChipLine& operator=(const ChipLine&) = delete;

  const char* text() const { return text_; }
  size_t size() const { return size_; }

 private:
  char* text_;
  size_t size_;
};

// Rewrites the line of n characters (no NUL among them; only the first
// kReadMax count, as a read delivers no more) into *out, with chip as the
// design's chip line. Never fails.
void rewrite_line(const char* line, size_t n, const ChipLine& chip,
                  Rewritten* out);

#endif  // VEK_TRANSLATE_RULES_H_
