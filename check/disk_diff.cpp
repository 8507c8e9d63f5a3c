// The diff against the design file on disk, record by record.
#include "check/disk_diff.h"

#include <string.h>

#include "check/line_state.h"
#include "translate/translate.h"

namespace {

// Hands to d the line of a design file, split at each line feed that it
// holds, each part followed by CR LF; old or new (or both, when same).
void diff_line(Diff* d, const PldLine& l, int side) {
  each_piece(l.text, l.len, [&](const char* p, size_t k) {
    if (side == 0) diff_same(d, p, k, "\r\n");
    if (side < 0) diff_old(d, p, k, "\r\n");
    if (side > 0) diff_new(d, p, k, "\r\n");
  });
}

// NAME.vek could not be read: the diff ends there.
void vek_failed(DiskDiff* d) {
  set_failure(&d->failure, Op::read, d->old.vekfile, d->vek.err);
  d->failed = true;
}

void put_before(void* context, const LineRecord& r) {
  DiskDiff* d = static_cast<DiskDiff*>(context);
  compare_record(&d->old, r);
  if (r.zone != Zone::file_end) return;
  d->known = true;
  d->failed = !what_is_on_disk(&d->old, &d->what, &d->failure);
  if (d->what != OnDisk::translation) return;
  open_input(&d->vek, d->old.vekfile);
  if (!d->vek.open) vek_failed(d);
}

// The next line of the old file, without its CR LF, as vek's translation
// pass forms it again from NAME.vek; false at its end.
bool next_old_piece(DiskDiff* d, const char** p, size_t* n) {
  while (!d->in_line) {
    if (d->next == d->lines.count) {
      if (!translate_next(&d->vek, *d->old.chip, &d->lines)) return false;
      d->next = 0;
      continue;
    }
    d->rest = d->lines.text[d->next];
    d->rest_len = d->lines.len[d->next++];
    d->in_line = true;
  }
  const void* lf = memchr(d->rest, '\n', d->rest_len);
  const size_t k =
      lf != nullptr ? static_cast<const char*>(lf) - d->rest : d->rest_len;
  *p = d->rest;
  *n = k;
  d->in_line = lf != nullptr;
  d->rest += k + (lf != nullptr);
  d->rest_len -= k + (lf != nullptr);
  return true;
}

// The old file's lines from here to its end, as lines of the old file only.
void drop_old_lines(DiskDiff* d) {
  const char* p;
  size_t n;
  while (next_old_piece(d, &p, &n)) diff_old(&d->diff, p, n, "\r\n");
  if (d->vek.err != 0) vek_failed(d);
}

// A line of the fixed file against the old file's next one: the same, or
// the point from which the rest of the old file gives way.
void new_piece(DiskDiff* d, const char* p, size_t n) {
  if (!d->parted) {
    const char* o;
    size_t on;
    const bool more = next_old_piece(d, &o, &on);
    if (more && on == n && memcmp(o, p, n) == 0)
      return diff_same(&d->diff, p, n, "\r\n");
    d->parted = true;
    if (more) diff_old(&d->diff, o, on, "\r\n");
    drop_old_lines(d);
  }
  diff_new(&d->diff, p, n, "\r\n");
}

void put_record(void* context, const LineRecord& r) {
  DiskDiff* d = static_cast<DiskDiff*>(context);
  if (!d->known || d->failed || d->what == OnDisk::fixed) return;
  if (d->what != OnDisk::translation) return diff_record(&d->diff, r);
  for (size_t i = 0; i < r.fixed.count; i++)
    each_piece(r.fixed.line[i].text, r.fixed.line[i].len,
               [&](const char* p, size_t n) { new_piece(d, p, n); });
  if (r.zone == Zone::file_end && !d->parted) drop_old_lines(d);
}

}  // namespace

void diff_record(Diff* d, const LineRecord& record) {
  const PldLines& a = record.vek;
  const PldLines& b = record.fixed;
  size_t head = 0, tail = 0;
  while (head < a.count && head < b.count &&
         same_line(a.line[head], b.line[head]))
    head++;
  while (tail < a.count - head && tail < b.count - head &&
         same_line(a.line[a.count - 1 - tail], b.line[b.count - 1 - tail]))
    tail++;
  for (size_t i = 0; i < head; i++) diff_line(d, a.line[i], 0);
  for (size_t i = head; i < a.count - tail; i++) diff_line(d, a.line[i], -1);
  for (size_t i = head; i < b.count - tail; i++) diff_line(d, b.line[i], 1);
  for (size_t i = a.count - tail; i < a.count; i++) diff_line(d, a.line[i], 0);
}

bool begin_disk_diff(DiskDiff* d, const char* pldfile, const char* vekfile,
                     const ChipLine* chip, Failure* fail) {
  return open_old_file(&d->old, pldfile, vekfile, chip, fail);
}

RecordSink disk_diff_before(DiskDiff* d) { return RecordSink{put_before, d}; }

RecordSink disk_diff_records(DiskDiff* d) { return RecordSink{put_record, d}; }

bool end_disk_diff(DiskDiff* d, OnDisk* what, Failure* fail) {
  *what = d->what;
  if (d->vek.open) close_file(&d->vek);
  if (d->failed) {
    *fail = d->failure;
    return false;
  }
  return diff_end(&d->diff);
}
