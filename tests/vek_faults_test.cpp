// Fault injection: the built vek under real write and read failures, with
// every signal at its default. Every run either fails with status 255, the
// failure message naming the file and the system's reason and no completion
// notice, or succeeds with complete files.
#include <fcntl.h>
#include <signal.h>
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

const std::string kUsRegister = std::string(kExpectedRegisterNote1) + "\r\n" +
                                kExpectedRegisterNote2 + "\r\n";

// A report of a few hundred lines whose design file is several times
// larger than its intermediate file, so that a file-size limit can fall
// inside either.
struct Design {
  std::string rpt, vek, pld;
};

Design make_design() {
  Design d;
  d.rpt = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";
  for (int i = 0; i < 300; i++) {
    std::string line = "Q" + std::to_string(i) + ".R = A" + std::to_string(i);
    d.rpt += line + "\r\n";
    d.vek += line + "\r\n";
    d.pld += kUsRegister + line + "\r\n";
  }
  d.pld += "\r\n";
  return d;
}

// strace reports on its own standard error; keep only vek's lines.
std::string without_strace_lines(const std::string& err) {
  std::string kept;
  size_t pos = 0;
  while (pos < err.size()) {
    size_t end = err.find('\n', pos);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(pos, 8, "strace: ") != 0)
      kept += err.substr(pos, end - pos);
    pos = end;
  }
  return kept;
}

// Where standard output goes.
enum class Stdout {
  captured,   // a pipe that the test reads
  full_pipe,  // a full non-blocking pipe: every write fails with EAGAIN
  no_reader,  // a pipe whose reader has gone: SIGPIPE
};

// The file whose failure a run reports, or none.
enum class Fails { none, vek_write, pld_write, rpt_read, vek_read, stdout };

struct Case {
  std::string what;
  long limit;        // RLIMIT_FSIZE, or -1
  std::string full;  // "vek" or "pld": that file is a link to /dev/full
  Stdout console;
  std::vector<std::string> strace;  // strace arguments before the command
  Fails fails;
  std::string reason;  // the system's reason in the message
};

std::string message(Fails f, const std::string& reason) {
  const char* what[] = {"",
                        "write output file 'f.vek'",
                        "write output file 'f.pld'",
                        "read input file 'f.rpt'",
                        "read input file 'f.vek'",
                        "write output file 'standard output'"};
  return "\r\nCan't " + std::string(what[static_cast<int>(f)]) + ": " + reason +
         "\r\n";
}

// A pipe for standard output in the state that the case asks for; returns
// the bytes already in it.
long make_console(Stdout kind, int p[2]) {
  if (kind == Stdout::captured) return p[0] = p[1] = -1, 0;
  if (pipe(p) != 0) abort();
  if (kind == Stdout::no_reader) {
    close(p[0]);
    p[0] = -1;
    return 0;
  }
  fcntl(p[1], F_SETFL, O_NONBLOCK);
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  long filled = 0;
  char block[4096] = {};
  for (ssize_t n; (n = write(p[1], block, sizeof block)) > 0;) filled += n;
  while (write(p[1], block, 1) == 1) filled++;
  return filled;
}

// The bytes waiting in a non-blocking pipe.
long drain_pipe(int fd) {
  long n = 0;
  char block[4096];
  for (ssize_t r; (r = read(fd, block, sizeof block)) > 0;) n += r;
  return n;
}

void run_case(const Design& d, const Case& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  write_file(dir.path("f.rpt"), d.rpt);
  if (!c.full.empty()) {
    ASSERT_EQ(symlink("/dev/full", dir.path("f." + c.full).c_str()), 0);
  }
  // strace follows a path only once it exists.
  for (const char* name : {"f.vek", "f.pld"})
    if (!c.strace.empty()) write_file(dir.path(name), "");
  int console[2];
  const long filled = make_console(c.console, console);
  RunOptions opt;
  opt.fsize_limit = c.limit;
  opt.prefix = c.strace;
  opt.stdout_fd = console[1];
  RunResult r = run_vek_in(dir.path(), {"f"}, opt);
  if (console[1] >= 0) close(console[1]);
  if (console[0] >= 0) {
    EXPECT_EQ(filled, drain_pipe(console[0])) << "nothing more reached it";
    close(console[0]);
  }
  std::string err = without_strace_lines(r.err);
  // Never read through a link to /dev/full: it has no end.
  bool vek_done = c.full != "vek" && read_file(dir.path("f.vek")) == d.vek;
  bool pld_done = c.full != "pld" && read_file(dir.path("f.pld")) == d.pld;

  if (c.console == Stdout::no_reader) {
    EXPECT_EQ(SIGPIPE, r.signal);  // as cat and sed end
    return;
  }
  EXPECT_EQ(0, r.signal);
  if (c.fails == Fails::none) {
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", err);
    EXPECT_NE(std::string::npos, r.out.find("DONE!"));
    EXPECT_TRUE(vek_done && pld_done);
    return;
  }
  EXPECT_EQ(255, r.status);
  EXPECT_EQ(std::string::npos, r.out.find("DONE!"));
  EXPECT_EQ(show_bytes(message(c.fails, c.reason)), show_bytes(err));
  if (c.fails == Fails::stdout) {
    // The files are the job: the conversion goes on without the console,
    // and nothing more is written to it.
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(vek_done && pld_done);
    return;
  }
  EXPECT_FALSE(pld_done);
  if (c.fails == Fails::vek_write || c.fails == Fails::rpt_read) {
    EXPECT_FALSE(vek_done);
    // The translation pass never starts: no design file is made.
    if (c.strace.empty())
      EXPECT_FALSE(file_exists(dir.path("f.pld")));
    else
      EXPECT_EQ("", read_file(dir.path("f.pld")));
  } else {
    EXPECT_TRUE(vek_done);
  }
  if (c.limit >= 0) {
    const char* failed = c.fails == Fails::vek_write ? "f.vek" : "f.pld";
    EXPECT_EQ(c.limit, static_cast<long>(read_file(dir.path(failed)).size()));
  }
}

