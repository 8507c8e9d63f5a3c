// The text, JSON and SARIF outputs.
#include "check/output.h"

#include <stdio.h>
#include <string.h>

#include "check/json.h"
#include "check/kinds.h"

namespace {

// The version in this address and the "2.1.0" that begin_sarif writes name the same format, so the
// two change together.
constexpr char kSarifSchema[] =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
    "sarif-schema-2.1.0.json";

// Takes text that is JSON already, or plain console text: nothing is escaped here. Strings that
// come from a finding or a file name go through field, put_json_string or put_uri in the JSON and
// SARIF parts.
void put_text(Writer* w, const char* s) { put(w, s, strlen(s)); }

// Writes "name": and the string value, after a comma unless first.
void field(Writer* w, const char* name, const char* s, size_t n,
           bool first = false) {
  if (!first) put(w, ",", 1);
  put_json_string(w, name);
  put(w, ":", 1);
  put_json_string(w, s, n);
}

// A call with a literal true as its fourth argument lands here, since bool matches exactly, while
// a size_t length picks the form above.
void field(Writer* w, const char* name, const char* s, bool first = false) {
  field(w, name, s, strlen(s), first);
}

// The comma is unconditional, so this cannot write the first member of an object. Where a number
// comes first, as "line" does, the caller writes the name by hand and calls put_number.
void number_field(Writer* w, const char* name, long long n) {
  put(w, ",", 1);
  put_json_string(w, name);
  put(w, ":", 1);
  put_number(w, n);
}

// The index of the kind in the list of kinds (the SARIF rules).
long long kind_index(const char* kind) {
  // The index is the position in kTexts, the same order in which put_rules writes the rules, so a
  // result's ruleIndex finds its rule. The kinds are compared by their text, not by pointer.
  long long i = 0;
  for (const kinds::KindText& k : kinds::kTexts) {
    if (strcmp(k.kind, kind) == 0) return i;
    i++;
  }
  // For a kind that is not in the list; SARIF takes -1 as no index given.
  return -1;
}

// Writes lines as a JSON array of strings.
void put_lines(Writer* w, const PldLines& lines) {
  put(w, "[", 1);
  for (size_t i = 0; i < lines.count; i++) {
    if (i > 0) put(w, ",", 1);
    put_json_string(w, lines.line[i].text, lines.line[i].len);
  }
  put(w, "]", 1);
}

// Writes the text that a change puts in: as text when it is UTF-8, else as
// base64 of its bytes, so that it comes out exact.
void put_content(Writer* w, const char* text, size_t len) {
  // Passes first as true, so the caller has to write the brace or comma that goes before. A JSON
  // text must be UTF-8, which is why other bytes cannot go in as they are: the four bytes L, E9,
  // CR, LF become "TOkNCg==".
  if (is_utf8(text, len)) return field(w, "text", text, len, true);
  put_text(w, "\"binary\":");
  put_base64(w, text, len);
}

void put_json_fix(Writer* w, const FindingRecord& r) {
  put_text(w, ",\"fix\":[");
  for (size_t i = 0; i < r.changes; i++) {
    const PldChange& c = r.change[i];
    put_text(w, i > 0 ? ",{\"line\":" : "{\"line\":");
    put_number(w, c.line);
    number_field(w, "lines", c.lines);
    put(w, ",", 1);
    put_content(w, r.change_text + c.at, c.len);
    put(w, "}", 1);
  }
  put(w, "]", 1);
}

void put_json_record(Output* o, const FindingRecord& r, bool fixed) {
  Writer* w = o->out;
  const Finding& f = *r.finding;
  // The comma depends on the records written before this one; put_finding_record raises the count
  // only after this returns.
  put_text(w, o->findings > 0 ? ",\n{\"line\":" : "\n{\"line\":");
  put_number(w, r.line);
  number_field(w, "first_column", f.column);
  number_field(w, "last_column", f.last_column);
  field(w, "severity", f.severity == Severity::warning ? "warning" : "note");
  field(w, "kind", f.kind);
  field(w, "text", f.text, f.len);
  field(w, "cause", r.cause, r.cause_len);
  field(w, "advice", r.advice);
  put_text(w, ",\"vek_lines\":");
  put_lines(w, r.vek);
  put_text(w, ",\"meant_lines\":");
  put_lines(w, r.meant);
  put_text(w, fixed ? ",\"fixed\":true" : ",\"fixed\":false");
  put_json_fix(w, r);
  put(w, "}", 1);
}

// A region of whole lines of vek's NAME.pld: from the start of line c.line
// to the start of the line after the last that it replaces.
void put_deleted_region(Writer* w, const PldChange& c) {
  put_text(w, "\"deletedRegion\":{\"startLine\":");
  put_number(w, c.line);
  number_field(w, "startColumn", 1);
  number_field(w, "endLine", c.line + c.lines);
  number_field(w, "endColumn", 1);
  put(w, "}", 1);
}

// All changes go into one fix as replacements in one file, since SARIF reads several fixes as
// alternatives, while these belong together.
void put_sarif_fix(Output* o, const FindingRecord& r) {
  Writer* w = o->out;
  put_text(w, ",\"fixes\":[{\"artifactChanges\":[{\"artifactLocation\":{");
  put_text(w, "\"uri\":");
  put_uri(w, o->pldfile);
  put_text(w, "},\"replacements\":[");
  for (size_t i = 0; i < r.changes; i++) {
    put_text(w, i > 0 ? ",{" : "{");
    put_deleted_region(w, r.change[i]);
    put_text(w, ",\"insertedContent\":{");
    put_content(w, r.change_text + r.change[i].at, r.change[i].len);
    put_text(w, "}}");
  }
  // Closes, in order, replacements, the artifact change, artifactChanges, the fix and fixes.
  put_text(w, "]}]}]");
}

void put_sarif_result(Output* o, const FindingRecord& r) {
  Writer* w = o->out;
  const Finding& f = *r.finding;
  put_text(w, o->findings > 0 ? ",\n{" : "\n{");
  field(w, "ruleId", f.kind, true);
  number_field(w, "ruleIndex", kind_index(f.kind));
  field(w, "level", f.severity == Severity::warning ? "warning" : "note");
  put_text(w, ",\"message\":{");
  field(w, "text", f.text, f.len, true);
  put_text(w, "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":");
  put_text(w, "{\"uri\":");
  put_uri(w, o->rptfile);
  put_text(w, "},\"region\":{\"startLine\":");
  put_number(w, r.line);
  number_field(w, "startColumn", f.column);
  // last_column is the last byte of the finding, but SARIF's endColumn is the one after it:
  // columns 3 to 5 give 3 and 6.
  number_field(w, "endColumn", f.last_column + 1);
  put_text(w, "}}}]");
  // The member is left out when there is nothing to change, unlike JSON's empty array.
  if (r.changes > 0) put_sarif_fix(o, r);
  put(w, "}", 1);
}

void put_rules(Writer* w) {
  bool first = true;
  for (const kinds::KindText& k : kinds::kTexts) {
    put_text(w, first ? "\n{" : ",\n{");
    first = false;
    field(w, "id", k.kind, true);
    put_text(w, ",\"shortDescription\":{");
    field(w, "text", k.summary, true);
    put_text(w, "},\"help\":{");
    field(w, "text", k.advice, true);
    put_text(w, "},\"defaultConfiguration\":{");
    // The level rests on the order of kTexts: kinds before kOptions are warnings, and kOptions and
    // those after it are notes. A new kind has to be put on the right side of it.
    const bool note = kind_index(k.kind) >= kind_index(kinds::kOptions);
    field(w, "level", note ? "note" : "warning", true);
    put_text(w, "}}");
  }
}

// Leaves the log, its run and the results array open. The results of all designs go into that one
// array, and end_output closes it.
void begin_sarif(Output* o) {
  Writer* w = o->out;
  put_text(w, "{");
  field(w, "$schema", kSarifSchema, true);
  field(w, "version", "2.1.0");
  put_text(w, ",\"runs\":[{\"tool\":{\"driver\":{");
  field(w, "name", "vekcheck", true);
  field(w, "version", o->version);
  put_text(w, ",\"rules\":[");
  put_rules(w);
  put_text(w, "]}},\"results\":[");
}

}  // namespace

const char* outcome_name(FixOutcome outcome) {
  switch (outcome) {
    case FixOutcome::written:
      return "written";
    case FixOutcome::unchanged:
      return "unchanged";
    case FixOutcome::own_lines:
      return "own-lines";
    case FixOutcome::refused:
      return "refused";
    case FixOutcome::no_file:
      return "not-written";
    // Leaves the switch for the return below, which also gives a result for a value outside the
    // enumeration. Without a default, a compiler can warn of an outcome that has no case.
    case FixOutcome::failed:
      break;
  }
  return "failed";
}

void begin_output(Output* o) {
  if (o->format == Format::sarif) return begin_sarif(o);
  if (o->format != Format::json) return;
  put_text(o->out, "{");
  field(o->out, "tool", "vekcheck", true);
  field(o->out, "version", o->version);
  put_text(o->out, ",\"designs\":[");
}

void begin_design(Output* o, const char* name, const char* rptfile,
                  const char* pldfile) {
  // Only the pointers are kept, so both names must live until the design's last finding and its
  // end are written.
  o->rptfile = rptfile;
  o->pldfile = pldfile;
  // SARIF's count runs on over the designs, because their results share one array: a reset would
  // drop the comma before the next design's first result.
  if (o->format != Format::sarif) o->findings = 0;
  if (o->format != Format::json) return;
  Writer* w = o->out;
  put_text(w, o->designs++ > 0 ? ",\n{" : "\n{");
  field(w, "name", name, true);
  field(w, "report", rptfile);
  field(w, "design_file", pldfile);
  put_text(w, ",\"findings\":[");
}

void put_text_finding(Output* o, long long line, const Finding& f, bool fixed) {
  Writer* w = o->out;
  const bool warning = f.severity == Severity::warning;
  // The longest text is 53 characters, with two numbers of 20, so it fits and n is the whole
  // length. The file name and the finding's text have no such bound and are written apart.
  char where[80];
  const int n = snprintf(where, sizeof where, ":%lld:%lld: %s: ", line,
                         f.column, warning ? "warning" : "note");
  put_text(w, o->rptfile);
  put(w, where, static_cast<size_t>(n));
  put(w, f.text, f.len);
  if (fixed) {
    put_text(w, warning ? "; fixed in " : "; expanded in ");
    put_text(w, o->pldfile);
  }
  put_text(w, " [");
  put_text(w, f.kind);
  put_text(w, "]\n");
}

void put_finding_record(Output* o, const FindingRecord& r, bool fixed) {
  if (o->format == Format::json) put_json_record(o, r, fixed);
  if (o->format == Format::sarif) put_sarif_result(o, r);
  // Counted after the writing, since the writers above take a count of 0 to mean that no comma is
  // due.
  o->findings++;
}

void end_design(Output* o, const DesignEnd& e) {
  Writer* w = o->out;
  if (o->format == Format::text) {
    // A report that was not read to its end gets no count line, whose numbers would be partial.
    // JSON still has to close the design, and says "checked":false instead.
    if (!e.checked) return;
    char count[80];
    const int n = snprintf(count, sizeof count, ": %ld warning%s, %ld note%s\n",
                           e.warnings, e.warnings == 1 ? "" : "s", e.notes,
                           e.notes == 1 ? "" : "s");
    put_text(w, o->rptfile);
    return put(w, count, static_cast<size_t>(n));
  }
  if (o->format != Format::json) return;
  put_text(w, e.checked ? "],\"checked\":true" : "],\"checked\":false");
  number_field(w, "warnings", e.warnings);
  number_field(w, "notes", e.notes);
  // Without --fix the pointer is null and the object is left out. Expanded ranges are counted
  // apart from fixed warnings, so not_fixed takes away only the latter: 3 warnings with 1 fixed
  // leave 2.
  if (e.fix != nullptr) {
    put_text(w, ",\"fix\":{");
    field(w, "outcome", e.fix, true);
    number_field(w, "fixed", e.fixed);
    number_field(w, "expanded", e.expanded);
    number_field(w, "not_fixed", e.warnings - e.fixed);
    put(w, "}", 1);
  }
  put(w, "}", 1);
}

// Closes what begin_output opened, after the last end_design. Only SARIF uses successful; in JSON
// each design carries its own "checked", and the text needs no ending.
void end_output(Output* o, bool successful) {
  if (o->format == Format::json) put_text(o->out, "\n]}\n");
  if (o->format != Format::sarif) return;
  put_text(o->out, "\n],\"invocations\":[{\"executionSuccessful\":");
  put_text(o->out, successful ? "true}]}]}\n" : "false}]}]}\n");
}
