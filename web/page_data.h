// What the page shows of one report, formed by the C++ for the page to lay
// out: whether the file can be taken at all, and the report line by line.
//
// The page never reads a report itself. It hands the bytes to this module,
// which says whether they are a report the page can take (not empty, not
// binary, not too large for the browser's memory), and which walks the
// report as vek's extraction pass walks it: for each report line, its
// number, its region (the header, the design section, the line that ends
// it, the lines after it), its text, the lines that vek writes for it, the
// line as meant and the findings that vekcheck hands to the line, each in
// its parts (its kind, severity, columns, cause, whole text and advice).
// It names the files of the page's runs, too, and words the texts that
// the page shows by itself. The records go out as JSON
// texts, which the entry point sends a chunk of
// lines at a time, so that the page shows the first lines while the rest
// is still being read.
#ifndef VEK_WEB_PAGE_DATA_H_
#define VEK_WEB_PAGE_DATA_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "check/findings.h"
#include "check/report_check.h"
#include "linefile/linefile.h"

// The largest report that the page takes: the page holds the report, its
// two files and a record of every line in memory, and a browser tab has
// little of it. Larger reports are for the programs on the command line.
constexpr long long kPageMaxBytes = 32LL << 20;

// The most that the page holds of a report's rows: vek's lines, the lines
// as meant where they differ, and the findings. A report that expands
// beyond it (a range of thousands of names, say, written out in each of
// many lines) is refused as soon as the walk gets there.
constexpr long long kPageMaxHeld = 128LL << 20;

// What the page makes of a file before it converts it.
enum class Intake { report, empty, binary, too_large };

// Tells whether the size bytes of a file whose first n bytes are head can
// be taken as a report.
Intake classify(const char* head, size_t n, long long size);

// The message that the page shows for a file that it does not take, naming
// the file; empty for Intake::report.
std::string intake_message(Intake what, const char* file, long long size);

// One finding as vekcheck hands it over, with its report line. vek's
// lines for the line and the lines as meant are its row's.
struct PageFinding {
  long long line = 0;
  bool warning = false;
  long long column = 1;       // the first and the last column of the part
  long long last_column = 1;  // of the line that it is about
  std::string kind;
  std::string text;
  size_t cause_len = 0;  // as Finding::cause_len: the text's first bytes
                         // that are its cause, 0 for none
};

// One line that a design file holds for a report line.
struct RowLine {
  std::string text;
  bool note = false;  // one of vek's note lines
};

// What the page shows of one report line.
struct PageRow {
  long long number = 0;
  char region = 'd';  // 'h' header, 'd' design section, 'a' the line that
                      // ends it and those after it
  std::string text;   // the line's bytes
  std::vector<RowLine> vek;    // what vek writes for it
  std::vector<RowLine> meant;  // what vekcheck --fix writes for it: the
                               // line as meant
  std::vector<PageFinding> findings;
  bool warned = false;   // one of the findings is a warning
  bool changed = false;  // the lines as meant are not vek's
  // For a changed line, the differing part of vek's line mark_vek and of
  // the line as meant mark_meant: [from, to) in each.
  int mark_vek = -1, mark_meant = -1;
  size_t vek_from = 0, vek_to = 0, meant_from = 0, meant_to = 0;
};

// Where the rows go, one at a time in report order; put returns false to
// stop the walk.
struct RowVisitor {
  bool (*put)(void* context, const PageRow& row);
  void* context;
};

// What a walk found besides its rows: the count of its warnings and notes,
// and the findings that it told only after their line's row had gone (a
// missing chip line or stop marker, which the end of the report shows).
struct WalkFindings {
  long long warnings = 0;
  long long notes = 0;
  std::vector<PageFinding> late;
  // The line at which what the rows hold passed kPageMaxHeld, where the
  // walk stopped, and what that line alone holds; 0 when it did not.
  long long too_much_at = 0;
  long long too_much_line_bytes = 0;
  // A row of the design section is a chip line, a declaration or an
  // equation, as the check's record of it says.
  bool design = false;
};

// Appends the counts of a design whose walk found found and gave lines
// rows, as the page reads them: {"t":"count","warnings":W,"notes":N,
// "texts":{...}}, the texts being what the page shows of them: "warnings"
// ("1 warning", "3 warnings"), "notes" likewise, "lines" ("in 55 lines")
// and "tab", the short form for the design's tab ("(3w 1n)").
void append_count_json(std::string* out, const WalkFindings& found,
                       long long lines);

// True when rows that hold held bytes are more than the page holds.
bool holds_too_much(long long held);

