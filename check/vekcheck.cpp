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
#include "check/fix.h"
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

// What the run has found so far, and where it goes.
struct Tally {
  Writer* out;  // null where the findings go elsewhere than the text
  const char* rptfile;
  const char* name = nullptr;     // the design, as typed
  const char* vekfile = nullptr;  // the intermediate file beside it
  const char* pldfile = nullptr;  // with --fix, the file that it writes
  const FixFile* fix = nullptr;   // and where it stands
  Output* output = nullptr;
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
  if (t->out != nullptr) put_text_finding(t->output, line, f, fixed);
}

void put_record(void* context, const FindingRecord& r) {
  Tally* t = static_cast<Tally*>(context);
  count(t, *r.finding);
  put_finding_record(t->output, r);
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
void put_ways_on(Writer* err, const Tally& t) {
  put(err, "vekcheck: to keep them, see 'vekcheck --diff ");
  put(err, t.name);
  put(err, "', then edit '");
  put(err, t.pldfile);
  put(err,
      "' or merge the diff into it with patch; to start again from "
      "vek's file, run 'vek ");
  put(err, t.name);
  put(err, "', then 'vekcheck --fix ");
  put(err, t.name);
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

// Why the design file could not be readied for --fix.
void put_begin_failure(Writer* err, const Replacement& r, const Failure& f) {
  if (r.no_temp) {
    put(err, "vekcheck: can't create a temporary file in '");
    put_folder(err, r.name);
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
  put(told, t.pldfile);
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
int tell_fix(Writer* out, Writer* err, const Tally& t, FixOutcome outcome,
             Refusal refusal, const Failure& fail) {
  switch (outcome) {
    case FixOutcome::written:
    case FixOutcome::unchanged:
    case FixOutcome::no_file:  // the RAM text: vek writes no design file
      // A document tells it in its own place, unless standard output fails.
      if (t.out != nullptr || !flush(out))
        put_fix_line(fix_line_writer(out, err), t, outcome);
      if (outcome == FixOutcome::no_file) return kCheckWarned;
      return t.warnings > t.fixed ? kCheckWarned : kCheckClean;
    case FixOutcome::own_lines:
      put(err, "vekcheck: '");
      put(err, t.pldfile);
      put(err,
          "' holds changes of its own (it is neither what vek writes for '");
      put(err, t.rptfile);
      put(err, "' or '");
      put(err, t.vekfile);
      put(err,
          "' nor the fixed file): left as it is, and nothing in it is "
          "fixed\n");
      put_ways_on(err, t);
      return kCheckFailed;
    case FixOutcome::refused:
      put_refusal(err, t.pldfile, refusal);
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

// Ends the diff and tells on standard error what it is against, where that
// is not the file on disk; returns the status.
int tell_diff(Writer* err, const Tally& t, DiskDiff* d, int status) {
  OnDisk what;
  Failure fail;
  if (!end_disk_diff(d, &what, &fail)) {
    if (d->failed) {
      put(err, "vekcheck: can't read '");
      put(err, fail.file);
      print(err, "': %s\n", strerror(fail.err));
    } else {
      put(err, "vekcheck: can't hold the diff of '");
      put(err, t.pldfile);
      print(err, "': %s\n", strerror(d->diff.err));
    }
    return kCheckFailed;
  }
  if (what != OnDisk::own && what != OnDisk::missing) return status;
  put(err, "vekcheck: '");
  put(err, t.pldfile);
  put(err,
      what == OnDisk::own ? "' holds changes of its own" : "' is not there");
  put(err, ": the diff is the fix of the file that vek writes for '");
  put(err, t.rptfile);
  put(err, what == OnDisk::own ? "', for patch to merge around them\n"
                               : "' (run 'vek ");
  if (what == OnDisk::own) return status;
  put(err, t.name);
  put(err, "' to make it)\n");
  return status;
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

// Checks the design that arg names, writing its findings and its count
// line (with --diff, the diff alone); with --fix, writes the fixed design
// file and tells what it did. Returns its status.
int check(const char* arg, Mode mode, Output* o, Writer* err) {
  Writer* out = o->out;
  const bool text = o->format == Format::text;
  // A document or log takes the place of the patch.
  if (!text && mode == Mode::diff) mode = Mode::check;
  const size_t room = strlen(arg) + sizeof kReportExt;
  char* rptfile = static_cast<char*>(malloc(4 * room));
  if (rptfile == nullptr) {
    print(err, "vekcheck: out of memory\n");
    return kCheckFailed;
  }
  char* name = rptfile + room;
  char* pldfile = name + room;
  char* vekfile = pldfile + room;
  design_of(arg, name, rptfile);
  form_name(pldfile, name, kDesignExt);
  form_name(vekfile, name, kIntermediateExt);
  const ChipLine chip(name);  // vek's, for its translation of NAME.vek
  Tally tally{mode == Mode::diff || !text ? nullptr : out, rptfile, name,
              vekfile};
  tally.pldfile = mode == Mode::diff ? pldfile : nullptr;
  tally.output = o;
  begin_design(o, name, rptfile, pldfile);
  Failure fail;
  FixFile fix;
  DiskDiff diff(out, pldfile);
  RecordSink records{nullptr, nullptr};
  RecordSink before{nullptr, nullptr};
  Failure begin_fail;
  bool refused = false;
  if (mode == Mode::fix) {
    if (begin_fix_file(&fix, pldfile, rptfile, vekfile, &chip, &begin_fail)) {
      // The file is replaced, or left, before the first finding is told.
      before = fix_file_sink(&fix);
      tally.pldfile = pldfile;
      tally.fix = &fix;
    } else {
      refused = true;
    }
  } else if (mode == Mode::diff) {
    // What NAME.pld is decides the diff, so it is found in the first walk.
    refused = !begin_disk_diff(&diff, pldfile, vekfile, &chip, &begin_fail);
    before = disk_diff_before(&diff);
    records = disk_diff_records(&diff);
  }
  int status = kCheckClean;
  FindingSink findings{put_finding, &tally};
  Recorder recorder;
  if (!text) record_findings(&recorder, &tally, &findings, &records);
  bool walked = check_report(rptfile, name, findings, records, before, &fail);
  if (!text && !end_recorder(&recorder) && walked)
    walked = set_failure(&fail, Op::read, rptfile, ENOMEM);
  if (!walked) {
    put_check_failure(err, fail, rptfile);
    status = kCheckFailed;
  } else {
    if (text && mode != Mode::diff) end_output_design(o, tally, true, nullptr);
    if (tally.warnings > 0) status = kCheckWarned;
  }
  const char* fix_told = nullptr;
  if (refused) {
    if (fix.refusal != Refusal::none)
      put_refusal(err, pldfile, fix.refusal);
    else
      put_begin_failure(err, fix.replacement, begin_fail);
    fix_told = fix.refusal != Refusal::none ? "refused" : "failed";
    status = kCheckFailed;
  } else if (mode == Mode::fix) {
    Failure wrote;
    const FixOutcome outcome = end_fix_file(&fix, &wrote);
    fix_told = outcome_name(outcome);
    if (walked) status = tell_fix(out, err, tally, outcome, fix.refusal, wrote);
  } else if (mode == Mode::diff && walked) {
    status = tell_diff(err, tally, &diff, status);
  }
  if (!text) end_output_design(o, tally, walked, fix_told);
  tell_temp_notices(err);
  free(rptfile);  // name, pldfile and vekfile with it
  return status;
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
  int names = 0;
  bool options = true;
  Mode mode = Mode::check;
  Format format = Format::text;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const Mode asked = strcmp(a, "--fix") == 0    ? Mode::fix
                       : strcmp(a, "--diff") == 0 ? Mode::diff
                                                  : Mode::check;
    if (is_name(a, &options)) {
      names++;
    } else if (asked != Mode::check) {
      if (mode != Mode::check && mode != asked)
        return usage(&out, &err, "--fix and --diff go one at a time", "");
      mode = asked;
    } else if (strcmp(a, "--help") == 0) {
      put(&out, kHelp, sizeof kHelp - 1);
      return finish(&out, &err, kCheckClean);
    } else if (strcmp(a, "--version") == 0) {
      put(&out, kVersion, sizeof kVersion - 1);
      return finish(&out, &err, kCheckClean);
    } else if (strncmp(a, "--format=", 9) == 0) {
      if (!read_format(a + 9, &format))
        return usage(&out, &err, "unknown format (text, json or sarif): ", a);
    } else if (strcmp(a, "--") != 0) {
      return usage(&out, &err, "unknown option: ", a);
    }
  }
  if (names == 0) return usage(&out, &err, "no design name", "");
#ifdef _WIN32
  // The diff carries the design file's bytes, CR LF and all, as they are.
  if (mode == Mode::diff) _setmode(1, _O_BINARY);
#endif
  Output output;
  output.format = format;
  output.out = &out;
  output.version = VEK_VERSION;
  begin_output(&output);
  int status = kCheckClean;
  options = true;
  for (int i = 1; i < argc; i++) {
    if (!is_name(argv[i], &options)) continue;
    const int s = check_argument(argv[i], mode, &output, &err);
    if (s > status) status = s;
  }
  end_output(&output, status < kCheckFailed);
  return finish(&out, &err, status);
}
