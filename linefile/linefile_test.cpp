#include "linefile/linefile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

struct Read {
  std::string text;
  bool eof;
  bool failed;
};

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<Read> reads;  // every read up to the first that fails
};

std::string rep(char c, size_t n) { return std::string(n, c); }

std::string crlfs(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += "\r\n";
  return s;
}

TEST(ReadLine, DecodesDosTextInPartsOfAtMost79) {
  const std::string x79 = rep('x', 79);
  const ReadCase cases[] = {
      {"line feed ends line",
       "ABC\n",
       {{"ABC", false, false}, {"", true, true}}},
      {"no final line end", "ABC", {{"ABC", true, false}, {"", true, true}}},
      {"empty file", "", {{"", true, true}}},
      {"empty lines",
       "\n\n",
       {{"", false, false}, {"", false, false}, {"", true, true}}},
      {"CR LF",
       "A\r\nB\r\n",
       {{"A", false, false}, {"B", false, false}, {"", true, true}}},
      {"CR inside line", "A\rB\n", {{"AB", false, false}, {"", true, true}}},
      {"lone CR only", "\r\r", {{"", true, true}}},
      {"leading blanks kept",
       "  \tX \n",
       {{"  \tX ", false, false}, {"", true, true}}},
      {"exactly 79",
       x79 + "\n",
       {{x79, false, false}, {"", false, false}, {"", true, true}}},
      {"exactly 79 with CR LF",
       x79 + "\r\n",
       {{x79, false, false}, {"", false, false}, {"", true, true}}},
      {"78 read whole",
       rep('y', 78) + "\nZ\n",
       {{rep('y', 78), false, false}, {"Z", false, false}, {"", true, true}}},
      {"100 in two parts",
       rep('a', 79) + rep('b', 21) + "\n",
       {{rep('a', 79), false, false},
        {rep('b', 21), false, false},
        {"", true, true}}},
      {"158 in two parts and an empty text",
       rep('c', 158) + "\n",
       {{rep('c', 79), false, false},
        {rep('c', 79), false, false},
        {"", false, false},
        {"", true, true}}},
      {"Ctrl-Z first",
       "\x1A"
       "ABC\n",
       {{"", true, true}}},
      {"Ctrl-Z inside line",
       "AB\x1A"
       "CD\nEF\n",
       {{"AB", true, false}, {"", true, true}}},
      {"Ctrl-Z after line end",
       "AB\n\x1A\n",
       {{"AB", false, false}, {"", true, true}}},
      {"NUL ends the text",
       std::string("A\0B\nC\n", 6),
       {{"A", false, false}, {"C", false, false}, {"", true, true}}},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.path("in"), c.bytes);
    LineFile f;
    open_input(&f, dir.path("in").c_str());
    ASSERT_FALSE(failed(f));
    char buf[kLineMax];
    for (const Read& want : c.reads) {
      memset(buf, '#', sizeof buf);
      read_line(&f, buf);
      ASSERT_NE(memchr(buf, '\0', kLineMax), nullptr);
      EXPECT_EQ(want.text, std::string(buf));
      EXPECT_EQ(want.eof, f.eof);
      EXPECT_EQ(want.failed, failed(f));
    }
    read_line(&f, buf);  // every read after the end is empty and failed
    EXPECT_STREQ("", buf);
    EXPECT_TRUE(failed(f));
    EXPECT_EQ(0, f.err);
    EXPECT_TRUE(close_file(&f));
  }
}

TEST(ReadLine, CrossesBlockBoundaries) {
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; i < 40; i++) {
    lines.push_back(std::to_string(i) + rep('k', 20 + i % 50));
    bytes += lines.back() + (i % 2 ? "\r\n" : "\n");
  }
  TempDir dir;
  write_file(dir.path("in"), bytes);
  ASSERT_GT(bytes.size(), 3u * kBlockSize);
  LineFile f;
  open_input(&f, dir.path("in").c_str());
  char buf[kLineMax];
  for (const std::string& line : lines) {
    read_line(&f, buf);
    EXPECT_EQ(line, buf);
  }
  read_line(&f, buf);
  EXPECT_TRUE(failed(f));
}

