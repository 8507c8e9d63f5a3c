// The vekcheck command: its options, the design names, one line on
// standard output for every finding and a count line for each report, and
// the exit status. This is the only module of vekcheck that knows the
// console.
#ifndef VEK_CHECK_VEKCHECK_H_
#define VEK_CHECK_VEKCHECK_H_

// Exit statuses: no warning (notes allowed), at least one warning, and a
// report that could not be checked or a command line that was not right;
// with several names, the highest of them.
constexpr int kCheckClean = 0;
constexpr int kCheckWarned = 1;
constexpr int kCheckFailed = 2;

// Runs vekcheck for argv (argv[0] the command name), writing to
// standard output and standard error; returns the exit status. Every
// status of kCheckFailed comes with a message on standard error.
int run_vekcheck(int argc, const char* const* argv);

#endif  // VEK_CHECK_VEKCHECK_H_
