/*
 * Pins down, with GoogleTest, the exact wording, column and order of what the check of one design
 * line reports. The table kRows goes through findings_of, which runs check_design_line, sorts the
 * findings and turns them into strings, so a row holds plain text to compare. Later tests call
 * only_inside_a_name, append_quoted, append_output, add_finding and sort_by_column directly, to
 * reach limits and byte values that are awkward to provoke through a design line. Each test builds
 * its own Findings, and the constant table is the one thing they share. Messages are compared
 * whole, so a change of wording in the check needs the same change here.
 */
#include "check/line_check.h"

#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The findings of one design line, each as "COLUMN: KIND: TEXT".
std::vector<std::string> findings_of(const std::string& line,
                                     const char* design_name = "count4") {
  // The chip line and the check must get the same design name: the chip line holds the name that
  // is written out, while the check judges the name itself, for instance for a folder part.
  ChipLine chip(design_name);
  Findings found;
  check_design_line(line.c_str(), design_name, chip, &found);
  // The check adds findings in the order of its own steps, so they are sorted here before the
  // comparison. Findings of one column keep the order in which they were added, and the row
  // "LATCHED PIN  1" relies on that: its three findings are all in column 1, two warnings and then
  // a note.
  sort_by_column(&found);
  std::vector<std::string> out;
  for (int i = 0; i < found.count; i++) {
    const Finding& f = found.item[i];
    // Any severity other than warning is shown as a note, so a further severity would need its own
    // branch here to be told apart. Concatenation copies the text, so the strings stay valid after
    // found is gone.
    out.push_back(std::to_string(f.column) +
                  (f.severity == Severity::warning ? ": warning: " : ": note: ") +
                  f.text);
  }
  return out;
}

// A row fails on an extra finding as well as on a missing one, because the whole list is compared;
// an empty list therefore states that the line gives no finding. Near-identical rows mark the two
// sides of a limit: in "PIN  14         Q0 REGISTERED" the Q is in column 17, the last one
// blanked, and is lost, while one more space moves it to column 18 and the row expects nothing.
struct Row {
  // The line is given without a line end. Its spaces matter, since columns are counted from 1 at
  // its first character and runs of blanks in the expected texts have their exact length:
  // "TURBO_EN = A * B" has 16 characters and so gives two lines of 16 spaces.
  const char* line;
  // Listed by rising column, as findings_of sorts them: "PIN LATCHED" has the note of column 1
  // before the warning of column 5. The suggested names of a range follow its direction, so D[0:2]
  // gives 'D0 D1 D2'. Up to 16 names are spelled out, as for D[15:0]; D[16:0] has 17 and is
  // shortened to its first three and its last. D[N:0] and D[10000:0] get no names at all, just the
  // advice to write them one by one.
  std::vector<std::string> want;
};

