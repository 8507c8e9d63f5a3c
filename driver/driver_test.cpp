#include "driver/driver.h"

#include <errno.h>

#include "gtest/gtest.h"

namespace {

TEST(Driver, FormName) {
  EXPECT_EQ("cnt.rpt", form_name("cnt", ".rpt"));
  EXPECT_EQ("cnt.rpt.rpt", form_name("cnt.rpt", ".rpt"));
  EXPECT_EQ("Dir/Mixed.pld", form_name("Dir/Mixed", ".pld"));
}

TEST(Driver, FailureTexts) {
  struct {
    Op op;
    const char* file;
    int err;
    const char* text;
  } const cases[] = {
      {Op::open_input, "cnt.rpt", ENOENT,
       "\nCan't open input file 'cnt.rpt'\nFormat: vek filename.rpt\n"},
      {Op::open_output, "cnt.vek", EACCES,
       "\nCan't open output file 'cnt.vek'\nFormat: vek filename.vek\n"},
      {Op::open_input, "cnt.vek", EACCES,
       "\nCan't open input file 'cnt.vek'\nFormat: vek filename.vek\n"},
      {Op::open_output, "cnt.pld", EISDIR,
       "\nCan't open output file 'cnt.pld'\nFormat: vek filename.pld\n"},
      {Op::read, "a/cnt.rpt", EIO,
       "\nCan't read input file 'a/cnt.rpt': Input/output error\n"},
      {Op::write, "cnt.pld", ENOSPC,
       "\nCan't write output file 'cnt.pld': No space left on device\n"},
      {Op::write, "cnt.vek", EFBIG,
       "\nCan't write output file 'cnt.vek': File too large\n"},
  };
  for (const auto& c : cases) {
    Failure fail{c.op, c.file, c.err};
    EXPECT_EQ(c.text, failure_text(fail)) << c.file;
  }
}

}  // namespace
