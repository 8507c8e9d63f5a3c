#include "translate/translate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"

namespace {

struct Case {
  const char* what;
  std::string vek;
  std::string pld;
};

TEST(Translate, EveryLineAndOneEmptyLineAtTheEnd) {
  const std::string x79(79, 'x');
  // The 79 x's fill one read, so their line feed comes back as an empty line of its own; with the
  // read at the end of the file, that makes two empty lines after the text.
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
  // The cases share both paths, so a shorter result after a longer one also shows that old output
  // is cut off: 13 bytes follow 85 in the power pin case.
  const std::string vek = dir.path("d.vek"), pld = dir.path("d.pld");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(vek, c.vek);
    Failure fail;
    RunInputs inputs;
    ASSERT_TRUE(translate_design(vek.c_str(), pld.c_str(), ChipLine("design"),
                                 &inputs, &fail));
    EXPECT_EQ(show_bytes(c.pld), show_bytes(read_file(pld)));
  }
}

TEST(Translate, FailuresNameTheFileAndStop) {
  TempDir dir;
  const std::string vek = dir.path("d.vek"), pld = dir.path("d.pld");
  const ChipLine chip("d");
  Failure fail;
  RunInputs inputs;
  EXPECT_FALSE(
      translate_design(vek.c_str(), pld.c_str(), chip, &inputs, &fail));
  EXPECT_EQ(Op::open_input, fail.op);
  EXPECT_EQ(vek, fail.file);
  // The input is opened first, so a missing one leaves no output file behind.
  EXPECT_FALSE(file_exists(pld));

  write_file(vek, "A\r\n");
  EXPECT_FALSE(
      translate_design(vek.c_str(), dir.path().c_str(), chip, &inputs, &fail));
  EXPECT_EQ(Op::open_output, fail.op);
  EXPECT_EQ(EISDIR, fail.err);

  // On Linux /dev/full opens normally but refuses writes with ENOSPC, which gets the pass beyond
  // both opens.
  EXPECT_FALSE(
      translate_design(vek.c_str(), "/dev/full", chip, &inputs, &fail));
  EXPECT_EQ(Op::write, fail.op);
  EXPECT_STREQ("/dev/full", fail.file);
  EXPECT_EQ(ENOSPC, fail.err);
}

// The lines that the pass writes, as a sink gets them, each followed by
// CR LF; stop is how many the sink takes before it stops the pass.
struct Taken {
  std::string text;
  int stop = -1;
};

bool take(void* context, const char* text, size_t len) {
  Taken* t = static_cast<Taken*>(context);
  if (t->stop == 0) return false;
  t->stop--;
  t->text += std::string(text, len) + "\r\n";
  return true;
}

// translate_lines hands the sink what translate_design writes, line by
// line, and stops where the sink stops it; translate_next does the same a
// read at a time, and ends after the empty line of the last read.
TEST(Translate, HandsEachLineToASinkOrOneReadAtATime) {
  TempDir dir;
  const std::string vek = dir.path("d.vek");
  write_file(vek, "CHIP x FX\r\nPIN 3 Q REGISTERED\r\nA = B\r\n");
  const std::string whole =
      "CHIP D GENERIC\r\n" + std::string(18, ' ') + "\r\nA = B\r\n\r\n";
  {
    Failure fail;
    RunInputs inputs;
    ASSERT_TRUE(translate_design(vek.c_str(), dir.path("d.pld").c_str(),
                                 ChipLine("d"), &inputs, &fail));
    ASSERT_EQ(show_bytes(read_file(dir.path("d.pld"))), show_bytes(whole));
  }
  for (int stop : {-1, 0, 2}) {
    SCOPED_TRACE(stop);
    LineFile in;
    open_input(&in, vek.c_str());
    Taken t;
    t.stop = stop;
    EXPECT_EQ(translate_lines(&in, ChipLine("d"), LineSink{take, &t}),
              stop < 0);
    EXPECT_EQ(
        show_bytes(t.text),
        show_bytes(stop < 0 ? whole : whole.substr(0, stop == 0 ? 0 : 36)));
    EXPECT_EQ(in.err, 0);
    close_file(&in);
  }
  LineFile in;
  open_input(&in, vek.c_str());
  const ChipLine chip("d");  // the chip line's text is the chip's
  Rewritten r;
  std::string text;
  int reads = 0;
  while (translate_next(&in, chip, &r)) {
    reads++;
    for (int i = 0; i < r.count; i++)
      text += std::string(r.text[i], r.len[i]) + "\r\n";
  }
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(show_bytes(text), show_bytes(whole));
  close_file(&in);

  // A read that fails gives no line, one at a time or to a sink.
  for (bool one : {true, false}) {
    LineFile bad;
    open_fd(&bad, open(dir.path("w").c_str(), O_WRONLY | O_CREAT, 0644), false);
    Taken t;
    r.count = 1;
    EXPECT_FALSE(one ? translate_next(&bad, chip, &r)
                     : translate_lines(&bad, chip, LineSink{take, &t}));
    EXPECT_EQ(bad.err, EBADF);
    EXPECT_EQ(one ? r.count : static_cast<int>(t.text.size()), 0);
    close_file(&bad);
  }
}

TEST(Translate, MakesNoAllocationPerLine) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  // A line for each kind of rule, and one that is read in two parts.
  const std::string body =
      "CHIP  t  iFX780\r\nOPTIONS: TURBO = ON\r\n"
      "PIN  14          Q0 REGISTERED\r\nPIN  18          RDY LATCHED\r\n"
      "PIN  3           B PINFBK\r\nNODE 2          N REG\r\n"
      "PIN  1           VCC\r\nPIN  2           IN\r\n"
      "Q0.D = !Q0 * EN\r\nQ0.ACLK = CLK\r\nT0.T := Q0 * Q1\r\n"
      "Q0.RSTF = GND\r\nQ1.J = A\r\nX = A[2:0]\r\n" +
      std::string(100, 'x') + "\r\n";
  // The count sees a malloc, so equal counts mean none per line.
  const long before = allocations();
  // The volatile pointer keeps the compiler from removing the unused malloc and free pair, which
  // would leave the count at 0.
  void* volatile block = malloc(1);
  free(block);
  ASSERT_EQ(allocations() - before, 1);

  // The body has 15 lines, so the inputs have 150 and 30,000; one allocation per line would set
  // the counts 29,850 apart, while fixed setup costs cancel out.
  std::string small, large;
  for (int i = 0; i < 10; i++) small += body;
  for (int i = 0; i < 2000; i++) large += body;
  TempDir dir;
  const std::string pld = dir.path("d.pld");
  long allocs[2];
  const std::string* veks[2] = {&small, &large};
  for (int i = 0; i < 2; i++) {
    const std::string vek = dir.path("d.vek");
    write_file(vek, *veks[i]);
    Failure fail;
    RunInputs inputs;
    const ChipLine chip("d");
    // Counting starts after the paths, the input file and the chip line are made, so their
    // allocations stay out.
    const long at_start = allocations();
    ASSERT_TRUE(
        translate_design(vek.c_str(), pld.c_str(), chip, &inputs, &fail));
    allocs[i] = allocations() - at_start;
  }
  // Output larger than the input rules out equal counts that come from a pass stopping early.
  EXPECT_GT(read_file(pld).size(), large.size());
  EXPECT_EQ(allocs[0], allocs[1]);
#endif
}

}  // namespace
