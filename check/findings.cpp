// Fixed-buffer texts of findings.
#include "check/findings.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// The room that a text may fill before it must leave place for the mark.
constexpr size_t kRoom = kFindingText - sizeof kCutMark;

// The copy includes the mark's NUL. It fits because f->len is at most kRoom here: 2048 - 7 = 2041
// bytes of text, then the 7 of the mark, fill the buffer exactly.
void mark_cut(Finding* f) {
  if (f->cut) return;
  f->cut = true;
  memcpy(f->text + f->len, kCutMark, sizeof kCutMark);
  f->len += sizeof kCutMark - 1;  // the mark is part of the text
}

// Once the text is cut, later pieces are dropped, so the mark stays at its end. Until then f->len
// never exceeds kRoom, which keeps kRoom - f->len from wrapping.
void append_v(Finding* f, const char* format, va_list args) {
  if (f->cut) return;
  char piece[kFindingText];
  int n = vsnprintf(piece, sizeof piece, format, args);
  if (n < 0) return;
  // vsnprintf returns the length of the whole piece even when it stored less; the cut below copies
  // at most kRoom bytes, which piece does hold.
  size_t take = static_cast<size_t>(n);
  if (take > kRoom - f->len) {
    memcpy(f->text + f->len, piece, kRoom - f->len);
    f->len = kRoom;
    return mark_cut(f);
  }
  memcpy(f->text + f->len, piece, take);
  f->len += take;
  f->text[f->len] = '\0';
}

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}

// A NUL is a control too and comes out as \x00, so it cannot end the text early.
void append_bytes(Finding* f, const char* text, size_t n) {
  for (size_t i = 0; i < n && !f->cut; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_control(c))
      append(f, "\\x%02x", c);
    else
      append(f, "%c", c);
  }
}

}  // namespace

void start(Finding* f, Severity severity, long long column, const char* kind) {
  f->severity = severity;
  f->column = f->last_column = column;
  f->kind = kind;
  f->len = f->cause_len = 0;
  f->cut = false;
  f->fixed = false;
  f->text[0] = '\0';
}

void set_part(Finding* f, size_t at, size_t len) {
  f->column = static_cast<long long>(at) + 1;
  // An empty part still covers one column; without the test, len - 1 would wrap.
  f->last_column = f->column + static_cast<long long>(len > 0 ? len - 1 : 0);
}

void end_cause(Finding* f) { f->cause_len = f->len; }

void append(Finding* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_v(f, format, args);
  va_end(args);
}

void append_escaped(Finding* f, const char* text, size_t n, size_t max_shown) {
  if (n <= max_shown) return append_bytes(f, text, n);
  // max_shown counts bytes before escaping. For 16, tail is 5 and head 11; as n is larger, the two
  // ends cannot overlap.
  const size_t tail = max_shown / 3, head = max_shown - tail;
  append_bytes(f, text, head);
  append(f, "...");
  append_bytes(f, text + n - tail, tail);
}

void append_quoted(Finding* f, const char* text, size_t n, size_t max_shown) {
  append(f, "'");
  append_escaped(f, text, n, max_shown);
  append(f, "'");
}

void append_count(Finding* f, long long n, const char* unit) {
  append(f, "%lld %s%s", n, unit, n == 1 ? "" : "s");
}
