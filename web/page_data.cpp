// The intake of a dropped file and the walk over a report for the page.
#include "web/page_data.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "check/finding_record.h"
#include "check/kinds.h"
#include "check/meaning.h"
#include "check/record.h"
#include "check/report_check.h"
#include "extract/extract.h"
#include "linefile/run.h"

// Turns a dropped report into what the page shows: it judges the file by its size and bytes, walks
// the check's records into rows, and writes rows, findings, counts and file names as JSON.
// walk_rows drives check_report, whose two callbacks share one Pending: put_finding queues
// findings there, and put_record builds a row, claims the queued findings, marks the differing
// stretch and hands the row to the visitor. The JSON writers only append to the string they are
// given, and many look at its last character to decide on a comma, so the opening bracket or brace
// must already be there.
const char kNotConverted[] = "not converted";

namespace {

const char kHex[] = "0123456789abcdef";

// A byte that no text file holds: controls other than tab, line feed,
// form feed, carriage return and Ctrl-Z.
bool is_binary_byte(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == kCtrlZByte)
    return false;
  // Bytes from 0x80 up do not count, so accented letters in a report never make it look binary.
  return c < 0x20 || c == 0x7f;
}

// The text is copied by its length, so the result can wait in a queue after the callback that
// delivered f has returned.
PageFinding page_finding(long long line, const Finding& f) {
  PageFinding p;
  p.line = line;
  p.warning = f.severity == Severity::warning;
  p.column = f.column;
  p.last_column = f.last_column;
  p.kind = f.kind;
  p.text.assign(f.text, f.len);
  p.cause_len = f.cause_len;
  return p;
}

void append_number(std::string* out, long long n) {
  // A 64-bit number takes at most 20 characters with its sign, so 32 bytes hold it and its NUL.
  char buf[32];
  snprintf(buf, sizeof buf, "%lld", n);
  *out += buf;
}

// The findings that wait for their line's row, and where the rows stand.
struct Pending {
  // Must be set before the check runs: both callbacks write through it without a null test.
  WalkFindings* found = nullptr;
  // Holds only findings for lines past last_row; take_findings empties it up to each new row.
  std::vector<PageFinding> waiting;
  long long last_row = 0;  // the number of the last row handed on
};

void put_finding(void* context, long long line, const Finding& f) {
  Pending* p = static_cast<Pending*>(context);
  const PageFinding found = page_finding(line, f);
  (found.warning ? p->found->warnings : p->found->notes)++;
  (line <= p->last_row ? p->found->late : p->waiting).push_back(found);
}

// Hands the row the findings of its line and those before it that wait.
void take_findings(Pending* p, PageRow* row) {
  // What stays behind is collected in a second vector, which keeps the order of arrival for both
  // the row's findings and the waiting ones.
  std::vector<PageFinding> still;
  for (PageFinding& f : p->waiting) {
    if (f.line <= row->number) {
      // One warning is enough to mark the row; notes leave the flag as it was. The flag is read
      // before the move below takes f apart.
      row->warned |= f.warning;
      row->findings.push_back(std::move(f));
    } else {
      still.push_back(std::move(f));
    }
  }
  p->waiting.swap(still);
  // From here on put_finding treats this line as past, so this must follow the hand-over of the
  // waiting findings.
  p->last_row = row->number;
}

// The first line of lines that is neither a note line nor blank, or -1.
int first_counted(const std::vector<RowLine>& lines) {
  for (size_t i = 0; i < lines.size(); i++) {
    const RowLine& o = lines[i];
    if (!o.note && has_tokens(o.text.data(), o.text.size()))
      return static_cast<int>(i);
  }
  return -1;
}

// Appends copies of the texts, so the row no longer depends on the record once the callback
// returns.
void copy_lines(const PldLines& from, std::vector<RowLine>* to) {
  for (size_t i = 0; i < from.count; i++) {
    RowLine l;
    l.text.assign(from.line[i].text, from.line[i].len);
    l.note = from.line[i].note;
    to->push_back(l);
  }
}

// These letters are the keys that append_regions_json writes, so the two must change together.
// file_end shares 'a' to complete the switch, though put_record turns such a record away before it
// asks.
char region_of(Zone zone) {
  switch (zone) {
    case Zone::header:
      return 'h';
    case Zone::design:
      return 'd';
    case Zone::after_end:
    case Zone::file_end:
      break;
  }
  return 'a';
}

