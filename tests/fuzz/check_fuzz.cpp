// Fuzz target: arbitrary bytes as a report, checked by check_report and
// converted by vek's two passes in a scratch folder; what vekcheck says vek
// writes must be what vek wrote. The lines that vek writes for each report
// line are worked out by the plain reference of tests/fuzz/reference.h
// (itself held to vek's NAME.pld), and every finding that tells of them is
// held to them: "vek writes ..." line by line with the count of lines (of
// its own line, or of the header line that it says vek copies), the note
// lines that vek puts or does not put before a line, a blanked option line,
// a range left as it stands or not kept whole, a line not converted, and the
// refusal of a design that needs RAM. Findings come in report order, at a
// column of their line, with no control byte in their text and the cut mark
// on a text that was cut. The records of the walk (check/record.h) come in
// report order, end with the design file's end, and their vek lines, each
// with CR LF, are vek's NAME.pld byte for byte; a record that the fixed file
// does not change holds vek's lines as its fixed ones. The first byte gives
// the length of a design name taken from the bytes after it; the rest is the
// report.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check/findings.h"
#include "check/kinds.h"
#include "check/report_check.h"
#include "extract/extract.h"
#include "tests/files.h"
#include "tests/fuzz/reference.h"
#include "translate/rules.h"
#include "translate/translate.h"

namespace {

struct Said {
  long long line;
  Finding finding;
};

void collect(void* context, long long line, const Finding& f) {
  static_cast<std::vector<Said>*>(context)->push_back({line, f});
}

// The records of a walk, as the design files that they write.
struct RecordFiles {
  std::string vek;
  long long last = 0;
  bool ended = false;
};

std::string lines_text(const PldLines& l) {
  std::string out;
  for (size_t i = 0; i < l.count; i++) {
    for (size_t k = 0; k < l.line[i].len; k++)
      out += l.line[i].text[k] == '\n' ? std::string("\r\n")
                                       : std::string(1, l.line[i].text[k]);
    out += "\r\n";
  }
  return out;
}

void collect_record(void* context, const LineRecord& r) {
  auto* w = static_cast<RecordFiles*>(context);
  if (w->ended) fault("a record after the design file's end");
  if (r.number <= w->last) fault("records out of report order");
  w->last = r.number;
  w->ended = r.zone == Zone::file_end;
  const std::string vek = lines_text(r.vek);
  if (!r.changed && vek != lines_text(r.fixed))
    fault("an unchanged record whose fixed lines are not vek's", vek);
  w->vek += vek;
}

// One line that vek writes, and whether it is a note line.
struct Written {
  std::string text;
  bool note;
};

// What vek does with a report: the lines that it writes for each report
// line (from 1), and the design file as a whole.
struct Conversion {
  bool ram = false;
  std::vector<std::vector<Written>> lines;  // by report line; [0] unused
  std::vector<std::string> raw;             // each line's bytes, CRs and all
  std::vector<size_t> reads;                // reads that vek copied of each
  std::string pld;
};

void add_rewrite(Conversion* c, size_t line, const std::string& read,
                 const ChipLine& chip_line, const std::string& chip) {
  std::vector<bool> notes;
  const Lines out = checked_rewrite(read, chip_line, chip);
  rewrite_reference(read, chip, &notes);
  for (size_t i = 0; i < out.size(); i++) {
    if (line > 0) c->lines[line].push_back({out[i], notes[i]});
    c->pld += out[i] + "\r\n";
  }
}

// The reference's conversion of the report, read by read, with the report
// line of each read kept.
Conversion convert(const std::string& report, const std::string& name) {
  Conversion c;
  const std::string chip = chip_text(name);
  const ChipLine chip_line(name.c_str());
  std::vector<LineRead> copied;
  c.ram = extract_reference(report, &copied, &c.raw);
  c.lines.resize(c.raw.size());
  c.reads.resize(c.raw.size());
  if (c.ram) return c;
  for (const LineRead& read : copied) c.reads[read.line]++;
  for (const LineRead& read : translation_reads(copied))
    add_rewrite(&c, read.line, read.text, chip_line, chip);
  return c;
}

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}

// A text as a finding quotes it: control bytes written \xNN, and a text of
// more than 120 bytes shown by its first 80 and last 40 around "...".
std::string quoted(const std::string& text) {
  auto escaped = [](const std::string& t) {
    std::string s;
    char hex[8];
    for (char c : t) {
      if (is_control(static_cast<unsigned char>(c))) {
        snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        s += hex;
      } else {
        s += c;
      }
    }
    return s;
  };
  if (text.size() <= 120) return "'" + escaped(text) + "'";
  return "'" + escaped(text.substr(0, 80)) + "..." +
         escaped(text.substr(text.size() - 40)) + "'";
}

