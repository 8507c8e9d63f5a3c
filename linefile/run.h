// What a run of either command shares: the names of a design's files and
// the set-up of the process.
//
// vek and vekcheck both take a design name and find its report beside it;
// they name the design's files alike and ready the process alike, so that
// a failure on a file is seen as a failure rather than as a signal.
#ifndef VEK_LINEFILE_RUN_H_
#define VEK_LINEFILE_RUN_H_

// The extensions of a design's three files: the compiler report, the
// intermediate file (the design section of the report) and the design file.
constexpr char kReportExt[] = ".rpt";
constexpr char kIntermediateExt[] = ".vek";
constexpr char kDesignExt[] = ".pld";

// Writes the design name followed by ext into buf, which has room for both
// and the terminating NUL; it cannot fail.
void form_name(char* buf, const char* design_name, const char* ext);

// The null device, which takes a standard descriptor that is closed.
#ifdef _WIN32
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

// Makes each of the descriptors 0, 1 and 2 that is closed one on null_device,
// open for writing in place of standard input and for reading in place of
// the two others, so that no file that the run opens later gets one of them
// and a read or a write through it still fails as it did (EBADF). Returns
// false when one of them cannot be taken: the run must then open no file.
bool take_standard_fds(const char* null_device);

// Readies the process for a run: the standard descriptors are taken
// (take_standard_fds on kNullDevice), and a file-size limit comes back from
// write() as EFBIG instead of killing the process, so that it is reported
// like any other failure. Returns false when a standard descriptor is
// closed and cannot be taken.
bool prepare_run();

#endif  // VEK_LINEFILE_RUN_H_
