#include "check/report_check.h"

#include <errno.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "extract/extract.h"
#include "gtest/gtest.h"
#include "tests/alloc_count.h"
#include "tests/files.h"
#include "translate/translate.h"

namespace {

const char kHeader[] = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";
const char kChip[] = "CHIP  t  iFX780\r\n";
// The text goes on after the marker 'INTEL Logic Optimizing', which is found inside the line. It
// ends the design both for vek and as meant, so appending it keeps the no-stop-marker note out of
// the expected findings.
const char kStop[] = "INTEL Logic Optimizing Compiler\r\n";

// Turns the finding into a string at once, since the walk builds findings as local variables that
// are gone after the call. The text is taken with its length, not up to a terminating NUL. context
// has to be the vector that check_bytes passes in its sink.
void collect(void* context, long long line, const Finding& f) {
  auto* out = static_cast<std::vector<std::string>*>(context);
  out->push_back(
      std::to_string(line) + ":" + std::to_string(f.column) +
      (f.severity == Severity::warning ? ": warning: " : ": note: ") +
      std::string(f.text, f.len) + " [" + f.kind + "]");
}

// The findings of a walk over a report holding bytes, as
// "LINE:COLUMN: warning|note: TEXT [KIND]".
std::vector<std::string> check_bytes(const std::string& bytes,
                                     const char* design = "t") {
  TempDir dir;
  write_file(dir.path("t.rpt"), bytes);
  std::vector<std::string> out;
  Failure fail;
  // EXPECT_TRUE and not ASSERT_TRUE, since gtest's fatal assertions can only stand in functions
  // that return void. After a failed check the findings gathered so far are still returned, and
  // the caller's comparison then shows them.
  EXPECT_TRUE(check_report(dir.path("t.rpt").c_str(), design,
                           FindingSink{collect, &out}, &fail));
  return out;
}

using Findings = std::vector<std::string>;

// The part of the long-line warning that comes after "LINE:COLUMN:", hence the leading space. It
// breaks off where the quoted lines of vek begin, and each test adds those itself.
const char kLong[] =
    " warning: the line is longer than 79 characters: vek reads it in parts "
    "of 79, and each part becomes a line of its own: vek writes ";
// Starts with the column, which is 1 wherever this warning stands; a test puts the line number and
// a colon before it, as in "9:" + kNoChip. It is the wording for a design without a chip
// statement; a chip statement that vek's copy does not reach gets another text.
const char kNoChip[] =
    "1: warning: the design section ends without a chip line (a line with "
    "'CHIP' and 'FX'): the design file will have none [no-chip-line]";
const char kNoStop[] =
    "1: note: the report has no stop marker ('INTEL Logic Optimizing' after "
    "the header, or 'SIMULATION'): vek copies every line to its end "
    "[no-stop-marker]";

// A line is one report line however many reads it takes: a line of 79
// characters is read whole (its line feed makes an empty read), a longer
// one is written as several lines, and columns count in the whole line.
// NAME.vek then holds lines of 79 characters, each of which the
// translation pass reads as two: the line and an empty text.
TEST(CheckReport, ReadsEachReportLineWhole) {
  // 79 is the most that one read holds, and 158 is two full reads with nothing left but the line
  // feed, so both strings end exactly on the edge of a read.
  const std::string a79(79, 'a'), a158(158, 'a');
  const std::string report = std::string(kHeader) + kChip + a79 +
                             "\r\n" +                 // line 9
                             a79 + "X_PIN = 1\r\n" +  // line 10
                             a158 + "\r\n" +          // line 11
                             std::string(75, ' ') + "Q0.D = A\r\n" + kStop;
  EXPECT_EQ(
      check_bytes(report),
      (Findings{
          "10:1:" + std::string(kLong) + "'" + a79 +
              "', then an empty line, then 9 spaces, where the line "
              "means '" +
              a79 + "X_PIN = 1' [long-line]",
          "11:1:" + std::string(kLong) + "'" + a79 +
              "', then an empty line, then '" + a79 +
              "', then an empty line, then an empty line, where the "
              "line means '" +
              a158.substr(0, 80) + "..." + a158.substr(0, 40) + "' [long-line]",
          "12:1:" + std::string(kLong) + "'" + std::string(75, ' ') + "Q0" +
              std::string(3, ' ') + "..." + std::string(40, ' ') +
              "', then an empty line, then ' = A', where the line means "
              "'Q0 = A' [long-line]",
      }));
}

// The seven lines that vek skips are reads, not lines: a header line of 79
// characters or more takes two, and vek copies the last header line.
// The warning stands on the long header line that ends vek's header early,
// once for each header line that vek then copies; a long seventh line is
// its own cause.
TEST(CheckReport, HeaderThatEndsEarlyForVek) {
  // Every report here ends with the same regular chip line and stop marker, so the findings come
  // from the header lines alone.
  const std::string tail = std::string(kChip) + kStop;
  const char kCopies[] =
      " of the seven reads that vek skips, so the header ends early for vek "
      "and it copies line ";
  const char kNothing[] =
      "where the line means nothing, so that vek's lines for it are to be "
      "deleted [header]";
  // The 100 characters are read as 79 + 21. h1 is read 1, the long line reads 2 and 3, and h3 to
  // h6 are reads 4 to 7, so h7 is the first line that vek copies. Column 80 is where the second
  // read of the long line begins.
  EXPECT_EQ(check_bytes("h1\r\n" + std::string(100, 'H') +
                        "\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n" + tail),
            Findings{"2:80: warning: this header line of 100 characters takes "
                     "2" +
                     std::string(kCopies) +
                     "7 into the design: vek writes "
                     "'h7', " +
                     kNothing});
  EXPECT_EQ(check_bytes(std::string(200, 'H') +
                        "\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n" + tail),
            (Findings{"1:80: warning: this header line of 200 characters "
                      "takes 3" +
                          std::string(kCopies) +
                          "6 into the design: vek writes 'h6', " + kNothing,
                      "1:80: warning: this header line of 200 characters "
                      "takes 3" +
                          std::string(kCopies) +
                          "7 into the design: vek writes 'h7', " + kNothing}));
  EXPECT_EQ(check_bytes("h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\n" +
                        std::string(79, 'H') + "X\r\n" + tail),
            Findings{"7:1: warning: the header ends early for vek: a header "
                     "line of 79 characters or more takes two of the seven "
                     "reads that vek skips, so vek copies this line into the "
                     "design: vek writes 'X', " +
                     std::string(kNothing)});
}

TEST(CheckReport, NulAndCtrlZWarnOnlyWhereTheyLoseData) {
  const std::string head = kHeader + std::string(kChip);
  const std::string ctrl_z =
      "a Ctrl-Z ends the report's data for vek: nothing behind it is copied "
      "[ctrl-z]";
  // The reports with a NUL give std::string an explicit length, since the constructor from a plain
  // literal would stop at the NUL: "X = A\0junk\r\n" is 5 + 1 + 4 + 2 = 12 bytes, with the NUL in
  // column 6. Whoever edits such a literal has to count its length again, or the report is cut
  // short or reads past the literal.
  const struct {
    const char* what;
    std::string report;
    // An empty list demands that the check says nothing at all. A Ctrl-Z that hides the stop
    // marker needs two entries, its own warning and the no-stop-marker note, in this order, since
    // the note is told only when the walk ends.
    Findings want;
  } cases[] = {
      {"NUL with text behind it",
       head + std::string("X = A\0junk\r\n", 12) + kStop,
       {"9:6: warning: a NUL byte ends the line's text for vek, and what "
        "stands behind it is lost: vek writes 'X = A', where the line means "
        "'X = A\\x00junk' [nul-byte]"}},
      {"NUL at the end of a line",
       head + std::string("X = A\0\r\n", 8) + kStop,
       {}},
      {"NUL with blanks behind it",
       head + std::string("X = A\0 \t\r\n", 10) + kStop,
       {}},
      {"NUL in the header, which is never copied",
       std::string("h1\0x\r\n", 6) + "h2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n" +
           kChip + kStop,
       {}},
      {"a NUL at the end is no cause of another difference",
       head + std::string("TURBO_X = 1\0\r\n", 14) + kStop,
       {"9:1: warning: 'TURBO' inside the name 'TURBO_X' makes vek take the "
        "line for an option line: vek writes 11 spaces, then 11 spaces, "
        "where the line means 'TURBO_X = 1\\x00' [keyword-in-name]"}},
      {"Ctrl-Z inside the design",
       head + "Y = 1\x1a" + kStop,
       {"9:6: warning: " + ctrl_z, "9:" + std::string(kNoStop)}},
      {"Ctrl-Z after the last line",
       head + "Y = 1\r\n\x1a",
       {"9:" + std::string(kNoStop)}},
      {"Ctrl-Z that ends a block, with one byte behind it",
       [&] {
         // Comment lines up to the block's last byte, which is the Ctrl-Z.
         std::string r = head;
         while (511 - r.size() > 60) r += ";" + std::string(57, 'c') + "\r\n";
         return r + ";" + std::string(511 - r.size() - 1, 'c') + "\x1a" + "X";
       }(),
       {"16:47: warning: " + ctrl_z, "16:" + std::string(kNoStop)}},
      {"Ctrl-Z with blank lines behind it",
       head + "Y = 1\r\n\x1a\r\n \t\r\n\x1a",
       {"9:" + std::string(kNoStop)}},
      {"Ctrl-Z in the header",
       kHeader + std::string("\x1a") + kChip,
       {"8:1: warning: " + ctrl_z, "8:" + std::string(kNoChip),
        "8:" + std::string(kNoStop)}},
  };
  // All cases share one assertion, so the name streamed behind it is what tells which report
  // failed.
  for (const auto& c : cases)
    EXPECT_EQ(check_bytes(c.report), c.want) << c.what;
}

// A stop-marker text anywhere but at the design's end ends vek's copy
// early; a design's end that vek does not see lets it copy on.
TEST(CheckReport, WhereVekEndsTheDesignAndWhereItMeansToEnd) {
  const std::string head = kHeader + std::string(kChip);
  const struct {
    const char* what;
    std::string report;
    Findings want;
  } cases[] = {
      {"a marker text in a comment",
       head + "; SIMULATION vectors are in sim.scl\r\nA = B\r\n\r\nC = D\r\n" +
           kStop + "after\r\n",
       {"9:3: warning: 'SIMULATION' in the comment ends vek's copy here: "
        "this line and the 3 lines of the design after it are not converted "
        "[early-stop]"}},
      {"the lines that vek does not convert keep their notes",
       head + "STATE2.J = COMBO   ; checked in SIMULATION\r\n" +
           "NODE 25          INIT LATCHED\r\n" + kStop,
       {"9:33: warning: 'SIMULATION' in the comment ends vek's copy here: "
        "this line and the 1 line of the design after it are not converted "
        "[early-stop]",
        "9:1: note: the register input 'STATE2.J' belongs to a J-K or S-R "
        "register: vek does not convert the line; write the register in the "
        "translator's syntax (the note line: ';This "
        "register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example') "
        "[jk-sr-register]",
        "10:18: note: the signal 'INIT' is a latched output: vek does not "
        "convert the line; write the latch in the translator's syntax (the "
        "note line: ';This signal is a latched output, "
        "see zq.pld example file in') [latched]"}},
      {"a NUL cuts the first read short, and the marker stands in the "
       "second: vek converts the first",
       head + std::string("PIN 5 D[0:2] COMB\0", 18) + std::string(61, 'c') +
           " SIMULATION\r\n",
       {"9:81: warning: 'SIMULATION' in the line ends vek's copy in this "
        "line: vek writes 17 spaces, where the line means 'D[0:2] "
        "COMB\\x00ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
        " SIMULATION' [early-stop]",
        "9:7: note: vek does not keep the range 'D[0:2]' whole: write 'D0 D1 "
        "D2' [range]"}},
      {"an option line that vek does not convert keeps its note",
       head + "; SIMULATION\r\nOPTIONS: TURBO = ON\r\n" + kStop,
       {"9:3: warning: 'SIMULATION' in the comment ends vek's copy here: "
        "this line and the 1 line of the design after it are not converted "
        "[early-stop]",
        "10:1: note: vek does not convert the line, so its options are "
        "dropped: set them in the translator if the design needs them "
        "[options-dropped]"}},
      {"a marker text in a name, the last design line",
       head + "SIMULATION_ON = 1\r\nSIMULATION\r\n",
       {"9:1: warning: 'SIMULATION' inside the name 'SIMULATION_ON' ends "
        "vek's copy here: this line is not converted [early-stop]"}},
      {"the optimizer banner in a comment, without an end after it",
       head + "A = B\r\n; fits the INTEL Logic Optimizing Compiler 2.1\r\n"
              "C = D\r\n",
       {"10:12: warning: 'INTEL Logic Optimizing' in the comment ends vek's "
        "copy here: this line and the 1 line of the design after it are not "
        "converted [early-stop]"}},
      {"a marker text in the header",
       "h1\r\nh2\r\nSIMULATION\r\nh4\r\nh5\r\nh6\r\nh7\r\n" +
           std::string(kChip) + "A = B\r\n" + kStop,
       {"3:1: warning: 'SIMULATION' in the header ends vek's copy before the "
        "design: none of the 2 lines of the design is converted "
        "[early-stop]",
        "8:1: warning: vek's copy of the design ends before this chip "
        "statement, so the design file has no chip line [no-chip-line]"}},
      {"a marker text in the header of a design of one line",
       "h1\r\nh2\r\nSIMULATION\r\nh4\r\nh5\r\nh6\r\nh7\r\n" +
           std::string(kChip),
       {"3:1: warning: 'SIMULATION' in the header ends vek's copy before the "
        "design: its one line is not converted [early-stop]",
        "8:1: warning: vek's copy of the design ends before this chip "
        "statement, so the design file has no chip line [no-chip-line]"}},
      {"a marker text in the header of a report without a design",
       "h1\r\nh2\r\nSIMULATION\r\nh4\r\nh5\r\nh6\r\nh7\r\n",
       {"3:1: warning: the design section ends without a chip line (a line "
        "with 'CHIP' and 'FX'): the design file will have none "
        "[no-chip-line]"}},
      {"a marker text in an expression",
       head + "X = SIMULATION\r\n" + kStop,
       {"9:5: warning: 'SIMULATION' in the right-hand side ends vek's copy "
        "here: this line is not converted [early-stop]"}},
      {"an end behind a NUL byte",
       head + std::string("\0SIMULATION\r\nX = 1\r\n", 17),
       {"9:1: warning: a NUL byte ends the line's text for vek before the "
        "stop marker, so it does not stop at this line: it copies this line "
        "and the 1 line after it into the design [late-stop]",
        "10:" + std::string(kNoStop)}},
      {"a marker text behind column 79 of a line, whose first read vek "
       "converts",
       head + "X = A" + std::string(80, ' ') +
           "; SIMULATION\r\nPIN  18          RDY LATCHED\r\nY = B\r\n",
       {"9:88: warning: 'SIMULATION' in the comment ends vek's copy in this "
        "line: vek writes 'X = A" +
            std::string(74, ' ') +
            "', then an empty line, where the line means 'X = A" +
            std::string(80, ' ') +
            "; SIMULATION'; the 2 lines of the design after it are not "
            "converted [early-stop]",
        "10:18: note: the signal 'RDY' is a latched output: vek does not "
        "convert the line; write the latch in the translator's syntax (the "
        "note line: ';This signal is a latched output, see zq.pld example "
        "file in') [latched]"}},
      {"a marker text behind column 79 of the last design line",
       head + "X = A" + std::string(80, ' ') + "; SIMULATION\r\nY = B\r\n",
       {"9:88: warning: 'SIMULATION' in the comment ends vek's copy in this "
        "line: vek writes 'X = A" +
        std::string(74, ' ') +
        "', then an empty line, where the line means 'X = A" +
        std::string(80, ' ') +
        "; SIMULATION'; the line of the design after it is not converted "
        "[early-stop]"}},
      {"no chip line, told where vek's copy ends, before the later notes",
       std::string(kHeader) +
           "A = B\r\nC = D ; SIMULATION\r\nPIN  18          RDY "
           "LATCHED\r\nSIMULATION\r\n",
       {"9:9: warning: 'SIMULATION' in the comment ends vek's copy here: this "
        "line and the 1 line of the design after it are not converted "
        "[early-stop]",
        "9:" + std::string(kNoChip),
        "10:18: note: the signal 'RDY' is a latched output: vek does not "
        "convert the line; write the latch in the translator's syntax (the "
        "note line: ';This signal is a latched output, see zq.pld example "
        "file in') [latched]"}},
      {"an end that vek's reads split",
       head + std::string(75, ' ') + "SIMULATION\r\nX = 1\r\n",
       {"9:1: warning: vek reads the line in parts of 79 characters, and no "
        "part holds the whole stop marker, so it does not stop at this line: "
        "it copies this line and the 1 line after it into the design "
        "[late-stop]",
        "10:" + std::string(kNoStop)}},
      {"an end in small letters, and a stop marker later",
       head + "simulation\r\nX = 1\r\nSIMULATION\r\nY = 2\r\n",
       {"9:1: warning: vek finds 'SIMULATION' in capitals only, so it does "
        "not stop at this line: it copies this line and the 1 line after it "
        "into the design [late-stop]"}},
      {"an end in small letters",
       head + "simulation\r\nX = 1\r\nY = 2\r\n",
       {"9:1: warning: vek finds 'SIMULATION' in capitals only, so it does "
        "not stop at this line: it copies this line and the 2 lines after it "
        "into the design [late-stop]",
        "11:" + std::string(kNoStop)}},
      {"no stop marker: the note stands on the last line",
       head + "A = B",
       {"9:" + std::string(kNoStop)}},
      {"a banner less its last letter ends nothing",
       head + "INTEL Logic Optimizin\r\n" + kStop,
       {}},
      {"a line of blanks is read to its own end, not into the bytes of a "
       "longer line before it",
       head + "xxxINTEL Logic Optimizing\r\n  \r\nX = A\r\n" + kStop,
       {"9:4: warning: 'INTEL Logic Optimizing' inside the name "
        "'xxxINTEL Logic Optimizing' ends vek's copy here: this line and the "
        "2 lines of the design after it are not converted [early-stop]"}},
      {"a line shorter than the one before it is read to its own end",
       head + "AB=\r\nA:\r\n" + kStop,
       {}},
      {"nothing after a stop marker is looked at",
       head + kStop + "X_PIN = 1\r\n",
       {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_bytes(c.report), c.want) << c.what;
}

// The shapes that a finding of a line takes, read by read: a line of 79
// characters is no long line, note lines stand last among the lines shown,
// a range after an early end of the copy, a header line with note lines.
TEST(CheckReport, TellsWhatVekWritesForLinesOfEveryShape) {
  // Padded below to exactly 79 characters, so that the line fills one read without being a long
  // line. vek writes the 79 blanks twice for an option line; one empty line then comes from the
  // full read and another from the read of the line feed.
  std::string turbo = "TURBO_X = 1";
  turbo += std::string(79 - turbo.size(), ' ');
  const std::string report = kHeader + std::string(kChip) + turbo + "\r\n" +
                             std::string(79, 'a') + std::string(79, 'b') +
                             "PIN 3 Q LATCHED\r\n; SIMULATION\r\n" +
                             "PIN  3           A[1:0] REG\r\n";
  EXPECT_EQ(
      check_bytes(report),
      (Findings{
          "9:1: warning: 'TURBO' inside the name 'TURBO_X' makes vek take the "
          "line for an option line: vek writes 79 spaces, then 79 spaces, then "
          "an empty line, then an empty line, where the line means 'TURBO_X = "
          "1                                                                   "
          " ' [keyword-in-name]",
          "10:1: warning: the line is longer than 79 characters: vek reads it "
          "in parts of 79, and each part becomes a line of its own: vek writes "
          "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
          "aaaaaaaaaaaa', then an empty line, then "
          "'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
          "bbbbbbbbbbbb', then an empty line, then 2 note lines, then 1 more "
          "line, where the line means "
          "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
          "aaaaaaaaaaaab...bbbbbbbbbbbbbbbbbbbbbbbbbPIN 3 Q LATCHED'; vek puts "
          "the two latch note lines before it [long-line]",
          "11:3: warning: 'SIMULATION' in the comment ends vek's copy here: "
          "this line and the 1 line of the design after it are not converted "
          "[early-stop]",
          "12:18: note: vek does not convert the line of the range 'A[1:0]': "
          "write 'A1 A0' [range]"}));
  const std::string header = std::string(79, 'H') +
                             "\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\n"
                             "PIN  18          RDY LATCHED\r\n" +
                             kChip + kStop;
  EXPECT_EQ(
      check_bytes(header),
      (Findings{
          "1:80: warning: this header line of 79 characters takes 2 of the "
          "seven reads that vek skips, so the header ends early for vek and it "
          "copies line 7 into the design: vek writes 2 note lines, then "
          "'                 RDY        ', where the line means nothing, so "
          "that vek's lines for it are to be deleted; vek puts the two latch "
          "note "
          "lines before it [header]"}));
}

TEST(CheckReport, TakesTheDesignNameWithoutItsFolder) {
  // The names with a backslash or a colon stand in both branches with different results: outside
  // Windows only '/' separates folders, so these names come back whole. A name that ends in '/'
  // gives an empty base, and so does an empty name.
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"count4", "count4"},
               {"designs/count4", "count4"},
               {"/a/b/c4", "c4"},
               {"a/", ""},
#ifdef _WIN32
               {"a\\b/c\\count4", "count4"},
               {"C:count4", "count4"},
#else
               {"a\\count4", "a\\count4"},
               {"C:count4", "C:count4"},
#endif
               {"", ""}};
  // design_base returns a pointer into the name it is given, so the comparison has to be of the
  // characters; EXPECT_EQ would compare two addresses.
  for (const auto& c : cases) EXPECT_STREQ(design_base(c.name), c.base);
}

// The chip statement means the design name without its folder, which vek
// writes too: a warning with the guide's advice.
TEST(CheckReport, WarnsOfTheFolderInTheChipLine) {
  // The part that both warnings share. It ends before the point where they part: the second report
  // has a comment behind the chip statement, and its warning also says that the comment is
  // replaced.
  const char kFolder[] =
      "8:1: warning: vek makes the chip line from the design name as typed, "
      "its folder too (run vek in the design's folder)";
  EXPECT_EQ(check_bytes(std::string(kHeader) + kChip + kStop, "designs/t"),
            Findings{std::string(kFolder) +
                     ": vek writes 'CHIP DESIGNS/T GENERIC', where the line "
                     "means 'CHIP T GENERIC' [folder-in-chip-line]"});
  EXPECT_EQ(
      check_bytes(std::string(kHeader) + "CHIP t iFX780 ; pins\r\n" + kStop,
                  "d/t"),
      Findings{std::string(kFolder) +
               ", and puts it in place of the whole line, its comment too: vek "
               "writes 'CHIP D/T GENERIC', where the line means 'CHIP T "
               "GENERIC ; pins' [folder-in-chip-line]"});
  // The counterpart: with a name that has no folder, the chip line that vek writes and the one
  // that is meant are the same, and the same report gives no finding.
  EXPECT_EQ(check_bytes(std::string(kHeader) + kChip + kStop, "t"), Findings{});
}

// A range that the reads of a long line split is not kept whole, though
// the two parts that vek writes would spell it one after the other.
TEST(CheckReport, TellsARangeSplitByTheReadsAsNotKept) {
  // 'PIN 3' and 71 spaces take 76 columns, so the range begins in column 77 and the first read
  // ends after 'A[1'. The second read begins with ':0] REG'.
  const Findings found =
      check_bytes(std::string(kHeader) + kChip + "PIN 3" +
                  std::string(71, ' ') + "A[1:0] REG\r\n" + kStop);
  // A fatal assertion, since found[1] would be read past the end of a shorter list. The first
  // finding is the warning about the line as a whole, and only the second is compared here.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1],
            "9:77: note: vek does not keep the range 'A[1:0]' whole: write "
            "'A1 A0' [range]");
}

