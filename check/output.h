// The outputs of vekcheck's findings: the console's text, one JSON
// document, or one SARIF 2.1.0 log, each with a beginning, a part for each
// design and for each finding, and an end, written to a Writer as they
// come.
//
// The text is one line for each finding and a count line for each design,
// as 'vekcheck NAME' prints them. JSON is one document: the tool and its
// version, then each design with its findings as records (their fields
// are given in the manual page) and its counts. SARIF is one log of one
// run: the tool with a rule for each kind, then a result for each finding,
// located in NAME.rpt, with a fix in NAME.pld for each finding that owns a
// change that --fix makes (check/finding_record.h). Columns count bytes,
// as the text's do.
#ifndef VEK_CHECK_OUTPUT_H_
#define VEK_CHECK_OUTPUT_H_

#include "check/finding_record.h"
#include "check/findings.h"
#include "check/fix_file.h"
#include "linefile/linefile.h"

enum class Format { text, json, sarif };

// How a design ended, for its part of the output.
struct DesignEnd {
  bool checked = false;  // its report was read to its end
  long warnings = 0;
  long notes = 0;
  const char* fix = nullptr;  // with --fix, what became of NAME.pld
  long fixed = 0;             // warnings that --fix fixed
  long expanded = 0;          // ranges that it wrote as names
};

struct Output {
  Format format = Format::text;
  Writer* out = nullptr;
  const char* version = "";
  int designs = 0;    // begun so far
  long findings = 0;  // of the current design (of the run, for SARIF)
  const char* rptfile = "";
  const char* pldfile = "";
};

// What --fix made of the design file, as JSON names it. Never fails.
const char* outcome_name(FixOutcome outcome);

// Writes the beginning of the output. Never fails; o->out keeps a failure.
void begin_output(Output* o);

// Begins the part of the design name, whose report is rptfile and design
// file pldfile. Never fails, as above.
void begin_design(Output* o, const char* name, const char* rptfile,
                  const char* pldfile);

// The text's line of the finding f on line line, which ends by saying
// that --fix fixes it when fixed is set. Never fails, as above.
void put_text_finding(Output* o, long long line, const Finding& f, bool fixed);

// Writes the record of a finding (JSON or SARIF), whose JSON says that
// --fix fixes it when fixed is set. Never fails, as above.
void put_finding_record(Output* o, const FindingRecord& r, bool fixed);

// Ends the design's part: the text's count line, or the counts of JSON.
// Never fails, as above.
void end_design(Output* o, const DesignEnd& e);

// Ends the output; successful is false when a report could not be
// checked. Never fails, as above.
void end_output(Output* o, bool successful);

#endif  // VEK_CHECK_OUTPUT_H_
