// Microbenchmarks of the per-line rewrite and of read_line, with a count of
// the heap allocations made inside the timed loops.
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/report_gen.h"
#include "benchmark/benchmark.h"
#include "linefile/linefile.h"
#include "translate/keywords.h"
#include "translate/rules.h"

static std::atomic<long> g_allocs{0};

// The replaced operator new is malloc underneath, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

constexpr int kMix = 4096;

void BM_RewriteLine(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < kMix; i++) lines.push_back(design_line(i));
  const ChipLine chip("count4");
  Rewritten out;
  long allocs = g_allocs.load();
  size_t i = 0;
  for (auto _ : state) {
    rewrite_line(lines[i].c_str(), chip, &out);
    benchmark::DoNotOptimize(out.count);
    i = (i + 1) % kMix;
  }
  allocs = g_allocs.load() - allocs;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_line"] =
      benchmark::Counter(static_cast<double>(allocs) / state.iterations());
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
  long allocs = g_allocs.load();
  for (auto _ : state) {
    emit_line(&f, lines[i].data(), lines[i].size());
    i = (i + 1) % kMix;
  }
  allocs = g_allocs.load() - allocs;
  close_file(&f);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_line"] =
      benchmark::Counter(static_cast<double>(allocs) / state.iterations());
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
  long allocs = g_allocs.load();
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
  allocs = g_allocs.load() - allocs;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_line"] =
      benchmark::Counter(static_cast<double>(allocs) / state.iterations());
  close(fd);
}
BENCHMARK(BM_ReadLine);

}  // namespace

BENCHMARK_MAIN();
