// The replacement of a file through a temporary file and a rename.
#include "linefile/replace.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

// How many names a temporary file is tried under before giving up.
constexpr int kTempTries = 100;

// The temporary file that a signal must remove, while there is one, and
// its descriptor once open (Windows removes no open file).
const char* volatile g_temp = nullptr;
volatile int g_temp_fd = -1;

// The signals that end a process and can be caught.
constexpr int kSignals[] = {
    SIGINT,  SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGQUIT
    SIGQUIT,
#endif
#ifdef SIGPIPE
    SIGPIPE,
#endif
};

void remove_temp_and_die(int sig) {
  const char* temp = g_temp;
  if (g_temp_fd >= 0) close(g_temp_fd);
  if (temp != nullptr) unlink(temp);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Lets each signal that ends the process remove the temporary file first;
// a signal that the process ignores stays ignored.
void catch_signals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int sig : kSignals) {
    if (signal(sig, remove_temp_and_die) == SIG_IGN) signal(sig, SIG_IGN);
  }
}

#ifdef _WIN32
// The number of names of a file, and its identity, from its handle.
bool file_info(const char* name, BY_HANDLE_FILE_INFORMATION* info) {
  int fd = open(name, O_RDONLY | O_BINARY);
  if (fd < 0) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, info);
  close(fd);
  return known;
}

Refusal refusal_of(const char* name, const char* input, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return Refusal::not_regular;
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!file_info(name, &a)) return Refusal::not_regular;
  if (input != nullptr && file_info(input, &b) &&
      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
      a.nFileIndexHigh == b.nFileIndexHigh &&
      a.nFileIndexLow == b.nFileIndexLow)
    return Refusal::same_as;
  return a.nNumberOfLinks > 1 ? Refusal::linked : Refusal::none;
}

int look_at(const char* name, struct stat* st) { return stat(name, st); }

bool rename_over(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

void keep_mode(int, const struct stat&) {}
#else
Refusal refusal_of(const char*, const char* input, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return Refusal::not_regular;
  struct stat in;
  if (input != nullptr && stat(input, &in) == 0 && in.st_dev == st.st_dev &&
      in.st_ino == st.st_ino)
    return Refusal::same_as;
  return st.st_nlink > 1 ? Refusal::linked : Refusal::none;
}

// A link is looked at itself, not followed.
int look_at(const char* name, struct stat* st) { return lstat(name, st); }

bool rename_over(const char* from, const char* to) {
  return rename(from, to) == 0;
}

// The new file gets the old one's permissions where the file system keeps
// them; one that keeps none (a FAT volume) may refuse, and the new file
// then has the default ones, which loses nothing of the text.
void keep_mode(int fd, const struct stat& st) {
  static_cast<void>(fchmod(fd, st.st_mode & 07777));
}
#endif

// Creates a temporary file beside name, under the first free name of the
// form NAME.PID-N.tmp, and opens it as r's output; false with errno set
// when it cannot.
bool create_temp(Replacement* r, const char* name) {
  const size_t room = strlen(name) + 48;
  r->temp = static_cast<char*>(malloc(room));
  int err = ENOMEM;
  for (int n = 0; r->temp != nullptr && n < kTempTries; n++) {
    snprintf(r->temp, room, "%s.%ld-%d.tmp", name, static_cast<long>(getpid()),
             n);
    g_temp = r->temp;  // before the file exists, so a signal misses none
    const int fd = open(r->temp, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    g_temp_fd = fd;
    if (fd >= 0) {
      r->out = Writer(fd);
      return true;
    }
    err = errno;
    g_temp = nullptr;
    if (err != EEXIST) break;
  }
  free(r->temp);
  r->temp = nullptr;
  errno = err;
  return false;
}

// Closes the temporary file, if open, and forgets it; errno of a failed
// close, or 0.
int close_temp(Replacement* r) {
  int err = 0;
  g_temp_fd = -1;
  if (r->out.fd >= 0 && close(r->out.fd) != 0) err = errno;
  r->out.fd = -1;
  return err;
}

// The next bytes of the file into the block; false at its end or on an
// error, which is kept.
bool refill(SameBytes* s) {
  ssize_t r;
  do {
    r = read(s->fd, s->block, sizeof s->block);
  } while (r < 0 && errno == EINTR);
  if (r < 0) s->err = errno;
  s->pos = 0;
  s->len = r > 0 ? static_cast<size_t>(r) : 0;
  return r > 0;
}

void forget_temp(Replacement* r) {
  g_temp = nullptr;
  free(r->temp);
  r->temp = nullptr;
}

}  // namespace

Replacement::~Replacement() { abandon_replace(this); }

bool begin_replace(Replacement* r, const char* name, const char* input,
                   Refusal* refusal, Failure* fail) {
  abandon_replace(r);
  r->name = name;
  *refusal = Refusal::none;
  struct stat st;
  r->existed = look_at(name, &st) == 0;
  if (!r->existed && errno != ENOENT)
    return set_failure(fail, Op::open_output, name, errno);
  if (r->existed) {
    *refusal = refusal_of(name, input, st);
    if (*refusal != Refusal::none) return false;
  }
  catch_signals();
  if (!create_temp(r, name))
    return set_failure(fail, Op::open_output, name, errno);
  if (r->existed) keep_mode(r->out.fd, st);
  return true;
}

bool commit_replace(Replacement* r, Failure* fail) {
  if (r->temp == nullptr) return set_failure(fail, Op::write, r->name, EBADF);
  int err = flush(&r->out) ? 0 : r->out.err;
  // On disk before the rename, so that a crash cannot leave an empty file
  // in the old one's place.
#ifdef _WIN32
  if (err == 0 && _commit(r->out.fd) != 0) err = errno;
#else
  if (err == 0 && fsync(r->out.fd) != 0 && errno != EINVAL) err = errno;
#endif
  const int close_err = close_temp(r);
  if (err == 0) err = close_err;
  if (err == 0 && !rename_over(r->temp, r->name)) err = errno;
  if (err != 0) {
    abandon_replace(r);
    return set_failure(fail, Op::write, r->name, err);
  }
  forget_temp(r);
  return true;
}

void abandon_replace(Replacement* r) {
  close_temp(r);
  if (r->temp != nullptr) unlink(r->temp);
  forget_temp(r);
}

SameBytes::~SameBytes() {
  if (fd >= 0) close(fd);
}

bool open_same_bytes(SameBytes* s, const char* name, Failure* fail) {
  s->fd = open(name, O_RDONLY | O_BINARY);
  if (s->fd < 0) return set_failure(fail, Op::read, name, errno);
  return true;
}

void compare_bytes(SameBytes* s, const char* text, size_t n) {
  while (s->same && n > 0) {
    if (s->pos == s->len && !refill(s)) {
      s->same = false;
      return;
    }
    size_t k = s->len - s->pos;
    if (k > n) k = n;
    s->same = memcmp(s->block + s->pos, text, k) == 0;
    s->pos += k;
    text += k;
    n -= k;
  }
}

bool same_to_end(SameBytes* s) {
  if (s->fd < 0) return false;
  if (s->same && s->pos == s->len) refill(s);  // nothing may follow
  close(s->fd);
  s->fd = -1;
  return s->same && s->err == 0 && s->pos == s->len;
}
