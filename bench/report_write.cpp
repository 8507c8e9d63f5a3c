// Writes a synthetic report of the benchmarks to a file, for the page's
// benchmark, which times the same reports in a browser.
//   report_write LINES FILE
#include <stdio.h>
#include <stdlib.h>

#include "bench/report_gen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: report_write LINES FILE\n");
    return 2;
  }
  const long long lines = atoll(argv[1]);
  if (lines < 1 || write_report(argv[2], static_cast<uint64_t>(lines)) < 0) {
    fprintf(stderr, "report_write: can't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
