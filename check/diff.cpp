// The unified diff, hunk by hunk.
#include "check/diff.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr char kNoNewline[] = "\\ No newline at end of file\n";

void failed(Diff* d, int err) {
  if (d->err == 0) d->err = err;
}

// Adds to the hunk one line with its mark (' ', '-' or '+').
void add(Diff* d, char mark, const char* text, size_t len, const char* eol) {
  const size_t e = strlen(eol);
  const bool ok = hold(&d->body, &mark, 1) && hold(&d->body, text, len) &&
                  hold(&d->body, eol, e) &&
                  (e > 0 && eol[e - 1] == '\n'
                       ? true
                       : hold(&d->body, "\n", 1) &&
                             hold(&d->body, kNoNewline, sizeof kNoNewline - 1));
  if (!ok) failed(d, d->body.err);
}

// Keeps a line of both as one of the latest, dropping the oldest of them:
// its bytes, then its line end.
void keep(Diff* d, const char* text, size_t len, const char* eol) {
  int slot = (d->ring_first + d->ring_count) % kDiffContext;
  if (d->ring_count == kDiffContext)
    d->ring_first = (d->ring_first + 1) % kDiffContext;
  else
    d->ring_count++;
  Text* t = &d->ring[slot];
  t->len = 0;
  d->ring_len[slot] = len;
  if (!append(t, text, len) || !append(t, eol)) failed(d, ENOMEM);
}

// Moves the latest lines into the hunk as context.
void take_ring(Diff* d) {
  for (int i = 0; i < d->ring_count; i++) {
    const int slot = (d->ring_first + i) % kDiffContext;
    const Text& t = d->ring[slot];
    if (t.data != nullptr)
      add(d, ' ', t.data, d->ring_len[slot], t.data + d->ring_len[slot]);
  }
  d->old_count += d->ring_count;
  d->new_count += d->ring_count;
  d->ring_first = d->ring_count = 0;
}

// "a,b" of a hunk's head as diff -u writes it: ",1" is left out, and a
// hunk of no line of a text names the line before it.
void put_range(Writer* w, long long first, long long count) {
  char text[64];
  int n;
  if (count == 1)
    n = snprintf(text, sizeof text, "%lld", first);
  else
    n = snprintf(text, sizeof text, "%lld,%lld", count == 0 ? first - 1 : first,
                 count);
  put(w, text, static_cast<size_t>(n));
}

// True when a name must be quoted on a name line: a blank (which patch
// would drop at its start), a tab (where the name would end), a quote, a
// backslash, a control byte or one beyond ASCII, as diff -u tells.
bool needs_quotes(const char* name) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name);
       *c != '\0'; c++) {
    if (*c <= ' ' || *c >= 0x7f || *c == '"' || *c == '\\') return true;
  }
  return false;
}

// Puts the byte c of a quoted name: itself where it is printable, else
// its escape of C (tab, line feed, quote and backslash by their letters,
// any other byte as three octal digits).
void put_escaped(Writer* w, unsigned char c) {
  const char* named = c == '\t'   ? "\\t"
                      : c == '\n' ? "\\n"
                      : c == '"'  ? "\\\""
                      : c == '\\' ? "\\\\"
                                  : nullptr;
  if (named != nullptr) return put(w, named, 2);
  if (c >= ' ' && c < 0x7f) {
    const char byte = static_cast<char>(c);
    return put(w, &byte, 1);
  }
  const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)),
                        static_cast<char>('0' + ((c >> 3) & 7)),
                        static_cast<char>('0' + (c & 7))};
  put(w, octal, sizeof octal);
}

// Puts a name of a name line as diff -u writes it, so that patch and git
// apply read it back whole: between quotes with C's escapes where it needs
// them, then the tab that ends it (where diff -u puts the file's time).
void put_name(Writer* w, const char* name) {
  const bool quoted = needs_quotes(name);
  if (quoted) put(w, "\"", 1);
  for (const char* c = name; *c != '\0'; c++) {
    if (quoted)
      put_escaped(w, static_cast<unsigned char>(*c));
    else
      put(w, c, 1);
  }
  put(w, quoted ? "\"\t" : "\t");
}

void write_hunk(Diff* d) {
  if (!d->started) {
    put(d->out, "--- ");
    put_name(d->out, d->old_name);
    put(d->out, "\n+++ ");
    put_name(d->out, d->new_name);
    put(d->out, "\n");
    d->started = true;
  }
  put(d->out, "@@ -");
  put_range(d->out, d->hunk_old, d->old_count);
  put(d->out, " +");
  put_range(d->out, d->hunk_new, d->new_count);
  put(d->out, " @@\n");
  if (!release(&d->body, d->out)) failed(d, d->body.err);
  d->in_hunk = false;
}

// A change begins or goes on: the hunk opens with the latest lines as its
// context, or takes the lines of both since its last change.
void change(Diff* d) {
  if (!d->in_hunk) {
    d->in_hunk = true;
    d->hunk_old = d->old_line + 1 - d->ring_count;
    d->hunk_new = d->new_line + 1 - d->ring_count;
    d->old_count = d->new_count = 0;
  }
  take_ring(d);
  d->trailing = 0;
}

}  // namespace

void diff_same(Diff* d, const char* text, size_t len, const char* eol) {
  d->old_line++;
  d->new_line++;
  if (d->in_hunk && d->trailing < kDiffContext) {
    d->trailing++;
    d->old_count++;
    d->new_count++;
    return add(d, ' ', text, len, eol);
  }
  keep(d, text, len, eol);
  // More lines of both than two contexts hold: the hunk is over, and the
  // latest lines wait for the next one.
  if (d->in_hunk && ++d->trailing > 2 * kDiffContext) write_hunk(d);
}

void diff_old(Diff* d, const char* text, size_t len, const char* eol) {
  change(d);
  d->old_line++;
  d->old_count++;
  add(d, '-', text, len, eol);
}

void diff_new(Diff* d, const char* text, size_t len, const char* eol) {
  change(d);
  d->new_line++;
  d->new_count++;
  add(d, '+', text, len, eol);
}

bool diff_end(Diff* d) {
  if (d->in_hunk) write_hunk(d);
  return d->err == 0;
}
