// End-to-end tests of vekcheck's formats: the JSON document and the SARIF
// log of a small report, field by field, and --format in each mode.
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/run.h"

namespace {

// A report with a range, a name in the blanked columns that holds a byte
// that is no UTF-8, and a stop-marker text in a comment that ends vek's
// copy before the design's last line.
const char kReport[] =
    "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n"
    "CHIP  demo  iFX780\r\n"
    "PIN   3          Q[1:0]     COMBINATORIAL\r\n"
    "PIN 4 L\xe9 COMBINATORIAL ; \"t\"\r\n"
    "B = C ; SIMULATION here\r\n"
    "C = D\r\n";

// The version stands where the texts below have @V@.
std::string versioned(std::string text) {
  // Only the first @V@ is replaced, which is enough because each text passed here names the
  // version once; a text without the mark comes back unchanged.
  const size_t at = text.find("@V@");
  return at == std::string::npos ? text : text.replace(at, 3, VEK_VERSION);
}

const char kJson[] = R"json({"tool":"vekcheck","version":"@V@","designs":[
{"name":"demo","report":"demo.rpt","design_file":"demo.pld","findings":[
{"line":9,"first_column":18,"last_column":23,"severity":"note","kind":"range","text":"vek leaves the range 'Q[1:0]' as it stands: write 'Q1 Q0'","cause":"vek leaves the range 'Q[1:0]' as it stands","advice":"Write them in place of the range, as vekcheck --fix does.","vek_lines":["                 Q[1:0]                  "],"meant_lines":["                 Q1 Q0                  "],"fixed":true,"fix":[{"line":2,"lines":1,"text":"                 Q1 Q0                  \u000d\u000a"}]},
{"line":10,"first_column":7,"last_column":8,"severity":"warning","kind":"blanked-columns","text":"vek blanks columns 1 to 17 of a pin declaration, and 'L\\xe9' starts in column 7: vek writes 28 spaces, where the line means 'L\\xe9 ; \"t\"'","cause":"vek blanks columns 1 to 17 of a pin declaration, and 'L\\xe9' starts in column 7","advice":"Start the name in column 18 (16), as the compiler does.","vek_lines":["                            "],"meant_lines":["      L\\xe9               ; \"t\""],"fixed":true,"fix":[{"line":3,"lines":1,"binary":"ICAgICAgTOkgICAgICAgICAgICAgICA7ICJ0Ig0K"}]},
{"line":11,"first_column":9,"last_column":18,"severity":"warning","kind":"early-stop","text":"'SIMULATION' in the comment ends vek's copy here: this line and the 1 line of the design after it are not converted","cause":"'SIMULATION' in the comment ends vek's copy here","advice":"Reword the text.","vek_lines":[],"meant_lines":["B = C ; SIMULATION here"],"fixed":true,"fix":[{"line":4,"lines":0,"text":"B = C ; SIMULATION here\u000d\u000aC = D\u000d\u000a"}]}],"checked":true,"warnings":2,"notes":1},
{"name":"none","report":"none.rpt","design_file":"none.pld","findings":[],"checked":false,"warnings":0,"notes":0}
]}
)json";

// This stops at the opening of the rule list, so the rules themselves are not compared and a
// reworded rule breaks no test here.
const char kSarifHead[] =
    R"json({"$schema":"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json","version":"2.1.0","runs":[{"tool":{"driver":{"name":"vekcheck","version":"@V@","rules":[)json";

const char kSarifResults[] = R"json("results":[
{"ruleId":"range","ruleIndex":17,"level":"note","message":{"text":"vek leaves the range 'Q[1:0]' as it stands: write 'Q1 Q0'"},"locations":[{"physicalLocation":{"artifactLocation":{"uri":"demo.rpt"},"region":{"startLine":9,"startColumn":18,"endColumn":24}}}],"fixes":[{"artifactChanges":[{"artifactLocation":{"uri":"demo.pld"},"replacements":[{"deletedRegion":{"startLine":2,"startColumn":1,"endLine":3,"endColumn":1},"insertedContent":{"text":"                 Q1 Q0                  \u000d\u000a"}}]}]}]},
{"ruleId":"blanked-columns","ruleIndex":3,"level":"warning","message":{"text":"vek blanks columns 1 to 17 of a pin declaration, and 'L\\xe9' starts in column 7: vek writes 28 spaces, where the line means 'L\\xe9 ; \"t\"'"},"locations":[{"physicalLocation":{"artifactLocation":{"uri":"demo.rpt"},"region":{"startLine":10,"startColumn":7,"endColumn":9}}}],"fixes":[{"artifactChanges":[{"artifactLocation":{"uri":"demo.pld"},"replacements":[{"deletedRegion":{"startLine":3,"startColumn":1,"endLine":4,"endColumn":1},"insertedContent":{"binary":"ICAgICAgTOkgICAgICAgICAgICAgICA7ICJ0Ig0K"}}]}]}]},
{"ruleId":"early-stop","ruleIndex":9,"level":"warning","message":{"text":"'SIMULATION' in the comment ends vek's copy here: this line and the 1 line of the design after it are not converted"},"locations":[{"physicalLocation":{"artifactLocation":{"uri":"demo.rpt"},"region":{"startLine":11,"startColumn":9,"endColumn":19}}}],"fixes":[{"artifactChanges":[{"artifactLocation":{"uri":"demo.pld"},"replacements":[{"deletedRegion":{"startLine":4,"startColumn":1,"endLine":4,"endColumn":1},"insertedContent":{"text":"B = C ; SIMULATION here\u000d\u000aC = D\u000d\u000a"}}]}]}]}
],"invocations":[{"executionSuccessful":true}]}]}
)json";

