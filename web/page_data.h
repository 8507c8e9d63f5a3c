// What the page shows of one report, formed by the C++ for the page to lay
// out: whether the file can be taken at all, and the report line by line.
//
// The page never reads a report itself. It hands the bytes to this module,
// which says whether they are a report the page can take (not empty, not
// binary, not too large for the browser's memory), and which walks the
// report as vek's extraction pass walks it: for each report line, its
// number, its region (the header, the design section, the line that ends
// it, the lines after it), its text, the lines that vek writes for it, the
// line as meant and the findings that vekcheck hands to the line. The
// records go out as JSON texts, a chunk of lines at a time, so that the
// page shows the first lines while the rest is still being read.
#ifndef VEK_WEB_PAGE_DATA_H_
#define VEK_WEB_PAGE_DATA_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "check/findings.h"
#include "linefile/linefile.h"
#include "translate/rules.h"

// The largest report that the page takes: the page holds the report, its
// two files and a record of every line in memory, and a browser tab has
// little of it. Larger reports are for the programs on the command line.
constexpr long long kPageMaxBytes = 64LL << 20;

// What the page makes of a file before it converts it.
enum class Intake { report, empty, binary, too_large };

// Tells whether the size bytes of a file whose first n bytes are head can
// be taken as a report.
Intake classify(const char* head, size_t n, long long size);

// The message that the page shows for a file that it does not take, naming
// the file; empty for Intake::report.
std::string intake_message(Intake what, const char* file, long long size);

// One finding as vekcheck hands it over, with its report line.
struct PageFinding {
  long long line = 0;
  bool warning = false;
  long long column = 1;
  std::string kind;
  std::string text;
};

// Collects the findings of check_report, in the order of the report.
FindingSink collect_findings(std::vector<PageFinding>* into);

// Where the JSON texts of the lines go, a chunk at a time; returns false
// to stop the walk.
struct RowSink {
  bool (*put)(void* context, const std::string& json);
  void* context;
};

// What the walk found of the design as a whole.
struct RowSummary {
  long long lines = 0;         // report lines
  long long design_lines = 0;  // lines of the design section
  long long statements = 0;    // of them, chip lines, declarations and
                               // equations
};

// Walks the report rptfile as vek does, handing the records of its lines
// to sink in chunks of chunk_lines lines, each finding of findings at its
// line; refused is true when vek writes no design file (the RAM text).
// Returns false with *fail filled when the report cannot be read.
bool walk_rows(const char* rptfile, const ChipLine& chip,
               const std::vector<PageFinding>& findings, bool refused,
               long long chunk_lines, const RowSink& sink, RowSummary* summary,
               Failure* fail);

// Appends the bytes of text to out as a JSON string, each byte as the
// character of the same number (the page shows a report as Latin-1).
void append_json_string(std::string* out, const char* text, size_t n);

#endif  // VEK_WEB_PAGE_DATA_H_
