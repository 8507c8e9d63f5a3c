// Fixed-buffer texts of findings.
#include "check/findings.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

void append_v(Finding* f, const char* format, va_list args) {
  if (f == nullptr) return;  // the finding was dropped
  size_t len = strlen(f->text);
  if (len + 1 >= sizeof f->text) return;
  vsnprintf(f->text + len, sizeof f->text - len, format, args);
}

// True when every one of the n bytes is a space.
bool all_spaces(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (text[i] != ' ') return false;
  return true;
}

// A line that vek writes for a line that a rule changed: never empty, since
// a rule keeps the length of its line or lengthens it.
void append_line(Finding* f, const char* text, size_t n) {
  if (all_spaces(text, n))
    append(f, "%zu space%s", n, n == 1 ? "" : "s");
  else
    append_quoted(f, text, n);
}

}  // namespace

Finding* add_finding(Findings* out, Severity severity, int column,
                     const char* format, ...) {
  if (out->count == kMaxFindings) return nullptr;
  Finding* f = &out->item[out->count++];
  f->severity = severity;
  f->column = column;
  f->text[0] = '\0';
  va_list args;
  va_start(args, format);
  append_v(f, format, args);
  va_end(args);
  return f;
}

void append(Finding* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_v(f, format, args);
  va_end(args);
}

void append_quoted(Finding* f, const char* text, size_t n) {
  if (f == nullptr) return;
  append(f, "'");
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\')
      append(f, "\\\\");
    else if (c < 0x20 || c == 0x7f)
      append(f, "\\x%02x", c);
    else
      append(f, "%c", c);
  }
  append(f, "'");
}

void append_output(Finding* f, const Rewritten& r) {
  if (f == nullptr) return;
  append(f, "vek writes ");
  // The last line is the line itself; before it come the option line, if
  // an option rule took the line, and the note lines.
  int notes = 0;
  for (int i = 0; i < r.count; i++) {
    bool note = i < r.count - 1 && !(i == 0 && r.option_rule != 0);
    if (note) {
      notes++;
      continue;
    }
    if (notes > 0) append(f, "%d note line%s, then ", notes, notes == 1 ? "" : "s");
    notes = 0;
    append_line(f, r.text[i], r.len[i]);
    if (i < r.count - 1) append(f, ", then ");
  }
}

void sort_by_column(Findings* found) {
  for (int i = 1; i < found->count; i++) {
    for (int j = i; j > 0; j--) {
      Finding& a = found->item[j - 1];
      Finding& b = found->item[j];
      if (a.column <= b.column) break;
      Finding t = a;
      a = b;
      b = t;
    }
  }
}
