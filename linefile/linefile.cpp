// Line files and writers over POSIX descriptors, and the in-place buffer
// operations.
#include "linefile/linefile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0  // only Windows distinguishes text and binary files
#endif

namespace {

void fail_open(LineFile* f, int err) {
  f->bad = true;
  f->err = err;
}

// Reads up to n bytes of an input file into buf, again when a signal cuts
// the read short; returns how many, or 0 at the end of the file or on an
// error, which sets bad and err.
size_t read_some(LineFile* f, char* buf, size_t n) {
  ssize_t r;
  do {
    r = read(f->fd, buf, n);
  } while (r < 0 && errno == EINTR);
  if (r >= 0) return static_cast<size_t>(r);
  f->bad = true;
  f->err = errno;
  return 0;
}

// Fills the block of an input file and puts a NUL behind its bytes; false
// at the end of data or on error.
bool fill_block(LineFile* f) {
  const size_t r = read_some(f, f->block, kBlockSize);
  if (r == 0) return false;
  f->pos = 0;
  f->len = static_cast<int>(r);
  f->block[r] = '\0';
  return true;
}

// The bytes that a read looks out for, besides the NUL that strcspn stops
// at too: the line feed, the carriage return and the Ctrl-Z.
constexpr char kSpecial[] = {'\n', '\r', kCtrlZByte, '\0'};

// The bytes of w's buffer up to its last line end, or 0.
size_t lines_held(const Writer& w) {
  for (size_t n = w.len; n > 0; n--)
    if (w.buf[n - 1] == '\n') return n;
  return 0;
}

// Writes the first n bytes of w's buffer, once the whole lines of the
// writer before it have gone out, and keeps the rest at its start; false
// when this or an earlier write failed, which drops every waiting byte.
bool write_out(Writer* w, size_t n) {
  if (w->before != nullptr) write_out(w->before, lines_held(*w->before));
  size_t off = 0;
  while (w->err == 0 && off < n) {
    ssize_t r = write(w->fd, w->buf + off, n - off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0)
      w->err = r < 0 ? errno : EIO;
    else
      off += static_cast<size_t>(r);
  }
  if (w->err != 0) {
    w->len = 0;
    return false;
  }
  w->len -= n;
  memmove(w->buf, w->buf + n, w->len);
  return true;
}

// Makes room in w's full buffer as its flushing says: the whole lines only,
// unless a single line fills it.
bool make_room(Writer* w) {
  const size_t lines = w->flushing == Flushing::blocks ? 0 : lines_held(*w);
  return write_out(w, lines > 0 ? lines : w->len);
}

// Adds n bytes to w as they are.
void put_bytes(Writer* w, const char* p, size_t n) {
  while (n > 0) {
    if (w->len == sizeof w->buf && !make_room(w)) return;
    size_t room = sizeof w->buf - w->len, take = n < room ? n : room;
    memcpy(w->buf + w->len, p, take);
    w->len += take;
    p += take;
    n -= take;
  }
}

// Marks an output file failed with the reason its writer keeps; false.
bool output_failed(LineFile* f) {
  f->bad = true;
  f->err = f->out.err;
  return false;
}

// Opens name for writing, creating it when missing but cutting nothing.
void open_uncut(LineFile* f, const char* name) {
  *f = LineFile();
  int fd = open(name, O_WRONLY | O_CREAT | O_BINARY, 0666);
  if (fd < 0) return fail_open(f, errno);  // the input has taken 0, if free
  open_fd(f, fd, true);
}

// Where an open file lies and whether it is a regular file, or in err the
// errno of why that cannot be told.
struct Identity {
  FileId id;
  bool regular;
  int err;
};

// identify() tells the identity of an open file. Windows has no inode
// numbers (st_ino is 0): there the volume serial number and the file index
// tell a disk file. A device or a pipe has neither; it is known by its kind
// under a volume that no disk has (a serial number is 32 bits), so that it
// is never taken for a disk file, and since it is not cut, writing to it
// loses no input.
#ifdef _WIN32
Identity identify(int fd) {
  Identity r{};
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    r.err = errno;
  } else if (h == INVALID_HANDLE_VALUE) {
    r.err = EBADF;
  } else if (!S_ISREG(st.st_mode)) {
    r.id.volume = ~0ull;
    r.id.index = GetFileType(h);
  } else if (!GetFileInformationByHandle(h, &info)) {
    r.err = EIO;
  } else {
    r.id.volume = info.dwVolumeSerialNumber;
    r.id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                 info.nFileIndexLow;
    r.regular = true;
  }
  return r;
}
#else
Identity identify(int fd) {
  Identity r{};
  struct stat st;
  if (fstat(fd, &st) != 0) {
    r.err = errno;
    return r;
  }
  r.id.volume = static_cast<unsigned long long>(st.st_dev);
  r.id.index = static_cast<unsigned long long>(st.st_ino);
  r.regular = S_ISREG(st.st_mode);
  return r;
}
#endif

