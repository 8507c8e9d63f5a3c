// The extraction pass over the report.
#include "extract/extract.h"

#include <string.h>

namespace {

Extracted fail_with(Failure* fail, Op op, const char* file, int err) {
  set_failure(fail, op, file, err);
  return Extracted::failed;
}

constexpr bool holds_l(const char* text) {
  return *text != '\0' && (*text == 'L' || holds_l(text + 1));
}
static_assert(holds_l(kRamText) && holds_l(kOptimizerMarker) &&
                  holds_l(kSimulationMarker),
              "a read without an 'L' holds no marker text");

// True when the read of len bytes in ibuf holds text.
template <size_t N>
bool holds(const char* ibuf, size_t len, const char (&text)[N]) {
  return contains(ibuf, len, text, N - 1);
}

// The optimizer banner also stands in the report header, so only a later
// one ends the design section; the simulation heading ends it anywhere.
bool is_stop_marker(const char* ibuf, size_t len, bool past_header) {
  return (past_header && holds(ibuf, len, kOptimizerMarker)) ||
         holds(ibuf, len, kSimulationMarker);
}

// Reads and copies until a stop marker, the RAM text or the end of input.
Extracted copy_section(FilePair* p, Failure* fail) {
  char ibuf[kLineMax];
  ReportWalk walk;
  for (;;) {
    size_t len;
    switch (next_read(&p->in, &walk, ibuf, &len)) {
      case Read::header:
        break;
      case Read::design:
        if (!emit_line(&p->out, ibuf, len))
          return fail_with(fail, Op::write, p->out_name, p->out.err);
        break;
      case Read::stop:
      case Read::end:
        return Extracted::copied;
      case Read::ram:
        return Extracted::ram;
      case Read::error:
        return fail_with(fail, Op::read, p->in_name, p->in.err);
    }
  }
}

}  // namespace

Read next_read(LineFile* report, ReportWalk* walk, char* ibuf, size_t* len) {
  const bool was_at_end = report->eof;
  if (!walk->line_done) {
    walk->offset += static_cast<long long>(walk->stored);
  } else if (!was_at_end) {
    walk->line++;
    walk->offset = 0;
  }
  walk->stored = read_line(report, ibuf, len);
  walk->line_done = !leaves_line_end(walk->stored);
  walk->ctrl_z = !was_at_end && at_ctrl_z(*report);
  if (report->err != 0) return Read::error;
  if (failed(*report)) return Read::end;
  if (walk->reads <= kHeaderReads) walk->reads++;
  const bool past_header = walk->reads > kHeaderReads;
  // Each of the three texts holds an 'L', so most reads need one look.
  if (memchr(ibuf, 'L', *len) == nullptr)
    return past_header ? Read::design : Read::header;
  if (holds(ibuf, *len, kRamText)) return Read::ram;
  if (is_stop_marker(ibuf, *len, past_header)) return Read::stop;
  return past_header ? Read::design : Read::header;
}

Extracted extract_design(const char* rptfile, const char* vekfile,
                         RunInputs* inputs, Failure* fail) {
  FilePair files{rptfile, vekfile, Role::report, Role::intermediate};
  if (!open_pair(&files, inputs, fail)) return Extracted::failed;
  Extracted result = copy_section(&files, fail);
  if (!close_pair(&files, result != Extracted::failed, fail))
    return Extracted::failed;
  return result;
}
