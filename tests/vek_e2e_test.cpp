// End-to-end tests: the built vek in a temporary folder, compared byte for
// byte on the console, the exit status and the files it leaves.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/run.h"
#include "tests/texts.h"

namespace {

const std::string kBanner = kExpectedBanner;
const std::string kUsage = kExpectedUsage;
const std::string kRam = kExpectedRamNotice;
const std::string kDone = kExpectedDoneNotice;

std::string open_failure(const std::string& first, const std::string& file,
                         const std::string& ext) {
  return "\r\n" + first + " '" + file + "'\r\nFormat: vek filename" + ext +
         "\r\n";
}

// A small report: seven header lines, a design section, a stop marker.
std::string report(const std::string& section) {
  return "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n" + section +
         "SIMULATION\r\nafter\r\n";
}

#define EXPECT_BYTES(want, got) EXPECT_EQ(show_bytes(want), show_bytes(got))

// Reports whose expected files were derived by hand from the rules: the
// shipped example, and a design with every type keyword, note line, power
// pin, constant and suffix form.
TEST(Vek, ConvertsDesignsAsExpected) {
  struct {
    std::string name, rpt, vek, pld;  // the files, from the source folder
  } const cases[] = {
      {"count4", "examples/count4.rpt", "examples/expected/count4.vek",
       "examples/expected/count4.pld"},
      {"full", "tests/data/full.rpt", "tests/data/full.vek",
       "tests/data/full.pld"},
  };
  // With standard input closed, the report is opened as descriptor 0.
  for (const auto& c : cases) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(c.name + (closed ? ", standard input closed" : ""));
      TempDir dir;
      const std::string rpt = source_file(c.rpt);
      write_file(dir.path(c.name + ".rpt"), rpt);
      RunOptions opt;
      opt.close_stdin = closed;
      RunResult r = run_vek_in(dir.path(), {c.name}, opt);
      EXPECT_EQ(0, r.status);
      EXPECT_BYTES(kBanner + kDone, r.out);
      EXPECT_BYTES("", r.err);
      EXPECT_BYTES(source_file(c.vek), read_file(dir.path(c.name + ".vek")));
      EXPECT_BYTES(source_file(c.pld), read_file(dir.path(c.name + ".pld")));
      EXPECT_BYTES(rpt, read_file(dir.path(c.name + ".rpt")));
    }
  }
}

TEST(Vek, WrongNumberOfArgumentsGivesUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    TempDir dir;
    write_file(dir.path("a.rpt"), report("x\r\n"));
    RunResult r = run_vek_in(dir.path(), args);
    EXPECT_EQ(255, r.status);
    EXPECT_BYTES(kBanner, r.out);
    EXPECT_BYTES(kUsage, r.err);
    EXPECT_FALSE(file_exists(dir.path("a.vek")));
  }
}