// The rows made from the check's records, one for each report line.
struct RecordRows {
  Pending* findings;
  const RowVisitor* visit;
  bool stop = false;  // the visitor wants no more, or the rows hold enough
  // Sum of held_bytes over the rows so far, the one that passes the limit included.
  long long held = 0;
};

void put_record(void* context, const LineRecord& r) {
  RecordRows* rows = static_cast<RecordRows*>(context);
  // The empty line that ends the design file stands for no report line.
  if (r.zone == Zone::file_end || rows->stop) return;
  PageRow row;
  row.number = r.number;
  row.region = region_of(r.zone);
  row.text.assign(r.text, r.len);
  copy_lines(r.vek, &row.vek);
  copy_lines(r.fixed, &row.meant);
  row.changed = r.changed;
  // Turns true at the first record with a statement and stays so; it is set ahead of the size
  // test, so a row that is too much still counts as design.
  rows->findings->found->design |= r.statement;
  // Needed before held_bytes, which counts the text of the findings that the row takes here.
  take_findings(rows->findings, &row);
  mark_difference(&row);
  const long long bytes = held_bytes(row);
  rows->held += bytes;
  // Tested before the visitor is called, so the row that passes the limit is never handed on. Its
  // number and its own size are kept for too_much_message.
  if (holds_too_much(rows->held)) {
    WalkFindings* found = rows->findings->found;
    found->too_much_at = row.number;
    found->too_much_line_bytes = bytes;
    rows->stop = true;
    return;
  }
  // The visitor's false becomes stop, which check_report sees through the pointer in its
  // RecordSink; records that still come are ignored at the top.
  rows->stop = !rows->visit->put(rows->visit->context, row);
}

}  // namespace

// Size decides first, so an empty or too large file is never judged by its bytes. A head of no
// bytes with a size in range passes as a report.
Intake classify(const char* head, size_t n, long long size) {
  if (size == 0) return Intake::empty;
  if (size > kPageMaxBytes) return Intake::too_large;
  // The share must be passed, not just met: of 100 bytes, 5 controls give 5 * 20 = 100 and still a
  // report, 6 give 120 and binary.
  size_t odd = 0;
  for (size_t i = 0; i < n; i++)
    odd += is_binary_byte(static_cast<unsigned char>(head[i]));
  // A report may hold a stray NUL or two, which vekcheck tells of; a file
  // of which one byte in twenty is a control is no report.
  return odd * 20 > n ? Intake::binary : Intake::report;
}

// Gives an empty string for a report, so an empty result means there is nothing to complain of.
// size is used only for a file that is too large.
std::string intake_message(Intake what, const char* file, long long size) {
  std::string m = file;
  char mb[64];
  switch (what) {
    case Intake::report:
      return "";
    case Intake::empty:
      m += " is empty: drop the report that PLDshell wrote for the design "
           "(NAME.rpt).";
      break;
    case Intake::binary:
      m += " is not a report: it holds binary data, where a report is "
           "text. Drop the report that PLDshell wrote for the design "
           "(NAME.rpt).";
      break;
    case Intake::too_large:
      snprintf(mb, sizeof mb, "%.0f MB; this page takes up to %lld MB",
               static_cast<double>(size) / (1 << 20), kPageMaxBytes >> 20);
      m += " is too large for the page (";
      m += mb;
      m += "). Convert it with the programs on the command line: "
           "vekcheck NAME, then vek NAME.";
      break;
  }
  return m;
}

namespace {

// n things, each called one: "1 note", "3 notes".
std::string counted(long long n, const char* one) {
  // Only exactly 1 takes the singular; zero reads "0 notes".
  return std::to_string(n) + ' ' + one + (n == 1 ? "" : "s");
}

}  // namespace