// Every kind of finding that a line can give, each text that decides a
// rule found only inside a longer name, the columns on both sides of each
// blanked prefix, and lines that vek converts as meant, which give none.
const Row kRows[] = {
    {"TURBO_EN = A * B",
     {"1: warning: 'TURBO' stands only inside the name 'TURBO_EN', yet vek takes the line for an option line: vek writes 16 spaces, then 16 spaces"}},
    {"ANODE = X + Y",
     {"2: warning: 'NODE' stands only inside the name 'ANODE', yet vek takes the line for a node line: vek writes 13 spaces"}},
    {"SPINDLE_ON = MOTOR * !STOP",
     {"2: warning: 'PIN' stands only inside the name 'SPINDLE_ON', yet vek takes the line for a pin line: vek writes '               TOR * !STOP'"}},
    {"XFX = CHIP_SEL",
     {"7: warning: 'CHIP' stands only inside the name 'CHIP_SEL', yet vek takes the line for the chip line: vek writes 'CHIP COUNT4 GENERIC'"}},
    {"PIN  5 A[2:0] COMBINATORIAL",
     {"8: warning: vek blanks columns 1 to 17 of a pin declaration, and 'A[2:0] COM' stands in them: vek writes 27 spaces",
      "8: note: vek leaves the range 'A[2:0]' as it stands: write 'A2 A1 A0'"}},
    {"PIN 14           Q0 REGISTERED  ",
     {"21: warning: the type 'REGISTERED' does not end the line, and vek cuts the last 11 characters: vek writes '                 Q0 R           '"}},
    {"PIN  14          Q[3:0] REGISTERED",
     {"18: note: vek leaves the range 'Q[3:0]' as it stands: write 'Q3 Q2 Q1 Q0'"}},
    {"PIN  14          D[31:0] REGISTERED",
     {"18: note: vek leaves the range 'D[31:0]' as it stands: write 'D31 D30 D29 ... D0'"}},
    {"PIN  14          D[N:0] REGISTERED",
     {"18: note: vek leaves the range 'D[N:0]' as it stands: write its names one by one"}},
    {"PIN  14          D[0:2] COMB",
     {"18: note: vek leaves the range 'D[0:2]' as it stands: write 'D0 D1 D2'"}},
    {"PIN  14         Q0 REGISTERED",
     {"17: warning: vek blanks columns 1 to 17 of a pin declaration, and 'Q' stands in them: vek writes '                 0           '"}},
    {"PIN  14          Q0 REGISTERED", {}},
    {"NODE 26       JK0 REG",
     {"15: warning: vek blanks columns 1 to 15 of a node declaration, and 'J' stands in them: vek writes '               K0    '"}},
    {"NODE 26        JK0 REG", {}},
    {"PIN  18          RDY LATCHED",
     {"18: note: the signal 'RDY' is a latched output: vek puts two note lines before it; write the latch in the translator's syntax (the zq.pld example shows how)"}},
    {"NODE 27          LT LATCHED",
     {"18: note: the signal 'LT' is a latched output: vek puts two note lines before it; write the latch in the translator's syntax (the zq.pld example shows how)"}},
    {"PIN  19          DIR PINFBK",
     {"18: note: the signal 'DIR' may be bi-directional: vek puts a note line before it; check its direction (KORDA reference guide 4-18)"}},
    {"JK0.J = CARRY",
     {"1: note: the register input 'JK0.J' belongs to a J-K or S-R register: vek puts two note lines before it; write the register in the translator's syntax (the wmk.pld and hy.pld examples show how)"}},
    {"SR.R = A",
     {"1: note: the register input 'SR.R' belongs to a J-K or S-R register: vek puts two note lines before it; write the register in the translator's syntax (the wmk.pld and hy.pld examples show how)"}},
    {"OPTIONS: TURBO = ON",
     {"1: note: vek blanks the option line, so its options are dropped: set them in the translator if the design needs them"}},
    {"         SECURITY = OFF",
     {"10: note: vek blanks the option line, so its options are dropped: set them in the translator if the design needs them"}},
    {"SECURITY_OFF = A",
     {"1: warning: 'SECURITY' stands only inside the name 'SECURITY_OFF', yet vek takes the line for an option line: vek writes 16 spaces, then 16 spaces"}},
    {"PIN  20          VCC", {}},
    {"PIN  20          VCCX", {}},
    {"PIN  10          GND_A", {}},
    {"Q0.RSTF = GNDX",
     {"11: warning: 'GND' stands only inside the name 'GNDX', yet vek takes the line for a constant reset: vek writes 14 spaces"}},
    {"Q0.SETF = XGND",
     {"12: warning: 'GND' stands only inside the name 'XGND', yet vek takes the line for a constant set: vek writes 14 spaces"}},
    {"Q0.TRST = VCC1",
     {"11: warning: 'VCC' stands only inside the name 'VCC1', yet vek takes the line for a constant output enable: vek writes 14 spaces"}},
    {"Q0.TRST = GND_",
     {"11: warning: 'GND' stands only inside the name 'GND_', yet vek takes the line for a constant output enable: vek writes 14 spaces"}},
    {"Q0.D = !Q0 * EN", {}},
    {"Q.DIR = A",
     {"2: warning: '.D' stands only inside the name 'Q.DIR', yet vek takes the line for a register input (.D): vek writes 'Q   IR = A'"}},
    {"Q0.ACLK = CLK", {}},
    {"Q0.ACLKX = CLK",
     {"3: warning: '.ACLK' stands only inside the name 'Q0.ACLKX', yet vek takes the line for a clock (.ACLK): vek writes 'Q0.CLKF       X = CLK'"}},
    {"T0.T := Q0 * Q1", {}},
    {"T0.TX := Q0 * Q1",
     {"3: warning: '.T' stands only inside the name 'T0.TX', yet vek takes the line for a toggle input (.T :=): vek writes 'T0.TX        = Q0 * Q1'"}},
    {"TITLE PIN CONTROLLER",
     {"1: warning: vek blanks columns 1 to 15 of a pin line, and 'TITLE PIN CONTR' stands in them: vek writes '               OLLER'"}},
    {"PIN = B",
     {"5: warning: vek blanks columns 1 to 15 of a pin line, and '= B' stands in them: vek writes 7 spaces"}},
    {"X_PIN = B",
     {"3: warning: 'PIN' stands only inside the name 'X_PIN', yet vek takes the line for a pin line: vek writes 9 spaces"}},
    {"PIN  14          Q0 REGISTEREDX",
     {"21: warning: 'REGISTERED' stands only inside the name 'REGISTEREDX', yet vek takes the line for a pin declaration: vek writes '                 Q0            '"}},
    {"PIN  14          Q0 XREGISTERED",
     {"22: warning: 'REGISTERED' stands only inside the name 'XREGISTERED', yet vek takes the line for a pin declaration: vek writes '                 Q0            '"}},
    {"PIN   1          CLK", {}},
    {"PIN 1 CLK",
     {"7: warning: vek blanks columns 1 to 15 of a pin line, and 'CLK' stands in them: vek writes 9 spaces"}},
    {"CHIP  count4  iFX780", {}},
    {"     + Q0 * !EN", {}},
    {"OPTIONS TURBO OPTIONS",
     {"1: note: vek blanks the option line, so its options are dropped: set them in the translator if the design needs them"}},
    {"PIN LATCHED",
     {"1: note: the signal 'PIN' is a latched output: vek puts two note lines before it; write the latch in the translator's syntax (the zq.pld example shows how)",
      "5: warning: vek blanks columns 1 to 17 of a pin declaration, and 'LATCHED' stands in them: vek writes 2 note lines, then 11 spaces"}},
    {"X = SPINDLE",
     {"6: warning: 'PIN' stands only inside the name 'SPINDLE', yet vek takes the line for a pin line: vek writes 11 spaces"}},
    {"PIN 1 CLK          X",
     {"7: warning: vek blanks columns 1 to 15 of a pin line, and 'CLK' stands in them: vek writes '                   X'"}},
    {"PIN  14          D[1000:998] REGISTERED",
     {"18: note: vek leaves the range 'D[1000:998]' as it stands: write 'D1000 D999 D998'"}},
    {"PIN  14          D[10000:0] REGISTERED",
     {"18: note: vek leaves the range 'D[10000:0]' as it stands: write its names one by one"}},
    {"PIN  14          D[12:10] REGISTERED",
     {"18: note: vek leaves the range 'D[12:10]' as it stands: write 'D12 D11 D10'"}},
    {"PIN  14          A[3] REGISTERED", {}},
    {"X_PIN = VCC",
     {"3: warning: 'PIN' stands only inside the name 'X_PIN', yet vek takes the line for a power pin: vek writes 11 spaces"}},
    {"X_PIN = GND",
     {"3: warning: 'PIN' stands only inside the name 'X_PIN', yet vek takes the line for a power pin: vek writes 11 spaces"}},
    {"LATCHED PIN  1",
     {"1: warning: vek blanks columns 1 to 17 of a pin declaration, and 'LATCHED PIN  1' stands in them: vek writes 2 note lines, then 14 spaces",
      "1: warning: the type 'LATCHED' does not end the line, and vek cuts the last 8 characters: vek writes 2 note lines, then 14 spaces",
      "1: note: the signal of the line is a latched output: vek puts two note lines before it; write the latch in the translator's syntax (the zq.pld example shows how)"}},
    {"A = .DX",
     {"5: warning: '.D' stands only inside the name '.DX', yet vek takes the line for a register input (.D): vek writes 'A =       X'"}},
    {"PIN  14          D[15:0] REGISTERED",
     {"18: note: vek leaves the range 'D[15:0]' as it stands: write 'D15 D14 D13 D12 D11 D10 D9 D8 D7 D6 D5 D4 D3 D2 D1 D0'"}},
    {"PIN  14          D[16:0] REGISTERED",
     {"18: note: vek leaves the range 'D[16:0]' as it stands: write 'D16 D15 D14 ... D0'"}},
    {"A[1:0] PIN",
     {"1: warning: vek blanks columns 1 to 15 of a pin line, and 'A[1:0] PIN' stands in them: vek writes 10 spaces",
      "1: note: vek leaves the range 'A[1:0]' as it stands: write 'A1 A0'"}},
    {"OPTIONS_A = 1",
     {"1: warning: 'OPTIONS' stands only inside the name 'OPTIONS_A', yet vek takes the line for an option line: vek writes 13 spaces, then 13 spaces"}},
    {"X = TURBO",
     {"5: note: vek blanks the option line, so its options are dropped: set them in the translator if the design needs them"}},
    {"PIN  14          D[1001:1000] REGISTERED",
     {"18: note: vek leaves the range 'D[1001:1000]' as it stands: write 'D1001 D1000'"}},
    {"PIN            14 Q0 REGISTERED", {}},  // the number ends in column 17
    {"  SR.S = A",
     {"3: note: the register input 'SR.S' belongs to a J-K or S-R register: vek puts two note lines before it; write the register in the translator's syntax (the wmk.pld and hy.pld examples show how)"}},
    {"", {}},
    {"EQUATIONS", {}},
};

