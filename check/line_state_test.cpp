#include "check/line_state.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"

namespace {

// What vek writes for the one read of the line.
void gather(VekLines* vek, const char* line) {
  const ChipLine chip("count4");
  Rewritten r;
  rewrite_line(line, strlen(line), chip, &r);
  ASSERT_TRUE(add_rewrite(vek, r));
}

// What vek wrote for one line is gone when the next begins.
TEST(LineState, ClearForgetsTheLineBefore) {
  VekLines vek;  // as a walk has it before its first line
  gather(&vek, "X = A");
  EXPECT_TRUE(vek_writes(vek, "X = A", 5));
  clear(&vek);
  EXPECT_FALSE(vek_writes(vek, "X", 1));
  EXPECT_EQ(vek.copied, 0);
  EXPECT_EQ(vek.lines.count, 0u);
}

// vek's lines are as meant by their tokens, blank lines and note lines
// aside, and it finds a text in any of them.
TEST(LineState, ComparesByTokensAndFindsTextsInOneLine) {
  const struct {
    const char* line;
    const char* meant;
    bool as_meant;
  } kCases[] = {
      {"X = A", "X   =   A", true},
      {"X = A", "X = B", false},
      {"X = A", "", false},
      {"TURBO_EN = A * B", "", true},  // two blank lines
      {"TURBO_EN = A * B", "TURBO_EN = A * B", false},
      {"Q.J := A", "Q.J := A", true},  // after its two note lines
      {"PIN  14          DATA_REG COMB", "DATA_REG", true},
  };
  for (const auto& c : kCases) {
    VekLines vek;
    gather(&vek, c.line);
    EXPECT_EQ(written_as_meant(vek, c.meant, strlen(c.meant)), c.as_meant)
        << c.line;
  }
  VekLines vek;
  gather(&vek, "X = A");
  gather(&vek, "Y = B");
  EXPECT_TRUE(vek_writes(vek, "Y = B", 5));
  EXPECT_FALSE(written_as_meant(vek, "X = A", 5));  // two lines for one
}

TEST(PldStore, KeepsItsLinesAcrossGrowthAndComparesThem) {
  PldStore a, b;
  for (int i = 0; i < 100; i++) {
    const std::string text(i, 'x');
    add_line(&a, text.data(), text.size(), i % 3 == 0);
    add_line(&b, text.data(), text.size());
  }
  const PldLines la = lines_of(&a);
  ASSERT_EQ(la.count, 100u);
  EXPECT_EQ(std::string(la.line[57].text, la.line[57].len),
            std::string(57, 'x'));
  EXPECT_TRUE(la.line[99].note);
  EXPECT_FALSE(la.line[98].note);
  EXPECT_TRUE(same_lines(la, lines_of(&b)));
  add_line(&b, "y", 1);
  EXPECT_FALSE(same_lines(lines_of(&a), lines_of(&b)));
  clear(&b);
  EXPECT_EQ(lines_of(&b).count, 0u);
  add_line(&b, "z", 1);
  add_line(&a, "z", 1);
  EXPECT_FALSE(same_lines(lines_of(&a), lines_of(&b)));
}

}  // namespace