void append_count_json(std::string* out, const WalkFindings& found,
                       long long lines) {
  // Ready-made wordings beside the bare numbers. For 2 warnings and 1 note in 40 lines they are "2
  // warnings", "1 note", "in 40 lines" and "(2w 1n)".
  const std::string texts[][2] = {
      {"warnings", counted(found.warnings, "warning")},
      {"notes", counted(found.notes, "note")},
      {"lines", "in " + counted(lines, "line")},
      {"tab", '(' + std::to_string(found.warnings) + "w " +
                  std::to_string(found.notes) + "n)"}};
  *out += "{\"t\":\"count\",\"warnings\":";
  append_number(out, found.warnings);
  *out += ",\"notes\":";
  append_number(out, found.notes);
  *out += ",\"texts\":{";
  for (const auto& t : texts) {
    // The last character is a brace only before the first pair, because each pair ends in a quote.
    if (out->back() != '{') *out += ',';
    append_json_text(out, t[0].data(), t[0].size());
    *out += ':';
    append_json_text(out, t[1].data(), t[1].size());
  }
  *out += "}}";
}

// Holding exactly the limit is still allowed.
bool holds_too_much(long long held) { return held > kPageMaxHeld; }

// Counts raw text bytes, not JSON length, where one byte can become six characters. The report's
// own text is left out, and the meant lines count only in a changed row.
long long held_bytes(const PageRow& row) {
  long long n = 0;
  for (const RowLine& l : row.vek) n += static_cast<long long>(l.text.size());
  if (row.changed)
    for (const RowLine& l : row.meant)
      n += static_cast<long long>(l.text.size());
  for (const PageFinding& f : row.findings)
    n += static_cast<long long>(f.text.size());
  return n;
}

std::string no_design_message(const char* rpt) {
  return rpt + std::string(
                   " holds no design: none of its lines after the seven "
                   "header lines is a chip line, a pin or node declaration "
                   "or an equation. Is it the report that PLDshell wrote for "
                   "the design?");
}

// Makes sense only after a walk that set too_much_at. The size of the line is rounded up to whole
// KB, so 1 byte reads as 1 KB and 2049 bytes as 3 KB.
std::string too_much_message(const char* file, const WalkFindings& found) {
  const std::string line = std::to_string(found.too_much_at);
  return file + (" is too much for the page: by line " + line +
                 ", the lines that vek and vekcheck --fix write for it and "
                 "its findings pass " +
                 std::to_string(kPageMaxHeld >> 20) +
                 " MB, more than a browser tab can hold (line " + line +
                 " alone gives " +
                 std::to_string((found.too_much_line_bytes + 1023) / 1024) +
                 " KB). Convert it with the programs on the command line: "
                 "vekcheck NAME, then vek NAME.");
}

std::string failure_message(const char* file, const Failure& fail) {
  std::string m = file;
  // Tested ahead of the operation, so running out of memory gets this message whether it struck at
  // opening or at reading.
  if (fail.err == ENOMEM)
    return m +
           " is too much for the page: this browser tab ran out of memory "
           "while the page read it. Convert it with the programs on the "
           "command line: vekcheck NAME, then vek NAME.";
  m += fail.op == Op::open_input ? " could not be opened: "
                                 : " could not be read: ";
  m += strerror(fail.err);
  m += ". If the file changed since you dropped it, drop it again; else "
       "convert it with the programs on the command line: vekcheck NAME, "
       "then vek NAME.";
  return m;
}

// Returns true also when the rows became too much, so a caller has to look at too_much_at as well.
// findings must come in fresh: the counters only go up, and a too_much_at left from an earlier
// walk would be taken for this one's.
bool walk_rows(const char* rptfile, const char* design_name,
               const RowVisitor& visit, WalkFindings* findings, Failure* fail) {
  Pending pending;
  pending.found = findings;
  RecordRows rows{&pending, &visit};
  RecordSink records{put_record, &rows};
  records.every_line = true;
  // Points at the flag itself, so a stop set inside put_record is visible during the check.
  records.stop = &rows.stop;
  if (!check_report(rptfile, design_name, FindingSink{put_finding, &pending},
                    records, fail))
    return false;
  if (findings->too_much_at != 0) return true;
  // Findings for lines that got no row, such as those past the last one handed on, would otherwise
  // be lost with pending.
  for (PageFinding& f : pending.waiting) findings->late.push_back(f);
  return true;
}

