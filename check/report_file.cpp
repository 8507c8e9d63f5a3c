// The report opened once: a regular file as it is, anything else copied.
#include "check/report_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linefile/replace.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace {

// The bytes copied at a time from a report that is not a regular file.
constexpr size_t kCopyBlock = 16384;

constexpr char kTemplateName[] = "/vekcheck-XXXXXX";

// The folder for temporary files.
const char* temporary_folder() {
#ifdef _WIN32
  const char* names[] = {"TMP", "TEMP"};
  for (const char* name : names) {
    const char* dir = getenv(name);
    if (dir != nullptr && *dir != '\0') return dir;
  }
  return ".";
#else
  const char* dir = getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
#endif
}

// Opens a new file under the name that the template name makes, for
// reading and writing, and removes its name at once (on Windows, where an
// open file keeps its name, when it is closed). Returns -1 with errno set
// on failure.
int open_temporary(char* name) {
#ifdef _WIN32
  if (_mktemp_s(name, strlen(name) + 1) != 0) return -1;
  return _open(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY,
               _S_IREAD | _S_IWRITE);
#else
  const int fd = mkstemp(name);
  // A name that cannot be removed leaves the copy working, and is told.
  if (fd >= 0 && unlink(name) != 0) note_temp(name, errno);
  return fd;
#endif
}

// A new anonymous temporary file, or -1 with errno set.
int anonymous_file() {
  const char* dir = temporary_folder();
  const size_t n = strlen(dir);
  char* name = static_cast<char*>(malloc(n + sizeof kTemplateName));
  if (name == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  memcpy(name, dir, n);
  memcpy(name + n, kTemplateName, sizeof kTemplateName);
  const int fd = open_temporary(name);
  const int err = errno;
  free(name);
  errno = err;
  return fd;
}

// Reads up to n bytes, again when a signal cuts the read short; -1 with
// errno set on failure.
ssize_t read_again(int fd, char* buf, size_t n) {
  ssize_t r;
  do {
    r = read(fd, buf, n);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Writes all n bytes; false with errno set on failure.
bool write_all(int fd, const char* buf, size_t n) {
  while (n > 0) {
    const ssize_t r = write(fd, buf, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    buf += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Copies what the descriptor from gives, to its end, into the descriptor
// to. Returns false, with *fail filled, when a read (Op::read) or a write
// (Op::write) fails.
bool copy_all(int from, int to, const char* rptfile, Failure* fail) {
  char block[kCopyBlock];
  for (;;) {
    const ssize_t r = read_again(from, block, sizeof block);
    if (r < 0) return set_failure(fail, Op::read, rptfile, errno);
    if (r == 0) return true;
    if (!write_all(to, block, static_cast<size_t>(r)))
      return set_failure(fail, Op::write, rptfile, errno);
  }
}

// Replaces *fd, a report that is not a regular file, with a temporary copy
// of its bytes; false with *fail filled, nothing left open, on failure.
bool copy_report(int* fd, const char* rptfile, Failure* fail) {
  const int copy = anonymous_file();
  if (copy < 0) {
    set_failure(fail, Op::write, rptfile, errno);
    close(*fd);
    return false;
  }
  bool copied = copy_all(*fd, copy, rptfile, fail);
  if (close(*fd) != 0 && copied)
    copied = set_failure(fail, Op::read, rptfile, errno);
  if (!copied) {
    close(copy);
    return false;
  }
  *fd = copy;
  return true;
}

}  // namespace

bool open_report(const char* rptfile, int* fd, Failure* fail) {
  LineFile f;
  open_input(&f, rptfile);
  if (!f.open) return set_failure(fail, Op::open_input, rptfile, f.err);
  *fd = f.fd;
  struct stat st;
  if (fstat(*fd, &st) != 0) {
    set_failure(fail, Op::read, rptfile, errno);
    close(*fd);
    return false;
  }
  return S_ISREG(st.st_mode) || copy_report(fd, rptfile, fail);
}

bool start_walk(int fd, const char* rptfile, LineFile* report, Failure* fail) {
  if (lseek(fd, 0, SEEK_SET) != 0)
    return set_failure(fail, Op::read, rptfile, errno);
  const int own = dup(fd);
  if (own < 0) return set_failure(fail, Op::read, rptfile, errno);
  open_fd(report, own, false);
  return true;
}

bool close_report(int fd, const char* rptfile, bool ok, Failure* fail) {
  if (close(fd) == 0 || !ok) return ok;
  return set_failure(fail, Op::read, rptfile, errno);
}
