#include "driver/driver.h"

#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"
#include "tests/written.h"

namespace {

// What fill puts on a console, read back through a file.
std::string console_bytes(void (*fill)(Writer*, const void*), const void* arg) {
  return written_by([&](Writer* c) { fill(c, arg); }, true);
}

std::string failure_text(const Failure& fail) {
  // A lambda that captures nothing can be passed as a plain function pointer, so the failure
  // travels through the void pointer.
  return console_bytes(
      [](Writer* c, const void* f) {
        put_failure(c, *static_cast<const Failure*>(f));
      },
      &fail);
}

TEST(Driver, FailureTextsFollowTheOperationAndTheRole) {
  struct {
    Op op;
    Role role;
    const char* file;
    int err;
    const char* same_as;
    const char* text;
  } const cases[] = {
      {Op::open_input, Role::report, "cnt.rpt", ENOENT, nullptr,
       "\r\nCan't open input file 'cnt.rpt'\r\nFormat: vek filename.rpt\r\n"},
      {Op::open_output, Role::intermediate, "cnt.vek", EACCES, nullptr,
       "\r\nCan't open output file 'cnt.vek'\r\nFormat: vek filename.vek\r\n"},
      {Op::open_input, Role::intermediate, "cnt.vek", EACCES, nullptr,
       "\r\nCan't open input file 'cnt.vek'\r\nFormat: vek filename.vek\r\n"},
      {Op::open_output, Role::design, "cnt.pld", EISDIR, nullptr,
       "\r\nCan't open output file 'cnt.pld'\r\nFormat: vek filename.pld\r\n"},
      // The role decides, whatever the name ends in.
      {Op::open_input, Role::intermediate, "a.rpt/c.pld", ENOENT, nullptr,
       "\r\nCan't open input file 'a.rpt/c.pld'\r\n"
       "Format: vek filename.vek\r\n"},
      // An open that has no row is told with its reason.
      {Op::open_output, Role::report, "cnt.rpt", EACCES, nullptr,
       "\r\nCan't write output file 'cnt.rpt': Permission denied\r\n"},
      {Op::open_input, Role::design, "cnt.pld", ENOENT, nullptr,
       "\r\nCan't read input file 'cnt.pld': No such file or directory\r\n"},
      {Op::open_input, Role::none, "cnt.rpt", ENOENT, nullptr,
       "\r\nCan't read input file 'cnt.rpt': No such file or directory\r\n"},
      {Op::read, Role::report, "a/cnt.rpt", EIO, nullptr,
       "\r\nCan't read input file 'a/cnt.rpt': Input/output error\r\n"},
      {Op::write, Role::design, "cnt.pld", ENOSPC, nullptr,
       "\r\nCan't write output file 'cnt.pld': No space left on device\r\n"},
      {Op::write, Role::none, "cnt.vek", EFBIG, nullptr,
       "\r\nCan't write output file 'cnt.vek': File too large\r\n"},
      {Op::open_output, Role::intermediate, "t.vek", 0, "t.rpt",
       "\r\nCan't write output file 't.vek': it is the input file 't.rpt'\r\n"},
      {Op::open_output, Role::design, "t.pld", 0, "t.vek",
       "\r\nCan't write output file 't.pld': it is the input file 't.vek'\r\n"},
      {Op::open_output, Role::intermediate, "t.vek", EIO, "t.rpt",
       "\r\nCan't write output file 't.vek': can't tell whether it is the "
       "input file 't.rpt': Input/output error\r\n"},
  };
  for (const auto& c : cases) {
    // The fields go by position: op, file, err, same_as, role, which is not the order of the
    // table.
    Failure fail{c.op, c.file, c.err, c.same_as, c.role};
    EXPECT_EQ(c.text, failure_text(fail)) << c.file;
  }
}

TEST(Driver, OutOfMemoryHasOneMessage) {
  EXPECT_EQ(
      "\r\nvek: out of memory\r\n",
      console_bytes([](Writer* c, const void*) { put_no_memory(c); }, nullptr));
}

// What run_vek writes to standard output and standard error, captured in
// one file; with granted at 0 or more, every allocation of the run but the
// first `granted` fails.
int run_vek_captured(const std::vector<const char*>& args, std::string* out,
                     long granted = -1) {
  return with_console_caught(
      [&] {
        if (granted >= 0) fail_allocations(granted);
        const int status = run_vek(static_cast<int>(args.size()), args.data());
        allow_allocations();
        return status;
      },
      out);
}

// The arguments are those after the command name: the design name alone.
TEST(Driver, RunVekTakesTheArgumentsAfterTheCommandName) {
  TempDir dir;
  write_file(dir.path("d.rpt"), "1\n2\n3\n4\n5\n6\n7\nQ.D = A\n");
  const std::string name = dir.path("d");
  struct {
    std::vector<const char*> args;
    int status;
    const char* says;
  } const cases[] = {
      {{name.c_str()}, 0, "DONE!"},
      {{}, kExitFailure, "Format: vek design_name"},
      {{name.c_str(), name.c_str()}, kExitFailure, "Format: vek design_name"},
  };
  for (const auto& c : cases) {
    // The argument counts 1, 0 and 2 tell the cases apart in a failure message.
    SCOPED_TRACE(c.args.size());
    std::string console;
    EXPECT_EQ(c.status, run_vek_captured(c.args, &console));
    EXPECT_NE(std::string::npos, console.find(c.says)) << console;
  }
}

// Without memory for the file names and the chip line, the run says so and
// touches no file.
TEST(Driver, RunWithoutMemoryTouchesNoFile) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  TempDir dir;
  write_file(dir.path("d.rpt"), "1\n2\n3\n4\n5\n6\n7\nQ.D = A\n");
  const std::string name = dir.path("d");
  // The file names, then the chip line, is the allocation that fails.
  for (long granted : {0, 1}) {
    // With 0 granted the block of names already fails; with 1 the names are granted and the chip
    // line fails, which convert must notice just the same.
    std::string console;
    EXPECT_EQ(kExitFailure,
              run_vek_captured({name.c_str()}, &console, granted));
    // Searches instead of comparing, because the banner stands before the message in the same
    // capture.
    EXPECT_NE(std::string::npos, console.find("\r\nvek: out of memory\r\n"))
        << console;
    // The first pass writes d.vek, so its absence shows that the run stopped before any output was
    // opened.
    EXPECT_FALSE(file_exists(dir.path("d.vek")));
  }
#endif
}

}  // namespace
