// The recorder: which finding owns which change of vek's NAME.pld, the
// lines counted as the file holds them, and a lack of memory on the way.
#include "check/finding_record.h"

#include <string.h>

#include <string>

#include "check/kinds.h"
#include "gtest/gtest.h"
#include "tests/alloc_count.h"

namespace {

// What the sink keeps of each record, in fixed room, so that it allocates
// nothing of its own.
struct Seen {
  const char* kind;
  long long line;
  size_t changes;
  long long change_line, change_lines;
  char text[64];
  size_t vek;
  char cause[64];
  size_t cause_len;
};
Seen seen[16];
int seen_count = 0;

void keep(void*, const FindingRecord& r) {
  Seen& s = seen[seen_count++];
  s.kind = r.finding->kind;
  s.line = r.line;
  s.changes = r.changes;
  s.change_line = r.changes > 0 ? r.change[0].line : 0;
  s.change_lines = r.changes > 0 ? r.change[0].lines : 0;
  const size_t n = r.changes > 0 ? r.change[0].len : 0;
  memcpy(s.text, r.changes > 0 ? r.change_text + r.change[0].at : "", n);
  s.text[n] = '\0';
  s.vek = r.vek.count;
  memcpy(s.cause, r.cause, r.cause_len);
  s.cause_len = r.cause_len;
}

// vek's lines and fixed ones that the walks below share.
const PldLine kA{"a", 1, false}, kBigA{"A", 1, false}, kEmpty{"", 0, false};

// A recorder begun afresh, whose records keep() puts in seen[] from the
// first on, fed through its sinks as the walk feeds it.
struct Recording {
  Recording() {
    seen_count = 0;
    begin_recorder(&recorder, FindingRecordSink{keep, nullptr},
                   RecordSink{nullptr, nullptr});
    findings = recorder_findings(&recorder);
    records = recorder_records(&recorder);
  }

  // A finding of the line, whose cause is "why" (or none) and whose
  // sentence goes on.
  void tell(long long line, Severity severity, const char* kind, bool fixed,
            bool cause = true) {
    Finding f;
    start(&f, severity, 1, kind);
    append(&f, "why");
    if (cause) end_cause(&f);
    append(&f, ": more");
    f.fixed = fixed;
    findings.put(findings.context, line, f);
  }

  // The record of report line number, with vek's lines and the fixed ones.
  void record(long long number, Zone zone, const PldLine* vek, size_t nvek,
              const PldLine* fixed, size_t nfixed, bool changed) {
    LineRecord r;
    r.number = number;
    r.zone = zone;
    r.vek = PldLines{vek, nvek};
    r.fixed = PldLines{fixed, nfixed};
    r.changed = changed;
    records.put(records.context, r);
  }

  bool end() { return end_recorder(&recorder); }

