// A text that grows as it is written, for what vekcheck holds of a line of
// any length: the line as read and the line as meant. It is kept from line
// to line, so that after the longest line it allocates nothing more.
#ifndef VEK_CHECK_TEXT_H_
#define VEK_CHECK_TEXT_H_

#include <stddef.h>

struct Text {
  Text() = default;
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  char* data = nullptr;
  size_t len = 0;
  size_t cap = 0;
};

// Adds n bytes to the end of t; returns false, changing nothing, when there
// is no memory for them.
bool append(Text* t, const char* s, size_t n);

// Adds the NUL-terminated s to the end of t; false as append().
bool append(Text* t, const char* s);

#endif  // VEK_CHECK_TEXT_H_
