// What vek writes for one report line, gathered read by read.
#include "check/line_state.h"

#include <stdlib.h>
#include <string.h>

#include "check/meaning.h"
#include "linefile/linefile.h"

namespace {

// Capacity goes from 0 to 8 and then doubles, so a 9th entry moves it to 16. A failed realloc
// leaves the old block, its count and its cap intact.
bool grow(PldStore* s) {
  if (s->count < s->cap) return true;
  const size_t cap = s->cap < 8 ? 8 : 2 * s->cap;
  auto* e = static_cast<PldStore::Entry*>(
      realloc(s->entry, cap * sizeof(PldStore::Entry)));
  if (e == nullptr) return false;
  s->entry = e;
  s->cap = cap;
  return true;
}

}  // namespace

PldStore::~PldStore() {
  free(entry);
  free(view);
}

void clear(PldStore* s) {
  s->bytes.len = 0;
  s->count = 0;
  s->ok = true;
}

void add_line(PldStore* s, const char* text, size_t len, bool note) {
  if (!s->ok) return;
  const size_t at = s->bytes.len;
  if (!grow(s) || !append(&s->bytes, text, len)) {
    s->ok = false;
    return;
  }
  // An offset is stored rather than a pointer, because a later append may move the bytes. The
  // count rises only here, after both allocations succeeded.
  s->entry[s->count++] = PldStore::Entry{at, len, note};
}

PldLines lines_of(PldStore* s) {
  PldLines lines;
  if (!s->ok) return lines;
  if (s->count > s->view_cap) {
    auto* v =
        static_cast<PldLine*>(realloc(s->view, s->count * sizeof(PldLine)));
    if (v == nullptr) {
      s->ok = false;
      return lines;
    }
    s->view = v;
    s->view_cap = s->count;
  }
  // Refilled on every call, since the bytes may have moved or changed since the last one.
  for (size_t i = 0; i < s->count; i++) {
    const PldStore::Entry& e = s->entry[i];
    s->view[i].text = s->bytes.data + e.at;
    s->view[i].len = e.len;
    s->view[i].note = e.note;
  }
  lines.line = s->view;
  lines.count = s->count;
  return lines;
}

bool same_line(const PldLine& a, const PldLine& b) {
  // The note flag takes no part, so a note line equals an ordinary line with the same bytes.
  return a.len == b.len && memcmp(a.text, b.text, a.len) == 0;
}

bool same_lines(const PldLines& a, const PldLines& b) {
  if (a.count != b.count) return false;
  for (size_t i = 0; i < a.count; i++)
    if (!same_line(a.line[i], b.line[i])) return false;
  return true;
}

void clear(VekLines* v) {
  clear(&v->lines);
  v->reads = v->copied = v->counted = 0;
  v->notes = 0;
  v->nul_column = 0;
  v->nul_lost = false;
  v->option_rule = v->rule = nullptr;
}

bool add_rewrite(VekLines* v, const Rewritten& r) {
  if (v->copied++ == 0) {
    v->option_rule = r.option_rule;
    v->rule = r.rule;
  }
  // r.rule is dereferenced even when r holds no lines, so it must not be null.
  v->notes |= note_bit(r.rule->notes);
  for (int i = 0; i < r.count; i++) {
    // Runs before add_line, so lines.count is the index that this line will get: two note lines
    // and then an equation give 2.
    if (!r.note[i] && has_tokens(r.text[i], r.len[i]) && v->counted++ == 0)
      v->first_counted = v->lines.count;
    add_line(&v->lines, r.text[i], r.len[i], r.note[i]);
  }
  return v->lines.ok;
}

bool written_as_meant(const VekLines& v, const char* meant, size_t meant_len) {
  if (!has_tokens(meant, meant_len)) return v.counted == 0;
  if (v.counted != 1) return false;
  // first_counted is meaningful only once counted is above zero, as clear() leaves its old value.
  const PldStore::Entry& e = v.lines.entry[v.first_counted];
  return same_tokens(v.lines.bytes.data + e.at, e.len, meant, meant_len);
}

bool vek_writes(const VekLines& v, const char* text, size_t n) {
  for (size_t i = 0; i < v.lines.count; i++) {
    const PldStore::Entry& e = v.lines.entry[i];
    // Each line is searched alone, so a text running across two lines is not found.
    if (!e.note && contains(v.lines.bytes.data + e.at, e.len, text, n))
      return true;
  }
  return false;
}