TEST(CheckDesignLine, GivesTheFindingsOfEachKindOfLine) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row. The line
  // is printed with the failure because all rows share this one statement.
  for (const Row& row : kRows)
    EXPECT_EQ(findings_of(row.line), row.want) << "line: '" << row.line << "'";
}

TEST(CheckDesignLine, ChipLineOfANameWithAFolderOrTooLong) {
  // The name written comes from the design name and not from the line, which says count4 here, and
  // it is put in upper case with its folder part included.
  EXPECT_EQ(findings_of("CHIP  count4  iFX780", "designs/count4"),
            std::vector<std::string>{
                "1: warning: the design name 'designs/count4' has a folder "
                "part, which vek puts in the chip line: vek writes 'CHIP "
                "DESIGNS/COUNT4 GENERIC'"});
  // "CHIP " and " GENERIC" take 13 of the 79 columns.
  const std::string fits(66, 'n'), too_long(67, 'n');
  // 66 + 13 = 79 characters is the longest chip line accepted, so no finding is expected.
  EXPECT_EQ(findings_of("CHIP  count4  iFX780", fits.c_str()),
            std::vector<std::string>{});
  // One character more makes 80 and gives the warning. The message quotes the complete chip line,
  // so kFindingText must leave room for a name of this length, or the text would be cut and the
  // comparison fail.
  EXPECT_EQ(findings_of("CHIP  count4  iFX780", too_long.c_str()),
            std::vector<std::string>{
                "1: warning: the chip line is 80 characters long, more than "
                "the 79 of a design line: vek writes 'CHIP " +
                std::string(67, 'N') + " GENERIC'"});
}

