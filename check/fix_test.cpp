#include "check/fix.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"

namespace {

// The ranges of ranges that are marked as written as their names.
int as_names(const LineRanges& ranges) {
  int n = 0;
  for (size_t i = 0; i < ranges.count; i++) n += ranges.range[i].as_names;
  return n;
}

// A design line laid out as meant, and the ranges written as names.
std::string laid_out(const std::string& line, int* ranges = nullptr) {
  const ChipLine chip("count4");
  const Meaning m = read_meaning(line.data(), line.size());
  Text meant, out;
  EXPECT_TRUE(meant_line(line.data(), line.size(), m, chip, &meant));
  LineRanges found;
  EXPECT_TRUE(find_ranges(line.data(), m, &found));
  EXPECT_TRUE(lay_out(line.data(), line.size(), m, meant.data, meant.len, &out,
                      &found));
  if (ranges != nullptr) *ranges = as_names(found);
  return std::string(out.data, out.len);
}

// Each kind of line as --fix writes it: what the meaning drops becomes
// spaces, kept words keep their columns, suffixes are rewritten in place.
TEST(LayOut, KeepsVeksColumnsAndDropsWhatTheMeaningDrops) {
  const struct {
    const char* line;
    const char* want;
    int ranges;
  } rows[] = {
      {"PIN  14          Q0 REGISTERED", "                 Q0           ", 0},
      {"PIN 5 Q0 REG ; out", "      Q0     ; out", 0},
      {"node 26 jk0 reg", "        jk0    ", 0},
      {"PIN 9 A[3:0] COMB", "      A3 A2 A1 A0     ", 1},
      {"PIN 9 B[0:2] C[1:1] COMB", "      B0 B1 B2 C1     ", 2},
      {"PIN 9 D[10:8]X COMB", "      D10 D9 D8X     ", 1},
      {"PIN 9 A[x:0] COMB", "      A[x:0]     ", 0},
      {"PIN 9 A[12345:0] COMB", "      A[12345:0]     ", 0},
      {"PIN 9 A[:0] B[1:] COMB", "      A[:0] B[1:]     ", 0},
      {"PIN 9 E[9:8] COMB", "      E9 E8     ", 1},
      {"PIN 9 F[1001:1000] COMB", "      F1001 F1000     ", 1},
      {"PIN 9 A[3:0 COMB", "      A[3:0     ", 0},
      {"PIN 9 A[3] COMB", "      A[3]     ", 0},
      {"PIN 9 A ; B[3:0]", "      A ; B[3:0]", 0},
      {"OPTIONS: TURBO = ON   SECURITY = OFF   ; two options",
       "                                       ; two options", 0},
      {"Q0.D = A ; x", "Q0   = A ; x", 0},
      {"Q0 . D = A", "Q0     = A", 0},
      {"Q0.D := A", "Q0    = A", 0},
      {"q0.aclk = CLK", "q0.CLKF = CLK", 0},
      {"Q0.ACLK := CLK", "Q0.CLKF  = CLK", 0},
      {"T0.t := A", "T0.T  = A", 0},
      {"T0.T = A", "T0.T = A", 0},
      {"T0.t = A", "T0.t = A", 0},  // only ":=" makes the toggle rewritten
      {"Q0.RSTF = GND ; reset", "              ; reset", 0},
      {"Q0.TRST = vcc", "             ", 0},
      {"OPTIONS: TURBO = ON", "                   ", 0},
      {"security = off ; keep", "               ; keep", 0},
      {"CHIP  count4  iFX780 ; c", "CHIP COUNT4 GENERIC ; c", 0},
      {"Q0.J = A", "Q0.J = A", 0},
      {"Q0.J := A", "Q0.J := A", 0},
      {"X := A", "X := A", 0},
      {"X = A", "X = A", 0},
  };
  for (const auto& r : rows) {
    int ranges = -1;
    EXPECT_EQ(laid_out(r.line, &ranges), r.want) << r.line;
    EXPECT_EQ(ranges, r.ranges) << r.line;
  }
  // A NUL byte, a blank to the meaning, is written as a space; a line of
  // any length stays one line.
  EXPECT_EQ(laid_out(std::string("X = A\0B", 7)), "X = A B");
  const std::string longer = "L = " + std::string(200, 'A');
  EXPECT_EQ(laid_out(longer), longer);
  EXPECT_EQ(laid_out("PIN 1 W[3:0] COMB", nullptr), "      W3 W2 W1 W0     ");
}

// The lines of a design line as meant: the note lines that its meaning
// calls for, then the line laid out.
TEST(AddMeantLines, PutsTheNoteLinesThatTheMeaningCallsForFirst) {
  const struct {
    const char* line;
    std::vector<std::string> want;
  } rows[] = {
      {"PIN 8 REGA LATCHED",
       {";This signal is a latched output, see zq.pld example file in",
        ";EXAMPLESBEHAVIORALLIBRARY for example syntax.",
        "      REGA        "}},
      {"PIN 9 D PINFBK",
       {";This signal may be bi-directional, see KORDA reference guide "
        "(4-18).",
        "      D       "}},
      {"Q.K = A",
       {";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example",
        ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.",
        "Q.K = A"}},
      {"PINFBKX.RSTF = GND", {"                  "}},
  };
  const ChipLine chip("t");
  for (const auto& r : rows) {
    const std::string line = r.line;
    const Meaning m = read_meaning(line.data(), line.size());
    Text meant, scratch;
    ASSERT_TRUE(meant_line(line.data(), line.size(), m, chip, &meant));
    PldStore fixed;
    LineRanges ranges;
    ASSERT_TRUE(add_meant_lines(&fixed, line.data(), line.size(), m, meant.data,
                                meant.len, &scratch, &ranges));
    const PldLines lines = lines_of(&fixed);
    std::vector<std::string> got;
    for (size_t i = 0; i < lines.count; i++) {
      got.push_back(std::string(lines.line[i].text, lines.line[i].len));
      EXPECT_EQ(lines.line[i].note, i + 1 < lines.count) << r.line;
    }
    EXPECT_EQ(got, r.want);
  }
}

// A line fails when either of its stores ran out of memory: the fixed
// lines, or vek's that the walk kept for it.
TEST(FixDesignLine, FailsWhenEitherStoreRanOutOfMemory) {
  const std::string line = "Q0.D = A";
  const Meaning m = read_meaning(line.data(), line.size());
  Text meant;
  ASSERT_TRUE(meant_line(line.data(), line.size(), m, ChipLine("t"), &meant));
  VekLines v;  // vek wrote nothing for it
  LineRanges ranges;
  for (bool vek_ok : {true, false}) {
    PldStore fixed;
    Text scratch;
    bool changed = false;
    v.lines.ok = vek_ok;
    EXPECT_EQ(
        fix_design_line(&fixed, &scratch, line.data(), line.size(), m,
                        meant.data, meant.len, false, v, &ranges, &changed),
        vek_ok);
    EXPECT_TRUE(changed);
  }
}

}  // namespace

