// Bytes held back until they can be written: in memory up to a bound, and
// beyond it in a temporary file that no name reaches (removed as soon as it
// is made), so that what is held may grow without memory growing with it.
#ifndef VEK_LINEFILE_SPOOL_H_
#define VEK_LINEFILE_SPOOL_H_

#include <stddef.h>

#include "linefile/linefile.h"

// Room in memory before a spool goes to its file.
constexpr size_t kSpoolMemory = 1 << 20;

struct Spool {
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  size_t memory_bound = kSpoolMemory;  // bytes held in memory at most
  char* mem = nullptr;
  size_t len = 0;  // bytes in mem
  size_t cap = 0;
  Writer file{-1};        // the file that takes what mem has no room for
  long long spooled = 0;  // bytes in the file
  int err = 0;            // errno of the first failure, or 0
};

// Adds n bytes to the spool. Returns false, keeping err, when memory or the
// temporary file failed; nothing more is held from then on.
bool hold(Spool* s, const char* text, size_t n);

// Hands all that the spool holds to w, in order, and empties the spool.
// Returns false with s->err set when the temporary file could not be read
// back; what w does with the bytes is w's own (see flush()).
bool release(Spool* s, Writer* w);

#endif  // VEK_LINEFILE_SPOOL_H_
