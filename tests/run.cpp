/*
 * Runs a program as a child process, collects its output and how it ended, and builds the strace
 * words that make chosen system calls fail. The vek and vekcheck runners both go through
 * run_program_in, which forms the command, forks, drains the pipes and then waits, and that order
 * matters. A wrapper such as strace comes in as the prefix of the options, which form_command puts
 * ahead of the program's path.
 */
#include "tests/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string vek_path() {
  const char* p = getenv("VEK");
  return p && *p ? p : VEK_BINARY;
}

std::string vekcheck_path() {
  const char* p = getenv("VEKCHECK");
  return p && *p ? p : VEKCHECK_BINARY;
}

bool has_command(const std::string& command) {
  return system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool can_trace() {
  // Tries a real trace, since strace can be installed and still be denied tracing. The static
  // keeps the answer, so the probe runs once per process.
  static const bool can =
      system("strace -o /dev/null true >/dev/null 2>&1") == 0;
  return can;
}

std::vector<std::string> strace_prefix() {
  // The trace goes to /dev/null so that it does not mix with the program's own stderr. Leak
  // detection is off because LeakSanitizer does not work under ptrace.
  return {"strace",    "-qq", "-o",
          "/dev/null", "-E",  "ASAN_OPTIONS=detect_leaks=0"};
}

std::vector<std::string> inject(const std::string& calls,
                                const std::string& action,
                                const std::string& path) {
  std::vector<std::string> words = strace_prefix();
  if (!path.empty()) words.insert(words.end(), {"-P", path});
  // With calls "write" and action "error=ENOSPC:when=2", strace gets
  // "inject=write:error=ENOSPC:when=2" and fails the second write; with a path, only calls on that
  // path count.
  words.insert(words.end(), {"-e", "trace=" + calls, "-e",
                             "inject=" + calls + ":" + action});
  return words;
}

std::vector<std::string> fail_call(const std::string& call,
                                   const std::string& error,
                                   const std::string& when,
                                   const std::string& path) {
  return inject(call, "error=" + error + ":when=" + when, path);
}

namespace {

// The words of the child's command line, formed before the fork: a child
// of a parent with threads may not allocate (another thread may hold the
// allocator's lock, which the child then waits for forever).
struct Command {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

void form_command(const std::string& path, const std::string& name,
                  const std::vector<std::string>& args, const RunOptions& opt,
                  Command* c) {
  // Without a wrapper, the program runs under its name; with one, the
  // wrapper runs and is handed the program's path.
  c->words = opt.prefix;
  c->words.push_back(opt.prefix.empty() ? name : path);
  c->words.insert(c->words.end(), args.begin(), args.end());
  // The pointers are taken once words is complete, because a later push_back could move the
  // strings and leave argv dangling.
  for (std::string& w : c->words) c->argv.push_back(&w[0]);
  c->argv.push_back(nullptr);
}

// Sets up the child's descriptors, folder and limits and runs the command;
// calls only what is safe after a fork.
[[noreturn]] void exec_child(const char* path, const char* dir,
                             char* const* argv, const RunOptions& opt, int out,
                             int err) {
  // Descriptor 1 is set first, since err_to_out makes 2 a copy of whatever 1 is by then.
  dup2(opt.stdout_fd >= 0 ? opt.stdout_fd : out, 1);
  dup2(opt.err_to_out ? 1 : err, 2);
  // Ignored signals stay ignored across exec, so the defaults are restored here; otherwise a write
  // past the size limit would return an error instead of ending the program.
  for (int sig : {SIGXFSZ, SIGPIPE}) signal(sig, SIG_DFL);
  if (opt.close_stdin) {
    close(0);
  } else if (opt.stdin_fd >= 0) {
    dup2(opt.stdin_fd, 0);
  } else {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
  }
  if (opt.close_fd >= 0) close(opt.close_fd);
  if (chdir(dir) != 0) _exit(127);
  if (opt.fsize_limit >= 0) {
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(opt.fsize_limit);
    setrlimit(RLIMIT_FSIZE, &rl);
  }
  // execv uses path as given, so a relative one is resolved from the new folder, while execvp
  // looks the wrapper up in PATH.
  if (opt.prefix.empty())
    execv(path, argv);
  else
    execvp(argv[0], argv);
  _exit(127);
}

// Reads both pipes to their end, whichever fills first.
void drain(int out, int err, RunResult* r) {
  struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* dest[2] = {&r->out, &r->err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; i++) {
      // A pipe at its end may report POLLHUP without POLLIN, so any event leads to a read, and a
      // result of 0 closes it. poll skips entries whose fd is negative.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        open_count--;
      } else {
        dest[i]->append(buf, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace

RunResult run_vek_in(const std::string& dir,
                     const std::vector<std::string>& args,
                     const RunOptions& opt) {
  return run_program_in(vek_path(), "vek", dir, args, opt);
}

RunResult run_vekcheck_in(const std::string& dir,
                          const std::vector<std::string>& args,
                          const RunOptions& opt) {
  return run_program_in(vekcheck_path(), "vekcheck", dir, args, opt);
}

RunResult run_program_in(const std::string& path, const std::string& name,
                         const std::string& dir,
                         const std::vector<std::string>& args,
                         const RunOptions& opt) {
  RunResult r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    perror("pipe");
    abort();
  }
  Command command;
  form_command(path, name, args, opt, &command);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    exec_child(path.c_str(), dir.c_str(), command.argv.data(), opt, out[1],
               err[1]);
  }
  // The parent must drop its write ends, or the pipes would never reach their end and drain would
  // wait forever.
  close(out[1]);
  close(err[1]);
  drain(out[0], err[0], &r);
  int status;
  // Waiting comes after draining, because a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}
