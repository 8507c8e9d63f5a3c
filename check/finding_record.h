// The finding as data: one record for each finding, with what the walk
// knows of its line and of the change that --fix makes for it.
//
// The walk hands a line's findings first and the line's record (check/
// record.h) after them; the recorder holds the findings until that record
// comes, then hands each on as a FindingRecord with vek's lines for the
// line, the lines as meant and its fix. Every change that --fix makes in
// vek's NAME.pld belongs to the fix of exactly one finding: a changed line
// to the first of its findings that --fix fixes (else to its first that is
// no Ctrl-Z), and a line that an early or a late end of vek's copy changes
// to that end's warning, which therefore comes when its fix is complete,
// after the findings of the lines that it covers. Applied to vek's
// NAME.pld, the fixes of all records give the file that --fix writes.
#ifndef VEK_CHECK_FINDING_RECORD_H_
#define VEK_CHECK_FINDING_RECORD_H_

#include <stddef.h>

#include "check/findings.h"
#include "check/line_state.h"
#include "check/record.h"
#include "check/text.h"

// One change of vek's NAME.pld: its lines from line (counted from 1) on,
// lines of them (none: the change inserts before that line), are replaced
// by text, whose every line ends in CR LF.
struct PldChange {
  long long line = 0;
  long long lines = 0;
  size_t at = 0;  // of the text, in the record's change_text
  size_t len = 0;
};

struct FindingRecord {
  long long line = 0;  // the report line that the finding stands on
  const Finding* finding = nullptr;  // kind, severity, columns and text
  const char* cause = nullptr;       // what in the line makes vek go wrong
  size_t cause_len = 0;
  const char* advice = "";  // what to do about it
  PldLines vek;             // vek's lines for the line it was found in
  PldLines meant;           // the lines as meant, as --fix writes them
  const PldChange* change = nullptr;  // the fix: none when --fix leaves it
  size_t changes = 0;
  const char* change_text = nullptr;
};

// The cause of a finding whose text is text and whose Finding::cause_len is
// cause_len, *len bytes: the text's first cause_len bytes, or the words for
// a difference that no one text or column of the line explains when it has
// none (cause_len 0). Never fails.
const char* cause_of(const char* text, size_t cause_len, size_t* len);

// The advice of the kind, as the manual's list of kinds gives it; empty for
// a kind that it does not list. Never fails.
const char* advice_of(const char* kind);

// Where the records go, in the order in which they are complete.
struct FindingRecordSink {
  void (*put)(void* context, const FindingRecord& record);
  void* context;
};

struct Recorder {
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  FindingRecordSink out{nullptr, nullptr};
  RecordSink inner{nullptr, nullptr};  // is handed every record too
  struct Held {
    long long line;
    Finding finding;
  };
  Held* held = nullptr;  // the current line's findings
  size_t count = 0;
  size_t cap = 0;
  long long pld_line = 1;  // the first line of vek's NAME.pld not yet seen
  bool carrying = false;   // an early or late stop owns the next changes
  Held carried;
  PldStore carried_vek;
  PldStore carried_meant;
  PldChange* change = nullptr;  // the carried finding's, or the line's
  size_t changes = 0;
  size_t change_cap = 0;
  Text change_text;
  bool ok = true;  // false once memory ran out
};

// Readies r to hand records to out, and every line's record to inner (no
// record sink: none).
void begin_recorder(Recorder* r, const FindingRecordSink& out,
                    const RecordSink& inner);

// The finding sink and the record sink of r, for check_report(); the
// records come with every_line when inner asks for it.
FindingSink recorder_findings(Recorder* r);
RecordSink recorder_records(Recorder* r);

// Hands on what is still held: findings whose line gave no record (a walk
// that failed) and the finding that owns the last
// changes. Returns false when memory ran out on the way (r->ok).
bool end_recorder(Recorder* r);

#endif  // VEK_CHECK_FINDING_RECORD_H_
