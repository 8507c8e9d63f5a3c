// End-to-end tests of vekcheck --fix and --diff: the built commands in a
// temporary folder, the design file that --fix writes, the patch that
// --diff prints as patch and git apply take it, the NAME.pld that --fix
// must leave alone, and writes that fail.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/run.h"

namespace {

const std::string kHeader = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";

// A design with a line of each kind that --fix rewrites, and the file that
// it must write: vek's lines where vek is right, the lines as meant in
// vek's columns elsewhere.
const std::string kReport =
    kHeader +
    "CHIP  t  iFX780   ; the chip\r\n"
    "OPTIONS: TURBO = ON\r\n"
    "options: security = off\r\n"
    "PIN  14          Q0 REGISTERED\r\n"
    "PIN 5 A[3:0] B[0:2] COMB\r\n"
    "PIN 6 C[x:0] COMB\r\n"
    "NODE 7 SPIN REG\r\n"
    "PIN 8 REGA LATCHED\r\n"
    "PIN 9 PINFBKX COMB\r\n"
    "Q0.D = A ; next\r\n"
    "q0.aclk = CLK\r\n"
    "T0.t := A\r\n"
    "PINFBKX.RSTF = GND\r\n"
    "Q0.J = A\r\n" +
    std::string("X = A\0B\r\n", 9) +
    std::string(
        "L = A + B + C + D + E + F + G + H + I + J + K + L + M + N + O + P + "
        "Q + R + S + T\r\n") +
    "SIMULATION\r\n"
    "after\r\n";

const std::string kFixed = std::string(
    "CHIP T GENERIC ; the chip\r\n"
    "                   \r\n"
    "                   \r\n"
    "                       \r\n"
    "                 Q0           \r\n"
    "      A3 A2 A1 A0 B0 B1 B2     \r\n"
    "      C[x:0]     \r\n"
    "       SPIN    \r\n"
    ";This signal is a latched output, see zq.pld example file in\r\n"
    ";EXAMPLESBEHAVIORALLIBRARY for example syntax.\r\n"
    "      REGA        \r\n"
    "      PINFBKX     \r\n"
    "Q0     = A ; next\r\n"
    "q0.CLKF = CLK\r\n"
    "T0.T  = A\r\n"
    "                  \r\n"
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example\r\n"
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.\r\n"
    "Q0.J = A\r\n"
    "X = A B\r\n"
    "L = A + B + C + D + E + F + G + H + I + J + K + L + M + N + O + P + Q + "
    "R + S + T\r\n"
    "\r\n");

TEST(VekcheckFix, WritesTheLinesAsMeantInVeksColumns) {
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"});
  EXPECT_EQ(show_bytes(read_file(dir.path("t.pld"))), show_bytes(kFixed));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0) << r.out;
  // Every warning says that it is fixed, every readable range that it is
  // expanded; the summary counts them.
  size_t warnings = 0, fixed = 0;
  for (size_t at = 0; (at = r.out.find(": warning: ", at)) != std::string::npos;
       at++) {
    warnings++;
    const size_t end = r.out.find('\n', at);
    fixed +=
        r.out.compare(r.out.rfind(" [", end) - 15, 15, "fixed in t.pld") == 0 ||
        r.out.substr(at, end - at).find("; fixed in t.pld [") !=
            std::string::npos;
  }
  EXPECT_GT(warnings, 8u);
  EXPECT_EQ(fixed, warnings) << r.out;
  EXPECT_NE(r.out.find("write 'A3 A2 A1 A0'; expanded in t.pld "
                       "[range]\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("C[x:0]' as it stands: write its names one by one; "
                       "expanded"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nt.pld: written, " + std::to_string(warnings) +
                       " warnings fixed, 2 ranges expanded\n"),
            std::string::npos)
      << r.out;
  // Nothing else is written, NAME.vek least of all.
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "t.rpt", "t.pld"}));

  // Run again on its own file, --fix finds it fixed and leaves it.
  RunResult again = run_vekcheck_in(dir.path(), {"--fix", "t"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("\nt.pld: already the fixed file, left as it is: " +
                           std::to_string(warnings) +
                           " warnings fixed, 2 ranges expanded\n"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(read_file(dir.path("t.pld")), kFixed);
}

// --diff is a patch from vek's NAME.pld to --fix's, which patch -p0 and git
// apply take quietly, byte for byte, on the example, the fixture of every
// rule and the design above, also under names with blanks and tabs; for a
// design that vek converts as meant, it is empty.
TEST(VekcheckFix, DiffIsAPatchThatPatchAndGitApplyTake) {
  const std::string small = kHeader + "CHIP x iFX780\r\nq.d = A\r\n";
  // A line that vek reads in eleven parts: a record of more lines than the
  // store's first table holds.
  std::string wide = kHeader + "CHIP x iFX780\r\nX =";
  for (int i = 0; i < 400; i++) wide += " A";
  wide += "\r\n";
  struct {
    const char* name;
    std::string report;
    bool changes;
  } cases[] = {{"count4", source_file("examples/count4.rpt"), false},
               {"full", source_file("tests/data/full.rpt"), true},
               {"t", kReport, true},
               {"wide", wide, true},
               {"my design", small, true},
               {"a  b", small, true},
               {" lead", small, true},
               {"trail ", small, true},
               {"a\tb", small, true},
               {"\ttab", small, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = c.name;
    write_file(dir.path(name + ".rpt"), c.report);
    ASSERT_EQ(run_vek_in(dir.path(), {name}).status, 0);
    const std::string vek_pld = read_file(dir.path(name + ".pld"));
    RunResult d = run_vekcheck_in(dir.path(), {"--diff", name});
    EXPECT_EQ(d.err, "");
    EXPECT_EQ(d.status, c.changes ? 1 : 0);
    EXPECT_EQ(d.out.empty(), !c.changes) << d.out;
    if (c.changes && name.find_first_of(" \t") == std::string::npos) {
      EXPECT_EQ(
          d.out.compare(0, 2 * name.size() + 24,
                        "--- " + name + ".pld\t\n+++ " + name + ".pld\t\n@@ -"),
          0)
          << d.out;
    }
    EXPECT_EQ(read_file(dir.path(name + ".pld")), vek_pld);
    ASSERT_EQ(run_vekcheck_in(dir.path(), {"--fix", name}).status, 0);
    const std::string fixed = read_file(dir.path(name + ".pld"));
    write_file(dir.path("d.diff"), d.out);
    for (const char* tool : {"patch -s -p0", "git apply --whitespace=nowarn"}) {
      const std::string cmd =
          std::string(tool).substr(0, std::string(tool).find(' '));
      if (!has_command(cmd)) continue;
      write_file(dir.path(name + ".pld"), vek_pld);
      if (c.changes) {
        const std::string run =
            "cd '" + dir.path() + "' && " + tool + " < d.diff > said 2>&1";
        EXPECT_EQ(system(run.c_str()), 0) << tool;
        EXPECT_EQ(read_file(dir.path("said")), "") << tool;
      }
      EXPECT_EQ(read_file(dir.path(name + ".pld")), fixed) << tool;
    }
  }
}

// --diff is the change that --fix would make to NAME.pld as it stands:
// none once it is fixed, so that patch cannot undo the fix; for vek's file
// of an earlier report, the patch that makes it the fixed file. A file
// with changes of its own, or none, gets the fix of vek's file, which
// patch merges around the changes, and standard error says so.
TEST(VekcheckFix, DiffIsTheChangeThatFixMakesToTheFileOnDisk) {
  if (!has_command("patch")) GTEST_SKIP() << "no patch here";
  const std::string report = source_file("tests/data/full.rpt");
  std::string recompiled = report;
  recompiled.replace(recompiled.find("QM = A + B"), 10, "QM = A + C");
  struct {
    const char* name;
    std::string setup;  // a shell command run after vek and --fix
    bool recompile;     // the report changes after vek's run
    std::string err;
    bool own;  // the own change of the setup stays in the patched file
  } cases[] = {
      {"the fixed file", "true", false, "", false},
      {"vek's file", "cp vek.pld full.pld", false, "", false},
      {"vek's file of an earlier report", "cp vek.pld full.pld", true, "",
       false},
      {"changes of the designer's own",
       "cp vek.pld full.pld && sed -i 's/^QS.T /QS.T9/' full.pld", false,
       "vekcheck: 'full.pld' holds changes of its own: the diff is the fix "
       "of the file that vek writes for 'full.rpt', for patch to merge "
       "around them\n",
       true},
      {"no file", "rm full.pld", false,
       "vekcheck: 'full.pld' is not there: the diff is the fix of the file "
       "that vek writes for 'full.rpt' (run 'vek full' to make it)\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path("full.rpt"), report);
    ASSERT_EQ(run_vek_in(dir.path(), {"full"}).status, 0);
    ASSERT_EQ(
        system(("cd '" + dir.path() + "' && cp full.pld vek.pld").c_str()), 0);
    if (c.recompile) write_file(dir.path("full.rpt"), recompiled);
    ASSERT_EQ(run_vekcheck_in(dir.path(), {"--fix", "full"}).status, 0);
    const std::string fixed = read_file(dir.path("full.pld"));
    ASSERT_EQ(system(("cd '" + dir.path() + "' && " + c.setup).c_str()), 0);
    bool there = true;
    const std::string before = read_file(dir.path("full.pld"), &there);
    RunResult d = run_vekcheck_in(dir.path(), {"--diff", "full"});
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, c.err);
    EXPECT_EQ(d.out.empty(), before == fixed) << d.out;
    write_file(dir.path("d.diff"), d.out);
    if (!there) {
      ASSERT_EQ(run_vek_in(dir.path(), {"full"}).status, 0);
    }
    if (!d.out.empty()) {
      EXPECT_EQ(system(("cd '" + dir.path() +
                        "' && patch -s -p0 --batch < d.diff >/dev/null 2>&1")
                           .c_str()),
                0);
    }
    std::string want = fixed;
    if (c.own) want.replace(want.find("\r\nQS.T ") + 2, 5, "QS.T9");
    EXPECT_EQ(read_file(dir.path("full.pld")), want);
    // The lines that the file shares at its start with the fixed one are
    // no part of a change.
    if (c.recompile) {
      EXPECT_EQ(d.out.compare(0, 35, "--- full.pld\t\n+++ full.pld\t\n@@ -52,"),
                0)
          << d.out;
    }
  }
}

// vek's file of an earlier report whose chip line vek writes as two lines
// (a line feed in the design name) is compared line by line all the same:
// the two lines of its chip line are context, the rest gives way.
TEST(VekcheckFix, DiffOfVeksEarlierFileWithAChipLineOfTwoLines) {
  TempDir dir;
  const std::string name = "a\nb";
  write_file(dir.path(name + ".rpt"), kHeader + "CHIP a iFX780\r\nQ.D = A\r\n");
  ASSERT_EQ(run_vek_in(dir.path(), {name}).status, 0);
  write_file(dir.path(name + ".rpt"),
             kHeader + "CHIP a iFX780\r\nQ.D = B\r\nq0.aclk = CLK\r\n");
  RunResult d = run_vekcheck_in(dir.path(), {"--diff", name});
  EXPECT_EQ(d.err, "");
  const std::string hunk =
      "@@ -1,4 +1,5 @@\n"
      " CHIP A\r\n B GENERIC\r\n-Q    = A\r\n-\r\n"
      "+Q    = B\r\n+q0.CLKF = CLK\r\n+\r\n";
  ASSERT_GE(d.out.size(), hunk.size());
  EXPECT_EQ(show_bytes(d.out.substr(d.out.size() - hunk.size())),
            show_bytes(hunk));
}

// The chip line names the design without its folder, and the diff names
// the file with it, for patch -p0 where vekcheck ran.
TEST(VekcheckFix, TheChipLineNamesTheDesignWithoutItsFolder) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.path("designs").c_str(), 0755), 0);
  write_file(dir.path("designs/count4.rpt"),
             source_file("examples/count4.rpt"));
  ASSERT_EQ(run_vek_in(dir.path(), {"designs/count4"}).status, 0);
  const std::string vek_pld = read_file(dir.path("designs/count4.pld"));
  ASSERT_NE(vek_pld.find("\r\nCHIP DESIGNS/COUNT4 GENERIC\r\n"),
            std::string::npos);
  RunResult d = run_vekcheck_in(dir.path(), {"--diff", "designs/count4"});
  EXPECT_EQ(d.status, 1);
  EXPECT_EQ(d.out.compare(0, 52,
                          "--- designs/count4.pld\t\n+++ designs/count4.pld\t\n"
                          "@@ -"),
            0)
      << d.out;
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", "designs/count4"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string fixed = read_file(dir.path("designs/count4.pld"));
  std::string want = vek_pld;
  want.replace(want.find("CHIP DESIGNS/COUNT4"), 19, "CHIP COUNT4");
  EXPECT_EQ(fixed, want);
  if (has_command("patch")) {
    write_file(dir.path("designs/count4.pld"), vek_pld);
    write_file(dir.path("d.diff"), d.out);
    EXPECT_EQ(
        system(("cd '" + dir.path() + "' && patch -s -p0 < d.diff").c_str()),
        0);
    EXPECT_EQ(read_file(dir.path("designs/count4.pld")), fixed);
  }
}

