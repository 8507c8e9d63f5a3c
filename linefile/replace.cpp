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

#ifndef _WIN32
#include <sys/file.h>
#endif

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

namespace {

// How many names a temporary file is tried under before giving up.
constexpr int kTempTries = 100;

// The temporary name's suffix: the mark, the number, the end.
constexpr char kTempMark[] = ".vekcheck-";
constexpr char kTempEnd[] = ".tmp";

// A name of this many bytes is taken by every file system that vek's
// names are written on.
constexpr size_t kShortName = 64;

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
bool file_info(int fd, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, info);
}

bool file_info(const char* name, BY_HANDLE_FILE_INFORMATION* info) {
  int fd = open(name, O_RDONLY | O_BINARY);
  if (fd < 0) return false;
  const bool known = file_info(fd, info);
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

// The stamp of an open file; false with errno set when it cannot be told.
bool stamp_fd(int fd, FileStamp* s) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!file_info(fd, &info)) {
    errno = EIO;
    return false;
  }
  const auto join = [](DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
  };
  s->volume = info.dwVolumeSerialNumber;
  s->index = join(info.nFileIndexHigh, info.nFileIndexLow);
  s->size = static_cast<long long>(join(info.nFileSizeHigh, info.nFileSizeLow));
  s->modified = static_cast<long long>(join(
      info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  s->links = info.nNumberOfLinks;
  s->kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  return true;
}

// The stamp of the file that a name gives; false with errno set when there
// is none or it cannot be told.
bool stamp_name(const char* name, FileStamp* s) {
  const int fd = open(name, O_RDONLY | O_BINARY);
  if (fd < 0) return false;
  const bool known = stamp_fd(fd, s);
  const int err = errno;
  close(fd);
  errno = err;
  return known;
}

// The stamp of the file of name, which stat gave st.
bool stamp_seen(const char* name, const struct stat&, FileStamp* s) {
  return stamp_name(name, s);
}

// Renames from over to, or to where there is none when replace is not set;
// false with errno set when it cannot.
bool rename_over(const char* from, const char* to, bool replace) {
  if (MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0))
    return true;
  const DWORD e = GetLastError();
  errno = e == ERROR_ACCESS_DENIED                              ? EACCES
          : e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? EEXIST
                                                                : EIO;
  return false;
}

Refusal keep_owner(int, const struct stat&) { return Refusal::none; }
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

FileStamp stamp_of(const struct stat& st) {
  FileStamp s;
  s.volume = static_cast<unsigned long long>(st.st_dev);
  s.index = static_cast<unsigned long long>(st.st_ino);
  s.size = static_cast<long long>(st.st_size);
  s.modified = static_cast<long long>(st.st_mtim.tv_sec);
  s.modified_ns = static_cast<long long>(st.st_mtim.tv_nsec);
  s.changed = static_cast<long long>(st.st_ctim.tv_sec);
  s.changed_ns = static_cast<long long>(st.st_ctim.tv_nsec);
  s.links = static_cast<unsigned long>(st.st_nlink);
  s.kind = static_cast<unsigned>(st.st_mode & S_IFMT);
  s.mode = static_cast<unsigned>(st.st_mode & 07777);
  s.owner = static_cast<unsigned long long>(st.st_uid);
  s.group = static_cast<unsigned long long>(st.st_gid);
  return s;
}

// The stamp of what a name gives, a link itself and not what it points
// to; false with errno set when there is none or it cannot be told.
bool stamp_name(const char* name, FileStamp* s) {
  struct stat st;
  if (lstat(name, &st) != 0) return false;
  *s = stamp_of(st);
  return true;
}

// The stamp of the file of name, which lstat gave st.
bool stamp_seen(const char*, const struct stat& st, FileStamp* s) {
  *s = stamp_of(st);
  return true;
}

// Renames from over to. Only where there is no swap in one step is it
// called when replace is not set, after to was seen missing.
bool rename_over(const char* from, const char* to, bool) {
  return rename(from, to) == 0;
}

