/*
 * Writes reports into a temporary directory, runs extract_design on them and compares the
 * intermediate file byte for byte with the expected text. The report builders number their lines,
 * so a lost, doubled or misplaced line shows in the comparison. Failed opens and writes are
 * provoked with real paths, and the Failure is checked for the operation and file it names. The
 * last test calls next_read directly, because the position that a walk keeps does not show in the
 * copied output.
 */
#include "extract/extract.h"

#include <errno.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

// The numbered lines "line from" ... "line to", each with CR LF.
std::string numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; i++) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// The report with line number `at` replaced by text.
std::string with_line(int n, int at, const std::string& text) {
  std::string s;
  // An `at` outside 1 to n replaces nothing, and the report is then the same as numbered(1, n).
  for (int i = 1; i <= n; i++)
    s += (i == at ? text : "line " + std::to_string(i)) + "\r\n";
  return s;
}

struct Case {
  const char* what;
  std::string report;
  Extracted result;
  std::string vek;
};

TEST(Extract, CopiesFromTheEighthReadToTheFirstStopMarker) {
  const std::string x79(79, 'x');
  // The limits come from two counts: seven header reads and 79 characters to a read. In the split
  // marker case 74 m's leave room for five more characters, so one read ends in SIMUL and the next
  // holds ATION, and neither contains the whole marker. Expected lines end in CR LF even where the
  // report has a bare line feed or no line end, since emit_line adds its own.
  const Case cases[] = {
      {"empty report", "", Extracted::copied, ""},
      {"seven lines", numbered(1, 7), Extracted::copied, ""},
      {"eight lines", numbered(1, 8), Extracted::copied, "line 8\r\n"},
      {"no final line end", "1\n2\n3\n4\n5\n6\n7\nlast", Extracted::copied,
       "last\r\n"},
      {"1500 lines, no line lost, no padding", numbered(1, 1500),
       Extracted::copied, numbered(8, 1500)},
      {"optimizer banner in the header is no marker",
       with_line(50, 3, "INTEL Logic Optimizing Compiler"), Extracted::copied,
       numbered(8, 50)},
      {"optimizer banner later stops",
       with_line(50, 40, "  INTEL Logic Optimizing Compiler"),
       Extracted::copied, numbered(8, 39)},
      {"optimizer banner on read 1008 stops",
       with_line(1100, 1008, "INTEL Logic Optimizing"), Extracted::copied,
       numbered(8, 1007)},
      {"SIMULATION in the header stops", with_line(50, 5, "SIMULATION"),
       Extracted::copied, ""},
      {"SIMULATION on read 8 stops", with_line(50, 8, "SIMULATION"),
       Extracted::copied, ""},
      {"SIMULATIONS stops", with_line(20, 12, "SIMULATIONS"), Extracted::copied,
       numbered(8, 11)},
      {"Simulation does not stop", with_line(9, 9, "Simulation"),
       Extracted::copied, "line 8\r\nSimulation\r\n"},
      {"texts less their last letter are no marker",
       with_line(12, 9, "SIMULATIO INTEL Logic Optimizin RAM_DEFAULT"),
       Extracted::copied,
       with_line(12, 9, "SIMULATIO INTEL Logic Optimizin RAM_DEFAULT")
           .substr(numbered(1, 7).size())},
      {"RAM text on line 2", with_line(20, 2, "RAM_DEFAULTS"), Extracted::ram,
       ""},
      {"RAM text keeps the lines before it",
       with_line(20, 10, "x RAM_DEFAULTS"), Extracted::ram, numbered(8, 9)},
      {"RAM text with a marker", with_line(20, 10, "SIMULATION RAM_DEFAULTS"),
       Extracted::ram, numbered(8, 9)},
      {"RAM text after the marker is never read",
       with_line(20, 10, "SIMULATION") + "RAM_DEFAULTS\r\n", Extracted::copied,
       numbered(8, 9)},
      {"100 characters make two lines",
       numbered(1, 7) + std::string(100, 'y') + "\n", Extracted::copied,
       std::string(79, 'y') + "\r\n" + std::string(21, 'y') + "\r\n"},
      {"79 characters give an empty line for the line feed",
       numbered(1, 7) + x79 + "\n", Extracted::copied, x79 + "\r\n\r\n"},
      {"marker split across reads is not found",
       numbered(1, 7) + std::string(74, 'm') + "SIMULATION\n",
       Extracted::copied, std::string(74, 'm') + "SIMUL\r\nATION\r\n"},
      {"NUL cuts the line", numbered(1, 7) + std::string("ab\0cd\n", 6),
       Extracted::copied, "ab\r\n"},
      {"empty report lines are copied", numbered(1, 7) + "\n\nz\n",
       Extracted::copied, "\r\n\r\nz\r\n"},
  };
  TempDir dir;
  // All cases share these two paths. That works because open_pair empties the output before
  // anything is copied, so a case that expects "" does not see the bytes of the case before it.
  const std::string rpt = dir.path("d.rpt"), vek = dir.path("d.vek");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(rpt, c.report);
    Failure fail;
    // Fresh for each case: RunInputs has room for two inputs, and a third one added would make
    // open_pair refuse the output with ENOMEM.
    RunInputs inputs;
    EXPECT_EQ(c.result,
              extract_design(rpt.c_str(), vek.c_str(), &inputs, &fail));
    std::string got = read_file(vek);
    // Long results, such as that of the 1500 line report, are compared as a whole and only their
    // sizes are printed on a mismatch.
    if (got.size() < 2000 && c.vek.size() < 2000) {
      EXPECT_EQ(show_bytes(c.vek), show_bytes(got));
    } else {
      EXPECT_TRUE(c.vek == got)
          << got.size() << " bytes against " << c.vek.size();
    }
  }
}