// Empties an open output file. Only a regular file can be cut; a device or
// a pipe is written as it is.
bool cut(LineFile* f, bool regular) {
  if (!regular || ftruncate(f->fd, 0) == 0) return true;
  fail_open(f, errno);
  return false;
}

bool same(const FileId& a, const FileId& b) {
  return a.volume == b.volume && a.index == b.index;
}

// Adds the input of p to inputs. Where there is no room for it, the last
// input becomes one whose identity cannot be told, so that every output
// after it is refused rather than cut unchecked.
void add_input(RunInputs* inputs, const FilePair& p) {
  if (inputs->count == RunInputs::kMost) {
    inputs->name[RunInputs::kMost - 1] = p.in_name;
    inputs->err[RunInputs::kMost - 1] = ENOMEM;
    return;
  }
  const int i = inputs->count++;
  inputs->name[i] = p.in_name;
  const Identity in = identify(p.in.fd);
  inputs->id[i] = in.id;
  inputs->err[i] = in.err;
}

// The input of the run that the output of identity out is, or may be
// where err_out or the input's own identity tells errno (then in *err);
// nullptr when it is none of them.
const char* input_that_is(const RunInputs& inputs, const FileId& out,
                          int err_out, int* err) {
  for (int i = 0; i < inputs.count; i++) {
    *err = err_out != 0 ? err_out : inputs.err[i];
    if (*err != 0 || same(out, inputs.id[i])) return inputs.name[i];
  }
  return nullptr;
}

// Closes both files of p, which failed to open as a pair; false.
bool close_failed_pair(FilePair* p) {
  close_file(&p->out);
  close_file(&p->in);
  return false;
}

}  // namespace

void put(Writer* w, const char* text, size_t n) {
  const bool ends_line =
      w->flushing == Flushing::each_line && memchr(text, '\n', n) != nullptr;
  if (!w->crlf) {
    put_bytes(w, text, n);
  } else {
    for (;;) {
      const void* lf = memchr(text, '\n', n);
      size_t run = lf != nullptr ? static_cast<const char*>(lf) - text : n;
      put_bytes(w, text, run);
      if (lf == nullptr) break;
      put_bytes(w, "\r\n", 2);
      text += run + 1;
      n -= run + 1;
    }
  }
  if (ends_line) write_out(w, lines_held(*w));
}

void put(Writer* w, const char* text) { put(w, text, strlen(text)); }

bool flush(Writer* w) { return write_out(w, w->len); }

void open_fd(LineFile* f, int fd, bool output) {
  *f = LineFile();
  f->fd = fd;
  f->output = output;
  f->open = true;
  f->out.fd = output ? fd : -1;
}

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
  open_fd(f, fd, false);
}

void open_output(LineFile* f, const char* name) {
  open_uncut(f, name);
  if (!f->open) return;
  const Identity out = identify(f->fd);
  if (out.err != 0) fail_open(f, out.err);
  if (out.err != 0 || !cut(f, out.regular)) close_file(f);
}

size_t read_line(LineFile* f, char* buf, size_t* text_len) {
  if (!f->open || f->eof || f->fail || f->bad) {
    f->fail = true;
    buf[0] = '\0';
    if (text_len != nullptr) *text_len = 0;
    return 0;
  }
  // The block is scanned a run at a time, up to its next special byte: the
  // NUL behind the block ends a scan within it. A carriage return is
  // dropped, a NUL of the data is stored, and the read ends at a line feed,
  // at a Ctrl-Z (which stays in the block) or when buf is full.
  size_t count = 0, text = kLineMax;  // text: where the first NUL went
  bool at_end = false;
  while (!leaves_line_end(count)) {
    if (f->pos == f->len && !fill_block(f)) {
      at_end = true;
      break;
    }
    const char* p = f->block + f->pos;
    const size_t run = strcspn(p, kSpecial), room = kLineMax - 1 - count;
    if (run >= room) {
      memcpy(buf + count, p, room);
      f->pos += static_cast<int>(room);
      count += room;
      break;
    }
    memcpy(buf + count, p, run);
    count += run;
    f->pos += static_cast<int>(run);
    const char c = p[run];
    if (c == kCtrlZByte) {
      at_end = true;  // nothing behind a Ctrl-Z is ever delivered
      break;
    }
    if (f->pos == f->len) continue;  // the NUL behind the block
    f->pos++;
    if (c == '\n') break;
    if (c == '\r' && p[run + 1] == '\n') {  // the usual line end, in one step
      f->pos++;
      break;
    }
    if (c == '\0') {
      if (text == kLineMax) text = count;
      buf[count++] = '\0';
    }
  }
  if (at_end) {
    f->eof = true;
    if (count == 0) f->fail = true;
  }
  buf[count] = '\0';
  if (text_len != nullptr) *text_len = text == kLineMax ? count : text;
  return count;
}

