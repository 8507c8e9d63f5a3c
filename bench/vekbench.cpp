// Whole-run benchmark: converts synthetic reports of growing size with the
// built vek, reports throughput, CPU split and peak memory, and sets each
// size against the floor program, which makes the same system calls and
// applies no rule. Checks that memory stays flat, time grows linearly and
// vek stays within 5% of the floor; given vekcheck too, checks that it
// takes no longer than vek on the largest report, and neither does
// vekcheck --fix where vek has written NAME.pld.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/report_gen.h"
#include "tests/files.h"

namespace {

struct Sample {
  uint64_t lines;
  double bytes;
  double wall, user, sys;  // seconds
  long rss_kb;
};

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// Runs program with args in dir once; returns false if it did not exit
// with a status of at most max_status.
bool run_once(const std::string& program, const std::string& dir,
              const std::vector<std::string>& args, Sample* s,
              int max_status = 0) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv.data());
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
  return WIFEXITED(status) && WEXITSTATUS(status) <= max_status;
}

void must_run(const std::string& program, const std::string& dir,
              const std::vector<std::string>& args, Sample* s,
              int max_status = 0) {
  if (!run_once(program, dir, args, s, max_status)) {
    fprintf(stderr, "vekbench: %s failed in %s\n", program.c_str(),
            dir.c_str());
    exit(1);
  }
}

// One size of report: the best vek run, and the median of the pair-by-pair
// ratios of vek to the floor over runs that alternate which goes first.
struct Measured {
  Sample best;
  double floor_best;
  double ratio;
};

Measured measure(const std::string& vek, const std::string& floor,
                 const TempDir& dir, uint64_t lines, int pairs) {
  const std::string name = "b" + std::to_string(lines);
  // The report is written, not held: a forked child counts its parent's
  // memory in its peak RSS until it execs.
  long size = write_report(dir.path(name + ".rpt").c_str(), lines);
  if (size < 0) {
    perror("vekbench: writing the report");
    exit(1);
  }
  Sample s{lines, static_cast<double>(size), 0, 0, 0, 0};
  must_run(vek, dir.path(), {name}, &s);
  const std::string expected = name + ".expected";
  if (rename(dir.path(name + ".pld").c_str(), dir.path(expected).c_str()) !=
      0) {
    perror("vekbench: keeping the design file");
    exit(1);
  }
  Measured m{s, 0, 0};
  std::vector<double> ratios;
  for (int i = 0; i < pairs; i++) {
    Sample v = s, f = s;
    if (i % 2 == 0) must_run(vek, dir.path(), {name}, &v);
    must_run(floor, dir.path(), {name, expected}, &f);
    if (i % 2 == 1) must_run(vek, dir.path(), {name}, &v);
    ratios.push_back(v.wall / f.wall);
    if (i == 0 || v.wall < m.best.wall) m.best = v;
    if (i == 0 || f.wall < m.floor_best) m.floor_best = f.wall;
  }
  std::sort(ratios.begin(), ratios.end());
  size_t mid = ratios.size() / 2;
  m.ratio =
      ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
  unlink(dir.path(expected).c_str());
  return m;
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

// vekcheck, given option (none when empty), on the largest report (left in
// dir by measure), after vek has written its NAME.pld there as a
// designer's run would, against that run of vek; vekcheck ends with 1 when
// it warns.
bool check_vekcheck(const std::string& vekcheck, const std::string& vek,
                    const TempDir& dir, const Sample& vek_run,
                    const std::string& option) {
  const std::string name = "b" + std::to_string(vek_run.lines);
  std::vector<std::string> args = {name};
  if (!option.empty()) args.insert(args.begin(), option);
  const std::string what = option.empty() ? "vekcheck" : "vekcheck " + option;
  Sample best = vek_run, vek_best = vek_run;
  for (int i = 0; i < 5; i++) {
    Sample c = vek_run, v = vek_run;
    must_run(vek, dir.path(), {name}, &v);
    must_run(vekcheck, dir.path(), args, &c, 1);
    if (i == 0 || c.wall < best.wall) best = c;
    if (v.wall < vek_best.wall) vek_best = v;
  }
  printf(
      "%s on %llu lines: wall %.3f s, user %.3f s, peak %ld KB "
      "(vek: wall %.3f s)\n",
      what.c_str(), static_cast<unsigned long long>(vek_run.lines), best.wall,
      best.user, best.rss_kb, vek_best.wall);
  return check((what + " no slower than vek on the largest report").c_str(),
               best.wall <= vek_best.wall,
               fmt("%.3f", best.wall / vek_best.wall));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr,
            "usage: vekbench PATH-TO-VEK PATH-TO-FLOOR [PATH-TO-VEKCHECK]\n");
    return 2;
  }
  auto full_path = [](const char* p) {
    char* real = realpath(p, nullptr);
    std::string path = real ? real : p;
    free(real);
    return path;
  };
  const std::string vek = full_path(argv[1]), floor = full_path(argv[2]);
  TempDir dir;
  printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  printf("%9s %10s %9s %8s %8s %8s %9s %8s %10s\n", "lines", "lines/s", "MB/s",
         "wall s", "user s", "sys s", "peak KB", "floor s", "vek/floor");
  struct Size {
    uint64_t lines;
    int pairs;
  };
  const Size sizes[] = {
      {200, 61}, {2000, 41}, {20000, 31}, {200000, 11}, {1000000, 5}};
  std::vector<Measured> all;
  for (const Size& size : sizes) {
    Measured m = measure(vek, floor, dir, size.lines, size.pairs);
    all.push_back(m);
    const Sample& s = m.best;
    printf("%9llu %10.0f %9.2f %8.4f %8.3f %8.3f %9ld %8.4f %10.3f\n",
           static_cast<unsigned long long>(s.lines), s.lines / s.wall,
           s.bytes / 1e6 / s.wall, s.wall, s.user, s.sys, s.rss_kb,
           m.floor_best, m.ratio);
  }
  const Sample& tiny = all[0].best;
  const Sample& two_hundred_k = all[3].best;
  const Sample& million = all[4].best;
  bool ok = true;
  ok &= check("peak RSS, 1M lines within 10% of 200 lines",
              million.rss_kb <= tiny.rss_kb * 1.10,
              std::to_string(million.rss_kb) + " KB against " +
                  std::to_string(tiny.rss_kb) + " KB");
  ok &= check("time(1M) / time(200k) <= 5.5",
              million.wall / two_hundred_k.wall <= 5.5,
              fmt("%.2f", million.wall / two_hundred_k.wall));
  for (int i : {0, 1, 3}) {
    ok &= check(
        ("vek / floor <= 1.05 at " + std::to_string(sizes[i].lines) + " lines")
            .c_str(),
        all[i].ratio <= 1.05, fmt("%.3f", all[i].ratio));
  }
  for (const char* option : {"", "--fix"})
    if (argc == 4)
      ok &= check_vekcheck(full_path(argv[3]), vek, dir, million, option);
  return ok ? 0 : 1;
}
