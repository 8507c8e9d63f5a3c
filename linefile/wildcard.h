// Wildcards in a command's arguments, for a shell that leaves them to the
// program (cmd.exe on Windows): an argument whose last part holds '*' or
// '?' stands for the files of its folder whose names that part matches.
//
// '*' matches any run of characters, none included, and '?' any one; every
// other character matches itself, in either case of letters when asked
// (Windows file names do not tell the cases apart). Only the last part of
// the argument is matched: its folder is taken as written, and each name
// found is given with that folder in front, in name order.
#ifndef VEK_LINEFILE_WILDCARD_H_
#define VEK_LINEFILE_WILDCARD_H_

#include <stddef.h>

// True when name matches pattern as a whole; letters A to Z and a to z
// match in either case when fold_case is set. Never fails.
bool wild_match(const char* pattern, const char* name, bool fold_case);

// Where the last part of arg begins: after its last '/' (and, where
// backslash is set, its last '\\' or the ':' of a drive as its second
// character). Never fails.
size_t last_part(const char* arg, bool backslash);

// True when the last part of arg holds '*' or '?'. Never fails.
bool has_wildcards(const char* arg, bool backslash);

// The names that an argument stands for, each allocated with its folder.
struct Expansion {
  Expansion() = default;
  ~Expansion();
  Expansion(const Expansion&) = delete;
  Expansion& operator=(const Expansion&) = delete;

  char** names = nullptr;
  size_t count = 0;
  size_t cap = 0;
};

// Puts into *e every file of arg's folder (the current folder when it has
// none) whose name matches arg's last part, "." and ".." aside, each with
// the folder as arg writes it, in name order (the names compared as
// matched, then byte for byte). Returns false with *err set (errno) when
// the folder cannot be read or memory runs out; *e then holds none.
bool expand_wildcards(const char* arg, bool fold_case, bool backslash,
                      Expansion* e, int* err);

#endif  // VEK_LINEFILE_WILDCARD_H_
