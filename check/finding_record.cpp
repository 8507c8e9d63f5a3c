// The records of findings, put together from a line's findings and its
// record.
#include "check/finding_record.h"

#include <stdlib.h>
#include <string.h>

#include "check/kinds.h"

namespace {

// The cause of a warning that no one text or column explains.
constexpr char kNoCause[] =
    "no one text or column of the line explains the difference";

}  // namespace

const char* cause_of(const char* text, size_t cause_len, size_t* len) {
  if (cause_len == 0) {
    *len = sizeof kNoCause - 1;
    return kNoCause;
  }
  *len = cause_len;
  return text;
}

const char* advice_of(const char* kind) {
  for (const kinds::KindText& k : kinds::kTexts)
    if (strcmp(k.kind, kind) == 0) return k.advice;
  return "";
}

namespace {

bool is_stop(const Finding& f) {
  return strcmp(f.kind, kinds::kEarlyStop) == 0 ||
         strcmp(f.kind, kinds::kLateStop) == 0;
}

// Makes room in *items, which holds count of room for *cap, for one more;
// false, changing nothing, when there is no memory for it.
template <typename T>
bool room_for_one(T** items, size_t count, size_t* cap) {
  if (count < *cap) return true;
  const size_t grown = 2 * *cap + 4;
  void* p = realloc(static_cast<void*>(*items), grown * sizeof(T));
  if (p == nullptr) return false;
  *items = static_cast<T*>(p);
  *cap = grown;
  return true;
}

void hold_finding(void* context, long long line, const Finding& f) {
  Recorder* r = static_cast<Recorder*>(context);
  if (!room_for_one(&r->held, r->count, &r->cap)) {
    r->ok = false;
    return;
  }
  r->held[r->count].line = line;
  r->held[r->count++].finding = f;
}

// The lines of the design file that lines fill: each one, and one more for
// each line feed inside it, which goes out as CR LF.
long long file_lines(const PldLines& lines) {
  long long n = 0;
  for (size_t i = 0; i < lines.count; i++)
    each_piece(lines.line[i].text, lines.line[i].len,
               [&](const char*, size_t) { n++; });
  return n;
}

// Appends the lines as the design file holds them.
bool append_lines(Text* t, const PldLines& lines) {
  bool ok = true;
  for (size_t i = 0; i < lines.count; i++)
    each_piece(lines.line[i].text, lines.line[i].len,
               [&](const char* p, size_t n) {
                 ok = ok && append(t, p, n) && append(t, "\r\n", 2);
               });
  return ok;
}

// Adds to the fix in the making the change of lines lines from line on
// into fixed: to its last change when it ends there.
void add_change(Recorder* r, long long line, long long lines,
                const PldLines& fixed) {
  PldChange* last = r->changes > 0 ? &r->change[r->changes - 1] : nullptr;
  if (last == nullptr || last->line + last->lines != line) {
    if (!room_for_one(&r->change, r->changes, &r->change_cap)) {
      r->ok = false;
      return;
    }
    last = &r->change[r->changes++];
    *last = PldChange{line, 0, r->change_text.len};
  }
  last->lines += lines;
  if (!append_lines(&r->change_text, fixed)) r->ok = false;
  last->len = r->change_text.len - last->at;
}

void hand(Recorder* r, const Recorder::Held& h, const PldLines& vek,
          const PldLines& meant, bool with_fix) {
  FindingRecord rec;
  rec.line = h.line;
  rec.finding = &h.finding;
  rec.cause = cause_of(h.finding.text, h.finding.cause_len, &rec.cause_len);
  rec.advice = advice_of(h.finding.kind);
  rec.vek = vek;
  rec.meant = meant;
  if (with_fix && r->changes > 0) {
    rec.change = r->change;
    rec.changes = r->changes;
    rec.change_text = r->change_text.data;
  }
  r->out.put(r->out.context, rec);
}

// The finding of the current line whose fix the line's change is: the
// first that --fix fixes, else the first that is no Ctrl-Z; count for none.
size_t owner(const Recorder& r) {
  const Recorder::Held* end = r.held + r.count;
  for (const Recorder::Held* h = r.held; h != end; h++)
    if (h->finding.fixed) return static_cast<size_t>(h - r.held);
  for (const Recorder::Held* h = r.held; h != end; h++)
    if (strcmp(h->finding.kind, kinds::kCtrlZ) != 0)
      return static_cast<size_t>(h - r.held);
  return r.count;
}

void copy_lines(PldStore* to, const PldLines& from) {
  clear(to);
  for (size_t i = 0; i < from.count; i++)
    add_line(to, from.line[i].text, from.line[i].len, from.line[i].note);
}

// The stop h of the current line (record rec) owns the changes of the
// lines after it, and its own line's when owns is set.
void start_carry(Recorder* r, const Recorder::Held& h, const LineRecord& rec,
                 bool owns) {
  r->carrying = true;
  r->carried = h;
  copy_lines(&r->carried_vek, rec.vek);
  copy_lines(&r->carried_meant, rec.fixed);
  r->ok = r->ok && r->carried_vek.ok && r->carried_meant.ok;
  if (!owns) r->changes = r->change_text.len = 0;
}

// The findings of a line that came before its record rec, handed on.
void put_record(void* context, const LineRecord& rec) {
  Recorder* r = static_cast<Recorder*>(context);
  if (r->inner.put != nullptr) r->inner.put(r->inner.context, rec);
  const long long first = r->pld_line, lines = file_lines(rec.vek);
  r->pld_line += lines;
  const bool carried = r->carrying;
  const size_t own = rec.changed && !carried ? owner(*r) : r->count;
  if (!carried) r->changes = r->change_text.len = 0;
  if (own < r->count || (carried && rec.changed))
    add_change(r, first, lines, rec.fixed);
  const bool end = rec.zone == Zone::file_end;
  const PldLines vek = end ? PldLines() : rec.vek;
  const PldLines meant = end ? PldLines() : rec.fixed;
  size_t stop = r->count;
  for (size_t i = 0; i < r->count; i++) {
    if (!carried && stop == r->count && is_stop(r->held[i].finding))
      stop = i;
    else
      hand(r, r->held[i], vek, meant, i == own);
  }
  if (stop < r->count) start_carry(r, r->held[stop], rec, stop == own);
  r->count = 0;
}

}  // namespace

Recorder::~Recorder() {
  free(static_cast<void*>(held));
  free(static_cast<void*>(change));
}

void begin_recorder(Recorder* r, const FindingRecordSink& out,
                    const RecordSink& inner) {
  r->out = out;
  r->inner = inner;
}

FindingSink recorder_findings(Recorder* r) {
  return FindingSink{hold_finding, r};
}

RecordSink recorder_records(Recorder* r) {
  return RecordSink{put_record, r, r->inner.every_line};
}

bool end_recorder(Recorder* r) {
  for (size_t i = 0; i < r->count; i++)
    hand(r, r->held[i], PldLines(), PldLines(), false);
  r->count = 0;
  if (r->carrying) {
    r->carrying = false;
    const PldLines vek = lines_of(&r->carried_vek);
    const PldLines meant = lines_of(&r->carried_meant);
    r->ok = r->ok && r->carried_vek.ok && r->carried_meant.ok;
    hand(r, r->carried, vek, meant, true);
  }
  return r->ok;
}