// A J-K input whose text vek never reads whole, split by the reads or cut
// by a NUL, gets no cause that blames another rule.
TEST(CheckReport, GivesNoFalseCauseForJkTextsThatVekDoesNotRead) {
  // The phrase runs from 'no note line for it;' straight on to 'write the register'. A cause would
  // stand between the two, as ', since vek takes the line for ...' does, so finding the phrase
  // unbroken shows that none was given.
  const std::string jk =
      "belongs to a J-K or S-R register: vek writes no note line for it; "
      "write the register";
  // In the first line 'Q' and 76 spaces take 77 columns, so '.J' fills columns 78 and 79 and the
  // blank behind it falls into the second read. In the second line the text ends for vek at the
  // NUL in column 2, before '.J'; the length 8 keeps that NUL in the string.
  for (const std::string& line :
       {"Q" + std::string(76, ' ') + ".J = A", std::string("Q\0.J = A", 8)}) {
    const Findings found =
        check_bytes(std::string(kHeader) + kChip + line + "\r\n" + kStop);
    ASSERT_EQ(found.size(), 2u) << show_bytes(line);
    EXPECT_NE(found[1].find(jk), std::string::npos) << found[1];
  }
}

// A J-K text that ends where vek's first read ends is one that vek reads:
// the rule that takes the line before it is the cause.
TEST(CheckReport, NamesTheRuleThatTakesAJkTextAtTheEndOfARead) {
  // 'PIN_VCC' and 69 spaces take 76 columns, so '.J' and the blank behind it are columns 77 to 79,
  // the last of the first read. That is one column earlier than in the test before, and it is this
  // one column that lets the note name a cause.
  const Findings found =
      check_bytes(std::string(kHeader) + kChip + "PIN_VCC" +
                  std::string(69, ' ') + ".J = A\r\n" + kStop);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[1].find("vek writes no note line for it, since vek takes "
                          "the line for a power pin;"),
            std::string::npos)
      << found[1];
}