std::string count_of(size_t n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// What a finding says that vek writes for a line: the first six lines,
// each run of note lines counted, and a count of the lines after them.
std::string told(const std::vector<Written>& lines) {
  const size_t shown = lines.size() < 6 ? lines.size() : 6;
  std::string s;
  size_t notes = 0;
  auto part = [&](const std::string& p) {
    s += (s.empty() ? "" : ", then ") + p;
  };
  for (size_t i = 0; i < shown; i++) {
    const std::string& t = lines[i].text;
    if (lines[i].note) {
      notes++;
      continue;
    }
    if (notes > 0) part(count_of(notes, "note line"));
    notes = 0;
    if (t.empty())
      part("an empty line");
    else if (t.find_first_not_of(' ') == std::string::npos)
      part(count_of(t.size(), "space"));
    else
      part(quoted(t));
  }
  if (notes > 0) part(count_of(notes, "note line"));
  if (lines.size() > shown) part(count_of(lines.size() - shown, "more line"));
  return s;
}

// True when the finding makes the claim: the report holds no "vek" (see
// without_vek), so every "vek" of a finding is vekcheck's own word.
bool claims(const std::string& text, const std::string& claim) {
  return text.find(claim) != std::string::npos;
}

// The bytes with each "vek" made "vex", so that no quote of the report in a
// finding can pass for a claim of vekcheck's.
std::string without_vek(std::string s) {
  for (size_t at = s.find("vek"); at != std::string::npos;
       at = s.find("vek", at))
    s[at + 2] = 'x';
  return s;
}

size_t notes_in(const std::vector<Written>& lines) {
  size_t n = 0;
  for (const Written& w : lines) n += w.note;
  return n;
}

bool all_spaces(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

// "vek writes A, then B, ...": the very lines that vek writes for the line.
void check_writes(const std::string& text, const std::vector<Written>& lines) {
  const std::string mark = "vek writes ";
  for (size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + 1)) {
    // Only "vek writes" and a list of lines: not "vek writes no note
    // line", nor "what vek writes for it".
    const size_t item = at + mark.size();
    const bool list = item < text.size() &&
                      (text[item] == '\'' ||
                       isdigit(static_cast<unsigned char>(text[item])) ||
                       text.compare(item, 13, "an empty line") == 0);
    if (!list) continue;
    const std::string want = mark + told(lines);
    if (text.compare(at, want.size(), want) != 0 ||
        text.compare(at + want.size(), 7, ", then ") == 0)
      fault("vekcheck tells of other lines than vek writes",
            text + "\nvek writes: " + told(lines));
  }
}

// The claims of a note about what vek does with the line. A line of
// several reads gets the note lines of each: there the claim of one kind of
// note lines holds when vek puts at least those.
void check_notes(const std::string& text, const std::vector<Written>& lines,
                 size_t reads) {
  const size_t notes = notes_in(lines);
  auto puts = [&](size_t n) { return reads > 1 ? notes >= n : notes == n; };
  if (claims(text, "vek puts two note lines before it") && !puts(2))
    fault("vek does not put two note lines before the line", text);
  if (claims(text, "vek puts a note line before it") && !puts(1))
    fault("vek does not put one note line before the line", text);
  if (claims(text, "vek writes no note line for it") && notes != 0)
    fault("vek writes a note line for the line", text);
  if (claims(text, "vek does not convert the line") && !lines.empty())
    fault("vek writes lines for a line that it does not convert", text);
  if (claims(text, "vek blanks the option line") &&
      (lines.empty() || !all_spaces(lines[0].text)))
    fault("vek does not blank the option line", text);
  size_t blank = 0;
  for (const Written& w : lines) blank += w.note || all_spaces(w.text);
  if (claims(text, "vek turns the option line into blanks") &&
      blank != lines.size())
    fault("vek writes more than blanks for the option line", text);
  if (claims(text, "vek does not blank the option line") &&
      (lines.empty() || all_spaces(lines[0].text)))
    fault("vek blanks the option line", text);
  // A range quoted after "does not keep the range" ends at its first ']'.
  const std::string lost = "vek does not keep the range '";
  const size_t at = text.find(lost), end = text.find("]' whole", at);
  if (at != std::string::npos && end != std::string::npos) {
    const std::string inner =
        text.substr(at + lost.size(), end + 1 - at - lost.size());
    for (const Written& w : lines)
      if (inner.find('\\') == std::string::npos &&
          w.text.find(inner) != std::string::npos)
        fault("vek keeps the range whole", text);
  }
  const std::string range = "vek leaves the range ", stands = " as it stands";
  if (!claims(text, range)) return;
  // The range is quoted: some quoted text that ends before " as it stands"
  // is what vek leaves in one of its lines (one with an escape in it is
  // taken as it is said).
  const size_t from = text.find(range) + range.size();
  for (size_t e = text.find(stands, from); e != std::string::npos;
       e = text.find(stands, e + 1)) {
    if (e < from + 2 || text[from] != '\'' || text[e - 1] != '\'') continue;
    const std::string inner = text.substr(from + 1, e - from - 2);
    if (inner.find('\\') != std::string::npos) return;
    for (const Written& w : lines)
      if (w.text.find(inner) != std::string::npos) return;
  }
  fault("vek does not leave the range as it stands", text);
}

bool is_header_finding(const Said& s) {
  return strcmp(s.finding.kind, kinds::kHeader) == 0;
}

// What holds of every finding, whatever it says.
void check_form(const Said& s, long long previous, const Conversion& c) {
  const Finding& f = s.finding;
  const std::string text(f.text, f.len);
  if (f.len >= kFindingText) fault("a finding's text outgrows its room");
  for (char ch : text)
    if (is_control(static_cast<unsigned char>(ch)))
      fault("a control byte in a finding", text);
  if (f.cut && (f.len < strlen(kCutMark) ||
                text.compare(f.len - strlen(kCutMark), std::string::npos,
                             kCutMark) != 0))
    fault("a cut finding without its mark", text);
  if (s.line < previous) fault("findings out of report order", text);
  if (s.line < 1 || f.column < 1) fault("a finding before its line", text);
  const size_t line = static_cast<size_t>(s.line);
  if (line < c.raw.size() &&
      static_cast<size_t>(f.column) > c.raw[line].size() + 1)
    fault("a finding's column past its line", text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TempDir* dir = new TempDir();
  if (chdir(dir->path().c_str()) != 0) fault("cannot enter scratch folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t used;
  const std::string name = without_vek(design_name(data, size, &used));
  const std::string rpt = name + ".rpt", vek = name + ".vek",
                    pld = name + ".pld";
  const std::string report = without_vek(
      std::string(reinterpret_cast<const char*>(data) + used, size - used));
  write_file(rpt, report);
  unlink(pld.c_str());

  std::vector<Said> said;
  const FindingSink sink = {collect, &said};
  Failure fail;
  const ChipLine chip_line(name.c_str());
  if (!check_report(rpt.c_str(), name.c_str(), sink, &fail))
    fault("check_report failed", fail.file);
  std::vector<Said> again;
  RecordFiles written;
  if (!check_report(rpt.c_str(), name.c_str(), FindingSink{collect, &again},
                    RecordSink{collect_record, &written}, &fail))
    fault("check_report with records failed", fail.file);
  if (again.size() != said.size()) fault("records change the findings");

  const Conversion c = convert(report, name);
  RunInputs inputs;
  const Extracted e = extract_design(rpt.c_str(), vek.c_str(), &inputs, &fail);
  if (e == Extracted::failed) fault("extraction failed", fail.file);
  if ((e == Extracted::ram) != c.ram) fault("the reference misses the RAM");
  if (e == Extracted::copied) {
    if (!translate_design(vek.c_str(), pld.c_str(), chip_line, &inputs, &fail))
      fault("translation failed", fail.file);
    if (read_file(pld) != c.pld)
      fault("NAME.pld differs from the reference", read_file(pld));
    if (!written.ended || written.vek != c.pld)
      fault("the records' vek lines are not NAME.pld", written.vek);
  }

  static const std::vector<Written> kNone;
  long long previous = 1;
  size_t ram_findings = 0;
  for (const Said& s : said) {
    check_form(s, previous, c);
    previous = s.line;
    const std::string text(s.finding.text, s.finding.len);
    // A header line that ends vek's header early carries the warning of
    // the header line that vek then copies, which it names.
    const std::string copies = "and it copies line ";
    const size_t named = text.find(copies);
    const size_t line =
        is_header_finding(s) && named != std::string::npos
            ? static_cast<size_t>(atoll(text.c_str() + named + copies.size()))
            : static_cast<size_t>(s.line);
    ram_findings += claims(text, "vek refuses it");
    if (c.ram) continue;
    const std::vector<Written>& lines =
        line < c.lines.size() ? c.lines[line] : kNone;
    check_writes(text, lines);
    check_notes(text, lines, line < c.reads.size() ? c.reads[line] : 0);
  }
  if (c.ram && (ram_findings != 1 || said.size() != 1))
    fault("vekcheck misses vek's refusal of a design that needs RAM");
  if (!c.ram && ram_findings != 0)
    fault("vekcheck says that vek refuses a design that it converts");
  unlink(rpt.c_str());
  unlink(vek.c_str());
  unlink(pld.c_str());
  return 0;
}
