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
  EXPECT_EQ(vek.written, 0);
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

}  // namespace