// A design name with a line feed in it goes into the chip line, which vek
// then writes as two lines: the fixed file has them as vek does.
TEST(VekcheckFix, AChipLineOfTwoLinesIsWrittenAsVekWritesIt) {
  TempDir dir;
  const std::string name = "a\nb";
  write_file(dir.path(name + ".rpt"), kHeader + "CHIP a iFX780\r\nQ.D = A\r\n");
  ASSERT_EQ(run_vek_in(dir.path(), {name}).status, 0);
  const std::string vek_pld = read_file(dir.path(name + ".pld"));
  ASSERT_EQ(vek_pld.compare(0, 19, "CHIP A\r\nB GENERIC\r\n"), 0);
  const std::string expected = "CHIP A\r\nB GENERIC\r\nQ    = A\r\n\r\n";
  RunResult d = run_vekcheck_in(dir.path(), {"--diff", name});
  EXPECT_EQ(d.out, "");
  unlink(dir.path(name + ".pld").c_str());
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir.path(name + ".pld")), vek_pld);
  EXPECT_EQ(vek_pld, expected);
}

// A diff too big for memory goes on in a temporary file; where none can
// be made, vekcheck says so and fails.
TEST(VekcheckFix, ADiffThatCannotBeHeldFails) {
  TempDir dir;
  std::string report = kHeader + "CHIP t iFX780\r\n";
  for (int i = 0; i < 60000; i++) report += "q0.aclk = CLK\r\n";
  write_file(dir.path("t.rpt"), report);
  RunResult r;
  {
    TmpdirAs none(dir.path("none"));
    r = run_vekcheck_in(dir.path(), {"--diff", "t"});
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vekcheck: can't hold the diff of 't.pld': No such file or "
            "directory\n");
}