// The expected numbers are the rules' own numbers, so renumbering the rules changes this test too.
// The three calls add to one Findings, which does no harm because just the return values are
// compared.
TEST(CheckDesignLine, ReturnsTheRuleThatTookTheLine) {
  ChipLine chip("x");
  Findings found;
  EXPECT_EQ(check_design_line("CHIP x iFX780", "x", chip, &found), 4);
  EXPECT_EQ(check_design_line("PIN  14          Q0 REGISTERED", "x", chip,
                              &found),
            5);
  EXPECT_EQ(check_design_line("A = B", "x", chip, &found), 35);
}

TEST(OnlyInsideAName, LooksAtBothSidesOfWordsAndBehindSuffixes) {
  struct {
    const char* line;
    const char* text;
    // The offset counts from 0, unlike the columns of findings, which count from 1: 'PIN' in
    // "X_PIN = B" has offset 2 and is reported in column 3. -1 covers both a text that is absent
    // and one that stands alone somewhere, as in "PIN_A PIN", where the second occurrence decides.
    int want;
  } cases[] = {
      {"PIN 3", "PIN", -1},         {"XPIN 3", "PIN", 1},
      {"PIN_A PIN", "PIN", -1},     {"PINA 3 _PIN", "PIN", 0},
      {"9PIN", "PIN", 1},           {"PIN9", "PIN", 0},
      {"Q0.D = A", ".D", -1},       {"Q0.DA = A", ".D", 2},
      {"Q.J = A", ".J ", -1},       {"Q.J A", ".J ", -1},
      {"no such text", "PIN", -1},
      {"A-PIN+B", "PIN", -1},       {"ZPIN", "PIN", 1},
      {"PINz", "PIN", 0},
  };
  // The cases also fix what joins a text to a name. '-' and '+' do not, while '_', '9', 'Z' and
  // 'z' do. For ".D" the Q0 in front is ignored and just the A behind it in "Q0.DA" counts. ".J "
  // ends in a space, so the A that follows in "Q.J A" does not make it part of a longer name.
  for (const auto& c : cases)
    EXPECT_EQ(only_inside_a_name(c.line, strlen(c.line), c.text), c.want)
        << c.line << " / " << c.text;
}

