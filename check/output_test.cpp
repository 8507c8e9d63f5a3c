// The outputs, written from hand-made records: every field of a finding
// with a fix of several changes, in JSON and in SARIF, the rules of the
// log, the end of a run that failed, and the names of --fix's outcomes.
#include "check/output.h"

#include <string>

#include "check/kinds.h"
#include "gtest/gtest.h"
#include "tests/written.h"

namespace {

// What f writes into an Output of the format, as a string.
template <typename F>
std::string written(Format format, F f) {
  // Each call gets a new Output, so the counts that decide the commas start at 0. Nothing is begun
  // here: f calls begin_output itself if its test wants the beginning.
  return written_by([&](Writer* w) {
    Output o;
    o.format = format;
    o.out = w;
    o.version = "9.9";
    f(&o);
  });
}

// A finding on line 12, columns 3 to 5, whose fix has two changes of
// vek's file: lines 4 and 5 as one line, and a line in Latin-1 inserted
// before line 9.
void put_record_with_two_changes(Output* o) {
  // Static, as are the tables below. The end of this function changes severity and fixed, so each
  // call has to set both again before the first record.
  static Finding f;
  start(&f, Severity::warning, 3, kinds::kLateStop);
  f.last_column = 5;
  append(&f, "cause: more");
  end_cause(&f);
  // The cause is the first 5 bytes of the text, "cause", without ": more"; the record below points
  // into the same text.
  f.cause_len = 5;
  f.fixed = true;
  // Seven bytes: "A" with CR LF is bytes 0 to 2, and the Latin-1 line is bytes 3 to 6. The lone E9
  // is not valid UTF-8, which sends the second change through base64.
  static const char kText[] = "A\r\nL\xe9\r\n";
  // Each entry is the line, the number of lines replaced, the offset in kText and the length. The
  // offsets and lengths must follow any edit of kText.
  static const PldChange kChanges[] = {{4, 2, 0, 3}, {9, 0, 3, 4}};
  static const PldLine kVek[] = {{"a", 1, false}, {";n", 2, true}};
  static const PldLine kMeant[] = {{"A", 1, false}};
  FindingRecord r;
  r.line = 12;
  r.finding = &f;
  r.cause = f.text;
  r.cause_len = f.cause_len;
  r.advice = "Do it.";
  r.vek = PldLines{kVek, 2};
  r.meant = PldLines{kMeant, 1};
  r.change = kChanges;
  r.changes = 2;
  r.change_text = kText;
  begin_design(o, "d", "d.rpt", "my d.pld");
  put_finding_record(o, r, f.fixed);
  // The second record is the same finding as a note without changes. It shows the comma between
  // records, the other severity, and what each format does when there is no fix; the pointer to
  // the changes stays set but is not read.
  r.changes = 0;
  f.severity = Severity::note;
  f.fixed = false;
  put_finding_record(o, r, f.fixed);
}

TEST(Output, JsonRecordHoldsEveryFieldAndEachChange) {
  const std::string out = written(Format::json, [](Output* o) {
    put_record_with_two_changes(o);
    // The counts are set by hand: end_design prints what it is given and does not count the
    // records. With end.fix left null, the design has no "fix" object of its own.
    DesignEnd end;
    end.checked = true;
    end.warnings = 1;
    end.notes = 1;
    end_design(o, end);
    end_output(o, true);
  });
  EXPECT_EQ(out,
            "\n{\"name\":\"d\",\"report\":\"d.rpt\",\"design_file\":\"my "
            "d.pld\",\"findings\":[\n"
            "{\"line\":12,\"first_column\":3,\"last_column\":5,\"severity\":"
            "\"warning\",\"kind\":\"late-stop\",\"text\":\"cause: more\","
            "\"cause\":\"cause\",\"advice\":\"Do it.\",\"vek_lines\":[\"a\","
            "\";n\"],\"meant_lines\":[\"A\"],\"fixed\":true,\"fix\":[{"
            "\"line\":4,\"lines\":2,\"text\":\"A\\u000d\\u000a\"},{\"line\":9,"
            "\"lines\":0,\"binary\":\"TOkNCg==\"}]},\n"
            "{\"line\":12,\"first_column\":3,\"last_column\":5,\"severity\":"
            "\"note\",\"kind\":\"late-stop\",\"text\":\"cause: more\","
            "\"cause\":\"cause\",\"advice\":\"Do it.\",\"vek_lines\":[\"a\","
            "\";n\"],\"meant_lines\":[\"A\"],\"fixed\":false,\"fix\":[]}],"
            "\"checked\":true,\"warnings\":1,\"notes\":1}\n]}\n");
}

TEST(Output, SarifResultHasOneFixWithAReplacementForEachChange) {
  const std::string out = written(Format::sarif, [](Output* o) {
    // For SARIF the begin_design in here writes nothing and only sets the file names, so the
    // output starts with the first result.
    put_record_with_two_changes(o);
    end_output(o, false);
  });
  // ruleIndex 10 is the place of late-stop in kTexts and moves when a kind is added or removed
  // before it. The space in "my d.pld" must come out as %20, as the name is a URI here. The second
  // result has no "fixes", and the false given to end_output shows up in the invocation.
  EXPECT_EQ(
      out,
      "\n{\"ruleId\":\"late-stop\",\"ruleIndex\":10,\"level\":\"warning\","
      "\"message\":{\"text\":\"cause: more\"},\"locations\":[{"
      "\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"d.rpt\"},"
      "\"region\":{\"startLine\":12,\"startColumn\":3,\"endColumn\":6}}}]"
      ",\"fixes\":[{\"artifactChanges\":[{\"artifactLocation\":{\"uri\":"
      "\"my%20d.pld\"},\"replacements\":[{\"deletedRegion\":{"
      "\"startLine\":4,\"startColumn\":1,\"endLine\":6,\"endColumn\":1},"
      "\"insertedContent\":{\"text\":\"A\\u000d\\u000a\"}},{"
      "\"deletedRegion\":{\"startLine\":9,\"startColumn\":1,\"endLine\":9,"
      "\"endColumn\":1},\"insertedContent\":{\"binary\":\"TOkNCg==\"}}]}]"
      "}]},\n"
      "{\"ruleId\":\"late-stop\",\"ruleIndex\":10,\"level\":\"note\","
      "\"message\":{\"text\":\"cause: more\"},\"locations\":[{"
      "\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"d.rpt\"},"
      "\"region\":{\"startLine\":12,\"startColumn\":3,\"endColumn\":6}}}]"
      "}\n],\"invocations\":[{\"executionSuccessful\":false}]}]}\n");
}

TEST(Output, SarifHasARuleForEachKindInTheManualsOrder) {
  const std::string out =
      written(Format::sarif, [](Output* o) { begin_output(o); });
  // Serves both as the place to search from and as the mark of the first rule, which has no comma
  // before it. It is 0 only until the first match, since the log's header comes before the rules.
  size_t at = 0;
  int notes = 0;
  for (const kinds::KindText& k : kinds::kTexts) {
    // The summary and advice are joined in unescaped, so this matches only while they hold nothing
    // that JSON has to escape, such as a quote.
    const std::string rule =
        std::string(at == 0 ? "\n{" : ",\n{") + "\"id\":\"" + k.kind +
        "\",\"shortDescription\":{\"text\":\"" + k.summary +
        "\"},\"help\":{\"text\":\"" + k.advice +
        "\"},\"defaultConfiguration\":{\"level\":\"";
    // Searching on from the previous match is what checks the order: a rule written too early
    // would not be found.
    at = out.find(rule, at);
    ASSERT_NE(at, std::string::npos) << k.kind;
    // Adds 1 when the level right after the matched text starts with "note", and 0 for "warning".
    notes += out.compare(at + rule.size(), 4, "note") == 0;
  }
  EXPECT_EQ(notes, 7);  // options-dropped to no-stop-marker
  // The 15 characters are the whole expected ending, with the results array left open for the
  // records.
  EXPECT_EQ(out.substr(out.size() - 15), "]}},\"results\":[");
}

TEST(Output, NamesOfWhatFixMadeOfTheFile) {
  // The table is kept by hand: a new outcome is tested only once it has a row here.
  const struct {
    FixOutcome outcome;
    const char* name;
  } kNames[] = {{FixOutcome::written, "written"},
                {FixOutcome::unchanged, "unchanged"},
                {FixOutcome::own_lines, "own-lines"},
                {FixOutcome::refused, "refused"},
                {FixOutcome::no_file, "not-written"},
                {FixOutcome::failed, "failed"}};
  for (const auto& n : kNames) EXPECT_STREQ(outcome_name(n.outcome), n.name);
}

TEST(Output, TextIsTheFindingLineAndTheCountLine) {
  const std::string out = written(Format::text, [](Output* o) {
    begin_output(o);
    begin_design(o, "d", "d.rpt", "d.pld");
    Finding f;
    start(&f, Severity::note, 7, kinds::kRange);
    append(&f, "t");
    put_text_finding(o, 3, f, false);
    // The same finding three times: a note as it stands, a note that --fix handled, which reads
    // "expanded", and a warning, which reads "fixed".
    put_text_finding(o, 4, f, true);
    f.severity = Severity::warning;
    put_text_finding(o, 5, f, true);
    DesignEnd end;
    end_design(o, end);  // not checked: no count line
    // The two count lines cover the plural endings: only a count of 1 goes without the "s", so 0
    // reads "0 warnings".
    end.checked = true;
    end.warnings = 1;
    end.notes = 2;
    end_design(o, end);
    end.warnings = 0;
    end.notes = 1;
    end_design(o, end);
    end_output(o, true);
  });
  // begin_output, begin_design and end_output add nothing to the text format, so these five lines
  // are the whole output.
  EXPECT_EQ(out,
            "d.rpt:3:7: note: t [range]\n"
            "d.rpt:4:7: note: t; expanded in d.pld [range]\n"
            "d.rpt:5:7: warning: t; fixed in d.pld [range]\n"
            "d.rpt: 1 warning, 2 notes\n"
            "d.rpt: 0 warnings, 1 note\n");
}

}  // namespace
