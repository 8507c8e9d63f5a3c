// The growing text.
#include "check/text.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

Text::~Text() { free(data); }

bool append(Text* t, const char* s, size_t n) {
  // Keeps t->len + n + 1 from wrapping round, which would make the buffer seem big enough.
  if (n > SIZE_MAX - 1 - t->len) return false;
  if (t->len + n + 1 > t->cap) {
    // With len 250, n 10 and cap 256, 261 bytes are needed, so cap doubles to 512.
    size_t cap = t->cap < 256 ? 256 : t->cap;
    while (cap < t->len + n + 1) cap = cap > SIZE_MAX / 2 ? SIZE_MAX : 2 * cap;
    char* p = static_cast<char*>(realloc(t->data, cap));
    if (p == nullptr) return false;
    t->data = p;
    t->cap = cap;
  }
  memcpy(t->data + t->len, s, n);
  t->len += n;
  t->data[t->len] = '\0';
  return true;
}

bool append(Text* t, const char* s) { return append(t, s, strlen(s)); }
