// The walk over a report, one read of the extraction pass at a time, with
// the reads of each report line put back together.
#include "check/report_check.h"

#include <errno.h>
#include <string.h>

#include "check/kinds.h"
#include "check/line_check.h"
#include "check/meaning.h"
#include "check/text.h"
#include "extract/extract.h"

namespace {

constexpr long long kHeaderLines = 7;

using namespace kinds;

// What vek makes of the report as a whole, found by one walk as vek's
// extraction makes it before the report is checked line by line: whether
// vek refuses it for its RAM text, and whether it writes a chip line.
struct Survey {
  bool ram = false;
  long long ram_line = 0;
  long long ram_column = 0;
  bool chip_written = false;
};

bool open_report(LineFile* f, const char* rptfile, Failure* fail) {
  open_input(f, rptfile);
  return f->open || set_failure(fail, Op::open_input, rptfile, f->err);
}

bool close_report(LineFile* f, const char* rptfile, Failure* fail) {
  return close_file(f) || set_failure(fail, Op::read, rptfile, f->err);
}

bool survey(const char* rptfile, const ChipLine& chip, Survey* s,
            Failure* fail) {
  LineFile report;
  if (!open_report(&report, rptfile, fail)) return false;
  ReportWalk walk;
  char ibuf[kLineMax];
  Rewritten r;
  for (;;) {
    size_t len;
    const Read what = next_read(&report, &walk, ibuf, &len);
    if (what == Read::error) {
      close_file(&report);
      return set_failure(fail, Op::read, rptfile, report.err);
    }
    if (what == Read::design) {
      rewrite_line(ibuf, len, chip, &r);
      s->chip_written = s->chip_written || r.rule->action == Action::chip;
    } else if (what == Read::ram) {
      s->ram = true;
      s->ram_line = walk.line;
      s->ram_column = walk.offset + (strstr(ibuf, kRamText) - ibuf) + 1;
    }
    if (what != Read::header && what != Read::design) break;
  }
  return close_report(&report, rptfile, fail);
}

// A finding on a line already passed, held until the lines that it tells
// of are counted.
struct Pending {
  bool active = false;
  long long line = 0;
  long long lines = 0;
  bool header = false;
  Finding finding;
};

// Where the walk stands.
struct Walk {
  const ChipLine* chip;
  const FindingSink* sink;
  Survey survey;
  LineFile report;
  ReportWalk reads;
  Text line;   // the bytes of the current line's reads
  Text meant;  // the current line as meant
  VekLines vek;
  long long number = 0;       // the current line
  bool exists = false;        // a read has delivered the current line
  bool copying = true;        // vek still copies the design
  bool stop_in_line = false;  // vek's copy ended at a read of this line
  bool at_marker = false;     // vek's copy ended at a stop marker
  long long stop_column = 0;
  const char* stop_text = "";
  bool design_over = false;  // the design section as meant has ended
  long long last_line = 0;
  long long vek_end_line = 0;
  Pending early, late;
  bool ctrl_z = false;  // a Ctrl-Z with data behind it ends this line
  long long ctrl_z_column = 0;
  long long chip_line = 0;  // the first chip statement
  bool chip_converted = false;
};

void put(Walk* w, long long line, const Finding& f) {
  w->sink->put(w->sink->context, line, f);
}

void put_end_finding(Walk* w, long long line, Severity severity,
                     const char* kind, const char* text) {
  Finding f;
  start(&f, severity, 1, kind);
  append(&f, "%s", text);
  put(w, line > 0 ? line : 1, f);
}

// The text at which vek's copy stopped in this read.
void note_stop(Walk* w, const char* ibuf, size_t len) {
  static const char* const kMarkers[] = {kOptimizerMarker, kSimulationMarker};
  const char* at = nullptr;
  for (const char* text : kMarkers) {
    const char* p = strstr(ibuf, text);
    if (p != nullptr && p < ibuf + len && (at == nullptr || p < at)) {
      at = p;
      w->stop_text = text;
    }
  }
  w->stop_column = w->reads.offset + (at - ibuf) + 1;
}

bool same_text(const char* a, const char* b, size_t n) {
  return memcmp(a, b, n) == 0;
}

bool only_blanks_behind(Walk* w) {
  char buf[kBlockSize];
  size_t n;
  while ((n = read_behind_ctrl_z(&w->report, buf, sizeof buf)) > 0) {
    for (size_t i = 0; i < n; i++) {
      const char c = buf[i];
      if (!is_blank(c) && c != '\r' && c != '\n' && c != '\x1a') return false;
    }
  }
  return true;
}

// What vek does with one read while it still copies the design.
void take_read(Walk* w, Read what, const char* ibuf, size_t len,
               Rewritten* r) {
  switch (what) {
    case Read::design:
      rewrite_line(ibuf, len, *w->chip, r);
      add_rewrite(&w->vek, *r);
      // NAME.vek then holds a line of kReadMax characters, which the
      // translation reads as two: the line, then an empty text.
      if (len == kReadMax) {
        rewrite_line("", 0, *w->chip, r);
        add_rewrite(&w->vek, *r);
      }
      if (w->reads.stored > len && !w->vek.nul_lost &&
          has_tokens(ibuf + len, w->reads.stored - len)) {
        w->vek.nul_lost = true;
        w->vek.nul_column = w->reads.offset + static_cast<long long>(len) + 1;
      }
      break;
    case Read::stop:
    case Read::ram:
      w->copying = false;
      w->stop_in_line = true;
      w->at_marker = true;
      w->vek_end_line = w->number;
      note_stop(w, ibuf, len);
      break;
    case Read::end:
    case Read::error:
      w->copying = false;
      break;
    case Read::header:
      break;
  }
  if (w->reads.ctrl_z && !only_blanks_behind(w)) {
    w->ctrl_z = true;
    w->ctrl_z_column =
        w->reads.offset + static_cast<long long>(w->reads.stored) + 1;
  }
}

void emit_early(Walk* w) {
  Pending& p = w->early;
  p.active = false;
  if (p.header) {
    if (p.lines == 0) return;  // there is no design to lose
    append(&p.finding, "none of the ");
    append_count(&p.finding, p.lines, "line");
    append(&p.finding, " of the design is converted");
  } else if (p.lines == 0) {
    append(&p.finding, "this line is not converted");
  } else {
    append(&p.finding, "this line and the ");
    append_count(&p.finding, p.lines, "line");
    append(&p.finding, " of the design after it are not converted");
  }
  put(w, p.line, p.finding);
}

void emit_late(Walk* w) {
  Pending& p = w->late;
  p.active = false;
  append(&p.finding, "it copies this line and the ");
  append_count(&p.finding, p.lines, "line");
  append(&p.finding, " after it into the design");
  put(w, p.line, p.finding);
}

// vek's copy ends at a stop-marker text in this line, which the line does
// not mean as the end of the design.
void begin_early(Walk* w, const Meaning* m, bool header) {
  Pending& p = w->early;
  p.active = true;
  p.line = w->number;
  p.lines = 0;
  p.header = header;
  start(&p.finding, Severity::warning, w->stop_column, kEarlyStop);
  append(&p.finding, "'%s' ", w->stop_text);
  if (header) {
    append(&p.finding, "in the header ends vek's copy before the design: ");
    return;
  }
  append_place(&p.finding, w->line.data, w->line.len, *m,
               static_cast<size_t>(w->stop_column - 1), w->stop_text,
               strlen(w->stop_text));
  append(&p.finding, " ends vek's copy here: ");
}

// The design's end as meant, where vek goes on copying.
void begin_late(Walk* w, const Meaning& m) {
  Pending& p = w->late;
  p.active = true;
  p.line = w->number;
  p.lines = 0;  // the lines after this one that vek copies
  start(&p.finding, Severity::warning, 1, kLateStop);
  const char* t = w->line.data;
  if (same_word(t + m.first_word.at, m.first_word.len, kSimulationMarker) &&
      !same_text(t + m.first_word.at, kSimulationMarker, m.first_word.len)) {
    p.finding.column = static_cast<long long>(m.first_word.at) + 1;
    append(&p.finding, "vek finds '%s' in capitals only, so it does not stop "
                       "at this line: ", kSimulationMarker);
  } else if (w->line.len > kReadMax) {
    append(&p.finding,
           "vek reads the line in parts of %zu characters, and no part holds "
           "the whole stop marker, so it does not stop at this line: ",
           kReadMax);
  } else {
    append(&p.finding, "vek does not stop at this line: ");
  }
}

bool design_line(Walk* w, Failure* fail, const char* rptfile) {
  const char* t = w->line.data;
  const size_t n = w->line.len;
  const Meaning m = read_meaning(t, n);
  if (m.ends_section) {
    // What vek writes of such a line before its marker is blank: the
    // line's first word is the marker.
    w->design_over = true;
    if (w->early.active) emit_early(w);
    if (w->copying) begin_late(w, m);
    return true;
  }
  if (w->stop_in_line || !w->copying) {
    if (m.statement == Statement::chip && w->chip_line == 0)
      w->chip_line = w->number;
    if (w->stop_in_line)
      begin_early(w, &m, false);
    else
      w->early.lines++;
    return true;
  }
  if (!meant_line(t, n, m, *w->chip, &w->meant))
    return set_failure(fail, Op::read, rptfile, ENOMEM);
  LineView view;
  view.number = w->number;
  view.text = t;
  view.len = n;
  view.vek = &w->vek;
  const bool chip = m.statement == Statement::chip && w->chip_line == 0;
  view.no_chip_line = chip && !w->survey.chip_written;
  check_line(view, m, w->meant.data, w->meant.len, *w->sink);
  if (chip) {
    w->chip_line = w->number;
    w->chip_converted = true;
  }
  return true;
}

void header_line(Walk* w) {
  LineView view;
  view.number = w->number;
  view.text = w->line.data;
  view.len = w->line.len;
  view.header = true;
  view.vek = &w->vek;
  check_line(view, Meaning(), "", 0, *w->sink);
  if (w->stop_in_line) begin_early(w, nullptr, true);
}

// The current line is complete: checks it and readies the next.
bool finish_line(Walk* w, Failure* fail, const char* rptfile) {
  bool ok = true;
  if (w->exists) {
    w->last_line = w->number;
    if (w->number <= kHeaderLines) {
      header_line(w);
    } else if (!w->design_over) {
      ok = design_line(w, fail, rptfile);
    } else if (w->late.active && w->vek.copied > 0) {
      w->late.lines++;
    }
    if (w->ctrl_z) {
      Finding f;
      start(&f, Severity::warning, w->ctrl_z_column, kCtrlZ);
      append(&f, "a Ctrl-Z ends the report's data for vek: nothing behind "
                 "it is copied");
      put(w, w->number, f);
    }
    if (w->late.active && !w->copying) emit_late(w);
  }
  w->line.len = 0;
  clear(&w->vek);
  w->exists = w->stop_in_line = w->ctrl_z = false;
  return ok;
}

// What the end of the walk shows: a missing chip line or stop marker.
void finish_walk(Walk* w) {
  if (w->early.active) emit_early(w);
  if (w->late.active) emit_late(w);
  if (!w->at_marker) w->vek_end_line = w->last_line;
  if (!w->survey.chip_written && !w->chip_converted) {
    if (w->chip_line != 0)
      put_end_finding(w, w->chip_line, Severity::warning, kNoChip,
                      "vek's copy of the design ends before this chip "
                      "statement, so the design file has no chip line");
    else
      put_end_finding(w, w->vek_end_line, Severity::warning, kNoChip,
                      "the design section ends without a chip line (a line "
                      "with 'CHIP' and 'FX'): the design file will have "
                      "none");
  }
  if (!w->at_marker)
    put_end_finding(w, w->last_line, Severity::note, kNoStop,
                    "the report has no stop marker ('INTEL Logic Optimizing' "
                    "after the header, or 'SIMULATION'): vek copies every "
                    "line to its end");
}

bool walk_reads(Walk* w, Failure* fail, const char* rptfile) {
  char ibuf[kLineMax];
  Rewritten r;
  for (;;) {
    size_t len;
    const Read what = next_read(&w->report, &w->reads, ibuf, &len);
    if (what == Read::error)
      return set_failure(fail, Op::read, rptfile, w->report.err);
    if (w->reads.line != w->number) {
      if (!finish_line(w, fail, rptfile)) return false;
      w->number = w->reads.line;
    }
    if (!append(&w->line, ibuf, w->reads.stored))
      return set_failure(fail, Op::read, rptfile, ENOMEM);
    w->vek.reads++;
    if (w->copying) take_read(w, what, ibuf, len, &r);
    // A Ctrl-Z with data behind it makes a line of its own.
    w->exists = w->exists || what != Read::end || w->ctrl_z;
    if (what == Read::end) return finish_line(w, fail, rptfile);
    // Once vek has stopped and the design has ended, nothing is left.
    if (!w->copying && w->design_over && !w->late.active && w->reads.line_done)
      return finish_line(w, fail, rptfile);
  }
}

}  // namespace

bool check_report(const char* rptfile, const ChipLine& chip,
                  const FindingSink& sink, Failure* fail) {
  Walk w;
  w.chip = &chip;
  w.sink = &sink;
  if (!survey(rptfile, chip, &w.survey, fail)) return false;
  if (w.survey.ram) {
    Finding f;
    start(&f, Severity::warning, w.survey.ram_column, kRam);
    append(&f, "the design needs on-chip RAM or ROM: vek refuses it and "
               "writes no design file (an older one stays as it was)");
    sink.put(sink.context, w.survey.ram_line, f);
    return true;
  }
  if (!open_report(&w.report, rptfile, fail)) return false;
  if (!walk_reads(&w, fail, rptfile)) {
    close_file(&w.report);
    return false;
  }
  if (!close_report(&w.report, rptfile, fail)) return false;
  finish_walk(&w);
  return true;
}