// The bytes of a row that the page holds: vek's lines, the lines as
// meant where they are not vek's, and the texts of the findings.
long long held_bytes(const PageRow& row);

// The message for a report whose rows would hold more than kPageMaxHeld,
// naming the file (UTF-8) and the line where the walk stopped.
std::string too_much_message(const char* file, const WalkFindings& found);

// The warning for a report rpt (UTF-8) whose walk found no design
// (WalkFindings::design is false): what it lacks, and what to drop instead.
std::string no_design_message(const char* rpt);

// The message for a report that could not be read to its end, naming the
// file (UTF-8): what failed, in plain words, and what the designer can do.
std::string failure_message(const char* file, const Failure& fail);

// Checks the report rptfile as vekcheck does for 'vek design_name' and
// hands each line's row to visit, made from the check's record of the line
// (its region, vek's lines, the lines as meant) with the findings of the
// line that the check told before it. The check walks the report twice
// (check/report_check.cpp): the first walk gathers what a finding on an
// earlier line depends on, and the rows come from the second, which tells
// the findings and hands the records. A report that vek refuses (the RAM
// text) gets rows of the lines alone, with no lines of vek's or as meant.
// The walk stops at the row that makes the rows hold more than
// kPageMaxHeld, which findings->too_much_at then names. Returns false with
// *fail filled when the report cannot be read.
bool walk_rows(const char* rptfile, const char* design_name,
               const RowVisitor& visit, WalkFindings* findings, Failure* fail);

// Marks, in a changed row with a line of vek's and a line as meant that
// are neither blank nor a note, the part of the first of each between
// their common beginning and their common end.
void mark_difference(PageRow* row);

// Appends what the region cell of a row shows, by the row's region, as
// the page reads it: {"t":"regions","regions":{"h":[tag, title], ...}},
// the tag being its text ("H" the header, none the design section, "A" the
// line that ends it and those after it) and the title what it stands for.
void append_regions_json(std::string* out);

// Appends the texts that the page shows by itself, as a JSON object that
// the page takes when the module starts, so that it holds them even after
// the module has stopped. Each names its places in braces, for the page to
// fill in: "hint", what n and p do; "current", the finding that n and p
// went to ({n} of {m}, {finding} the whole finding), and "waiting", the
// same while its row is on its way; "stopped", for a report whose
// conversion stopped inside the page ({name} the dropped file, {said} what
// the browser said, cut at "cut", the advice of the module's own build);
// "lost", for a design whose rows the page no longer holds ({name});
// "unsaved", for a file that could not be made again ({file}, {name}); and
// the plain texts "save", before the links of the files to save, "whole",
// the title of a finding that opens to the whole of it, and "empty", that
// of an empty line of a design file.
void append_page_texts_json(std::string* out);

// The most of a run's standard error that the page shows.
constexpr size_t kStderrShown = 64 << 10;

// What the page shows of what the command wrote to its standard error,
// caught (its first bytes, more than kStderrShown when it wrote more): the
// command, then the text, cut at kStderrShown; empty when it wrote nothing.
std::string stderr_text(const std::string& command, std::string caught);

// What a cell of vek's lines or of the lines as meant says when no line
// is written for its report line (the header, the lines after the design's
// end or after an early stop, a design that vek refuses).
extern const char kNotConverted[];

// The characters of a line of a finding as the page shows it: a finding
// wraps at the width of a report line.
constexpr size_t kFindingWidth = 79;

// Appends the row as the page reads it: [number, region, text, vek's lines
// as [text, note, empty], the lines as meant likewise, the findings as
// append_finding_json writes them, the marks as [vek's line, from, to,
// meant line, from, to] or null, the text of vek's cell without lines
// (kNotConverted) or null, that of the cell as meant likewise, 1 when one
// of the findings is a warning (PageRow::warned) else 0].
void append_row_json(std::string* out, const PageRow& row);

// Appends what a cell without lines (no_lines) says, kNotConverted, as a
// JSON string; null for a cell with lines.
void append_none_json(std::string* out, bool no_lines);

// The whole finding, as vekcheck prints it without the report's name:
// "LINE:COLUMN: warning: TEXT [KIND]", which the page shows on demand.
std::string shown_finding(const PageFinding& f);

// The cause of the finding (cause_of() in check/finding_record.h).
std::string finding_cause(const PageFinding& f);

// The finding as the table shows it under its line, its cause alone,
// since the row's columns show what vek writes and what the line means:
// "LINE:COLUMN: warning: CAUSE [KIND]".
std::string shown_cause(const PageFinding& f);