// When memory runs out at any allocation, or one allocation fails, the
// layout fails and says so;
// when it says it succeeded, its line is whole.
TEST(LayOut, FailsWhereMemoryRunsOutAndNowhereElse) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  std::vector<std::string> lines = {
      "OPTIONS: " + std::string(600, ' ') + "; c",
      "Q0.D = " + std::string(700, 'A'),
      "L = " + std::string(900, 'B'),
  };
  // Ranges whose names start at each place of a step, so that the text
  // runs out of room at each part of a name once.
  lines.push_back("PIN 9 " + std::string(300, 'N') + " A[1:0] COMB");
  for (int pad = 0; pad < 4; pad++)
    lines.push_back("PIN " + std::string(300 + pad, ' ') +
                    "9 A[99:0] B[x:0] COMB ; " + std::string(300, 'c'));
  const ChipLine chip("t");
  for (const std::string& line : lines) {
    const std::string want = laid_out(line);
    const Meaning m = read_meaning(line.data(), line.size());
    Text meant;
    ASSERT_TRUE(meant_line(line.data(), line.size(), m, chip, &meant));
    LineRanges ranges;
    ASSERT_TRUE(find_ranges(line.data(), m, &ranges));
    bool failed_once = false;
    // Every allocation from one on fails, or that one alone.
    for (long at = 0; at < 80; at++) {
      const long granted = at / 2;
      Text out, scratch;
      PldStore fixed;
      if (at % 2 == 0)
        fail_allocations(granted);
      else
        fail_one_allocation(granted);
      const bool laid = lay_out(line.data(), line.size(), m, meant.data,
                                meant.len, &out, &ranges);
      const bool added =
          add_meant_lines(&fixed, line.data(), line.size(), m, meant.data,
                          meant.len, &scratch, &ranges);
      const PldLines got = lines_of(&fixed);
      allow_allocations();
      failed_once |= !laid;
      if (laid) {
        EXPECT_EQ(std::string(out.data, out.len), want) << granted;
      }
      if (added && fixed.ok) {  // lines_of() may have failed after it
        ASSERT_GT(got.count, 0u) << granted;
        EXPECT_EQ(std::string(got.line[got.count - 1].text,
                              got.line[got.count - 1].len),
                  want)
            << granted;
      }
      EXPECT_TRUE(added || got.count == 0 || !fixed.ok) << granted;
    }
    EXPECT_TRUE(failed_once) << line.substr(0, 20);
  }
#endif
}
