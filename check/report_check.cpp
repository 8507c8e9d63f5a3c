// The walk over a report, one read of the extraction pass at a time, with
// the reads of each report line put back together. The report, opened
// once, is walked twice by the same code: the gathering walk finds what a
// finding on an earlier line depends on (the RAM text, whether and where
// vek writes no chip line, how many lines an early or late end of vek's
// copy costs), the telling walk tells, in the order of the report. For
// each design line the walk calls the meaning, the fix through the line's
// record (check/line_record.h, which marks the findings that the fixed
// file fixes), the comparison and the notes.
#include "check/report_check.h"

#include <errno.h>
#include <string.h>

#include "check/cause.h"
#include "check/compare.h"
#include "check/kinds.h"
#include "check/line_record.h"
#include "check/meaning.h"
#include "check/notes.h"
#include "check/text.h"
#include "extract/extract.h"
#include "linefile/temp_file.h"

namespace {

using namespace kinds;

// The walks over a report.
enum class Pass {
  gather,   // the first: finds the facts for the second, tells nothing
  tell,     // the second: tells the findings, in the order of the report
  records,  // the second over a report that vek refuses: its records alone
};

// How far the design section as meant has come.
enum class Section {
  open,
  over,        // it has ended
  copied_past  // it has ended, and vek copies on after its end
};

// The first header line of several reads, which ends vek's header early.
struct LongHeader {
  long long line = 0;
  size_t len = 0;
  int reads = 0;
};

// What the gathering walk finds for the telling one.
struct Facts {
  bool ram = false;  // vek refuses the design for its RAM text
  long long ram_line = 0;
  long long ram_column = 0;
  bool chip_written = false;  // vek writes a chip line
  long long lost_lines = 0;   // design lines after an early end of the copy
  long long extra_lines = 0;  // lines that vek copies after the design's end
  long long no_chip_at = 0;   // the line of the no-chip-line warning, if any
  bool chip_lost = false;     // vek's copy ends before the chip statement
};

// Where a walk stands.
struct Walk {
  Walk(Pass p, const ChipLine& vek_chip, const ChipLine& meant)
      : pass(p), chip(&vek_chip), meant_chip(&meant) {
    fix.vek = &vek.lines;  // the record hands on vek's lines as gathered
    fix.ranges = &ranges;  // and the ranges as the fix marks them
  }

