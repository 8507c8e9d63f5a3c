// The check of a whole report: the reads of the extraction pass, in order,
// with the line of the report that each read comes from.
//
// The report is walked exactly as vek's extraction pass walks it (the same
// reads, header, stop markers and RAM text); every design line is checked
// as the translation pass will take it, and what the reads themselves hide
// (a line cut into parts, a NUL byte, a Ctrl-Z, a missing stop marker or
// chip line) is found on the way. Nothing is written.
#ifndef VEK_CHECK_REPORT_CHECK_H_
#define VEK_CHECK_REPORT_CHECK_H_

#include "check/findings.h"
#include "linefile/linefile.h"
#include "translate/rules.h"

// Where the walk hands its findings, one at a time in report order: line
// is the finding's line in the report, the finding's column is counted in
// that line.
struct FindingSink {
  void (*put)(void* context, long line, const Finding& finding);
  void* context;
};

// Checks the report rptfile as vek converts the design design_name, whose
// chip line is chip, handing every finding to sink. Returns false with
// *fail filled (Op::open_input or Op::read, the file and errno) when the
// report cannot be opened or read; the findings up to there are handed on.
bool check_report(const char* rptfile, const char* design_name,
                  const ChipLine& chip, const FindingSink& sink,
                  Failure* fail);

#endif  // VEK_CHECK_REPORT_CHECK_H_
