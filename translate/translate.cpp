// The loop of the translation pass over the intermediate file.
#include "translate/translate.h"

#include "translate/rules.h"

namespace {

bool fail_with(Failure* fail, Op op, const char* file, int err) {
  fail->op = op;
  fail->file = file;
  fail->err = err;
  return false;
}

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
    if (in->err != 0) return fail_with(fail, Op::read, vekfile, in->err);
    rewrite_line(ibuf, chip, &lines);
    for (int i = 0; i < lines.count; i++) {
      if (!emit_line(out, lines.text[i], lines.len[i]))
        return fail_with(fail, Op::write, pldfile, out->err);
    }
  }
  return true;
}

}  // namespace

bool translate_design(const char* vekfile, const char* pldfile,
                      const std::string& chip, Failure* fail) {
  LineFile in;
  open_input(&in, vekfile);
  if (failed(in)) return fail_with(fail, Op::open_input, vekfile, in.err);
  LineFile out;
  open_output(&out, pldfile);
  if (failed(out)) {
    close_file(&in);
    return fail_with(fail, Op::open_output, pldfile, out.err);
  }
  bool ok = translate_lines(&in, &out, vekfile, pldfile, chip, fail);
  bool out_closed = close_file(&out);
  bool in_closed = close_file(&in);
  if (!ok) return false;
  if (!out_closed) return fail_with(fail, Op::write, pldfile, out.err);
  if (!in_closed) return fail_with(fail, Op::read, vekfile, in.err);
  return true;
}