TEST(Formats, JsonHoldsEachDesignWithItsFindingsAsRecordsAndItsCounts) {
  TempDir dir;
  write_file(dir.path("demo.rpt"), kReport);
  // No none.rpt is written, so one run covers both a checked design and one whose report can't be
  // opened.
  const RunResult r =
      run_vekcheck_in(dir.path(), {"--format=json", "demo", "none"});
  EXPECT_EQ(r.out, versioned(kJson));
  EXPECT_EQ(r.err,
            "vekcheck: can't open 'none.rpt': No such file or directory\n");
  // The report that can't be opened decides the status: demo by itself gives 1, as the SARIF test
  // shows.
  EXPECT_EQ(r.status, 2);
}

TEST(Formats, SarifHasARuleForEachKindAndAResultWithItsFixForEachFinding) {
  TempDir dir;
  write_file(dir.path("demo.rpt"), kReport);
  const RunResult r = run_vekcheck_in(dir.path(), {"--format=sarif", "demo"});
  const std::string head = versioned(kSarifHead);
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  const size_t results = r.out.find("\"results\":[");
  // This must be an ASSERT: substr() at npos would throw instead of failing with a message.
  ASSERT_NE(results, std::string::npos);
  // The compared part runs to the end of the output, so the closing brackets and the invocations
  // are held to the text too.
  EXPECT_EQ(r.out.substr(results), kSarifResults);
  EXPECT_EQ(r.status, 1);
  // With --diff the log stands in place of the patch, as it is.
  const RunResult diff =
      run_vekcheck_in(dir.path(), {"--diff", "--format=sarif", "demo"});
  EXPECT_EQ(diff.out, r.out);
  EXPECT_EQ(diff.status, 1);
}

TEST(Formats, JsonWithFixTellsWhatBecameOfTheDesignFile) {
  TempDir dir;
  write_file(dir.path("demo.rpt"), kReport);
  const RunResult r =
      run_vekcheck_in(dir.path(), {"--fix", "--format=json", "demo"});
  // The three findings are split over the counts: 2 fixed, 1 expanded and 0 not fixed, beside 2
  // warnings and 1 note. The tail also holds the end of the document, so nothing may follow it.
  const char kEnd[] =
      "\"checked\":true,\"warnings\":2,\"notes\":1,\"fix\":{\"outcome\":"
      "\"written\",\"fixed\":2,\"expanded\":1,\"not_fixed\":0}}\n]}\n";
  // sizeof counts the closing NUL, hence the - 1. Without this check a shorter output would make
  // the subtraction below wrap round, and substr() would throw.
  ASSERT_GE(r.out.size(), sizeof kEnd - 1);
  EXPECT_EQ(r.out.substr(r.out.size() - (sizeof kEnd - 1)), kEnd);
  // With --fix the same findings that give status 1 elsewhere give 0, since none is left unfixed.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.path("demo.pld")),
            "CHIP DEMO GENERIC\r\n                 Q1 Q0                  \r\n"
            "      L\xe9               ; \"t\"\r\nB = C ; SIMULATION here\r\n"
            "C = D\r\n\r\n");
  // Run again, the file is the fixed file already.
  const RunResult again =
      run_vekcheck_in(dir.path(), {"--fix", "--format=json", "demo"});
  EXPECT_NE(again.out.find("\"outcome\":\"unchanged\""), std::string::npos);
  // A design file that may not be replaced, a folder, is left as it is.
  TempDir other;
  write_file(other.path("demo.rpt"), kReport);
  mkdir(other.path("demo.pld").c_str(), 0755);
  const RunResult refused =
      run_vekcheck_in(other.path(), {"--fix", "--format=json", "demo"});
  EXPECT_NE(refused.out.find("\"fix\":{\"outcome\":\"refused\","),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(refused.status, 2);
}

