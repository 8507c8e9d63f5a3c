// Line files over POSIX descriptors, and the in-place buffer operations.
#include "linefile/linefile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_BINARY
#define O_BINARY 0  // only Windows distinguishes text and binary files
#endif

namespace {

constexpr char kCtrlZ = 0x1A;

void fail_open(LineFile* f, int err) {
  f->bad = true;
  f->err = err;
}

// Fills the block of an input file; false at the end of data or on error.
bool fill_block(LineFile* f) {
  ssize_t r;
  do {
    r = read(f->fd, f->block, kBlockSize);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) {
    if (r < 0) {
      f->bad = true;
      f->err = errno;
    }
    return false;
  }
  f->pos = 0;
  f->len = static_cast<int>(r);
  return true;
}

// Hands the pending bytes of an output file to the file system.
bool flush_block(LineFile* f) {
  int off = 0;
  while (off < f->len) {
    ssize_t w = write(f->fd, f->block + off, f->len - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      f->bad = true;
      f->err = w < 0 ? errno : EIO;
      f->len = 0;
      return false;
    }
    off += static_cast<int>(w);
  }
  f->len = 0;
  return true;
}

// Copies n bytes from src to dest, leaving out carriage returns; returns the
// number of bytes copied.
size_t copy_without_cr(char* dest, const char* src, size_t n) {
  size_t out = 0;
  for (;;) {
    const void* cr = memchr(src, '\r', n);
    size_t run = cr != nullptr ? static_cast<const char*>(cr) - src : n;
    memcpy(dest + out, src, run);
    out += run;
    if (cr == nullptr) return out;
    src += run + 1;
    n -= run + 1;
  }
}

void put_byte(LineFile* f, char c) {
  if (f->bad) return;
  if (f->len == kBlockSize && !flush_block(f)) return;
  f->block[f->len++] = c;
}

void put_text(LineFile* f, const char* text, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\n') put_byte(f, '\r');
    put_byte(f, text[i]);
  }
}

}  // namespace

void open_input(LineFile* f, const char* name) {
  *f = LineFile();
  int fd = open(name, O_RDONLY | O_BINARY);
  if (fd < 0) return fail_open(f, errno);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err != 0) {
    close(fd);
    return fail_open(f, err);
  }
  f->fd = fd;
  f->open = true;
}

void open_output(LineFile* f, const char* name) {
  *f = LineFile();
  f->output = true;
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
  if (fd < 0) return fail_open(f, errno);
  f->fd = fd;
  f->open = true;
}

bool failed(const LineFile& f) { return f.fail || f.bad; }

size_t read_line(LineFile* f, char* buf) {
  if (!f->open || f->eof || f->fail || f->bad) {
    f->fail = true;
    buf[0] = '\0';
    return 0;
  }
  // The block is scanned a run at a time: up to the line feed, the room left
  // in buf or the end of the block, whichever comes first.
  size_t count = 0;
  bool at_end = false;
  while (count < kLineMax - 1) {
    if (f->pos == f->len && !fill_block(f)) {
      at_end = true;
      break;
    }
    const char* p = f->block + f->pos;
    size_t n = static_cast<size_t>(f->len - f->pos);
    if (n > kLineMax - 1 - count) n = kLineMax - 1 - count;
    const void* lf = memchr(p, '\n', n);
    size_t run = lf != nullptr ? static_cast<const char*>(lf) - p : n;
    const void* ctrl_z = memchr(p, kCtrlZ, run);
    if (ctrl_z != nullptr) run = static_cast<const char*>(ctrl_z) - p;
    count += copy_without_cr(buf + count, p, run);
    f->pos += static_cast<int>(run);
    if (ctrl_z != nullptr) {
      at_end = true;  // nothing behind a Ctrl-Z is ever delivered
      break;
    }
    if (lf != nullptr) {
      f->pos++;
      break;
    }
  }
  if (at_end) {
    f->eof = true;
    if (count == 0) f->fail = true;
  }
  buf[count] = '\0';
  return count;
}

