// The run sequence of vek and its console messages.
#include "driver/driver.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "extract/extract.h"
#include "translate/rules.h"
#include "translate/translate.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char ext1[] = ".rpt";
constexpr char ext2[] = ".vek";
constexpr char ext3[] = ".pld";

constexpr char kBanner[] =
    "\n"
    "INTEL iFX700 to Dornel EPLD file conversion utility"
    "\n"
    "Copyright (c) Dornel. All rights reserved."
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
constexpr char kStdout[] = "standard output";

// The open-failure report: one row for each of the four opens, in order.
struct OpenRow {
  Op op;
  const char* ext;
  const char* first;
  const char* hint;
};

constexpr OpenRow kOpenRows[] = {
    {Op::open_input, ext1, "\nCan't open input file ",
     "\nFormat: vek filename.rpt\n"},
    {Op::open_output, ext2, "\nCan't open output file ",
     "\nFormat: vek filename.vek\n"},
    {Op::open_input, ext2, "\nCan't open input file ",
     "\nFormat: vek filename.vek\n"},
    {Op::open_output, ext3, "\nCan't open output file ",
     "\nFormat: vek filename.pld\n"},
};

bool ends_with(const char* s, const char* tail) {
  size_t n = strlen(s), k = strlen(tail);
  return n >= k && memcmp(s + n - k, tail, k) == 0;
}

// The console: every line feed goes out as CR LF. A failed write to
// standard output is remembered so that the run cannot end in success.
int stdout_err = 0;

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (fd == 1 && stdout_err == 0) stdout_err = w < 0 ? errno : EIO;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void say(int fd, const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  write_all(fd, crlf.data(), crlf.size());
}

// Writes the open-failure report or the read or write failure message;
// returns the exit status that the run ends with.
int report_failure(const Failure& fail) {
  say(2, failure_text(fail));
  return kExitFailure;
}

// Ends a run that succeeded, unless its messages could not be written.
int finish() {
  if (stdout_err == 0) return 0;
  Failure fail{Op::write, kStdout, stdout_err};
  return report_failure(fail);
}

void set_binary_console() {
#ifdef _WIN32
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
}

}  // namespace

std::string form_name(const char* design_name, const char* ext) {
  return std::string(design_name) + ext;
}

std::string failure_text(const Failure& fail) {
  if (fail.op == Op::open_input || fail.op == Op::open_output) {
    for (const OpenRow& row : kOpenRows) {
      if (row.op == fail.op && ends_with(fail.file, row.ext))
        return std::string(row.first) + "'" + fail.file + "'" + row.hint;
    }
  }
  const char* first =
      fail.op == Op::read || fail.op == Op::open_input ? kCantRead : kCantWrite;
  return std::string(first) + fail.file + "': " + strerror(fail.err) + "\n";
}

int run_vek(int argc, const char* const* argv) {
  set_binary_console();
  say(1, kBanner);
  if (argc != 2) {
    say(2, kUsage);
    return kExitFailure;
  }
  const char* name = argv[1];
  std::string rptfile = form_name(name, ext1);
  std::string vekfile = form_name(name, ext2);
  std::string pldfile = form_name(name, ext3);
  Failure fail;
  switch (extract_design(rptfile.c_str(), vekfile.c_str(), &fail)) {
    case Extracted::failed:
      return report_failure(fail);
    case Extracted::ram:
      say(1, kRamNotice);
      return finish();
    case Extracted::copied:
      break;
  }
  if (!translate_design(vekfile.c_str(), pldfile.c_str(), chip_line(name),
                        &fail))
    return report_failure(fail);
  say(1, kDoneNotice);
  return finish();
}