// Finds the common start and the common end of the first counted line on each side; what lies
// between is the difference, as half-open ranges. "Q0.ACLK = C" against "Q0.CLKF = C" shares 3
// characters in front and 4 behind, so both ranges are 3 to 7.
void mark_difference(PageRow* row) {
  const int v = first_counted(row->vek);
  const int f = first_counted(row->meant);
  // An unchanged row, or one with no counted line on a side, keeps the marks it had.
  if (!row->changed || v < 0 || f < 0) return;
  const std::string& a = row->vek[v].text;
  const std::string& b = row->meant[f].text;
  size_t head = 0;
  const size_t na = a.size(), nb = b.size();
  while (head < na && head < nb && a[head] == b[head]) head++;
  // The end may not reach back into the common start. For "Q = AA" and "Q = A" the start takes 5
  // characters, which leaves the second line none for the end: the ranges are 5 to 6 and 5 to 5.
  // Without the bound the last A would match twice and the second range would end before it
  // begins.
  size_t tail = 0;
  while (tail < na - head && tail < nb - head &&
         a[na - 1 - tail] == b[nb - 1 - tail])
    tail++;
  row->mark_vek = v;
  row->mark_meant = f;
  row->vek_from = row->meant_from = head;
  row->vek_to = na - tail;
  row->meant_to = nb - tail;
}

void append_regions_json(std::string* out) {
  // The first column has to match the letters of region_of.
  static const char* const kRegions[][3] = {
      {"h", "H", "header"},
      {"d", "", "design section"},
      {"a", "A", "the end of the design section, or after it"}};
  *out += "{\"t\":\"regions\",\"regions\":{";
  for (const auto& r : kRegions) {
    if (out->back() != '{') *out += ',';
    *out += '"';
    *out += r[0];
    *out += "\":[";
    append_json_text(out, r[1], strlen(r[1]));
    *out += ',';
    append_json_text(out, r[2], strlen(r[2]));
    *out += ']';
  }
  *out += "}}";
}

// Placeholders such as {name} go out as they stand. They cannot mislead the comma test, since a
// closing quote follows each text.
void append_page_texts_json(std::string* out) {
  static const char* const kTexts[][2] = {
      {"hint", "n and p go to the next and the previous finding."},
      {"current", "{n} of {m}: line {finding}"},
      {"waiting", "{n} of {m}: \xe2\x80\xa6"},
      {"stopped",
       "The page could not finish {name}: vek and vekcheck, which run inside "
       "this page, stopped, most likely because this browser tab ran out of "
       "memory. Convert it with the programs on the command line: vekcheck "
       "NAME, then vek NAME. (The browser said: {said})"},
      {"cut", "Build with -s ASSERTIONS=1"},
      {"lost",
       "The page no longer holds the lines of {name}, since its converter "
       "stopped on another report: drop it again."},
      {"unsaved",
       "The page could not make {file} again from {name}: the file may have "
       "changed or gone since you dropped it. Drop it again."},
      {"save", "Save: "},
      {"whole", "the whole finding"},
      {"empty", "an empty line"}};
  *out += '{';
  for (const auto& t : kTexts) {
    if (out->back() != '{') *out += ',';
    append_json_text(out, t[0], strlen(t[0]));
    *out += ':';
    append_json_text(out, t[1], strlen(t[1]));
  }
  *out += '}';
}

// Nothing caught gives an empty string, without the heading. Text of exactly kStderrShown bytes is
// shown whole; only longer text is cut and gets the remark.
std::string stderr_text(const std::string& command, std::string caught) {
  if (caught.empty()) return caught;
  if (caught.size() > kStderrShown) {
    caught.resize(kStderrShown);
    caught += "\n(and more)";
  }
  return command + ", on its standard error:\n" + caught;
}

// Each line becomes a triple of text, note flag and empty flag: an empty line that is no note is
// ["",0,1].
void append_lines_json(std::string* out, const std::vector<RowLine>& lines) {
  *out += '[';
  for (size_t i = 0; i < lines.size(); i++) {
    if (i > 0) *out += ',';
    *out += '[';
    append_json_string(out, lines[i].text.data(), lines[i].text.size());
    *out += lines[i].note ? ",1," : ",0,";
    *out += lines[i].text.empty() ? "1]" : "0]";
  }
  *out += ']';
}

// Says in words that a cell has no lines; a cell with lines gets null here.
void append_none_json(std::string* out, bool no_lines) {
  if (no_lines)
    append_json_string(out, kNotConverted, strlen(kNotConverted));
  else
    *out += "null";
}

// Writes no brackets of its own; the caller puts them around the list.
void append_findings_json(std::string* out,
                          const std::vector<PageFinding>& findings) {
  for (size_t i = 0; i < findings.size(); i++) {
    if (i > 0) *out += ',';
    append_finding_json(out, findings[i]);
  }
}

