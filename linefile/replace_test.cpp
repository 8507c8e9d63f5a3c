#include "linefile/replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "linefile/spool.h"
#include "tests/alloc_count.h"
#include "tests/files.h"
#include "tests/written.h"

namespace {

TEST(Replace, RenamesTheNewTextOverTheOldKeepingItsMode) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  write_file(name, "old\r\n");
  ASSERT_EQ(chmod(name.c_str(), 0751), 0);
  Replacement r;
  Refusal refusal;
  Failure fail;
  ASSERT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_TRUE(r.existed);
  EXPECT_EQ(files_in(dir.path()).size(), 4u);  // ".", "..", t.pld, temp
  put(&r.out, "new\r\n", 5);
  EXPECT_EQ(read_file(name), "old\r\n");
  ASSERT_TRUE(commit_replace(&r, &refusal, &fail));
  EXPECT_EQ(read_file(name), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{".", "..", "t.pld"}));

  // A missing file is made; an abandoned one is left as it was.
  Replacement fresh;
  const std::string other = dir.path("n.pld");
  ASSERT_TRUE(begin_replace(&fresh, other.c_str(), nullptr, &refusal, &fail));
  EXPECT_FALSE(fresh.existed);
  put(&fresh.out, "x", 1);
  abandon_replace(&fresh);
  EXPECT_FALSE(file_exists(other));
  // A file made afresh has the permissions that the umask leaves.
  const mode_t mask = umask(022);
  ASSERT_TRUE(begin_replace(&fresh, other.c_str(), nullptr, &refusal, &fail));
  ASSERT_TRUE(commit_replace(&fresh, &refusal, &fail));
  umask(mask);
  ASSERT_EQ(stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(unlink(other.c_str()), 0);
  {
    Replacement dropped;  // its destructor abandons it
    ASSERT_TRUE(
        begin_replace(&dropped, name.c_str(), nullptr, &refusal, &fail));
    put(&dropped.out, "lost", 4);
  }
  EXPECT_EQ(read_file(name), "new\r\n");
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{".", "..", "t.pld"}));
}