// Where two header lines take a read more each, the warnings stand on the
// first of them.
TEST(CheckReport, PutsTheHeaderWarningsOnTheFirstLongHeaderLine) {
  const Findings found =
      check_bytes(std::string(100, 'A') + "\r\nh2\r\n" + std::string(100, 'C') +
                  "\r\nh4\r\nh5\r\nh6\r\nh7\r\n" + kChip + kStop);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].substr(0, 5), "1:80:") << found[0];
  EXPECT_NE(found[0].find("copies line 6 into"), std::string::npos);
  EXPECT_EQ(found[1].substr(0, 5), "1:80:") << found[1];
  EXPECT_NE(found[1].find("copies line 7 into"), std::string::npos);
}

// An option line of two reads: vek blanks the first, and the second is a
// line of its own.
TEST(CheckReport, TellsWhatVekDoesOfALongOptionLine) {
  // The option text takes 19 columns and the spaces 70, so the first read ends within the spaces,
  // and the 'X' in column 90 reaches vek in a read that holds no option word.
  const Findings found =
      check_bytes(std::string(kHeader) + kChip + "OPTIONS: TURBO = ON" +
                  std::string(70, ' ') + "X\r\n" + kStop);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1],
            "9:1: note: vek reads the option line in parts of 79 characters "
            "and does not blank them all, where its options are meant to be "
            "dropped: set them in the translator if the design needs them "
            "[options-dropped]");
}

