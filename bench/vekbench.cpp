// Whole-run benchmark: converts synthetic reports of growing size with the
// built vek and reports throughput, CPU split and peak memory, then checks
// that memory stays flat and time grows linearly.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/report_gen.h"
#include "tests/tempdir.h"

namespace {

struct Sample {
  uint64_t lines;
  double bytes;
  double wall, user, sys;  // seconds
  long rss_kb;
};

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// Runs vek NAME in dir once; returns false if it did not exit with 0.
bool run_once(const std::string& vek, const std::string& dir, const char* name,
              Sample* s) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(vek.c_str(), "vek", name, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  s->wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  s->user = seconds(ru.ru_utime);
  s->sys = seconds(ru.ru_stime);
  s->rss_kb = ru.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The best of several runs, which is the least disturbed by the machine.
Sample measure(const std::string& vek, const TempDir& dir, uint64_t lines,
               int runs) {
  const std::string name = "b" + std::to_string(lines);
  // The report is written, not held: a forked child counts its parent's
  // memory in its peak RSS until it execs.
  long size = write_report(dir.path(name + ".rpt").c_str(), lines);
  if (size < 0) {
    perror("vekbench: writing the report");
    exit(1);
  }
  Sample best{};
  for (int i = 0; i < runs; i++) {
    Sample s{lines, static_cast<double>(size), 0, 0, 0, 0};
    if (!run_once(vek, dir.path(), name.c_str(), &s)) {
      fprintf(stderr, "vekbench: %s failed on %s\n", vek.c_str(), name.c_str());
      exit(1);
    }
    if (i == 0 || s.wall < best.wall) best = s;
  }
  return best;
}

bool check(const char* what, bool ok, const std::string& figure) {
  printf("%-4s %-58s %s\n", ok ? "ok" : "MISS", what, figure.c_str());
  return ok;
}

std::string fmt(const char* f, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: vekbench PATH-TO-VEK\n");
    return 2;
  }
  char* real = realpath(argv[1], nullptr);
  const std::string vek = real ? real : argv[1];
  TempDir dir;
  printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  printf("%9s %10s %9s %8s %8s %8s %7s %9s\n", "lines", "lines/s", "MB/s",
         "wall s", "user s", "sys s", "user%", "peak KB");
  std::vector<Sample> samples;
  for (uint64_t lines : {10ull, 10000ull, 100000ull, 1000000ull}) {
    Sample s = measure(vek, dir, lines, lines >= 1000000 ? 3 : 5);
    samples.push_back(s);
    printf("%9llu %10.0f %9.2f %8.3f %8.3f %8.3f %6.1f%% %9ld\n",
           static_cast<unsigned long long>(s.lines), s.lines / s.wall,
           s.bytes / 1e6 / s.wall, s.wall, s.user, s.sys,
           100 * s.user / (s.user + s.sys + 1e-9), s.rss_kb);
  }
  const Sample& tiny = samples[0];
  const Sample& hundred_k = samples[2];
  const Sample& million = samples[3];
  bool ok = true;
  ok &= check("peak RSS, 1M lines within 10% of 10 lines",
              million.rss_kb <= tiny.rss_kb * 1.10,
              std::to_string(million.rss_kb) + " KB against " +
                  std::to_string(tiny.rss_kb) + " KB");
  ok &=
      check("time(1M) / time(100k) <= 11", million.wall / hundred_k.wall <= 11,
            fmt("%.2f", million.wall / hundred_k.wall));
  double user_share = million.user / (million.user + million.sys);
  ok &= check("user CPU <= 20% of user + system on 1M lines",
              user_share <= 0.20, fmt("%.1f%%", 100 * user_share));
  return ok ? 0 : 1;
}
