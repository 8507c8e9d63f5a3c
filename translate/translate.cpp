// The loop of the translation pass over the intermediate file.
#include "translate/translate.h"

#include "translate/rules.h"

namespace {

// Runs every line through the rules. The read that meets the end of the
// file yields an empty text, which is rewritten too: the design file thus
// always ends with one empty line.
bool translate_lines(LineFile* in, LineFile* out, const char* vekfile,
                     const char* pldfile, const std::string& chip,
                     Failure* fail) {
  char ibuf[MAX];
  Rewritten lines;
  while (!failed(*in)) {
    read_line(in, ibuf);
    if (in->err != 0) return set_failure(fail, Op::read, vekfile, in->err);
    rewrite_line(ibuf, chip, &lines);
    for (int i = 0; i < lines.count; i++) {
      if (!emit_line(out, lines.text[i], lines.len[i]))
        return set_failure(fail, Op::write, pldfile, out->err);
    }
  }
  return true;
}

}  // namespace

bool translate_design(const char* vekfile, const char* pldfile,
                      const std::string& chip, Failure* fail) {
  LineFile infile2, outfile2;
  if (!open_pair(&infile2, vekfile, &outfile2, pldfile, fail)) return false;
  bool ok = translate_lines(&infile2, &outfile2, vekfile, pldfile, chip, fail);
  Failure at_close;
  bool closed = close_pair(&infile2, vekfile, &outfile2, pldfile, &at_close);
  if (ok && !closed) *fail = at_close;
  return ok && closed;
}