#if VEK_COUNTS_ALLOCATIONS
// Only counts, because the tests that use it compare or fail allocations: collect builds strings,
// and their allocations would be counted with those of the check. context has to point to a long.
void count(void* context, long long, const Finding&) {
  ++*static_cast<long*>(context);
}
#endif

// Whichever allocation of the check fails, alone (the chip lines, a line,
// what vek writes for it, the line as meant), the check ends with the
// reason. The line of four full reads, the first with a note line, makes
// vek's lines grow at the empty line that its fourth read's end gives, and
// its fifth read ends vek's copy, so that nothing after it fails.
TEST(CheckReport, FailsWhenMemoryRunsOut) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  TempDir dir;
  const std::string path = dir.path("t.rpt");
  std::string reads = "PIN  19          DIR PINFBK";
  reads += std::string(kReadMax - reads.size(), ' ') +
           std::string(3 * kReadMax, 'L') + kStop;
  write_file(path, std::string(kHeader) + kChip + "PIN 3 A[1:0] REG\r\n" +
                       std::string(200, 'L') + "\r\n" + reads);
  long found = 0;
  Failure fail;
  const long before = allocations();
  ASSERT_TRUE(
      check_report(path.c_str(), "t", FindingSink{count, &found}, &fail));
  const long needed = allocations() - before;
  EXPECT_GE(needed, 5);
  for (long granted = 0; granted < needed; granted++) {
    fail = Failure();
    fail_one_allocation(granted);
    const bool ok =
        check_report(path.c_str(), "t", FindingSink{count, &found}, &fail);
    allow_allocations();
    EXPECT_FALSE(ok) << granted;
    EXPECT_EQ(fail.op, Op::read) << granted;
    EXPECT_EQ(fail.err, ENOMEM) << granted;
  }
