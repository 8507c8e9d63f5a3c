#include "web/row_store.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

struct Kept {
  RowStore store;
  std::vector<PageRow> rows;
};

bool keep(void* context, const PageRow& row) {
  Kept* k = static_cast<Kept*>(context);
  k->store.add(row);
  k->rows.push_back(row);
  return true;
}

std::string joined(const std::vector<PageRow>& rows, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < rows.size(); i++) {
    if (i > from) out += ',';
    append_row_json(&out, rows[i]);
  }
  return out;
}

TEST(RowStore, GivesBackEachRowAsItsJson) {
  for (const char* file : {"/examples/count4.rpt", "/tests/data/full.rpt"}) {
    SCOPED_TRACE(file);
    Kept k;
    WalkFindings found;
    Failure fail;
    const std::string rpt = std::string(VEK_SOURCE_DIR) + file;
    ASSERT_TRUE(
        walk_rows(rpt.c_str(), "t", RowVisitor{keep, &k}, &found, &fail));
    const size_t n = k.rows.size();
    ASSERT_EQ(k.store.size(), static_cast<long long>(n));
    std::string all;
    k.store.append_json(&all, 0, static_cast<long long>(n));
    EXPECT_EQ(all, joined(k.rows, 0, n));
    // A range inside, and ranges that reach past either end.
    const struct {
      long long from, to;
      size_t want_from, want_to;
    } ranges[] = {{3, 9, 3, 9},
                  {-5, 2, 0, 2},
                  {static_cast<long long>(n) - 2, 1LL << 40, n - 2, n},
                  {5, 5, 5, 5},
                  {7, 3, 7, 7}};
    for (const auto& r : ranges) {
      std::string part;
      k.store.append_json(&part, r.from, r.to);
      EXPECT_EQ(part, joined(k.rows, r.want_from, r.want_to))
          << r.from << " to " << r.to;
    }
  }
}

PageRow row_of(long long number, const std::string& text) {
  PageRow r;
  r.number = number;
  r.region = 'd';
  r.text = text;
  r.vek = {{text, false}};
  r.meant = r.vek;
  return r;
}

TEST(RowStore, KeepsTheLinesAsMeantWhereTheyDifferAndMarks) {
  RowStore store;
  std::vector<PageRow> rows = {row_of(1, "A = B"), row_of(2, "C = D"),
                               row_of(3, "")};
  rows[1].changed = true;
  rows[1].meant = {{"C = E", false}, {";n", true}};
  mark_difference(&rows[1]);
  rows[2].vek.clear();
  rows[2].meant.clear();
  rows[2].region = 'a';
  for (const PageRow& r : rows) store.add(r);
  std::string out;
  store.append_json(&out, 0, 3);
  EXPECT_EQ(out, joined(rows, 0, 3));
  EXPECT_EQ(
      out,
      "[1,\"d\",\"A = B\",[[\"A = B\",0,0]],[[\"A = B\",0,0]],[],null,null,"
      "null,0],[2,\"d\",\"C = D\",[[\"C = D\",0,0]],[[\"C = E\",0,0],"
      "[\";n\",1,0]],[],[0,4,5,0,4,5],null,null,0],[3,\"a\",\"\",[],[],[],"
      "null,\"not converted\",\"not converted\",0]");
}

TEST(RowStore, TellsTheCellsWithoutLinesAsTheRowDoes) {
  // After an early stop vek writes nothing where --fix converts the line;
  // past a stop marker that vek does not see, the other way round.
  RowStore store;
  std::vector<PageRow> rows = {row_of(1, "A = B"), row_of(2, "C = D")};
  rows[0].vek.clear();
  rows[0].changed = true;
  rows[1].meant.clear();
  rows[1].changed = true;
  for (const PageRow& r : rows) store.add(r);
  std::string out;
  store.append_json(&out, 0, 2);
  EXPECT_EQ(out, joined(rows, 0, 2));
  EXPECT_NE(out.find("[],[[\"A = B\",0,0]],[],null,\"not converted\",null,0]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[[\"C = D\",0,0]],[],[],null,null,\"not converted\",0]"),
            std::string::npos)
      << out;
}

