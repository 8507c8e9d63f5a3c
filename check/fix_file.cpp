// The fixed design file, written and compared record by record.
#include "check/fix_file.h"

#include <errno.h>
#include <string.h>

#include "translate/translate.h"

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

// Compares a line of the translation pass with the old file; stops the
// pass once they differ.
bool compare_line(void* context, const char* text, size_t len) {
  SameBytes* s = static_cast<SameBytes*>(context);
  each_piece(PldLine{text, len, false},
             [&](const char* p, size_t n) { compare_bytes(s, p, n); });
  return s->same;
}

// Puts into *same whether the old file holds byte for byte what vek's
// translation pass writes for the intermediate file beside it (none when
// that is missing). Returns false with *fail filled when either file
// cannot be read.
bool is_translation(const FixFile& f, bool* same, Failure* fail) {
  *same = false;
  if (f.chip->text() == nullptr)
    return set_failure(fail, Op::read, f.vekfile, ENOMEM);
  LineFile in;
  open_input(&in, f.vekfile);
  if (!in.open)
    return in.err == ENOENT || set_failure(fail, Op::read, f.vekfile, in.err);
  SameBytes old;
  bool ok = open_same_bytes(&old, f.replacement.name, fail);
  if (ok && !translate_lines(&in, *f.chip, LineSink{compare_line, &old}) &&
      in.err != 0)
    ok = set_failure(fail, Op::read, f.vekfile, in.err);
  *same = ok && same_to_end(&old);
  if (ok && old.err != 0)
    ok = set_failure(fail, Op::read, f.replacement.name, old.err);
  close_file(&in);
  return ok;
}

// Once the whole new file is formed: replaces the old one when it may be
// replaced, or leaves it and removes the temporary file.
FixOutcome replace_or_leave(FixFile* f) {
  Replacement* r = &f->replacement;
  if (r->existed) {
    const bool fixed = same_to_end(&f->as_fixed);
    const bool vek = same_to_end(&f->as_vek);
    if (f->as_fixed.err != 0 || f->as_vek.err != 0) {
      abandon_replace(r);
      set_failure(&f->failure, Op::read, r->name,
                  f->as_fixed.err != 0 ? f->as_fixed.err : f->as_vek.err);
      return FixOutcome::failed;
    }
    bool translation = false;
    if (!fixed && !vek && !is_translation(*f, &translation, &f->failure)) {
      abandon_replace(r);
      return FixOutcome::failed;
    }
    if (fixed || !(vek || translation)) {
      abandon_replace(r);
      return fixed ? FixOutcome::unchanged : FixOutcome::own_lines;
    }
  }
  return commit_replace(r, &f->failure) ? FixOutcome::written
                                        : FixOutcome::failed;
}

void decide(FixFile* f) {
  if (f->decided) return;
  f->outcome = replace_or_leave(f);
  f->decided = true;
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
  if (r.zone == Zone::file_end) decide(f);
}

}  // namespace

bool begin_fix_file(FixFile* f, const char* pldfile, const char* rptfile,
                    const char* vekfile, const ChipLine* chip, Failure* fail) {
  f->vekfile = vekfile;
  f->chip = chip;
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

bool fix_claims(const FixFile& f) {
  return f.decided && (f.outcome == FixOutcome::written ||
                       f.outcome == FixOutcome::unchanged);
}

FixOutcome end_fix_file(FixFile* f, Failure* fail) {
  if (!f->decided) {
    abandon_replace(&f->replacement);
    return FixOutcome::no_file;
  }
  if (f->outcome == FixOutcome::failed) *fail = f->failure;
  return f->outcome;
}
