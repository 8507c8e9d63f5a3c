// The run sequence of vek and its console messages.
#include "driver/driver.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "extract/extract.h"
#include "linefile/run.h"
#include "translate/rules.h"
#include "translate/translate.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The texts here use plain line feeds; a console writer made with true sends each as CR LF.
constexpr char kBanner[] =
    "\n"
    "INTEL iFX700 to Dornel EPLD file conversion utility"
    "\n"
    "Copyright (c) 2026 the vek developers"
    "\n"
    "KMT   Rev. 0.1"
    "\n";

constexpr char kUsage[] =
    "\nThis program converts an INTEL iFX700 design"
    "\nfile into a Dornel EPLD design file"
    "\nYou must first compile the design using PLDshell"
    "\nto generate a report (design_name.rpt) file.\n"
    "\nFormat: vek design_name (NO extension)\n";

constexpr char kRamNotice[] =
    "\nThis design may use on-chip RAM or ROM"
    "\nthis requires a Dornel TF6800 FPGA\n"
    "\nPLease contact your local Dornel representative"
    "\n";

constexpr char kDoneNotice[] =
    "\nDONE! Ready to compile your design.pld file"
    "\nusing the Dornel QM-742 KORDA translator software.\n"
    "\nNOTE: If there are range strings such as 'A[2:0]' in"
    "\nthe declaration section, these will have to be manually"
    "\nexpanded. i.e. edit the pld file to change 'A[2:0]' to 'A2 A1 A0'.\n"
    "\nRead 'VEK.TXT' or see the Dornel KORDA Reference Guide for more "
    "information.\n"
    "\nThank You for considering Dornel EPLDs."
    "\n";

constexpr char kCantRead[] = "\nCan't read input file '";
constexpr char kCantWrite[] = "\nCan't write output file '";
constexpr char kIsInput[] = "': it is the input file '";
constexpr char kMayBeInput[] = "': can't tell whether it is the input file '";
constexpr char kStdout[] = "standard output";
constexpr char kNoMemory[] = "\nvek: out of memory\n";
constexpr char kNoStandardFd[] =
    "\nvek: a standard input, output or error is closed, and '";

// The open-failure report: one row for each of the four opens, in order,
// told apart by the operation and the role of the file.
struct OpenRow {
  Op op;
  Role role;
  const char* first;
  const char* hint;
};

constexpr OpenRow kOpenRows[] = {
    {Op::open_input, Role::report, "\nCan't open input file ",
     "\nFormat: vek filename.rpt\n"},
    {Op::open_output, Role::intermediate, "\nCan't open output file ",
     "\nFormat: vek filename.vek\n"},
    {Op::open_input, Role::intermediate, "\nCan't open input file ",
     "\nFormat: vek filename.vek\n"},
    {Op::open_output, Role::design, "\nCan't open output file ",
     "\nFormat: vek filename.pld\n"},
};

// The row of the open that failed, or nullptr for any other failure.
const OpenRow* open_row(const Failure& fail) {
  for (const OpenRow& row : kOpenRows) {
    if (row.op == fail.op && row.role == fail.role) return &row;
  }
  // A read, a write, or an open whose role has no row ends here; put_failure then gives the reason
  // instead of a format hint.
  return nullptr;
}

// The three file names of a run, in one block of memory.
struct Names {
  explicit Names(const char* design_name) {
    // sizeof kReportExt counts the closing NUL: 'cnt' needs 3 + 5 = 8 bytes, so the block has 24.
    // The other two extensions must be no longer than the report's, or a name would run into the
    // next.
    size_t room = strlen(design_name) + sizeof kReportExt;
    block = static_cast<char*>(malloc(3 * room));
    // The names stay null here, so a caller must test block before it uses them.
    if (block == nullptr) return;
    rptfile = block;
    vekfile = block + room;
    pldfile = block + 2 * room;
    form_name(rptfile, design_name, kReportExt);
    form_name(vekfile, design_name, kIntermediateExt);
    form_name(pldfile, design_name, kDesignExt);
  }
  ~Names() { free(block); }
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  char* block = nullptr;
  char* rptfile = nullptr;
  char* vekfile = nullptr;
  char* pldfile = nullptr;
};

