// The intake of a dropped file and the walk over a report for the page.
#include "web/page_data.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "check/meaning.h"
#include "check/text.h"
#include "extract/extract.h"

namespace {

constexpr long long kHeaderLines = 7;

// A byte that no text file holds: controls other than tab, line feed,
// form feed, carriage return and Ctrl-Z.
bool is_binary_byte(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1a)
    return false;
  return c < 0x20 || c == 0x7f;
}

void put_finding(void* context, long long line, const Finding& f) {
  auto* into = static_cast<std::vector<PageFinding>*>(context);
  PageFinding p;
  p.line = line;
  p.warning = f.severity == Severity::warning;
  p.column = f.column;
  p.kind = f.kind;
  p.text.assign(f.text, f.len);
  into->push_back(p);
}

void append_number(std::string* out, long long n) {
  char buf[32];
  snprintf(buf, sizeof buf, "%lld", n);
  *out += buf;
}

// One line that vek writes, kept for the record.
struct OutLine {
  std::string text;
  bool note = false;
};

// The line being gathered, read by read.
struct Row {
  long long number = 0;
  std::string text;
  std::vector<OutLine> vek;
};

// Where the walk stands.
struct RowWalk {
  const ChipLine* chip;
  const std::vector<PageFinding>* findings;
  size_t next_finding = 0;
  bool refused = false;
  bool copying = true;       // vek still copies the design
  bool design_over = false;  // the design section as meant has ended
  Row row;
  Text meant;
  std::string chunk;
  long long in_chunk = 0;
};

void add_rewrite(Row* row, const Rewritten& r) {
  for (int i = 0; i < r.count; i++) {
    OutLine o;
    o.text.assign(r.text[i], r.len[i]);
    o.note = r.note[i];
    row->vek.push_back(o);
  }
}

// What vek writes for one read while it copies the design.
void take_read(RowWalk* w, Read what, const char* ibuf, size_t len) {
  if (what == Read::stop) w->copying = false;
  if (what != Read::design || w->refused) return;
  Rewritten r;
  rewrite_line(ibuf, len, *w->chip, &r);
  add_rewrite(&w->row, r);
  // NAME.vek holds a line of kReadMax characters, which the translation
  // reads as two: the line, then an empty text.
  if (len == kReadMax) {
    Rewritten empty;
    rewrite_line("", 0, *w->chip, &empty);
    add_rewrite(&w->row, empty);
  }
}

// The first line that vek writes for the row that is neither a note line
// nor blank, or -1.
int first_counted(const Row& row) {
  for (size_t i = 0; i < row.vek.size(); i++) {
    const OutLine& o = row.vek[i];
    if (!o.note && has_tokens(o.text.data(), o.text.size()))
      return static_cast<int>(i);
  }
  return -1;
}

// The part of a and of b that differs: what lies between their common
// beginning and their common end.
void append_marks(std::string* out, int index, const std::string& a,
                  const char* b, size_t nb) {
  size_t head = 0;
  const size_t na = a.size();
  while (head < na && head < nb && a[head] == b[head]) head++;
  size_t tail = 0;
  while (tail < na - head && tail < nb - head &&
         a[na - 1 - tail] == b[nb - 1 - tail])
    tail++;
  *out += '[';
  append_number(out, index);
  for (long long n :
       {static_cast<long long>(head), static_cast<long long>(na - tail),
        static_cast<long long>(head), static_cast<long long>(nb - tail)}) {
    *out += ',';
    append_number(out, n);
  }
  *out += ']';
}

// Appends the findings of the row's line, and tells whether one is a
// warning.
bool append_findings(RowWalk* w, std::string* out) {
  bool warned = false;
  *out += '[';
  const std::vector<PageFinding>& all = *w->findings;
  bool first = true;
  while (w->next_finding < all.size() &&
         all[w->next_finding].line <= w->row.number) {
    const PageFinding& f = all[w->next_finding++];
    if (!first) *out += ',';
    first = false;
    warned |= f.warning;
    *out += f.warning ? "[\"w\"," : "[\"n\",";
    append_number(out, f.column);
    *out += ',';
    append_json_string(out, f.kind.data(), f.kind.size());
    *out += ',';
    append_json_string(out, f.text.data(), f.text.size());
    *out += ']';
  }
  *out += ']';
  return warned;
}

const char* region_of(RowWalk* w, const Meaning& m) {
  if (w->row.number <= kHeaderLines) return "h";
  if (w->design_over) return "a";
  if (m.ends_section) {
    w->design_over = true;
    return "e";
  }
  return "d";
}

