// Test helper: runs the built commands in a folder and captures what they
// did.
#ifndef VEK_TESTS_RUN_H_
#define VEK_TESTS_RUN_H_

#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // bytes written to standard output
  std::string err;  // bytes written to standard error
};

// Options for a run. The child starts with every signal at its default.
struct RunOptions {
  long fsize_limit = -1;            // >= 0 sets RLIMIT_FSIZE
  int stdout_fd = -1;               // >= 0: standard output goes there
  bool close_stdin = false;         // standard input closed, not /dev/null
  int stdin_fd = -1;                // >= 0: standard input comes from there
  int close_fd = -1;                // 0, 1 or 2: that descriptor is closed
  bool err_to_out = false;          // standard error goes where output goes
  std::vector<std::string> prefix;  // a wrapper command, e.g. strace
};

// The path of the built vek, from the VEK environment variable.
std::string vek_path();

// The path of the built vekcheck, from the VEKCHECK environment variable.
std::string vekcheck_path();

// Runs the program at path with args (argv[0] is name) in folder dir.
RunResult run_program_in(const std::string& path, const std::string& name,
                         const std::string& dir,
                         const std::vector<std::string>& args,
                         const RunOptions& opt = RunOptions());

// Runs vek with args (argv[0] is "vek") in folder dir.
RunResult run_vek_in(const std::string& dir,
                     const std::vector<std::string>& args,
                     const RunOptions& opt = RunOptions());

// Runs vekcheck with args in folder dir.
RunResult run_vekcheck_in(const std::string& dir,
                          const std::vector<std::string>& args,
                          const RunOptions& opt = RunOptions());

// True when the shell finds command (e.g. "patch"); false otherwise.
bool has_command(const std::string& command);

// True when strace is there and may trace here (ptrace can be forbidden in
// a sandbox); false otherwise. Asked once per test program.
bool can_trace();

// Skips the running test, with the reason, where strace cannot trace.
#define SKIP_UNLESS_STRACE_CAN_TRACE() \
  if (!can_trace()) GTEST_SKIP() << "strace cannot trace here"

// The words that run a command under strace, as a RunOptions::prefix:
// quiet, its log dropped, and the leak checker of a sanitized program off,
// as it cannot run under ptrace. Never fails.
std::vector<std::string> strace_prefix();

// strace_prefix() with the calls named ("read", "open,openat") traced and
// tampered with as action says ("error=EIO:when=2", "signal=TERM"), only
// those on path when it is not empty. Never fails.
std::vector<std::string> inject(const std::string& calls,
                                const std::string& action,
                                const std::string& path = "");

// inject() that fails the when-th call of the kind given ("1", "2+": that
// one and every one after it) with error ("EIO"), only those on path when
// it is not empty. Never fails.
std::vector<std::string> fail_call(const std::string& call,
                                   const std::string& error,
                                   const std::string& when,
                                   const std::string& path = "");

#endif  // VEK_TESTS_RUN_H_
