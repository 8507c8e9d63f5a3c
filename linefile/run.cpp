// The shared set-up of a run.
#include "linefile/run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

void form_name(char* buf, const char* design_name, const char* ext) {
  size_t n = strlen(design_name);
  memcpy(buf, design_name, n);
  // The + 1 takes ext's NUL along, ending the name: "count4" and ".rpt" fill 6 + 5 bytes.
  memcpy(buf + n, ext, strlen(ext) + 1);
}

bool take_standard_fds(const char* null_device) {
  for (int fd = 0; fd <= 2; fd++) {
    struct stat st;
    if (fstat(fd, &st) == 0 || errno != EBADF) continue;
    // The open gets the lowest free descriptor, fd, since those below it
    // are taken. Its direction is the wrong one on purpose: a read of
    // standard input or a write of standard output or error fails, as it
    // did on the closed descriptor.
    if (open(null_device, fd == 0 ? O_WRONLY : O_RDONLY) < 0) return false;
  }
  return true;
}

bool prepare_run() {
#ifdef SIGXFSZ
  signal(SIGXFSZ, SIG_IGN);
#endif
  return take_standard_fds(kNullDevice);
}
