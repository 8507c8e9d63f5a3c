// The per-line rewrite of the translation pass.
//
// Each line of the intermediate file is offered to an ordered list of
// substring rules; the first rule that takes the line decides the lines that
// stand for it in the design file. Declarations lose their leading columns
// and their trailing type keyword, option lines are blanked, the chip line is
// rebuilt from the design name, signal suffixes are rewritten, and note lines
// flag what the designer has to look at. Nothing here allocates but the chip
// line, once per run.
#ifndef VEK_TRANSLATE_RULES_H_
#define VEK_TRANSLATE_RULES_H_

#include <stddef.h>

#include "linefile/linefile.h"
#include "translate/keywords.h"

// Room for the longest rebuilt line: a line of kLineMax - 1 characters, a
// token of up to kLineMax - 2 characters in front of it and ".CLKF".
constexpr int kRebuiltMax = 2 * kLineMax + 8;

// One input line yields at most four lines: an option line blanked, then a
// latched declaration with its two note lines.
constexpr int kMaxLinesOut = 4;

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
  int option_rule = 0;  // 1, 2 or 3 when an option rule blanked the line
  int rule = 0;         // the rule that finished the line, 4 to 35
  char obuf[kRebuiltMax];
};

// A declaration rule: a line that holds both keywords loses its first w and
// its last k characters, after the note lines.
struct DeclRule {
  Kw first;
  Kw type;
  const char* note1;
  const char* note2;
  size_t w;
  size_t k;
};

// Rules 5 to 21, in the order in which they are tried.
extern const DeclRule kDeclRules[17];

// The number of the first declaration rule.
constexpr int kFirstDeclRule = 5;

// The chip line of a design: "CHIP ", the design name in capitals,
// " GENERIC". Formed once per run; the name may have any length and bytes.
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

// Rewrites one line of at most kLineMax - 1 characters (longer input is cut
// there) into *out, with chip as the design's chip line. Never fails.
void rewrite_line(const char* line, const ChipLine& chip, Rewritten* out);

#endif  // VEK_TRANSLATE_RULES_H_
