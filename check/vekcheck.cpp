// The run of vekcheck and its console.
#include "check/vekcheck.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "check/diff.h"
#include "check/disk_diff.h"
#include "check/finding_record.h"
#include "check/fix_file.h"
#include "check/kinds.h"
#include "check/output.h"
#include "check/report_check.h"
#include "linefile/run.h"
#include "linefile/wildcard.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef VEK_VERSION
#define VEK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: vekcheck [--fix | --diff] [--format=FORMAT] NAME...\n";

// Where the kinds are told: the manual page, or on Windows, which has no
// manual pages, the guide in the programs' folder.
#ifdef _WIN32
#define KINDS_LINE "VEK.TXT, section 8, tells what each KIND means.\n"
#else
#define KINDS_LINE "'man vekcheck' tells what each KIND means.\n"
#endif

constexpr char kHelp[] =
    "usage: vekcheck [--fix | --diff] [--format=FORMAT] NAME...\n"
    "\n"
    "Checks NAME.rpt, a PLDshell report, for the lines that 'vek NAME' will\n"
    "write otherwise than they mean, and for what is left to finish by hand\n"
    "in NAME.pld. Prints one line for each finding, in the order of the\n"
    "report, then the number of warnings and notes; given several names,\n"
    "checks each design in turn:\n"
    "\n"
    "  NAME.rpt:LINE:COLUMN: warning: TEXT [KIND]  vek writes it otherwise\n"
    "  NAME.rpt:LINE:COLUMN: note: TEXT [KIND]     work left to do by hand\n"
    "\n"
    "Give NAME or the report NAME.rpt itself: an argument that ends in .rpt\n"
    "and is a file names that report. Without --fix it writes and changes\n"
    "no file.\n" KINDS_LINE
    "\n"
    "  --fix      write NAME.pld as the design means it: vek's lines where\n"
    "             vek converts a line as meant, the lines as meant where\n"
    "             not, ranges as their names; says which warnings that\n"
    "             fixes. A NAME.pld that is not vek's is left as it is\n"
    "  --diff     print what --fix would change in NAME.pld as it stands, as\n"
    "             a patch for 'patch -p0', and write no file\n"
    "  --format=text|json|sarif\n"
    "             print the findings as text (the default), as one JSON\n"
    "             document or as one SARIF 2.1.0 log, each finding a\n"
    "             record with its fix; with --diff, in place of the patch\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 no warning, 1 at least one warning, 2 a report could\n"
    "not be checked or standard output not written; with several names,\n"
    "the highest of them. With --fix: 0 NAME.pld written and every warning\n"
    "fixed, 1 a warning not fixed, 2 a file not read or written, NAME.pld\n"
    "left as it is, or standard output not written (standard error then\n"
    "tells what became of NAME.pld). A temporary file that cannot be\n"
    "removed is named on standard error and changes no status.\n";

constexpr char kVersion[] = "vekcheck " VEK_VERSION "\n";

// Puts what printf forms from format: short texts only, since it is cut at
// the size of a finding and a line around it. Names, which may have any
// length, go through put.
void print(Writer* s, const char* format, ...) VEK_PRINTF(2, 3);

