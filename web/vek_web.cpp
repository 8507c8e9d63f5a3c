// The page's one entry point into vek and vekcheck, built for the browser.
//
// The page's worker asks vek_web_files for the names of a dropped report's
// files (page_data's page_files gives every one of them), puts the report
// into a folder of its own on the virtual file system as NAME.rpt, makes
// that folder the working one and calls vek_web_convert. That runs the check
// and the walk of the page's rows, keeping them in a store of the design's own,
// then vek's run and vekcheck's runs exactly as the command line runs them,
// their console caught in files: NAME.vek and NAME.pld as vek writes them,
// vek.console with vek's console bytes, vekcheck.out with vekcheck's standard
// output, and fix/NAME.pld as vekcheck --fix writes it. The worker then removes
// them; vek_web_write makes one again when the page saves it, and
// vek_web_rows gives the rows that the page shows. Every text for the page
// goes out through vek_web_post, a JSON object at a time.
#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "check/vekcheck.h"
#include "driver/driver.h"
#include "web/page_data.h"
#include "web/row_store.h"

// Hands one JSON text to the worker, which passes it on to the page.
EM_JS(void, vek_web_post, (const char* text, size_t n),
      { Module["onPost"](UTF8ToString(text, n)); });

namespace {

constexpr long long kChunkLines = 2000;

// The rows of every design that the page shows, by the page's id.
std::map<int, RowStore> g_stores;

void post(const std::string& json) { vek_web_post(json.data(), json.size()); }

// The rows on their way to the store, and to the page a chunk at a time:
// for each row the lines it takes with its columns side by side and
// stacked and the severities of its findings, the longest lines of the
// chunk, and the rows themselves for the first chunk, so that the page
// shows the top of the report while the rest is still being read.
struct Rows {
  RowStore* store = nullptr;
  std::string lines, stacked, found, rows;
  long long from = 0, in_chunk = 0;
  bool refused = false;  // vek refuses the design (the RAM text)
  // The longest line of the report lines, vek's lines and lines as meant
  // so far, in characters, and at least a report line's width, at which a
  // finding wraps.
  size_t widths[3] = {kFindingWidth, kFindingWidth, kFindingWidth};
};

void widen(size_t* width, const std::vector<RowLine>& lines) {
  for (const RowLine& l : lines) *width = std::max(*width, l.text.size());
}

void flush_rows(Rows* r) {
  if (r->in_chunk == 0) return;
  std::string json = "{\"t\":\"rows\",\"from\":" + std::to_string(r->from);
  json += ",\"n\":[" + r->lines + "],\"s\":[" + r->stacked + "],\"f\":[" +
          r->found + "],\"w\":[" + std::to_string(r->widths[0]) + ',' +
          std::to_string(r->widths[1]) + ',' + std::to_string(r->widths[2]) +
          ']';
  if (!r->rows.empty()) json += ",\"rows\":[" + r->rows + "]";
  post(json + '}');
  r->from += r->in_chunk;
  r->lines.clear();
  r->stacked.clear();
  r->found.clear();
  r->rows.clear();
  r->in_chunk = 0;
}

// The severities of findings, one letter each: "w" or "n".
std::string severities(const std::vector<PageFinding>& findings) {
  std::string s;
  for (const PageFinding& f : findings) s += f.warning ? 'w' : 'n';
  return s;
}

bool put_row(void* context, const PageRow& row) {
  Rows* r = static_cast<Rows*>(context);
  const long long index = r->store->size();
  r->store->add(row);
  if (r->in_chunk > 0) {
    r->lines += ',';
    r->stacked += ',';
  }
  r->lines += std::to_string(row_lines(row, false));
  r->stacked += std::to_string(row_lines(row, true));
  r->widths[0] = std::max(r->widths[0], row.text.size());
  widen(&r->widths[1], row.vek);
  widen(&r->widths[2], row.meant);
  r->refused = r->refused || vek_refuses(row.findings);
  if (!row.findings.empty()) {
    if (!r->found.empty()) r->found += ',';
    r->found +=
        "[" + std::to_string(index) + ",\"" + severities(row.findings) + "\"]";
  }
  if (index < kChunkLines) {
    if (index > 0) r->rows += ',';
    append_row_json(&r->rows, row);
  }
  if (++r->in_chunk == kChunkLines) flush_rows(r);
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
  const std::string text =
      stderr_text(command, file_head(file, kStderrShown + 1));
  if (!text.empty()) post_message("stderr", text);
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

void post_findings_count(const WalkFindings& found, long long lines) {
  std::string json;
  append_count_json(&json, found, lines);
  post(json);
}

// The findings that the check told after their line's row had gone, kept
// at their rows: for the page, each row's index, the finding's severity and
// the lines it takes.
void post_late_findings(RowStore* store, const std::vector<PageFinding>& late) {
  std::string json;
  for (const PageFinding& f : late) {
    const long long index = store->add_late(f);
    if (index < 0) continue;
    json += json.empty() ? "{\"t\":\"late\",\"f\":[" : ",";
    json += "[" + std::to_string(index) + ",\"" + (f.warning ? "w" : "n") +
            "\"," + std::to_string(finding_lines(f)) + "]";
  }
  if (!json.empty()) post(json + "]}");
}

// vek's run for the design: NAME.vek, NAME.pld and its console.
int run_vek_for(const PageFiles& f) {
  const char* argv[] = {"vek", f.design.c_str()};
  return run_caught(vek_main, 2, argv, f.console.c_str(), f.console.c_str());
}

// vekcheck's run: its standard output and error. "--" first, so that a
// name that begins with "-" is a name.
int run_check_for(const PageFiles& f) {
  const char* argv[] = {"vekcheck", "--", f.design.c_str()};
  return run_caught(run_vekcheck, 3, argv, f.check_out.c_str(),
                    f.check_err.c_str());
}

// The fixed NAME.pld, written by vekcheck --fix in a folder of its own
// beside a link to the report, so that vek's NAME.pld stays as vek wrote
// it. A vekcheck without --fix writes nothing there.
int run_fix_for(const PageFiles& f) {
  mkdir(f.fix_dir.c_str(), 0755);
  symlink(("../" + f.rpt).c_str(), (f.fix_dir + '/' + f.rpt).c_str());
  const char* argv[] = {"vekcheck", "--fix", "--", f.design.c_str()};
  int status = kCheckFailed;
  if (chdir(f.fix_dir.c_str()) == 0) {
    status = run_caught(run_vekcheck, 4, argv, f.check_out.c_str(),
                        f.check_err.c_str());
    chdir("..");
  }
  return status;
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
// being the design name and design the page's id for it, whose rows it
// keeps; returns 0 when the page shows the report, 1 when it does not (the
// report could not be read, or it holds too much), which a message says.
// Every outcome is told through vek_web_post.
EMSCRIPTEN_KEEPALIVE int vek_web_convert(const char* name, int design) {
  const PageFiles files = page_files(name);
  const std::string& rpt = files.rpt;
  std::string regions;
  append_regions_json(&regions);
  post(regions);
  Failure fail;
  Rows rows;
  rows.store = &g_stores[design];
  WalkFindings findings;
  const bool walked = walk_rows(rpt.c_str(), name, RowVisitor{put_row, &rows},
                                &findings, &fail);
  flush_rows(&rows);
  if (!walked || findings.too_much_at > 0) {
    g_stores.erase(design);
    post_message("refuse", walked ? too_much_message(rpt.c_str(), findings)
                                  : failure_message(rpt.c_str(), fail));
    return 1;
  }
  post_late_findings(rows.store, findings.late);
  post_findings_count(findings, rows.store->size());
  post("{\"t\":\"table\"}");  // every row is there; the files follow
  if (!findings.design) post_message("warn", no_design_message(rpt.c_str()));
  const int vek_status = run_vek_for(files);
  if (rows.refused)
    post_message("warn", refusal_message(rpt.c_str(), files.pld.c_str()));
  const int check_status = run_check_for(files);
  const int fix_status = run_fix_for(files);
  post_stderr(files.check_err.c_str(), std::string("vekcheck ") + name);
  post_stderr(files.fix_err.c_str(), std::string("vekcheck --fix ") + name);
  std::string saves = "{\"t\":\"saves\",\"files\":";
  append_saves_json(&saves, files);
  post(saves + "}");
  post("{\"t\":\"done\",\"vek_status\":" + std::to_string(vek_status) +
       ",\"vekcheck_status\":" + std::to_string(check_status) +
       ",\"fix_status\":" + std::to_string(fix_status) + '}');
  return 0;
}

// Posts the rows [from, to) of the design that the page's id names, as
// {"t":"rows","from":from,"rows":[...]}; returns 0, or 1 when no rows of
// that design are kept.
EMSCRIPTEN_KEEPALIVE int vek_web_rows(int design, double from, double to) {
  const auto it = g_stores.find(design);
  if (it == g_stores.end()) return 1;
  const long long a = static_cast<long long>(from);
  std::string json =
      "{\"t\":\"rows\",\"from\":" + std::to_string(a < 0 ? 0 : a) +
      ",\"rows\":[";
  it->second.append_json(&json, a, static_cast<long long>(to));
  post(json + "]}");
  return 0;
}

// Writes again, in the working folder that holds NAME.rpt, what one run
// writes for the design name: 0 vek's NAME.vek and NAME.pld, 1 the fixed
// fix/NAME.pld, 2 vekcheck's findings in vekcheck.out; returns the run's
// exit status (that of a failed check for another number).
EMSCRIPTEN_KEEPALIVE int vek_web_write(const char* name, int which) {
  const PageFiles files = page_files(name);
  switch (which) {
    case 0:
      return run_vek_for(files);
    case 1:
      return run_fix_for(files);
    case 2:
      return run_check_for(files);
  }
  return kCheckFailed;
}

// The texts that the page shows by itself, as append_page_texts_json
// gives them; the text holds until the next call.
EMSCRIPTEN_KEEPALIVE const char* vek_web_texts() {
  static std::string json;
  json.clear();
  append_page_texts_json(&json);
  return json.c_str();
}

// The files of the runs for a dropped file named file_name, as
// append_files_json gives them; the text holds until the next call.
EMSCRIPTEN_KEEPALIVE const char* vek_web_files(const char* file_name) {
  static std::string json;
  json.clear();
  append_files_json(&json, page_files(design_name_of(file_name).c_str()));
  return json.c_str();
}

// Forgets the rows kept for the design that the page's id names.
EMSCRIPTEN_KEEPALIVE void vek_web_forget(int design) { g_stores.erase(design); }

}  // extern "C"
