// The loop of the translation pass over the intermediate file.
#include "translate/translate.h"

#include <string.h>

namespace {

// Writes a line of the pass into the design file; false once a write has
// failed, which stops the pass.
bool emit(void* context, const char* text, size_t len) {
  return emit_line(static_cast<LineFile*>(context), text, len);
}

}  // namespace

bool translate_next(LineFile* in, const ChipLine& chip, Rewritten* out) {
  out->count = 0;
  if (failed(*in)) return false;
  char ibuf[kLineMax];
  size_t len;
  read_line(in, ibuf, &len);
  if (in->err != 0) return false;
  rewrite_line(ibuf, len, chip, out);
  return true;
}

bool translate_lines(LineFile* in, const ChipLine& chip, const LineSink& sink) {
  Rewritten lines;
  while (translate_next(in, chip, &lines)) {
    for (int i = 0; i < lines.count; i++) {
      if (!sink.put(sink.context, lines.text[i], lines.len[i])) return false;
    }
  }
  return in->err == 0;
}

bool translate_design(const char* vekfile, const char* pldfile,
                      const ChipLine& chip, RunInputs* inputs, Failure* fail) {
  FilePair files{vekfile, pldfile, Role::intermediate, Role::design};
  if (!open_pair(&files, inputs, fail)) return false;
  // The read that meets the end of the file yields an empty text, which is
  // rewritten too: the design file thus always ends with one empty line.
  bool ok = translate_lines(&files.in, chip, LineSink{emit, &files.out});
  if (!ok && files.in.err != 0)
    set_failure(fail, Op::read, vekfile, files.in.err);
  else if (!ok)
    set_failure(fail, Op::write, pldfile, files.out.err);
  return close_pair(&files, ok, fail);
}
