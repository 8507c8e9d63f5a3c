// End-to-end tests of vekcheck: the built command in a temporary folder,
// its console and exit status, and its agreement with what vek writes.
#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/run.h"
#include "tests/texts.h"

namespace {

TEST(Vekcheck, ChecksTheShippedExampleAndWritesNoFile) {
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  RunResult r = run_vekcheck_in(dir.path(), {"count4"});
  const char kOption[] =
      "note: vek blanks the option line, so its options are dropped: set "
      "them in the translator if the design needs them [options-dropped]\n";
  const char kRegister[] =
      " belongs to a J-K or S-R register: vek puts two note lines before "
      "it; write the register in the translator's syntax (the note line: "
      "';This register uses J-Ks,or S-Rs, see wmk.pld or "
      "hy.pld example') [jk-sr-register]\n";
  EXPECT_EQ(
      r.out,
      std::string("count4.rpt:12:1: ") + kOption +
          "count4.rpt:13:10: " + kOption +
          "count4.rpt:20:18: note: the signal 'RDY' is a latched output: vek "
          "puts "
          "two note lines before it; write the latch in the translator's "
          "syntax (the note line: ';This signal is a "
          "latched output, see zq.pld example file in') [latched]\n"
          "count4.rpt:21:18: note: the signal 'DIR' may be bi-directional: vek "
          "puts a note line before it; check its direction (the note line: "
          "';This signal may be bi-directional, see "
          "KORDA reference guide (4-18).') [pin-feedback]\n"
          "count4.rpt:41:1: note: the register input 'JK0.J'" +
          kRegister + "count4.rpt:42:1: note: the register input 'JK0.K'" +
          kRegister + "count4.rpt: 0 warnings, 6 notes\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "count4.rpt"}));

  // With standard input closed, the report is opened as descriptor 0.
  RunOptions closed;
  closed.close_stdin = true;
  RunResult c = run_vekcheck_in(dir.path(), {"count4"}, closed);
  EXPECT_EQ(c.out, r.out);
  EXPECT_EQ(c.status, 0);
}

const char kHelp[] =
    "usage: vekcheck [--fix | --diff] [--format=FORMAT] NAME...\n"
    "\n"
    "Checks NAME.rpt, a PLDshell report, for the lines that 'vek NAME' will\n"
    "write otherwise than they mean, and for what is left to finish by hand\n"
    "in NAME.pld. Prints one line for each finding, in the order of the\n"
    "report, then the number of warnings and notes; given several names,\n"
    "checks each design in turn:\n"
    "\n"
    "  NAME.rpt:LINE:COLUMN: warning: TEXT [KIND]  vek writes it otherwise\n"
    "  NAME.rpt:LINE:COLUMN: note: TEXT [KIND]     work left to do by hand\n"
    "\n"
    "Give NAME or the report NAME.rpt itself: an argument that ends in .rpt\n"
    "and is a file names that report. Without --fix it writes and changes\n"
    "no file.\n"
    "'man vekcheck' tells what each KIND means.\n"
    "\n"
    "  --fix      write NAME.pld as the design means it: vek's lines where\n"
    "             vek converts a line as meant, the lines as meant where\n"
    "             not, ranges as their names; says which warnings that\n"
    "             fixes. A NAME.pld that is not vek's is left as it is\n"
    "  --diff     print what --fix would change in NAME.pld as it stands, as\n"
    "             a patch for 'patch -p0', and write no file\n"
    "  --format=text|json|sarif\n"
    "             print the findings as text (the default), as one JSON\n"
    "             document or as one SARIF 2.1.0 log, each finding a\n"
    "             record with its fix; with --diff, in place of the patch\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 no warning, 1 at least one warning, 2 a report could\n"
    "not be checked or standard output not written; with several names,\n"
    "the highest of them. With --fix: 0 NAME.pld written and every warning\n"
    "fixed, 1 a warning not fixed, 2 a file not read or written, NAME.pld\n"
    "left as it is, or standard output not written (standard error then\n"
    "tells what became of NAME.pld). A temporary file that cannot be\n"
    "removed is named on standard error and changes no status.\n";

TEST(Vekcheck, CommandLineAndExitStatus) {
  TempDir dir;
  write_file(dir.path("bad.rpt"), "1\n2\n3\n4\n5\n6\n7\nX_PIN = 1\n");
  write_file(dir.path("-x.rpt"), source_file("examples/count4.rpt"));
  // Reading a process's own memory at offset 0 fails with EIO.
  ASSERT_EQ(symlink("/proc/self/mem", dir.path("mem.rpt").c_str()), 0);
  const std::string usage =
      "usage: vekcheck [--fix | --diff] [--format=FORMAT] NAME...\n";
  struct {
    std::vector<std::string> args;
    int status;
    std::string out_begins, err;
  } cases[] = {
      {{"--help"}, 0, kHelp, ""},
      {{"--version"}, 0, "vekcheck " VEK_VERSION "\n", ""},
      {{"none", "--help"}, 0, kHelp, ""},  // no name is checked then
      {{}, 2, "", "vekcheck: no design name\n" + usage},
      {{"a", "b"},
       2,
       "",
       "vekcheck: can't open 'a.rpt': No such file or directory\n"
       "vekcheck: can't open 'b.rpt': No such file or directory\n"},
      {{"none.rpt"},
       2,
       "",  // neither none.rpt nor none.rpt.rpt: it names the file typed
       "vekcheck: can't open 'none.rpt': No such file or directory\n"},
      {{"bad.rpt/x.rpt"},
       2,
       "",
       "vekcheck: can't open 'bad.rpt/x.rpt': Not a directory\n"},
      {{"-x"}, 2, "", "vekcheck: unknown option: -x\n" + usage},
      {{"--", "-x"}, 0, "-x.rpt:12:1: note", ""},
      {{"-"},
       2,
       "",  // a lone "-" is a name, as in most commands
       "vekcheck: can't open '-.rpt': No such file or directory\n"},
      {{"none"},
       2,
       "",
       "vekcheck: can't open 'none.rpt': No such file or directory\n"},
      {{"mem"}, 2, "", "vekcheck: can't read 'mem.rpt': Input/output error\n"},
      {{"bad"},
       1,
       "bad.rpt:8:3: warning: 'PIN' inside the name 'X_PIN' makes vek take "
       "the line for a pin line",
       ""},
  };
  for (const auto& c : cases) {
    RunResult r = run_vekcheck_in(dir.path(), c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins) << what;
    if (c.status == 0 && c.args[0][0] == '-' && c.args[0] != "--") {
      EXPECT_EQ(r.out, c.out_begins) << what;  // --help and --version whole
    }
    if (c.out_begins.empty()) {
      EXPECT_EQ(r.out, "") << what;
    }
    EXPECT_EQ(r.err, c.err) << what;
  }
  RunResult r = run_vekcheck_in(dir.path(), {"bad"});
  EXPECT_NE(r.out.find("\nbad.rpt: 2 warnings, 1 note\n"), std::string::npos)
      << r.out;
}

// An argument that ends in .rpt names that report where the file is there,
// or where NAME.rpt is not, so that "vekcheck *.rpt" checks each report of
// a folder once; the design's name, which the chip line carries, is the
// file's without .rpt.
TEST(Vekcheck, TakesAReportForItsDesign) {
  TempDir dir;
  const std::string header = "1\n2\n3\n4\n5\n6\n7\n";
  for (const char* name : {"a", "a.rpt", "b.rpt", ""}) {
    write_file(dir.path(name + std::string(".rpt")),
               header + "CHIP x iFX780 ; c\nSIMULATION\n");
  }
  auto chip = [](const std::string& file, const std::string& name) {
    return file +
           ":8:15: warning: vek puts the chip line in place of the "
           "whole line, its comment too: vek writes 'CHIP " +
           name + " GENERIC', where the line means 'CHIP " + name +
           " GENERIC ; c' [comment-lost]\n" + file + ": 1 warning, 0 notes\n";
  };
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"a"}, chip("a.rpt", "A")},
      {{"a.rpt"}, chip("a.rpt", "A")},  // not a.rpt.rpt, which is there too
      {{"a.rpt.rpt"}, chip("a.rpt.rpt", "A.RPT")},
      {{"a.rpt", "a.rpt.rpt", "b.rpt.rpt"},  // what *.rpt gives
       chip("a.rpt", "A") + chip("a.rpt.rpt", "A.RPT") +
           chip("b.rpt.rpt", "B.RPT")},
      {{"b.rpt"}, chip("b.rpt.rpt", "B.RPT")},  // no b.rpt: the design b.rpt
      {{".rpt"}, chip(".rpt", "")},
  };
  for (const auto& c : cases) {
    RunResult r = run_vekcheck_in(dir.path(), c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.status, 1) << c.args[0];
  }
}

