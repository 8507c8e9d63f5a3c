/*
 * Compares the text and columns that a finding ends up with against exact expected values. The
 * first test puts one Finding through quoting, shortening, cutting and counting, with start()
 * before each case, so the later cases also rely on start() clearing what the one before left. The
 * second moves the part about, marks a cause between two appends and then starts the same finding
 * again.
 */
#include "check/findings.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(Findings, QuotesControlBytesOnlyAndMarksWhatIsCut) {
  Finding f;
  start(&f, Severity::note, 1, "x");
  // The literal is split after \x9b because the 2 that follows would otherwise be read as a
  // further hex digit. Its 16 bytes just meet max_shown, so nothing is left out although the
  // escaped form is longer.
  append_quoted(&f,
                "a\x1b[2J\\b\tc\x7f\x9b"
                "2J\x9f\xa0~",
                16);
  EXPECT_STREQ(f.text, "'a\\x1b[2J\\b\\x09c\\x7f\\x9b2J\\x9f\xa0~'");
  start(&f, Severity::note, 1, "x");
  append_quoted(&f, "\x1f \x80\x7e", 4);  // the edges of the two ranges
  EXPECT_STREQ(f.text, "'\\x1f \\x80~'");

  start(&f, Severity::note, 1, "x");
  append_quoted(&f, std::string(200, 'q').c_str(), 200);
  EXPECT_EQ(std::string(f.text),
            "'" + std::string(80, 'q') + "..." + std::string(40, 'q') + "'");
  start(&f, Severity::note, 1, "x");
  append_quoted(&f, std::string(120, 'q').c_str(), 120);  // shown whole
  EXPECT_EQ(std::string(f.text), "'" + std::string(120, 'q') + "'");
  start(&f, Severity::note, 1, "x");
  // One byte over the default limit of 120: the tail is 120 / 3 = 40 and the head 80, so the dots
  // stand for a single byte.
  append_quoted(&f, std::string(121, 'q').c_str(), 121);
  EXPECT_EQ(std::string(f.text),
            "'" + std::string(80, 'q') + "..." + std::string(40, 'q') + "'");

  start(&f, Severity::note, 1, "x");
  const std::string long_text(3 * kFindingText, 'x');
  append(&f, "%s", long_text.c_str());
  // This piece must vanish: the text is already cut, and the mark has to stay last.
  append(&f, "more");
  EXPECT_TRUE(f.cut);
  // The text fills its room and ends with the mark, which its length counts.
  EXPECT_EQ(f.len + 1, kFindingText);
  EXPECT_EQ(strlen(f.text), f.len);
  EXPECT_EQ(std::string(f.text, f.len),
            std::string(kFindingText - sizeof kCutMark, 'x') + " [...]");

  // A text that fills the room exactly is whole, without the mark.
  start(&f, Severity::note, 1, "x");
  const std::string full(kFindingText - sizeof kCutMark, 'y');
  append(&f, "%s", full.c_str());
  EXPECT_FALSE(f.cut);
  EXPECT_EQ(std::string(f.text), full);

  start(&f, Severity::note, 1, "x");
  append_count(&f, 1, "character");
  append(&f, ", ");
  append_count(&f, 2, "character");
  EXPECT_STREQ(f.text, "1 character, 2 characters");
}

TEST(Findings, APartIsItsFirstAndLastColumnAndTheCauseEndsWhereAsked) {
  Finding f;
  start(&f, Severity::warning, 9, "x");
  EXPECT_EQ(f.column, 9);
  EXPECT_EQ(f.last_column, 9);
  EXPECT_EQ(f.cause_len, 0u);
  const struct {
    size_t at, len;
    long long first, last;
  } kParts[] = {{4, 3, 5, 7}, {0, 1, 1, 1}, {0, 0, 1, 1}, {78, 0, 79, 79}};
  // The parts of length 0 must still give one column: {78, 0} is column 79 alone.
  for (const auto& p : kParts) {
    set_part(&f, p.at, p.len);
    EXPECT_EQ(f.column, p.first) << p.at << " " << p.len;
    EXPECT_EQ(f.last_column, p.last) << p.at << " " << p.len;
  }
  append(&f, "why");
  end_cause(&f);
  append(&f, ": more");
  EXPECT_EQ(f.cause_len, 3u);
  start(&f, Severity::note, 1, "x");
  EXPECT_EQ(f.cause_len, 0u);
  EXPECT_EQ(f.len, 0u);
}

}  // namespace