// A NAME.pld that is not a regular file gives no diff: status 2 and a
// message that names it, at once, without waiting on a pipe for a writer.
TEST(VekcheckFix, DiffsNoNamePldThatIsNotAFile) {
  struct {
    const char* name;
    std::string setup;  // a shell command run in the folder
    std::string err;
  } cases[] = {
      {"a pipe", "mkfifo t.pld",
       "vekcheck: 't.pld' is not a regular file (a link, a folder or a "
       "device): left as it is\n"},
      {"a link to a device", "ln -s /dev/null t.pld",
       "vekcheck: 't.pld' is not a regular file"},
      {"a folder", "mkdir t.pld",
       "vekcheck: can't read 't.pld': Is a directory\n"},
  };
  RunOptions bounded;
  bounded.prefix = {"timeout", "20"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path("t.rpt"), kReport);
    ASSERT_EQ(system(("cd '" + dir.path() + "' && " + c.setup).c_str()), 0);
    RunResult r = run_vekcheck_in(dir.path(), {"--diff", "t"}, bounded);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
  }
}

// For a report that vek refuses for its RAM text there is no file of vek's
// to fix, so --diff prints none and says why, whether NAME.pld is there or
// not; the status is the warning's.
TEST(VekcheckFix, DiffsNothingForADesignThatVekRefuses) {
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there);
    TempDir dir;
    write_file(dir.path("ram.rpt"), kHeader + "Q.D = A\r\nRAM_DEFAULTS\r\n");
    if (there) write_file(dir.path("ram.pld"), "an older file\r\n");
    RunResult r = run_vekcheck_in(dir.path(), {"--diff", "ram"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "vekcheck: ram.pld: no diff, since vek refuses the design\n");
  }
}

