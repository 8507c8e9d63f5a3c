// The command: the banner, the argument check, the three file names, the two
// passes in order, and every console message with its exit status. This is
// the only module that knows the console and the process's exit status.
#ifndef VEK_DRIVER_DRIVER_H_
#define VEK_DRIVER_DRIVER_H_

#include <stddef.h>

#include "linefile/linefile.h"

// Exit status after the usage text or any failure.
constexpr int kExitFailure = 255;

// One console stream: text is collected with each line feed as CR LF and
// written when flushed. After a failed write nothing more is written to it,
// and err keeps the reason.
struct Console {
  explicit Console(int fd_) : fd(fd_) {}
  int fd;
  int err = 0;
  size_t len = 0;
  char buf[512];
};

// Adds text to the console's pending output, writing what no longer fits.
void put(Console* c, const char* text);

// Writes the pending output; returns false when this or an earlier write
// to the stream failed.
bool flush(Console* c);

// Puts the message that reports fail: the open-failure report of its row
// for a failed open, else the read or write failure with the reason.
void put_failure(Console* c, const Failure& fail);

// Writes the design name followed by ext into buf, which has room for
// both and the terminating NUL.
void form_name(char* buf, const char* design_name, const char* ext);

// Runs the whole conversion for the argc arguments in argv, those after the
// command name (one, the design name, is right), writing to standard output
// and standard error; returns the exit status.
// Never returns early without a message on the console.
int run_vek(int argc, const char* const* argv);

#endif  // VEK_DRIVER_DRIVER_H_