// Writes null for a row that mark_difference left unmarked, else line index, start and end for
// vek, then the same for meant: [0,3,7,0,3,7] when the first lines differ in columns 3 to 7.
void append_marks_json(std::string* out, const PageRow& row) {
  if (row.mark_vek < 0) {
    *out += "null";
    return;
  }
  *out += '[';
  // The casts give the list a single element type, which the loop needs because indexes and
  // offsets differ in theirs.
  for (long long n : {static_cast<long long>(row.mark_vek),
                      static_cast<long long>(row.vek_from),
                      static_cast<long long>(row.vek_to),
                      static_cast<long long>(row.mark_meant),
                      static_cast<long long>(row.meant_from),
                      static_cast<long long>(row.meant_to)}) {
    if (out->back() != '[') *out += ',';
    append_number(out, n);
  }
  *out += ']';
}

// The array carries no field names, so a value's place is its meaning: adding or moving one shifts
// what a reader finds in the later places.
void append_row_json(std::string* out, const PageRow& row) {
  *out += '[';
  append_number(out, row.number);
  *out += ",\"";
  *out += row.region;
  *out += "\",";
  append_json_string(out, row.text.data(), row.text.size());
  *out += ',';
  append_lines_json(out, row.vek);
  *out += ',';
  append_lines_json(out, row.meant);
  *out += ",[";
  append_findings_json(out, row.findings);
  *out += "],";
  append_marks_json(out, row);
  *out += ',';
  append_none_json(out, row.vek.empty());
  *out += ',';
  append_none_json(out, row.meant.empty());
  *out += row.warned ? ",1]" : ",0]";
}

namespace {

// "LINE:COLUMN: warning: TEXT [KIND]", as vekcheck prints a finding
// without the report's name.
std::string shown_as(const PageFinding& f, const std::string& text) {
  // Two numbers of up to 20 characters, the punctuation and "warning: " come to 52, so the head is
  // never cut. The text is added outside the buffer because its length has no bound here.
  char head[64];
  snprintf(head, sizeof head, "%lld:%lld: %s", f.line, f.column,
           f.warning ? "warning: " : "note: ");
  return head + text + " [" + f.kind + "]";
}

}  // namespace

std::string shown_finding(const PageFinding& f) { return shown_as(f, f.text); }

std::string finding_cause(const PageFinding& f) {
  size_t len;
  const char* cause = cause_of(f.text.c_str(), f.cause_len, &len);
  return std::string(cause, len);
}

std::string shown_cause(const PageFinding& f) {
  return shown_as(f, finding_cause(f));
}

// Gives the offsets at which the second and later lines start; a text that fits the width gives
// none. Were the width 10, "abcdefg hijklm" would break at 8, after its space, while a space at
// offset 4 would be too early and the cut would fall at 10.
std::vector<size_t> finding_breaks(const std::string& shown) {
  std::vector<size_t> starts;
  size_t at = 0;
  // at never passes the end, so the subtraction cannot wrap: a step is at most one width, and more
  // than a width is left when it is taken.
  while (shown.size() - at > kFindingWidth) {
    // The last space within the line, when it stands in the line's second
    // half; else the line is cut at its width.
    const size_t space = shown.rfind(' ', at + kFindingWidth - 1);
    at = space != std::string::npos && space >= at + kFindingWidth / 2
             ? space + 1
             : at + kFindingWidth;
    starts.push_back(at);
  }
  return starts;
}

// Stacked cells add up, cells side by side take the height of the tallest. With 3 vek lines, 1
// meant line and no findings that is 1 + 3 + 1 = 5 against 3.
long long row_lines(const PageRow& row, bool stacked) {
  const long long vek = static_cast<long long>(row.vek.size());
  const long long meant = static_cast<long long>(row.meant.size());
  // A cell without lines shows the one line that says so.
  long long n = stacked ? 1 + std::max(1LL, vek) + std::max(1LL, meant)
                        : std::max({1LL, vek, meant});
  for (const PageFinding& f : row.findings) n += finding_lines(f);
  return n;
}

// Must measure the same text that append_finding_json breaks, or the counted height and the shown
// lines would differ.
long long finding_lines(const PageFinding& f) {
  return 1 + static_cast<long long>(finding_breaks(shown_cause(f)).size());
}

