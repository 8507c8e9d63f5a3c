// The fixed design file, written and compared record by record.
#include "check/fix_file.h"

#include <string.h>

namespace {

// Each line of a design file is its text and CR LF; a line feed inside the
// text, which only a design name can bring into the chip line, goes out as
// CR LF too, as vek writes it.
template <typename Out>
void each_piece(const PldLine& l, Out out) {
  const char* p = l.text;
  size_t n = l.len;
  for (;;) {
    const void* lf = memchr(p, '\n', n);
    const size_t k = lf != nullptr ? static_cast<const char*>(lf) - p : n;
    out(p, k);
    out("\r\n", 2);
    if (lf == nullptr) return;
    p += k + 1;
    n -= k + 1;
  }
}

void put_record(void* context, const LineRecord& r) {
  FixFile* f = static_cast<FixFile*>(context);
  Writer* w = &f->replacement.out;
  const bool old = f->replacement.existed;
  for (size_t i = 0; i < r.fixed.count; i++)
    each_piece(r.fixed.line[i], [&](const char* p, size_t n) {
      put(w, p, n);
      if (old) compare_bytes(&f->as_fixed, p, n);
    });
  if (old)
    for (size_t i = 0; i < r.vek.count; i++)
      each_piece(r.vek.line[i], [&](const char* p, size_t n) {
        compare_bytes(&f->as_vek, p, n);
      });
  f->lines_fixed += r.changed;
  f->ranges_expanded += r.ranges_expanded;
  if (r.zone == Zone::file_end) f->complete = true;
}

}  // namespace

bool begin_fix_file(FixFile* f, const char* pldfile, const char* rptfile,
                    Failure* fail) {
  if (!begin_replace(&f->replacement, pldfile, rptfile, &f->refusal, fail))
    return false;
  if (!f->replacement.existed) return true;
  if (open_same_bytes(&f->as_vek, pldfile, fail) &&
      open_same_bytes(&f->as_fixed, pldfile, fail))
    return true;
  abandon_replace(&f->replacement);
  return false;
}

RecordSink fix_file_sink(FixFile* f) { return RecordSink{put_record, f}; }

FixOutcome end_fix_file(FixFile* f, bool walked, Failure* fail) {
  Replacement* r = &f->replacement;
  if (!walked || !f->complete) {
    abandon_replace(r);
    return FixOutcome::no_file;
  }
  if (r->existed) {
    const bool fixed = same_to_end(&f->as_fixed);
    const bool vek = same_to_end(&f->as_vek);
    if (f->as_fixed.err != 0 || f->as_vek.err != 0) {
      abandon_replace(r);
      set_failure(fail, Op::read, r->name,
                  f->as_fixed.err != 0 ? f->as_fixed.err : f->as_vek.err);
      return FixOutcome::failed;
    }
    if (fixed || !vek) {
      abandon_replace(r);
      return fixed ? FixOutcome::unchanged : FixOutcome::own_lines;
    }
  }
  if (commit_replace(r, &f->refusal, fail)) return FixOutcome::written;
  return f->refusal != Refusal::none ? FixOutcome::refused : FixOutcome::failed;
}