const char kTooLarge[] = "File too large";
const char kNoSpace[] = "No space left on device";
const char kIoError[] = "Input/output error";

// File-size limits with SIGXFSZ at its default, full disks and consoles.
TEST(Faults, EveryFailureIsReportedAndNothingFollowsIt) {
  const Design d = make_design();
  const long vek = static_cast<long>(d.vek.size());
  const long pld = static_cast<long>(d.pld.size());
  const long line1 = static_cast<long>(d.vek.find("\r\n"));
  const long pld_cr = static_cast<long>(d.pld.find("\r\n", vek + 10));
  ASSERT_GT(pld, 2 * vek);
  const Stdout cap = Stdout::captured;

  const Case cases[] = {
      {"limit 0", 0, "", cap, {}, Fails::vek_write, kTooLarge},
      {"limit inside the first line",
       line1 / 2,
       "",
       cap,
       {},
       Fails::vek_write,
       kTooLarge},
      {"limit between CR and LF",
       line1 + 1,
       "",
       cap,
       {},
       Fails::vek_write,
       kTooLarge},
      {"limit in the middle of NAME.vek",
       vek / 2,
       "",
       cap,
       {},
       Fails::vek_write,
       kTooLarge},
      {"limit one byte short of NAME.vek",
       vek - 1,
       "",
       cap,
       {},
       Fails::vek_write,
       kTooLarge},
      {"limit at the size of NAME.vek",
       vek,
       "",
       cap,
       {},
       Fails::pld_write,
       kTooLarge},
      {"limit between CR and LF in NAME.pld",
       pld_cr + 1,
       "",
       cap,
       {},
       Fails::pld_write,
       kTooLarge},
      {"limit in the middle of NAME.pld",
       (vek + pld) / 2,
       "",
       cap,
       {},
       Fails::pld_write,
       kTooLarge},
      {"limit one byte short of NAME.pld",
       pld - 1,
       "",
       cap,
       {},
       Fails::pld_write,
       kTooLarge},
      {"limit at the size of NAME.pld", pld, "", cap, {}, Fails::none, ""},
      {"NAME.vek on a full disk",
       -1,
       "vek",
       cap,
       {},
       Fails::vek_write,
       kNoSpace},
      {"NAME.pld on a full disk",
       -1,
       "pld",
       cap,
       {},
       Fails::pld_write,
       kNoSpace},
      {"standard output a full non-blocking pipe",
       -1,
       "",
       Stdout::full_pipe,
       {},
       Fails::stdout,
       "Resource temporarily unavailable"},
      // The run's own failure is the one told, not the console's as well.
      {"NAME.pld on a full disk and standard output a full pipe",
       -1,
       "pld",
       Stdout::full_pipe,
       {},
       Fails::pld_write,
       kNoSpace},
      {"standard output a pipe without reader",
       -1,
       "",
       Stdout::no_reader,
       {},
       Fails::none,
       ""},
  };
  for (const Case& c : cases) run_case(d, c);
}

// Read and write errors injected by strace.
TEST(Faults, InjectedErrorsAreReported) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  const Design d = make_design();
  std::vector<Case> cases;
  for (int n : {1, 2, 5}) {
    const std::string at = " on read " + std::to_string(n);
    cases.push_back({"EIO" + at + " of NAME.rpt", -1, "", Stdout::captured,
                     fail_call("read", "EIO", std::to_string(n), "f.rpt"),
                     Fails::rpt_read, kIoError});
    cases.push_back({"EIO" + at + " of NAME.vek", -1, "", Stdout::captured,
                     fail_call("read", "EIO", std::to_string(n), "f.vek"),
                     Fails::vek_read, kIoError});
  }
  // The banner is the first write of a run.
  cases.push_back({"EIO on the first write to standard output", -1, "",
                   Stdout::captured, fail_call("write", "EIO", "1"),
                   Fails::stdout, kIoError});
  cases.push_back({"ENOSPC on write 7 of NAME.pld", -1, "", Stdout::captured,
                   fail_call("write", "ENOSPC", "7", "f.pld"), Fails::pld_write,
                   kNoSpace});
  for (const Case& c : cases) run_case(d, c);
}

