/*
 * Gives tests real files, environment settings and descriptors to work on, and puts each back
 * afterwards where an object or call owns the change. TempDir and TmpdirAs do so in their
 * destructors, and a TempDir made while a TmpdirAs lives lands under the folder that it set. Setup
 * that fails mostly ends the program with abort(), while the pipe and the read helpers report
 * failure in their result.
 */
#include "tests/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  // mkdtemp writes the name it chose over the six X's, so the template must be a writable string.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vek.XXXXXX";
  if (mkdtemp(&tmpl[0]) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  dir_ = tmpl;
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TempDir::path(const std::string& name) const {
  return name.empty() ? dir_ : dir_ + "/" + name;
}

TmpdirAs::TmpdirAs(const std::string& dir) {
  const char* old = getenv("TMPDIR");
  had_ = old != nullptr;
  // Copied before set(), since setenv may invalidate the pointer from getenv.
  if (had_) old_ = old;
  set(dir);
}

TmpdirAs::~TmpdirAs() {
  if (had_)
    set(old_);
  else
    unsetenv("TMPDIR");
}

void TmpdirAs::set(const std::string& dir) {
  if (setenv("TMPDIR", dir.c_str(), 1) != 0) {
    perror("setenv");
    abort();
  }
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    perror(path.c_str());
    abort();
  }
}

std::string read_file(const std::string& path, bool* exists) {
  std::ifstream f(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(f);
  if (!f) return "";
  return std::string(std::istreambuf_iterator<char>(f),
                     std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string show_bytes(const std::string& bytes) {
  std::string s;
  char hex[8];
  for (unsigned char c : bytes) {
    // The backslash is escaped too, as \x5C, so a literal "\x41" in the bytes cannot pass for an
    // escape.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      s += static_cast<char>(c);
    } else {
      snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
      if (c == '\n') s += '\n';
    }
  }
  return s;
}

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) names.insert(e->d_name);
  closedir(d);
  return names;
}

int pipe_holding(const std::string& bytes) {
  int p[2];
  if (pipe(p) != 0) return -1;
  const bool filled = write(p[1], bytes.data(), bytes.size()) ==
                      static_cast<ssize_t>(bytes.size());
  // With no writer left, a reader meets end of file after the bytes instead of blocking.
  close(p[1]);
  if (filled) return p[0];
  close(p[0]);
  return -1;
}

int with_console_caught(const std::function<int()>& run, std::string* console) {
  TempDir dir;
  const std::string path = dir.path("console");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    perror(path.c_str());
    abort();
  }
  const int saved_out = dup(1), saved_err = dup(2);
  // Both descriptors share one file offset, so their writes follow each other rather than
  // overwrite.
  dup2(fd, 1);
  dup2(fd, 2);
  const int result = run();
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(fd);
  *console = read_file(path);
  return result;
}