// Cuts at the last dot only, so "a.b.rpt" gives "a.b". A name whose only dot is its first
// character is kept whole, which avoids an empty design name.
std::string design_name_of(const char* file_name) {
  const char* dot = strrchr(file_name, '.');
  return dot != nullptr && dot != file_name ? std::string(file_name, dot)
                                            : std::string(file_name);
}

PageFiles page_files(const char* design_name) {
  PageFiles f;
  f.design = design_name;
  f.rpt = f.design + kReportExt;
  f.vek = f.design + kIntermediateExt;
  f.pld = f.design + kDesignExt;
  f.console = "vek.console";
  f.check_out = "vekcheck.out";
  f.check_err = "vekcheck.err";
  f.fix_dir = "fix";
  // The files of the fixing run repeat the plain names under fix_dir, so neither run overwrites
  // the other's. The plain names must be set before these lines.
  f.fixed_pld = f.fix_dir + '/' + f.pld;
  f.fix_out = f.fix_dir + '/' + f.check_out;
  f.fix_err = f.fix_dir + '/' + f.check_err;
  return f;
}

namespace {

void append_names_json(std::string* out,
                       std::initializer_list<const std::string*> names) {
  *out += '[';
  for (const std::string* n : names) {
    if (out->back() != '[') *out += ',';
    append_json_text(out, n->data(), n->size());
  }
  *out += ']';
}

}  // namespace

void append_files_json(std::string* out, const PageFiles& f) {
  *out += "{\"design\":";
  append_json_text(out, f.design.data(), f.design.size());
  *out += ",\"rpt\":";
  append_json_text(out, f.rpt.data(), f.rpt.size());
  *out += ",\"vek\":";
  append_json_text(out, f.vek.data(), f.vek.size());
  *out += ",\"outputs\":{";
  // The file names serve as keys here; append_saves_json lists the same four files in the same
  // order.
  const std::pair<const std::string*, int> outputs[] = {
      {&f.vek, 0}, {&f.pld, 0}, {&f.fixed_pld, 1}, {&f.check_out, 2}};
  for (const auto& o : outputs) {
    if (out->back() != '{') *out += ',';
    append_json_text(out, o.first->data(), o.first->size());
    *out += ':';
    append_number(out, o.second);
  }
  *out += "},\"caught\":";
  append_names_json(out, {&f.console, &f.check_err, &f.fix_out, &f.fix_err});
  *out += ",\"spared\":";
  append_names_json(out, {&f.pld, &f.check_out, &f.fixed_pld, &f.fix_out});
  *out += ",\"reads\":";
  append_number(out, kPageReportReads);
  *out += '}';
}

void append_saves_json(std::string* out, const PageFiles& f) {
  const std::string& n = f.design;
  // vek's own design file is saved under an ".unfixed.pld" name because the fixed one takes the
  // plain name; the two would otherwise be offered under one name.
  const struct {
    const std::string& key;
    std::string file, link, title;
  } saves[] = {
      {f.vek, f.vek, f.vek,
       "the design section of the report, as vek copies it"},
      {f.pld, n + ".unfixed.pld", n + ".unfixed.pld (vek's)",
       f.pld + " as vek writes it, before vekcheck --fix"},
      {f.fixed_pld, f.pld, f.pld + " (fixed, for the translator)",
       f.pld + " as vekcheck --fix writes it: the design file for the "
               "translator"},
      {f.check_out, n + ".findings.txt", n + ".findings.txt",
       "the findings as vekcheck prints them"},
  };
  *out += '[';
  for (const auto& s : saves) {
    if (out->back() != '[') *out += ',';
    *out += '[';
    for (const std::string* t : {&s.key, &s.file, &s.link, &s.title}) {
      // Compares addresses, not texts: key and file can be equal strings, and the comma is still
      // needed between them.
      if (t != &s.key) *out += ',';
      append_json_text(out, t->data(), t->size());
    }
    *out += ']';
  }
  *out += ']';
}

// Sees only the list it is given. Findings are spread over the rows and the late list, so one list
// without the kind does not clear the whole report.
bool vek_refuses(const std::vector<PageFinding>& findings) {
  for (const PageFinding& f : findings)
    if (f.kind == kinds::kRam) return true;
  return false;
}

