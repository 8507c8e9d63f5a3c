// The counting malloc, calloc and realloc of alloc_count.h. Each counts the
// call and hands it to glibc's own function, whose blocks glibc's free takes
// back.
#include "tests/alloc_count.h"

#include <errno.h>
#include <stddef.h>

#include <atomic>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_failing{false};
std::atomic<long> g_granted{0};   // allocations still granted while failing
std::atomic<bool> g_only{false};  // only the first one after them fails
}  // namespace

long allocations() { return g_allocations.load(std::memory_order_relaxed); }

void fail_allocations(long granted) {
  g_granted.store(granted);
  g_only.store(false);
  g_failing.store(true);
}

void fail_one_allocation(long granted) {
  g_granted.store(granted);
  g_only.store(true);
  g_failing.store(true);
}

void allow_allocations() { g_failing.store(false); }

#if VEK_COUNTS_ALLOCATIONS
namespace {
// True when the allocation being made must fail; sets errno to ENOMEM
// then, as the C library does for an allocation that fails.
bool must_fail() {
  if (!g_failing.load()) return false;
  const long left = g_granted.fetch_sub(1);
  const bool fail = g_only.load() ? left == 0 : left <= 0;
  if (fail) errno = ENOMEM;
  return fail;
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return must_fail() ? nullptr : __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return must_fail() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return must_fail() ? nullptr : __libc_realloc(p, size);
}
}
#endif
