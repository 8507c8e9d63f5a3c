// Anonymous temporary files, and an input copied into one to be read again.
#include "linefile/temp_file.h"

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

// The bytes copied at a time from an input that is not a regular file.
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
int open_named(char* name) {
#ifdef _WIN32
  if (_mktemp_s(name, strlen(name) + 1) != 0) return -1;
  return _open(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY,
               _S_IREAD | _S_IWRITE);
#else
  const int fd = mkstemp(name);
  // A name that cannot be removed leaves the file working, and is told.
  if (fd >= 0 && unlink(name) != 0) note_temp(name, errno);
  return fd;
#endif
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

// Copies what the descriptor from gives, to its end, into the descriptor
// to. Returns false, with *fail filled, when a read (Op::read) or a write
// (Op::write) fails.
bool copy_all(int from, int to, const char* name, Failure* fail) {
  Writer out(to);
  char block[kCopyBlock];
  for (;;) {
    const ssize_t r = read_again(from, block, sizeof block);
    if (r < 0) return set_failure(fail, Op::read, name, errno);
    if (r == 0) break;
    put(&out, block, static_cast<size_t>(r));
    if (out.err != 0) return set_failure(fail, Op::write, name, out.err);
  }
  return flush(&out) || set_failure(fail, Op::write, name, out.err);
}

// Replaces *fd, an input that is not a regular file, with a temporary copy
// of its bytes; false with *fail filled, nothing left open, on failure.
bool copy_input(int* fd, const char* name, Failure* fail) {
  const int copy = open_temporary();
  if (copy < 0) {
    set_failure(fail, Op::write, name, errno);
    close(*fd);
    return false;
  }
  bool copied = copy_all(*fd, copy, name, fail);
  if (close(*fd) != 0 && copied)
    copied = set_failure(fail, Op::read, name, errno);
  if (!copied) {
    close(copy);
    return false;
  }
  *fd = copy;
  return true;
}

}  // namespace

int open_temporary() {
  const char* dir = temporary_folder();
  const size_t n = strlen(dir);
  char* name = static_cast<char*>(malloc(n + sizeof kTemplateName));
  if (name == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  memcpy(name, dir, n);
  memcpy(name + n, kTemplateName, sizeof kTemplateName);
  const int fd = open_named(name);
  const int err = errno;
  free(name);
  errno = err;
  return fd;
}

bool open_rereadable(const char* name, int* fd, Failure* fail) {
  LineFile f;
  open_input(&f, name);
  if (!f.open) return set_failure(fail, Op::open_input, name, f.err);
  *fd = f.fd;
  struct stat st;
  if (fstat(*fd, &st) != 0) {
    set_failure(fail, Op::read, name, errno);
    close(*fd);
    return false;
  }
  return S_ISREG(st.st_mode) || copy_input(fd, name, fail);
}

bool reread(int fd, const char* name, LineFile* f, Failure* fail) {
  if (lseek(fd, 0, SEEK_SET) != 0)
    return set_failure(fail, Op::read, name, errno);
  const int own = dup(fd);
  if (own < 0) return set_failure(fail, Op::read, name, errno);
  open_fd(f, own, false);
  return true;
}

bool close_rereadable(int fd, const char* name, bool ok, Failure* fail) {
  if (close(fd) == 0 || !ok) return ok;
  return set_failure(fail, Op::read, name, errno);
}
