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

// Readies the process for a run: a file-size limit comes back from write()
// as EFBIG instead of killing the process, so that it is reported like any
// other failure. It cannot fail.
void prepare_run();

#endif  // VEK_LINEFILE_RUN_H_