TEST(Findings, QuotesEveryByteSafelyAndDescribesEveryLineWritten) {
  Findings found;
  Finding* f = add_finding(&found, Severity::note, 1, "%s", "");
  // The 13 counts bytes after the compiler has resolved the escapes. A hex escape in C++ takes in
  // all hex digits that follow, so the characters behind each one here, '[', ' ' and '~', must not
  // be hex digits. The bytes test both ends of the printable range: 0x1f and 0x7f are written as
  // escapes, the space and '~' as they are. The backslash is doubled, which keeps a real one
  // distinct from an escape.
  append_quoted(f, "a\x1b[2J\\b\tc\x1f \x7f~", 13);
  EXPECT_STREQ(f->text, "'a\\x1b[2J\\\\b\\x09c\\x1f \\x7f~'");

  // An option line that a latched declaration also takes: four lines.
  const char line[] = "OPTIONS PIN  18   RDY LATCHED";
  ChipLine chip("x");
  Rewritten r;
  rewrite_line(line, chip, &r);
  // ASSERT_EQ ends the test here when the count is wrong, since the text compared below describes
  // exactly four lines.
  ASSERT_EQ(r.count, 4);
  f = add_finding(&found, Severity::note, 1, "%s", "");
  append_output(f, r);
  // The line has 29 characters. The option rule gives 29 spaces, the latch adds its two note
  // lines, and the declaration loses columns 1 to 17 and the last 8 characters, " LATCHED". RDY
  // stays in columns 19 to 21, and the 8 spaces behind it keep the width at 29.
  EXPECT_STREQ(f->text,
               "vek writes 29 spaces, then 2 note lines, then "
               "'                  RDY        '");
}

TEST(Findings, QuotesALineThatOnlyEndsInSpaces) {
  Rewritten r;
  // The result is filled in by hand, without rewrite_line, so that append_output sees exactly
  // these characters. Text and length are separate fields and must be changed together, as is done
  // again below.
  r.count = 1;
  r.text[0] = "X   ";
  r.len[0] = 4;
  Findings found;
  Finding* f = add_finding(&found, Severity::note, 1, "%s", "");
  append_output(f, r);
  // One character other than a space is enough for the line to be quoted, trailing spaces
  // included; a line of nothing but spaces is given as a count instead.
  EXPECT_STREQ(f->text, "vek writes 'X   '");
  r.text[0] = " ";
  r.len[0] = 1;
  f = add_finding(&found, Severity::note, 1, "%s", "");
  append_output(f, r);
  // A count of one takes the singular, "1 space".
  EXPECT_STREQ(f->text, "vek writes 1 space");
}

TEST(Findings, DropsFindingsBeyondTheirRoomAndCutsLongTexts) {
  Findings found;
  for (int i = 0; i < kMaxFindings; i++)
    ASSERT_NE(add_finding(&found, Severity::note, i, "n"), nullptr);
  // With the room used up, add_finding returns null. The next two calls show that append and
  // append_quoted accept that null and do nothing, so callers can build a message without testing
  // the pointer first.
  Finding* dropped = add_finding(&found, Severity::note, 99, "n");
  EXPECT_EQ(dropped, nullptr);
  append(dropped, "more");
  append_quoted(dropped, "x", 1);
  EXPECT_EQ(found.count, kMaxFindings);

  Finding* f = &found.item[0];
  const std::string long_text(2 * kFindingText, 'x');
  // The finding already holds "n", and the text added is twice as long as its room. The result
  // must stop at kFindingText - 1 characters, leaving one byte for the closing null, and
  // append_quoted on the full text must not move that end.
  append(f, "%s", long_text.c_str());
  append_quoted(f, long_text.c_str(), long_text.size());
  EXPECT_EQ(strlen(f->text), static_cast<size_t>(kFindingText - 1));
}

TEST(Findings, SortByColumnKeepsTheOrderOfEqualColumns) {
  Findings found;
  add_finding(&found, Severity::note, 5, "a");
  add_finding(&found, Severity::note, 2, "b");
  add_finding(&found, Severity::note, 5, "c");
  add_finding(&found, Severity::note, 1, "d");
  // By column the order is d (1), b (2), then a and c (both 5), which must stay as they were
  // added. A sort that did not keep equal columns in order could give "dbca", and would also upset
  // the expected lists of kRows.
  sort_by_column(&found);
  std::string order;
  for (int i = 0; i < found.count; i++) order += found.item[i].text;
  EXPECT_EQ(order, "dbac");
}

}  // namespace
