#include "check/line_record.h"

#include <string>
#include <vector>

#include "check/kinds.h"
#include "gtest/gtest.h"

namespace {

using namespace kinds;

// The records that a maker hands on, as "NUMBER ZONE TEXT vek|fixed
// [changed]", the lines of each side joined by '/'.
void put_record(void* context, const LineRecord& r) {
  auto* out = static_cast<std::vector<std::string>*>(context);
  std::string s = std::to_string(r.number) + " " +
                  std::to_string(static_cast<int>(r.zone)) + " " +
                  std::string(r.text, r.len) + " ";
  for (size_t i = 0; i < r.vek.count; i++)
    s += std::string(r.vek.line[i].text, r.vek.line[i].len) + "/";
  s += "|";
  for (size_t i = 0; i < r.fixed.count; i++)
    s += std::string(r.fixed.line[i].text, r.fixed.line[i].len) + "/";
  out->push_back(s + (r.changed ? " changed" : ""));
}

Finding finding(Severity severity, const char* kind, long long column = 1) {
  Finding f;
  start(&f, severity, column, kind);
  return f;
}

// A design line of a readable range (column 7) and an unreadable one
// (column 14), made into a record as the walk makes it.
struct DesignLine {
  explicit DesignLine(const std::string& text) : line(text) {
    m = read_meaning(line.data(), line.size());
    EXPECT_TRUE(meant_line(line.data(), line.size(), m, ChipLine("t"), &meant));
    EXPECT_TRUE(find_ranges(line.data(), m, &ranges));
    maker.vek = &vek.lines;
    maker.ranges = &ranges;
    maker.sink = &sink;
    start_line(&maker);
    EXPECT_TRUE(record_design_line(&maker, line.data(), line.size(), m,
                                   meant.data, meant.len, false, vek, &ranges));
  }

  std::string line;
  Meaning m;
  Text meant;
  LineRanges ranges;
  VekLines vek;  // vek wrote nothing for it
  std::vector<std::string> handed;
  const RecordSink sink{put_record, &handed};
  RecordMaker maker;
};

// Which findings the fixed file fixes: each kind's own rule, then a warning
// of a changed line, not a Ctrl-Z's nor a note; nothing without records.
TEST(FixedByFile, MarksEachKindByWhatTheFixedFileWrites) {
  DesignLine d("PIN 5 A[1:0] B[x:0] COMB");
  RecordMaker* f = &d.maker;
  ASSERT_TRUE(f->changed);
  EXPECT_TRUE(fixed_by_file(f, finding(Severity::warning, kNotAsMeant)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kCtrlZ)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::note, kOptions)));
  EXPECT_TRUE(fixed_by_file(f, finding(Severity::note, kRange, 7)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::note, kRange, 14)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::note, kRange, 8)));
  f->ranges = nullptr;  // a maker that is given no ranges marks no note
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::note, kRange, 7)));
  // A missing chip line is fixed only where the chip statement stands in
  // the fixed file, whatever this line is.
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kNoChip)));
  f->chip_lost = true;
  EXPECT_TRUE(fixed_by_file(f, finding(Severity::warning, kNoChip)));
  // An early stop in the header is fixed though the line is not changed;
  // elsewhere it goes by the line.
  f->changed = false;
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kNotAsMeant)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kEarlyStop)));
  f->zone = Zone::header;
  EXPECT_TRUE(fixed_by_file(f, finding(Severity::warning, kEarlyStop)));
  f->sink = nullptr;
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kEarlyStop)));
  EXPECT_FALSE(fixed_by_file(f, finding(Severity::warning, kNoChip)));
}

// A record holds the line's number, zone, bytes and both sides; it is
// changed only where the sides differ; the file's end has one empty line
// on each side; without a sink nothing is handed, and a store without
// memory hands nothing and fails.
TEST(HandRecord, HandsTheLineAsTheFixedFileWritesIt) {
  DesignLine d("Q0.D = A");
  RecordMaker* f = &d.maker;
  EXPECT_TRUE(hand_record(f, 9, "Q0.D = A", 8));
  add_line(f->vek, "X", 1);
  fix_outside_line(f, Zone::after_end);
  EXPECT_TRUE(f->changed);
  add_line(&f->fixed, "X", 1);
  EXPECT_TRUE(hand_record(f, 10, "x", 1));
  EXPECT_TRUE(hand_file_end(f, 11));
  EXPECT_EQ(d.handed, (std::vector<std::string>{
                          "9 1 Q0.D = A |Q0   = A/ changed",
                          "10 2 x X/|X/",
                          "11 3  /|/",
                      }));
  f->vek->ok = false;
  EXPECT_FALSE(hand_record(f, 12, "", 0));
  EXPECT_EQ(d.handed.size(), 3u);
  f->sink = nullptr;
  EXPECT_TRUE(hand_record(f, 12, "", 0));
  EXPECT_TRUE(hand_file_end(f, 13));
  EXPECT_EQ(d.handed.size(), 3u);
}

}  // namespace