// How many records of a JSON document say "fixed":true, and false.
std::pair<size_t, size_t> fixed_marks(const std::string& json) {
  std::pair<size_t, size_t> n{0, 0};
  // The opening quote in the search text keeps "not_fixed" from matching. The summary's own
  // "fixed":2 does match, but its value is a number, so it adds to neither count.
  for (size_t at = json.find("\"fixed\":"); at != std::string::npos;
       at = json.find("\"fixed\":", at + 1)) {
    // The key with its quotes and colon is 8 characters long, so the value starts at at + 8.
    if (json.compare(at + 8, 4, "true") == 0) n.first++;
    if (json.compare(at + 8, 5, "false") == 0) n.second++;
  }
  return n;
}

// Under --fix a record says fixed where the text says "fixed in" (or
// "expanded in"): in a file that is written, each; in a file left as it is,
// none. SARIF's fixes are of vek's file, and are the same either way.
TEST(Formats, WithFixARecordIsFixedOnlyWhenTheTextSaysSo) {
  // fixed is how many of kReport's three findings must be marked true; the rest must be marked
  // false.
  const struct {
    const char* pld;  // null: no design file; "/": a folder
    const char* outcome;
    size_t fixed;
  } kCases[] = {{nullptr, "written", 3},
                {"mine\r\n", "own-lines", 0},
                {"/", "refused", 0}};
  for (const auto& c : kCases) {
    TempDir dir;
    write_file(dir.path("demo.rpt"), kReport);
    if (c.pld != nullptr && c.pld[0] == '/')
      mkdir(dir.path("demo.pld").c_str(), 0755);
    else if (c.pld != nullptr)
      write_file(dir.path("demo.pld"), c.pld);
    // This run comes first because it may write demo.pld: in the first case the runs after it meet
    // a file that is already fixed, and must still report its findings as fixed.
    const RunResult json =
        run_vekcheck_in(dir.path(), {"--fix", "--format=json", "demo"});
    EXPECT_NE(json.out.find(std::string("\"outcome\":\"") + c.outcome),
              std::string::npos)
        << json.out;
    // The pair must add up to 3, so a record without a mark fails the test as well as one with the
    // wrong mark.
    EXPECT_EQ(fixed_marks(json.out),
              std::make_pair(c.fixed, size_t{3} - c.fixed))
        << c.outcome;
    // The text of the same run (a written file is the fixed file now).
    const RunResult text = run_vekcheck_in(dir.path(), {"--fix", "demo"});
    // The shortened text matches both "fixed in demo.pld" and "expanded in demo.pld".
    EXPECT_EQ(text.out.find("ed in demo.pld") != std::string::npos, c.fixed > 0)
        << c.outcome << "\n"
        << text.out;
    EXPECT_EQ(json.status, text.status) << c.outcome;
    const RunResult sarif =
        run_vekcheck_in(dir.path(), {"--fix", "--format=sarif", "demo"});
    const size_t results = sarif.out.find("\"results\":[");
    ASSERT_NE(results, std::string::npos) << c.outcome;
    const std::string results_only(kSarifResults);
    // Both sides are cut before the line that closes the results, so what the log says of the
    // invocation is not compared. The position found serves as the length, since results_only
    // starts where the output's part does.
    EXPECT_EQ(sarif.out.substr(results, results_only.find("\n],")),
              results_only.substr(0, results_only.find("\n],")))
        << c.outcome;
    // The log has "fixes" but must not take over the JSON record's "fixed" mark, whatever became
    // of the design file.
    EXPECT_EQ(sarif.out.find("fixed"), std::string::npos) << c.outcome;
  }
}

TEST(Formats, TextIsTheDefaultAndAnUnknownFormatIsAUsageError) {
  TempDir dir;
  write_file(dir.path("demo.rpt"), kReport);
  const RunResult plain = run_vekcheck_in(dir.path(), {"demo"});
  const RunResult text = run_vekcheck_in(dir.path(), {"--format=text", "demo"});
  EXPECT_EQ(text.out, plain.out);
  EXPECT_EQ(text.status, plain.status);
  // An unknown name, an empty one and a known one in capitals: names are matched exactly, and an
  // empty one does not fall back to text.
  for (const char* bad : {"--format=xml", "--format=", "--format=JSON"}) {
    const RunResult r = run_vekcheck_in(dir.path(), {bad, "demo"});
    // The report is there and has findings, so empty output shows that the run stops before it
    // writes any.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("vekcheck: unknown format (text, json or "
                                 "sarif): ") +
                         bad +
                         "\nusage: vekcheck [--fix | --diff] "
                         "[--format=FORMAT] NAME...\n");
    EXPECT_EQ(r.status, 2);
  }
}