  Pass pass;
  const ChipLine* chip;        // the chip line that vek writes
  const ChipLine* meant_chip;  // the chip line that the chip statement means
  const FindingSink* sink = nullptr;  // where the telling walk tells
  Facts facts;
  LineFile report;
  ReportWalk reads;
  Text line;   // the bytes of the current line's reads
  Text meant;  // the current line as meant
  VekLines vek;
  LineRanges ranges;          // the current line's range strings
  long long number = 0;       // the current line
  bool exists = false;        // a read has delivered the current line
  bool copied_line = true;    // vek still copied when this line began
  bool stop_in_line = false;  // vek's copy ended at a read of this line
  bool stopped = false;       // vek's copy has ended, at a stop marker
  long long stop_column = 0;
  const char* stop_text = "";
  Section section = Section::open;
  long long last_line = 0;
  long long vek_end_line = 0;
  // Where a Ctrl-Z with data behind it ends this line; 0: none does.
  long long ctrl_z_column = 0;
  long long chip_line = 0;  // the first chip statement
  bool chip_converted = false;
  bool no_chip_told = false;
  LongHeader long_header;
  RecordMaker fix;  // the current line's record, when records are made
  const FindingSink* outer = nullptr;  // where a marking sink hands on
};

// Hands a finding on to the outer sink, marked when the fixed file fixes
// it.
void mark_and_put(void* context, long long line, const Finding& f) {
  Walk* w = static_cast<Walk*>(context);
  if (!fixed_by_file(&w->fix, f))
    return w->outer->put(w->outer->context, line, f);
  Finding marked = f;
  marked.fixed = true;
  w->outer->put(w->outer->context, line, marked);
}

bool tells(const Walk& w) { return w.pass == Pass::tell; }

bool gathers(const Walk& w) { return w.pass == Pass::gather; }

// True when the walk hands each line's record on (any walk may).
bool makes_records(const Walk& w) { return w.fix.sink != nullptr; }

// True while vek copies the design: it has met no stop marker, and it
// takes the report at all.
bool copies(const Walk& w) { return !w.stopped && w.pass != Pass::records; }

void put(Walk* w, long long line, const Finding& f) {
  if (tells(*w)) w->sink->put(w->sink->context, line, f);
}

bool same_text(const char* a, const char* b, size_t n) {
  return memcmp(a, b, n) == 0;
}

// The stop-marker text at which vek's copy ended in this read.
void note_stop(Walk* w, const char* ibuf, size_t len) {
  size_t at = len;
  for (const char* text : kStopMarkers) {
    const size_t p = find_text(ibuf, len, text, strlen(text));
    if (p < at) {
      at = p;
      w->stop_text = text;
    }
  }
  w->stop_column = w->reads.offset + static_cast<long long>(at) + 1;
}

bool only_blanks_behind(Walk* w) {
  char buf[kBlockSize];
  size_t n;
  while ((n = read_behind_ctrl_z(&w->report, buf, sizeof buf)) > 0) {
    for (const char* c = buf; c != buf + n; c++)
      if (!is_blank(*c) && *c != '\r' && *c != '\n' && *c != kCtrlZByte)
        return false;
  }
  return true;
}

// What vek writes for a read of the design; false when there was no
// memory for it.
bool take_design_read(Walk* w, const char* ibuf, size_t len, Rewritten* r) {
  rewrite_line(ibuf, len, *w->chip, r);
  if (!add_rewrite(&w->vek, *r)) return false;
  w->facts.chip_written |= r->rule->action == Action::chip;
  // The translation reads such a line of NAME.vek back as two.
  if (leaves_line_end(len)) {
    rewrite_line("", 0, *w->chip, r);
    if (!add_rewrite(&w->vek, *r)) return false;
  }
  if (w->reads.stored > len && !w->vek.nul_lost &&
      has_tokens(ibuf + len, w->reads.stored - len)) {
    w->vek.nul_lost = true;
    w->vek.nul_column = w->reads.offset + static_cast<long long>(len) + 1;
  }
  return true;
}

// What vek does with one read while it still copies the design; false
// when there was no memory for what vek writes.
bool take_read(Walk* w, Read what, const char* ibuf, size_t len, Rewritten* r) {
  if (what == Read::design && !take_design_read(w, ibuf, len, r)) return false;
  if (what == Read::ram) {  // the walk ends here
    w->facts.ram = true;
    w->facts.ram_line = w->reads.line;
    w->facts.ram_column = w->reads.offset +
                          static_cast<long long>(find_text(
                              ibuf, len, kRamText, sizeof kRamText - 1)) +
                          1;
  } else if (what == Read::stop) {
    w->stop_in_line = w->stopped = true;
    w->vek_end_line = w->number;
    note_stop(w, ibuf, len);
  }
  if (w->reads.ctrl_z && !only_blanks_behind(w)) {
    w->ctrl_z_column =
        w->reads.offset + static_cast<long long>(w->reads.stored) + 1;
  }
  return true;
}

// What an early end of vek's copy costs, after the cause of its warning.
void append_lost(Finding* f, const Walk& w, long long lost) {
  if (w.vek.copied > 0) {
    append_vek_lines(f, w.vek);
    append_meant(f, w.meant.data, w.meant.len);
    if (lost == 1) {
      append(f, "; the line of the design after it is not converted");
    } else if (lost > 1) {
      append(f, "; the %lld lines of the design after it are not converted",
             lost);
    }
  } else if (lost == 0) {
    append(f, "this line is not converted");
  } else {
    append(f, "this line and the ");
    append_count(f, lost, "line");
    append(f, " of the design after it are not converted");
  }
}

// vek's copy ends at a stop-marker text in this line, which the line does
// not mean as the end of the design: a warning that counts what is lost.
void tell_early_stop(Walk* w, const Meaning* m, bool header) {
  const long long lost = w->facts.lost_lines;
  if (header && lost == 0) return;  // there is no design to lose
  Finding f;
  start(&f, Severity::warning, w->stop_column, kEarlyStop);
  f.last_column =
      w->stop_column + static_cast<long long>(strlen(w->stop_text)) - 1;
  append(&f, "'%s' ", w->stop_text);
  if (header) {
    append(&f, "in the header ends vek's copy before the design");
    end_cause(&f);
    append(&f, ": ");
    if (lost == 1) {
      append(&f, "its one line is not converted");
    } else {
      append(&f, "none of the ");
      append_count(&f, lost, "line");
      append(&f, " of the design is converted");
    }
  } else {
    append_place(&f, w->line.data, w->line.len, *m,
                 static_cast<size_t>(w->stop_column - 1), w->stop_text,
                 strlen(w->stop_text));
    append(&f, w->vek.copied > 0 ? " ends vek's copy in this line"
                                 : " ends vek's copy here");
    end_cause(&f);
    append(&f, ": ");
    append_lost(&f, *w, lost);
  }
  put(w, w->number, f);
}

// The design's end as meant, where vek goes on copying.
void tell_late_stop(Walk* w, const Meaning& m) {
  w->section = Section::copied_past;
  Finding f;
  start(&f, Severity::warning, 1, kLateStop);
  const char* t = w->line.data;
  const size_t at = m.first_word.at, read_at = at / kReadMax * kReadMax;
  const void* nul = memchr(t + read_at, '\0', at - read_at);
  if (same_word(t + at, m.first_word.len, kSimulationMarker) &&
      !same_text(t + at, kSimulationMarker, m.first_word.len)) {
    set_part(&f, at, m.first_word.len);
    append(&f,
           "vek finds '%s' in capitals only, so it does not stop at "
           "this line",
           kSimulationMarker);
  } else if (nul != nullptr) {
    f.column = f.last_column = static_cast<const char*>(nul) - t + 1;
    append(&f,
           "a NUL byte ends the line's text for vek before the stop marker, "
           "so it does not stop at this line");
  } else {
    // The marker is in capitals, so it stands across two of vek's reads.
    f.last_column = static_cast<long long>(m.first_word.end());
    append(&f,
           "vek reads the line in parts of %zu characters, and no part holds "
           "the whole stop marker, so it does not stop at this line",
           kReadMax);
  }
  end_cause(&f);
  append(&f, ": it copies this line and the ");
  append_count(&f, w->facts.extra_lines, "line");
  append(&f, " after it into the design");
  put(w, w->number, f);
}

// Checks a design line whose meaning is m; lost when vek converts none of
// it, told when the early-stop warning has said what vek writes for it.
void check_design_line(Walk* w, const Meaning& m, bool lost, bool told) {
  LineView view;
  view.number = w->number;
  view.text = w->line.data;
  view.len = w->line.len;
  view.vek = &w->vek;
  view.ranges = &w->ranges;
  view.lost = lost;
  view.told = told;
  view.folder = w->chip->size() != w->meant_chip->size();
  view.no_chip_line = !lost && m.statement == Statement::chip &&
                      w->chip_line == 0 && !w->facts.chip_written;
  const Comparison c =
      check_line(view, m, w->meant.data, w->meant.len, *w->sink);
  note_line(view, m, c, *w->sink);
}

// Forms the line as meant, the line's record when records are made, and
// its findings when the walk tells them; false when memory ran out.
bool read_design_line(Walk* w, const Meaning& m, bool lost, bool partly) {
  // Neither vek nor --fix writes a line for a report that vek refuses.
  if (w->facts.ram || (!tells(*w) && !makes_records(*w))) return true;
  if (!meant_line(w->line.data, w->line.len, m, *w->meant_chip, &w->meant) ||
      !find_ranges(w->line.data, m, &w->ranges))
    return false;
  if (makes_records(*w) &&
      !record_design_line(&w->fix, w->line.data, w->line.len, m, w->meant.data,
                          w->meant.len, lost || w->stop_in_line, w->vek,
                          &w->ranges))
    return false;
  if (!tells(*w)) return true;
  if (w->stop_in_line) tell_early_stop(w, &m, false);
  check_design_line(w, m, lost, partly);
  return true;
}

bool design_line(Walk* w, Failure* fail, const char* rptfile) {
  const Meaning m = read_meaning(w->line.data, w->line.len);
  if (m.ends_section) {
    // What vek writes of such a line before its marker is blank: the
    // line's first word is the marker.
    w->section = Section::over;
    fix_outside_line(&w->fix, Zone::after_end);
    if (w->copied_line && !w->stop_in_line) tell_late_stop(w, m);
    return true;
  }
  w->fix.statement = m.statement == Statement::chip ||
                     m.statement == Statement::declaration ||
                     m.statement == Statement::equation;
  // vek converts the reads of a line that come before its stop marker.
  const bool partly = w->stop_in_line && w->vek.copied > 0;
  const bool lost = (w->stop_in_line && !partly) || !w->copied_line;
  if (lost && !w->stop_in_line && gathers(*w)) w->facts.lost_lines++;
  if (!read_design_line(w, m, lost, partly))
    return set_failure(fail, Op::read, rptfile, ENOMEM);
  if (m.statement == Statement::chip && w->chip_line == 0) {
    w->chip_line = w->number;
    w->chip_converted = !lost;
  }
  return true;
}

// A header line: vek skips it, unless a header line of several reads
// before it has ended vek's header early; the warning then stands on that
// line, which causes it.
void header_line(Walk* w) {
  fix_outside_line(&w->fix, Zone::header);
  LongHeader* first = &w->long_header;
  if (first->line == 0 && w->vek.reads > 1)
    *first = LongHeader{w->number, w->line.len, w->vek.reads};
  if (tells(*w)) {
    LineView view;
    // The first long header line is this one or an earlier one.
    view.number = first->line != 0 ? first->line : w->number;
    view.text = w->line.data;
    view.len = w->line.len;
    view.header = true;
    view.header_line = w->number;
    view.header_cause_len = first->len;
    view.header_cause_reads = first->reads;
    view.vek = &w->vek;
    // A header line gets no notes.
    check_line(view, Meaning(), "", 0, *w->sink);
  }
  if (w->stop_in_line) tell_early_stop(w, nullptr, true);
}

// The warning of a design file without a chip line, where the gathering
// walk found that it stands.
void tell_no_chip(Walk* w) {
  if (w->no_chip_told) return;
  w->no_chip_told = true;
  Finding f;
  start(&f, Severity::warning, 1, kNoChip);
  if (w->facts.chip_lost)
    append(&f, "vek's copy of the design ends before this chip statement");
  else
    append(&f,
           "the design section ends without a chip line (a line with '%s' "
           "and '%s')",
           keyword(Kw::chip).text, keyword(Kw::fx).text);
  end_cause(&f);
  append(&f, w->facts.chip_lost ? ", so the design file has no chip line"
                                : ": the design file will have none");
  put(w, w->facts.no_chip_at, f);
}

// The current line is complete: checks it and readies the next.
bool finish_line(Walk* w, Failure* fail, const char* rptfile) {
  bool ok = true;
  if (w->exists) {
    w->last_line = w->number;
    if (w->number <= kHeaderReads) {
      header_line(w);
    } else if (w->section == Section::open) {
      ok = design_line(w, fail, rptfile);
    } else {
      fix_outside_line(&w->fix, Zone::after_end);
      if (w->section == Section::copied_past && w->vek.copied > 0 &&
          gathers(*w))
        w->facts.extra_lines++;
    }
    if (w->ctrl_z_column != 0) {
      Finding f;
      start(&f, Severity::warning, w->ctrl_z_column, kCtrlZ);
      append(&f, "a Ctrl-Z ends the report's data for vek");
      end_cause(&f);
      append(&f, ": nothing behind it is copied");
      put(w, w->number, f);
    }
    if (w->number == w->facts.no_chip_at) tell_no_chip(w);
    if (ok && !hand_record(&w->fix, w->number, w->line.data, w->line.len))
      ok = set_failure(fail, Op::read, rptfile, ENOMEM);
  }
  w->line.len = 0;
  clear(&w->vek);
  start_line(&w->fix);
  w->exists = w->stop_in_line = false;
  w->ctrl_z_column = 0;
  return ok;
}

// What the end of the gathering walk shows: where the design file's missing
// chip line is to be told.
void find_no_chip(Walk* w) {
  if (!w->stopped) w->vek_end_line = w->last_line;
  if (w->facts.chip_written || w->chip_converted) return;
  w->facts.chip_lost = w->chip_line != 0;
  w->facts.no_chip_at = w->chip_line != 0 ? w->chip_line : w->vek_end_line;
  if (w->facts.no_chip_at == 0) w->facts.no_chip_at = 1;
}

// What the end of the walk shows: a missing chip line, if not yet told,
// and a missing stop marker.
void finish_walk(Walk* w) {
  if (w->facts.no_chip_at != 0) tell_no_chip(w);
  if (w->stopped) return;
  Finding f;
  start(&f, Severity::note, 1, kNoStop);
  append(&f, "the report has no stop marker ('%s' after the header, or '%s')",
         kOptimizerMarker, kSimulationMarker);
  end_cause(&f);
  append(&f, ": vek copies every line to its end");
  put(w, w->last_line > 0 ? w->last_line : 1, f);
}

// True when nothing that is left to read can change what the walk says
// (vek has stopped and the design has ended), or when the reader of the
// records asks for no more.
bool nothing_left(const Walk& w) {
  const RecordSink* records = w.fix.sink;
  if (records != nullptr && records->stop != nullptr && *records->stop)
    return true;
  if (records != nullptr && records->every_line) return false;
  return !copies(w) && w.reads.line_done && w.section != Section::open;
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
      w->copied_line = copies(*w);
    }
    if (!append(&w->line, ibuf, w->reads.stored))
      return set_failure(fail, Op::read, rptfile, ENOMEM);
    w->vek.reads++;
    if (copies(*w) && !take_read(w, what, ibuf, len, &r))
      return set_failure(fail, Op::read, rptfile, ENOMEM);
    if (w->report.bad)  // the read of what stands behind a Ctrl-Z failed
      return set_failure(fail, Op::read, rptfile, w->report.err);
    // A Ctrl-Z with data behind it makes a line of its own.
    w->exists = w->exists || what != Read::end || w->ctrl_z_column != 0;
    if (what == Read::end || (w->facts.ram && copies(*w)))
      return finish_line(w, fail, rptfile);
    if (nothing_left(*w)) return finish_line(w, fail, rptfile);
  }
}