#endif
}

// With records too, whichever single allocation fails, the check fails
// with ENOMEM rather than hand on a record that lacks lines.
TEST(Records, FailWhenMemoryRunsOut) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  TempDir dir;
  const std::string path = dir.path("t.rpt");
  // Besides a range, this report has a line of 307 characters and a register input, so that the
  // fixed lines of the records are built for several kinds of line. Making records takes memory of
  // its own, and the lower bound on the count is 10 here against 5 in the test without them.
  write_file(path, std::string(kHeader) + kChip + "PIN 3 A[1:0] REG\r\n" +
                       "SPIN = " + std::string(300, 'L') + "\r\nQ.K = A\r\n" +
                       kStop);
  long found = 0;
  Failure fail;
  long records = 0;
  // A lambda without captures converts to the plain function pointer that RecordSink holds; the
  // counter therefore has to travel through context. Like count, it allocates nothing.
  const RecordSink sink{
      [](void* c, const LineRecord&) { ++*static_cast<long*>(c); }, &records};
  const long before = allocations();
  ASSERT_TRUE(
      check_report(path.c_str(), "t", FindingSink{count, &found}, sink, &fail));
  const long needed = allocations() - before;
  EXPECT_GE(needed, 10);
  for (long granted = 0; granted < needed; granted++) {
    fail = Failure();
    fail_one_allocation(granted);
    const bool ok = check_report(path.c_str(), "t", FindingSink{count, &found},
                                 sink, &fail);
    allow_allocations();
    EXPECT_FALSE(ok) << granted;
    EXPECT_EQ(fail.err, ENOMEM) << granted;
  }
#endif
}

// A line of several reads may get several kinds of note line.
TEST(CheckReport, TellsEachKindOfNoteLineThatVekPutsBeforeALine) {
  std::string line = "PIN  19          DIR PINFBK";
  // The padding makes the first pin line fill the first read exactly, so 'PIN 4 X LATCHED' is the
  // whole second read. vek then treats them as two pin lines, one bi-directional and one latched,
  // while the line as meant is the single signal DIR in column 18.
  line += std::string(79 - line.size(), ' ') + "PIN 4 X LATCHED";
  const Findings found =
      check_bytes(kHeader + std::string(kChip) + line + "\r\n" + kStop);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1],
            "9:18: note: the signal 'DIR' is a latched output: vek puts the "
            "bi-directional note line and the two latch note lines before it "
            "instead of the two latch note lines; write the latch in the "
            "translator's syntax (the note line: ';This signal "
            "is a latched output, see zq.pld example file in') [latched]");

  // A comment that names a J input gets the register notes, which it does
  // not call for; the line differs anyway, since vek splits it.
  const std::string comment = "; see X.J and more" + std::string(70, 'x');
  const Findings jk =
      check_bytes(kHeader + std::string(kChip) + comment + "\r\n" + kStop);
  // Exactly one finding: the comment has 18 + 70 = 88 characters and is split, but it is no
  // register input, so no jk-sr-register note may follow the long-line warning.
  ASSERT_EQ(jk.size(), 1u);
  EXPECT_NE(jk[0].find("; vek puts the two J-K and S-R note lines before it "
                       "[long-line]"),
            std::string::npos)
      << jk[0];
}

