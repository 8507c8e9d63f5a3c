#include "check/diff.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"
#include "tests/run.h"
#include "tests/written.h"

namespace {

// One step of an edit script: a line of both texts, of the old only or of
// the new only, with its line end.
struct Step {
  int side;  // 0 both, -1 old, +1 new
  std::string text;
  std::string eol = "\r\n";
};

struct Result {
  std::string diff, old_text, new_text;
};

Result run(const std::vector<Step>& steps, size_t memory_bound = 1 << 20,
           const char* old_name = "t.pld", const char* new_name = "t.pld") {
  Result r;
  r.diff = written_by([&](Writer* w) {
    Diff d(w, old_name, new_name);
    d.body.memory_bound = memory_bound;
    for (const Step& s : steps) {
      if (s.side == 0)
        diff_same(&d, s.text.data(), s.text.size(), s.eol.c_str());
      if (s.side < 0) diff_old(&d, s.text.data(), s.text.size(), s.eol.c_str());
      if (s.side > 0) diff_new(&d, s.text.data(), s.text.size(), s.eol.c_str());
      if (s.side <= 0) r.old_text += s.text + s.eol;
      if (s.side >= 0) r.new_text += s.text + s.eol;
    }
    EXPECT_TRUE(diff_end(&d));
  });
  return r;
}

std::vector<Step> same(int n, const char* what = "c") {
  std::vector<Step> s;
  for (int i = 0; i < n; i++) s.push_back({0, what + std::to_string(i + 1)});
  return s;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each name ends in a tab, as diff -u ends it before the time, and one that
// patch or git apply would not read back whole is quoted with C's escapes,
// as diff -u quotes it.
TEST(Diff, NamesThatPatchAndGitApplyReadBackWhole) {
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"t.pld", "t.pld\t"},
      {"!~.pld", "!~.pld\t"},  // the printable ends of ASCII
      {"~ !.pld", "\"~ !.pld\"\t"},
      {"my design.pld", "\"my design.pld\"\t"},
      {" a  b .pld", "\" a  b .pld\"\t"},
      {"a\tb.pld", "\"a\\tb.pld\"\t"},
      {"a\nb.pld", "\"a\\nb.pld\"\t"},
      {"q\"b\\c.pld", "\"q\\\"b\\\\c.pld\"\t"},
      {"\x01\x1f\x7f.pld", "\"\\001\\037\\177.pld\"\t"},
      {"\xc3\xbc.pld", "\"\\303\\274.pld\"\t"},
      {"\x7f.pld", "\"\\177.pld\"\t"},
  };
  const std::vector<Step> change = {{-1, "a"}, {1, "b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(change, 1 << 20, c.name, "n.pld").diff,
              std::string("--- ") + c.line +
                  "\n+++ n.pld\t\n@@ -1 +1 @@\n-a\r\n+b\r\n");
    EXPECT_EQ(run(change, 1 << 20, "o.pld", c.name).diff,
              std::string("--- o.pld\t\n+++ ") + c.line +
                  "\n@@ -1 +1 @@\n-a\r\n+b\r\n");
  }
}

// The hunks of diff -u: three lines of context, hunks that six or fewer
// lines of both keep apart merged into one, counts of 1 left out and a
// hunk of no old line named by the line before it.
TEST(Diff, HunksAsDiffUWritesThem) {
  EXPECT_EQ(run(same(5)).diff, "");
  EXPECT_EQ(
      run(same(4) + std::vector<Step>{{-1, "a"}, {1, "b"}} + same(4)).diff,
      "--- t.pld\t\n+++ t.pld\t\n@@ -2,7 +2,7 @@\n c2\r\n c3\r\n c4\r\n"
      "-a\r\n+b\r\n c1\r\n c2\r\n c3\r\n");
  // Six lines between two changes: one hunk; seven: two.
  const std::vector<Step> change = {{-1, "a"}, {1, "b"}};
  EXPECT_EQ(
      run(change + same(6) + change).diff,
      "--- t.pld\t\n+++ t.pld\t\n@@ -1,8 +1,8 @@\n-a\r\n+b\r\n c1\r\n c2\r\n"
      " c3\r\n c4\r\n c5\r\n c6\r\n-a\r\n+b\r\n");
  EXPECT_EQ(
      run(change + same(7) + change).diff,
      "--- t.pld\t\n+++ t.pld\t\n@@ -1,4 +1,4 @@\n-a\r\n+b\r\n c1\r\n c2\r\n"
      " c3\r\n@@ -6,4 +6,4 @@\n c5\r\n c6\r\n c7\r\n-a\r\n+b\r\n");
  EXPECT_EQ(run(same(1) + std::vector<Step>{{1, "n"}}).diff,
            "--- t.pld\t\n+++ t.pld\t\n@@ -1 +1,2 @@\n c1\r\n+n\r\n");
  EXPECT_EQ(run({{1, "n"}}).diff,
            "--- t.pld\t\n+++ t.pld\t\n@@ -0,0 +1 @@\n+n\r\n");
  EXPECT_EQ(run({{-1, "o"}}).diff,
            "--- t.pld\t\n+++ t.pld\t\n@@ -1 +0,0 @@\n-o\r\n");
  // A last line without a line end says so.
  EXPECT_EQ(
      run({{-1, "o", ""}, {1, "o", "\n"}}).diff,
      "--- t.pld\t\n+++ t.pld\t\n@@ -1 +1 @@\n-o\n\\ No newline at end of "
      "file\n+o\n");
  // A hunk that outgrows memory goes on in the spool's file.
  std::vector<Step> big;
  for (int i = 0; i < 300; i++) big.push_back({1, std::string(50, 'x')});
  EXPECT_EQ(run(big, 1000).diff, run(big).diff);
}

