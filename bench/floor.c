/* The floor of vek's I/O contract: the same system calls that a conversion
 * must make, and nothing else. It writes the banner, reads NAME.rpt in
 * blocks of 512 bytes and writes each line from the eighth on to NAME.vek
 * with a write of its own, reads NAME.vek back in blocks of 512 bytes,
 * writes the expected design file EXPECTED back to NAME.pld one line per
 * write, and writes the completion notice. No rule is applied: no build of
 * vek can be faster than this program on the same report.
 *
 *   floor NAME EXPECTED
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tests/texts.h"

enum { kBlock = 512, kLine = 4096 };

static void die(const char* what) {
  perror(what);
  exit(1);
}

static void put(int fd, const char* p, size_t n) {
  if (write(fd, p, n) != (ssize_t)n) die("write");
}

static int open_in(const char* name) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) die(name);
  return fd;
}

static int open_out(const char* name) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) die(name);
  return fd;
}

/* Copies the lines of rpt from the eighth on to vek, one write a line. */
static void copy_section(int rpt, int vek) {
  char block[kBlock], line[kLine];
  size_t len = 0;
  long lines = 0;
  ssize_t n;
  while ((n = read(rpt, block, kBlock)) > 0) {
    for (ssize_t i = 0; i < n; i++) {
      if (len < kLine) line[len++] = block[i];
      if (block[i] != '\n') continue;
      if (++lines > 7) put(vek, line, len);
      len = 0;
    }
  }
  if (n < 0) die("read");
}

/* Reads a whole file into memory. */
static char* slurp(const char* name, size_t* size) {
  int fd = open_in(name);
  size_t cap = 1 << 16, len = 0;
  char* buf = malloc(cap);
  ssize_t n;
  while (buf != NULL && (n = read(fd, buf + len, cap - len)) > 0) {
    len += (size_t)n;
    if (len == cap) buf = realloc(buf, cap *= 2);
  }
  if (buf == NULL) die("memory");
  close(fd);
  *size = len;
  return buf;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor NAME EXPECTED\n");
    return 2;
  }
  size_t n = strlen(argv[1]);
  char* rptfile = malloc(n + 5);
  char* vekfile = malloc(n + 5);
  char* pldfile = malloc(n + 5);
  if (!rptfile || !vekfile || !pldfile) die("memory");
  memcpy(rptfile, argv[1], n);
  memcpy(rptfile + n, ".rpt", 5);
  memcpy(vekfile, argv[1], n);
  memcpy(vekfile + n, ".vek", 5);
  memcpy(pldfile, argv[1], n);
  memcpy(pldfile + n, ".pld", 5);
  put(1, kExpectedBanner, sizeof kExpectedBanner - 1);

  int rpt = open_in(rptfile), vek = open_out(vekfile);
  copy_section(rpt, vek);
  if (close(vek) != 0 || close(rpt) != 0) die("close");

  size_t size;
  char* expected = slurp(argv[2], &size);
  vek = open_in(vekfile);
  int pld = open_out(pldfile);
  char block[kBlock];
  ssize_t r;
  while ((r = read(vek, block, kBlock)) > 0) {
  }
  for (size_t at = 0; at < size;) {
    const char* lf = memchr(expected + at, '\n', size - at);
    size_t end = lf != NULL ? (size_t)(lf - expected) + 1 : size;
    put(pld, expected + at, end - at);
    at = end;
  }
  if (close(pld) != 0 || close(vek) != 0) die("close");
  put(1, kExpectedDoneNotice, sizeof kExpectedDoneNotice - 1);
  return 0;
}
