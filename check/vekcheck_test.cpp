#include "check/vekcheck.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"

namespace {

#if VEK_COUNTS_ALLOCATIONS
// What run_vekcheck writes to standard output and standard error, captured
// in one file, while every allocation but the first `granted` fails.
int run_without_memory(const std::vector<const char*>& args,
                       std::string* console, long granted) {
  return with_console_caught(
      [&] {
        fail_allocations(granted);
        const int status =
            run_vekcheck(static_cast<int>(args.size()), args.data());
        allow_allocations();
        return status;
      },
      console);
}
#endif

// Without memory for the report's name and the chip line, vekcheck says so
// and goes on with the next design.
TEST(Vekcheck, ADesignWithoutMemoryCannotBeChecked) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  // The report's name, then vek's chip line, is the allocation that fails.
  for (long granted : {0, 1}) {
    std::string console;
    EXPECT_EQ(kCheckFailed,
              run_without_memory({"vekcheck", "a", "b"}, &console, granted));
    EXPECT_EQ(console, "vekcheck: out of memory\nvekcheck: out of memory\n")
        << granted;
  }
#endif
}

}  // namespace