TEST(RowStore, PutsLateFindingsAtTheEndOfTheirRow) {
  RowStore store;
  std::vector<PageRow> rows = {row_of(1, "A"), row_of(2, "B")};
  PageFinding early;
  early.line = 2;
  early.kind = "early";
  early.text = "e";
  rows[1].findings = {early};
  for (const PageRow& r : rows) store.add(r);
  PageFinding late = early;
  late.warning = true;
  late.kind = "late";
  for (long long line : {2, 1, 2}) {
    late.line = line;
    EXPECT_EQ(store.add_late(late), line - 1);
  }
  for (long long line : {0, 3}) {
    late.line = line;
    EXPECT_EQ(store.add_late(late), -1) << line;
  }
  std::string e, l1, l2;
  append_finding_json(&e, early);
  late.line = 1;
  append_finding_json(&l1, late);
  late.line = 2;
  append_finding_json(&l2, late);
  // The rows that get a late warning are warned; one whose late finding
  // is a note is not.
  std::string out;
  store.append_json(&out, 0, 2);
  EXPECT_EQ(out, "[1,\"d\",\"A\",[[\"A\",0,0]],[[\"A\",0,0]],[" + l1 +
                     "],null,null,null,1],[2,\"d\",\"B\",[[\"B\",0,0]],[["
                     "\"B\",0,0]],[" +
                     e + "," + l2 + "," + l2 + "],null,null,null,1]");
  RowStore notes;
  notes.add(rows[0]);
  late.warning = false;
  late.line = 1;
  notes.add_late(late);
  out.clear();
  notes.append_json(&out, 0, 1);
  EXPECT_EQ(out.substr(out.size() - 3), ",0]");
}

TEST(RowStore, FindingsOfOneKindKeptAsTheirDifference) {
  // Texts that share a beginning, an end, both, all or nothing with the
  // first of their kind, shorter and longer ones, empty ones, two kinds
  // in one row, over rows that take several blocks; and a report's NUL
  // byte quoted in a finding, where the text of reference holds one where
  // a later text ends.
  const struct {
    const char* kind;
    std::vector<std::string> texts;
    int rounds;
  } cases[] = {
      {"pin-feedback",
       {"the signal 'B20' may be bi-directional",
        "the signal 'B2' may be bi-directional",
        "the signal 'B20000' may be bi-directional",
        "the signal 'B20' may be bi-directional", "", "the signal",
        "bi-directional", "x", "the signal 'B20' may be bi-directional!",
        "!the signal 'B20' may be bi-directional", "the sig", "aaaa"},
       400},
      {"nul-byte",
       {std::string("ab\0cd", 5), "ab", std::string("ab\0", 3), "",
        std::string(1, '\0'), std::string("ab\0cd\0", 6)},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RowStore store;
    std::vector<PageRow> rows;
    long long n = 0;
    for (int round = 0; round < c.rounds; round++) {
      for (const std::string& t : c.texts) {
        PageRow r = row_of(++n, std::string(round % 7 == 1 ? 9000 : 20, 'L'));
        PageFinding f;
        f.line = n - round % 3;  // a finding of an earlier line, too
        f.column = round + 1;
        f.last_column = f.column + round % 4;
        f.warning = round % 2 == 0;
        r.warned = f.warning;
        f.kind = round % 3 == 0 ? c.kind : "range";
        f.text = t;
        f.cause_len = t.size() / 2;
        r.findings = {f};
        f.kind = "range";
        f.text = t + t;
        if (round % 5 == 1) r.findings.push_back(f);
        rows.push_back(r);
        store.add(r);
      }
    }
    std::string all;
    store.append_json(&all, 0, store.size());
    EXPECT_EQ(all, joined(rows, 0, rows.size()));
  }
}

TEST(RowStore, FindingsOfOneKindTakeLittle) {
  // A thousand rows, each with a finding of 150 characters that differs
  // from the others in a number: each takes a few bytes besides its row.
  RowStore store;
  const std::string text(150, 't');
  size_t before = 0;
  for (long long n = 1; n <= 1000; n++) {
    PageRow r = row_of(n, "A");
    PageFinding f;
    f.line = n;
    f.kind = "pin-feedback";
    f.text = text + std::to_string(n) + text;
    r.findings = {f};
    store.add(r);
    if (n == 1) before = store.bytes();
  }
  EXPECT_GT(before, 300u);
  EXPECT_LT(store.bytes(), before + 999 * 60);
}

TEST(RowStore, RowsOfAnySizeAcrossBlocks) {
  // Rows whose parts take one, two and three bytes to count, and rows
  // that fill a block of a megabyte many times over or stand alone in one.
  RowStore store;
  std::vector<PageRow> rows;
  const size_t sizes[] = {0, 127, 128, 16383, 16384, 700000, 3 << 20, 5, 1};
  long long n = 0;
  for (int round = 0; round < 3; round++)
    for (size_t size : sizes)
      rows.push_back(row_of(++n, std::string(size, 'x')));
  for (const PageRow& r : rows) store.add(r);
  for (size_t i = 0; i < rows.size(); i++) {
    std::string one;
    store.append_json(&one, static_cast<long long>(i),
                      static_cast<long long>(i) + 1);
    EXPECT_EQ(one, joined(rows, i, i + 1)) << i;
  }
}

}  // namespace