// Gives the new file the old one's owner, group and permissions where they
// differ; the refusal when they cannot be given. A file system that keeps
// none of them (a FAT volume) gives both files the same ones.
Refusal keep_owner(int fd, const struct stat& old) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Refusal::owner;
  if ((st.st_uid != old.st_uid || st.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0)
    return Refusal::owner;
  if ((st.st_mode & 07777) != (old.st_mode & 07777) &&
      fchmod(fd, old.st_mode & 07777) != 0)
    return Refusal::mode;
  return Refusal::none;
}
#endif

// True when two stamps tell the same file in the same state; the time of
// the last change counts only where with_change is set (a rename sets it).
bool same_stamp(const FileStamp& a, const FileStamp& b, bool with_change) {
  return a.volume == b.volume && a.index == b.index && a.size == b.size &&
         a.modified == b.modified && a.modified_ns == b.modified_ns &&
         a.links == b.links && a.kind == b.kind && a.mode == b.mode &&
         a.owner == b.owner && a.group == b.group &&
         (!with_change ||
          (a.changed == b.changed && a.changed_ns == b.changed_ns));
}

// True when r's file is what it was at the start: the same file unchanged,
// or still missing.
bool still_as_seen(const Replacement* r) {
  FileStamp now;
  if (!stamp_name(r->name, &now)) return !r->existed && errno == ENOENT;
  return r->existed && same_stamp(r->seen, now, true);
}

// Removes a temporary file by its name, telling a failure.
void remove_temp(const char* temp) {
  if (unlink(temp) != 0 && errno != ENOENT) note_temp(temp, errno);
}

// True when c parts the folders of a file's name.
bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Forms in temp the temporary name number n of name: name, then the
// suffix; where that is longer than both name's last part and kShortName,
// the last part is cut (never inside a UTF-8 character) so that it is not,
// since the file system takes a name as long as name's own.
void form_temp(char* temp, const char* name, int n) {
  const size_t len = strlen(name);
  size_t base = len;
  while (base > 0 && !is_separator(name[base - 1])) base--;
  char suffix[32];
  const size_t k = static_cast<size_t>(
      snprintf(suffix, sizeof suffix, "%s%d%s", kTempMark, n, kTempEnd));
  const size_t part = len - base;
  const size_t most = part > kShortName ? part : kShortName;
  size_t keep = part + k <= most ? part : most - k;
  while (keep > 0 && (name[base + keep] & 0xC0) == 0x80) keep--;
  memcpy(temp, name, base + keep);
  memcpy(temp + base + keep, suffix, k + 1);
}

#ifdef _WIN32
// A temporary file that an earlier run left: Windows removes no file that
// a live run holds open, so a removal that fails tells nothing.
constexpr bool kStaleKnown = false;

bool is_stale(int, const struct stat&) { return true; }

void lock_temp(Replacement*) {}
#else
// A lock tells a temporary file that a run left from one in use.
constexpr bool kStaleKnown = true;