// A line loses none of its findings, however many it has.
TEST(CheckReport, LosesNoFindingOfALine) {
  // The prefix takes 17 columns and the twelve ranges A to L take 6 each, so the last one,
  // 'L[1:0]', begins in column 17 + 66 + 1 = 84.
  std::string ranges = "PIN  3           ";
  for (char c = 'A'; c <= 'L'; c++) ranges += std::string(1, c) + "[1:0]";
  // This prefix is 16 columns long, one less, as each of the 13 ranges brings its own leading
  // space. The last 'A[:]' begins in column 16 + 60 + 1 + 1 = 78.
  std::string latched = "PIN  3          ";
  for (int i = 0; i < 13; i++) latched += " A[:]";
  const Findings found =
      check_bytes(kHeader + std::string(kChip) + ranges + " REG\r\n" + latched +
                  " LATCHED\r\n" + kStop);
  ASSERT_EQ(found.size(), 2u + 12 + 1 + 13);  // two warnings
  EXPECT_NE(found[12].find("9:84: note: vek leaves the range 'L[1:0]'"),
            std::string::npos);
  EXPECT_NE(found[14].find("[latched]"), std::string::npos);
  EXPECT_NE(found[27].find("10:78: note: vek leaves the range 'A[:]'"),
            std::string::npos);
}

TEST(CheckReport, TellsWhereTheChipLineIsMissing) {
  // Ends the warning of a chip statement that vek copies but does not take for one. In that case
  // the missing chip line is told within the line's own warning and not as a no-chip-line finding.
  const char kNoChipHere[] = "; so the design file has no chip line";
  EXPECT_EQ(check_bytes(std::string(kHeader) + "A = B\r\n" + kStop),
            Findings{"9:" + std::string(kNoChip)});
  EXPECT_EQ(check_bytes(""), (Findings{"1:" + std::string(kNoChip),
                                       "1:" + std::string(kNoStop)}));
  EXPECT_EQ(check_bytes(std::string(kHeader) + "chip t ifx780\r\n" + kStop),
            Findings{"8:1: warning: vek finds 'CHIP' and 'FX' in capitals "
                     "only: vek writes 'chip t ifx780', where the line means "
                     "'CHIP T GENERIC'" +
                     std::string(kNoChipHere) + " [lower-case]"});
  // A chip line that vek makes of another line is a chip line all the same.
  EXPECT_EQ(check_bytes(std::string(kHeader) + "chip t ifx780\r\n" +
                        "TITLE CHIP for FX\r\n" + kStop),
            (Findings{"8:1: warning: vek finds 'CHIP' and 'FX' in capitals "
                      "only: vek writes 'chip t ifx780', where the line means "
                      "'CHIP T GENERIC' [lower-case]",
                      "9:7: warning: 'CHIP' in the title makes vek take the "
                      "line for the chip line: vek writes 'CHIP T GENERIC', "
                      "where the line means 'TITLE CHIP for FX' "
                      "[keyword-in-text]"}));
}

// vek refuses a design that needs on-chip RAM and writes nothing, so
// nothing else that vekcheck could say would be true.
TEST(CheckReport, TheRamTextIsTheOnlyFinding) {
  const char kRam[] =
      "warning: the design needs on-chip RAM or ROM: vek refuses it and "
      "writes no design file (an older one stays as it was) [on-chip-ram]";
  EXPECT_EQ(check_bytes(std::string(kHeader) +
                        "X_PIN = 1\r\n  RAM_DEFAULTS\r\n" + kStop),
            Findings{"9:3: " + std::string(kRam)});
  EXPECT_EQ(check_bytes("h1\r\n" + std::string(79, 'x') + "RAM_DEFAULTS\r\n"),
            Findings{"2:80: " + std::string(kRam)});
  // The column is where the whole text stands, not a part of it.
  EXPECT_EQ(check_bytes(std::string(kHeader) + "RAM_DEFAULTRAM_DEFAULTS\r\n"),
            Findings{"8:12: " + std::string(kRam)});
  EXPECT_EQ(
      check_bytes(kHeader + std::string(kChip) + kStop + "RAM_DEFAULTS\r\n"),
      Findings{});
}

// A report that is no regular file is read through a copy: without memory
// for the copy's name, the check fails with ENOMEM, whichever allocation
// it is.
TEST(CheckReport, APipedReportWithoutMemoryFailsWithENOMEM) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  const std::string report = kHeader + std::string(kChip) + kStop;
  long found = 0;
  for (long granted = 0; granted < 8; granted++) {
    const int fd = pipe_holding(report);
    ASSERT_GE(fd, 0);
    const std::string path = "/dev/fd/" + std::to_string(fd);
    Failure fail;
    fail_one_allocation(granted);
    const bool ok =
        check_report(path.c_str(), "t", FindingSink{count, &found}, &fail);
    allow_allocations();
    close(fd);
    if (!ok) {
      EXPECT_EQ(fail.err, ENOMEM) << granted;
    }
  }
#endif
}

