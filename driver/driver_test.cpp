#include "driver/driver.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

// What put_failure writes for fail, read back through a file.
std::string console_bytes(void (*fill)(Console*, const void*), const void* arg,
                          bool* flushed = nullptr) {
  TempDir dir;
  const std::string path = dir.path("console");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  Console c(fd);
  fill(&c, arg);
  bool ok = flush(&c);
  if (flushed != nullptr) *flushed = ok;
  close(fd);
  return read_file(path);
}

TEST(Driver, FailureTextsFollowTheOpenThatFailed) {
  struct {
    Op op;
    const char* file;
    int err;
    const char* text;
  } const cases[] = {
      // The row follows the open, whatever the file is called.
      {Op::open_report, "cnt.vek", ENOENT,
       "\r\nCan't open input file 'cnt.vek'\r\nFormat: vek filename.rpt\r\n"},
      {Op::create_vek, "x", EACCES,
       "\r\nCan't open output file 'x'\r\nFormat: vek filename.vek\r\n"},
      {Op::open_vek, "cnt.rpt", EACCES,
       "\r\nCan't open input file 'cnt.rpt'\r\nFormat: vek filename.vek\r\n"},
      {Op::create_design, "cnt.pld", EISDIR,
       "\r\nCan't open output file 'cnt.pld'\r\nFormat: vek filename.pld\r\n"},
      {Op::read, "a/cnt.rpt", EIO,
       "\r\nCan't read input file 'a/cnt.rpt': Input/output error\r\n"},
      {Op::write, "cnt.pld", ENOSPC,
       "\r\nCan't write output file 'cnt.pld': No space left on device\r\n"},
      {Op::write, "cnt.vek", EFBIG,
       "\r\nCan't write output file 'cnt.vek': File too large\r\n"},
  };
  for (const auto& c : cases) {
    Failure fail{c.op, c.file, c.err};
    EXPECT_EQ(c.text, console_bytes(
                          [](Console* con, const void* f) {
                            put_failure(con, *static_cast<const Failure*>(f));
                          },
                          &fail))
        << c.file;
  }
}

TEST(Driver, ConsoleWritesCrLfAcrossItsBuffer) {
  // 300 line feeds need 600 bytes: the buffer is written out on the way.
  const std::string text = std::string(300, '\n') + "end";
  std::string want;
  for (int i = 0; i < 300; i++) want += "\r\n";
  want += "end";
  EXPECT_EQ(want, console_bytes(
                      [](Console* c, const void* t) {
                        put(c, static_cast<const std::string*>(t)->c_str());
                      },
                      &text));
}

TEST(Driver, FailedConsoleWriteSticks) {
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  Console c(fd);
  put(&c, "banner\n");
  EXPECT_FALSE(flush(&c));
  EXPECT_EQ(ENOSPC, c.err);
  put(&c, "later");
  EXPECT_FALSE(flush(&c));  // nothing more is tried, the reason stays
  EXPECT_EQ(ENOSPC, c.err);
  close(fd);
}

// What run_vek writes to standard output and standard error, captured in
// one file.
int run_vek_captured(const std::vector<const char*>& args, std::string* out) {
  TempDir dir;
  const std::string path = dir.path("console");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int saved_out = dup(1), saved_err = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  int status = run_vek(static_cast<int>(args.size()), args.data());
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(fd);
  *out = read_file(path);
  return status;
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
    SCOPED_TRACE(c.args.size());
    std::string console;
    EXPECT_EQ(c.status, run_vek_captured(c.args, &console));
    EXPECT_NE(std::string::npos, console.find(c.says)) << console;
  }
}

TEST(Driver, FormNameEndsTheNameItWrites) {
  char buf[16];
  memset(buf, 'x', sizeof buf);
  form_name(buf, "count4", ".rpt");
  EXPECT_STREQ(buf, "count4.rpt");
}

}  // namespace