// The file that --fix would replace holds something else than vek's lines
// or the fixed ones, or is not a plain file: it is left as it is, with
// status 2 and a message that names it, and nothing is left behind.
TEST(VekcheckFix, LeavesANamePldOfTheDesignersOwn) {
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
  const std::string vek_pld = read_file(dir.path("t.pld"));
  const std::string vek_vek = read_file(dir.path("t.vek"));
  struct {
    const char* name;
    std::string setup;  // a shell command run in the folder
    std::string err;
  } cases[] = {
      {"a line of the designer's own", "printf 'my own line\\r\\n' >> t.pld",
       "vekcheck: 't.pld' holds changes of its own (it is neither what vek "
       "writes for 't.rpt' or 't.vek' nor the fixed file): left as it is, "
       "and nothing in it is fixed\n"
       "vekcheck: to keep them, see 'vekcheck --diff t', then edit 't.pld' "
       "or merge the diff into it with patch; to start again from vek's "
       "file, run 'vek t', then 'vekcheck --fix t'\n"},
      {"a line changed by hand", "sed -i 's/Q0 /Q9 /' t.pld",
       "vekcheck: 't.pld' holds changes of its own"},
      {"cut short", "truncate -s 100 t.pld",
       "vekcheck: 't.pld' holds changes of its own"},
      {"a link to the report", "rm t.pld && ln -s t.rpt t.pld",
       "vekcheck: 't.pld' is not a regular file (a link, a folder or a "
       "device): left as it is\n"},
      {"a hard link of the report", "rm t.pld && ln t.rpt t.pld",
       "vekcheck: 't.pld' is the report itself: left as it is\n"},
      {"a file of two names", "ln t.pld other.pld",
       "vekcheck: 't.pld' has more than one name (hard links), which a new "
       "file would part: left as it is\n"},
      {"a folder", "rm t.pld && mkdir t.pld",
       "vekcheck: 't.pld' is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_file(d.path("t.rpt"), kReport);
    write_file(d.path("t.pld"), vek_pld);
    write_file(d.path("t.vek"), vek_vek);
    ASSERT_EQ(system(("cd '" + d.path() + "' && " + c.setup).c_str()), 0);
    const std::set<std::string> before = files_in(d.path());
    struct stat st;
    const bool is_file =
        stat(d.path("t.pld").c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string pld = is_file ? read_file(d.path("t.pld")) : "";
    const std::string rpt = read_file(d.path("t.rpt"));
    RunResult r = run_vekcheck_in(d.path(), {"--fix", "t"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
    EXPECT_EQ(files_in(d.path()), before);
    if (is_file) {
      EXPECT_EQ(read_file(d.path("t.pld")), pld);
    }
    EXPECT_EQ(read_file(d.path("t.rpt")), rpt);
    EXPECT_EQ(read_file(d.path("t.vek")), vek_vek);
    // The findings are told all the same, none of them as fixed.
    EXPECT_NE(r.out.find("t.rpt: "), std::string::npos);
    EXPECT_EQ(r.out.find("; fixed in t.pld"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("; expanded in t.pld"), std::string::npos) << r.out;
  }
}

// After a recompile, NAME.pld is vek's translation of the NAME.vek beside
// it, no longer what vek writes for NAME.rpt: it is vek's file all the
// same, and --fix replaces it. With a change of the designer's own in it,
// or with no NAME.vek to show that it is vek's, it is left as it is.
TEST(VekcheckFix, ReplacesVeksFileOfAnEarlierReport) {
  const std::string earlier = kReport;
  std::string now = kReport;
  now.replace(now.find("Q0.J = A"), 8, "Q0.J = B");
  struct {
    const char* name;
    std::string setup;  // a shell command run in the folder
    int status;
    std::string err;  // how the message begins
  } cases[] = {
      {"vek's file of the earlier report", "true", 0, ""},
      {"vek's file with a line of the designer's own",
       "printf 'my own line\\r\\n' >> t.pld", 2,
       "vekcheck: 't.pld' holds changes of its own"},
      {"no NAME.vek beside it", "rm t.vek", 2,
       "vekcheck: 't.pld' holds changes of its own"},
      {"a NAME.vek that is a folder", "rm t.vek && mkdir t.vek", 2,
       "vekcheck: can't read 't.vek': Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path("t.rpt"), earlier);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    write_file(dir.path("t.rpt"), now);
    ASSERT_EQ(system(("cd '" + dir.path() + "' && " + c.setup).c_str()), 0);
    const std::string old = read_file(dir.path("t.pld"));
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
    std::string fixed = kFixed;
    fixed.replace(fixed.find("Q0.J = A"), 8, "Q0.J = B");
    EXPECT_EQ(read_file(dir.path("t.pld")), c.status == 0 ? fixed : old);
    EXPECT_EQ(r.out.find("; fixed in t.pld") != std::string::npos,
              c.status == 0)
        << r.out;
  }
}

// The exit status with --fix: 0 when every warning is fixed, 1 when one is
// not (vek refuses the design for its RAM text, so nothing is written; a
// Ctrl-Z leaves data unread; a design without a chip line has none), 2 when a
// report cannot be read; the highest of several names.
TEST(VekcheckFix, ExitStatus) {
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  write_file(dir.path("ram.rpt"), kHeader + "Q.D = A\r\nRAM_DEFAULTS\r\n");
  write_file(dir.path("ram.pld"), "an older file\r\n");
  write_file(dir.path("empty.rpt"), "");
  // A long first header line makes vek copy the last three into the design.
  write_file(dir.path("hh.rpt"), "h1 " + std::string(300, 'x') + "\r\n" +
                                     kHeader.substr(4) +
                                     "CHIP hh iFX780\r\nX = A\r\n");
  write_file(dir.path("two.rpt"), kHeader + "B\x1a" + "C = D\r\n");
  write_file(dir.path("one.rpt"), kHeader +
                                      "CHIP one iFX780\r\n"
                                      "PIN  14          B[x:0] A[1:0] COMB\r\n"
                                      "q0.aclk = CLK\r\n");
  write_file(dir.path("z.rpt"), kHeader +
                                    "CHIP z iFX780\r\nB\x1a"
                                    "C = D\r\n");
  write_file(dir.path("n.rpt"), kHeader + "Q0.D = A\r\nq0.aclk = CLK\r\n");
  // The stop marker in the header costs vek the whole design, which the
  // fixed file converts.
  write_file(dir.path("s.rpt"), "h\r\nSIMULATION\r\n" + kHeader.substr(8) +
                                    "CHIP s iFX780\r\nX = A\r\n");
  // A Ctrl-Z in the header is no early stop: it stays unfixed.
  write_file(dir.path("zh.rpt"), kHeader.substr(0, 8) +
                                     "h\x1a"
                                     "3\r\n" +
                                     kHeader.substr(12) +
                                     "CHIP zh iFX780\r\nX = A\r\n");
  struct {
    std::vector<std::string> args;
    int status;
    std::string out_has;
  } cases[] = {
      {{"--fix", "t"}, 0, "t.pld: written, "},
      {{"--fix", "ram"},
       1,
       "ram.pld: not written, since vek refuses the "
       "design\n"},
      {{"--fix", "z"},
       1,
       "z.pld: written, 0 warnings fixed, 0 ranges "
       "expanded, 1 warning not fixed\n"},
      {{"--fix", "one"},
       0,
       "one.pld: written, 1 warning fixed, 1 range expanded\n"},
      {{"--fix", "two"},
       1,
       "two.pld: written, 0 warnings fixed, 0 ranges expanded, 2 warnings "
       "not fixed\n"},
      // The fix of the last line does not give the design its chip line.
      {{"--fix", "n"},
       1,
       "n.pld: written, 1 warning fixed, 0 ranges expanded, 1 warning not "
       "fixed\n"},
      {{"--fix", "hh"},
       0,
       "hh.pld: written, 3 warnings fixed, 0 ranges expanded\n"},
      {{"--fix", "s"},
       0,
       "s.pld: written, 2 warnings fixed, 0 ranges expanded\n"},
      {{"--fix", "zh"},
       1,
       "zh.pld: written, 0 warnings fixed, 0 ranges expanded, 2 warnings not "
       "fixed\n"},
      {{"--fix", "missing"}, 2, ""},
      // An empty report: vek writes its empty line alone.
      {{"--fix", "empty"},
       1,
       "empty.pld: written, 0 warnings fixed, 0 ranges expanded, 1 warning "
       "not fixed\n"},
      {{"--fix", "t", "ram"}, 1, "ram.pld: not written"},
      {{"--fix", "missing", "t"}, 2, "t.pld: already the fixed file"},
      {{"--fix", "--diff", "t"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult r = run_vekcheck_in(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
  }
  EXPECT_EQ(run_vekcheck_in(dir.path(), {"--diff", "t", "--fix"}).err,
            "vekcheck: --fix and --diff go one at a time\n"
            "usage: vekcheck [--fix | --diff] [--format=FORMAT] NAME...\n");
  EXPECT_EQ(read_file(dir.path("ram.pld")), "an older file\r\n");
  EXPECT_EQ(read_file(dir.path("empty.pld")), "\r\n");
  EXPECT_EQ(read_file(dir.path("s.pld")), "CHIP S GENERIC\r\nX = A\r\n\r\n");
  bool exists = true;
  read_file(dir.path("missing.pld"), &exists);
  EXPECT_FALSE(exists);
}

// A write of the new file that fails, wherever it fails, leaves the old
// NAME.pld byte for byte and no temporary file behind; a failure after the
// rename (of standard output, say) leaves the fixed file. Returns true when
// the run said that it could not write NAME.pld.
bool expect_old_file_whole(const std::string& what, const RunOptions& opt,
                           bool must_fail) {
  SCOPED_TRACE(what);
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  EXPECT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
  const std::string vek_pld = read_file(dir.path("t.pld"));
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
  const std::string now = read_file(dir.path("t.pld"));
  const bool told =
      r.err.find("vekcheck: can't write 't.pld': ") != std::string::npos;
  // A file that was not written fixes nothing.
  if (told) {
    EXPECT_EQ(r.out.find("; fixed in t.pld"), std::string::npos);
  }
  if (now == vek_pld) {
    EXPECT_NE(r.status, 0);
  } else {
    EXPECT_FALSE(must_fail) << r.status << r.err;
    EXPECT_FALSE(told) << r.err;
    EXPECT_EQ(now, kFixed);
  }
  return told;
}

// With standard output full, what became of each design file goes to
// standard error, and the run fails: a NAME.pld written all the same is
// never taken for one left as it was.
TEST(VekcheckFix, AFullStandardOutputStillTellsWhatBecameOfTheFile) {
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  write_file(dir.path("ram.rpt"), kHeader + "Q.D = A\r\nRAM_DEFAULTS\r\n");
  const std::string full_stdout =
      "vekcheck: can't write to standard output: No space left on device\n";
  const std::string written =
      "vekcheck: t.pld: written, 11 warnings fixed, 2 ranges expanded\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--fix", "t"}, written + full_stdout},
      {{"--fix", "t"},
       "vekcheck: t.pld: already the fixed file, left as it is: 11 warnings "
       "fixed, 2 ranges expanded\n" +
           full_stdout},
      {{"--format=json", "--fix", "t"},
       "vekcheck: t.pld: already the fixed file, left as it is: 11 warnings "
       "fixed, 2 ranges expanded\n" +
           full_stdout},
      {{"--fix", "ram", "missing"},
       "vekcheck: ram.pld: not written, since vek refuses the design\n"
       "vekcheck: can't open 'missing.rpt': No such file or directory\n" +
           full_stdout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    RunOptions full;
    full.stdout_fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(full.stdout_fd, 0);
    RunResult r = run_vekcheck_in(dir.path(), c.args, full);
    close(full.stdout_fd);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 2);
  }
  EXPECT_EQ(read_file(dir.path("t.pld")), kFixed);
}

TEST(VekcheckFix, AFailedWriteLeavesTheOldFileWhole) {
  RunOptions limit;
  limit.fsize_limit = 200;  // vek's file fits, the fixed one does not
  ASSERT_LT(200u, kFixed.size());
  EXPECT_TRUE(expect_old_file_whole("file-size limit", limit, true));
  SKIP_UNLESS_STRACE_CAN_TRACE();
  struct {
    const char* call;
    const char* error;
    int most;  // the calls of that kind to fail, one at a time
  } cases[] = {{"write", "ENOSPC", 3},
               {"write", "EIO", 3},
               // A sanitizer's run-time closes files of its own first.
               {"close", "EIO", 40},
               {"close", "ENOSPC", 40},
               {"renameat2", "EIO", 1},
               {"renameat2", "ENOSPC", 1},
               {"fsync", "EIO", 1},
               {"fsync", "ENOSPC", 1}};
  for (const auto& c : cases) {
    bool told = false;
    // Each call of the kind in turn, up to the first that meets the new
    // file and one more.
    for (int when = 1, after = 2; when <= c.most && after > 0; when++) {
      if (told) after--;
      RunOptions opt;
      opt.prefix = fail_call(c.call, c.error, std::to_string(when));
      // The first write is the new file's; so are the swap and the sync.
      const bool must = when == 1 && std::string(c.call) != "close";
      told |= expect_old_file_whole(
          std::string(c.call) + " " + c.error + " " + std::to_string(when), opt,
          must);
    }
    EXPECT_TRUE(told) << c.call << " " << c.error
                      << ": no failure met the new file";
  }
}

// The old NAME.pld that cannot be read, whether at its open or at either
// of its two comparisons, or a folder where no new file can be made, is
// told with its reason, and nothing changes.
TEST(VekcheckFix, ANamePldThatCannotBeReadIsLeftAsItIs) {
  {
    TempDir dir;
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "none/t"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "vekcheck: can't open 'none/t.rpt': No such file or directory\n"
              "vekcheck: can't create a temporary file in 'none/': No such "
              "file or directory\n");
  }
  SKIP_UNLESS_STRACE_CAN_TRACE();
  // The first open of t.pld is for writing, as vek opens it; the next two
  // are the comparisons'. After a recompile, the third and fourth reads of
  // t.pld compare it with the translation of t.vek, which is read too.
  const struct {
    const char* call;
    const char* when;
    const char* verb;
    const char* err;  // the rest of the message
    bool recompiled = false;
    const char* file = "t.pld";
  } cases[] = {
      {"openat", "1", "write", ": left as it is\n"},
      {"openat", "2", "read", ": left as it is\n"},
      {"openat", "3", "read", ": left as it is\n"},
      {"read", "1", "read", " (it is left as it was)\n"},
      {"read", "2", "read", " (it is left as it was)\n"},
      {"read", "3", "read", " (it is left as it was)\n", true},
      {"read", "4", "read", " (it is left as it was)\n", true},
      {"read", "1", "read", " (it is left as it was)\n", true, "t.vek"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.when + " " + c.file);
    TempDir dir;
    write_file(dir.path("t.rpt"), kReport);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    if (c.recompiled) {
      std::string now = kReport;
      write_file(dir.path("t.rpt"),
                 now.replace(now.find("Q0.J = A"), 8, "Q0.J = B"));
    }
    const std::string vek_pld = read_file(dir.path("t.pld"));
    RunOptions opt;
    opt.prefix = fail_call(c.call, "EIO", c.when, c.file);
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("vekcheck: can't ") + c.verb + " '" +
                         c.file + "': Input/output error" + c.err),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(dir.path("t.pld")), vek_pld);
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
  }
}

// --diff reads NAME.pld to find what it is: an open or a read that fails
// is told, with status 2, and no diff is printed.
TEST(VekcheckFix, ADiffOfANamePldThatCannotBeReadFails) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  // Two changes far apart: the diff of the first would be written before
  // the second is met.
  std::string report = kHeader + "CHIP t iFX780\r\nq0.aclk = CLK\r\n";
  for (int i = 0; i < 10; i++) report += "X = A\r\n";
  write_file(dir.path("t.rpt"), report + "q1.aclk = CLK\r\n");
  ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
  const struct {
    const char* call;
    const char* error;
    const char* told;
  } kCases[] = {
      {"read", "EIO", "vekcheck: can't read 't.pld': Input/output error\n"},
      {"openat", "EACCES", "vekcheck: can't read 't.pld': Permission denied"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    RunOptions opt;
    opt.prefix = fail_call(c.call, c.error, "1", "t.pld");
    RunResult r = run_vekcheck_in(dir.path(), {"--diff", "t"}, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
  }
}

// For vek's file of an earlier report, --diff reads NAME.vek twice: to
// find that the file is its translation, then for the file's lines. A
// failure of either is told, with status 2.
TEST(VekcheckFix, ADiffOfVeksEarlierFileWhoseNameVekCannotBeReadFails) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  int told = 0;
  for (const char* call : {"openat", "read"}) {
    for (int when = 1; when <= 4; when++) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(when));
      TempDir dir;
      write_file(dir.path("t.rpt"), kReport);
      ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
      std::string now = kReport;
      write_file(dir.path("t.rpt"),
                 now.replace(now.find("Q0.J = A"), 8, "Q0.J = B"));
      RunOptions opt;
      opt.prefix = fail_call(call, "EIO", std::to_string(when), "t.vek");
      RunResult r = run_vekcheck_in(dir.path(), {"--diff", "t"}, opt);
      if (r.status == 2) {
        told++;
        EXPECT_NE(
            r.err.find("vekcheck: can't read 't.vek': Input/output error\n"),
            std::string::npos)
            << r.err;
      } else {
        EXPECT_EQ(r.err.find("vekcheck: "), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("+Q0.J = B\r\n"), std::string::npos) << r.out;
      }
    }
  }
  // Both opens, and a read of each pass.
  EXPECT_GE(told, 4);
}

// A signal that ends vekcheck while it writes the new file takes the
// temporary file with it.
TEST(VekcheckFix, ASignalLeavesNoTemporaryFile) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  for (const char* sig : {"TERM", "INT", "HUP", "PIPE"}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    write_file(dir.path("t.rpt"), kReport);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    const std::string vek_pld = read_file(dir.path("t.pld"));
    RunOptions opt;
    opt.prefix = inject("fsync", std::string("signal=") + sig);
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
    EXPECT_EQ(read_file(dir.path("t.pld")), vek_pld);
  }
}