// True when the temporary file open as fd (st its status) is one that a
// run left and holds no more: the user's own, whose lock is free.
bool is_stale(int fd, const struct stat& st) {
  return st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Holds a lock on the temporary file while it is there, so that no other
// run takes it for one left behind. Where it cannot be had, no other run
// can have one either and none removes the file.
void lock_temp(Replacement* r) {
  const int fd = open(r->temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (flock(fd, LOCK_EX | LOCK_NB) == 0)
    r->lock_fd = fd;
  else
    close(fd);  // where the open failed, so do flock and close
}
#endif

// Removes the file of the temporary name temp when an earlier run left it
// there (it was stopped by a signal that cannot be caught): a regular file
// of one name that no live run holds. Tells what it removed, or what it
// could not remove; true when the name is free again.
bool remove_stale(const char* temp) {
  // Where the open fails, so does fstat.
  const int fd = open(temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_BINARY);
  struct stat st {
  }, now{};
  const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     st.st_nlink == 1 && is_stale(fd, st) &&
                     look_at(temp, &now) == 0 && now.st_ino == st.st_ino &&
                     now.st_dev == st.st_dev;
  close(fd);  // Windows removes no open file
  const bool removed = stale && unlink(temp) == 0;
  if (removed || (stale && kStaleKnown)) note_temp(temp, removed ? 0 : errno);
  return removed;
}

// Creates the temporary file of name number n, open for writing; -1 with
// errno set when it cannot.
int open_temp(char* temp, const char* name, int n) {
  form_temp(temp, name, n);
  g_temp = temp;  // before the file exists, so a signal misses none
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
  g_temp_fd = fd;
  if (fd < 0) g_temp = nullptr;
  return fd;
}

// Creates the temporary file of name number n, in the place of one that
// an earlier run left there; -1 with errno set when it cannot.
int take_temp(char* temp, const char* name, int n) {
  const int fd = open_temp(temp, name, n);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (remove_stale(temp)) return open_temp(temp, name, n);
  errno = EEXIST;  // the name is still taken
  return -1;
}

// Creates a temporary file beside name, under the first free name of the
// form NAME.vekcheck-N.tmp (a name that an earlier run left and holds no
// more is free), and opens it as r's output; false with errno set when it
// cannot.
bool create_temp(Replacement* r, const char* name) {
  r->temp = static_cast<char*>(malloc(strlen(name) + 32));
  int err = ENOMEM;
  for (int n = 0; r->temp != nullptr && n < kTempTries; n++) {
    const int fd = take_temp(r->temp, name, n);
    if (fd >= 0) {
      r->out = Writer(fd);
      lock_temp(r);
      return true;
    }
    err = errno;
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
  if (r->lock_fd >= 0) close(r->lock_fd);
  r->lock_fd = -1;
  free(r->temp);
  r->temp = nullptr;
}

// Puts the written temporary file on disk and closes it; errno of what
// failed, or 0. On disk before the rename, so that a crash cannot leave an
// empty file in the old one's place.
int finish_temp(Replacement* r) {
  int err = flush(&r->out) ? 0 : r->out.err;
#ifdef _WIN32
  if (err == 0 && _commit(r->out.fd) != 0) err = errno;
#else
  if (err == 0 && fsync(r->out.fd) != 0 && errno != EINVAL) err = errno;
#endif
  const int close_err = close_temp(r);
  return err != 0 ? err : close_err;
}

// How the new file went in: in place of the old one, not at all since the
// old one is not as seen, not at all for a failure, or not yet, for a file
// system that cannot swap.
enum class Swap { done, refused, failed, none };

// The outcome of a rename that failed with errno err: a refusal where the
// file is no longer as seen, else the failure.
Swap failed_swap(const Replacement* r, int err, int* out_err) {
  *out_err = err;
  return still_as_seen(r) ? Swap::failed : Swap::refused;
}

// Renames the temporary file over the file, once it is seen as it was at
// the start; this leaves a moment in between.
Swap rename_in(Replacement* r, int* err) {
  if (!still_as_seen(r)) return Swap::refused;
  if (rename_over(r->temp, r->name, r->existed)) return Swap::done;
  return failed_swap(r, errno, err);
}

// The signals that end the process, held off while the two files change
// places, so that the handler never removes what the temporary name holds
// for a moment. Windows has no such mask, nor such a swap.
class HeldSignals {
 public:
#ifdef _WIN32
  HeldSignals() {}
#else
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
#endif
};

#if defined(__linux__) && defined(RENAME_EXCHANGE)
bool swap_names(const char* from, const char* to, unsigned flags) {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) == 0;
}

// After the swap, the temporary name holds what was the file: it is
// removed when it is the file seen at the start, and swapped back else,
// where the temporary file is left to be removed.
Swap keep_swapped(Replacement* r) {
  FileStamp out;
  if (stamp_name(r->temp, &out) && same_stamp(r->seen, out, false)) {
    remove_temp(r->temp);
    return Swap::done;
  }
  if (!swap_names(r->temp, r->name, RENAME_EXCHANGE)) rename(r->temp, r->name);
  return Swap::refused;
}

// Puts the temporary file in the file's place in one step: swapped with
// the file, or where there was none, only while there is none; a file
// system that can do neither gives Swap::none.
Swap swap_in_one_step(Replacement* r, int* err) {
  if (swap_names(r->temp, r->name,
                 r->existed ? RENAME_EXCHANGE : RENAME_NOREPLACE))
    return r->existed ? keep_swapped(r) : Swap::done;
  if (errno != EINVAL && errno != ENOSYS) return failed_swap(r, errno, err);
  return Swap::none;
}
#else
Swap swap_in_one_step(Replacement*, int*) { return Swap::none; }
#endif

// Puts the temporary file in the file's place, once the file is seen as
// it was at the start, and forgets it there.
Swap swap_in(Replacement* r, int* err) {
  if (!still_as_seen(r)) return Swap::refused;
  HeldSignals held;
  Swap s = swap_in_one_step(r, err);
  if (s == Swap::none) s = rename_in(r, err);
  if (s == Swap::done) forget_temp(r);
  return s;
}

// The notices kept, oldest first, and how many.
constexpr int kNotices = 8;
TempNotice g_notices[kNotices];
int g_notice_count = 0;

}  // namespace

void note_temp(const char* name, int err) {
  if (g_notice_count == kNotices) return;
  char* copy = strdup(name);
  if (copy == nullptr) return;
  g_notices[g_notice_count++] = TempNotice{copy, err};
}

bool next_temp_notice(TempNotice* notice) {
  if (g_notice_count == 0) return false;
  *notice = g_notices[0];
  g_notice_count--;
  memmove(g_notices, g_notices + 1, g_notice_count * sizeof *g_notices);
  return true;
}

Replacement::~Replacement() { abandon_replace(this); }

// True when name opens for writing as vek opens it, which leaves it as it
// is; false with errno set else (a read-only file, say).
bool opens_for_writing(const char* name) {
  const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_BINARY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool begin_replace(Replacement* r, const char* name, const char* input,
                   Refusal* refusal, Failure* fail) {
  abandon_replace(r);
  r->name = name;
  r->no_temp = false;
  *refusal = Refusal::none;
  struct stat st;
  r->existed = look_at(name, &st) == 0;
  if (!r->existed && errno != ENOENT)
    return set_failure(fail, Op::open_output, name, errno);
  if (r->existed) {
    *refusal = refusal_of(name, input, st);
    if (*refusal != Refusal::none) return false;
    if (!opens_for_writing(name) || !stamp_seen(name, st, &r->seen))
      return set_failure(fail, Op::open_output, name, errno);
  }
  catch_signals();
  if (!create_temp(r, name)) {
    r->no_temp = true;
    return set_failure(fail, Op::open_output, name, errno);
  }
  if (r->existed) *refusal = keep_owner(r->out.fd, st);
  if (*refusal == Refusal::none) return true;
  abandon_replace(r);
  return false;
}

bool commit_replace(Replacement* r, Refusal* refusal, Failure* fail) {
  *refusal = Refusal::none;
  if (r->temp == nullptr) return set_failure(fail, Op::write, r->name, EBADF);
  int err = finish_temp(r);
  const Swap s = err == 0 ? swap_in(r, &err) : Swap::failed;
  if (s == Swap::done) return true;
  abandon_replace(r);
  if (s == Swap::failed) return set_failure(fail, Op::write, r->name, err);
  *refusal = r->existed ? Refusal::changed : Refusal::appeared;
  return false;
}

void abandon_replace(Replacement* r) {
  close_temp(r);
  if (r->temp != nullptr) remove_temp(r->temp);
  forget_temp(r);
}

SameBytes::~SameBytes() {
  if (fd >= 0) close(fd);
}

bool open_same_bytes(SameBytes* s, const char* name, Failure* fail) {
  // A pipe must not hold the open up until a writer comes.
  s->fd = open(name, O_RDONLY | O_NONBLOCK | O_BINARY);
  if (s->fd < 0) return set_failure(fail, Op::read, name, errno);
  struct stat st;
  if (fstat(s->fd, &st) != 0) return set_failure(fail, Op::read, name, errno);
  s->not_regular = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  if (s->not_regular) return set_failure(fail, Op::read, name, EINVAL);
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
