// The loop of the translation pass over the intermediate file.
#include "translate/translate.h"

#include <errno.h>
#include <string.h>

#include "translate/rules.h"

namespace {

// Runs every line through the rules. The read that meets the end of the
// file yields an empty text, which is rewritten too: the design file thus
// always ends with one empty line.
bool translate_lines(LineFile* in, LineFile* out, const char* vekfile,
                     const char* pldfile, const ChipLine& chip,
                     Failure* fail) {
  char ibuf[kLineMax];
  Rewritten lines;
  while (!failed(*in)) {
    const size_t stored = read_line(in, ibuf);
    if (in->err != 0) return set_failure(fail, Op::read, vekfile, in->err);
    rewrite_line(ibuf, strnlen(ibuf, stored), chip, &lines);
    for (int i = 0; i < lines.count; i++) {
      if (!emit_line(out, lines.text[i], lines.len[i]))
        return set_failure(fail, Op::write, pldfile, out->err);
    }
  }
  return true;
}

}  // namespace

bool translate_design(const char* vekfile, const char* pldfile,
                      const char* design_name, Failure* fail) {
  const ChipLine chip(design_name);
  if (chip.text() == nullptr)
    return set_failure(fail, Op::write, pldfile, ENOMEM);
  LineFile infile2, outfile2;
  if (!open_pair(&infile2, vekfile, Op::open_vek, &outfile2, pldfile,
                 Op::create_design, fail))
    return false;
  bool ok = translate_lines(&infile2, &outfile2, vekfile, pldfile, chip, fail);
  Failure at_close;
  bool closed = close_pair(&infile2, vekfile, &outfile2, pldfile, &at_close);
  if (ok && !closed) *fail = at_close;
  return ok && closed;
}