// One walk over the report of descriptor fd, with what an earlier walk
// found.
bool walk(Walk* w, int fd, const char* rptfile, Failure* fail) {
  if (!reread(fd, rptfile, &w->report, fail)) return false;
  if (!walk_reads(w, fail, rptfile)) {
    close_file(&w->report);
    return false;
  }
  return close_file(&w->report) ||
         set_failure(fail, Op::read, rptfile, w->report.err);
}

// Takes no record: the sink of a walk that forms the records only to mark
// the findings that the fixed file fixes.
void drop_record(void*, const LineRecord&) {}

// The gathering walk over the open report: the facts, and the records for
// before when it takes them (not for a report that vek refuses for its RAM
// text, which gets no record of the file's end).
bool gathering_walk(Walk* w, int fd, const char* rptfile,
                    const RecordSink& before, Failure* fail) {
  if (before.put != nullptr) w->fix.sink = &before;
  if (!walk(w, fd, rptfile, fail)) return false;
  find_no_chip(w);
  if (w->facts.ram || before.put == nullptr) return true;
  start_line(&w->fix);
  return hand_file_end(&w->fix, w->last_line + 1) ||
         set_failure(fail, Op::read, rptfile, ENOMEM);
}

// The warning of a design that vek refuses for its RAM text.
void tell_ram(const Facts& facts, const FindingSink& sink) {
  Finding f;
  start(&f, Severity::warning, facts.ram_column, kRam);
  f.last_column = facts.ram_column + sizeof kRamText - 2;
  append(&f, "the design needs on-chip RAM or ROM");
  end_cause(&f);
  append(&f,
         ": vek refuses it and writes no design file (an older one stays "
         "as it was)");
  sink.put(sink.context, facts.ram_line, f);
}

