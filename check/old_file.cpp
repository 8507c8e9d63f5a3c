// The design file on disk, compared record by record.
#include "check/old_file.h"

#include <errno.h>

#include "translate/translate.h"

namespace {

// Compares the bytes that a design file holds for lines, each followed by
// CR LF.
void compare_lines(SameBytes* s, const PldLines& lines) {
  for (size_t i = 0; i < lines.count; i++)
    each_piece(lines.line[i].text, lines.line[i].len,
               [&](const char* p, size_t n) {
                 compare_bytes(s, p, n);
                 compare_bytes(s, "\r\n", 2);
               });
}

// Compares a line of the translation pass with the file; stops the pass
// once they differ.
bool compare_line(void* context, const char* text, size_t len) {
  SameBytes* s = static_cast<SameBytes*>(context);
  each_piece(text, len, [&](const char* p, size_t n) {
    compare_bytes(s, p, n);
    compare_bytes(s, "\r\n", 2);
  });
  return s->same;
}

// Puts into *same whether the file holds byte for byte what vek's
// translation pass writes for the intermediate file beside it (none when
// that is missing). Returns false with *fail filled when either file
// cannot be read.
bool is_translation(const OldFile& o, bool* same, Failure* fail) {
  *same = false;
  if (o.chip->text() == nullptr)
    return set_failure(fail, Op::read, o.vekfile, ENOMEM);
  LineFile in;
  open_input(&in, o.vekfile);
  if (!in.open)
    return in.err == ENOENT || set_failure(fail, Op::read, o.vekfile, in.err);
  SameBytes old;
  bool ok = open_same_bytes(&old, o.name, fail);
  if (ok && !translate_lines(&in, *o.chip, LineSink{compare_line, &old}) &&
      in.err != 0)
    ok = set_failure(fail, Op::read, o.vekfile, in.err);
  *same = ok && same_to_end(&old);
  if (ok && old.err != 0) ok = set_failure(fail, Op::read, o.name, old.err);
  close_file(&in);
  return ok;
}

}  // namespace

bool open_old_file(OldFile* o, const char* name, const char* vekfile,
                   const ChipLine* chip, Failure* fail) {
  o->name = name;
  o->vekfile = vekfile;
  o->chip = chip;
  o->there = open_same_bytes(&o->as_vek, name, fail);
  if (!o->there) return fail->err == ENOENT;
  return open_same_bytes(&o->as_fixed, name, fail);
}

void compare_record(OldFile* o, const LineRecord& r) {
  if (!o->there) return;
  compare_lines(&o->as_vek, r.vek);
  compare_lines(&o->as_fixed, r.fixed);
}

bool what_is_on_disk(OldFile* o, OnDisk* what, Failure* fail) {
  *what = OnDisk::missing;
  if (!o->there) return true;
  const bool fixed = same_to_end(&o->as_fixed);
  const bool vek = same_to_end(&o->as_vek);
  const int err = o->as_fixed.err != 0 ? o->as_fixed.err : o->as_vek.err;
  if (err != 0) return set_failure(fail, Op::read, o->name, err);
  if (fixed || vek) {
    *what = fixed ? OnDisk::fixed : OnDisk::vek;
    return true;
  }
  bool translation;
  if (!is_translation(*o, &translation, fail)) return false;
  *what = translation ? OnDisk::translation : OnDisk::own;
  return true;
}