// A Ctrl-Z stays in the block where the read stopped at it.
bool at_ctrl_z(const LineFile& f) {
  return f.eof && f.pos < f.len && f.block[f.pos] == kCtrlZ;
}

bool emit_line(LineFile* f, const char* text, size_t n) {
  if (!f->open || failed(*f)) return false;
  if (n + 2 <= static_cast<size_t>(kBlockSize - f->len) && !memchr(text, '\n', n)) {
    // The common case: no line feed in the text, and room for it and CR LF.
    memcpy(f->block + f->len, text, n);
    f->len += static_cast<int>(n);
    f->block[f->len++] = '\r';
    f->block[f->len++] = '\n';
  } else {
    put_text(f, text, n);
    put_text(f, "\n", 1);
  }
  if (!f->bad) flush_block(f);
  return !f->bad;
}

bool emit_line(LineFile* f, const char* text) {
  return emit_line(f, text, strlen(text));
}

bool close_file(LineFile* f) {
  if (!f->open) {
    f->fail = true;
    return false;
  }
  // A write that failed earlier fails the close too, whether or not its
  // caller looked at the result.
  bool ok = !(f->output && f->bad);
  if (ok && f->output && f->len > 0) ok = flush_block(f);
  if (close(f->fd) != 0 && ok) {
    f->err = errno;
    ok = false;
  }
  f->fd = -1;
  f->open = false;
  if (!ok) {
    f->fail = true;
    return false;
  }
  f->eof = f->fail = f->bad = false;
  return true;
}

bool set_failure(Failure* fail, Op op, const char* file, int err) {
  fail->op = op;
  fail->file = file;
  fail->err = err;
  return false;
}

bool open_pair(LineFile* in, const char* in_name, Op in_op, LineFile* out,
               const char* out_name, Op out_op, Failure* fail) {
  open_input(in, in_name);
  if (failed(*in)) return set_failure(fail, in_op, in_name, in->err);
  open_output(out, out_name);
  if (failed(*out)) {
    close_file(in);
    return set_failure(fail, out_op, out_name, out->err);
  }
  return true;
}

bool close_pair(LineFile* in, const char* in_name, LineFile* out,
                const char* out_name, Failure* fail) {
  bool out_closed = close_file(out);
  bool in_closed = close_file(in);
  if (!out_closed) return set_failure(fail, Op::write, out_name, out->err);
  if (!in_closed) return set_failure(fail, Op::read, in_name, in->err);
  return true;
}

bool contains(const char* buf, size_t n, const char* text, size_t tlen) {
  if (tlen == 0) return true;
  const char* end = buf + n;
  for (const char* p = buf; end - p >= static_cast<ptrdiff_t>(tlen); p++) {
    p = static_cast<const char*>(memchr(p, text[0], end - p - tlen + 1));
    if (p == nullptr) return false;
    if (memcmp(p + 1, text + 1, tlen - 1) == 0) return true;
  }
  return false;
}

void blank_prefix(char* buf, size_t n) {
  for (size_t i = 0; i < n && buf[i] != '\0'; i++) buf[i] = filler[0];
}

void blank_tail(char* dest, const char* src, size_t k) {
  size_t len = strlen(src);
  memset(dest, filler[0], len);
  dest[len] = '\0';
  if (len >= k) memcpy(dest, src, len - k);
}

void upper_case(char* buf) {
  for (; *buf != '\0'; buf++) {
    if (*buf >= 'a' && *buf <= 'z') *buf = static_cast<char>(*buf - 0x20);
  }
}

char* split_token(char* buf, const char* delims) {
  char* tok = buf + strspn(buf, delims);
  if (*tok == '\0') return nullptr;
  char* end = tok + strcspn(tok, delims);
  *end = '\0';
  return tok;
}