// A line of 100 characters, started at every offset around the end of the
// first block, is still read as 79 characters, then 21, with its stored
// count and line feeds, wherever the block ends inside it.
TEST(ReadLine, LongLineAcrossTheEndOfABlock) {
  const std::string line = rep('x', 100);
  TempDir dir;
  for (int start = kBlockSize - 101; start <= kBlockSize; start++) {
    SCOPED_TRACE(start);
    write_file(dir.path("in"), rep('p', start - 1) + "\n" + line + "\n");
    LineFile f;
    open_input(&f, dir.path("in").c_str());
    char buf[kLineMax];
    while (read_line(&f, buf) == kLineMax - 1) {
    }
    EXPECT_EQ(read_line(&f, buf), 79u);
    EXPECT_EQ(std::string(buf), line.substr(0, 79));
    EXPECT_EQ(read_line(&f, buf), 21u);
    EXPECT_EQ(read_line(&f, buf), 0u);
    EXPECT_TRUE(failed(f));
    close_file(&f);
  }
}

// The reads of a file as the DOS text conventions make them: carriage
// returns dropped, nothing from a Ctrl-Z on, at most 79 characters a read
// (a line feed right after 79 is a read of its own); each read's stored
// bytes, a NUL among them kept.
std::vector<std::string> reads_of(const std::string& bytes) {
  std::string data;
  for (char c : bytes) {
    if (c == kCtrlZByte) break;
    if (c != '\r') data += c;
  }
  std::vector<std::string> reads;
  for (size_t pos = 0; pos < data.size();) {
    size_t lf = data.find('\n', pos);
    size_t end = lf == std::string::npos ? data.size() : lf;
    for (size_t at = pos; at < end; at += 79)
      reads.push_back(data.substr(at, std::min<size_t>(79, end - at)));
    if (lf != std::string::npos && (end - pos) % 79 == 0) reads.push_back("");
    pos = end + 1;
  }
  return reads;
}

// Every byte that a read looks out for, alone and in pairs, at every offset
// around the end of a block and of a line's 79 characters: each read
// stores what the conventions say, and its text ends at its first NUL.
TEST(ReadLine, SpecialBytesWhereverTheyStand) {
  const std::string specials[] = {"\r\n",
                                  "\r",
                                  "\n",
                                  "\r\r\n",
                                  std::string(1, '\0'),
                                  "\x1a",
                                  "\r\x1a",
                                  std::string("\r\0\n", 3)};
  TempDir dir;
  for (const std::string& sp : specials) {
    for (int start : {kBlockSize - 3, kBlockSize - 2, kBlockSize - 1,
                      kBlockSize, kBlockSize + 1, 77, 78, 79, 80}) {
      SCOPED_TRACE(show_bytes(sp) + " at " + std::to_string(start));
      const std::string bytes = rep('p', start) + sp + "AB\r\nlast" + sp;
      write_file(dir.path("in"), bytes);
      LineFile f;
      open_input(&f, dir.path("in").c_str());
      char buf[kLineMax];
      for (const std::string& want : reads_of(bytes)) {
        size_t text_len = 99;
        ASSERT_EQ(want.size(), read_line(&f, buf, &text_len));
        EXPECT_EQ(show_bytes(want), show_bytes(std::string(buf, want.size())));
        EXPECT_EQ(strnlen(want.c_str(), want.size()), text_len);
      }
      EXPECT_EQ(0u, read_line(&f, buf));
      EXPECT_TRUE(failed(f));
      close_file(&f);
    }
  }
}