// Three failing reports share one vector of findings: a file that does not exist, a directory, and
// a file that opens but cannot be read. The reason has to be the errno of the step that failed.
TEST(CheckReport, FailsWithTheOpenOrTheReadAndItsReason) {
  TempDir dir;
  std::vector<std::string> out;
  Failure fail;
  EXPECT_FALSE(check_report(dir.path("none.rpt").c_str(), "t",
                            FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.op, Op::open_input);
  EXPECT_EQ(fail.err, ENOENT);
  EXPECT_FALSE(
      check_report(dir.path().c_str(), "t", FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.err, EISDIR);
  // Reading this process's memory at offset 0 fails with EIO.
  ASSERT_EQ(symlink("/proc/self/mem", dir.path("mem.rpt").c_str()), 0);
  EXPECT_FALSE(check_report(dir.path("mem.rpt").c_str(), "t",
                            FindingSink{collect, &out}, &fail));
  EXPECT_EQ(fail.op, Op::read);
  EXPECT_EQ(fail.err, EIO);
  // Checked after all three calls: none of them got far enough to hand on a finding.
  EXPECT_TRUE(out.empty());
}

// Runs the check over the same four lines repeated 10 and 10000 times. The longest line is the
// same in both reports, so buffers that are reused from line to line grow to the same size, and
// the number of allocations must come out equal.
TEST(CheckReport, MakesNoAllocationPerLine) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  TempDir dir;
  std::string small = std::string(kHeader) + kChip,
              large = std::string(kHeader) + kChip;
  const std::string body =
      "PIN  14          D[3:0] REGISTERED\r\nTURBO_X = 1\r\nQ0.D = A\r\n" +
      std::string(200, 'L') + "\r\n";
  for (int i = 0; i < 10; i++) small += body;
  for (int i = 0; i < 10000; i++) large += body;
  write_file(dir.path("small.rpt"), small);
  write_file(dir.path("large.rpt"), large);
  long mallocs[2], findings = 0;
  const char* names[2] = {"small.rpt", "large.rpt"};
  for (int i = 0; i < 2; i++) {
    const std::string path = dir.path(names[i]);
    Failure fail;
    // Taken after the path string is built, so that only the allocations of the check itself are
    // in the difference.
    long before = allocations();
    ASSERT_TRUE(
        check_report(path.c_str(), "t", FindingSink{count, &findings}, &fail));
    mallocs[i] = allocations() - before;
  }
  // Shows that the long report really was walked and told. Two equal counts would mean nothing if
  // the check had given up early.
  EXPECT_GT(findings, 30000);
  EXPECT_EQ(mallocs[0], mallocs[1]);
#endif
}

}  // namespace

// What the records of a walk say, gathered: each line's number, zone and
// whether it is changed, the two design files as the records write them,
// and the findings marked fixed.
struct Records {
  // The strings hold copies, because the pointers in a record are valid only during the call that
  // hands it over.
  std::vector<std::string> lines;  // "NUMBER ZONE [changed]"
  std::string vek, fixed;          // the files, each line with CR LF
  std::vector<std::string> marked;
  std::vector<std::string> order;  // "f NUMBER" and "r NUMBER", as handed
};

void put_record(void* context, const LineRecord& r) {
  auto* out = static_cast<Records*>(context);
  // Indexed by the value of Zone, so the names have to stay in the order of the enum; a zone added
  // there needs its name here.
  static const char* const kZones[] = {"header", "design", "after", "end"};
  out->lines.push_back(std::to_string(r.number) + " " +
                       kZones[static_cast<int>(r.zone)] +
                       (r.changed ? " changed" : ""));
  // Lines in a record carry no line end, so CR LF is added to each to get the bytes of the design
  // file. A record may have no lines at all, and then adds nothing.
  for (size_t i = 0; i < r.vek.count; i++)
    out->vek += std::string(r.vek.line[i].text, r.vek.line[i].len) + "\r\n";
  for (size_t i = 0; i < r.fixed.count; i++)
    out->fixed +=
        std::string(r.fixed.line[i].text, r.fixed.line[i].len) + "\r\n";
  out->order.push_back("r " + std::to_string(r.number));
}

// Shares the context with put_record, so that order shows how findings and records are
// interleaved. Unmarked findings leave their trace only there.
void put_marked(void* context, long long line, const Finding& f) {
  auto* out = static_cast<Records*>(context);
  if (f.fixed) out->marked.push_back(std::to_string(line) + " " + f.kind);
  out->order.push_back("f " + std::to_string(line));
}

// The records of a report, handed as records, or as before when before is
// set.
Records records_of(const std::string& bytes, bool every_line = false,
                   std::string* vek_pld = nullptr, bool before = false) {
  TempDir dir;
  write_file(dir.path("t.rpt"), bytes);
  Records out;
  Failure fail;
  RecordSink sink{put_record, &out};  // every_line left out, as callers do
  if (every_line) sink.every_line = true;
  const RecordSink none{nullptr, nullptr};
  EXPECT_TRUE(check_report(dir.path("t.rpt").c_str(), "t",
                           FindingSink{put_marked, &out}, before ? none : sink,
                           before ? sink : none, &fail));
  if (vek_pld != nullptr) {
    const ChipLine chip("t");
    RunInputs inputs;
    EXPECT_EQ(extract_design(dir.path("t.rpt").c_str(),
                             dir.path("t.vek").c_str(), &inputs, &fail),
              Extracted::copied);
    EXPECT_TRUE(translate_design(dir.path("t.vek").c_str(),
                                 dir.path("t.pld").c_str(), chip, &inputs,
                                 &fail));
    *vek_pld = read_file(dir.path("t.pld"));
  }
  return out;
}

// The vek lines of the records, written in order, are what vek's passes
// write, byte for byte, for reports of every shape: long lines, a header
// that ends early, an early and a late stop, a NUL, a Ctrl-Z, no marker.
TEST(Records, VeksLinesAreVeksDesignFileByteForByte) {
  const std::string h = kHeader;
  const std::string reports[] = {
      h + kChip + "Q.D = A\r\n" + std::string(100, 'x') + "\r\n" + kStop +
          "after\r\n",
      "h1\r\nh2\r\nh3\r\n" + std::string(85, 'h') + "\r\nh5\r\nh6\r\nh7\r\n" +
          kChip + "PIN 1 X COMB\r\n",
      h + kChip + "; SIMULATION in a comment\r\nQ.D = A\r\nSIMULATION\r\n",
      h + kChip + "Q.D = A\r\nsimulation\r\nafter = B\r\n",
      h + kChip + std::string("X = A\0B\r\n", 9) + "Y.D = C\x1a" + "Z\r\n",
      h + kChip + "PIN 5 A[3:0] COMB\r\n" + std::string(79, 'q') + "\r\n",
      h,
      "",
  };
  // The last record is of the zone after the report even for the empty report, so lines is not
  // empty there and back() can be used.
  for (const std::string& report : reports) {
    std::string vek_pld;
    const Records r = records_of(report, false, &vek_pld);
    // The vek lines of all records joined must equal the whole file, so a line that is missing,
    // doubled or out of order in the records fails here.
    EXPECT_EQ(show_bytes(r.vek), show_bytes(vek_pld)) << show_bytes(report);
    EXPECT_EQ(r.lines.back().substr(r.lines.back().size() - 3), "end");
  }
}

