// The walk over a report, one read of the extraction pass at a time.
#include "check/report_check.h"

#include "check/line_check.h"
#include "extract/extract.h"

#include <string.h>

namespace {

constexpr int kReadMax = kLineMax - 1;

// Where the walk stands.
struct Walk {
  LineFile report;
  ReportWalk reads;
  const char* design_name;
  const ChipLine* chip;
  const FindingSink* sink;
  long line = 1;          // the report line of the current read
  long last_line = 1;     // the line of the last read that delivered any
  int part = 0;           // reads of the current line before this one
  bool continues = false; // the last read stopped inside its line
  bool chip_seen = false;
  bool ctrl_z_seen = false;
  bool ctrl_z_told = false;
};

void hand_on(Walk* w, Findings* found) {
  sort_by_column(found);
  const int offset = w->part * kReadMax;
  for (int i = 0; i < found->count; i++) {
    found->item[i].column += offset;
    w->sink->put(w->sink->context, w->line, found->item[i]);
  }
  found->count = 0;
}

// What the read itself hides: a line cut into parts, a NUL byte, a Ctrl-Z.
void check_read(Walk* w, size_t len, Findings* found) {
  const ReportWalk& f = w->reads;
  if (w->part == 1 && f.stored > 0)
    add_finding(found, Severity::warning, 1,
                "the line is longer than %d characters: vek reads it in "
                "parts of %d, and each part becomes a line of its own",
                kReadMax, kReadMax);
  if (f.stored > len)
    add_finding(found, Severity::warning, static_cast<int>(len) + 1,
                "a NUL byte ends the line's text for vek: the %d "
                "characters behind it are lost",
                static_cast<int>(f.stored - len) - 1);
  if (w->ctrl_z_seen && !w->ctrl_z_told) {
    w->ctrl_z_told = true;
    add_finding(found, Severity::warning, static_cast<int>(f.stored) + 1,
                "a Ctrl-Z ends the report's data for vek: nothing behind "
                "it is copied");
  }
}

// The stop marker "SIMULATION" ends the section even inside a longer name.
void check_stop(const char* ibuf, size_t len, Findings* found) {
  int at = only_inside_a_name(ibuf, len, kSimulationMarker);
  if (at < 0) return;
  add_finding(found, Severity::warning, at + 1,
              "'%s' stands only inside a longer name, yet it ends the "
              "design section here: vek copies nothing from this line on",
              kSimulationMarker);
}

// What is missing when the section ends: its chip line, or its stop marker.
void check_end(Walk* w, bool stopped, Findings* found) {
  if (!w->chip_seen)
    add_finding(found, Severity::warning, 1,
                "the design section ends without a chip line (a line with "
                "'%s' and '%s'): the design file will have none",
                kKeywords[static_cast<int>(Kw::chip)].text,
                kKeywords[static_cast<int>(Kw::fx)].text);
  if (!stopped)
    add_finding(found, Severity::note, 1,
                "the report has no stop marker ('%s' after the header, or "
                "'%s'): vek copies every line to its end",
                kOptimizerMarker, kSimulationMarker);
}


// Makes the remaining reads; returns false when the report failed.
bool walk_reads(Walk* w, Failure* fail, const char* rptfile) {
  char ibuf[kLineMax];
  Findings found;
  for (;;) {
    w->part = w->continues ? w->part + 1 : 0;
    size_t len;
    const Read what = next_read(&w->report, &w->reads, ibuf, &len);
    w->line = static_cast<long>(w->reads.line);
    if (what == Read::error)
      return set_failure(fail, Op::read, rptfile, w->report.err);
    if (w->reads.ctrl_z) w->ctrl_z_seen = true;
    check_read(w, len, &found);
    w->continues = !w->reads.line_done;
    switch (what) {
      case Read::header:
        break;
      case Read::design:
        if (check_design_line(ibuf, w->design_name, *w->chip, &found) == 4)
          w->chip_seen = true;
        break;
      case Read::ram:
        add_finding(&found, Severity::warning,
                    static_cast<int>(strstr(ibuf, kRamText) - ibuf) + 1,
                    "the design needs on-chip RAM or ROM: vek refuses it "
                    "and writes no design file (an older one stays as it "
                    "was)");
        hand_on(w, &found);
        return true;
      case Read::stop:
        check_stop(ibuf, len, &found);
        check_end(w, true, &found);
        hand_on(w, &found);
        return true;
      case Read::end:
        if (found.count == 0) w->line = w->last_line;
        check_end(w, false, &found);
        hand_on(w, &found);
        return true;
      case Read::error:
        break;
    }
    hand_on(w, &found);
    w->last_line = w->line;
  }
}

}  // namespace

bool check_report(const char* rptfile, const char* design_name,
                  const ChipLine& chip, const FindingSink& sink,
                  Failure* fail) {
  Walk w;
  w.design_name = design_name;
  w.chip = &chip;
  w.sink = &sink;
  open_input(&w.report, rptfile);
  if (!w.report.open)
    return set_failure(fail, Op::open_input, rptfile, w.report.err);
  bool ok = walk_reads(&w, fail, rptfile);
  close_file(&w.report);
  return ok;
}
