// The run of vekcheck and its console.
#include "check/vekcheck.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "check/report_check.h"
#include "linefile/run.h"

#ifndef VEK_VERSION
#define VEK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] = "usage: vekcheck NAME...\n";

// Where the kinds are told: the manual page, or on Windows, which has no
// manual pages, the guide in the programs' folder.
#ifdef _WIN32
#define KINDS_LINE "VEK.TXT, section 8, tells what each KIND means.\n"
#else
#define KINDS_LINE "'man vekcheck' tells what each KIND means.\n"
#endif

constexpr char kHelp[] =
    "usage: vekcheck NAME...\n"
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
    "and is a file names that report. Writes and changes no file.\n" KINDS_LINE
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 no warning, 1 at least one warning, 2 a report could\n"
    "not be checked; with several names, the highest of them.\n";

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

// What the run has found so far, and where it goes.
struct Tally {
  Writer* out;
  const char* rptfile;
  long warnings = 0;
  long notes = 0;
};

void put_finding(void* context, long long line, const Finding& f) {
  Tally* t = static_cast<Tally*>(context);
  const bool warning = f.severity == Severity::warning;
  (warning ? t->warnings : t->notes)++;
  put(t->out, t->rptfile);
  print(t->out, ":%lld:%lld: %s: ", line, f.column,
        warning ? "warning" : "note");
  put(t->out, f.text, f.len);
  print(t->out, " [%s]\n", f.kind);
}

// Ends the run with status, or with a failure when standard output failed.
int finish(Writer* out, Writer* err, int status) {
  if (!flush(out) && status != kCheckFailed) {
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

// Checks the design that arg names, writing its findings and its count line;
// returns its status.
int check(const char* arg, Writer* out, Writer* err) {
  const size_t room = strlen(arg) + sizeof kReportExt;
  char* rptfile = static_cast<char*>(malloc(2 * room));
  if (rptfile == nullptr) {
    print(err, "vekcheck: out of memory\n");
    return kCheckFailed;
  }
  char* name = rptfile + room;
  design_of(arg, name, rptfile);
  Tally tally{out, rptfile};
  Failure fail;
  int status = kCheckClean;
  const bool ok =
      check_report(rptfile, name, FindingSink{put_finding, &tally}, &fail);
  if (!ok && fail.err == ENOMEM) {
    print(err, "vekcheck: out of memory\n");
    status = kCheckFailed;
  } else if (!ok) {
    const bool open = fail.op == Op::open_input;
    put(err, open                   ? "vekcheck: can't open '"
             : fail.op == Op::write ? "vekcheck: can't copy '"
                                    : "vekcheck: can't read '");
    put(err, rptfile);
    print(err,
          fail.op == Op::write ? "' into a temporary file: %s\n" : "': %s\n",
          strerror(fail.err));
    status = kCheckFailed;
  } else {
    put(out, rptfile);
    print(out, ": %ld warning%s, %ld note%s\n", tally.warnings,
          tally.warnings == 1 ? "" : "s", tally.notes,
          tally.notes == 1 ? "" : "s");
    if (tally.warnings > 0) status = kCheckWarned;
  }
  free(rptfile);
  return status;
}

}  // namespace

int run_vekcheck(int argc, const char* const* argv) {
  prepare_run();
  Writer out(1), err(2);
  int names = 0;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (is_name(a, &options)) {
      names++;
    } else if (strcmp(a, "--help") == 0) {
      put(&out, kHelp, sizeof kHelp - 1);
      return finish(&out, &err, kCheckClean);
    } else if (strcmp(a, "--version") == 0) {
      put(&out, kVersion, sizeof kVersion - 1);
      return finish(&out, &err, kCheckClean);
    } else if (strcmp(a, "--") != 0) {
      return usage(&out, &err, "unknown option: ", a);
    }
  }
  if (names == 0) return usage(&out, &err, "no design name", "");
  int status = kCheckClean;
  options = true;
  for (int i = 1; i < argc; i++) {
    if (!is_name(argv[i], &options)) continue;
    const int s = check(argv[i], &out, &err);
    if (s > status) status = s;
  }
  return finish(&out, &err, status);
}
