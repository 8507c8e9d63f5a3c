// Microbenchmarks of the per-line rewrite and of read_line, with a count of
// the heap allocations (malloc, calloc, realloc and so operator new) made
// inside the timed loops.
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/report_gen.h"
#include "benchmark/benchmark.h"
#include "linefile/linefile.h"
#include "tests/alloc_count.h"
#include "translate/keywords.h"
#include "translate/rules.h"

namespace {

constexpr int kMix = 4096;

// Sets the counter of heap allocations per line from those made since
// `since`; a build whose sanitizer owns malloc counts none and leaves it out.
void count_allocations(benchmark::State& state, long since) {
#if VEK_COUNTS_ALLOCATIONS
  state.counters["allocs_per_line"] = benchmark::Counter(
      static_cast<double>(allocations() - since) / state.iterations());
#else
  (void)state;
  (void)since;
#endif
}

void BM_RewriteLine(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < kMix; i++) lines.push_back(design_line(i));
  const ChipLine chip("count4");
  Rewritten out;
  const long allocs = allocations();
  size_t i = 0;
  for (auto _ : state) {
    rewrite_line(lines[i].data(), lines[i].size(), chip, &out);
    benchmark::DoNotOptimize(out.count);
    i = (i + 1) % kMix;
  }
  count_allocations(state, allocs);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RewriteLine);

// The keyword scan alone, the first step of every rewrite.
void BM_KeywordScan(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < kMix; i++) lines.push_back(design_line(i));
  size_t i = 0;
  for (auto _ : state) {
    KeywordSet found(lines[i].data(), lines[i].size());
    benchmark::DoNotOptimize(found);
    i = (i + 1) % kMix;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeywordScan);

// emit_line to /dev/null: the per-line write that the contract asks for,
// and the copy and line end in front of it.
void BM_EmitLine(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < kMix; i++) lines.push_back(design_line(i));
  LineFile f;
  open_output(&f, "/dev/null");
  size_t i = 0;
  const long allocs = allocations();
  for (auto _ : state) {
    emit_line(&f, lines[i].data(), lines[i].size());
    i = (i + 1) % kMix;
  }
  count_allocations(state, allocs);
  close_file(&f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitLine);

// read_line over a report held in memory (a memory file), rewound at its end.
void BM_ReadLine(benchmark::State& state) {
  const std::string report = synthetic_report(20000);
  int fd = memfd_create("report", 0);
  if (fd < 0 || write(fd, report.data(), report.size()) !=
                    static_cast<ssize_t>(report.size())) {
    state.SkipWithError("memfd_create failed");
    return;
  }
  LineFile f;
  open_fd(&f, fd, false);
  char ibuf[kLineMax];
  const long allocs = allocations();
  for (auto _ : state) {
    if (failed(f)) {
      state.PauseTiming();
      lseek(fd, 0, SEEK_SET);
      open_fd(&f, fd, false);
      state.ResumeTiming();
    }
    read_line(&f, ibuf);
    benchmark::DoNotOptimize(ibuf[0]);
  }
  count_allocations(state, allocs);
  state.SetItemsProcessed(state.iterations());
  close(fd);
}
BENCHMARK(BM_ReadLine);

}  // namespace

BENCHMARK_MAIN();
