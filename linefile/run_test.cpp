/*
 * Checks form_name on a buffer prefilled with 'x', so that a missing terminating NUL would show.
 */
#include "linefile/run.h"

#include <string.h>

#include "gtest/gtest.h"

namespace {

TEST(Run, FormNameEndsTheNameItWrites) {
  char buf[16];
  memset(buf, 'x', sizeof buf);
  form_name(buf, "count4", kReportExt);
  EXPECT_STREQ(buf, "count4.rpt");
  form_name(buf, "", kDesignExt);
  EXPECT_STREQ(buf, ".pld");
}

}  // namespace
