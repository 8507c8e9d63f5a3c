// The per-line rewrite of the translation pass.
//
// Each line of the intermediate file is offered to an ordered list of
// substring rules; the first rule that takes the line decides the lines that
// stand for it in the design file. Declarations lose their leading columns
// and their trailing type keyword, option lines are blanked, the chip line is
// rebuilt from the design name, signal suffixes are rewritten, and note lines
// flag what the designer has to look at. Nothing here allocates.
#ifndef VEK_TRANSLATE_RULES_H_
#define VEK_TRANSLATE_RULES_H_

#include <cstddef>
#include <string>

#include "linefile/linefile.h"

// Room for the longest rebuilt line: a line of MAX - 1 characters, a token
// of up to MAX - 2 characters in front of it and ".CLKF".
constexpr int LONG = 2 * MAX + 8;

// The lines that one input line yields, at most four, in order. Each text
// points into obuf, into a fixed text, or into the chip line.
struct Rewritten {
  int count = 0;
  const char* text[4];
  size_t len[4];
  char obuf[LONG];
};

// The chip line for a design name: "CHIP ", the name in capitals, " GENERIC".
// Formed once per run; the name may have any length and any bytes.
std::string chip_line(const char* design_name);

// Rewrites one line of at most MAX - 1 characters (longer input is cut
// there) into *out, using chip, the chip line of the design. Never fails.
void rewrite_line(const char* line, const std::string& chip, Rewritten* out);

#endif  // VEK_TRANSLATE_RULES_H_