// The walk of records over a report that vek refuses for its RAM text:
// vek copies nothing and tells nothing, so each line's record holds its
// zone and its bytes, and none comes for the file's end.
bool records_walk(Walk* w, int fd, const char* rptfile,
                  const RecordSink& records, Failure* fail) {
  if (records.put == nullptr) return true;
  w->fix.sink = &records;
  return walk(w, fd, rptfile, fail);
}

// The telling walk over the open report, with the facts that the gathering
// walk found: the findings to sink, each marked when the fixed file fixes
// it, and the records to records where there is a reader of records.
bool telling_walk(Walk* w, int fd, const char* rptfile, const FindingSink& sink,
                  const RecordSink& records, const RecordSink& before,
                  Failure* fail) {
  w->sink = &sink;
  const FindingSink marking{mark_and_put, w};
  const RecordSink dropped{drop_record, nullptr, before.every_line};
  if (records.put != nullptr || before.put != nullptr) {
    w->fix.sink = records.put != nullptr ? &records : &dropped;
    w->outer = &sink;
    w->sink = &marking;
    w->fix.chip_lost = w->facts.chip_lost;
  }
  if (!walk(w, fd, rptfile, fail)) return false;
  start_line(&w->fix);
  finish_walk(w);
  return hand_file_end(&w->fix, w->last_line + 1) ||
         set_failure(fail, Op::read, rptfile, ENOMEM);
}

