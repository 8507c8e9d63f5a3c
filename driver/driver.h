// The command: the banner, the argument check, the three file names, the two
// passes in order, and every console message with its exit status. This is
// the only module that knows the console and the process's exit status.
#ifndef VEK_DRIVER_DRIVER_H_
#define VEK_DRIVER_DRIVER_H_

#include "linefile/linefile.h"

// Exit status after the usage text or any failure.
constexpr int kExitFailure = 255;

// Puts the message that reports fail on the console c (a writer with CR LF
// line ends): for a failed open, the open-failure report of the row that the
// operation and the file's role pick; for an output that is an input, or
// may be one, both names (and the reason why it cannot be told); else the
// read or write failure with the reason. A failure of c itself stays in c.
void put_failure(Writer* c, const Failure& fail);

// Puts the message for a run that got no memory for its file names or its
// chip line; it cannot fail.
void put_no_memory(Writer* c);

// Runs the whole conversion for the argc arguments in argv, those after the
// command name (one, the design name, is right), writing to standard output
// and standard error; returns the exit status.
// Never returns early without a message on the console.
int run_vek(int argc, const char* const* argv);

#endif  // VEK_DRIVER_DRIVER_H_
