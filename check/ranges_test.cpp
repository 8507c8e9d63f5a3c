#include "check/ranges.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"

namespace {

// A range as "TEXT HI:LO", or "TEXT unreadable".
std::string shown(const std::string& t, const RangeText& r) {
  return t.substr(r.at, r.end - r.at) +
         (r.readable ? " " + std::to_string(r.hi) + ":" + std::to_string(r.lo)
                     : " unreadable");
}

TEST(FindRange, FindsEachRangeOfTheSpanWithItsName) {
  const std::string t = "AB[3:0] [1:2] C[x:y] D[4]E[2:1]";
  std::vector<std::string> found;
  RangeText r;
  for (size_t from = 0; find_range(t.data(), from, t.size(), &r); from = r.end)
    found.push_back(shown(t, r));
  EXPECT_EQ(found,
            (std::vector<std::string>{"AB[3:0] 3:0", "[1:2] 1:2",
                                      "C[x:y] unreadable", "E[2:1] 2:1"}));
  // The name does not reach back before the span; a '[' without its ']'
  // ends the search.
  EXPECT_TRUE(find_range(t.data(), 1, t.size(), &r));
  EXPECT_EQ(r.at, 1u);
  const std::string open = "A[1:0 B[1:0]";
  EXPECT_FALSE(find_range(open.data(), 0, 5, &r));
}

// The ranges of a line: those of a declaration's kept words, in order,
// with bounds of up to four digits read, and none marked as names yet;
// none in its comment, none of another statement. The store is reused.
TEST(FindRanges, TakesTheKeptWordsOfADeclarationOnly) {
  const struct {
    const char* line;
    std::vector<std::string> want;
  } rows[] = {
      {"PIN 9 A[3:0] B[12345:0] C[:1] D[9999:0] E[0:12] COMB ; F[1:0]",
       {"A[3:0] 3:0", "B[12345:0] unreadable", "C[:1] unreadable",
        "D[9999:0] 9999:0", "E[0:12] 0:12"}},
      {"node 26 Q[1:2][3:4]", {"Q[1:2] 1:2", "[3:4] 3:4"}},
      {"PIN 9 A[3:0 COMB", {}},
      {"X[1:0] = A[3:2]", {}},
      {"; PIN 9 A[3:0]", {}},
  };
  LineRanges ranges;
  for (const auto& r : rows) {
    const std::string line = r.line;
    const Meaning m = read_meaning(line.data(), line.size());
    ASSERT_TRUE(find_ranges(line.data(), m, &ranges)) << line;
    std::vector<std::string> got;
    for (size_t i = 0; i < ranges.count; i++) {
      got.push_back(shown(line, ranges.range[i]));
      EXPECT_FALSE(ranges.range[i].as_names) << line;
    }
    EXPECT_EQ(got, r.want) << line;
  }
}

// A line of more ranges than the store holds grows it; when memory runs
// out, the line has none and the call fails.
TEST(FindRanges, GrowsAndFailsWhenMemoryRunsOut) {
  std::string line = "PIN 9";
  for (int i = 0; i < 40; i++) line += " R" + std::to_string(i) + "[1:0]";
  const Meaning m = read_meaning(line.data(), line.size());
  LineRanges ranges;
  ASSERT_TRUE(find_ranges(line.data(), m, &ranges));
  ASSERT_EQ(ranges.count, 40u);
  EXPECT_EQ(shown(line, ranges.range[39]), "R39[1:0] 1:0");
#if VEK_COUNTS_ALLOCATIONS
  for (long granted : {0, 1, 2}) {
    LineRanges fresh;
    fail_allocations(granted);
    const bool ok = find_ranges(line.data(), m, &fresh);
    allow_allocations();
    EXPECT_FALSE(ok) << granted;
    EXPECT_EQ(fresh.count, 0u) << granted;
  }
#endif
}

}  // namespace