// Ends a run: a failed write to standard output turns success into the
// write-failure message; the exit status is returned.
int finish(Writer* out, Writer* err, int status) {
  // Flushes out whatever the status is. Only a flush that works with status 0 gives 0; any other
  // status comes back as kExitFailure.
  if (flush(out) && status == 0) return 0;
  // An earlier failure has had its own message, so a lost standard output is reported only when
  // the run had succeeded until now.
  if (out->err != 0 && status == 0)
    put_failure(err, Failure{Op::write, kStdout, out->err});
  flush(err);
  return kExitFailure;
}

// The platform's side of the console: CR LF goes out exactly as written.
// False when a closed standard descriptor could not be taken (errno tells
// why).
bool prepare_process() {
  const bool ready = prepare_run();
#ifdef _WIN32
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  return ready;
}

int convert(const char* name, Writer* out, Writer* err) {
  Names names(name);
  const ChipLine chip(name);
  // Both allocations are tested before extract_design runs, so a run without memory touches no
  // design file.
  if (names.block == nullptr || chip.text() == nullptr) {
    put_no_memory(err);
    return finish(out, err, kExitFailure);
  }
  Failure fail;
  RunInputs inputs;
  switch (extract_design(names.rptfile, names.vekfile, &inputs, &fail)) {
    case Extracted::failed:
      put_failure(err, fail);
      return finish(out, err, kExitFailure);
    // The run ends here with status 0 and without the second pass.
    case Extracted::ram:
      put(out, kRamNotice);
      return finish(out, err, 0);
    case Extracted::copied:
      break;
  }
  if (!translate_design(names.vekfile, names.pldfile, chip, &inputs, &fail)) {
    put_failure(err, fail);
    return finish(out, err, kExitFailure);
  }
  put(out, kDoneNotice);
  return finish(out, err, 0);
}

}  // namespace

void put_failure(Writer* c, const Failure& fail) {
  // Comes before open_row, because such a failure can also carry an open_output and a role with a
  // row: 't.vek' over 't.rpt' would otherwise be told as a plain failed open.
  if (fail.same_as != nullptr) {
    put(c, kCantWrite);
    put(c, fail.file);
    // An err of 0 means the two are known to be one file; otherwise err says why that could not be
    // found out.
    put(c, fail.err == 0 ? kIsInput : kMayBeInput);
    put(c, fail.same_as);
    put(c, "'");
    if (fail.err != 0) {
      put(c, ": ");
      put(c, strerror(fail.err));
    }
    put(c, "\n");
    return;
  }
  if (const OpenRow* row = open_row(fail)) {
    put(c, row->first);
    put(c, "'");
    put(c, fail.file);
    put(c, "'");
    put(c, row->hint);
    return;
  }
  // An open_input gets here only when its role has no row, such as Role::none; it is then told as
  // a failed read.
  const bool input = fail.op == Op::read || fail.op == Op::open_input;
  put(c, input ? kCantRead : kCantWrite);
  put(c, fail.file);
  put(c, "': ");
  put(c, strerror(fail.err));
  put(c, "\n");
}

void put_no_memory(Writer* c) { put(c, kNoMemory); }

int run_vek(int argc, const char* const* argv) {
  const bool ready = prepare_process();
  const int why = errno;
  Writer out(1, true), err(2, true);
  put(&out, kBanner);
  flush(&out);
  if (!ready) {
    // Every descriptor that the run holds is still one that it was given.
    put(&err, kNoStandardFd);
    put(&err, kNullDevice);
    put(&err, "' can't take its place: ");
    put(&err, strerror(why));
    put(&err, "\n");
    return finish(&out, &err, kExitFailure);
  }
  if (argc != 1) {
    put(&err, kUsage);
    return finish(&out, &err, kExitFailure);
  }
  return convert(argv[0], &out, &err);
}
