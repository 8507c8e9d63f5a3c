// The command: the banner, the argument check, the three file names, the two
// passes in order, and every console message with its exit status. This is
// the only module that knows the console and the process's exit status.
#ifndef VEK_DRIVER_DRIVER_H_
#define VEK_DRIVER_DRIVER_H_

#include <string>

#include "linefile/linefile.h"

// Exit status after the usage text or any failure.
constexpr int kExitFailure = 255;

// Returns the design name followed by the extension ext.
std::string form_name(const char* design_name, const char* ext);

// The console text (with bare line feeds) that reports a failure: the
// open-failure report for a failed open, else the read or write failure
// message with the system's reason.
std::string failure_text(const Failure& fail);

// Runs the whole conversion for the arguments after the command name,
// writing to standard output and standard error; returns the exit status.
// Never returns early without a message on the console.
int run_vek(int argc, const char* const* argv);

#endif  // VEK_DRIVER_DRIVER_H_