// The line, columns and kind of each finding of a JSON document, in order.
std::vector<std::string> parts_of(const std::string& json) {
  // The fields must follow one another in just this order. A fix also has a "line", but "lines"
  // comes after it in place of "first_column", so fixes are not taken for findings.
  const std::regex part(
      "\"line\":(\\d+),\"first_column\":(\\d+),\"last_column\":(\\d+),"
      "\"severity\":\"[a-z]+\",\"kind\":\"([a-z-]+)\"");
  std::vector<std::string> parts;
  for (std::sregex_iterator it(json.begin(), json.end(), part), end; it != end;
       ++it)
    parts.push_back((*it)[1].str() + ":" + (*it)[2].str() + "-" +
                    (*it)[3].str() + " " + (*it)[4].str());
  return parts;
}

TEST(Formats, EachFindingIsAboutThePartOfTheLineThatItsTextNames) {
  const std::string header = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n";
  const std::string chip = "CHIP  d  iFX780\r\n";
  // The parts stand in the order of output, which need not be that of the lines: 11:1-1 comes
  // before 10:3-3. Columns count bytes of the line, so 74 spaces and the 10 letters of SIMULATION
  // give 1-84. The NUL is added as std::string(1, '\0') because a literal would end at it when
  // joined.
  const struct {
    std::string design;
    std::vector<std::string> parts;
  } kCases[] = {
      // The stop marker behind a NUL, in small letters, across two reads:
      // the late stop's warning comes when its fix is whole.
      {chip + "A = B\r\n  " + std::string(1, '\0') + " SIMULATION\r\nX = Y\r\n",
       {"11:1-1 no-stop-marker", "10:3-3 late-stop"}},
      {chip + "A = B\r\nsimulation\r\nX = Y\r\n",
       {"11:1-1 no-stop-marker", "10:1-10 late-stop"}},
      {chip + "A = B\r\n" + std::string(74, ' ') + "SIMULATION\r\nX = Y\r\n",
       {"11:1-1 no-stop-marker", "10:1-84 late-stop"}},
      {chip + "PIN   3          Q    REGISTERED ; c\r\nX.RSTF = GND ; gone\r\n",
       {"9:23-36 type-not-last", "10:14-19 comment-lost",
        "10:1-1 no-stop-marker"}},
      {chip + "chip d ifx780\r\n",
       {"9:1-13 lower-case", "9:1-1 no-stop-marker"}},
      {"CHIP  d  ifx780\r\nA = B\r\n",
       {"8:10-15 lower-case", "9:1-1 no-stop-marker"}},
      {chip + "A = B" + std::string(1, '\0') + " C\r\n",
       {"9:6-8 nul-byte", "9:1-1 no-stop-marker"}},
      {chip + "  RAM_DEFAULTS x\r\n", {"9:3-14 on-chip-ram"}},
      // More findings on one line than the recorder's first room holds.
      {chip + "PIN              A[1:0] B[1:0] C[1:0] D[1:0] E[1:0] COMB\r\n",
       {"9:18-23 range", "9:25-30 range", "9:32-37 range", "9:39-44 range",
        "9:46-51 range", "9:1-1 no-stop-marker"}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    write_file(dir.path("d.rpt"), header + c.design);
    const RunResult r = run_vekcheck_in(dir.path(), {"--format=json", "d"});
    EXPECT_EQ(parts_of(r.out), c.parts) << c.design;
  }
  // A header line of several reads, and a chip line with a folder.
  TempDir dir;
  // The third line has 90 characters, and the finding covers just columns 80 to 90 of it.
  write_file(dir.path("h.rpt"), "H1\r\nH2\r\n" + std::string(90, '0') +
                                    "\r\nH4\r\nH5\r\nH6\r\nH7\r\n" + chip +
                                    "A = B\r\n");
  // The inner parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(
      parts_of(run_vekcheck_in(dir.path(), {"--format=json", "h"}).out),
      (std::vector<std::string>{"3:80-90 header", "9:1-1 no-stop-marker"}));
  mkdir(dir.path("sub").c_str(), 0755);
  write_file(dir.path("sub/f.rpt"), header + chip + "A = B\r\n");
  // The folder comes from the name given to vekcheck, not from the report's text, yet the finding
  // is placed on the chip line and covers its 15 characters.
  EXPECT_EQ(
      parts_of(run_vekcheck_in(dir.path(), {"--format=json", "sub/f"}).out),
      (std::vector<std::string>{"8:1-15 folder-in-chip-line",
                                "9:1-1 no-stop-marker"}));
}

}  // namespace