// What one command did in a folder of its own: its status, what it said
// and the files that it left.
struct Outcome {
  RunResult run;
  std::set<std::string> files;
  std::string pld;
  std::string pld_before;  // vek's r.pld for vekcheck, or ""
};

// Runs args (vek's when vek is set) in a fresh folder that holds report as
// r.rpt, and vek's r.pld beside it for vekcheck.
Outcome outcome_of(const std::string& report, bool vek,
                   const std::vector<std::string>& args,
                   const RunOptions& opt) {
  TempDir dir;
  write_file(dir.path("r.rpt"), report);
  if (!vek) {
    EXPECT_EQ(run_vek_in(dir.path(), {"r"}).status, 0);
  }
  Outcome o;
  o.pld_before = read_file(dir.path("r.pld"));
  o.run = vek ? run_vek_in(dir.path(), args, opt)
              : run_vekcheck_in(dir.path(), args, opt);
  o.files = files_in(dir.path());
  o.pld = read_file(dir.path("r.pld"));
  return o;
}

// A file that a run opens never gets a standard descriptor that was closed:
// with any of the three closed, each command leaves the files that it
// leaves with all three open, and a closed standard output is a failure
// that it tells.
TEST(VekcheckFix, AClosedStandardDescriptorGetsNoFile) {
  std::string report = kHeader + "CHIP r iFX780\r\n";
  for (int i = 1; i <= 40; i++)
    report += "q" + std::to_string(i) + ".d = A\r\n";
  struct {
    bool vek;
    std::vector<std::string> args;
    int failed;  // the status of a failure
    const char* stdout_failure;
  } commands[] = {
      {true, {"r"}, 255, "Can't write output file 'standard output': "},
      {false, {"r"}, 2, "vekcheck: can't write to standard output: "},
      {false, {"--fix", "r"}, 2, "vekcheck: can't write to standard output: "},
      {false, {"--diff", "r"}, 2, "vekcheck: can't write to standard output: "},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.args.front());
    const Outcome open = outcome_of(report, c.vek, c.args, RunOptions());
    ASSERT_FALSE(open.run.out.empty());
    for (int fd = 0; fd <= 2; fd++) {
      SCOPED_TRACE(fd);
      RunOptions closed;
      closed.close_fd = fd;
      const Outcome o = outcome_of(report, c.vek, c.args, closed);
      EXPECT_EQ(o.files, open.files);
      EXPECT_TRUE(o.pld == open.pld) << show_bytes(o.pld.substr(0, 200));
      if (fd == 1) {
        EXPECT_EQ(o.run.status, c.failed);
        EXPECT_NE(o.run.err.find(c.stdout_failure), std::string::npos)
            << o.run.err;
      } else {
        EXPECT_EQ(o.run.status, open.run.status) << o.run.err;
        EXPECT_EQ(o.run.out, open.run.out);
      }
    }
    // A closed descriptor that cannot be taken stops the run before it
    // opens a file.
    if (!can_trace()) continue;
    RunOptions no_null;
    no_null.close_fd = 1;
    no_null.prefix = inject("open,openat", "error=EACCES", "/dev/null");
    const Outcome o = outcome_of(report, c.vek, c.args, no_null);
    EXPECT_EQ(o.run.status, c.failed);
    const std::string told =
        std::string(
            "closed, and '/dev/null' can't take its place: "
            "Permission denied") +
        (c.vek ? "\r\n" : "\n");
    EXPECT_NE(o.run.err.find(told), std::string::npos) << o.run.err;
    EXPECT_EQ(o.files.size(), c.vek ? 3u : 5u);
    EXPECT_TRUE(o.pld == o.pld_before);
  }
}

}  // namespace

