#include "linefile/temp_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

// The lines that a line file gives to its end, each ended by '|'.
std::string lines_of(LineFile* f) {
  std::string all;
  char buf[kLineMax];
  for (;;) {
    const size_t n = read_line(f, buf);
    if (failed(*f)) return all;
    all.append(buf, n) += '|';
  }
}

const std::set<std::string> kEmpty = {".", ".."};

}  // namespace

// The file lies in TMPDIR under no name, and reads back what was written;
// where TMPDIR cannot take it, the reason comes back.
TEST(TempFile, OpensAFileThatNoNameReaches) {
  TempDir dir;
  {
    TmpdirAs tmp(dir.path());
    const int fd = open_temporary();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files_in(dir.path()), kEmpty);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    char buf[4] = {};
    EXPECT_EQ(read(fd, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "abc");
    close(fd);
  }
  TmpdirAs none(dir.path("none"));
  errno = 0;
  EXPECT_EQ(open_temporary(), -1);
  EXPECT_EQ(errno, ENOENT);
}

// A regular file and a pipe, which can be read once only, each give the
// same lines on every read; the pipe's copy leaves no file behind.
TEST(TempFile, AFileReadAgainGivesTheSameLines) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.path("tmp").c_str(), 0700), 0);
  TmpdirAs tmp(dir.path("tmp"));
  const std::string bytes = "one\r\ntwo\r\n" + std::string(20000, 'x');
  write_file(dir.path("r.rpt"), bytes);
  const int p = pipe_holding(bytes);
  ASSERT_GE(p, 0);
  const std::string piped = "/dev/fd/" + std::to_string(p);
  for (const std::string& name : {dir.path("r.rpt"), piped}) {
    SCOPED_TRACE(name);
    int fd = -1;
    Failure fail;
    ASSERT_TRUE(open_rereadable(name.c_str(), &fd, &fail));
    std::string first;
    for (int i = 0; i < 2; i++) {
      LineFile f;
      ASSERT_TRUE(reread(fd, name.c_str(), &f, &fail));
      const std::string lines = lines_of(&f);
      EXPECT_TRUE(close_file(&f));
      if (i == 0) first = lines;
      EXPECT_EQ(lines, first);
    }
    EXPECT_EQ(first.substr(0, 8), "one|two|");
    EXPECT_TRUE(close_rereadable(fd, name.c_str(), true, &fail));
    EXPECT_EQ(files_in(dir.path("tmp")), kEmpty);
  }
  close(p);
}

// A file that is not there, and a pipe where no copy can be made, are
// refused with the operation, the name and the reason.
TEST(TempFile, TellsWhyAFileCannotBeReadAgain) {
  TempDir dir;
  TmpdirAs none(dir.path("none"));
  const int p = pipe_holding("");
  ASSERT_GE(p, 0);
  const std::string piped = "/dev/fd/" + std::to_string(p);
  const struct {
    std::string name;
    Op op;
  } cases[] = {{dir.path("missing.rpt"), Op::open_input}, {piped, Op::write}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    Failure fail;
    EXPECT_FALSE(open_rereadable(c.name.c_str(), &fd, &fail));
    EXPECT_EQ(fail.op, c.op);
    EXPECT_STREQ(fail.file, c.name.c_str());
    EXPECT_EQ(fail.err, ENOENT);
  }
  close(p);
}
