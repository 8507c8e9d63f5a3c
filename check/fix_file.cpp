// The fixed design file, written and compared record by record.
#include "check/fix_file.h"

namespace {

// Once the whole new file is formed: replaces the old one when it may be
// replaced, or leaves it and removes the temporary file.
FixOutcome replace_or_leave(FixFile* f) {
  Replacement* r = &f->replacement;
  OnDisk what;
  // When the old file cannot be judged it is never replaced: the temporary file goes and
  // f->failure says why.
  if (!what_is_on_disk(&f->old, &what, &f->failure)) {
    abandon_replace(r);
    return FixOutcome::failed;
  }
  // Both cases leave the old file alone, but the outcomes stay apart because fix_claims counts
  // unchanged as fixed and own_lines not.
  if (what == OnDisk::fixed || what == OnDisk::own) {
    abandon_replace(r);
    return what == OnDisk::fixed ? FixOutcome::unchanged
                                 : FixOutcome::own_lines;
  }
  // A false return has two meanings, which f->refusal tells apart: set, the file may not be
  // replaced; still none, the write failed.
  if (commit_replace(r, &f->refusal, &f->failure)) return FixOutcome::written;
  return f->refusal != Refusal::none ? FixOutcome::refused : FixOutcome::failed;
}

void decide(FixFile* f) {
  // The replacement is committed or abandoned once, so a second record of the file's end changes
  // nothing.
  if (f->decided) return;
  f->outcome = replace_or_leave(f);
  f->decided = true;
}

void put_record(void* context, const LineRecord& r) {
  FixFile* f = static_cast<FixFile*>(context);
  Writer* w = &f->replacement.out;
  for (size_t i = 0; i < r.fixed.count; i++)
    each_piece(r.fixed.line[i].text, r.fixed.line[i].len,
               [&](const char* p, size_t n) {
                 put(w, p, n);
                 put(w, "\r\n", 2);
               });
  // The last record must be compared before decide() runs, since the verdict on the old file rests
  // on every record.
  compare_record(&f->old, r);
  if (r.zone == Zone::file_end) decide(f);
}

}  // namespace

bool begin_fix_file(FixFile* f, const char* pldfile, const char* rptfile,
                    const char* vekfile, const ChipLine* chip, Failure* fail) {
  if (!begin_replace(&f->replacement, pldfile, rptfile, &f->refusal, fail))
    return false;
  // A missing file has nothing to compare, so open_old_file is not called for it.
  if (!f->replacement.existed ||
      open_old_file(&f->old, pldfile, vekfile, chip, fail))
    return true;
  // begin_replace has succeeded by now, so its temporary file must be removed when the old file
  // cannot be opened.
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