// Whether a line has its line end is told by the line end alone: here
// the empty line end of the old line is the end of a text whose last byte
// is a line feed, as the latest lines' texts are kept.
TEST(Diff, ALineWithoutItsEndSaysSoWhateverStandsBeforeIt) {
  const std::string diff = written_by([](Writer* w) {
    Diff d(w, "t.pld", "t.pld");
    const char text[] = "x\n";
    diff_old(&d, text, 1, text + 2);
    diff_new(&d, text, 1, text + 1);
    EXPECT_TRUE(diff_end(&d));
  });
  EXPECT_EQ(
      diff,
      "--- t.pld\t\n+++ t.pld\t\n@@ -1 +1 @@\n-x\n\\ No newline at end of "
      "file\n+x\n");
}

// A diff into the file out of a folder of its own, whose hunk of twenty
// lines has gone on to the spool's file.
struct SpooledDiff {
  SpooledDiff() {
    d.body.memory_bound = 10;
    for (int i = 0; i < 20; i++) diff_new(&d, "a line", 6, "\r\n");
  }
  ~SpooledDiff() { close(fd); }

  // Puts the file name of the folder, opened with flags, in the place of
  // the spool's file; false when it cannot.
  bool swap_spool_file(const char* name, int flags) {
    const int other = open(dir.path(name).c_str(), flags, 0644);
    const bool swapped =
        other >= 0 && dup2(other, d.body.file.fd) == d.body.file.fd;
    if (other >= 0) close(other);
    return swapped;
  }

  TempDir dir;
  int fd = open(dir.path("out").c_str(), O_WRONLY | O_CREAT, 0644);
  Writer w{fd};
  Diff d{&w, "t.pld", "t.pld"};
};

// A hunk whose spooled lines cannot be read back fails the diff, with the
// reason of the first failure.
TEST(Diff, AHunkThatCannotBeReadBackFailsTheDiff) {
  SpooledDiff s;
  ASSERT_GE(s.fd, 0);
  ASSERT_GE(s.d.body.file.fd, 0);
  ASSERT_TRUE(flush(&s.d.body.file));
  // The spool's file can be written but no longer read.
  ASSERT_TRUE(s.swap_spool_file("w", O_WRONLY | O_CREAT));
  EXPECT_FALSE(diff_end(&s.d));
  EXPECT_EQ(s.d.err, EBADF);
}

// The reason given is the first failure's: a spool write that fails is
// kept as the reason even when memory runs out later in the same hunk.
TEST(Diff, TheFirstFailureIsTheReasonGiven) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  SpooledDiff s;
  ASSERT_GE(s.fd, 0);
  ASSERT_GE(s.d.body.file.fd, 0);
  // The spool's file can be read but no longer written.
  ASSERT_TRUE(s.swap_spool_file("out", O_RDONLY));
  const std::string wide(2 * kWriterSize, 'x');
  diff_new(&s.d, wide.data(), wide.size(), "\r\n");
  // Three lines of context go into the hunk, and the fourth is kept among
  // the latest lines, in memory that is not there.
  for (int i = 0; i < 3; i++) diff_same(&s.d, "c", 1, "\r\n");
  fail_one_allocation(0);
  diff_same(&s.d, "c", 1, "\r\n");
  allow_allocations();
  EXPECT_FALSE(diff_end(&s.d));
  EXPECT_EQ(s.d.err, EBADF);
#endif
}

// Edit scripts drawn at random, of lines with CR, NUL bytes, spaces and no
// line end at the end: patch -p0 and git apply make the new text of the
// old, byte for byte.
TEST(Diff, PatchAndGitApplyMakeTheNewTextOfTheOld) {
  std::vector<std::string> tools;
  if (has_command("patch")) tools.push_back("patch -s -p0");
  if (has_command("git")) tools.push_back("git apply");
  if (tools.empty()) GTEST_SKIP() << "neither patch nor git is installed";
  std::mt19937 rng(23);
  const std::string pieces[] = {
      "A", " ", "\r", std::string(1, '\0'), "x y", "  ", "-", "+", "@@", "\\"};
  for (int round = 0; round < 40; round++) {
    std::vector<Step> steps;
    const int n = 1 + rng() % 30;
    for (int i = 0; i < n; i++) {
      Step s;
      s.side = static_cast<int>(rng() % 3) - 1;
      if (rng() % 3 == 0) s.side = 0;
      for (int k = rng() % 4; k > 0; k--) s.text += pieces[rng() % 10];
      s.eol = rng() % 4 == 0 ? "\n" : "\r\n";
      steps.push_back(s);
    }
    // Sometimes a text ends without a line end.
    if (rng() % 3 == 0) {
      steps.back().eol = "";
      steps.back().text += "z";  // a line, not nothing
    }
    Result r = run(steps);
    if (r.old_text.empty()) continue;  // a patch that makes a file
    if (r.old_text == r.new_text) {
      EXPECT_EQ(r.diff, "");
      continue;
    }
    for (const std::string& tool : tools) {
      SCOPED_TRACE(tool + " round " + std::to_string(round));
      TempDir dir;
      write_file(dir.path("t.pld"), r.old_text);
      write_file(dir.path("d.diff"), r.diff);
      const std::string cmd =
          "cd '" + dir.path() + "' && " + tool + " < d.diff >/dev/null 2>&1";
      EXPECT_EQ(system(cmd.c_str()), 0) << show_bytes(r.diff);
      EXPECT_EQ(show_bytes(read_file(dir.path("t.pld"))),
                show_bytes(r.new_text))
          << show_bytes(r.diff);
    }
  }
}

}  // namespace
