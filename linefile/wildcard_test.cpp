// Tests of the wildcards: the match, the last part of an argument, and the
// names of a folder that an argument stands for.
#include "linefile/wildcard.h"

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"

namespace {

TEST(Wildcard, MatchesStarAndQuestionMark) {
  const struct {
    const char* pattern;
    const char* name;
    bool fold_case;
    bool matches;
  } cases[] = {
      {"*.rpt", "count4.rpt", false, true},
      {"*.rpt", ".rpt", false, true},  // a star matches no character too
      {"*.rpt", "count4.rpt.bak", false, false},
      {"*.rpt", "count4.RPT", false, false},
      {"*.rpt", "count4.RPT", true, true},
      {"*.RPT", "count4.rpt", true, true},
      {"COUNT?.rpt", "count4.rpt", true, true},
      {"count?.rpt", "count42.rpt", false, false},
      {"count?.rpt", "count.rpt", false, false},
      {"c*4*.rpt", "c4.rpt", false, true},
      {"c*4*.rpt", "cx4y4.rpt", false, true},
      {"c*4*.rpt", "cx5.rpt", false, false},
      // A star gives back what a later part needs: the last ".rpt" ends it.
      {"*.rpt", "a.rpt.rpt", false, true},
      {"a*b*c", "abxbc", false, true},
      {"a*b*c", "abxbcd", false, false},
      {"*", "", false, true},
      {"**", "x", false, true},
      {"?", "", false, false},
      {"", "", false, true},
      {"", "x", false, false},
      {"x", "", false, false},
      {"a?", "a", false, false},
      {"[ab]", "[ab]", false, true},  // no other character is special
      {"[ab]", "a", false, false},
      {"@", "`", true, false},  // only A to Z fold
      {"[", "{", true, false},
      {"Z", "z", true, true},
      {"a", "A", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wild_match(c.pattern, c.name, c.fold_case), c.matches)
        << c.pattern << " " << c.name << " " << c.fold_case;
  }
}

TEST(Wildcard, TheLastPartOfAnArgument) {
  const struct {
    const char* arg;
    bool backslash;
    size_t at;
    bool wild;
  } cases[] = {
      {"*.rpt", false, 0, true},
      {"d/*.rpt", false, 2, true},
      {"d/e/c?.rpt", false, 4, true},
      {"d*/c.rpt", false, 3, false},  // the folder is taken as written
      {"d\\*.rpt", false, 0, true},
      {"d\\*.rpt", true, 2, true},
      {"c:*.rpt", true, 2, true},
      {"c:*.rpt", false, 0, true},
      {"ab:*.rpt", true, 0, true},  // a ':' past the drive's place
      {"c:\\d\\x.rpt", true, 5, false},
      {"count4", false, 0, false},
      {"/*.rpt", false, 1, true},
      {"\\*.rpt", true, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_part(c.arg, c.backslash), c.at) << c.arg;
    EXPECT_EQ(has_wildcards(c.arg, c.backslash), c.wild) << c.arg;
  }
}

std::vector<std::string> names_of(const Expansion& e) {
  return std::vector<std::string>(e.names, e.names + e.count);
}

// The files of the argument's folder whose names match, with the folder as
// written, in name order; none, and an error, for a folder not there.
TEST(Wildcard, ExpandsInTheArgumentsFolderInNameOrder) {
  TempDir dir;
  for (const char* name :
       {"b.rpt", "A.rpt", "a.rpt", "B.rpt", "c.RPT", "c.pld", ".rpt"})
    write_file(dir.path(name), "");
  ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0755), 0);
  write_file(dir.path("sub/z.rpt"), "");
  const std::string d = dir.path("") + "/";
  Expansion e;
  int err = 0;
  ASSERT_TRUE(expand_wildcards((d + "*.rpt").c_str(), false, false, &e, &err));
  // In either case of letters first, so "B.rpt" after "a.rpt".
  EXPECT_EQ(names_of(e),
            (std::vector<std::string>{d + ".rpt", d + "A.rpt", d + "a.rpt",
                                      d + "B.rpt", d + "b.rpt"}));
  ASSERT_TRUE(expand_wildcards((d + "*.rpt").c_str(), true, false, &e, &err));
  EXPECT_EQ(names_of(e),
            (std::vector<std::string>{d + ".rpt", d + "A.rpt", d + "a.rpt",
                                      d + "B.rpt", d + "b.rpt", d + "c.RPT"}));
  // "." and ".." are no files to check; a folder is a name like another.
  ASSERT_TRUE(expand_wildcards((d + "*").c_str(), false, false, &e, &err));
  EXPECT_EQ(e.count, 8u);
  EXPECT_FALSE(expand_wildcards((d + "s?b/*").c_str(), false, false, &e, &err));
  EXPECT_EQ(err, ENOENT);
  ASSERT_TRUE(expand_wildcards((d + "sub/*").c_str(), false, false, &e, &err));
  EXPECT_EQ(names_of(e), (std::vector<std::string>{d + "sub/z.rpt"}));
  ASSERT_TRUE(expand_wildcards((d + "*.vek").c_str(), false, false, &e, &err));
  EXPECT_EQ(e.count, 0u);
  EXPECT_FALSE(
      expand_wildcards((d + "none/*.rpt").c_str(), false, false, &e, &err));
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(e.count, 0u);
  EXPECT_FALSE(
      expand_wildcards((d + "b.rpt/*.rpt").c_str(), false, false, &e, &err));
  EXPECT_EQ(err, ENOTDIR);
}