// A Ctrl-Z stays in the block where the read stopped at it.
bool at_ctrl_z(const LineFile& f) {
  return f.eof && f.pos < f.len && f.block[f.pos] == kCtrlZByte;
}

size_t read_behind_ctrl_z(LineFile* f, char* buf, size_t n) {
  if (!f->open) return 0;
  if (f->pos < f->len) {
    size_t take = static_cast<size_t>(f->len - f->pos);
    if (take > n) take = n;
    memcpy(buf, f->block + f->pos, take);
    f->pos += static_cast<int>(take);
    return take;
  }
  return read_some(f, buf, n);
}

bool emit_line(LineFile* f, const char* text, size_t n) {
  if (!f->open || failed(*f)) return false;
  Writer* w = &f->out;
  if (n + 2 <= sizeof w->buf - w->len && !memchr(text, '\n', n)) {
    // The common case: no line feed in the text, and room for it and CR LF.
    memcpy(w->buf + w->len, text, n);
    w->len += n;
    w->buf[w->len++] = '\r';
    w->buf[w->len++] = '\n';
  } else {
    put(w, text, n);
    put(w, "\n", 1);
  }
  return flush(w) || output_failed(f);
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
  if (ok && f->output) ok = flush(&f->out) || output_failed(f);
  if (close(f->fd) != 0 && ok) {
    f->err = errno;
    ok = false;
  }
  f->fd = f->out.fd = -1;
  f->open = false;
  if (!ok) {
    f->fail = true;
    return false;
  }
  f->eof = f->fail = f->bad = false;
  return true;
}

bool set_failure(Failure* fail, Op op, const char* file, int err) {
  *fail = Failure{op, file, err};
  return false;
}

// Records the failure of an open of p's output, after which neither file
// stays open; false.
bool refuse_output(FilePair* p, Failure* fail, int err, const char* same_as) {
  set_failure(fail, Op::open_output, p->out_name, err);
  fail->same_as = same_as;
  fail->role = p->out_role;
  return close_failed_pair(p);
}

bool open_pair(FilePair* p, RunInputs* inputs, Failure* fail) {
  open_input(&p->in, p->in_name);
  if (failed(p->in)) {
    set_failure(fail, Op::open_input, p->in_name, p->in.err);
    fail->role = p->in_role;
    return false;
  }
  add_input(inputs, *p);
  open_uncut(&p->out, p->out_name);
  if (failed(p->out)) {
    close_file(&p->in);
    set_failure(fail, Op::open_output, p->out_name, p->out.err);
    fail->role = p->out_role;
    return false;
  }
  const Identity out = identify(p->out.fd);
  int err;
  if (const char* input = input_that_is(*inputs, out.id, out.err, &err))
    return refuse_output(p, fail, err, input);
  if (!cut(&p->out, out.regular))
    return refuse_output(p, fail, p->out.err, nullptr);
  return true;
}

bool close_pair(FilePair* p, bool ok, Failure* fail) {
  bool out_closed = close_file(&p->out);
  bool in_closed = close_file(&p->in);
  if (!ok) return false;
  if (!out_closed) return set_failure(fail, Op::write, p->out_name, p->out.err);
  if (!in_closed) return set_failure(fail, Op::read, p->in_name, p->in.err);
  return true;
}

size_t find_text(const char* buf, size_t n, const char* text, size_t tlen) {
  if (tlen == 0) return 0;
  const char* end = buf + n;
  for (const char* p = buf; end - p >= static_cast<ptrdiff_t>(tlen); p++) {
    p = static_cast<const char*>(memchr(p, text[0], end - p - tlen + 1));
    if (p == nullptr) return n;
    if (memcmp(p + 1, text + 1, tlen - 1) == 0) return p - buf;
  }
  return n;
}

void blank_prefix(char* buf, size_t len, size_t n) {
  memset(buf, filler[0], n < len ? n : len);
}

void blank_tail(char* dest, const char* src, size_t len, size_t k) {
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