// Several names are checked in turn, each with its count line, and the
// status is the highest of theirs.
TEST(Vekcheck, ChecksEachDesignInTurn) {
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  write_file(dir.path("bad.rpt"), "1\n2\n3\n4\n5\n6\n7\nX_PIN = 1\n");
  RunResult r = run_vekcheck_in(dir.path(), {"count4", "count4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 14);
  r = run_vekcheck_in(dir.path(), {"count4", "bad", "count4"});
  EXPECT_EQ(r.status, 1);
  const size_t first = r.out.find("count4.rpt: 0 warnings, 6 notes\n");
  const size_t bad = r.out.find("bad.rpt: 2 warnings, 1 note\n");
  const size_t last = r.out.rfind("count4.rpt: 0 warnings, 6 notes\n");
  EXPECT_LT(first, bad);
  EXPECT_LT(bad, last);
  EXPECT_NE(last, std::string::npos);
  r = run_vekcheck_in(dir.path(), {"bad", "none"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("bad.rpt: 2 warnings, 1 note\n"), std::string::npos);
  EXPECT_EQ(r.err,
            "vekcheck: can't open 'none.rpt': No such file or directory\n");
}

// A name longer than any one message: a folder path of over 700
// characters. Every message still names the report whole.
TEST(Vekcheck, NamesAReportOfAnyLength) {
  TempDir dir;
  std::string folder;
  for (int i = 0; i < 7; i++) {
    folder += (i ? "/" : "") + std::string(100, 'd');
    ASSERT_EQ(mkdir(dir.path(folder).c_str(), 0777), 0);
  }
  const std::string name = folder + "/t";
  write_file(dir.path(name + ".rpt"), "1\n2\n3\n4\n5\n6\n7\nX_PIN = 1\n");
  RunResult r = run_vekcheck_in(dir.path(), {name});
  const std::string first = name + ".rpt:8:3: warning: 'PIN' inside";
  EXPECT_EQ(r.out.substr(0, first.size()), first);
  EXPECT_NE(r.out.find("\n" + name + ".rpt: 2 warnings, 1 note\n"),
            std::string::npos);
  EXPECT_EQ(r.status, 1);
  r = run_vekcheck_in(dir.path(), {name + "x"});
  EXPECT_EQ(r.err, "vekcheck: can't open '" + name +
                       "x.rpt': No such file or directory\n");
}

// Standard output that cannot be written is a failure of the check.
TEST(Vekcheck, FailedStandardOutputEndsWithStatus2) {
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  RunOptions full;
  full.stdout_fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(full.stdout_fd, 0);
  RunResult r = run_vekcheck_in(dir.path(), {"count4"}, full);
  close(full.stdout_fd);
  EXPECT_EQ(r.err,
            "vekcheck: can't write to standard output: No space left on "
            "device\n");
  EXPECT_EQ(r.status, 2);
}

// With both streams on one file, as in a CI log, each line stays whole and
// in its place: the messages of many missing reports come after the
// findings before them, none cut by another line.
TEST(Vekcheck, BothStreamsOnOneFileKeepEachLineWhole) {
  TempDir dir;
  write_file(dir.path("m.rpt"), "");
  std::vector<std::string> args = {"m"};
  std::string want =
      "m.rpt:1:1: warning: the design section ends without a chip line (a "
      "line with 'CHIP' and 'FX'): the design file will have none "
      "[no-chip-line]\n"
      "m.rpt:1:1: note: the report has no stop marker ('INTEL Logic "
      "Optimizing' after the header, or 'SIMULATION'): vek copies every line "
      "to its end [no-stop-marker]\n"
      "m.rpt: 1 warning, 1 note\n";
  for (int i = 1; i <= 80; i++) {
    const std::string name = "x" + std::to_string(100 + i).substr(1);
    args.push_back(name);
    want +=
        "vekcheck: can't open '" + name + ".rpt': No such file or directory\n";
  }
  args.push_back("m");
  want += want.substr(0, want.find("vekcheck: "));
  RunOptions one_file;
  one_file.err_to_out = true;
  RunResult r = run_vekcheck_in(dir.path(), args, one_file);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, want);
}

// Runs vekcheck on NAME in dir under strace, with the when-th call of the
// kind given on NAME.rpt failing with EIO.
RunResult run_with_eio(const std::string& dir, const std::string& name,
                       const std::string& call, const std::string& when) {
  RunOptions opt;
  opt.prefix = fail_call(call, "EIO", when, name + ".rpt");
  return run_vekcheck_in(dir, {name}, opt);
}

// A report that cannot be closed could not be read to its end: vekcheck
// fails as vek does, for each of its two walks over the report and for
// the report itself.
TEST(Vekcheck, FailedCloseOfTheReportEndsWithStatus2) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  for (const char* when : {"1", "2", "3"}) {
    RunResult r = run_with_eio(dir.path(), "count4", "close", when);
    EXPECT_EQ(r.status, 2) << when;
    EXPECT_NE(r.err.find("vekcheck: can't read 'count4.rpt': Input/output "
                         "error\n"),
              std::string::npos)
        << when << ": " << r.err;
    EXPECT_EQ(r.out.find(" warnings, "), std::string::npos) << when;
  }
}

// Each walk starts at the report's first byte, through a descriptor of
// its own: when the seek or the copy of the descriptor fails, for either
// walk, vekcheck fails with status 2 and tells no findings.
TEST(Vekcheck, FailedStartOfAWalkEndsWithStatus2) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  for (const char* call : {"lseek", "dup"}) {
    for (const char* when : {"1", "2"}) {
      SCOPED_TRACE(std::string(call) + " " + when);
      RunResult r = run_with_eio(dir.path(), "count4", call, when);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("vekcheck: can't read 'count4.rpt': Input/output "
                           "error\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

// The status of the report that cannot be told, at its open or before
// the walks, ends the check with status 2.
TEST(Vekcheck, FailedStatusOfTheReportEndsWithStatus2) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  write_file(dir.path("count4.rpt"), source_file("examples/count4.rpt"));
  const struct {
    const char* when;
    const char* err;
  } cases[] = {
      {"1", "vekcheck: can't open 'count4.rpt': Input/output error\n"},
      {"2", "vekcheck: can't read 'count4.rpt': Input/output error\n"}};
  for (const auto& c : cases) {
    RunResult r = run_with_eio(dir.path(), "count4", "newfstatat", c.when);
    EXPECT_EQ(r.status, 2) << c.when;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.when << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.when;
  }
}

// vekcheck reads what stands behind a Ctrl-Z to tell whether data is lost
// there; when that read fails, on either walk, it cannot tell, and fails.
TEST(Vekcheck, FailedReadBehindACtrlZEndsWithStatus2) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  TempDir dir;
  // Blanks behind the Ctrl-Z up to the next block, which holds data.
  std::string report =
      "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nCHIP z iFX780\r\nX = "
      "A\r\n\x1a";
  report += std::string(700 - report.size(), ' ') + "lost\r\n";
  write_file(dir.path("z.rpt"), report);
  // The first read of each walk is the block with the Ctrl-Z, the second
  // the block behind it; "2+" fails that read and every one after it.
  for (const char* when : {"2", "4", "2+"}) {
    RunResult r = run_with_eio(dir.path(), "z", "read", when);
    EXPECT_EQ(r.status, 2) << when;
    // strace may say where the path it watches leads.
    EXPECT_NE(r.err.find("vekcheck: can't read 'z.rpt': Input/output "
                         "error\n"),
              std::string::npos)
        << when << ": " << r.err;
    EXPECT_EQ(r.out, "") << when;
  }
}

// A design name of 200 characters: the chip line that vek writes for the
// chip statement is longer than any line that a rule rebuilds, and is as
// meant.
TEST(Vekcheck, TakesTheChipLineOfALongName) {
  TempDir dir;
  const std::string name(200, 'd');
  write_file(dir.path(name + ".rpt"),
             "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nCHIP x iFX780\r\n"
             "Q.D = A\r\nSIMULATION\r\n");
  RunResult r = run_vekcheck_in(dir.path(), {name});
  EXPECT_EQ(r.out, name + ".rpt: 0 warnings, 0 notes\n");
  EXPECT_EQ(r.status, 0);
}

// Text behind a Ctrl-Z that runs on past the block of the Ctrl-Z: vekcheck
// looks at it to tell that data is lost, and reads none of it as more of
// the line, which would then seem long.
TEST(Vekcheck, ReadsNoLineBehindACtrlZ) {
  TempDir dir;
  std::string report =
      "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nCHIP z iFX780\r\n";
  for (int i = 0; i < 300; i++)
    report += "Q" + std::to_string(i) + ".D = A\r\n";
  report += "B = C\x1a";
  for (int i = 0; i < 60; i++) report += "text behind it ";
  report += "\r\nmore\r\n";
  write_file(dir.path("z.rpt"), report);
  RunResult r = run_vekcheck_in(dir.path(), {"z"});
  // The Ctrl-Z's warning is the one warning.
  EXPECT_EQ(r.out.find(": warning: "), r.out.find(": warning: a Ctrl-Z"));
  EXPECT_EQ(r.out.rfind(": warning: "), r.out.find(": warning: a Ctrl-Z"));
  EXPECT_NE(r.out.find("z.rpt:309:6: warning: a Ctrl-Z"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.status, 1);
}

// Writes bytes into the descriptor in a process of its own, which ends
// when all is written or the reader is gone; returns its id. The last byte
// comes a moment after the others, so that a read gets it alone. The
// process closes reader, the other end of a pipe, so as not to hold it
// open.
pid_t write_in_child(int fd, const std::string& bytes, int reader = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (reader >= 0) close(reader);
  signal(SIGPIPE, SIG_DFL);
  for (size_t at = 0; at < bytes.size();) {
    if (at + 1 == bytes.size()) usleep(100000);
    const size_t end = at + 1 < bytes.size() ? bytes.size() - 1 : at + 1;
    const ssize_t n = write(fd, bytes.data() + at, end - at);
    if (n <= 0) _exit(1);
    at += static_cast<size_t>(n);
  }
  _exit(0);
}

// A report larger than a pipe holds, with a warning near its end.
std::string large_report() {
  std::string report = "1\n2\n3\n4\n5\n6\n7\nCHIP  t  iFX780\n";
  for (int i = 0; i < 20000; i++) report += "Q0.D = !Q0 * EN\n";
  // The last byte, without a line feed after it, decides a note.
  return report + "X_PIN = 1\nPIN 18 RDY LATCHED";
}

// A report that is no regular file is read once: through /dev/stdin from a
// pipe, and from a FIFO written once, vekcheck says what it says of the
// same bytes in a file, in bounded time.
TEST(Vekcheck, ChecksAReportThatIsNoFileAsTheSameBytesInAFile) {
  TempDir dir;
  const std::string report = large_report();
  write_file(dir.path("t.rpt"), report);
  const RunResult want = run_vekcheck_in(dir.path(), {"t"});
  ASSERT_EQ(want.status, 1);
  // The temporary copy goes into a folder of its own, to see it removed.
  ASSERT_EQ(mkdir(dir.path("tmp").c_str(), 0700), 0);
  RunOptions bounded;
  bounded.prefix = {"env", "TMPDIR=" + dir.path("tmp"), "timeout", "20"};

  ASSERT_EQ(symlink("/dev/stdin", dir.path("s.rpt").c_str()), 0);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const pid_t writer = write_in_child(fds[1], report, fds[0]);
  close(fds[1]);
  RunOptions piped = bounded;
  piped.stdin_fd = fds[0];
  RunResult r = run_vekcheck_in(dir.path(), {"s"}, piped);
  close(fds[0]);
  waitpid(writer, nullptr, 0);
  std::string out = r.out;
  for (size_t at; (at = out.find("s.rpt")) != std::string::npos;)
    out.replace(at, 5, "t.rpt");
  EXPECT_EQ(r.status, want.status);
  EXPECT_EQ(out, want.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(files_in(dir.path("tmp")), (std::set<std::string>{".", ".."}));

  const std::string fifo = dir.path("f.rpt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t fifo_writer = fork();
  if (fifo_writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    waitpid(write_in_child(fd, report), nullptr, 0);
    _exit(0);
  }
  r = run_vekcheck_in(dir.path(), {"f"}, bounded);
  // Unblocks a writer that is still waiting for a reader.
  close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  waitpid(fifo_writer, nullptr, 0);
  out = r.out;
  for (size_t at; (at = out.find("f.rpt")) != std::string::npos;)
    out.replace(at, 5, "t.rpt");
  EXPECT_EQ(r.status, want.status);
  EXPECT_EQ(out, want.out);
  EXPECT_EQ(r.err, "");
}

// Where no temporary copy can be made, vekcheck refuses a report that is
// no file, and says why.
TEST(Vekcheck, RefusesAReportThatIsNoFileWhereItCannotCopyIt) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/stdin", dir.path("s.rpt").c_str()), 0);
  const int in = open("/dev/null", O_RDONLY);
  RunOptions opt;
  opt.stdin_fd = in;
  opt.prefix = {"env", "TMPDIR=" + dir.path("none")};
  RunResult r = run_vekcheck_in(dir.path(), {"s"}, opt);
  close(in);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vekcheck: can't copy 's.rpt' into a temporary file: No such file "
            "or directory\n");
}

// A copy that cannot be written, here past a limit on the size of files,
// and a read of the report that fails, each end the check with status 2
// and their reason.
TEST(Vekcheck, FailsWhereAReportThatIsNoFileCannotBeCopied) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/stdin", dir.path("s.rpt").c_str()), 0);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const pid_t writer = write_in_child(fds[1], large_report(), fds[0]);
  close(fds[1]);
  RunOptions limited;
  limited.stdin_fd = fds[0];
  limited.fsize_limit = 4096;
  limited.prefix = {"timeout", "20"};
  RunResult r = run_vekcheck_in(dir.path(), {"s"}, limited);
  close(fds[0]);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vekcheck: can't copy 's.rpt' into a temporary file: File too "
            "large\n");

  SKIP_UNLESS_STRACE_CAN_TRACE();
  const std::string fifo = dir.path("f.rpt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t fifo_writer = fork();
  if (fifo_writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    waitpid(write_in_child(fd, large_report()), nullptr, 0);
    _exit(0);
  }
  r = run_with_eio(dir.path(), "f", "read", "1");
  close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  waitpid(fifo_writer, nullptr, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("vekcheck: can't read 'f.rpt': Input/output error\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
}

// The lines of a text, each ended by line_end: "\r\n" in a design file,
// "\n" on the console.
std::vector<std::string> lines_of(const std::string& text,
                                  const std::string& line_end) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find(line_end, at)) != std::string::npos;
       at = end + line_end.size())
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Undoes the escapes of a quoted text: control bytes are written \xNN.
std::string unquote(const std::string& q) {
  std::string s;
  for (size_t i = 1; i + 1 < q.size(); i++) {
    if (q[i] == '\\' && q[i + 1] == 'x') {
      s += static_cast<char>(strtol(q.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      s += q[i];
    }
  }
  return s;
}

// One line that a diagnostic says vek writes; note is set for a note line.
struct Said {
  bool note = false;
  std::string text;
};

// What a diagnostic says that vek writes for its line, up to the lines
// that it leaves out.
std::vector<Said> said(const std::string& diagnostic) {
  std::vector<Said> out;
  const std::string mark = "vek writes ", meant = ", where the line means";
  size_t at = diagnostic.find(mark);
  size_t end_at = diagnostic.find(meant);
  if (at == std::string::npos || end_at == std::string::npos) return out;
  at += mark.size();
  std::string rest = diagnostic.substr(at, end_at - at) + ", then ";
  for (size_t end; (end = rest.find(", then ")) != std::string::npos;
       rest = rest.substr(end + 7)) {
    std::string part = rest.substr(0, end);
    int n = atoi(part.c_str());
    if (part.find(" more line") != std::string::npos ||
        part.find("...") != std::string::npos)
      break;
    if (part.find(" note line") != std::string::npos)
      out.insert(out.end(), n, Said{true, ""});
    else if (part == "an empty line")
      out.push_back({false, ""});
    else if (part[0] != '\'' && part.find(" space") != std::string::npos)
      out.push_back({false, std::string(n, ' ')});
    else
      out.push_back({false, unquote(part)});
  }
  return out;
}

bool block_at(const std::vector<std::string>& pld, size_t i,
              const std::vector<Said>& block) {
  if (i + block.size() > pld.size()) return false;
  for (size_t k = 0; k < block.size(); k++) {
    const std::string& line = pld[i + k];
    if (block[k].note ? line.empty() || line[0] != ';' : line != block[k].text)
      return false;
  }
  return true;
}

// The lines of a report as vek reads them: cut at each line feed, with
// every carriage return left out.
std::vector<std::string> report_lines(const std::string& report) {
  std::string text;
  for (char c : report)
    if (c != '\r') text += c;
  std::vector<std::string> lines = lines_of(text, "\n");
  const size_t last = text.rfind('\n') + 1;
  if (last < text.size()) lines.push_back(text.substr(last));
  return lines;
}

// The lines of NAME.pld that vek writes for one report line alone, after a
// header of seven lines: what it writes for that line wherever it stands.
const std::vector<std::string>& vek_lines_for(const std::string& line) {
  static std::map<std::string, std::vector<std::string>> known;
  auto it = known.find(line);
  if (it != known.end()) return it->second;
  TempDir dir;
  write_file(dir.path("t.rpt"),
             "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n" + line + "\r\n");
  run_vek_in(dir.path(), {"t"});
  return known[line] = lines_of(read_file(dir.path("t.pld")), "\r\n");
}

bool is_note_line(const std::string& line) {
  for (const char* note :
       {kExpectedPinfbkNote, kExpectedLatchedNote1, kExpectedLatchedNote2,
        kExpectedRegisterNote1, kExpectedRegisterNote2})
    if (line == note) return true;
  return false;
}

bool is_blank_line(const std::string& line) {
  return line.find_first_not_of(std::string(" \t\0", 3)) == std::string::npos;
}

// The quoted text that follows prefix in the diagnostic, unquoted.
std::string quoted_after(const std::string& d, const std::string& prefix) {
  const size_t at = d.find(prefix) + prefix.size();
  return unquote(d.substr(at, d.find("' ", at) + 1 - at));
}

// Checks what a note says that vek does of its line (number, text) against
// what vek writes for the line, and against how far vek copied the report
// (vek_lines lines in NAME.vek, reads_before the reads ahead of the line).
void check_note_claims(const std::string& what, const std::string& d,
                       const std::string& line, size_t vek_lines,
                       size_t reads_before) {
  auto says = [&](const char* claim) {
    return d.find(claim) != std::string::npos;
  };
  if (says("vek does not convert the line")) {
    EXPECT_LE(vek_lines + 7, reads_before) << what << ": " << d;
    return;
  }
  EXPECT_GT(vek_lines + 7, reads_before) << what << ": vek copied it: " << d;
  const std::vector<std::string>& out = vek_lines_for(line);
  size_t notes = 0, blank = 0;
  for (const std::string& l : out) {
    notes += is_note_line(l);
    blank += is_blank_line(l);
  }
  auto expect = [&](bool holds) {
    EXPECT_TRUE(holds) << what << ": " << d << "\nline: " << show_bytes(line);
  };
  if (says("vek puts two note lines before it")) expect(notes == 2);
  if (says("vek puts a note line before it")) expect(notes == 1);
  if (says("vek writes no note line for it")) expect(notes == 0);
  if (says("vek puts the ")) {
    // NAMED before it instead of MEANT: the lines named are the ones written.
    const std::string put = d.substr(0, d.find(" instead of "));
    auto named = [&](const char* name) {
      return put.find(name) != std::string::npos;
    };
    expect(notes == (named("the bi-directional note line") ? 1u : 0u) +
                        (named("the two latch note lines") ? 2u : 0u) +
                        (named("the two J-K and S-R note lines") ? 2u : 0u));
  }
  if (says("vek blanks the option line"))
    expect(!out.empty() && out[0] == std::string(line.size(), ' '));
  if (says("vek turns the option line into blanks"))
    expect(blank + notes == out.size());
  if (says("vek does not blank the option line"))
    expect(!out.empty() && out[0] != std::string(line.size(), ' '));
  if (says("vek reads the option line in parts"))
    expect(line.size() > 79 && blank + notes < out.size());
  const bool leaves = says("vek leaves the range '");
  if (leaves || says("vek does not keep the range '")) {
    const std::string range = quoted_after(
        d, leaves ? "vek leaves the range " : "vek does not keep the range ");
    bool found = false;
    for (const std::string& l : out)
      found = found || l.find(range) != std::string::npos;
    expect(found == leaves);
  }
}

// Runs vek and vekcheck on a report and checks every line that a
// diagnostic says vek writes against NAME.pld, in the order of the report,
// and every claim of a note against what vek writes for its line; returns
// the number of diagnostics that said what vek writes.
size_t agreement(const std::string& what, const std::string& report) {
  TempDir dir;
  write_file(dir.path("t.rpt"), report);
  RunResult check = run_vekcheck_in(dir.path(), {"t"});
  RunResult conv = run_vek_in(dir.path(), {"t"});
  EXPECT_EQ(conv.status, 0) << what;
  const std::vector<std::string> pld =
      lines_of(read_file(dir.path("t.pld")), "\r\n");
  const size_t vek_lines =
      lines_of(read_file(dir.path("t.vek")), "\r\n").size();
  const std::vector<std::string> lines = report_lines(report);
  std::vector<size_t> reads_before(1, 0);  // of each line, counted from 1
  for (const std::string& l : lines)
    reads_before.push_back(reads_before.back() + l.size() / 79 + 1);
  size_t from = 0, checked = 0;
  long last_number = 0;
  bool warned = false;
  for (const std::string& d : lines_of(check.out, "\n")) {
    warned = warned || d.find(": warning: ") != std::string::npos;
    const long number = atol(d.c_str() + d.find(':') + 1);
    if (d.find(": note: ") != std::string::npos && number >= 1 &&
        static_cast<size_t>(number) <= lines.size()) {
      check_note_claims(what, d, lines[number - 1], vek_lines,
                        reads_before[number - 1]);
    }
    if (d.compare(0, 6, "t.rpt:") == 0 && isdigit(d[6])) {
      EXPECT_GE(number, last_number) << what << ": not in report order: " << d;
      last_number = number;
    }
    std::vector<Said> block = said(d);
    if (block.empty()) continue;
    size_t i = from;
    while (i < pld.size() && !block_at(pld, i, block)) i++;
    EXPECT_LT(i, pld.size()) << what << ": vek wrote no such lines: " << d;
    if (i == pld.size()) break;
    from = i;
    checked++;
  }
  EXPECT_EQ(check.status, warned ? 1 : 0) << what;
  return checked;
}

// A finding too long for its room ends in the mark that the manual
// promises: a line of reads that each end in a NUL, with control bytes,
// which are shown four characters each.
TEST(Vekcheck, MarksAFindingThatIsCut) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 8; i++) line += std::string(78, '\x01') + '\0';
  write_file(dir.path("t.rpt"),
             "1\n2\n3\n4\n5\n6\n7\nCHIP t iFX780\n" + line + "\n");
  RunResult r = run_vekcheck_in(dir.path(), {"t"});
  const std::vector<std::string> out = lines_of(r.out, "\n");
  ASSERT_FALSE(out.empty());
  const std::string end = " [...] [long-line]";
  ASSERT_GE(out[0].size(), end.size());
  EXPECT_EQ(out[0].substr(out[0].size() - end.size()), end) << out[0];
}

TEST(Vekcheck, SaysWhatVekWrites) {
  EXPECT_EQ(agreement("example", source_file("examples/count4.rpt")), 0u);
  agreement("full", source_file("tests/data/full.rpt"));
  const std::string traps[] = {
      "TURBO_EN = A * B", "ANODE = X + Y", "SPINDLE_ON = MOTOR * !STOP",
      "XFX = CHIP_SEL", "PIN  5 A[2:0] COMBINATORIAL",
      "PIN 14           Q0 REGISTERED  ", "Q.DIR = A", "TITLE PIN CONTROLLER",
      "Q0.ACLKX = CLK", "OPTIONS PIN  18   RDY LATCHED",
      "TITLE    TURBO fan controller", "; TURBO mode select",
      "TITLE    CHIP select decoder for GFX card",
      "STATE1.RSTF = RESET ; was GND", "PIN 10 GND", "PIN\t20\t\tVCC",
      "pin 14 q0 registered", "q0.d = !q0 * en", "Y = A.D",
      "PIN 4 REGA LATCHED", std::string(100, 'L'),
      // What notes say of vek's lines.
      "options: turbo = on", "Options: security = off", "options GND PIN",
      "PIN 5 A[3:0] COMB", "PIN 14-17 A[3:0] COMB",
      "PIN  14          D[3:0] REGISTERED", "PIN  19          PINFBKX LATCHED",
      "PIN Q0 REGISTERED", "q.j = a", "JK0.K = CARRY", "pin 18 rdy latched",
      "OPTIONS: TURBO = ON" + std::string(70, ' ') + "X"};
  std::string report = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";
  for (const std::string& t : traps) report += t + "\r\n";
  EXPECT_EQ(agreement("traps", report), 28u);
  // Lines that vek's copy does not reach, or reaches in part.
  EXPECT_EQ(agreement("early stop",
                      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nCHIP t iFX780\r\n"
                      "PIN 3 A[1:0] REG" +
                          std::string(70, ' ') +
                          "; SIMULATION model\r\n"
                          "PIN  18          RDY LATCHED\r\n"
                          "OPTIONS: TURBO = ON\r\nPIN 3 A[1:0] REG\r\n"
                          "JK0.J = C\r\nSIMULATION\r\n"),
            1u);
}

// Lines made of the texts that the rules look for, standing alone or
// inside names, with random spaces: long lines, ranges and misreads.
std::string generated_report(unsigned seed) {
  static const char* const kWords[] = {"PIN",
                                       "NODE",
                                       "14",
                                       "Q0",
                                       "A[2:0]",
                                       "REGISTERED",
                                       "COMBINATORIAL",
                                       "REG",
                                       "COMB",
                                       "LATCHED",
                                       "PINFBK",
                                       "DELAYCLK",
                                       "CMBFBK",
                                       "REGFBK",
                                       "VCC",
                                       "GND",
                                       "CHIP",
                                       "iFX780",
                                       "OPTIONS",
                                       "TURBO",
                                       "SECURITY",
                                       ".D",
                                       ".ACLK",
                                       ".T",
                                       ":=",
                                       "=",
                                       ".RSTF",
                                       ".SETF",
                                       ".TRST",
                                       ".J",
                                       ".K",
                                       ".R",
                                       ".S",
                                       "*",
                                       "!",
                                       "X",
                                       "_",
                                       "EN"};
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  std::string report = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";
  for (int line = 0; line < 300; line++) {
    std::string text;
    for (int w = pick(9); w >= 0; w--) {
      text += kWords[pick(sizeof kWords / sizeof kWords[0])];
      if (pick(4) != 0) text += std::string(1 + pick(12), ' ');
    }
    report += text + "\r\n";
  }
  return report;
}

TEST(Vekcheck, SaysWhatVekWritesOnGeneratedReports) {
  size_t checked = 0;
  for (unsigned seed = 1; seed <= 12; seed++)
    checked +=
        agreement("seed " + std::to_string(seed), generated_report(seed));
  EXPECT_GT(checked, 500u);
}

}  // namespace