// The identity check of an output against the run's inputs fails closed:
// where fstat cannot tell where a file lies, the output is refused before
// anything is cut, even when it is in truth the report under another name.
TEST(Faults, AnOutputThatMayBeAnInputIsRefused) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  const Design d = make_design();
  const std::string unknown = "': can't tell whether it is the input file '";
  struct {
    const char* what;
    const char* linked;  // a hard link of f.rpt, made before the run
    const char* traced;  // the file whose fstat fails
    int when;            // which of its fstat calls fails
    const char* output;  // the file refused
    bool vek_done;       // the first pass completed
  } const cases[] = {
      {"NAME.vek a hard link of NAME.rpt, its own identity unknown", "f.vek",
       "f.vek", 1, "f.vek", false},
      {"NAME.vek a hard link of NAME.rpt, the report's identity unknown",
       "f.vek", "f.rpt", 2, "f.vek", false},
      {"NAME.vek a file of its own, the report's identity unknown", nullptr,
       "f.rpt", 2, "f.vek", false},
      {"NAME.pld a hard link of NAME.rpt, its own identity unknown", "f.pld",
       "f.pld", 1, "f.pld", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path("f.rpt"), d.rpt);
    for (const char* name : {"f.vek", "f.pld"}) {
      if (c.linked != nullptr && strcmp(name, c.linked) == 0)
        ASSERT_EQ(0, link(dir.path("f.rpt").c_str(), dir.path(name).c_str()));
      else
        write_file(dir.path(name), "old\r\n");
    }
    RunOptions opt;
    opt.prefix = fail_call("%fstat", "EIO", std::to_string(c.when), c.traced);
    RunResult r = run_vek_in(dir.path(), {"f"}, opt);
    EXPECT_EQ(255, r.status);
    EXPECT_EQ(std::string::npos, r.out.find("DONE!"));
    EXPECT_EQ(
        show_bytes("\r\nCan't write output file '" + std::string(c.output) +
                   unknown + "f.rpt': " + kIoError + "\r\n"),
        show_bytes(without_strace_lines(r.err)));
    EXPECT_TRUE(read_file(dir.path("f.rpt")) == d.rpt);
    EXPECT_EQ(c.vek_done, read_file(dir.path("f.vek")) == d.vek);
    if (c.linked == nullptr || strcmp(c.linked, "f.pld") != 0) {
      EXPECT_EQ("old\r\n", read_file(dir.path("f.pld")));
    }
    if (c.linked == nullptr) {
      EXPECT_EQ("old\r\n", read_file(dir.path("f.vek")));
    }
  }
}

// An output that cannot be emptied has failed to open, as the first open
// failure report of its row says; the report stays as it was.
TEST(Faults, AnOutputThatCannotBeCutFailsToOpen) {
  SKIP_UNLESS_STRACE_CAN_TRACE();
  const Design d = make_design();
  for (const char* ext : {"vek", "pld"}) {
    SCOPED_TRACE(ext);
    TempDir dir;
    write_file(dir.path("f.rpt"), d.rpt);
    write_file(dir.path("f.vek"), "old\r\n");
    write_file(dir.path("f.pld"), "old\r\n");
    RunOptions opt;
    opt.prefix = fail_call("ftruncate", "EIO", ext[0] == 'v' ? "1" : "2");
    RunResult r = run_vek_in(dir.path(), {"f"}, opt);
    EXPECT_EQ(255, r.status);
    EXPECT_EQ(std::string::npos, r.out.find("DONE!"));
    const std::string file = std::string("f.") + ext;
    EXPECT_EQ("\r\nCan't open output file '" + file +
                  "'\r\nFormat: vek filename." + ext + "\r\n",
              without_strace_lines(r.err));
    EXPECT_TRUE(read_file(dir.path("f.rpt")) == d.rpt);
    EXPECT_EQ("old\r\n", read_file(dir.path("f.pld")));
  }
}

// Odd design names: the files are named exactly as given and nothing crashes.
TEST(Faults, OddDesignNames) {
  const std::string rpt = "1\n2\n3\n4\n5\n6\n7\nCHIP x FX\n";
  struct {
    std::string what, name, chip;
  } const cases[] = {
      {"empty", "", "CHIP  GENERIC"},
      {"200 characters", std::string(200, 'd'),
       "CHIP " + std::string(200, 'D') + " GENERIC"},
      {"bytes above 127", "d\xE9\xFFz", "CHIP D\xE9\xFFZ GENERIC"},
      {"spaces", "my design", "CHIP MY DESIGN GENERIC"},
      {"folder part", "sub dir/x", "CHIP SUB DIR/X GENERIC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    mkdir(dir.path("sub dir").c_str(), 0755);
    write_file(dir.path(c.name + ".rpt"), rpt);
    RunResult r = run_vek_in(dir.path(), {c.name});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("CHIP x FX\r\n", read_file(dir.path(c.name + ".vek")));
    EXPECT_EQ(show_bytes(c.chip + "\r\n\r\n"),
              show_bytes(read_file(dir.path(c.name + ".pld"))));
  }
}

}  // namespace
