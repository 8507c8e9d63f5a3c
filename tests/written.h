// Test helper: what code writes through a Writer (linefile/linefile.h),
// caught as a string, for the tests of what vek and vekcheck write.
#ifndef VEK_TESTS_WRITTEN_H_
#define VEK_TESTS_WRITTEN_H_

#include <stdio.h>

#include <string>

#include "gtest/gtest.h"
#include "linefile/linefile.h"

// What f(&w) writes into a Writer w on a temporary file of its own (each
// line feed as CR LF when crlf is set), as a string; the test fails where
// the file cannot be made or the last of the bytes cannot be written out.
template <typename F>
std::string written_by(F f, bool crlf = false) {
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return "";
  Writer w(fileno(file), crlf);
  f(&w);
  EXPECT_TRUE(flush(&w));
  std::string out;
  char buf[4096];
  rewind(file);
  for (size_t n; (n = fread(buf, 1, sizeof buf, file)) > 0;) out.append(buf, n);
  fclose(file);
  return out;
}

#endif  // VEK_TESTS_WRITTEN_H_
