// The run sequence of vek and its console messages.
#include "driver/driver.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "extract/extract.h"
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
constexpr char kStdout[] = "standard output";
constexpr char kNoMemory[] = "\nvek: out of memory\n";

// The open-failure report: one row for each of the four opens, in order.
struct OpenRow {
  Op op;
  const char* first;
  const char* hint;
};

constexpr OpenRow kOpenRows[] = {
    {Op::open_report, "\nCan't open input file ",
     "\nFormat: vek filename.rpt\n"},
    {Op::create_vek, "\nCan't open output file ",
     "\nFormat: vek filename.vek\n"},
    {Op::open_vek, "\nCan't open input file ", "\nFormat: vek filename.vek\n"},
    {Op::create_design, "\nCan't open output file ",
     "\nFormat: vek filename.pld\n"},
};

// Writes n bytes to fd; returns 0, or the reason why they were not taken.
int write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// The three file names of a run, in one block of memory.
struct Names {
  explicit Names(const char* design_name) {
    size_t room = strlen(design_name) + sizeof ext1;
    block = static_cast<char*>(malloc(3 * room));
    if (block == nullptr) return;
    rptfile = block;
    vekfile = block + room;
    pldfile = block + 2 * room;
    form_name(rptfile, design_name, ext1);
    form_name(vekfile, design_name, ext2);
    form_name(pldfile, design_name, ext3);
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
int finish(Console* out, Console* err, int status) {
  if (flush(out) && status == 0) return 0;
  if (out->err != 0 && status == 0)
    put_failure(err, Failure{Op::write, kStdout, out->err});
  flush(err);
  return kExitFailure;
}

// The platform's side of the console: CR LF goes out exactly as written,
// and a file-size limit comes back from write() as EFBIG instead of
// killing the process, so that it is reported like any other failure.
void prepare_process() {
#ifdef _WIN32
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
#ifdef SIGXFSZ
  signal(SIGXFSZ, SIG_IGN);
#endif
}

int convert(const char* name, Console* out, Console* err) {
  Names names(name);
  if (names.block == nullptr) {
    put(err, kNoMemory);
    return finish(out, err, kExitFailure);
  }
  Failure fail;
  switch (extract_design(names.rptfile, names.vekfile, &fail)) {
    case Extracted::failed:
      put_failure(err, fail);
      return finish(out, err, kExitFailure);
    case Extracted::ram:
      put(out, kRamNotice);
      return finish(out, err, 0);
    case Extracted::copied:
      break;
  }
  if (!translate_design(names.vekfile, names.pldfile, name, &fail)) {
    put_failure(err, fail);
    return finish(out, err, kExitFailure);
  }
  put(out, kDoneNotice);
  return finish(out, err, 0);
}

}  // namespace

void put(Console* c, const char* text) {
  for (; *text != '\0'; text++) {
    if (c->len + 2 > sizeof c->buf) flush(c);
    if (*text == '\n') c->buf[c->len++] = '\r';
    c->buf[c->len++] = *text;
  }
}

bool flush(Console* c) {
  if (c->err == 0 && c->len > 0) c->err = write_all(c->fd, c->buf, c->len);
  c->len = 0;
  return c->err == 0;
}

void put_failure(Console* c, const Failure& fail) {
  for (const OpenRow& row : kOpenRows) {
    if (row.op != fail.op) continue;
    put(c, row.first);
    put(c, "'");
    put(c, fail.file);
    put(c, "'");
    put(c, row.hint);
    return;
  }
  put(c, fail.op == Op::read ? kCantRead : kCantWrite);
  put(c, fail.file);
  put(c, "': ");
  put(c, strerror(fail.err));
  put(c, "\n");
}

void form_name(char* buf, const char* design_name, const char* ext) {
  size_t n = strlen(design_name);
  memcpy(buf, design_name, n);
  memcpy(buf + n, ext, strlen(ext) + 1);
}

int run_vek(int argc, const char* const* argv) {
  prepare_process();
  Console out(1), err(2);
  put(&out, kBanner);
  flush(&out);
  if (argc != 1) {
    put(&err, kUsage);
    return finish(&out, &err, kExitFailure);
  }
  return convert(argv[0], &out, &err);
}
