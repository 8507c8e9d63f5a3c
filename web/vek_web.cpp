// The page's one entry point into vek and vekcheck, built for the browser.
//
// The page's worker puts the dropped report into a folder of its own on the
// virtual file system as NAME.rpt, makes that folder the working one and
// calls vek_web_convert. That runs the check and the walk of the page's
// records, then vek's run and vekcheck's run exactly as the command line
// runs them, their console caught in files: NAME.vek and NAME.pld as vek
// writes them, vek.console with vek's console bytes, vekcheck.out with
// vekcheck's standard output, and fix/NAME.pld as vekcheck --fix writes
// it. Every text for the page goes out
// through vek_web_post, a JSON object at a time.
#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check/meaning.h"
#include "check/vekcheck.h"
#include "driver/driver.h"
#include "web/page_data.h"

// Hands one JSON text to the worker, which passes it on to the page.
EM_JS(void, vek_web_post, (const char* text, size_t n),
      { Module["onPost"](UTF8ToString(text, n)); });

namespace {

constexpr long long kChunkLines = 2000;

void post(const std::string& json) { vek_web_post(json.data(), json.size()); }

// The rows on their way to the page, a chunk at a time, and what they show
// of the design as a whole.
struct Rows {
  std::string chunk;
  long long in_chunk = 0;
  long long statements = 0;  // chip lines, declarations and equations
};

void flush_rows(Rows* rows) {
  if (rows->in_chunk == 0) return;
  post("{\"t\":\"rows\",\"rows\":[" + rows->chunk + "]}");
  rows->chunk.clear();
  rows->in_chunk = 0;
}

bool put_row(void* context, const PageRow& row) {
  Rows* rows = static_cast<Rows*>(context);
  if (row.region == 'd') {
    const Statement s =
        read_meaning(row.text.data(), row.text.size()).statement;
    rows->statements += s == Statement::chip || s == Statement::declaration ||
                        s == Statement::equation;
  }
  if (rows->in_chunk > 0) rows->chunk += ',';
  append_row_json(&rows->chunk, row);
  if (++rows->in_chunk == kChunkLines) flush_rows(rows);
  return true;
}

void post_message(const char* type, const std::string& text) {
  std::string json = "{\"t\":\"";
  json += type;
  json += "\",\"text\":";
  append_json_text(&json, text.data(), text.size());
  json += '}';
  post(json);
}

// The first bytes of a file that a run wrote, up to limit; empty when
// there is none.
std::string file_head(const char* file, size_t limit) {
  std::string text;
  const int fd = open(file, O_RDONLY);
  if (fd < 0) return text;
  char buf[4096];
  ssize_t n;
  while (text.size() < limit && (n = read(fd, buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  close(fd);
  if (text.size() > limit) text.resize(limit);
  return text;
}

// What a run of vekcheck wrote to its standard error, for the page to
// show with the command that wrote it.
void post_stderr(const char* file, const std::string& command) {
  constexpr size_t kLimit = 64 << 10;
  std::string text = file_head(file, kLimit + 1);
  if (text.empty()) return;
  if (text.size() > kLimit) {
    text.resize(kLimit);
    text += "\n(and more)";
  }
  std::string json = "{\"t\":\"stderr\",\"command\":";
  append_json_text(&json, command.data(), command.size());
  json += ",\"text\":";
  append_json_text(&json, text.data(), text.size());
  json += '}';
  post(json);
}

// Runs a command with its standard output going to out_file and its
// standard error to err_file (the same file for the console as one sees
// it); returns its exit status.
int run_caught(int (*run)(int, const char* const*), int argc,
               const char* const* argv, const char* out_file,
               const char* err_file) {
  for (const char* f : {out_file, err_file}) {
    int fd = open(f, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) close(fd);
  }
  int out = open(out_file, O_WRONLY | O_APPEND);
  int err = open(err_file, O_WRONLY | O_APPEND);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  // Descriptors 1 and 2 stay open on the files, so that the next open
  // never takes their place.
  return run(argc, argv);
}

// vek's run, as the command line's main runs it.
int vek_main(int argc, const char* const* argv) {
  return run_vek(argc - 1, argv + 1);
}

void post_findings_count(const std::vector<PageFinding>& findings) {
  long long warnings = 0;
  for (const PageFinding& f : findings) warnings += f.warning;
  std::string json = "{\"t\":\"count\",\"warnings\":";
  json += std::to_string(warnings);
  json += ",\"notes\":";
  json += std::to_string(static_cast<long long>(findings.size()) - warnings);
  json += '}';
  post(json);
}

// The findings that the check told after their line's row had gone, for
// the page to put at their lines: [line, finding].
void post_late_findings(const std::vector<PageFinding>& late) {
  if (late.empty()) return;
  std::string json = "{\"t\":\"late\",\"findings\":[";
  for (size_t i = 0; i < late.size(); i++) {
    if (i > 0) json += ',';
    json += '[';
    json += std::to_string(late[i].line);
    json += ',';
    append_finding_json(&json, late[i]);
    json += ']';
  }
  json += "]}";
  post(json);
}

std::string file_of(const char* name, const char* ext) {
  return std::string(name) + ext;
}

}  // namespace

extern "C" {

// Tells whether the page takes the file (its name rpt, its first n bytes
// head, its size): 1 when it does, else 0 after posting the message that
// says why.
EMSCRIPTEN_KEEPALIVE int vek_web_intake(const char* rpt, const char* head,
                                        size_t n, double size) {
  const long long bytes = static_cast<long long>(size);
  const Intake intake = classify(head, n, bytes);
  if (intake == Intake::report) return 1;
  post_message("refuse", intake_message(intake, rpt, bytes));
  return 0;
}

// Converts and checks NAME.rpt of the working folder for the page, NAME
// being the design name; returns 0 when the page shows the report, 1 when
// the report could not be read, which a message says. Every outcome is
// told through vek_web_post.
EMSCRIPTEN_KEEPALIVE int vek_web_convert(const char* name) {
  const std::string rpt = file_of(name, ".rpt");
  Failure fail;
  Rows rows;
  WalkFindings findings;
  const bool walked = walk_rows(rpt.c_str(), name, RowVisitor{put_row, &rows},
                                &findings, &fail);
  flush_rows(&rows);
  if (!walked || findings.too_much_at > 0) {
    post_message("refuse", walked ? too_much_message(rpt.c_str(), findings)
                                  : failure_message(rpt.c_str(), fail));
    return 1;
  }
  post_late_findings(findings.late);
  post_findings_count(findings.all);
  post("{\"t\":\"table\"}");  // every row is there; the files follow
  if (rows.statements == 0)
    post_message("warn", rpt +
                             " holds no design: none of its lines after the "
                             "seven header lines is a chip line, a pin or "
                             "node declaration or an equation. Is it the "
                             "report that PLDshell wrote for the design?");
  const char* vek_argv[] = {"vek", name};
  const int vek_status =
      run_caught(vek_main, 2, vek_argv, "vek.console", "vek.console");
  const std::string refusal =
      refusal_message(findings.all, rpt.c_str(), file_of(name, ".pld").c_str());
  if (!refusal.empty()) post_message("warn", refusal);
  // "--" first, so that a name that begins with "-" is a name.
  const char* check_argv[] = {"vekcheck", "--", name};
  const int check_status =
      run_caught(run_vekcheck, 3, check_argv, "vekcheck.out", "vekcheck.err");
  // The fixed NAME.pld, written by vekcheck --fix in a folder of its own
  // beside a link to the report, so that vek's NAME.pld stays as vek wrote
  // it. A vekcheck without --fix writes nothing there.
  mkdir("fix", 0755);
  symlink(("../" + rpt).c_str(), ("fix/" + rpt).c_str());
  const char* fix_argv[] = {"vekcheck", "--fix", "--", name};
  int fix_status = kCheckFailed;
  if (chdir("fix") == 0) {
    fix_status =
        run_caught(run_vekcheck, 4, fix_argv, "vekcheck.out", "vekcheck.err");
    chdir("..");
  }
  post_stderr("vekcheck.err", std::string("vekcheck ") + name);
  post_stderr("fix/vekcheck.err", std::string("vekcheck --fix ") + name);
  std::string saves = "{\"t\":\"saves\",\"files\":";
  append_saves_json(&saves, name);
  post(saves + "}");
  std::string json = "{\"t\":\"done\",\"vek_status\":";
  json += std::to_string(vek_status);
  json += ",\"vekcheck_status\":";
  json += std::to_string(check_status);
  json += ",\"fix_status\":";
  json += std::to_string(fix_status);
  json += '}';
  post(json);
  return 0;
}

}  // extern "C"
