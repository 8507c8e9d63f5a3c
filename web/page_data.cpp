// The intake of a dropped file and the walk over a report for the page.
#include "web/page_data.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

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

// Where the walk stands.
struct RowWalk {
  const ChipLine* chip;
  std::vector<const PageFinding*> findings;  // in the order of their lines
  size_t next_finding = 0;
  bool refused;
  bool copying = true;       // vek still copies the design
  bool design_over = false;  // the design section as meant has ended
  PageRow row;
  Text meant;
};

void add_rewrite(PageRow* row, const Rewritten& r) {
  for (int i = 0; i < r.count; i++) {
    RowLine o;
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

// The first line of lines that is neither a note line nor blank, or -1.
int first_counted(const std::vector<RowLine>& lines) {
  for (size_t i = 0; i < lines.size(); i++) {
    const RowLine& o = lines[i];
    if (!o.note && has_tokens(o.text.data(), o.text.size()))
      return static_cast<int>(i);
  }
  return -1;
}

// Hands the row the findings of its line.
void take_findings(RowWalk* w) {
  const std::vector<const PageFinding*>& all = w->findings;
  while (w->next_finding < all.size() &&
         all[w->next_finding]->line <= w->row.number) {
    const PageFinding* f = all[w->next_finding++];
    w->row.findings.push_back(f);
    w->row.warned |= f->warning;
  }
}

// The finished row: its region, the line as meant, its findings.
bool finish_row(RowWalk* w, Failure* fail, const char* rptfile) {
  PageRow& row = w->row;
  const Meaning m = read_meaning(row.text.data(), row.text.size());
  if (row.number <= kHeaderLines) {
    row.region = 'h';
  } else if (w->design_over || m.ends_section) {
    w->design_over = true;
    row.region = 'a';
  } else {
    row.region = 'd';
    if (!meant_line(row.text.data(), row.text.size(), m, *w->chip, &w->meant))
      return set_failure(fail, Op::read, rptfile, ENOMEM);
    RowLine meant;
    meant.text.assign(w->meant.data, w->meant.len);
    row.meant.push_back(meant);
  }
  take_findings(w);
  mark_difference(&row);
  return true;
}

void append_lines(std::string* out, const std::vector<RowLine>& lines) {
  *out += '[';
  for (size_t i = 0; i < lines.size(); i++) {
    if (i > 0) *out += ',';
    *out += '[';
    append_json_string(out, lines[i].text.data(), lines[i].text.size());
    *out += lines[i].note ? ",1]" : ",0]";
  }
  *out += ']';
}

void append_finding(std::string* out, const PageFinding& f) {
  *out += f.warning ? "[\"w\"," : "[\"n\",";
  append_number(out, f.column);
  *out += ',';
  append_json_string(out, f.kind.data(), f.kind.size());
  *out += ',';
  append_json_string(out, f.text.data(), f.text.size());
  *out += ']';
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
               const RowVisitor& visit, Failure* fail) {
  RowWalk w;
  w.chip = &chip;
  // The walk at the end of a report tells of a missing chip line at the
  // line of the chip statement, after the findings of later lines.
  for (const PageFinding& f : findings) w.findings.push_back(&f);
  std::stable_sort(w.findings.begin(), w.findings.end(),
                   [](const PageFinding* a, const PageFinding* b) {
                     return a->line < b->line;
                   });
  w.refused = refused;
  LineFile report;
  open_input(&report, rptfile);
  if (!report.open)
    return set_failure(fail, Op::open_input, rptfile, report.err);
  ReportWalk reads;
  char ibuf[kLineMax];
  bool ok = true, exists = false, go_on = true;
  for (;;) {
    size_t len;
    const Read what = next_read(&report, &reads, ibuf, &len);
    if (what == Read::error) {
      ok = set_failure(fail, Op::read, rptfile, report.err);
      break;
    }
    if (reads.line != w.row.number) {
      if (exists) {
        ok = finish_row(&w, fail, rptfile);
        go_on = ok && visit.put(visit.context, w.row);
        if (!go_on) break;
      }
      w.row = PageRow();
      w.row.number = reads.line;
      exists = false;
    }
    w.row.text.append(ibuf, reads.stored);
    if (w.copying) take_read(&w, what, ibuf, len);
    exists = exists || what != Read::end;
    if (what == Read::end) break;
  }
  if (ok && go_on && exists) {
    ok = finish_row(&w, fail, rptfile);
    if (ok) visit.put(visit.context, w.row);
  }
  close_file(&report);
  return ok;
}

void mark_difference(PageRow* row) {
  const int v = first_counted(row->vek);
  if (!row->warned || v < 0 || row->meant.empty()) return;
  const std::string& a = row->vek[v].text;
  const std::string& b = row->meant[0].text;
  size_t head = 0;
  const size_t na = a.size(), nb = b.size();
  while (head < na && head < nb && a[head] == b[head]) head++;
  size_t tail = 0;
  while (tail < na - head && tail < nb - head &&
         a[na - 1 - tail] == b[nb - 1 - tail])
    tail++;
  row->mark_vek = v;
  row->mark_meant = 0;
  row->vek_from = row->meant_from = head;
  row->vek_to = na - tail;
  row->meant_to = nb - tail;
}

void append_row_json(std::string* out, const PageRow& row) {
  *out += '[';
  append_number(out, row.number);
  *out += ",\"";
  *out += row.region;
  *out += "\",";
  append_json_string(out, row.text.data(), row.text.size());
  *out += ',';
  append_lines(out, row.vek);
  *out += ',';
  if (row.region == 'd')
    append_lines(out, row.meant);
  else
    *out += "null";
  *out += ",[";
  for (size_t i = 0; i < row.findings.size(); i++) {
    if (i > 0) *out += ',';
    append_finding(out, *row.findings[i]);
  }
  *out += "],";
  if (row.mark_vek < 0) {
    *out += "null]";
    return;
  }
  *out += '[';
  for (long long n : {static_cast<long long>(row.mark_vek),
                      static_cast<long long>(row.vek_from),
                      static_cast<long long>(row.vek_to),
                      static_cast<long long>(row.mark_meant),
                      static_cast<long long>(row.meant_from),
                      static_cast<long long>(row.meant_to)}) {
    if (out->back() != '[') *out += ',';
    append_number(out, n);
  }
  *out += "]]";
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
