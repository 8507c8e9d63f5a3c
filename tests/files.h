// File helpers for tests: a temporary folder that removes itself, TMPDIR
// set for a while, whole-file reads and writes, a folder's names, the files
// of the source tree, a pipe that holds bytes, a console caught in a file,
// and bytes shown for a failure message.
#ifndef VEK_TESTS_FILES_H_
#define VEK_TESTS_FILES_H_

#include <functional>
#include <set>
#include <string>

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path joined with name.
  std::string path(const std::string& name = "") const;

 private:
  std::string dir_;
};

// TMPDIR set to dir for as long as the object lives, then as it was (unset
// where it was unset); set() changes it again meanwhile. Aborts the test
// program where the environment cannot take it.
class TmpdirAs {
 public:
  explicit TmpdirAs(const std::string& dir);
  ~TmpdirAs();
  TmpdirAs(const TmpdirAs&) = delete;
  TmpdirAs& operator=(const TmpdirAs&) = delete;

  void set(const std::string& dir);

 private:
  bool had_ = false;
  std::string old_;
};

// Writes bytes to path, replacing it; aborts the test program on failure.
void write_file(const std::string& path, const std::string& bytes);

// The bytes of path; sets *exists to false (and returns "") when missing.
std::string read_file(const std::string& path, bool* exists = nullptr);

// True when path names something on disk (a dangling link included).
bool file_exists(const std::string& path);

// The names in folder dir, "." and ".." among them; empty when it cannot
// be read.
std::set<std::string> files_in(const std::string& dir);

#ifdef VEK_SOURCE_DIR
// The bytes of the file at path in the source tree (as "examples/x.rpt");
// "" when it is missing.
inline std::string source_file(const std::string& path) {
  return read_file(std::string(VEK_SOURCE_DIR) + "/" + path);
}
#endif

// The read end of a fresh pipe that holds bytes (no more than a pipe
// takes), its write end closed; -1 when the pipe cannot be made or filled.
int pipe_holding(const std::string& bytes);

// Calls run with standard output and standard error both going to one
// fresh file, and returns run's result; *console gets what the two got.
// Aborts the test program where the file cannot be made.
int with_console_caught(const std::function<int()>& run, std::string* console);

// Bytes as text for a failure message: printable ASCII as is, others as \xNN.
std::string show_bytes(const std::string& bytes);

#endif  // VEK_TESTS_FILES_H_