// Both walks over the open report.
bool check_open_report(int fd, const char* rptfile, const ChipLine& chip,
                       const ChipLine& meant_chip, const FindingSink& sink,
                       const RecordSink& records, const RecordSink& before,
                       Failure* fail) {
  Walk first(Pass::gather, chip, meant_chip);
  if (!gathering_walk(&first, fd, rptfile, before, fail)) return false;
  if (first.facts.ram) {
    tell_ram(first.facts, sink);
    Walk w(Pass::records, chip, meant_chip);
    w.facts = first.facts;
    return records_walk(&w, fd, rptfile, records, fail);
  }
  Walk w(Pass::tell, chip, meant_chip);
  w.facts = first.facts;
  return telling_walk(&w, fd, rptfile, sink, records, before, fail);
}

}  // namespace

const char* design_base(const char* design_name) {
  const char* base = design_name;
  for (const char* c = design_name; *c != '\0'; c++) {
#ifdef _WIN32
    if (*c == '\\' || (*c == ':' && c == design_name + 1)) base = c + 1;
#endif
    if (*c == '/') base = c + 1;
  }
  return base;
}

bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, Failure* fail) {
  return check_report(rptfile, design_name, sink, RecordSink{nullptr, nullptr},
                      fail);
}

bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, const RecordSink& records,
                  Failure* fail) {
  return check_report(rptfile, design_name, sink, records,
                      RecordSink{nullptr, nullptr}, fail);
}

bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, const RecordSink& records,
                  const RecordSink& before, Failure* fail) {
  const ChipLine chip(design_name), meant_chip(design_base(design_name));
  if (chip.text() == nullptr || meant_chip.text() == nullptr)
    return set_failure(fail, Op::read, rptfile, ENOMEM);
  int fd;
  if (!open_rereadable(rptfile, &fd, fail)) return false;
  const bool ok = check_open_report(fd, rptfile, chip, meant_chip, sink,
                                    records, before, fail);
  return close_rereadable(fd, rptfile, ok, fail);
}