namespace {

// The process folder in /proc of the vekcheck that runs in folder where,
// or "" when there is none.
std::string vekcheck_in(const std::string& where) {
  std::string found;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc != nullptr ? readdir(proc) : nullptr) {
    const std::string p = std::string("/proc/") + e->d_name;
    char cwd[4096];
    const ssize_t n = readlink((p + "/cwd").c_str(), cwd, sizeof cwd);
    if (n > 0 && std::string(cwd, n) == where &&
        read_file(p + "/comm") == "vekcheck\n") {
      found = p;
      break;
    }
  }
  if (proc != nullptr) closedir(proc);
  return found;
}

// True when the vekcheck that runs in folder dir stands in the system
// call number call (held there by strace).
bool in_call(const std::string& dir, long call) {
  char* real = realpath(dir.c_str(), nullptr);
  const std::string where = real != nullptr ? real : dir;
  free(real);
  const std::string p = vekcheck_in(where);
  const std::string want = std::to_string(call) + " ";
  return !p.empty() &&
         read_file(p + "/syscall").compare(0, want.size(), want) == 0;
}

// Starts "vekcheck --fix t" in folder dir under strace with the injection
// inject, its standard output and error into files out and err of folder
// log; the process of strace, or -1.
pid_t start_fix(const std::string& dir, const std::string& log,
                const std::string& inject) {
  std::vector<std::string> words = strace_prefix();
  words.insert(words.end(), {"-e", inject, vekcheck_path(), "--fix", "t"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  const std::string out = log + "/out", err = log + "/err";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Nothing that allocates from here on.
  const int in = open("/dev/null", O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(127);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// NAME.pld changed while --fix runs, between the comparison and the
// rename (held back there by strace): it is left as the change made it,
// with status 2, a message, and no temporary file behind; and a NAME.pld
// that is made where there was none is never replaced. Each change is made
// at the last check before the swap, at the swap itself, and at the rename
// of a file system that cannot swap.
TEST(VekcheckFix, AnEditMadeDuringTheRunIsKept) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir vek_dir;
  write_file(vek_dir.path("t.rpt"), kReport);
  ASSERT_EQ(run_vek_in(vek_dir.path(), {"t"}).status, 0);
  const std::string vek_pld = read_file(vek_dir.path("t.pld"));
  const std::string changed =
      "vekcheck: 't.pld' changed during the run (an edit, or another file in "
      "its place): left as it is, and nothing in it is fixed\n";
  const std::string made =
      "vekcheck: 't.pld' was made during the run, where there was none at "
      "its start: left as it is, and nothing in it is fixed\n";
  const struct {
    const char* name;
    bool old;          // t.pld is vek's at the start
    const char* edit;  // a shell command run in the folder meanwhile
    std::string err;
    std::string after;  // what t.pld then holds ("" for a link)
  } cases[] = {
      {"saved over", true, "printf 'mine\\r\\n' > n && mv n t.pld", changed,
       "mine\r\n"},
      {"written in place", true,
       "printf 'CHIP' | dd of=t.pld conv=notrunc status=none", changed,
       vek_pld},
      {"made", false, "printf 'mine\\r\\n' > t.pld", made, "mine\r\n"},
      {"a link swapped in", true, "ln -s t.rpt n && mv n t.pld", changed, ""},
      {"removed", true, "rm t.pld", changed, ""},
      {"given other permissions", true, "chmod o+x t.pld", changed, vek_pld},
      // Only the time of the last change tells this one, which the swap
      // itself sets: it is found before the swap.
      {"written in place, its time set back", true,
       "touch -r t.pld o && printf 'CHIP' | dd of=t.pld conv=notrunc "
       "status=none && touch -r o t.pld && rm o",
       changed, vek_pld},
  };
  const struct {
    const char* where;
    long call;  // the system call where the change is made
    std::string inject;
  } moments[] = {
      {"the sync", SYS_fsync, "inject=fsync:delay_exit=3000000"},
      {"the swap", SYS_renameat2, "inject=renameat2:delay_enter=3000000"},
      // A call that strace fails stands as number -1.
      {"a rename", -1, "inject=renameat2:error=EINVAL:delay_enter=3000000"},
  };
  // Every case at once, each in its folder, each run with its edit. The
  // runs are started and waited for by this thread alone, with no other
  // thread that could hold a lock when it forks (the sanitizers' allocator
  // would stay locked in the child).
  struct Run {
    TempDir dir;
    TempDir log;  // the run's standard output and error
    std::set<std::string> before;
    pid_t pid = -1;
    RunResult r;
    bool seen = false;
    int edited = -1;
  };
  std::vector<std::unique_ptr<Run>> runs;
  const auto skipped = [](const auto& m, const auto& c) {
    return std::string(m.where) == "the swap" &&
           std::string(c.name).find("time set back") != std::string::npos;
  };
  for (const auto& m : moments) {
    for (const auto& c : cases) {
      if (skipped(m, c)) continue;
      runs.emplace_back(new Run);
      Run* run = runs.back().get();
      write_file(run->dir.path("t.rpt"), kReport);
      if (c.old) write_file(run->dir.path("t.pld"), vek_pld);
      run->before = files_in(run->dir.path());
      run->pid = start_fix(run->dir.path(), run->log.path(), m.inject);
      ASSERT_GT(run->pid, 0);
    }
  }
  // Each change as soon as its run stands in the call.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (size_t left = runs.size();
       left > 0 && std::chrono::steady_clock::now() < deadline;) {
    size_t i = 0;
    for (const auto& m : moments) {
      for (const auto& c : cases) {
        if (skipped(m, c)) continue;
        Run& run = *runs[i++];
        if (run.seen || !in_call(run.dir.path(), m.call)) continue;
        run.seen = true;
        run.edited =
            system(("cd '" + run.dir.path() + "' && " + c.edit).c_str());
        left--;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& run : runs) {
    int wstatus = 0;
    waitpid(run->pid, &wstatus, 0);
    run->r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run->r.out = read_file(run->log.path("out"));
    run->r.err = read_file(run->log.path("err"));
  }
  size_t i = 0;
  for (const auto& m : moments) {
    for (const auto& c : cases) {
      if (skipped(m, c)) continue;
      SCOPED_TRACE(std::string(c.name) + " at " + m.where);
      Run& run = *runs[i++];
      const RunResult& r = run.r;
      ASSERT_TRUE(run.seen);
      ASSERT_EQ(run.edited, 0);
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_EQ(r.err, c.err);
      std::string edit = c.after;
      if (std::string(c.name).compare(0, 16, "written in place") == 0)
        edit.replace(0, 4, "CHIP");
      struct stat st;
      const bool there = lstat(run.dir.path("t.pld").c_str(), &st) == 0;
      EXPECT_EQ(there, std::string(c.name) != "removed");
      if (!edit.empty()) {
        EXPECT_EQ(read_file(run.dir.path("t.pld")), edit);
      } else if (there) {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
      }
      std::set<std::string> want = run.before;
      want.insert("t.pld");
      if (!there) want.erase("t.pld");
      EXPECT_EQ(files_in(run.dir.path()), want);
    }
  }
}

namespace {

constexpr uid_t kNobody = 65534;

// The wrapper that runs a command as a user other than root: none when the
// tests already run as one, setpriv when they run as root. False when
// neither can be had.
bool as_other_user(std::vector<std::string>* prefix) {
  prefix->clear();
  if (geteuid() != 0) return true;
  *prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  return system(
             "setpriv --reuid=65534 --regid=65534 --clear-groups true "
             ">/dev/null 2>&1") == 0;
}

// A folder that every user may write in, with t.rpt and vek's t.pld and
// t.vek, all of owner (as root; else the user's own).
void shared_folder(const TempDir& dir, uid_t owner, gid_t group) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  write_file(dir.path("t.rpt"), kReport);
  ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
  if (geteuid() != 0) return;
  for (const char* f : {"t.rpt", "t.pld", "t.vek"})
    ASSERT_EQ(chown(dir.path(f).c_str(), owner, group), 0);
}

}  // namespace

// A read-only NAME.pld, which vek refuses to write, --fix leaves as it is,
// with status 2 and vek's reason.
TEST(VekcheckFix, ANamePldThatVekCannotWriteIsLeftAsItIs) {
  RunOptions opt;
  if (!as_other_user(&opt.prefix))
    GTEST_SKIP() << "no user other than root to run as";
  TempDir dir;
  shared_folder(dir, kNobody, kNobody);
  ASSERT_EQ(chmod(dir.path("t.pld").c_str(), 0444), 0);
  const std::string vek_pld = read_file(dir.path("t.pld"));
  const std::set<std::string> before = files_in(dir.path());
  RunResult vek = run_vek_in(dir.path(), {"t"}, opt);
  EXPECT_NE(vek.err.find("Can't open output file 't.pld'"), std::string::npos)
      << vek.out << vek.err;
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vekcheck: can't write 't.pld': Permission denied: left as it "
            "is\n");
  EXPECT_EQ(read_file(dir.path("t.pld")), vek_pld);
  EXPECT_EQ(files_in(dir.path()), before);
}

// The new NAME.pld keeps the old one's owner, group and permissions; where
// it cannot (a user may give a file to no one else), the old one is left
// as it is, with status 2 and the reason.
TEST(VekcheckFix, KeepsTheOwnerGroupAndPermissionsOrLeavesTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  std::vector<std::string> nobody;
  if (!as_other_user(&nobody)) GTEST_SKIP() << "setpriv cannot run here";
  const std::vector<std::string> fchown = inject("fchown", "error=EPERM");
  const std::vector<std::string> fchmod = inject("fchmod", "error=EPERM");
  const std::string owner_err =
      "vekcheck: 't.pld' belongs to another user or group, which a new file "
      "could not be given: left as it is\n";
  const struct {
    const char* name;
    std::vector<std::string> prefix;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    std::string err;  // "" when t.pld is written
  } cases[] = {
      {"root's file, fixed by another user", nobody, 0, 0, 0666, owner_err},
      {"the user's file of root's group", nobody, kNobody, 0, 0666, owner_err},
      {"another user's file, fixed by root", {}, kNobody, kNobody, 0640, ""},
      {"a file with the set-group-ID bit", {}, kNobody, 0, 02660, ""},
      {"a file that may be run", {}, 0, 0, 0755, ""},
      {"a file that others may run", {}, 0, 0, 0645, ""},
      {"an owner that cannot be given", fchown, kNobody, 0, 0640, owner_err},
      {"permissions that cannot be given", fchmod, 0, 0, 0640,
       "vekcheck: 't.pld' has permissions that a new file could not be "
       "given: left as it is\n"},
      // A file system that keeps neither (a FAT volume) refuses them, but
      // gives the new file what the old one has.
      {"the owner the new file has", fchown, 0, 0, 0644, ""},
      {"the permissions the new file has", fchmod, 0, 0, 0644, ""},
  };
  const mode_t mask = umask(022);  // a new file's permissions: 0644
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.prefix.empty() && c.prefix[0] == "strace" && !can_trace()) continue;
    TempDir dir;
    shared_folder(dir, c.uid, c.gid);
    ASSERT_EQ(chmod(dir.path("t.pld").c_str(), c.mode), 0);
    const std::string vek_pld = read_file(dir.path("t.pld"));
    RunOptions opt;
    opt.prefix = c.prefix;
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 2) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.path("t.pld")), c.err.empty() ? kFixed : vek_pld);
    struct stat st;
    ASSERT_EQ(stat(dir.path("t.pld").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
  }
  umask(mask);
}

