// The check of a whole report: every line as vek converts it, against what
// it means.
//
// The report is walked exactly as vek's extraction pass walks it (the same
// reads, header, stop markers and RAM text), and every read that vek copies
// goes through vek's own rewrite. The reads of one report line are put back
// together into the line, which is read a second time by its words; where
// the two readings differ, the line gets a warning. On the way the walk
// finds what no single line shows: a header that ends early, a stop-marker
// text that ends vek's copy before the design ends, a design end that vek
// goes past, a Ctrl-Z with data behind it, a missing chip line or stop
// marker, and the RAM text that makes vek refuse the design. Nothing is
// written.
#ifndef VEK_CHECK_REPORT_CHECK_H_
#define VEK_CHECK_REPORT_CHECK_H_

#include "check/findings.h"
#include "check/record.h"
#include "linefile/linefile.h"
#include "translate/rules.h"

// How many times check_report() reads a report through: the gathering
// walk, which finds what a finding on an earlier line depends on, and the
// telling walk (for a report that vek refuses for its RAM text, the walk
// of its records).
constexpr int kReportWalks = 2;

// The design name without its folder: what follows its last '/' (on
// Windows also its last '\\', or a drive's ':'). Never fails.
const char* design_base(const char* design_name);

// Checks the report rptfile as 'vek design_name' converts it, handing every
// finding to sink in the order of the report. vek's chip line holds the
// design name as typed; the chip statement means the name without its
// folder. Returns false with *fail filled (the open, the read or the copy
// of a report that is no regular file, the file and errno; ENOMEM when a
// line or the chip line did not fit in memory) when the report cannot be
// opened, read or closed; the findings up to there are handed on.
bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, Failure* fail);

// The same, handing records every line's record too (check/record.h, built
// by check/line_record.h), and marking each finding that the fixed design
// file fixes; false as above.
bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, const RecordSink& records,
                  Failure* fail);

// The same, handing before every record as well, in the gathering walk,
// which comes before the first finding and the first record of records: the
// records come whole, up to the one of the file's end, before anything is told
// (for a report that vek refuses for its RAM text, some may come, but not
// the one of the file's end); false as above.
bool check_report(const char* rptfile, const char* design_name,
                  const FindingSink& sink, const RecordSink& records,
                  const RecordSink& before, Failure* fail);

#endif  // VEK_CHECK_REPORT_CHECK_H_