// The end of the data is no failure of the system, whatever errno held
// before: no error is kept, and no read is tried again for an old EINTR.
TEST(ReadLine, TheEndIsNoErrorWhateverErrnoHeld) {
  TempDir dir;
  write_file(dir.path("in"), "A\n\x1a\r\n");
  LineFile f;
  open_input(&f, dir.path("in").c_str());
  char buf[kLineMax];
  errno = EINTR;
  EXPECT_EQ(1u, read_line(&f, buf));
  errno = EINTR;
  EXPECT_EQ(0u, read_line(&f, buf));  // the Ctrl-Z
  ASSERT_TRUE(at_ctrl_z(f));
  char behind[16];
  EXPECT_EQ(3u, read_behind_ctrl_z(&f, behind, sizeof behind));
  errno = EINTR;
  EXPECT_EQ(0u, read_behind_ctrl_z(&f, behind, sizeof behind));
  EXPECT_EQ(0, f.err);
  EXPECT_FALSE(f.bad);
  close_file(&f);
  EXPECT_EQ(0u, read_behind_ctrl_z(&f, behind, sizeof behind));  // closed

  write_file(dir.path("in"), "B");
  open_input(&f, dir.path("in").c_str());
  EXPECT_EQ(1u, read_line(&f, buf));
  errno = EINTR;
  EXPECT_EQ(0u, read_line(&f, buf));  // the end of the file
  EXPECT_EQ(0, f.err);
  EXPECT_FALSE(f.bad);
  close_file(&f);
}

// A read takes the file a block of 512 bytes at a time, no more and no
// less, as the floor of vek's own system calls does.
TEST(ReadLine, TakesTheFileABlockAtATime) {
  const std::string bytes = rep('b', 40) + "\n" + rep('c', 1000);
  const int p = pipe_holding(bytes);
  ASSERT_GE(p, 0);
  LineFile f;
  open_fd(&f, p, false);
  char buf[kLineMax];
  EXPECT_EQ(40u, read_line(&f, buf));
  char rest[2048];
  EXPECT_EQ(static_cast<ssize_t>(bytes.size() - 512),
            read(p, rest, sizeof rest));
  close_file(&f);
}

TEST(ReadLine, ReadErrorSetsBadAndErrno) {
  TempDir dir;
  LineFile f;
  // A folder opens for reading, but reading it fails.
  open_fd(&f, open(dir.path().c_str(), O_RDONLY), false);
  char buf[kLineMax] = "old";
  read_line(&f, buf);
  EXPECT_STREQ("", buf);
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(EISDIR, f.err);
  close_file(&f);
}