// A run killed while it writes (SIGKILL, which no process can catch)
// leaves its temporary file; the next run removes it, says so, and writes
// NAME.pld.
TEST(VekcheckFix, TheNextRunRemovesWhatAKilledRunLeft) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  write_file(dir.path("t.rpt"), kReport);
  ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
  const std::string vek_pld = read_file(dir.path("t.pld"));
  RunOptions opt;
  opt.prefix = inject("fsync", "signal=KILL");
  RunResult killed = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
  EXPECT_NE(killed.status, 0);
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek",
                                   "t.pld.vekcheck-0.tmp"}));
  EXPECT_EQ(read_file(dir.path("t.pld")), vek_pld);
  // Where it cannot be removed, it is named, and the next name is taken.
  opt.prefix = fail_call("unlink", "EPERM", "1");
  RunResult kept = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
  EXPECT_EQ(kept.status, 0) << kept.out;
  EXPECT_EQ(kept.err,
            "vekcheck: warning: can't remove the temporary file "
            "'t.pld.vekcheck-0.tmp': Operation not permitted\n");
  EXPECT_EQ(read_file(dir.path("t.pld")), kFixed);
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek",
                                   "t.pld.vekcheck-0.tmp"}));
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err,
            "vekcheck: removed 't.pld.vekcheck-0.tmp', which an earlier run "
            "left behind when it was stopped\n");
  EXPECT_EQ(read_file(dir.path("t.pld")), kFixed);
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
}

