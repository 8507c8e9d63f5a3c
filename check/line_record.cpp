// The record of each report line, and which findings the fixed file fixes.
#include "check/line_record.h"

#include <string.h>

#include "check/fix.h"
#include "check/kinds.h"

namespace {

// True when the range note fd is about a range that the fixed line writes
// as its names.
bool range_as_names(const RecordMaker* f, const Finding& fd) {
  if (f->ranges == nullptr) return false;
  for (size_t i = 0; i < f->ranges->count; i++) {
    const RangeText& r = f->ranges->range[i];
    // A finding's column counts from 1 and r.at from 0, so a range at offset 6 is the one reported
    // at column 7; column 8 matches nothing, though it lies within the range.
    if (static_cast<long long>(r.at) + 1 == fd.column) return r.as_names;
  }
  return false;
}

}  // namespace

// Leaves sink, ranges and chip_lost alone too, so chip_lost carries over from line to line.
void start_line(RecordMaker* f) {
  clear(&f->fixed);
  f->zone = Zone::design;
  f->changed = false;
  f->statement = false;
}

bool record_design_line(RecordMaker* f, const char* t, size_t n,
                        const Meaning& m, const char* meant, size_t meant_len,
                        bool lost, const VekLines& v, LineRanges* ranges) {
  f->zone = Zone::design;
  return fix_design_line(&f->fixed, &f->scratch, t, n, m, meant, meant_len,
                         lost, v, ranges, &f->changed);
}

void fix_outside_line(RecordMaker* f, Zone zone) {
  f->zone = zone;
  clear(&f->fixed);
  // The fixed side is empty here, so the line differs once vek wrote anything for it; vek's lines
  // must be gathered before this call.
  f->changed = f->vek->count > 0;
}

bool fixed_by_file(const RecordMaker* f, const Finding& fd) {
  if (f->sink == nullptr) return false;
  if (strcmp(fd.kind, kinds::kNoChip) == 0) return f->chip_lost;
  if (strcmp(fd.kind, kinds::kEarlyStop) == 0 && f->zone == Zone::header)
    return true;
  if (strcmp(fd.kind, kinds::kRange) == 0) return range_as_names(f, fd);
  return fd.severity == Severity::warning && f->changed &&
         strcmp(fd.kind, kinds::kCtrlZ) != 0;
}

bool hand_record(RecordMaker* f, long long number, const char* t, size_t n) {
  if (f->sink == nullptr) return true;
  LineRecord r;
  r.number = number;
  r.zone = f->zone;
  r.text = t;
  r.len = n;
  r.vek = lines_of(f->vek);
  r.fixed = lines_of(&f->fixed);
  if (!f->vek->ok || !f->fixed.ok) return false;
  // The mark alone does not decide: a line marked as changed that ends with X on both sides is
  // handed on as unchanged.
  r.changed = f->changed && !same_lines(r.vek, r.fixed);
  r.statement = f->statement;
  f->sink->put(f->sink->context, r);
  return true;
}

bool hand_file_end(RecordMaker* f, long long number) {
  if (f->sink == nullptr) return true;
  start_line(f);
  // Must come after start_line(), which sets the zone to design.
  f->zone = Zone::file_end;
  clear(f->vek);
  // One empty line on each side keeps them equal; hand_record() tests ok of both stores.
  add_line(f->vek, "", 0);
  add_line(&f->fixed, "", 0);
  return hand_record(f, number, "", 0);
}
