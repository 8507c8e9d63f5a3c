// Test helper: counts the heap allocations of the whole test program, so
// that a test can show that a per-line path makes none.
#ifndef VEK_TESTS_ALLOC_COUNT_H_
#define VEK_TESTS_ALLOC_COUNT_H_

#include <stdlib.h>

// The count replaces glibc's malloc, calloc and realloc. A sanitizer that
// keeps its own heap replaces them too, and a second replacement beside it
// aborts the program at start-up, so such a build counts nothing. The
// compiler's own macros tell that build, whichever flags turned the
// sanitizer on.
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || \
    defined(__SANITIZE_HWADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEK_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer) ||     \
    __has_feature(leak_sanitizer) || __has_feature(dataflow_sanitizer)
#define VEK_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef VEK_COUNTS_ALLOCATIONS
#define VEK_COUNTS_ALLOCATIONS 1
#endif

// The calls of malloc, calloc and realloc that the program has made so far
// (operator new among them, which calls malloc); always 0 when
// VEK_COUNTS_ALLOCATIONS is 0.
long allocations();

// Makes every allocation from now on fail, as when memory runs out, but for
// the first `granted`, until allow_allocations(); does nothing when
// VEK_COUNTS_ALLOCATIONS is 0.
void fail_allocations(long granted = 0);
void allow_allocations();

// Makes the one allocation after the first `granted` fail, and no other,
// until allow_allocations(); does nothing when VEK_COUNTS_ALLOCATIONS is 0.
void fail_one_allocation(long granted);

#endif  // VEK_TESTS_ALLOC_COUNT_H_