// Without a folder, the current one; many names grow the list.
TEST(Wildcard, ExpandsInTheCurrentFolder) {
  TempDir dir;
  for (int i = 0; i < 40; i++)
    write_file(dir.path("f" + std::to_string(100 + i) + ".rpt"), "");
  for (const char* name : {"b1.rpt", "A1.rpt", "a1.rpt", "_1.rpt"})
    write_file(dir.path(name), "");
  char back[PATH_MAX];
  ASSERT_NE(getcwd(back, sizeof back), nullptr);
  ASSERT_EQ(chdir(dir.path("").c_str()), 0);
  Expansion e;
  int err = 0;
  Expansion first;
  const bool by_first = expand_wildcards("?1.rpt", false, false, &first, &err);
  const bool ok = expand_wildcards("f1?9.rpt", false, false, &e, &err);
  const bool many = expand_wildcards("*", false, false, &e, &err);
  ASSERT_EQ(chdir(back), 0);
  ASSERT_TRUE(by_first);
  // Names without a folder differ in their first character; the letters
  // count as small ones, which '_' comes before.
  EXPECT_EQ(names_of(first),
            (std::vector<std::string>{"_1.rpt", "A1.rpt", "a1.rpt", "b1.rpt"}));
  ASSERT_TRUE(ok);
  ASSERT_TRUE(many);
  EXPECT_EQ(names_of(e).front(), "_1.rpt");
  EXPECT_EQ(names_of(e).back(), "f139.rpt");
  EXPECT_EQ(e.count, 44u);
}

// A lack of memory at any allocation fails the expansion, leaving none.
TEST(Wildcard, FailsWhenMemoryRunsOut) {
  if (!VEK_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations not counted here";
  TempDir dir;
  for (int i = 0; i < 20; i++)
    write_file(dir.path("f" + std::to_string(i) + ".rpt"), "");
  const std::string arg = dir.path("*.rpt");
  int failures = 0;
  for (long granted = 0; granted < 100; granted++) {
    Expansion e;
    int err = 0;
    fail_one_allocation(granted);
    const bool ok = expand_wildcards(arg.c_str(), false, false, &e, &err);
    allow_allocations();
    if (ok) {
      EXPECT_EQ(e.count, 20u);
    } else {
      failures++;
      EXPECT_EQ(err, ENOMEM) << granted;
      EXPECT_EQ(e.count, 0u);
      EXPECT_EQ(e.names, nullptr);
    }
  }
  EXPECT_GT(failures, 20);
}

}  // namespace