// A design name as long as vek takes gives a temporary name that the
// folder takes too; a folder that takes no new file is named as what
// failed, not NAME.pld.
TEST(VekcheckFix, TheTemporaryFileIsNamedAsWhatFailed) {
  TempDir dir;
  const std::string name(244, 'n');
  write_file(dir.path(name + ".rpt"), kReport);
  ASSERT_EQ(run_vek_in(dir.path(), {name}).status, 0);
  RunResult r = run_vekcheck_in(dir.path(), {"--fix", name});
  EXPECT_EQ(r.status, 0) << r.err;
  // All but the chip line, which names the design.
  const std::string pld = read_file(dir.path(name + ".pld"));
  EXPECT_EQ(pld.substr(pld.find("\r\n")), kFixed.substr(kFixed.find("\r\n")));

  RunOptions opt;
  if (!as_other_user(&opt.prefix))
    GTEST_SKIP() << "no user other than root to run as";
  TempDir shared;
  shared_folder(shared, kNobody, kNobody);
  ASSERT_EQ(chmod(shared.path("t.pld").c_str(), 0666), 0);
  ASSERT_EQ(chmod(shared.path().c_str(), 0555), 0);
  const std::string vek_pld = read_file(shared.path("t.pld"));
  RunResult w = run_vekcheck_in(shared.path(), {"--fix", "t"}, opt);
  EXPECT_EQ(w.status, 2);
  EXPECT_EQ(w.err,
            "vekcheck: can't create a temporary file in '.': Permission "
            "denied\n");
  EXPECT_EQ(read_file(shared.path("t.pld")), vek_pld);
  ASSERT_EQ(chmod(shared.path().c_str(), 0777), 0);
}

// A temporary file whose name cannot be removed (the old NAME.pld after
// the swap, a temporary file given up, the copy of a piped report, the
// spool of a long diff) is named on standard error; the status stays what
// the check and NAME.pld make it.
TEST(VekcheckFix, ATemporaryFileThatCannotBeRemovedIsNamed) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  std::string big = kHeader + "CHIP t iFX780\r\n";
  for (int i = 0; i < 60000; i++) big += "q0.aclk = CLK\r\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string report;
    bool vek;    // t.pld is vek's at the start, else the fixed file
    bool piped;  // the report comes through a pipe
    int status;
    std::string left;  // the file left, from the folder
  } cases[] = {
      {"the old file swapped out",
       {"--fix", "t"},
       kReport,
       true,
       false,
       0,
       "t.pld.vekcheck-0.tmp"},
      {"the new file given up",
       {"--fix", "t"},
       kReport,
       false,
       false,
       0,
       "t.pld.vekcheck-0.tmp"},
      {"the copy of a piped report",
       {"s"},
       kReport,
       true,
       true,
       1,
       "tmp/vekcheck-"},
      {"the spool of a long diff",
       {"--diff", "t"},
       big,
       true,
       false,
       1,
       "tmp/vekcheck-"},
  };
  {
    // A spool whose name goes: nothing to tell, nothing left.
    TempDir dir;
    ASSERT_EQ(mkdir(dir.path("tmp").c_str(), 0700), 0);
    write_file(dir.path("t.rpt"), big);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    RunOptions opt;
    opt.prefix = {"env", "TMPDIR=" + dir.path("tmp")};
    RunResult r = run_vekcheck_in(dir.path(), {"--diff", "t"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files_in(dir.path("tmp")), (std::set<std::string>{".", ".."}));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.path("tmp").c_str(), 0700), 0);
    write_file(dir.path("t.rpt"), c.report);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    if (!c.vek) {
      ASSERT_EQ(run_vekcheck_in(dir.path(), {"--fix", "t"}).status, 0);
    }
    const std::string pld = read_file(dir.path("t.pld"));
    RunOptions opt;
    opt.prefix = {"env", "TMPDIR=" + dir.path("tmp")};
    for (const std::string& w : inject("unlink", "error=EPERM"))
      opt.prefix.push_back(w);
    if (c.piped) {
      ASSERT_EQ(symlink("/dev/stdin", dir.path("s.rpt").c_str()), 0);
      opt.stdin_fd = pipe_holding(c.report);
      ASSERT_GE(opt.stdin_fd, 0);
    }
    RunResult r = run_vekcheck_in(dir.path(), c.args, opt);
    if (c.piped) close(opt.stdin_fd);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string head =
        "vekcheck: warning: can't remove the temporary file '";
    const size_t at = r.err.find(head);
    ASSERT_NE(at, std::string::npos) << r.err;
    const size_t end = r.err.find("': Operation not permitted\n", at);
    ASSERT_NE(end, std::string::npos) << r.err;
    const std::string left =
        r.err.substr(at + head.size(), end - at - head.size());
    // A file of TMPDIR is named by its path, one beside t.pld as t.pld is.
    const bool in_tmp = c.left.compare(0, 4, "tmp/") == 0;
    const std::string want = in_tmp ? dir.path(c.left) : c.left;
    EXPECT_EQ(left.compare(0, want.size(), want), 0) << left;
    EXPECT_TRUE(file_exists(in_tmp ? left : dir.path(left)));
    EXPECT_EQ(read_file(dir.path("t.pld")),
              c.args[0] == "--fix" ? kFixed : pld);
  }
}

// A file system that cannot swap two files in one step (renameat2 fails
// with EINVAL, or the kernel has no renameat2) gets the rename: NAME.pld is
// written, where it was vek's and where there was none; a rename that
// fails then leaves the old file whole.
TEST(VekcheckFix, AFileSystemThatCannotSwapGetsTheRename) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  const struct {
    const char* name;
    std::string inject;
    bool old;  // t.pld is vek's at the start
    int status;
  } cases[] = {
      {"EINVAL", "inject=renameat2:error=EINVAL", true, 0},
      {"ENOSYS", "inject=renameat2:error=ENOSYS", true, 0},
      {"none there", "inject=renameat2:error=EINVAL", false, 0},
      {"and a rename that fails", "inject=rename:error=EIO", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path("t.rpt"), kReport);
    ASSERT_EQ(run_vek_in(dir.path(), {"t"}).status, 0);
    const std::string vek_pld = read_file(dir.path("t.pld"));
    if (!c.old) unlink(dir.path("t.pld").c_str());
    RunOptions opt;
    opt.prefix = strace_prefix();
    opt.prefix.insert(opt.prefix.end(),
                      {"-e", "inject=renameat2:error=EINVAL", "-e", c.inject});
    RunResult r = run_vekcheck_in(dir.path(), {"--fix", "t"}, opt);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(read_file(dir.path("t.pld")), c.status == 0 ? kFixed : vek_pld);
    EXPECT_EQ(r.err, c.status == 0 ? ""
                                   : "vekcheck: can't write 't.pld': "
                                     "Input/output error (it is left as it "
                                     "was)\n");
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{".", "..", "t.rpt", "t.pld", "t.vek"}));
  }
}
