// Wildcards: the match, and the names of a folder that match.
#include "linefile/wildcard.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

char fold(char c, bool fold_case) {
  return fold_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                           : c;
}

// The order of the names: in either case of letters, then byte for byte.
int name_order(const void* a, const void* b) {
  const char* x = *static_cast<char* const*>(a);
  const char* y = *static_cast<char* const*>(b);
  for (size_t i = 0;; i++) {
    const unsigned char cx = fold(x[i], true), cy = fold(y[i], true);
    if (cx != cy) return cx - cy;
    if (cx == '\0') return strcmp(x, y);
  }
}

void drop_all(Expansion* e) {
  for (size_t i = 0; i < e->count; i++) free(e->names[i]);
  free(e->names);
  e->names = nullptr;
  e->count = e->cap = 0;
}

// Adds folder (n bytes) and name to e; false when memory ran out.
bool add_name(Expansion* e, const char* folder, size_t n, const char* name) {
  if (e->count == e->cap) {
    const size_t cap = e->cap + e->cap + 16;  // twice as many, and more
    void* grown = realloc(e->names, cap * sizeof *e->names);
    if (grown == nullptr) return false;
    e->names = static_cast<char**>(grown);
    e->cap = cap;
  }
  const size_t k = strlen(name);
  char* whole = static_cast<char*>(malloc(n + k + 1));
  if (whole == nullptr) return false;
  memcpy(whole, folder, n);
  memcpy(whole + n, name, k + 1);
  e->names[e->count++] = whole;
  return true;
}

}  // namespace

bool wild_match(const char* pattern, const char* name, bool fold_case) {
  // The last '*' met and where its run of name ends so far: on a mismatch,
  // the run takes one character more.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = ++pattern;
      resume = name;
    } else if (*pattern != '\0' &&
               (*pattern == '?' ||
                fold(*pattern, fold_case) == fold(*name, fold_case))) {
      pattern++;
      name++;
    } else if (star != nullptr) {
      pattern = star;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == '\0';
}

size_t last_part(const char* arg, bool backslash) {
  size_t at = 0;
  for (size_t i = 0; arg[i] != '\0'; i++) {
    if (arg[i] == '/' ||
        (backslash && (arg[i] == '\\' || (arg[i] == ':' && i == 1))))
      at = i + 1;
  }
  return at;
}

bool has_wildcards(const char* arg, bool backslash) {
  return strpbrk(arg + last_part(arg, backslash), "*?") != nullptr;
}

Expansion::~Expansion() { drop_all(this); }

namespace {

// Adds to e the names of the open folder dir (written as folder, n bytes)
// that match pattern; false with *err set when a read or memory failed.
bool add_matches(DIR* dir, const char* folder, size_t n, const char* pattern,
                 bool fold_case, Expansion* e, int* err) {
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (d == nullptr) {
      *err = errno;
      return errno == 0;
    }
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0 ||
        !wild_match(pattern, d->d_name, fold_case))
      continue;
    if (!add_name(e, folder, n, d->d_name)) {
      *err = ENOMEM;
      return false;
    }
  }
}

}  // namespace

bool expand_wildcards(const char* arg, bool fold_case, bool backslash,
                      Expansion* e, int* err) {
  drop_all(e);
  const size_t n = last_part(arg, backslash);
  char* folder = strdup(arg);  // cut after its folder
  if (folder == nullptr) {
    *err = ENOMEM;
    return false;
  }
  folder[n] = '\0';
  DIR* dir = opendir(n == 0 ? "." : folder);
  bool ok = dir != nullptr;
  if (!ok) *err = errno;
  if (ok) {
    ok = add_matches(dir, folder, n, arg + n, fold_case, e, err);
    closedir(dir);
  }
  free(folder);
  if (!ok) {
    drop_all(e);
    return false;
  }
  if (e->names != nullptr)
    qsort(e->names, e->count, sizeof *e->names, name_order);
  return true;
}