  Recorder recorder;
  FindingSink findings;
  RecordSink records;
};

// A walk of five lines: a fixed warning, a note on an unchanged line, a
// line of vek's that holds a line feed, an early stop and a line that it
// loses, whose range note owns nothing. Returns end_recorder()'s result.
bool walk() {
  static const PldLine b{"b", 1, false}, xy{"x\ny", 3, false},
      z{"p\nq", 3, false}, l4{"L4", 2, false}, l5{"L5", 2, false};
  Recording r;
  r.tell(1, Severity::warning, kinds::kInName, true);
  r.tell(1, Severity::warning, kinds::kCtrlZ, false);
  r.record(1, Zone::design, &kA, 1, &kBigA, 1, true);
  r.tell(2, Severity::note, kinds::kLatched, false);
  r.record(2, Zone::design, &b, 1, &b, 1, false);
  r.tell(3, Severity::warning, kinds::kNotAsMeant, true, false);
  r.record(3, Zone::design, &xy, 1, &z, 1, true);
  r.tell(4, Severity::warning, kinds::kEarlyStop, true);
  r.record(4, Zone::design, nullptr, 0, &l4, 1, true);
  r.tell(5, Severity::note, kinds::kRange, true);
  r.record(5, Zone::design, nullptr, 0, &l5, 1, true);
  r.tell(5, Severity::note, kinds::kNoStop, false);
  r.record(6, Zone::file_end, &kEmpty, 1, &kEmpty, 1, false);
  return r.end();
}

TEST(Recorder, EachChangeBelongsToOneFindingAndAStopOwnsWhatItLoses) {
  ASSERT_TRUE(walk());
  ASSERT_EQ(seen_count, 7);
  const struct {
    const char* kind;
    long long line;
    size_t changes;
    long long change_line, change_lines;
    const char* text;
    size_t vek;
    const char* cause;
  } kWant[] = {
      {kinds::kInName, 1, 1, 1, 1, "A\r\n", 1, "why"},
      {kinds::kCtrlZ, 1, 0, 0, 0, "", 1, "why"},
      {kinds::kLatched, 2, 0, 0, 0, "", 1, "why"},
      // vek's line of a line feed is two lines of the file: the line from
      // 3 to 4, and the fixed one holds one too.
      {kinds::kNotAsMeant, 3, 1, 3, 2, "p\r\nq\r\n", 1,
       "no one text or column of the line explains the difference"},
      {kinds::kRange, 5, 0, 0, 0, "", 0, "why"},
      // The file's end has no lines of its own for the finding.
      {kinds::kNoStop, 5, 0, 0, 0, "", 0, "why"},
      // The early stop, last: the lost lines inserted where vek's end.
      {kinds::kEarlyStop, 4, 1, 5, 0, "L4\r\nL5\r\n", 0, "why"},
  };
  for (int i = 0; i < seen_count; i++) {
    const Seen& s = seen[i];
    const auto& w = kWant[i];
    EXPECT_STREQ(s.kind, w.kind) << i;
    EXPECT_EQ(s.line, w.line) << i;
    EXPECT_EQ(s.changes, w.changes) << i;
    EXPECT_EQ(s.change_line, w.change_line) << i;
    EXPECT_EQ(s.change_lines, w.change_lines) << i;
    EXPECT_STREQ(s.text, w.text) << i;
    EXPECT_EQ(s.vek, w.vek) << i;
    EXPECT_EQ(std::string(s.cause, s.cause_len), w.cause) << i;
  }
}

// A change that no finding of its line fixes belongs to the first finding
// that is no Ctrl-Z, wherever the Ctrl-Z stands.
TEST(Recorder, AChangeThatNoFindingFixesGoesToTheFirstThatIsNoCtrlZ) {
  Recording r;
  r.tell(1, Severity::warning, kinds::kCtrlZ, false);
  r.tell(1, Severity::note, kinds::kLatched, false);
  r.record(1, Zone::design, &kA, 1, &kBigA, 1, true);
  r.record(2, Zone::file_end, &kEmpty, 1, &kEmpty, 1, false);
  ASSERT_TRUE(r.end());
  ASSERT_EQ(seen_count, 2);
  EXPECT_STREQ(seen[0].kind, kinds::kCtrlZ);
  EXPECT_EQ(seen[0].changes, 0u);
  EXPECT_STREQ(seen[1].kind, kinds::kLatched);
  EXPECT_EQ(seen[1].changes, 1u);
  EXPECT_STREQ(seen[1].text, "A\r\n");
}

// A finding still held when the walk ends without its line's record (a
// walk cut short) gets no fix: the changes of the line before are not its.
TEST(Recorder, AFindingLeftAtTheEndHasNoFix) {
  Recording r;
  r.tell(1, Severity::warning, kinds::kInName, true);
  r.record(1, Zone::design, &kA, 1, &kBigA, 1, true);
  r.tell(2, Severity::warning, kinds::kInName, true);
  ASSERT_TRUE(r.end());
  ASSERT_EQ(seen_count, 2);
  EXPECT_EQ(seen[0].changes, 1u);
  EXPECT_EQ(seen[1].line, 2);
  EXPECT_EQ(seen[1].changes, 0u);
}

TEST(Recorder, ALackOfMemoryAnywhereIsTold) {
  if (!VEK_COUNTS_ALLOCATIONS) GTEST_SKIP() << "no count of allocations";
  const long before = allocations();
  ASSERT_TRUE(walk());
  const long made = allocations() - before;
  ASSERT_GT(made, 0);
  for (long k = 0; k < made; k++) {
    fail_one_allocation(k);
    const bool ok = walk();
    allow_allocations();
    EXPECT_FALSE(ok) << "allocation " << k;
  }
}

}  // namespace