// Each of the four opens, in the order of the rows of the report; only the
// first open that fails is reported.
TEST(Vek, OpenFailures) {
  const std::string x = report("x\r\n");
  struct {
    const char* what;
    std::string rpt;     // the report's text, or "" for none
    const char* folder;  // a folder made in place of a file, or ""
    const char* name;
    std::string err;
    bool vek_made;  // NAME.vek holds the copied section afterwards
  } const cases[] = {
      {"no report", "", "", "cnt",
       open_failure("Can't open input file", "cnt.rpt", ".rpt"), false},
      {"a name with its extension", x, "", "cnt.rpt",
       open_failure("Can't open input file", "cnt.rpt.rpt", ".rpt"), false},
      {"a folder in place of the report, never read as empty", "", "cnt.rpt",
       "cnt", open_failure("Can't open input file", "cnt.rpt", ".rpt"), false},
      {"a folder in place of NAME.vek: nothing read", x, "cnt.vek", "cnt",
       open_failure("Can't open output file", "cnt.vek", ".vek"), false},
      {"a folder in place of NAME.pld: NAME.vek complete", x, "cnt.pld", "cnt",
       open_failure("Can't open output file", "cnt.pld", ".pld"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.rpt.empty()) write_file(dir.path("cnt.rpt"), c.rpt);
    if (*c.folder != '\0') mkdir(dir.path(c.folder).c_str(), 0755);
    RunResult r = run_vek_in(dir.path(), {c.name});
    EXPECT_EQ(255, r.status);
    EXPECT_BYTES(kBanner, r.out);
    EXPECT_BYTES(c.err, r.err);
    if (c.vek_made) {
      EXPECT_BYTES("x\r\n", read_file(dir.path("cnt.vek")));
    } else if (strcmp(c.folder, "cnt.vek") != 0) {
      EXPECT_FALSE(file_exists(dir.path("cnt.vek")));
    }
  }
}

// An output that is an input of the run, by a link: nothing is cut or
// written to it, and the run ends with a message naming both files.
TEST(Vek, AnOutputThatIsAnInputStaysAsItWas) {
  const std::string rpt = report("CHIP x iFX780\r\nQ.D = A\r\n");
  const std::string vek = "CHIP x iFX780\r\nQ.D = A\r\n";
  struct {
    const char* what;
    const char* output;
    const char* input;
    bool hard;      // a hard link, else a symbolic one
    bool vek_made;  // t.vek holds the copied section afterwards
  } const cases[] = {
      {"NAME.vek a symbolic link to NAME.rpt", "t.vek", "t.rpt", false, false},
      {"NAME.vek a hard link to NAME.rpt", "t.vek", "t.rpt", true, false},
      {"NAME.pld a symbolic link to NAME.rpt", "t.pld", "t.rpt", false, true},
      {"NAME.pld a symbolic link to NAME.vek", "t.pld", "t.vek", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path("t.rpt"), rpt);
    const std::string output = dir.path(c.output);
    ASSERT_EQ(0, c.hard ? link(dir.path(c.input).c_str(), output.c_str())
                        : symlink(c.input, output.c_str()));
    RunResult r = run_vek_in(dir.path(), {"t"});
    EXPECT_EQ(255, r.status);
    EXPECT_BYTES(kBanner, r.out);
    EXPECT_BYTES("\r\nCan't write output file '" + std::string(c.output) +
                     "': it is the input file '" + c.input + "'\r\n",
                 r.err);
    EXPECT_BYTES(rpt, read_file(dir.path("t.rpt")));
    if (c.vek_made) {
      EXPECT_BYTES(vek, read_file(dir.path("t.vek")));
    } else {
      EXPECT_FALSE(file_exists(dir.path("t.pld")));
    }
  }
}

TEST(Vek, DesignNamesKeepTheirCaseAndFolder) {
  TempDir dir;
  mkdir(dir.path("sub").c_str(), 0755);
  const std::string rpt = report("CHIP x iFX780\r\nQ = A\r\n");
  struct {
    std::string name;
    std::string chip;
  } const cases[] = {
      {"sub/cnt", "CHIP SUB/CNT GENERIC"},
      {"CntMix", "CHIP CNTMIX GENERIC"},
      {"a_design_name_of_many_letters",
       "CHIP A_DESIGN_NAME_OF_MANY_LETTERS GENERIC"},
      {std::string(70, 'n'), "CHIP " + std::string(70, 'N') + " GENERIC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.path(c.name + ".rpt"), rpt);
    RunResult r = run_vek_in(dir.path(), {c.name});
    EXPECT_EQ(0, r.status);
    EXPECT_BYTES(kBanner + kDone, r.out);
    EXPECT_BYTES("CHIP x iFX780\r\nQ = A\r\n",
                 read_file(dir.path(c.name + ".vek")));
    EXPECT_BYTES(c.chip + "\r\nQ = A\r\n\r\n",
                 read_file(dir.path(c.name + ".pld")));
  }
}

TEST(Vek, StopMarkersAndRamNotice) {
  TempDir dir;
  struct {
    const char* what;
    std::string rpt;
    std::string out;
    std::string vek;
    bool pld;
  } const cases[] = {
      {"SIMULATION", report("a\r\nb\r\n"), kBanner + kDone, "a\r\nb\r\n", true},
      {"optimizer banner",
       "h1\r\nINTEL Logic Optimizing\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n"
       "a\r\nINTEL Logic Optimizing Compiler\r\nb\r\n",
       kBanner + kDone, "a\r\n", true},
      {"RAM", report("a\r\nuses RAM_DEFAULTS\r\nb\r\n"), kBanner + kRam,
       "a\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(dir.path("m.pld").c_str());
    write_file(dir.path("m.rpt"), c.rpt);
    RunResult r = run_vek_in(dir.path(), {"m"});
    EXPECT_EQ(0, r.status);
    EXPECT_BYTES(c.out, r.out);
    EXPECT_BYTES("", r.err);
    EXPECT_BYTES(c.vek, read_file(dir.path("m.vek")));
    EXPECT_EQ(c.pld, file_exists(dir.path("m.pld")));
  }
}

TEST(Vek, LongReportLosesNoLineAndGetsNoPadding) {
  TempDir dir;
  std::string rpt, vek;
  for (int i = 1; i <= 1500; i++) {
    std::string line = "l" + std::to_string(i);
    rpt += line + "\r\n";
    if (i > 7) vek += line + "\r\n";
  }
  write_file(dir.path("big.rpt"), rpt);
  RunResult r = run_vek_in(dir.path(), {"big"});
  EXPECT_EQ(0, r.status);
  EXPECT_TRUE(vek == read_file(dir.path("big.vek")));
  EXPECT_TRUE(vek + "\r\n" == read_file(dir.path("big.pld")));

  write_file(dir.path("few.rpt"), "1\r\n2\r\n3\r\n");
  r = run_vek_in(dir.path(), {"few"});
  EXPECT_EQ(0, r.status);
  EXPECT_BYTES("", read_file(dir.path("few.vek")));
  EXPECT_BYTES("\r\n", read_file(dir.path("few.pld")));
}

}  // namespace