// Each record comes after the findings of its line; the zones are where
// the line stands; a line changed in the fixed file has its warnings
// marked fixed, a Ctrl-Z's is not; every_line walks on past the end.
TEST(Records, ComeAfterTheirFindingsWithTheirZones) {
  const std::string report = std::string(kHeader) + kChip +
                             "Q.D = A\r\nSPIN = B\r\n" + kStop +
                             "after 1\r\nafter 2\r\n";
  const Records r = records_of(report);
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "1 header", "2 header", "3 header", "4 header", "5 header",
                "6 header", "7 header", "8 design", "9 design",
                "10 design changed", "11 after", "12 after", "13 end"}));
  EXPECT_EQ(r.marked, (std::vector<std::string>{"10 keyword-in-name"}));
  for (size_t i = 0; i + 1 < r.order.size(); i++) {
    if (r.order[i][0] == 'r') {
      // Compares neighbours: an entry 'r 10' directly followed by 'f 10' would be a finding that
      // came after its own record. substr(2) takes off the letter and the space.
      EXPECT_NE(r.order[i + 1], "f " + r.order[i].substr(2)) << i;
    }
  }
  const Records all = records_of(report, true);
  EXPECT_EQ(all.lines.size(), r.lines.size() + 1);
  EXPECT_EQ(all.lines[12], "13 after");
  EXPECT_EQ(all.lines[13], "14 end");
  // Lines after the design's end add nothing to the fixed file, so walking further must not change
  // it.
  EXPECT_EQ(all.fixed, r.fixed);

  const Records z =
      records_of(std::string(kHeader) + kChip + "SPIN = B\x1a" + "more\r\n");
  EXPECT_EQ(z.marked, (std::vector<std::string>{"9 keyword-in-name"}));
}

// The records handed before the findings are the records, each of them,
// ahead of the first finding; the findings are marked as they are with
// records after them. The RAM text ends them without the file's end.
TEST(Records, BeforeTheFindingsComeWholeAheadOfThem) {
  const std::string report = std::string(kHeader) + kChip +
                             "Q.D = A\r\nSPIN = B\r\nPIN 5 A[3:0] COMB\r\n" +
                             kStop + "after 1\r\nafter 2\r\n";
  for (bool every_line : {false, true}) {
    SCOPED_TRACE(every_line);
    const Records late = records_of(report, every_line);
    const Records early = records_of(report, every_line, nullptr, true);
    EXPECT_EQ(early.lines, late.lines);
    EXPECT_EQ(early.vek, late.vek);
    EXPECT_EQ(early.fixed, late.fixed);
    EXPECT_EQ(early.marked, late.marked);
    ASSERT_GT(early.order.size(), early.lines.size());
    for (size_t i = 0; i < early.order.size(); i++)
      EXPECT_EQ(early.order[i][0], i < early.lines.size() ? 'r' : 'f') << i;
  }
  const Records ram =
      records_of(std::string(kHeader) + kChip + "Q.D = A\r\nRAM_DEFAULTS\r\n",
                 false, nullptr, true);
  ASSERT_FALSE(ram.lines.empty());
  EXPECT_EQ(ram.lines.back().find("end"), std::string::npos);
  EXPECT_TRUE(ram.marked.empty());
}

// A report that vek refuses for its RAM text gets each line's record after
// the RAM warning, with its zone and no lines, since neither vek nor --fix
// writes a file; no record of the file's end comes. every_line walks on
// past the design's end.
TEST(Records, OfARefusedReportHoldTheZonesAlone) {
  const std::string report = std::string(kHeader) + kChip +
                             "Q.D = A ; RAM_DEFAULTS\r\nSPIN = B\r\n" + kStop +
                             "after 1\r\nafter 2\r\n";
  const Records r = records_of(report);
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "1 header", "2 header", "3 header", "4 header",
                         "5 header", "6 header", "7 header", "8 design",
                         "9 design", "10 design", "11 after", "12 after"}));
  EXPECT_EQ(r.vek, "");
  EXPECT_EQ(r.fixed, "");
  EXPECT_TRUE(r.marked.empty());
  EXPECT_EQ(r.order.front(), "f 9");
  const Records all = records_of(report, true);
  EXPECT_EQ(all.lines.size(), r.lines.size() + 1);
  EXPECT_EQ(all.lines.back(), "13 after");
}

// The range notes of a walk, as "LINE:COLUMN", with " fixed" when marked.
void put_range_note(void* context, long long line, const Finding& f) {
  auto* out = static_cast<std::vector<std::string>*>(context);
  if (std::string(f.kind) == "range")
    out->push_back(std::to_string(line) + ":" + std::to_string(f.column) +
                   (f.fixed ? " fixed" : ""));
}

// A line of several ranges, some readable and some not (a bound of five
// digits, a missing one): each range note is marked fixed exactly where
// the fixed line writes that range as its names, whatever stands before
// it; a line whose ranges are all unreadable keeps vek's lines, and a walk
// without records marks none.
TEST(Records, MarkEachRangeNoteWhereTheFixedLineWritesItsNames) {
  const std::string report =
      std::string(kHeader) + kChip +
      "PIN 5 A[1:0] B[12345:0] C[:1] D[3:2] E[1:99999] F[7:7]X COMB\r\n"
      "PIN  14          G[x:0] H[0:] COMB\r\n" +
      kStop;
  TempDir dir;
  write_file(dir.path("t.rpt"), report);
  const std::string rpt = dir.path("t.rpt");
  std::vector<std::string> notes, plain;
  Records records;
  Failure fail;
  ASSERT_TRUE(check_report(rpt.c_str(), "t",
                           FindingSink{put_range_note, &notes},
                           RecordSink{put_record, &records}, &fail));
  EXPECT_EQ(notes,
            (std::vector<std::string>{"9:7 fixed", "9:14", "9:25", "9:31 fixed",
                                      "9:38", "9:49 fixed", "10:18", "10:25"}));
  EXPECT_NE(records.fixed.find(
                "      A1 A0 B[12345:0] C[:1] D3 D2 E[1:99999] F7X     \r\n"),
            std::string::npos);
  EXPECT_EQ(records.lines[9], "10 design");
  ASSERT_TRUE(check_report(rpt.c_str(), "t",
                           FindingSink{put_range_note, &plain}, &fail));
  EXPECT_EQ(plain,
            (std::vector<std::string>{"9:7", "9:14", "9:25", "9:31", "9:38",
                                      "9:49", "10:18", "10:25"}));
}