// The record of the finished row: [number, region, text, vek's lines,
// the line as meant or null, findings, marks or null].
bool finish_row(RowWalk* w, RowSummary* summary, Failure* fail,
                const char* rptfile) {
  Row& row = w->row;
  const Meaning m = read_meaning(row.text.data(), row.text.size());
  const char* region = region_of(w, m);
  const bool design = region[0] == 'd';
  summary->lines++;
  if (design) {
    summary->design_lines++;
    if (m.statement == Statement::chip ||
        m.statement == Statement::declaration ||
        m.statement == Statement::equation)
      summary->statements++;
  }
  std::string& out = w->chunk;
  out += w->in_chunk == 0 ? "[" : ",";
  out += '[';
  append_number(&out, row.number);
  out += ",\"";
  out += region;
  out += "\",";
  append_json_string(&out, row.text.data(), row.text.size());
  out += ",[";
  for (size_t i = 0; i < row.vek.size(); i++) {
    if (i > 0) out += ',';
    out += '[';
    append_json_string(&out, row.vek[i].text.data(), row.vek[i].text.size());
    out += row.vek[i].note ? ",1]" : ",0]";
  }
  out += "],";
  w->meant.len = 0;
  if (design &&
      !meant_line(row.text.data(), row.text.size(), m, *w->chip, &w->meant))
    return set_failure(fail, Op::read, rptfile, ENOMEM);
  if (design)
    append_json_string(&out, w->meant.data, w->meant.len);
  else
    out += "null";
  out += ',';
  const bool warned = append_findings(w, &out);
  out += ',';
  const int counted = first_counted(row);
  if (warned && design && counted >= 0)
    append_marks(&out, counted, row.vek[counted].text, w->meant.data,
                 w->meant.len);
  else
    out += "null";
  out += ']';
  w->in_chunk++;
  row.text.clear();
  row.vek.clear();
  return true;
}

bool flush_chunk(RowWalk* w, const RowSink& sink) {
  if (w->in_chunk == 0) return true;
  w->chunk += ']';
  const bool go_on = sink.put(sink.context, w->chunk);
  w->chunk.clear();
  w->in_chunk = 0;
  return go_on;
}

}  // namespace

Intake classify(const char* head, size_t n, long long size) {
  if (size == 0) return Intake::empty;
  if (size > kPageMaxBytes) return Intake::too_large;
  size_t odd = 0;
  for (size_t i = 0; i < n; i++)
    odd += is_binary_byte(static_cast<unsigned char>(head[i]));
  // A report may hold a stray NUL or two, which vekcheck tells of; a file
  // of which one byte in twenty is a control is no report.
  return odd * 20 > n ? Intake::binary : Intake::report;
}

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

FindingSink collect_findings(std::vector<PageFinding>* into) {
  return FindingSink{put_finding, into};
}

bool walk_rows(const char* rptfile, const ChipLine& chip,
               const std::vector<PageFinding>& findings, bool refused,
               long long chunk_lines, const RowSink& sink, RowSummary* summary,
               Failure* fail) {
  RowWalk w;
  w.chip = &chip;
  w.findings = &findings;
  w.refused = refused;
  LineFile report;
  open_input(&report, rptfile);
  if (!report.open)
    return set_failure(fail, Op::open_input, rptfile, report.err);
  ReportWalk reads;
  char ibuf[kLineMax];
  bool ok = true, exists = false;
  for (;;) {
    size_t len;
    const Read what = next_read(&report, &reads, ibuf, &len);
    if (what == Read::error) {
      ok = set_failure(fail, Op::read, rptfile, report.err);
      break;
    }
    if (reads.line != w.row.number) {
      if (exists && !finish_row(&w, summary, fail, rptfile)) return false;
      if (w.in_chunk >= chunk_lines && !flush_chunk(&w, sink)) break;
      w.row.number = reads.line;
      exists = false;
    }
    w.row.text.append(ibuf, reads.stored);
    if (w.copying) take_read(&w, what, ibuf, len);
    exists = exists || what != Read::end;
    if (what == Read::end) break;
  }
  if (ok && exists) ok = finish_row(&w, summary, fail, rptfile);
  if (ok) flush_chunk(&w, sink);
  close_file(&report);
  return ok;
}

void append_json_string(std::string* out, const char* text, size_t n) {
  static const char kHex[] = "0123456789abcdef";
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