TEST(EmitLine, WritesCrLfAndEveryOtherByteUnchanged) {
  struct {
    std::string text;
    std::string bytes;
  } const cases[] = {
      {"", "\r\n"},
      {"AB", "AB\r\n"},
      {"A\nB", "A\r\nB\r\n"},
      {"A\rB\x1A", "A\rB\x1A\r\n"},
      {std::string("A\0B", 3), std::string("A\0B\r\n", 5)},
      {rep('L', 1300), rep('L', 1300) + "\r\n"},
      // A text that fills the writer's buffer, less one byte or not.
      {rep('M', 4094), rep('M', 4094) + "\r\n"},
      {rep('M', 4095), rep('M', 4095) + "\r\n"},
      {rep('M', 4096), rep('M', 4096) + "\r\n"},
      // Around the room of the buffer, where the line end no longer fits.
      {rep('M', kWriterSize - 2), rep('M', kWriterSize - 2) + "\r\n"},
      {rep('N', kWriterSize - 1), rep('N', kWriterSize - 1) + "\r\n"},
      {rep('O', kWriterSize + 1), rep('O', kWriterSize + 1) + "\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(show_bytes(c.text.substr(0, 20)));
    LineFile f;
    open_output(&f, dir.path("out").c_str());
    ASSERT_FALSE(failed(f));
    EXPECT_TRUE(emit_line(&f, c.text.data(), c.text.size()));
    // Each line is handed over at once: it is on disk before the close.
    EXPECT_EQ(show_bytes(c.bytes), show_bytes(read_file(dir.path("out"))));
    EXPECT_TRUE(close_file(&f));
    EXPECT_EQ(show_bytes(c.bytes), show_bytes(read_file(dir.path("out"))));
  }
}

TEST(EmitLine, FullDiskIsReportedAndStopsOutput) {
  LineFile f;
  open_output(&f, "/dev/full");
  ASSERT_FALSE(failed(f));
  EXPECT_FALSE(emit_line(&f, "AB"));
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(ENOSPC, f.err);
  EXPECT_FALSE(emit_line(&f, "CD"));
  EXPECT_EQ(0u, f.out.len);
  EXPECT_FALSE(close_file(&f));  // the failed write fails the close too
  EXPECT_TRUE(failed(f));
}

// What a writer hands to a file for each text put in turn.
TEST(Writer, WritesWhatIsPutWithCrLfWhenAsked) {
  const size_t k = kWriterSize;
  struct {
    const char* what;
    bool crlf;
    std::vector<std::string> texts;
    std::string bytes;
  } const cases[] = {
      {"bytes as they are", false, {"a\nb", "\r\n", ""}, "a\nb\r\n"},
      {"each line feed as CR LF",
       true,
       {"a\nb\n", "\n", "c"},
       "a\r\nb\r\n\r\nc"},
      {"a carriage return stays alone", true, {"a\rb"}, "a\rb"},
      {"NUL bytes", true, {std::string("a\0b", 3)}, std::string("a\0b", 3)},
      {"a full buffer", false, {rep('x', k)}, rep('x', k)},
      {"more than two buffers",
       false,
       {rep('y', 2 * k + 3), "z"},
       rep('y', 2 * k + 3) + "z"},
      {"a line feed as the last byte of a buffer",
       true,
       {rep('x', k - 1) + "\n" + "w"},
       rep('x', k - 1) + "\r\nw"},
      {"a line feed as the first byte after a full buffer",
       true,
       {rep('x', k), "\n"},
       rep('x', k) + "\r\n"},
      {"more line feeds than fit", true, {rep('\n', k)}, crlfs(k)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path("out");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    Writer w(fd, c.crlf);
    for (const std::string& t : c.texts) put(&w, t.data(), t.size());
    EXPECT_TRUE(flush(&w));
    close(fd);
    const std::string got = read_file(path);
    EXPECT_TRUE(got == c.bytes) << show_bytes(got.substr(0, 40));
  }
}

// The writes that reach the other end of a socket of messages, one string
// a write; each writer of w goes to fd.
std::vector<std::string> writes_at(int fd) {
  std::vector<std::string> got;
  char buf[3 * kWriterSize];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
    got.emplace_back(buf, static_cast<size_t>(n));
  return got;
}

// When each kind of writer writes, seen one write at a time: a file's
// writer when its buffer fills, standard output's with the whole lines it
// holds, standard error's at each line end after standard output's lines.
TEST(Writer, WritesAsItsFlushingSays) {
  const size_t k = kWriterSize;
  const std::string a = rep('a', 2999) + "\n", b = rep('b', 2999) + "\n";
  struct {
    const char* what;
    Flushing flushing;
    std::vector<std::string> texts;
    std::vector<std::string> before_flush, after_flush;
  } const cases[] = {
      {"blocks",
       Flushing::blocks,
       {a, b},
       {a + b.substr(0, k - 3000)},
       {b.substr(k - 3000)}},
      {"lines", Flushing::lines, {a, b}, {a}, {b}},
      {"lines, one longer than the buffer",
       Flushing::lines,
       {"s\n" + rep('l', k), "\n"},
       {"s\n", rep('l', k)},
       {"\n"}},
      {"lines, the first one empty",
       Flushing::lines,
       {"\n" + rep('l', k) + "\n"},
       {"\n", rep('l', k)},
       {"\n"}},
      {"each line",
       Flushing::each_line,
       {"ab", "c\nd\ne", "f"},
       {"abc\nd\n"},
       {"ef"}},
      {"each line, longer than the buffer",
       Flushing::each_line,
       {rep('l', k + 1) + "\n"},
       {rep('l', k), "l\n"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    Writer w(sv[0], false, c.flushing);
    for (const std::string& t : c.texts) put(&w, t.data(), t.size());
    EXPECT_EQ(writes_at(sv[1]), c.before_flush);
    EXPECT_TRUE(flush(&w));
    EXPECT_EQ(writes_at(sv[1]), c.after_flush);
    close(sv[0]);
    close(sv[1]);
  }
}

// A message to standard error comes after the whole lines of standard
// output put before it, and before standard output's unfinished line, also
// where standard output has failed; CR LF counts as a line end.
TEST(Writer, StandardOutputsLinesGoOutBeforeAMessage) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
  Writer out(sv[0], true, Flushing::lines);
  Writer err(sv[0], true, Flushing::each_line, &out);
  put(&out, "o1\no2");
  put(&err, "e1");
  EXPECT_EQ(writes_at(sv[1]), std::vector<std::string>{});
  put(&err, "\n");
  EXPECT_EQ(writes_at(sv[1]), (std::vector<std::string>{"o1\r\n", "e1\r\n"}));
  put(&out, "\n");
  EXPECT_TRUE(flush(&err));
  EXPECT_TRUE(flush(&out));
  EXPECT_EQ(writes_at(sv[1]), std::vector<std::string>{"o2\r\n"});
  out.err = EPIPE;
  put(&out, "lost\n");
  put(&err, "e2\n");
  EXPECT_EQ(writes_at(sv[1]), std::vector<std::string>{"e2\r\n"});
  close(sv[0]);
  close(sv[1]);
}

// After a write fails, nothing more reaches the descriptor, even once it
// would take bytes again, and the first reason stays.
TEST(Writer, AFailedWriteSticks) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[1], F_SETFL, O_NONBLOCK);
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  char block[4096] = {};
  while (write(p[1], block, sizeof block) > 0) {
  }
  while (write(p[1], block, 1) == 1) {
  }
  Writer w(p[1]);
  put(&w, "banner\n");
  EXPECT_FALSE(flush(&w));
  EXPECT_EQ(EAGAIN, w.err);
  while (read(p[0], block, sizeof block) > 0) {
  }
  put(&w, "later");
  EXPECT_FALSE(flush(&w));
  EXPECT_EQ(EAGAIN, w.err);
  EXPECT_EQ(read(p[0], block, sizeof block), -1) << "the pipe stays empty";
  close(p[0]);
  close(p[1]);
}

// A descriptor handed to open_fd is the file's: writing goes to it and the
// close closes it.
TEST(Open, FdTakesTheDescriptor) {
  TempDir dir;
  int fd = open(dir.path("out").c_str(), O_WRONLY | O_CREAT, 0666);
  LineFile f;
  open_fd(&f, fd, true);
  EXPECT_TRUE(emit_line(&f, "A"));
  EXPECT_TRUE(close_file(&f));
  EXPECT_EQ("A\r\n", read_file(dir.path("out")));
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

// What lies at the output's name before open_pair, with "other" the input
// of an earlier pass of the run: the output is cut only when it is known to
// be none of the run's inputs.
TEST(OpenPair, NeverCutsAnInput) {
  enum class Before {
    nothing,
    bytes,
    link_to_in,
    hard_link_to_in,
    link_to_other,
    link_to_device
  };
  struct {
    const char* what;
    Before out;
    int other_err;        // the identity of the other input is not known
    const char* same_as;  // the input that the output is, or nullptr
  } const cases[] = {
      {"no output yet", Before::nothing, 0, nullptr},
      {"an output with bytes is emptied", Before::bytes, 0, nullptr},
      {"a symbolic link to the input", Before::link_to_in, 0, "in"},
      {"a hard link to the input", Before::hard_link_to_in, 0, "in"},
      {"a symbolic link to the other input", Before::link_to_other, 0, "other"},
      {"a device is written, not cut", Before::link_to_device, 0, nullptr},
      {"an other input of unknown identity", Before::bytes, EIO, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string in = dir.path("in"), other = dir.path("other"),
                      out = dir.path("out"), first = dir.path("first");
    write_file(in, "input\r\n");
    write_file(other, "other\r\n");
    const std::string before = c.out == Before::bytes ? rep('o', 2000) : "";
    switch (c.out) {
      case Before::nothing:
        break;
      case Before::bytes:
        write_file(out, before);
        break;
      case Before::link_to_in:
        ASSERT_EQ(symlink("in", out.c_str()), 0);
        break;
      case Before::hard_link_to_in:
        ASSERT_EQ(link(in.c_str(), out.c_str()), 0);
        break;
      case Before::link_to_other:
        ASSERT_EQ(symlink("other", out.c_str()), 0);
        break;
      case Before::link_to_device:
        ASSERT_EQ(symlink("/dev/null", out.c_str()), 0);
        break;
    }
    RunInputs inputs;
    Failure fail;
    FilePair earlier(other.c_str(), first.c_str());
    ASSERT_TRUE(open_pair(&earlier, &inputs, &fail));
    ASSERT_TRUE(close_pair(&earlier, true, &fail));
    inputs.err[0] = c.other_err;
    FilePair p(in.c_str(), out.c_str(), Role::intermediate, Role::design);
    const bool opened = open_pair(&p, &inputs, &fail);
    if (c.same_as != nullptr) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(Op::open_output, fail.op);
      EXPECT_EQ(Role::design, fail.role);
      EXPECT_EQ(out, fail.file);
      EXPECT_EQ(dir.path(c.same_as), fail.same_as);
      EXPECT_EQ(c.other_err, fail.err);
      EXPECT_FALSE(p.in.open || p.out.open);
      if (c.out == Before::bytes) {
        EXPECT_EQ(before, read_file(out));
      }
    } else {
      ASSERT_TRUE(opened);
      EXPECT_TRUE(emit_line(&p.out, "new"));
      EXPECT_TRUE(close_pair(&p, true, &fail));
      if (c.out != Before::link_to_device) {
        EXPECT_EQ("new\r\n", read_file(out));
      }
    }
    EXPECT_EQ("input\r\n", read_file(in));
    EXPECT_EQ("other\r\n", read_file(other));
  }
}

// A failed open says which file of the run it was; a run with more passes
// than RunInputs remembers refuses every output after the last it holds.
TEST(OpenPair, FailuresTellTheRoleAndTheRunStaysChecked) {
  TempDir dir;
  const std::string a = dir.path("a"), b = dir.path("b"), c = dir.path("c"),
                    d = dir.path("d"), none = dir.path("none"),
                    no_dir = dir.path("none/b");
  RunInputs inputs;
  Failure fail;
  FilePair missing(none.c_str(), b.c_str(), Role::report, Role::intermediate);
  EXPECT_FALSE(open_pair(&missing, &inputs, &fail));
  EXPECT_EQ(Op::open_input, fail.op);
  EXPECT_EQ(Role::report, fail.role);
  EXPECT_EQ(ENOENT, fail.err);
  write_file(a, "a\r\n");
  FilePair no_folder(a.c_str(), no_dir.c_str(), Role::report,
                     Role::intermediate);
  EXPECT_FALSE(open_pair(&no_folder, &inputs, &fail));
  EXPECT_EQ(Op::open_output, fail.op);
  EXPECT_EQ(Role::intermediate, fail.role);
  inputs = RunInputs();
  for (const std::string* in : {&a, &b}) {
    FilePair p(in->c_str(), (*in == a ? b : c).c_str());
    ASSERT_TRUE(open_pair(&p, &inputs, &fail));
    ASSERT_TRUE(close_pair(&p, true, &fail));
  }
  write_file(d, "d\r\n");
  FilePair third(c.c_str(), d.c_str());
  EXPECT_FALSE(open_pair(&third, &inputs, &fail));
  EXPECT_EQ(c, fail.same_as);
  EXPECT_EQ(ENOMEM, fail.err);
  EXPECT_EQ("d\r\n", read_file(d));
}

// close_pair tells a failed close only when the pass had none of its own.
TEST(ClosePair, KeepsTheFailureOfThePass) {
  struct {
    const char* what;
    bool pass_ok;
    const char* out;  // the output's name
    bool closed;
    bool told;  // *fail names the output afterwards, not the earlier failure
  } const cases[] = {
      {"both good", true, "out", true, false},
      {"the output failed", true, "/dev/full", false, true},
      {"the pass and the output failed", false, "/dev/full", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string in = dir.path("in");
    const std::string out = c.out[0] == '/' ? c.out : dir.path(c.out);
    write_file(in, "A\r\n");
    FilePair p(in.c_str(), out.c_str());
    Failure fail;
    RunInputs inputs;
    ASSERT_TRUE(open_pair(&p, &inputs, &fail));
    emit_line(&p.out, "x");
    set_failure(&fail, Op::read, "earlier", EIO);
    EXPECT_EQ(c.closed, close_pair(&p, c.pass_ok, &fail));
    EXPECT_EQ(c.told ? out : std::string("earlier"), fail.file);
    EXPECT_FALSE(p.in.open || p.out.open);
  }
}

TEST(Open, OutputEmptiesAnExistingFile) {
  TempDir dir;
  write_file(dir.path("out"), rep('z', 2000));
  LineFile f;
  open_output(&f, dir.path("out").c_str());
  emit_line(&f, "new");
  EXPECT_TRUE(close_file(&f));
  EXPECT_EQ("new\r\n", read_file(dir.path("out")));
}

// A new file may be read and written by all whom the umask lets, and run
// by none, as a text file should.
TEST(Open, OutputMakesAFileForReadingAndWriting) {
  TempDir dir;
  const mode_t old = umask(022);
  LineFile f;
  open_output(&f, dir.path("new").c_str());
  umask(old);
  ASSERT_TRUE(close_file(&f));
  struct stat st;
  ASSERT_EQ(0, stat(dir.path("new").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);
}

TEST(Open, FailuresLeaveTheFileNotOpenAndBad) {
  TempDir dir;
  LineFile f;
  open_input(&f, dir.path("missing").c_str());
  EXPECT_TRUE(failed(f));
  EXPECT_FALSE(f.open);
  EXPECT_EQ(ENOENT, f.err);
  EXPECT_FALSE(file_exists(dir.path("missing")));

  open_input(&f, dir.path().c_str());
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(EISDIR, f.err);

  open_output(&f, dir.path("no/such/out").c_str());
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(ENOENT, f.err);

  open_output(&f, dir.path().c_str());
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(EISDIR, f.err);
}

// A close that the system refuses adds fail and keeps the reason.
TEST(CloseFile, AFailedReleaseAddsFail) {
  TempDir dir;
  write_file(dir.path("in"), "A\n");
  LineFile f;
  open_input(&f, dir.path("in").c_str());
  ASSERT_EQ(0, close(f.fd));  // released behind the line file's back
  EXPECT_FALSE(close_file(&f));
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(EBADF, f.err);
}

TEST(CloseFile, NotOpenAddsFailAndTouchesNothing) {
  LineFile never;
  EXPECT_FALSE(close_file(&never));
  EXPECT_TRUE(failed(never));

  TempDir dir;
  write_file(dir.path("in"), "A");
  LineFile f;
  open_input(&f, dir.path("in").c_str());
  char buf[kLineMax];
  read_line(&f, buf);
  read_line(&f, buf);
  EXPECT_TRUE(failed(f));
  EXPECT_TRUE(close_file(&f));  // a good close clears every condition
  EXPECT_FALSE(failed(f));
  EXPECT_FALSE(f.eof);
  EXPECT_FALSE(close_file(&f));  // closed twice
  EXPECT_TRUE(failed(f));
  EXPECT_EQ(f.err, 0);  // both found closed, without a system call

  // A closed file delivers nothing, and no system call is made for it.
  LineFile g;
  open_input(&g, dir.path("in").c_str());
  ASSERT_TRUE(close_file(&g));
  EXPECT_EQ(read_line(&g, buf), 0u);
  EXPECT_TRUE(failed(g));
  EXPECT_EQ(g.err, 0);
}

TEST(Buffer, ContainsWithinKnownLengths) {
  struct {
    const char* buf;
    size_t n;
    const char* text;
    size_t at;  // n when the text is not there
  } cases[] = {
      {"A SIMULATIONS", 13, "SIMULATION", 2},
      {"SIMULATION", 10, "SIMULATION", 0},   // the whole buffer
      {"SIMULATION", 9, "SIMULATION", 9},    // one byte short
      {"xSIMULATIO", 10, "SIMULATION", 10},  // cut at the end
      {"SSIMULATION", 11, "SIMULATION", 1},  // a false start first
      {"Simulation", 10, "SIMULATION", 10},  // case counts
      {"RAM_DEFAULT RAM_DEFAULTS", 24, "RAM_DEFAULTS", 12},
      {"R", 1, "RAM_DEFAULTS", 1},
      {"xyz", 3, "q", 3},  // a text of one byte
      {"xyz", 3, "z", 2},
      {"", 0, "PIN", 0},
      {"abc", 3, "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_text(c.buf, c.n, c.text, strlen(c.text)), c.at)
        << c.buf << " / " << c.n << " / " << c.text;
    EXPECT_EQ(contains(c.buf, c.n, c.text, strlen(c.text)),
              c.at < c.n || *c.text == '\0')
        << c.buf << " / " << c.n << " / " << c.text;
  }
}

TEST(Buffer, BlankPrefixKeepsTheLength) {
  struct {
    const char* text;
    size_t n;
    const char* want;
  } const cases[] = {
      {"ABCDEF", 0, "ABCDEF"}, {"ABCDEF", 3, "   DEF"},
      {"ABCDEF", 6, "      "}, {"ABCDEF", kLineMax, "      "},
      {"", kLineMax, ""},
  };
  for (const auto& c : cases) {
    char buf[kLineMax];
    strcpy(buf, c.text);
    blank_prefix(buf, strlen(buf), c.n);
    EXPECT_STREQ(c.want, buf) << c.text << " " << c.n;
  }
}

TEST(Buffer, BlankTail) {
  struct {
    const char* src;
    size_t k;
    const char* want;
  } const cases[] = {
      {"ABCDEFGHI", 3, "ABCDEF   "},
      {"ABCDEFGHI", 0, "ABCDEFGHI"},
      {"ABCDEFGHI", 9, "         "},
      {"PINFBK", 7, "      "},
      {"", 4, ""},
  };
  for (const auto& c : cases) {
    char dest[kLineMax];
    memset(dest, 'Q', sizeof dest);
    dest[strlen(c.src)] = '\0';
    blank_tail(dest, c.src, strlen(c.src), c.k);
    EXPECT_STREQ(c.want, dest) << c.src << " " << c.k;
  }
}

TEST(Buffer, SplitToken) {
  struct {
    const char* text;
    const char* delims;
    const char* token;  // nullptr: none
    const char* after;
  } const cases[] = {
      {"::AB:CD", ":", "AB", "::AB"},
      {"::", ":", nullptr, "::"},
      {"AB", ":", "AB", "AB"},
      {"Q.D = A", ".", "Q", "Q"},
      {" Q.T :=", ":", " Q.T ", " Q.T "},
      {"", ".", nullptr, ""},
  };
  for (const auto& c : cases) {
    char buf[kLineMax];
    strcpy(buf, c.text);
    const char* tok = split_token(buf, c.delims);
    if (c.token == nullptr) {
      EXPECT_EQ(nullptr, tok) << c.text;
    } else {
      ASSERT_NE(nullptr, tok) << c.text;
      EXPECT_STREQ(c.token, tok);
      EXPECT_GE(tok, buf);
      EXPECT_LT(tok, buf + kLineMax);
    }
    EXPECT_STREQ(c.after, buf) << c.text;
  }
}

TEST(Buffer, UpperCase) {
  char buf[kLineMax] = "ab-1z/\x80\xe9q";
  upper_case(buf);
  EXPECT_STREQ("AB-1Z/\x80\xe9Q", buf);
}

}  // namespace