std::string refusal_message(const char* rpt, const char* pld) {
  return std::string("vek refuses ") + rpt +
         ": the design may use on-chip RAM or ROM, which takes a Dornel "
         "TF6800 FPGA, so vek writes no " +
         pld + " (see vek's console below).";
}

void append_json_string(std::string* out, const char* text, size_t n) {
  *out += '"';
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      *out += static_cast<char>(c);
    } else {
      *out += "\\u00";
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    }
  }
  *out += '"';
}

namespace {

// The character that the UTF-8 sequence at text[i] of n bytes encodes, in
// *c, and the sequence's length; a byte that begins no valid sequence
// (ASCII among them) stands for the Latin-1 character of its number, with
// length 1.
size_t utf8_at(const unsigned char* text, size_t i, size_t n, unsigned* c) {
  // By the length of the sequence, from 2: the lead byte's marks, and the
  // least character that takes that length (less is an overlong form).
  static const unsigned kLead[] = {0xc0, 0xe0, 0xf0};
  static const unsigned kLeast[] = {0x80, 0x800, 0x10000};
  const unsigned b = text[i];
  *c = b;
  // ASCII, continuation bytes, and 0xc0 and 0xc1, which could only start overlong forms, stand for
  // themselves.
  if (b < 0xc2) return 1;
  // Leads from 0xf5 up are taken for four-byte ones too and then fail the test against 0x10ffff.
  const size_t len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
  // A sequence cut off by the end of the text is refused before any byte past it is read.
  if (i + len > n) return 1;
  // For the bytes c3 a9 this leaves 3, and the loop makes 3 << 6 | 0x29 = 0xe9. The sum is kept in
  // v so that *c still holds the lone byte on each early return.
  unsigned v = b - kLead[len - 2];
  for (size_t k = 1; k < len; k++) {
    if ((text[i + k] & 0xc0) != 0x80) return 1;
    v = v << 6 | (text[i + k] & 0x3f);
  }
  // Surrogates and what lies past U+10FFFF are no characters.
  if (v < kLeast[len - 2] || (v >= 0xd800 && v <= 0xdfff) || v > 0x10ffff)
    return 1;
  *c = v;
  return len;
}

// Writes four hex digits, highest first, so unit must fit in 16 bits; larger characters have to be
// split by the caller.
void append_escape(std::string* out, unsigned unit) {
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    *out += kHex[(unit >> shift) & 15];
}

}  // namespace

void append_json_text(std::string* out, const char* text, size_t n) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  *out += '"';
  size_t i = 0;
  while (i < n) {
    unsigned c;
    const size_t len = utf8_at(t, i, n, &c);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      *out += static_cast<char>(c);
    } else if (c >= 0x10000) {
      // JSON escapes hold 16 bits, so a larger character goes out as a surrogate pair. U+1F600
      // less 0x10000 is 0xf600: its upper bits 0x3d give d83d, its lower ten 0x200 give de00.
      append_escape(out, 0xd800 + ((c - 0x10000) >> 10));
      append_escape(out, 0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      append_escape(out, c);
    }
    // len is at least 1, so the loop ends on malformed bytes too, taking them one at a time.
    i += len;
  }
  *out += '"';
}

// "at" holds the finding with its cause alone, "sentence" the one with the full text. The breaks
// are offsets into "at" only and do not fit the sentence.
void append_finding_json(std::string* out, const PageFinding& f) {
  const std::string at = shown_cause(f), cause = finding_cause(f);
  const std::string sentence = shown_finding(f);
  *out += f.warning ? "{\"severity\":\"w\",\"kind\":"
                    : "{\"severity\":\"n\",\"kind\":";
  append_json_string(out, f.kind.data(), f.kind.size());
  *out += ",\"columns\":[";
  append_number(out, f.column);
  *out += ',';
  append_number(out, f.last_column);
  *out += "],\"cause\":";
  append_json_string(out, cause.data(), cause.size());
  *out += ",\"at\":";
  append_json_string(out, at.data(), at.size());
  *out += ",\"breaks\":[";
  for (size_t b : finding_breaks(at)) {
    if (out->back() != '[') *out += ',';
    append_number(out, static_cast<long long>(b));
  }
  *out += "],\"sentence\":";
  append_json_string(out, sentence.data(), sentence.size());
  const char* advice = advice_of(f.kind.c_str());
  *out += ",\"advice\":";
  append_json_string(out, advice, strlen(advice));
  *out += '}';
}
