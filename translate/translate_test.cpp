#include "translate/translate.h"

#include <errno.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

struct Case {
  const char* what;
  std::string vek;
  std::string pld;
};

TEST(Translate, EveryLineAndOneEmptyLineAtTheEnd) {
  const std::string x79(79, 'x');
  const Case cases[] = {
      {"empty file", "", "\r\n"},
      {"two lines", "A\r\nB\r\n", "A\r\nB\r\n\r\n"},
      {"last line without line end", "A\r\nB", "A\r\nB\r\n\r\n"},
      {"79 characters and the empty read of its line feed", x79 + "\r\n",
       x79 + "\r\n\r\n\r\n"},
      {"power pin as last line", "PIN 1 VCC\r\n", "         \r\n\r\n"},
      {"chip and option lines", "CHIP x FX\r\nOPTIONS\r\n",
       "CHIP DESIGN GENERIC\r\n       \r\n       \r\n\r\n"},
  };
  TempDir dir;
  const std::string vek = dir.path("d.vek"), pld = dir.path("d.pld");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(vek, c.vek);
    Failure fail;
    ASSERT_TRUE(translate_design(vek.c_str(), pld.c_str(), nullptr,
                                 ChipLine("design"), &fail));
    EXPECT_EQ(show_bytes(c.pld), show_bytes(read_file(pld)));
  }
}

TEST(Translate, FailuresNameTheFileAndStop) {
  TempDir dir;
  const std::string vek = dir.path("d.vek"), pld = dir.path("d.pld");
  const ChipLine chip("d");
  Failure fail;
  EXPECT_FALSE(
      translate_design(vek.c_str(), pld.c_str(), nullptr, chip, &fail));
  EXPECT_EQ(Op::open_input, fail.op);
  EXPECT_EQ(vek, fail.file);
  EXPECT_FALSE(file_exists(pld));

  write_file(vek, "A\r\n");
  EXPECT_FALSE(
      translate_design(vek.c_str(), dir.path().c_str(), nullptr, chip, &fail));
  EXPECT_EQ(Op::open_output, fail.op);
  EXPECT_EQ(EISDIR, fail.err);

  EXPECT_FALSE(
      translate_design(vek.c_str(), "/dev/full", nullptr, chip, &fail));
  EXPECT_EQ(Op::write, fail.op);
  EXPECT_STREQ("/dev/full", fail.file);
  EXPECT_EQ(ENOSPC, fail.err);
}

}  // namespace
