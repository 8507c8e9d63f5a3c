// Fault injection: the built vek under real write and read failures. Every
// run either fails with status 255, the failure message naming the file and
// the system's reason and no completion notice, or succeeds with complete
// files.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/run.h"
#include "tests/tempdir.h"

namespace {

const char kUsRegister[] =
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example\r\n"
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.\r\n";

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

// strace is there and may trace (ptrace can be forbidden in a sandbox).
bool has_strace() {
  return system("strace -o /dev/null true >/dev/null 2>&1") == 0;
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

enum class Fails { none, vek_write, pld_write, rpt_read, vek_read };

struct Case {
  std::string what;
  long limit;                       // RLIMIT_FSIZE, or -1
  std::string full;                 // "vek" or "pld": that file is /dev/full
  std::vector<std::string> strace;  // strace arguments before the command
  Fails fails;
};

std::string message(Fails f, const std::string& reason) {
  switch (f) {
    case Fails::vek_write:
      return "\r\nCan't write output file 'f.vek': " + reason + "\r\n";
    case Fails::pld_write:
      return "\r\nCan't write output file 'f.pld': " + reason + "\r\n";
    case Fails::rpt_read:
      return "\r\nCan't read input file 'f.rpt': " + reason + "\r\n";
    case Fails::vek_read:
      return "\r\nCan't read input file 'f.vek': " + reason + "\r\n";
    case Fails::none:
      break;
  }
  return "";
}

std::vector<std::string> inject(const std::string& file,
                                const std::string& call,
                                const std::string& error, int when) {
  // A leak checker cannot run under ptrace; a sanitized vek must not try.
  return {
      "strace",
      "-qq",
      "-o",
      "/dev/null",
      "-E",
      "ASAN_OPTIONS=detect_leaks=0",
      "-P",
      file,
      "-e",
      "trace=" + call,
      "-e",
      "inject=" + call + ":error=" + error + ":when=" + std::to_string(when)};
}

TEST(Faults, EveryFailureIsReportedAndNothingFollowsIt) {
  const Design d = make_design();
  const long vek = static_cast<long>(d.vek.size());
  const long pld = static_cast<long>(d.pld.size());
  const long line1 = static_cast<long>(d.vek.find("\r\n"));
  const long pld_cr = static_cast<long>(d.pld.find("\r\n", vek + 10));
  ASSERT_GT(pld, 2 * vek);

  std::vector<Case> cases = {
      {"limit 0", 0, "", {}, Fails::vek_write},
      {"limit inside the first line", line1 / 2, "", {}, Fails::vek_write},
      {"limit between CR and LF", line1 + 1, "", {}, Fails::vek_write},
      {"limit in the middle of NAME.vek", vek / 2, "", {}, Fails::vek_write},
      {"limit one byte short of NAME.vek", vek - 1, "", {}, Fails::vek_write},
      {"limit at the size of NAME.vek", vek, "", {}, Fails::pld_write},
      {"limit between CR and LF in NAME.pld",
       pld_cr + 1,
       "",
       {},
       Fails::pld_write},
      {"limit in the middle of NAME.pld",
       (vek + pld) / 2,
       "",
       {},
       Fails::pld_write},
      {"limit one byte short of NAME.pld", pld - 1, "", {}, Fails::pld_write},
      {"limit at the size of NAME.pld", pld, "", {}, Fails::none},
      {"NAME.vek on a full disk", -1, "vek", {}, Fails::vek_write},
      {"NAME.pld on a full disk", -1, "pld", {}, Fails::pld_write},
  };
  if (has_strace()) {
    for (int n : {1, 2, 5}) {
      cases.push_back({"EIO on read " + std::to_string(n) + " of NAME.rpt", -1,
                       "", inject("f.rpt", "read", "EIO", n), Fails::rpt_read});
      cases.push_back({"EIO on read " + std::to_string(n) + " of NAME.vek", -1,
                       "", inject("f.vek", "read", "EIO", n), Fails::vek_read});
    }
    cases.push_back({"ENOSPC on write 7 of NAME.pld", -1, "",
                     inject("f.pld", "write", "ENOSPC", 7), Fails::pld_write});
  } else {
    fprintf(stderr, "strace not found: read-error cases not run\n");
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path("f.rpt"), d.rpt);
    if (!c.full.empty()) symlink("/dev/full", dir.path("f." + c.full).c_str());
    // strace follows a path only once it exists.
    for (const char* name : {"f.vek", "f.pld"})
      if (!c.strace.empty()) write_file(dir.path(name), "");
    RunOptions opt;
    opt.fsize_limit = c.limit;
    opt.prefix = c.strace;
    RunResult r = run_vek_in(dir.path(), {"f"}, opt);
    std::string err = without_strace_lines(r.err);
    // Never read through a link to /dev/full: it has no end.
    bool vek_done = c.full != "vek" && read_file(dir.path("f.vek")) == d.vek;
    bool pld_done = c.full != "pld" && read_file(dir.path("f.pld")) == d.pld;

    if (c.fails == Fails::none) {
      EXPECT_EQ(0, r.status);
      EXPECT_EQ("", err);
      EXPECT_NE(std::string::npos, r.out.find("DONE!"));
      EXPECT_TRUE(vek_done && pld_done);
      continue;
    }
    EXPECT_EQ(255, r.status);
    EXPECT_EQ(std::string::npos, r.out.find("DONE!"));
    const char* reason = c.limit >= 0 ? "File too large"
                         : !c.full.empty() || c.fails == Fails::pld_write
                             ? "No space left on device"
                             : "Input/output error";
    EXPECT_EQ(show_bytes(message(c.fails, reason)), show_bytes(err));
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
}

TEST(Faults, FolderInPlaceOfTheReport) {
  TempDir dir;
  mkdir(dir.path("f.rpt").c_str(), 0755);
  RunResult r = run_vek_in(dir.path(), {"f"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("\r\nCan't open input file 'f.rpt'\r\nFormat: vek filename.rpt\r\n",
            r.err);
  EXPECT_FALSE(file_exists(dir.path("f.vek")));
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
