#include "linefile/run.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gtest/gtest.h"

namespace {

TEST(Run, FormNameEndsTheNameItWrites) {
  char buf[16];
  memset(buf, 'x', sizeof buf);
  form_name(buf, "count4", kReportExt);
  EXPECT_STREQ(buf, "count4.rpt");
  form_name(buf, "", kDesignExt);
  EXPECT_STREQ(buf, ".pld");
}

// The code with which a child that closed fd and 3 and then called
// take_standard_fds(null_device) exits: 1 when that failed, 2 when fd is
// still closed, 3 when the wrong way through it works (a read of 0, a write
// of 1 or 2) or fails otherwise than a closed one, 4 when it took fd 3,
// which is no standard descriptor, and 0 when it is all right.
int taken_in_child(int fd, const char* null_device) {
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd);
    close(3);
    if (!take_standard_fds(null_device)) _exit(1);
    if (fcntl(fd, F_GETFD) < 0) _exit(2);
    char c = 'x';
    const ssize_t r = fd == 0 ? read(fd, &c, 1) : write(fd, &c, 1);
    if (r >= 0 || errno != EBADF) _exit(3);
    _exit(fcntl(3, F_GETFD) < 0 ? 0 : 4);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Run, AClosedStandardDescriptorIsTakenSoThatItStillFails) {
  for (int fd = 0; fd <= 2; fd++) {
    SCOPED_TRACE(fd);
    EXPECT_EQ(taken_in_child(fd, "/dev/null"), 0);
    EXPECT_EQ(taken_in_child(fd, "/no/such/device"), 1);
  }
  // With all three open, nothing is taken, whatever errno held before.
  const int free_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(free_fd, 3);
  close(free_fd);
  errno = EBADF;
  EXPECT_TRUE(take_standard_fds("/dev/null"));
  const int next = open("/dev/null", O_RDONLY);
  EXPECT_EQ(next, free_fd);
  close(next);
}

}  // namespace