// Where the lines of a shown text after its first begin when it wraps at
// kFindingWidth characters: after the last space of a line where that
// stands in the line's second half, else at the width.
std::vector<size_t> finding_breaks(const std::string& shown);

// The lines that the finding takes under its line: its cause, wrapped.
long long finding_lines(const PageFinding& f);

// The lines of the page that the row takes: with its columns side by side,
// the more of vek's lines and the lines as meant; stacked, the report line,
// vek's lines and the lines as meant, one below the other; a cell without
// lines as one; and the lines of its findings.
long long row_lines(const PageRow& row, bool stacked);

// The files of the page's runs for one design, each by its name in the
// report's folder (UTF-8): where the worker puts the report, what vek and
// vekcheck write, and where their consoles are caught. vekcheck --fix runs
// in a folder of its own, fix_dir, beside a link to the report, so that
// vek's NAME.pld stays as vek wrote it.
struct PageFiles {
  std::string design;     // NAME, the design name
  std::string rpt;        // NAME.rpt
  std::string vek;        // NAME.vek, as vek writes it
  std::string pld;        // NAME.pld, as vek writes it
  std::string console;    // vek's console, both its streams
  std::string check_out;  // vekcheck's standard output; in fix_dir, that
  std::string check_err;  // of vekcheck --fix; their standard errors
  std::string fix_dir;
  std::string fixed_pld;  // the same files in fix_dir, as seen from the
  std::string fix_out;    // report's folder: NAME.pld as vekcheck --fix
  std::string fix_err;    // writes it, and that run's consoles
};

// The design name of a dropped file named file_name (UTF-8): the name
// without its extension, as one types it after vek. Never fails.
std::string design_name_of(const char* file_name);

// The files of the runs for the design name (UTF-8). Never fails.
PageFiles page_files(const char* design_name);

// How many times the page's runs read a report through: its own check
// (walk_rows), vek's extraction pass, vekcheck and vekcheck --fix.
constexpr int kPageReportReads = 1 + 3 * kReportWalks;

// Appends what the worker needs to know of the files f, as a JSON object:
// "design" and "rpt"; "vek"; "outputs", the files that the page may save,
// each by its name with the run that writes it (0 vek, 1 vekcheck --fix, 2
// vekcheck, as vek_web_write numbers them); "caught", the consoles;
// "spared", the files whose bytes are let go while the runs write them (a
// file whose name begins with one of them, a temporary file beside it,
// too); and "reads", kPageReportReads.
void append_files_json(std::string* out, const PageFiles& f);

// Appends the files that the page saves for the design, each as [its key
// among the files of the run (its name in PageFiles), the name it is saved
// under, the text of its link, the link's title]: NAME.vek, vek's NAME.pld
// as NAME.unfixed.pld, the fixed NAME.pld (the file for the translator) as
// NAME.pld, and the findings as NAME.findings.txt; no two names alike.
void append_saves_json(std::string* out, const PageFiles& f);

// Tells whether findings hold the one of the RAM text, for which vek
// refuses the design.
bool vek_refuses(const std::vector<PageFinding>& findings);

// The message that the page shows for a design that vek refuses, naming
// the report rpt and the design file pld that vek does not write (both
// UTF-8).
std::string refusal_message(const char* rpt, const char* pld);

// Appends the finding as the page reads it, an object of its parts:
// "severity" ("w" or "n"), "kind", "columns" ([first, last]), "cause", "at"
// (what the table shows under the line, shown_cause), "breaks" (where the
// lines of "at" after the first begin, finding_breaks), "sentence" (the
// whole finding, shown_finding) and "advice" (advice_of() its kind).
void append_finding_json(std::string* out, const PageFinding& f);

// The parts of a row's JSON, as append_row_json puts them together: the
// lines as [[text, note, empty], ...]; the findings, each as
// append_finding_json writes it, parted by commas, without brackets; the marks,
// or null.
void append_lines_json(std::string* out, const std::vector<RowLine>& lines);
void append_findings_json(std::string* out,
                          const std::vector<PageFinding>& findings);
void append_marks_json(std::string* out, const PageRow& row);

// Appends the bytes of text to out as a JSON string, each byte as the
// character of the same number (the page shows a report as Latin-1).
void append_json_string(std::string* out, const char* text, size_t n);

// Appends text, in UTF-8 (a file name, a message), to out as a JSON
// string of the characters it encodes; a byte that is no part of a valid
// UTF-8 sequence stands for the Latin-1 character of its number.
void append_json_text(std::string* out, const char* text, size_t n);

#endif  // VEK_WEB_PAGE_DATA_H_
