// Deterministic synthetic reports for the benchmarks: seven header lines,
// then realistic design lines (declarations of every type, equations with
// every suffix, option lines, comments) and no stop marker.
#ifndef VEK_BENCH_REPORT_GEN_H_
#define VEK_BENCH_REPORT_GEN_H_

#include <cstdint>
#include <string>

// The design line number i (from 0) of a synthetic report, without line end.
std::string design_line(uint64_t i);

// A whole report of `lines` lines (header included), CR LF line ends.
std::string synthetic_report(uint64_t lines);

// Writes the same report to path line by line, holding one line at a time;
// returns its size in bytes, or -1 when the file cannot be written.
long write_report(const char* path, uint64_t lines);

#endif  // VEK_BENCH_REPORT_GEN_H_