void print(Writer* s, const char* format, ...) {
  char text[kFindingText + 256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  put(s, text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
}

// What the command does with each design.
enum class Mode { check, fix, diff };

// The files of one design, formed from the argument that names it, in one
// block of memory.
struct Names {
  Names() = default;
  ~Names() { free(rptfile); }  // name, pldfile and vekfile with it
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  char* rptfile = nullptr;  // its report
  char* name = nullptr;     // the design, as typed
  char* pldfile = nullptr;  // the design file beside it
  char* vekfile = nullptr;  // the intermediate file beside it
};

// What the run has found so far in a design, and where it goes.
struct Tally {
  const Names* names;
  Output* output;       // null where the findings are only counted (--diff)
  bool fixing = false;  // the mode is --fix
  const FixFile* fix = nullptr;  // with --fix, the file once it is begun
  long warnings = 0;
  long notes = 0;
  long fixed = 0;     // warnings that the fixed file fixes
  long expanded = 0;  // ranges that it writes as names
};

// Counts the finding f; true when the text is to say that --fix fixes it.
bool count(Tally* t, const Finding& f) {
  const bool warning = f.severity == Severity::warning;
  (warning ? t->warnings : t->notes)++;
  if (t->fix == nullptr || !f.fixed || !fix_claims(*t->fix)) return false;
  (warning ? t->fixed : t->expanded)++;
  return true;
}

void put_finding(void* context, long long line, const Finding& f) {
  Tally* t = static_cast<Tally*>(context);
  const bool fixed = count(t, f);
  // With --diff, standard output is the diff's.
  if (t->output != nullptr) put_text_finding(t->output, line, f, fixed);
}

// A record says what the text says under --fix (nothing is fixed in a file
// left as it is), and else what --fix would fix.
void put_record(void* context, const FindingRecord& r) {
  Tally* t = static_cast<Tally*>(context);
  const bool fixed = count(t, *r.finding);
  put_finding_record(t->output, r, t->fixing ? fixed : r.finding->fixed);
}

void put_count(Writer* w, long n, const char* one, const char* many) {
  print(w, "%ld %s", n, n == 1 ? one : many);
}

// Ends the run with status, or with a failure when standard output failed,
// which is told whatever else failed.
int finish(Writer* out, Writer* err, int status) {
  if (!flush(out)) {
    print(err, "vekcheck: can't write to standard output: %s\n",
          strerror(out->err));
    status = kCheckFailed;
  }
  flush(err);
  return status;
}

// Says why the command line is not right, then how it goes.
int usage(Writer* out, Writer* err, const char* why, const char* arg) {
  put(err, "vekcheck: ");
  put(err, why);
  put(err, arg);
  put(err, "\n");
  put(err, kUsage, sizeof kUsage - 1);
  return finish(out, err, kCheckFailed);
}

// Reads the name of a format into *format; false for no such format.
bool read_format(const char* name, Format* format) {
  static const struct {
    const char* name;
    Format format;
  } kFormats[] = {
      {"text", Format::text}, {"json", Format::json}, {"sarif", Format::sarif}};
  for (const auto& f : kFormats) {
    if (strcmp(name, f.name) != 0) continue;
    *format = f.format;
    return true;
  }
  return false;
}

// True when a is a design name, as the command line reads it: a "--" ends
// the options, and is no name itself.
bool is_name(const char* a, bool* options) {
  if (!*options || a[0] != '-' || a[1] == '\0') return true;
  if (strcmp(a, "--") == 0) *options = false;
  return false;
}

// True when name ends in the report's extension (in either case of letters
// on Windows, whose file names do not tell them apart).
bool ends_in_extension(const char* name, size_t n) {
  const size_t e = sizeof kReportExt - 1;
#ifdef _WIN32
  return n >= e && _strnicmp(name + n - e, kReportExt, e) == 0;
#else
  return n >= e && memcmp(name + n - e, kReportExt, e) == 0;
#endif
}

// True when c parts the folders of a file's name.
bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// True when a file of that name is there.
bool on_disk(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

// Puts into name and rptfile (each of room for arg and the extension) the
// design that the argument arg names and its report: NAME.rpt for NAME, but
// an argument that ends in the extension is the report itself when that
// file is there or NAME.rpt is not, so that "vekcheck *.rpt" checks each
// report once and a message names the file as typed.
void design_of(const char* arg, char* name, char* rptfile) {
  const size_t n = strlen(arg);
  form_name(rptfile, arg, kReportExt);
  size_t name_len = n;
  if (ends_in_extension(arg, n) && (on_disk(arg) || !on_disk(rptfile))) {
    rptfile[n] = '\0';
    name_len = n - (sizeof kReportExt - 1);
  }
  memcpy(name, arg, name_len);
  name[name_len] = '\0';
}

// Forms into *n the names of the design that arg names; false when memory
// ran out.
bool form_names(const char* arg, Names* n) {
  const size_t room = strlen(arg) + sizeof kReportExt;
  n->rptfile = static_cast<char*>(malloc(4 * room));
  if (n->rptfile == nullptr) return false;
  n->name = n->rptfile + room;
  n->pldfile = n->name + room;
  n->vekfile = n->pldfile + room;
  design_of(arg, n->name, n->rptfile);
  form_name(n->pldfile, n->name, kDesignExt);
  form_name(n->vekfile, n->name, kIntermediateExt);
  return true;
}

void put_check_failure(Writer* err, const Failure& fail, const char* rptfile) {
  if (fail.err == ENOMEM) return print(err, "vekcheck: out of memory\n");
  const bool open = fail.op == Op::open_input;
  put(err, open                   ? "vekcheck: can't open '"
           : fail.op == Op::write ? "vekcheck: can't copy '"
                                  : "vekcheck: can't read '");
  put(err, rptfile);
  print(err, fail.op == Op::write ? "' into a temporary file: %s\n" : "': %s\n",
        strerror(fail.err));
}

// Why a design file may not be replaced.
const char* refusal_text(Refusal r) {
  switch (r) {
    case Refusal::not_regular:
      return "' is not a regular file (a link, a folder or a device): left "
             "as it is\n";
    case Refusal::linked:
      return "' has more than one name (hard links), which a new file would "
             "part: left as it is\n";
    case Refusal::same_as:
      return "' is the report itself: left as it is\n";
    case Refusal::owner:
      return "' belongs to another user or group, which a new file could not "
             "be given: left as it is\n";
    case Refusal::mode:
      return "' has permissions that a new file could not be given: left as "
             "it is\n";
    case Refusal::changed:
      return "' changed during the run (an edit, or another file in its "
             "place): left as it is, and nothing in it is fixed\n";
    case Refusal::appeared:
      return "' was made during the run, where there was none at its start: "
             "left as it is, and nothing in it is fixed\n";
    case Refusal::none:
      break;
  }
  return "' may not be replaced\n";
}

// The two ways on from a design file of the designer's own: keep its
// changes, or start again from vek's file.
void put_ways_on(Writer* err, const Names& n) {
  put(err, "vekcheck: to keep them, see 'vekcheck --diff ");
  put(err, n.name);
  put(err, "', then edit '");
  put(err, n.pldfile);
  put(err,
      "' or merge the diff into it with patch; to start again from "
      "vek's file, run 'vek ");
  put(err, n.name);
  put(err, "', then 'vekcheck --fix ");
  put(err, n.name);
  put(err, "'\n");
}

// Where the line that tells what became of the design file goes: standard
// output, or standard error once standard output has failed, so that it is
// never lost with the findings.
Writer* fix_line_writer(Writer* out, Writer* err) {
  if (flush(out)) return out;
  put(err, "vekcheck: ");
  return err;
}

void put_refusal(Writer* err, const char* pldfile, Refusal r) {
  put(err, "vekcheck: '");
  put(err, pldfile);
  put(err, refusal_text(r));
}

// The folder of a file's name with its separator, as a message names it:
// "." for none.
void put_folder(Writer* w, const char* name) {
  size_t n = strlen(name);
  while (n > 0 && !is_separator(name[n - 1])) n--;
  if (n == 0) return put(w, ".");
  put(w, name, n);
}

// Why the design file could not be readied: for --fix, r is its
// replacement, which may have found no temporary file.
void put_begin_failure(Writer* err, const Replacement* r, const Failure& f) {
  if (r != nullptr && r->no_temp) {
    put(err, "vekcheck: can't create a temporary file in '");
    put_folder(err, r->name);
    print(err, "': %s\n", strerror(f.err));
    return;
  }
  put(err,
      f.op == Op::read ? "vekcheck: can't read '" : "vekcheck: can't write '");
  put(err, f.file);
  print(err, "': %s: left as it is\n", strerror(f.err));
}

// The line that tells what --fix made of the design file, on told.
void put_fix_line(Writer* told, const Tally& t, FixOutcome outcome) {
  const long left = t.warnings - t.fixed;
  put(told, t.names->pldfile);
  if (outcome == FixOutcome::no_file)
    return put(told, ": not written, since vek refuses the design\n");
  put(told, outcome == FixOutcome::written
                ? ": written, "
                : ": already the fixed file, left as it is: ");
  put_count(told, t.fixed, "warning", "warnings");
  put(told, " fixed, ");
  put_count(told, t.expanded, "range", "ranges");
  put(told, " expanded");
  if (left > 0) {
    put(told, ", ");
    put_count(told, left, "warning", "warnings");
    put(told, " not fixed");
  }
  put(told, "\n");
}

// Tells what --fix did with the design file (its line in the text only);
// returns its status.
int tell_fix(Writer* err, const Tally& t, FixOutcome outcome, Refusal refusal,
             const Failure& fail) {
  Writer* out = t.output->out;
  switch (outcome) {
    case FixOutcome::written:
    case FixOutcome::unchanged:
    case FixOutcome::no_file:  // the RAM text: vek writes no design file
      // A document tells it in its own place, unless standard output fails.
      if (t.output->format == Format::text || !flush(out))
        put_fix_line(fix_line_writer(out, err), t, outcome);
      if (outcome == FixOutcome::no_file) return kCheckWarned;
      return t.warnings > t.fixed ? kCheckWarned : kCheckClean;
    case FixOutcome::own_lines:
      put(err, "vekcheck: '");
      put(err, t.names->pldfile);
      put(err,
          "' holds changes of its own (it is neither what vek writes for '");
      put(err, t.names->rptfile);
      put(err, "' or '");
      put(err, t.names->vekfile);
      put(err,
          "' nor the fixed file): left as it is, and nothing in it is "
          "fixed\n");
      put_ways_on(err, *t.names);
      return kCheckFailed;
    case FixOutcome::refused:
      put_refusal(err, t.names->pldfile, refusal);
      return kCheckFailed;
    case FixOutcome::failed:
      put(err, fail.op == Op::read ? "vekcheck: can't read '"
                                   : "vekcheck: can't write '");
      put(err, fail.file);
      print(err, "': %s (it is left as it was)\n", strerror(fail.err));
      return kCheckFailed;
  }
  return kCheckFailed;
}

// Why the diff could not be ended: a file that could not be read, or a
// diff that could not be held.
void put_diff_failure(Writer* err, const Names& n, const DiskDiff& d,
                      const Failure& fail) {
  if (d.failed) {
    put(err, "vekcheck: can't read '");
    put(err, fail.file);
    print(err, "': %s\n", strerror(fail.err));
    return;
  }
  put(err, "vekcheck: can't hold the diff of '");
  put(err, n.pldfile);
  print(err, "': %s\n", strerror(d.diff.err));
}

// Tells on standard error what the diff is against, where that is not the
// file on disk.
void put_diff_base(Writer* err, const Names& n, OnDisk what) {
  if (what != OnDisk::own && what != OnDisk::missing) return;
  put(err, "vekcheck: '");
  put(err, n.pldfile);
  put(err,
      what == OnDisk::own ? "' holds changes of its own" : "' is not there");
  put(err, ": the diff is the fix of the file that vek writes for '");
  put(err, n.rptfile);
  put(err, what == OnDisk::own ? "', for patch to merge around them\n"
                               : "' (run 'vek ");
  if (what == OnDisk::own) return;
  put(err, n.name);
  put(err, "' to make it)\n");
}

// Tells what became of temporary files beyond the run's own work: one that
// an earlier run left and this one removed, one that could not be removed.
// A file left behind changes no status: the check and NAME.pld are what
// the status says.
void tell_temp_notices(Writer* err) {
  TempNotice n;
  while (next_temp_notice(&n)) {
    put(err, n.err == 0 ? "vekcheck: removed '"
                        : "vekcheck: warning: can't remove the temporary "
                          "file '");
    put(err, n.name);
    if (n.err == 0)
      put(err, "', which an earlier run left behind when it was stopped\n");
    else
      print(err, "': %s\n", strerror(n.err));
    free(n.name);
  }
}

// Sends the findings of a JSON or SARIF output through the recorder r, as
// records, with the records that the mode takes handed on to it.
void record_findings(Recorder* r, Tally* t, FindingSink* findings,
                     RecordSink* records) {
  begin_recorder(r, FindingRecordSink{put_record, t}, *records);
  *findings = recorder_findings(r);
  *records = recorder_records(r);
}

// Ends a design's part of the output: its counts and, with --fix, what
// became of its design file.
void end_output_design(Output* o, const Tally& t, bool walked,
                       const char* fix) {
  DesignEnd end;
  end.checked = walked;
  end.warnings = t.warnings;
  end.notes = t.notes;
  end.fix = fix;
  end.fixed = t.fixed;
  end.expanded = t.expanded;
  end_design(o, end);
}

constexpr RecordSink kNoRecords{nullptr, nullptr};

// What the run's mode makes of a design beside its findings: nothing for
// the check alone, the fixed file for --fix, the diff for --diff. Each
// mode's output has the same steps: begin(), before the walk, readies it
// (a failure is kept for tell()); gathering_records() and telling_records()
// are where the records of the gathering walk and of the telling walk go
// (check/report_check.h); end(walked), after a walk that read the report
// to its end when walked, ends it and gives what a document names as what
// became of the design file (null: nothing); tell() tells what became of
// it and gives the design's status, given the walk's.
struct CheckAlone {
  void begin(Tally*, const ChipLine*) {}
  RecordSink gathering_records() { return kNoRecords; }
  RecordSink telling_records() { return kNoRecords; }
  const char* end(bool) { return nullptr; }
  int tell(Writer*, const Tally&, bool, int status) { return status; }
};

// The fixed design file of --fix.
class FixedFile {
 public:
  void begin(Tally* t, const ChipLine* chip) {
    const Names& n = *t->names;
    t->fixing = true;
    begun_ =
        begin_fix_file(&fix_, n.pldfile, n.rptfile, n.vekfile, chip, &fail_);
    // The file is replaced, or left, before the first finding is told.
    if (begun_) t->fix = &fix_;
  }
  RecordSink gathering_records() {
    return begun_ ? fix_file_sink(&fix_) : kNoRecords;
  }
  RecordSink telling_records() { return kNoRecords; }
  const char* end(bool) {
    if (begun_)
      outcome_ = end_fix_file(&fix_, &fail_);
    else if (fix_.refusal != Refusal::none)
      outcome_ = FixOutcome::refused;
    else
      outcome_ = FixOutcome::failed;
    return outcome_name(outcome_);
  }
  int tell(Writer* err, const Tally& t, bool walked, int status) {
    if (begun_)
      return walked ? tell_fix(err, t, outcome_, fix_.refusal, fail_) : status;
    if (fix_.refusal != Refusal::none)
      put_refusal(err, t.names->pldfile, fix_.refusal);
    else
      put_begin_failure(err, &fix_.replacement, fail_);
    return kCheckFailed;
  }

 private:
  FixFile fix_;
  bool begun_ = false;  // the file was readied for the walk
  FixOutcome outcome_ = FixOutcome::no_file;
  Failure fail_;  // why it could not be begun, or written
};

// The diff of --diff, which is all that standard output gets.
class FileDiff {
 public:
  FileDiff(Writer* out, const char* pldfile) : diff_(out, pldfile) {}

  void begin(Tally* t, const ChipLine* chip) {
    const Names& n = *t->names;
    begun_ = begin_disk_diff(&diff_, n.pldfile, n.vekfile, chip, &fail_);
  }
  // What NAME.pld is decides the diff, so it is found in the gathering walk. A
  // diff that could not begin takes no record, so that none of it is
  // written.
  RecordSink gathering_records() {
    return begun_ ? disk_diff_before(&diff_) : kNoRecords;
  }
  RecordSink telling_records() {
    return begun_ ? disk_diff_records(&diff_) : kNoRecords;
  }
  const char* end(bool walked) {
    ended_ = begun_ && walked && end_disk_diff(&diff_, &what_, &fail_);
    return nullptr;
  }
  int tell(Writer* err, const Tally& t, bool walked, int status) {
    if (!begun_ && diff_.old.as_vek.not_regular) {
      put_refusal(err, t.names->pldfile, Refusal::not_regular);
      return kCheckFailed;
    }
    if (!begun_) {
      put_begin_failure(err, nullptr, fail_);
      return kCheckFailed;
    }
    if (!walked) return status;
    if (!ended_) {
      put_diff_failure(err, *t.names, diff_, fail_);
      return kCheckFailed;
    }
    if (!diff_.known) {  // the RAM text: vek writes no design file
      put(err, "vekcheck: ");
      put(err, t.names->pldfile);
      put(err, ": no diff, since vek refuses the design\n");
      return status;
    }
    put_diff_base(err, *t.names, what_);
    return status;
  }

 private:
  DiskDiff diff_;
  bool begun_ = false;  // NAME.pld was opened, or is not there
  bool ended_ = false;  // the diff was ended, and all of it written
  OnDisk what_ = OnDisk::missing;
  Failure fail_;  // why it could not be begun, or ended
};

// Walks the report of t's design, handing its findings to t's output (as
// the text's lines, or as records through a recorder) and the records of
// the gathering walk to gathering, those of the telling walk to records.
// Returns false with *fail filled when the report could not be checked.
bool walk(Tally* t, const RecordSink& gathering, RecordSink records,
          Failure* fail) {
  const Names& n = *t->names;
  const bool as_records =
      t->output != nullptr && t->output->format != Format::text;
  FindingSink findings{put_finding, t};
  Recorder recorder;
  if (as_records) record_findings(&recorder, t, &findings, &records);
  bool walked =
      check_report(n.rptfile, n.name, findings, records, gathering, fail);
  if (as_records && !end_recorder(&recorder) && walked)
    walked = set_failure(fail, Op::read, n.rptfile, ENOMEM);
  return walked;
}

// Checks the design of the names n with the mode's output m, its findings
// going to o (null: they are only counted): begins both, walks the report,
// ends both and tells what became of them. Returns its status.
template <typename ModeOutput>
int check_design(const Names& n, ModeOutput* m, Output* o, Writer* err) {
  const ChipLine chip(n.name);  // vek's, for its translation of NAME.vek
  Tally t{&n, o};
  if (o != nullptr) begin_design(o, n.name, n.rptfile, n.pldfile);
  m->begin(&t, &chip);
  Failure fail;
  const bool walked =
      walk(&t, m->gathering_records(), m->telling_records(), &fail);
  const char* outcome = m->end(walked);
  if (o != nullptr) end_output_design(o, t, walked, outcome);
  int status = t.warnings > 0 ? kCheckWarned : kCheckClean;
  if (!walked) {
    put_check_failure(err, fail, n.rptfile);
    status = kCheckFailed;
  }
  status = m->tell(err, t, walked, status);
  tell_temp_notices(err);
  return status;
}

// Checks the design that arg names, writing its findings and its count
// line (with --diff, the diff alone); with --fix, writes the fixed design
// file and tells what it did. Returns its status.
int check(const char* arg, Mode mode, Output* o, Writer* err) {
  Names n;
  if (!form_names(arg, &n)) {
    print(err, "vekcheck: out of memory\n");
    return kCheckFailed;
  }
  // A document or log takes the place of the patch.
  if (mode == Mode::diff && o->format == Format::text) {
    FileDiff diff(o->out, n.pldfile);
    return check_design(n, &diff, nullptr, err);
  }
  if (mode == Mode::fix) {
    FixedFile fix;
    return check_design(n, &fix, o, err);
  }
  CheckAlone check;
  return check_design(n, &check, o, err);
}

#ifdef _WIN32
// Checks each design whose report the wildcard argument a matches, in name
// order; a pattern that matches nothing says so. Returns the highest status.
int check_matches(const char* a, Mode mode, Output* out, Writer* err) {
  Expansion e;
  int why = 0;
  if (!expand_wildcards(a, true, true, &e, &why) && why != ENOENT) {
    put(err, "vekcheck: can't read the folder of '");
    put(err, a);
    print(err, "': %s\n", strerror(why));
    return kCheckFailed;
  }
  if (e.count == 0) {
    put(err, "vekcheck: no file matches '");
    put(err, a);
    put(err, "'\n");
    return kCheckFailed;
  }
  int status = kCheckClean;
  for (size_t i = 0; i < e.count; i++) {
    const int s = check(e.names[i], mode, out, err);
    if (s > status) status = s;
  }
  return status;
}
#endif

// Checks the designs that the argument a names. cmd.exe leaves wildcards
// to the program, so on Windows an argument that names no file and holds
// '*' or '?' in its last part names each file that it matches.
int check_argument(const char* a, Mode mode, Output* out, Writer* err) {
#ifdef _WIN32
  if (has_wildcards(a, true) && !on_disk(a))
    return check_matches(a, mode, out, err);
#endif
  return check(a, mode, out, err);
}

// What the command line asks for.
struct Request {
  Mode mode = Mode::check;
  Format format = Format::text;
};

constexpr int kRunOn = -1;

// Reads the options of argv into *q. Returns kRunOn when the run goes on,
// else the status with which it ends: after --help or --version, or after
// telling on err why the command line is not right.
int read_request(int argc, const char* const* argv, Request* q, Writer* out,
                 Writer* err) {
  int names = 0;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const Mode asked = strcmp(a, "--fix") == 0    ? Mode::fix
                       : strcmp(a, "--diff") == 0 ? Mode::diff
                                                  : Mode::check;
    if (is_name(a, &options)) {
      names++;
    } else if (asked != Mode::check) {
      if (q->mode != Mode::check && q->mode != asked)
        return usage(out, err, "--fix and --diff go one at a time", "");
      q->mode = asked;
    } else if (strcmp(a, "--help") == 0) {
      put(out, kHelp, sizeof kHelp - 1);
      return finish(out, err, kCheckClean);
    } else if (strcmp(a, "--version") == 0) {
      put(out, kVersion, sizeof kVersion - 1);
      return finish(out, err, kCheckClean);
    } else if (strncmp(a, "--format=", 9) == 0) {
      if (!read_format(a + 9, &q->format))
        return usage(out, err, "unknown format (text, json or sarif): ", a);
    } else if (strcmp(a, "--") != 0) {
      return usage(out, err, "unknown option: ", a);
    }
  }
  if (names == 0) return usage(out, err, "no design name", "");
  return kRunOn;
}

// Checks each design that argv names, as q asks, into one output; returns
// the highest status.
int check_names(int argc, const char* const* argv, const Request& q,
                Writer* out, Writer* err) {
  Output output;
  output.format = q.format;
  output.out = out;
  output.version = VEK_VERSION;
  begin_output(&output);
  int status = kCheckClean;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    if (!is_name(argv[i], &options)) continue;
    const int s = check_argument(argv[i], q.mode, &output, err);
    if (s > status) status = s;
  }
  end_output(&output, status < kCheckFailed);
  return status;
}

}  // namespace

int run_vekcheck(int argc, const char* const* argv) {
  const bool ready = prepare_run();
  const int why = errno;
  // Lines go out whole, and in the order of the run where both streams go
  // to one file: a message to standard error at once, after the lines of
  // standard output before it.
  Writer out(1, false, Flushing::lines);
  Writer err(2, false, Flushing::each_line, &out);
  if (!ready) {
    // Every descriptor that the run holds is still one that it was given.
    print(&err,
          "vekcheck: a standard input, output or error is closed, and '%s' "
          "can't take its place: %s\n",
          kNullDevice, strerror(why));
    return finish(&out, &err, kCheckFailed);
  }
  Request q;
  const int ended = read_request(argc, argv, &q, &out, &err);
  if (ended != kRunOn) return ended;
#ifdef _WIN32
  // The diff carries the design file's bytes, CR LF and all, as they are.
  if (q.mode == Mode::diff) _setmode(1, _O_BINARY);
#endif
  return finish(&out, &err, check_names(argc, argv, q, &out, &err));
}