TEST(Extract, OpenFailuresNameTheFile) {
  TempDir dir;
  const std::string rpt = dir.path("d.rpt"), vek = dir.path("d.vek");
  Failure fail;
  RunInputs inputs;
  // The report does not exist yet, so open_pair returns before it touches the output, and no
  // intermediate file may appear.
  EXPECT_EQ(Extracted::failed,
            extract_design(rpt.c_str(), vek.c_str(), &inputs, &fail));
  EXPECT_EQ(Op::open_input, fail.op);
  EXPECT_EQ(rpt, fail.file);
  EXPECT_FALSE(file_exists(vek));

  write_file(rpt, numbered(1, 10));
  // Creating a file does not create its directory, so this open fails. The path is kept in a
  // variable because Failure stores only the pointer, which is read again below.
  const std::string novek = dir.path("none/d.vek");
  EXPECT_EQ(Extracted::failed,
            extract_design(rpt.c_str(), novek.c_str(), &inputs, &fail));
  EXPECT_EQ(Op::open_output, fail.op);
  EXPECT_EQ(novek, fail.file);
}

TEST(Extract, WriteFailureIsReported) {
  TempDir dir;
  const std::string rpt = dir.path("d.rpt");
  // Ten lines, because a report of seven or fewer would end without a single write and the pass
  // would succeed.
  write_file(rpt, numbered(1, 10));
  Failure fail;
  RunInputs inputs;
  // On Linux /dev/full opens normally but refuses each write with ENOSPC. It is no regular file,
  // so it is not cut, and the first failure comes from emit_line on read 8. Closing the pair
  // afterwards keeps that failure.
  EXPECT_EQ(Extracted::failed,
            extract_design(rpt.c_str(), "/dev/full", &inputs, &fail));
  EXPECT_EQ(Op::write, fail.op);
  EXPECT_STREQ("/dev/full", fail.file);
  EXPECT_EQ(ENOSPC, fail.err);
}

}  // namespace

namespace {

// What the walk tells of each read: its report line, what it stored and
// where a Ctrl-Z ended the data.
TEST(ReportWalk, TellsTheLineAndWhatEachReadStored) {
  struct Want {
    Read what;
    long long line, offset;
    size_t stored, len;
    bool ctrl_z;
  };
  const std::string x79(79, 'x');
  TempDir dir;
  // The length 4 keeps the NUL and what follows it in the string. The Ctrl-Z stands in a literal
  // of its own, since the d behind it would otherwise be taken as part of the hex escape.
  write_file(dir.path("r"), "1\n2\n3\n4\n5\n6\n7\n" + x79 + "\n" +
                                std::string(78, 'w') + "\n" +
                                std::string(100, 'y') + "\r\n" +
                                std::string("a\0b\n", 4) + "c\x1A" + "d\n");
  const Want wants[] = {
      {Read::header, 1, 0, 1, 1, false},
      {Read::header, 2, 0, 1, 1, false},
      {Read::header, 3, 0, 1, 1, false},
      {Read::header, 4, 0, 1, 1, false},
      {Read::header, 5, 0, 1, 1, false},
      {Read::header, 6, 0, 1, 1, false},
      {Read::header, 7, 0, 1, 1, false},
      {Read::design, 8, 0, 79, 79, false},
      // the line feed after 79 characters
      {Read::design, 8, 79, 0, 0, false},
      {Read::design, 9, 0, 78, 78, false},  // 78 characters and the line end
      {Read::design, 10, 0, 79, 79, false},
      {Read::design, 10, 79, 21, 21, false},
      {Read::design, 11, 0, 3, 1, false},  // a NUL ends the text
      {Read::design, 12, 0, 1, 1, true},   // the Ctrl-Z ends the data
      {Read::end, 12, 0, 0, 0, false},
      {Read::end, 12, 0, 0, 0, false},
  };
  LineFile f;
  open_input(&f, dir.path("r").c_str());
  ReportWalk walk;
  char ibuf[kLineMax];
  for (size_t i = 0; i < sizeof wants / sizeof wants[0]; i++) {
    SCOPED_TRACE(i);
    size_t len;
    // This call must come first, as it updates the walk and sets len, which is 0 at the end of the
    // data.
    EXPECT_EQ(next_read(&f, &walk, ibuf, &len), wants[i].what);
    EXPECT_EQ(walk.line, wants[i].line);
    EXPECT_EQ(walk.offset, wants[i].offset);
    EXPECT_EQ(walk.stored, wants[i].stored);
    EXPECT_EQ(len, wants[i].len);
    EXPECT_EQ(walk.ctrl_z, wants[i].ctrl_z);
  }
  close_file(&f);
}

}  // namespace
