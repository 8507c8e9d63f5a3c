// The shared set-up of a run.
#include "linefile/run.h"

#include <signal.h>
#include <string.h>

void form_name(char* buf, const char* design_name, const char* ext) {
  size_t n = strlen(design_name);
  memcpy(buf, design_name, n);
  // The + 1 takes ext's NUL along, ending the name: "count4" and ".rpt" fill 6 + 5 bytes.
  memcpy(buf + n, ext, strlen(ext) + 1);
}

void prepare_run() {
#ifdef SIGXFSZ
  signal(SIGXFSZ, SIG_IGN);
#endif
}
