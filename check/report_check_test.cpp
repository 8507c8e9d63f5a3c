#include "check/report_check.h"

#include <errno.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"

#ifndef VEK_SANITIZED
#include <stddef.h>
extern "C" void* __libc_malloc(size_t size);
// Every malloc of the test program is counted, to show that a walk makes
// none per line.
static long g_mallocs = 0;
extern "C" void* malloc(size_t size) {
  g_mallocs++;
  return __libc_malloc(size);
}
#endif

namespace {

const char kHeader[] = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";
const char kChip[] = "CHIP  t  iFX780\r\n";
const char kStop[] = "INTEL Logic Optimizing Compiler\r\n";

void collect(void* context, long line, const Finding& f) {
  auto* out = static_cast<std::vector<std::string>*>(context);
  out->push_back(std::to_string(line) + ":" + std::to_string(f.column) +
                 (f.severity == Severity::warning ? ": warning: "
                                                  : ": note: ") +
                 f.text);
}

// The findings of a walk over a report holding bytes, as "LINE:COL: ...".
std::vector<std::string> check_bytes(const std::string& bytes) {
  TempDir dir;
  write_file(dir.path("t.rpt"), bytes);
  std::vector<std::string> out;
  ChipLine chip("t");
  Failure fail;
  EXPECT_TRUE(check_report(dir.path("t.rpt").c_str(), "t", chip,
                           FindingSink{collect, &out}, &fail));
  return out;
}

const char kLong[] =
    "the line is longer than 79 characters: vek reads it in parts of 79, "
    "and each part becomes a line of its own";
const char kNoChip[] =
    "the design section ends without a chip line (a line with 'CHIP' and "
    "'FX'): the design file will have none";
const char kNoStop[] =
    "the report has no stop marker ('INTEL Logic Optimizing' after the "
    "header, or 'SIMULATION'): vek copies every line to its end";
const char kPinInName[] =
    "'PIN' stands only inside the name 'SPINDLE', yet vek takes the line "
    "for a pin line: vek writes ";

TEST(CheckReport, CountsLinesAndColumnsOfTheReportAcrossLongLines) {
  const std::string a79(79, 'a'), a158(158, 'a');
  const std::string report = std::string(kHeader) + kChip +
                             a79 + "\r\n" +                     // line 9
                             "SPINDLE = 1\r\n" +                // line 10
                             a79 + "SPINDLE = 1\r\n" +          // line 11
                             a158 + "\r\n" +                    // line 12
                             a79 + "a\r\n" +                    // line 13
                             "SPINDLE = 1\r\n" + kStop;         // line 14
  EXPECT_EQ(check_bytes(report),
            (std::vector<std::string>{
                "10:2: warning: " + std::string(kPinInName) + "11 spaces",
                "11:80: warning: " + std::string(kLong),
                "11:81: warning: " + std::string(kPinInName) + "11 spaces",
                "12:80: warning: " + std::string(kLong),
                "13:80: warning: " + std::string(kLong),
                "14:2: warning: " + std::string(kPinInName) + "11 spaces",
            }));
}

TEST(CheckReport, FindsWhatTheReadsHide) {
  const std::string nul("X = \0junk\r\n", 11);
  EXPECT_EQ(check_bytes(kHeader + std::string(kChip) + nul + kStop),
            std::vector<std::string>{
                "9:5: warning: a NUL byte ends the line's text for vek: the 4 "
                "characters behind it are lost"});
  const char kCtrlZ[] =
      "a Ctrl-Z ends the report's data for vek: nothing behind it is copied";
  EXPECT_EQ(check_bytes(kHeader + std::string(kChip) + "Y = 1\x1a" + kStop),
            (std::vector<std::string>{"9:6: warning: " + std::string(kCtrlZ),
                                      "9:1: note: " + std::string(kNoStop)}));
  EXPECT_EQ(check_bytes(kHeader + std::string("\x1a") + kChip),
            (std::vector<std::string>{"8:1: warning: " + std::string(kCtrlZ),
                                      "8:1: warning: " + std::string(kNoChip),
                                      "8:1: note: " + std::string(kNoStop)}));
}

TEST(CheckReport, EndsWhereTheExtractionEnds) {
  const char kRam[] =
      "3: warning: the design needs on-chip RAM or ROM: vek refuses it and "
      "writes no design file (an older one stays as it was)";
  // The RAM text ends the walk, in the header as in the design section.
  EXPECT_EQ(check_bytes(std::string(kHeader) + "  RAM_DEFAULTS\r\n" + kStop),
            std::vector<std::string>{"8:" + std::string(kRam)});
  EXPECT_EQ(check_bytes("h1\r\n  RAM_DEFAULTS\r\n"),
            std::vector<std::string>{"2:" + std::string(kRam)});
  // Nothing after a stop marker is looked at.
  EXPECT_EQ(check_bytes(kHeader + std::string(kChip) + kStop + "X_PIN\r\n"),
            std::vector<std::string>{});
  EXPECT_EQ(check_bytes(kHeader + std::string(kChip) + "SIMULATION_ON = 1\r\n"),
            std::vector<std::string>{
                "9:1: warning: 'SIMULATION' stands only inside a longer "
                "name, yet it ends the design section here: vek copies "
                "nothing from this line on"});
  // Without a stop marker, the last line of the report takes the findings
  // of the end, whether or not it has its line end.
  EXPECT_EQ(check_bytes(kHeader + std::string(kChip) + "A = B"),
            std::vector<std::string>{"9:1: note: " + std::string(kNoStop)});
  EXPECT_EQ(check_bytes(std::string(kHeader) + "A = B\r\n" + kStop),
            std::vector<std::string>{"9:1: warning: " + std::string(kNoChip)});
  EXPECT_EQ(check_bytes(""),
            (std::vector<std::string>{"1:1: warning: " + std::string(kNoChip),
                                      "1:1: note: " + std::string(kNoStop)}));
}

TEST(CheckReport, FailsWithTheOpenOrTheReadAndItsReason) {
  TempDir dir;
  ChipLine chip("t");
  std::vector<std::string> out;
  Failure fail;
  EXPECT_FALSE(check_report(dir.path("none.rpt").c_str(), "none", chip,
                            FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.op, Op::open_input);
  EXPECT_EQ(fail.err, ENOENT);
  EXPECT_FALSE(check_report(dir.path().c_str(), "t", chip,
                            FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.err, EISDIR);
  // Reading this process's memory at offset 0 fails with EIO.
  ASSERT_EQ(symlink("/proc/self/mem", dir.path("mem.rpt").c_str()), 0);
  EXPECT_FALSE(check_report(dir.path("mem.rpt").c_str(), "mem", chip,
                            FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.op, Op::read);
  EXPECT_EQ(fail.err, EIO);
  EXPECT_TRUE(out.empty());
}

#ifndef VEK_SANITIZED
void count(void* context, long, const Finding&) {
  ++*static_cast<long*>(context);
}
#endif

TEST(CheckReport, MakesNoAllocationPerLine) {
#ifdef VEK_SANITIZED
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  TempDir dir;
  std::string small = kHeader, large = kHeader;
  const std::string body =
      "PIN  14          D[3:0] REGISTERED\r\nTURBO_X = 1\r\nQ0.D = A\r\n";
  for (int i = 0; i < 10; i++) small += body;
  for (int i = 0; i < 10000; i++) large += body;
  write_file(dir.path("small.rpt"), small);
  write_file(dir.path("large.rpt"), large);
  ChipLine chip("t");
  long mallocs[2], findings = 0;
  const char* names[2] = {"small.rpt", "large.rpt"};
  for (int i = 0; i < 2; i++) {
    const std::string path = dir.path(names[i]);
    Failure fail;
    long before = g_mallocs;
    ASSERT_TRUE(check_report(path.c_str(), "t", chip,
                             FindingSink{count, &findings}, &fail));
    mallocs[i] = g_mallocs - before;
  }
  EXPECT_GT(findings, 20000);
  EXPECT_EQ(mallocs[0], mallocs[1]);
#endif
}

}  // namespace