TEST(Replace, RefusesWhatARenameWouldBreak) {
  TempDir dir;
  write_file(dir.path("t.rpt"), "report");
  write_file(dir.path("t.pld"), "pld");
  ASSERT_EQ(symlink("t.pld", dir.path("link.pld").c_str()), 0);
  ASSERT_EQ(link(dir.path("t.rpt").c_str(), dir.path("same.pld").c_str()), 0);
  ASSERT_EQ(mkdir(dir.path("dir.pld").c_str(), 0755), 0);
  write_file(dir.path("two.pld"), "two");
  ASSERT_EQ(link(dir.path("two.pld").c_str(), dir.path("two2.pld").c_str()), 0);
  const struct {
    const char* name;
    Refusal want;
  } cases[] = {{"link.pld", Refusal::not_regular},
               {"dir.pld", Refusal::not_regular},
               {"same.pld", Refusal::same_as},
               {"two.pld", Refusal::linked},
               {"t.pld", Refusal::none}};
  const std::set<std::string> before = files_in(dir.path());
  const std::string input = dir.path("t.rpt");
  for (const auto& c : cases) {
    Replacement r;
    Refusal refusal = Refusal::none;
    Failure fail;
    const std::string name = dir.path(c.name);
    EXPECT_EQ(begin_replace(&r, name.c_str(), input.c_str(), &refusal, &fail),
              c.want == Refusal::none)
        << c.name;
    EXPECT_EQ(refusal, c.want) << c.name;
    abandon_replace(&r);
  }
  EXPECT_EQ(files_in(dir.path()), before);
  // A folder that is not there: the temporary file cannot be made.
  Replacement r;
  Refusal refusal;
  Failure fail;
  const std::string nowhere = dir.path("none/t.pld");
  EXPECT_FALSE(begin_replace(&r, nowhere.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(refusal, Refusal::none);
  EXPECT_EQ(fail.op, Op::open_output);
  EXPECT_EQ(fail.err, ENOENT);
  EXPECT_EQ(std::string(fail.file), nowhere);
}

// A file held by a lock, as a live run holds its temporary file.
struct Held {
  explicit Held(const std::string& name) {
    write_file(name, "taken");
    fd = open(name.c_str(), O_RDONLY);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~Held() { close(fd); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int fd;
};

// Temporary names are tried up to a hundred: the hundredth is taken when
// the others are held by live runs, and when all are held the replacement
// fails with EEXIST and touches none of them.
TEST(Replace, GivesUpWhenEveryTemporaryNameIsTaken) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  const std::string stem = name + ".vekcheck-";
  write_file(name, "old");
  Replacement first;
  Refusal refusal;
  Failure fail;
  ASSERT_TRUE(begin_replace(&first, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(std::string(first.temp), stem + "0.tmp");
  abandon_replace(&first);
  std::vector<std::unique_ptr<Held>> held;
  for (int n = 0; n < 99; n++)
    held.emplace_back(new Held(stem + std::to_string(n) + ".tmp"));
  Replacement last;
  ASSERT_TRUE(begin_replace(&last, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(std::string(last.temp), stem + "99.tmp");
  abandon_replace(&last);
  held.emplace_back(new Held(stem + "99.tmp"));
  Replacement r;
  EXPECT_FALSE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(fail.err, EEXIST);
  EXPECT_TRUE(r.no_temp);
  EXPECT_EQ(files_in(dir.path()).size(), 103u);
  EXPECT_EQ(read_file(stem + "99.tmp"), "taken");
  TempNotice notice;
  EXPECT_FALSE(next_temp_notice(&notice));
}

// A temporary name that an earlier run left, whose lock is free, is
// removed and taken, and told; one held by a live run, a link, a folder or
// a file of two names is left as it is, and the next name is taken.
TEST(Replace, RemovesTheTemporaryFileThatAStoppedRunLeft) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  const std::string temp0 = name + ".vekcheck-0.tmp";
  write_file(name, "old");
  const struct {
    const char* what;
    std::string make;  // a shell command that puts something at temp0
    bool removed;
  } cases[] = {
      {"left behind", "printf 'old run' > '" + temp0 + "'", true},
      {"a link", "ln -s t.pld '" + temp0 + "'", false},
      {"a folder", "mkdir '" + temp0 + "'", false},
      {"a file of two names",
       "printf x > '" + temp0 + "' && ln '" + temp0 + "' '" + dir.path("o") +
           "'",
       false},
      {"held", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Held> held;
    if (c.make.empty())
      held.reset(new Held(temp0));
    else
      ASSERT_EQ(system(c.make.c_str()), 0);
    Replacement r;
    Refusal refusal;
    Failure fail;
    ASSERT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
    EXPECT_EQ(std::string(r.temp),
              name + ".vekcheck-" + (c.removed ? "0" : "1") + ".tmp");
    put(&r.out, "new", 3);
    ASSERT_TRUE(commit_replace(&r, &refusal, &fail));
    EXPECT_EQ(read_file(name), "new");
    TempNotice notice;
    EXPECT_EQ(next_temp_notice(&notice), c.removed);
    if (c.removed) {
      EXPECT_EQ(std::string(notice.name), temp0);
      EXPECT_EQ(notice.err, 0);
      free(notice.name);
      EXPECT_FALSE(file_exists(temp0));
    } else {
      EXPECT_TRUE(file_exists(temp0));
    }
    held.reset();
    ASSERT_EQ(
        system(("rm -rf '" + temp0 + "' '" + dir.path("o") + "'").c_str()), 0);
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{".", "..", "t.pld"}));
  }
}

// A temporary name is never longer than the longer of the file's own name
// and 64 bytes, and is cut between characters, not inside one.
TEST(Replace, ATemporaryNameIsNoLongerThanTheFilesOwn) {
  TempDir dir;
  const std::string e_acute = "\xc3\xa9";
  const struct {
    std::string name;
    std::string temp;
  } cases[] = {
      {"t.pld", "t.pld.vekcheck-0.tmp"},
      {std::string(49, 'a'), std::string(49, 'a') + ".vekcheck-0.tmp"},
      {std::string(50, 'a'), std::string(49, 'a') + ".vekcheck-0.tmp"},
      {std::string(244, 'b') + ".pld",
       std::string(233, 'b') + ".vekcheck-0.tmp"},
      {std::string(48, 'c') + e_acute,
       std::string(48, 'c') + ".vekcheck-0.tmp"},
      {std::string(47, 'c') + e_acute + "x",
       std::string(47, 'c') + e_acute + ".vekcheck-0.tmp"},
      // Bytes that go on a character, and begin none, are cut whole.
      {std::string(60, '\x80'), ".vekcheck-0.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::string name = c.name[0] == '.' ? c.name : dir.path(c.name);
    write_file(name, "old");
    Replacement r;
    Refusal refusal;
    Failure fail;
    ASSERT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
    EXPECT_EQ(std::string(r.temp), dir.path(c.temp));
    put(&r.out, "new", 3);
    ASSERT_TRUE(commit_replace(&r, &refusal, &fail));
    EXPECT_EQ(read_file(name), "new");
    unlink(name.c_str());
  }
  // A name without a folder is its own last part, from its first byte.
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string name(64, 'r');
  write_file(name, "old");
  Replacement r;
  Refusal refusal;
  Failure fail;
  EXPECT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(std::string(r.temp), std::string(49, 'r') + ".vekcheck-0.tmp");
  abandon_replace(&r);
  EXPECT_EQ(chdir(here), 0);
  free(here);
}

// A temporary file that a live run holds is never taken for one left
// behind: the next run takes the next name.
TEST(Replace, LeavesTheTemporaryFileOfALiveRun) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  write_file(name, "old");
  Replacement a, b;
  Refusal refusal;
  Failure fail;
  ASSERT_TRUE(begin_replace(&a, name.c_str(), nullptr, &refusal, &fail));
  ASSERT_TRUE(begin_replace(&b, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(std::string(a.temp), name + ".vekcheck-0.tmp");
  EXPECT_EQ(std::string(b.temp), name + ".vekcheck-1.tmp");
  TempNotice notice;
  EXPECT_FALSE(next_temp_notice(&notice));
  abandon_replace(&a);
  abandon_replace(&b);
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{".", "..", "t.pld"}));
}

// The first eight notices are kept, and handed over oldest first.
TEST(Replace, KeepsTheFirstNoticesInOrder) {
  for (int i = 0; i < 9; i++) note_temp(("n" + std::to_string(i)).c_str(), i);
  for (int i = 0; i < 8; i++) {
    TempNotice notice;
    ASSERT_TRUE(next_temp_notice(&notice));
    EXPECT_EQ(std::string(notice.name), "n" + std::to_string(i));
    EXPECT_EQ(notice.err, i);
    free(notice.name);
  }
  TempNotice none;
  EXPECT_FALSE(next_temp_notice(&none));
}

TEST(Replace, AFailedWriteRemovesTheTemporaryFile) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  write_file(name, "old");
  Replacement r;
  Refusal refusal;
  Failure fail;
  ASSERT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
  r.out.err = ENOSPC;  // as after a write that the disk refused
  EXPECT_FALSE(commit_replace(&r, &refusal, &fail));
  EXPECT_EQ(fail.op, Op::write);
  EXPECT_EQ(fail.err, ENOSPC);
  EXPECT_EQ(read_file(name), "old");
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{".", "..", "t.pld"}));
  EXPECT_FALSE(commit_replace(&r, &refusal, &fail));  // nothing left to commit
}

TEST(SameBytes, TellsWhetherAFileHoldsTheTextExactly) {
  TempDir dir;
  const std::string name = dir.path("f");
  std::string text;
  for (int i = 0; i < 3000; i++) text += "line " + std::to_string(i) + "\r\n";
  write_file(name, text);
  const struct {
    std::string text;
    bool same;
  } cases[] = {{text, true},
               {text.substr(0, text.size() - 1), false},
               {text + "x", false},
               {"l" + text.substr(1), true},
               {"x" + text.substr(1), false},
               {text.substr(0, 9000) + "#" + text.substr(9001), false},
               {"", false}};
  for (const auto& c : cases) {
    SameBytes s;
    Failure fail;
    ASSERT_TRUE(open_same_bytes(&s, name.c_str(), &fail));
    // In pieces of several sizes, as a walk hands them over.
    for (size_t at = 0, k = 1; at < c.text.size();
         at += k, k = k * 3 % 7000 + 1)
      compare_bytes(&s, c.text.data() + at,
                    k < c.text.size() - at ? k : c.text.size() - at);
    EXPECT_EQ(same_to_end(&s), c.same) << c.text.size();
    EXPECT_LT(s.fd, 0);  // closed, and not to be closed again
    EXPECT_FALSE(same_to_end(&s));
  }
  // A file whose last read delivers one byte.
  for (const std::string& text : {std::string(4097, 'a'), std::string("b")}) {
    write_file(name, text);
    SameBytes s;
    Failure fail;
    ASSERT_TRUE(open_same_bytes(&s, name.c_str(), &fail));
    compare_bytes(&s, text.data(), text.size());
    EXPECT_TRUE(same_to_end(&s)) << text.size();
  }
  SameBytes missing;
  Failure fail;
  EXPECT_FALSE(open_same_bytes(&missing, dir.path("none").c_str(), &fail));
  EXPECT_EQ(fail.err, ENOENT);
}

std::string spooled(Spool* s) {
  return written_by([&](Writer* w) { EXPECT_TRUE(release(s, w)); });
}

TEST(Spool, HoldsInMemoryThenInItsFileAndGivesAllBackInOrder) {
  Spool s;
  s.memory_bound = 100;
  std::string want;
  for (int i = 0; i < 200; i++) {
    const std::string piece = std::to_string(i) + ",";
    ASSERT_TRUE(hold(&s, piece.data(), piece.size()));
    want += piece;
  }
  EXPECT_LE(s.cap, 100u);
  EXPECT_GT(s.spooled, 0);
  EXPECT_EQ(spooled(&s), want);
  // Emptied, and used again from its start.
  ASSERT_TRUE(hold(&s, "again", 5));
  EXPECT_EQ(spooled(&s), "again");
  std::string tens;
  for (int i = 0; i < 50; i++) {
    const std::string piece =
        "<" + std::to_string(i % 10) + std::string(7, 'x') + ">";
    ASSERT_TRUE(hold(&s, piece.data(), piece.size()));
    tens += piece;
  }
  EXPECT_EQ(spooled(&s), tens);
  // Less than the last time, from the file's start: what stands behind it
  // in the file is not given back.
  std::string less;
  for (int i = 0; i < 15; i++) {
    ASSERT_TRUE(hold(&s, "0123456789", 10));
    less += "0123456789";
  }
  EXPECT_EQ(spooled(&s), less);
  // A single byte, in the file from the start.
  Spool one;
  one.memory_bound = 0;
  ASSERT_TRUE(hold(&one, "x", 1));
  EXPECT_EQ(spooled(&one), "x");
}

// The spool's file lies in TMPDIR (or /tmp): where that cannot take it,
// holding more than memory fails with the reason.
TEST(Spool, FailsWhereItsFileCannotBeMade) {
  TempDir dir;
  TmpdirAs tmp(dir.path("none"));
  Spool s;
  s.memory_bound = 10;
  EXPECT_TRUE(hold(&s, "0123456789", 10));
  EXPECT_FALSE(hold(&s, "x", 1));
  EXPECT_EQ(s.err, ENOENT);
  EXPECT_FALSE(hold(&s, "y", 1));
  tmp.set(dir.path());
  Spool here;
  here.memory_bound = 10;
  EXPECT_TRUE(hold(&here, "0123456789ab", 12));
  EXPECT_EQ(spooled(&here), "0123456789ab");
  // A folder of a one-letter name is taken as well.
  char* here_path = getcwd(nullptr, 0);
  ASSERT_NE(here_path, nullptr);
  const std::string cwd = here_path;
  free(here_path);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  tmp.set("x");
  Spool one;
  one.memory_bound = 1;
  EXPECT_FALSE(hold(&one, "ab", 2));
  EXPECT_EQ(one.err, ENOENT);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// The manual's bound: a megabyte waits in memory, and only a byte more
// needs the file, which an unusable TMPDIR then refuses.
TEST(Spool, HoldsAMegabyteInMemory) {
  TempDir dir;
  TmpdirAs tmp(dir.path("none"));
  const std::string megabyte(1 << 20, 'x');
  Spool s;
  EXPECT_TRUE(hold(&s, megabyte.data(), megabyte.size()));
  EXPECT_EQ(s.spooled, 0);
  EXPECT_FALSE(hold(&s, "y", 1));
  EXPECT_EQ(s.err, ENOENT);
}

// A hold for which memory runs out fails, and says so.
TEST(Spool, FailsWhereMemoryRunsOut) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  // In memory, or in the file, whose name takes memory too.
  for (size_t bound : {size_t{100}, size_t{0}}) {
    Spool s;
    s.memory_bound = bound;
    fail_allocations(0);
    const bool held = hold(&s, "abc", 3);
    allow_allocations();
    EXPECT_FALSE(held) << bound;
    EXPECT_EQ(s.err, ENOMEM) << bound;
  }
#endif
}

// A replacement closes its temporary file once: the descriptor is not
// closed again when it has been given to another file.
TEST(Replace, ClosesItsTemporaryFileOnce) {
  TempDir dir;
  const std::string name = dir.path("t.pld");
  const int other = open("/dev/null", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(dup2(other, 0), 0);
  {
    Replacement r;
    Refusal refusal;
    Failure fail;
    ASSERT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
    ASSERT_TRUE(commit_replace(&r, &refusal, &fail));
  }
  EXPECT_NE(fcntl(0, F_GETFD), -1);
  close(other);
}

// A spool's file that gives back less than was put into it fails the
// release with EIO, whatever errno an earlier call left.
TEST(Spool, AFileCutShortFailsTheRelease) {
  Spool s;
  s.memory_bound = 4;
  ASSERT_TRUE(hold(&s, "0123456789", 10));
  ASSERT_TRUE(flush(&s.file));
  ASSERT_EQ(ftruncate(s.file.fd, 5), 0);
  const int fd = open("/dev/null", O_WRONLY);
  Writer w(fd);
  errno = EINTR;
  EXPECT_FALSE(release(&s, &w));
  EXPECT_EQ(s.err, EIO);
  close(fd);
}

// A spool's file that refuses the bytes still to be written fails the
// release with the reason of the write.
TEST(Spool, AFileThatCannotBeWrittenFailsTheRelease) {
  Spool s;
  s.memory_bound = 4;
  ASSERT_TRUE(hold(&s, "0123456789", 10));
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_EQ(dup2(read_only, s.file.fd), s.file.fd);
  close(read_only);
  const int fd = open("/dev/null", O_WRONLY);
  Writer w(fd);
  EXPECT_FALSE(release(&s, &w));
  EXPECT_EQ(s.err, EBADF);
  close(fd);
}

// With standard input closed, the files opened get descriptor 0, which
// works as any other: the spool keeps one file and leaves no name of it,
// a comparison closes its file, and a replacement writes and closes its
// temporary file.
TEST(Spool, WorksOnDescriptorZero) {
  TempDir dir;
  TmpdirAs tmp(dir.path());
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  std::string want, got;
  {
    Spool s;
    s.memory_bound = 10;
    for (int i = 0; i < 20; i++) {
      const std::string piece = std::to_string(i) + ",";
      EXPECT_TRUE(hold(&s, piece.data(), piece.size()));
      want += piece;
    }
    EXPECT_EQ(s.file.fd, 0);
    got = spooled(&s);
  }
  EXPECT_EQ(fcntl(0, F_GETFD), -1);  // the spool closed its file
  write_file(dir.path("f"), "text");
  for (bool compared : {true, false}) {
    {
      SameBytes s;
      Failure fail;
      EXPECT_TRUE(open_same_bytes(&s, dir.path("f").c_str(), &fail));
      EXPECT_EQ(s.fd, 0);
      compare_bytes(&s, "text", 4);
      if (compared) {
        EXPECT_TRUE(same_to_end(&s));
      }
    }
    EXPECT_EQ(fcntl(0, F_GETFD), -1) << compared;
  }
  Replacement r;
  Refusal refusal;
  Failure fail;
  const std::string name = dir.path("t.pld");
  write_file(name, "old");  // opened for writing first, and closed
  EXPECT_TRUE(begin_replace(&r, name.c_str(), nullptr, &refusal, &fail));
  EXPECT_EQ(r.out.fd, 0);
  put(&r.out, "new", 3);
  EXPECT_TRUE(commit_replace(&r, &refusal, &fail));
  EXPECT_EQ(fcntl(0, F_GETFD), -1);
  dup2(input, 0);
  close(input);
  EXPECT_EQ(got, want);
  EXPECT_EQ(read_file(name), "new");
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{".", "..", "f", "t.pld"}));
}

}  // namespace
