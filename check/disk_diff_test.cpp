#include "check/disk_diff.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/written.h"

namespace {

std::string diff_of(const std::vector<std::string>& vek,
                    const std::vector<std::string>& fixed,
                    size_t vek_count = SIZE_MAX,
                    size_t fixed_count = SIZE_MAX) {
  std::vector<PldLine> a, b;
  for (const std::string& s : vek) a.push_back({s.data(), s.size(), false});
  for (const std::string& s : fixed) b.push_back({s.data(), s.size(), false});
  LineRecord r;
  r.vek = PldLines{a.data(), vek_count < a.size() ? vek_count : a.size()};
  r.fixed = PldLines{b.data(), fixed_count < b.size() ? fixed_count : b.size()};
  return written_by([&](Writer* w) {
    Diff d(w, "t.pld", "t.pld");
    diff_record(&d, r);
    EXPECT_TRUE(diff_end(&d));
  });
}

// A record's lines that vek and the fixed file share at its ends are
// context; a line feed inside a line (a design name's) is a line end.
TEST(DiffRecord, LeavesTheSharedLinesAtEitherEndAsContext) {
  EXPECT_EQ(diff_of({"n1", "n2", "old"}, {"n1", "n2", "new"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,3 +1,3 @@\n n1\r\n n2\r\n-old\r\n"
            "+new\r\n");
  EXPECT_EQ(diff_of({"a", "b", "z"}, {"a", "z"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,3 +1,2 @@\n a\r\n-b\r\n z\r\n");
  EXPECT_EQ(diff_of({"x", "x"}, {"x"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,2 +1 @@\n x\r\n-x\r\n");
  EXPECT_EQ(diff_of({"same"}, {"same"}), "");
  EXPECT_EQ(diff_of({"same"}, {"same", "more"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1 +1,2 @@\n same\r\n+more\r\n");
  EXPECT_EQ(diff_of({"more", "same"}, {"same"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,2 +1 @@\n-more\r\n same\r\n");
  // Only the record's count of lines is read, whatever stands behind
  // them, as a store's view keeps the lines of a longer record.
  EXPECT_EQ(diff_of({"same", "more"}, {"same", "more"}, 1),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1 +1,2 @@\n same\r\n+more\r\n");
  EXPECT_EQ(diff_of({"same", "more"}, {"same", "more"}, SIZE_MAX, 1),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,2 +1 @@\n same\r\n-more\r\n");
  EXPECT_EQ(diff_of({"CHIP A\nB GENERIC"}, {"CHIP B GENERIC"}),
            "--- t.pld\t\n+++ t.pld\t\n@@ -1,2 +1 @@\n-CHIP A\r\n-B GENERIC\r\n"
            "+CHIP B GENERIC\r\n");
}

}  // namespace
