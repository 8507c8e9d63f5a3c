// A spool in memory, then in an anonymous temporary file.
#include "linefile/spool.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "linefile/temp_file.h"

namespace {

bool fail(Spool* s, int err) {
  if (s->err == 0) s->err = err;
  return false;
}

// Writes n bytes to the spool's file, through its writer.
bool spool_out(Spool* s, const char* text, size_t n) {
  if (s->file.fd < 0) {
    const int fd = open_temporary();
    if (fd < 0) return fail(s, errno);
    s->file = Writer(fd);
  }
  put(&s->file, text, n);
  if (s->file.err != 0) return fail(s, s->file.err);
  s->spooled += static_cast<long long>(n);
  return true;
}

// Makes room in memory for n more bytes, up to the bound.
bool grow(Spool* s, size_t n) {
  if (s->len + n <= s->cap) return true;
  size_t cap = s->cap > 0 ? s->cap : 4096;
  while (cap < s->len + n) cap *= 2;
  if (cap > s->memory_bound) cap = s->memory_bound;
  char* mem = static_cast<char*>(realloc(s->mem, cap));
  if (mem == nullptr) return fail(s, ENOMEM);
  s->mem = mem;
  s->cap = cap;
  return true;
}

}  // namespace

Spool::~Spool() {
  free(mem);
  if (file.fd >= 0) close(file.fd);
}

bool hold(Spool* s, const char* text, size_t n) {
  if (s->err != 0) return false;
  if (s->spooled == 0 && s->len + n <= s->memory_bound) {
    if (!grow(s, n)) return false;
    memcpy(s->mem + s->len, text, n);
    s->len += n;
    return true;
  }
  return spool_out(s, text, n);
}

bool release(Spool* s, Writer* w) {
  put(w, s->mem, s->len);
  s->len = 0;
  if (s->spooled == 0) return s->err == 0;
  if (s->err == 0 && !flush(&s->file)) fail(s, s->file.err);
  if (s->err == 0 && lseek(s->file.fd, 0, SEEK_SET) != 0) fail(s, errno);
  char buf[kWriterSize];
  for (long long left = s->spooled; s->err == 0 && left > 0;) {
    const size_t want = left < static_cast<long long>(sizeof buf)
                            ? static_cast<size_t>(left)
                            : sizeof buf;
    ssize_t r = read(s->file.fd, buf, want);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      fail(s, r < 0 ? errno : EIO);
      break;
    }
    put(w, buf, static_cast<size_t>(r));
    left -= r;
  }
  // The file is used again for the next bytes held, from its start; what
  // stands behind them is never read.
  s->spooled = 0;
  if (s->err == 0 && lseek(s->file.fd, 0, SEEK_SET) != 0) fail(s, errno);
  return s->err == 0;
}
