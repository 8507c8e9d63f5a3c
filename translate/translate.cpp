// The loop of the translation pass over the intermediate file.
#include "translate/translate.h"

#include <string.h>

namespace {

// Runs every line through the rules. The read that meets the end of the
// file yields an empty text, which is rewritten too: the design file thus
// always ends with one empty line.
bool translate_lines(FilePair* p, const ChipLine& chip, Failure* fail) {
  char ibuf[kLineMax];
  Rewritten lines;
  while (!failed(p->in)) {
    size_t len;
    read_line(&p->in, ibuf, &len);
    if (p->in.err != 0)
      return set_failure(fail, Op::read, p->in_name, p->in.err);
    rewrite_line(ibuf, len, chip, &lines);
    for (int i = 0; i < lines.count; i++) {
      if (!emit_line(&p->out, lines.text[i], lines.len[i]))
        return set_failure(fail, Op::write, p->out_name, p->out.err);
    }
  }
  return true;
}

}  // namespace

bool translate_design(const char* vekfile, const char* pldfile,
                      const ChipLine& chip, RunInputs* inputs, Failure* fail) {
  FilePair files{vekfile, pldfile, Role::intermediate, Role::design};
  if (!open_pair(&files, inputs, fail)) return false;
  bool ok = translate_lines(&files, chip, fail);
  return close_pair(&files, ok, fail);
}
