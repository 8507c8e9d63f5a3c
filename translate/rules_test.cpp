/*
 * Checks the line rewrite of the translation rules by feeding it single input lines and comparing
 * every line it yields, note lines included, with text written out by hand. Most tests are tables
 * of Case rows that go through check() to rewrite(), which builds a chip line, calls rewrite_line
 * and copies the result into strings. The later tests read the Rule table itself and the rule
 * pointers that rewrite_line leaves in Rewritten. Rules are known by their place in kRules,
 * counted from 1, so adding, removing or moving a row there changes the numbers expected here.
 */
#include "translate/rules.h"

#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/texts.h"

namespace {

// The expected note lines have short names because they stand in many rows: pf goes before a
// PINFBK declaration, lt1 and lt2 before a LATCHED one, us1 and us2 before an S-R or J-K register
// input.
const char* const pf = kExpectedPinfbkNote;
const char* const lt1 = kExpectedLatchedNote1;
const char* const lt2 = kExpectedLatchedNote2;
const char* const us1 = kExpectedRegisterNote1;
const char* const us2 = kExpectedRegisterNote2;

// Expected lines are built with counted spaces, so that a row shows how many columns were blanked.
std::string sp(size_t n) { return std::string(n, ' '); }

// The first part of a declaration, padded to the 17 columns that most
// declaration rules blank.
std::string col17(const std::string& head) {
  // The head may have at most 17 characters; a longer one would wrap the unsigned subtraction
  // round to a huge count. "PIN 2" has 5 characters and gets 12 spaces, so what is appended next
  // starts in column 18, the first that a width of 17 keeps.
  return head + sp(17 - head.size());
}

// The result is a vector of owned strings because the texts in a Rewritten point into its own
// obuf, into fixed texts or into the chip line, and both out and chip end with this call.
std::vector<std::string> rewrite(const std::string& line,
                                 const char* name = "count4") {
  Rewritten out;
  const ChipLine chip(name);
  rewrite_line(line.data(), line.size(), chip, &out);
  std::vector<std::string> lines;
  // The length has to go with each text: the blank line of an option rule points into one long run
  // of spaces shared by all lengths, so its end is not marked by a NUL.
  for (int i = 0; i < out.count; i++)
    lines.emplace_back(out.text[i], out.len[i]);
  return lines;
}

// One row of a table: a label, often the rule number, for the failure message, the input line, and
// the output lines in order with any note lines first.
struct Case {
  const char* what;
  std::string line;
  std::vector<std::string> want;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<std::string> got = rewrite(c.line);
    // An EXPECT lets the remaining rows run after a mismatch, so one run shows every row that
    // differs.
    EXPECT_EQ(c.want, got) << c.what << "\n  line: [" << show_bytes(c.line)
                           << "]";
  }
}

// An option rule writes the blanked line and does not finish, so a second rule writes again: rule
// 35 copies the blanked obuf, or a declaration, which tests the untouched ibuf, still takes the
// line. With "OPTIONS TURBO=ON" rule 1 drops the later rules that test obuf, rule 2 among them,
// hence two lines and not three. The latched TURBO row reaches kMaxLinesOut: one blank line, two
// notes and the declaration.
TEST(Rules, HeaderRules) {
  check({
      {"rule 1: option line written twice as spaces",
       "OPTIONS X=1",
       {sp(11), sp(11)}},
      {"rules 1 and 2: still two lines", "OPTIONS TURBO=ON", {sp(16), sp(16)}},
      {"rule 2", "  TURBO = ON", {sp(12), sp(12)}},
      {"rule 3 then a declaration rule",
       "SECURITY PIN 3 = Q REGISTERED",
       {sp(29), sp(17) + "Q" + sp(11)}},
      {"an option line that a latched declaration takes fills all four",
       col17("TURBO PIN 10") + "Q LATCHED",
       {sp(26), lt1, lt2, sp(17) + "Q" + sp(8)}},
      {"a line of 79 characters is blanked whole, twice",
       "OPTIONS" + std::string(72, 'x'),
       {sp(79), sp(79)}},
      {"option then chip: the blanked line is no chip line",
       "CHIP OPTIONS FX",
       {sp(15), sp(15)}},
      {"rule 4: chip line from the design name",
       "CHIP count4 iFX780",
       {"CHIP COUNT4 GENERIC"}},
      {"CHIP without FX", "CHIP count4", {"CHIP count4"}},
      {"FX without CHIP", "DEVICE FX780", {"DEVICE FX780"}},
      {"lower case is no chip line", "chip fx", {"chip fx"}},
      {"rule 35: empty line", "", {""}},
      {"rule 35: 79 characters unchanged",
       std::string(79, 'x'),
       {std::string(79, 'x')}},
  });
}

// The name is limited neither by the line buffer, as the 100 letters show, nor to ASCII: the byte
// E9 passes through the capitals unchanged. An empty name leaves two spaces, since kChipHead ends
// with one and kChipTail begins with one.
TEST(Rules, ChipLineCarriesAnyDesignName) {
  EXPECT_STREQ("CHIP DIR/CNT-1\xE9 GENERIC", ChipLine("dir/cnt-1\xE9").text());
  std::string name(100, 'a');
  EXPECT_EQ(
      (std::vector<std::string>{"CHIP " + std::string(100, 'A') + " GENERIC"}),
      rewrite("CHIP FX", name.c_str()));
  EXPECT_STREQ("CHIP  GENERIC", ChipLine("").text());
}

// In these rows the tail cut is the type keyword and the one character before it, so REGISTERED,
// 10 letters, blanks 11. Rules 20 and 21 blank only 15 leading columns, which is why their rows
// put "xy" in columns 16 and 17 and expect it to stay.
TEST(Rules, EachDeclarationRule) {
  check({
      {"5", col17("PIN 2") + "Q REGISTERED", {sp(17) + "Q" + sp(11)}},
      {"6", col17("PIN 3") + "Q COMBINATORIAL", {sp(17) + "Q" + sp(14)}},
      {"7", col17("PIN 4") + "Q DELAYCLK", {sp(17) + "Q" + sp(9)}},
      {"8", col17("PIN 5") + "Q CMBFBK", {sp(17) + "Q" + sp(7)}},
      {"9", col17("PIN 6") + "Q REGFBK", {sp(17) + "Q" + sp(7)}},
      {"10", col17("PIN 7") + "Q REG", {sp(17) + "Q" + sp(4)}},
      {"11", col17("PIN 8") + "Q COMB", {sp(17) + "Q" + sp(5)}},
      {"12", col17("PIN 9") + "Q PINFBK", {pf, sp(17) + "Q" + sp(7)}},
      {"13", col17("PIN 10") + "Q LATCHED", {lt1, lt2, sp(17) + "Q" + sp(8)}},
      {"14", col17("NODE 30") + "N COMBINATORIAL", {sp(17) + "N" + sp(14)}},
      {"15", col17("NODE 31") + "N REGISTERED", {sp(17) + "N" + sp(11)}},
      {"16", col17("NODE 32") + "N CMBFBK", {sp(17) + "N" + sp(7)}},
      {"17", col17("NODE 33") + "N REGFBK", {sp(17) + "N" + sp(7)}},
      {"18", col17("NODE 34") + "N DELAYCLK", {sp(17) + "N" + sp(9)}},
      {"19", col17("NODE 35") + "N LATCHED", {lt1, lt2, sp(17) + "N" + sp(8)}},
      {"20 keeps columns 16 and 17",
       "NODE 36" + sp(8) + "xyN REG",
       {sp(15) + "xyN" + sp(4)}},
      {"21 keeps columns 16 and 17",
       "NODE 37" + sp(8) + "xyN COMB",
       {sp(15) + "xyN" + sp(5)}},
  });
}

// Keywords are found anywhere in the line, and the first rule in table order wins. "REGA LATCHED"
// holds REG, so rule 10 takes it before rule 13 and blanks 4 characters instead of 8, leaving
// "REGA LAT" and no latch notes. The cut counts from the end of the line, trailing spaces
// included: "Q5 COMB" with two spaces after it loses 5 characters and keeps "Q5 C". A line shorter
// than the prefix is blanked whole.
TEST(Rules, DeclarationOrderAndPositions) {
  check({
      {"30 characters, rule 5",
       "PIN 2 = CLK1     QA REGISTERED",
       {sp(17) + "QA" + sp(11)}},
      {"name holding REG makes a latch rule 10",
       col17("PIN 4") + "REGA LATCHED",
       {sp(17) + "REGA LAT" + sp(4)}},
      {"node named with PIN takes a pin rule",
       col17("NODE 40") + "PINX COMB",
       {sp(17) + "PINX" + sp(5)}},
      {"node of type PINFBK is rule 12",
       col17("NODE 41") + "NF PINFBK",
       {pf, sp(17) + "NF" + sp(7)}},
      {"PIN and NODE: pin rule first",
       col17("PIN NODE") + "Q REG",
       {sp(17) + "Q" + sp(4)}},
      {"keywords in either order",
       "REGISTERED Q PIN 3" + sp(11),
       {sp(17) + "3" + sp(11)}},
      {"cut goes by position",
       col17("PIN 5") + "Q5 COMB  ",
       {sp(17) + "Q5 C" + sp(5)}},
      {"short node line is all spaces", "NODE 1 REG", {sp(10)}},
      {"line of only PINFBK", "PINFBK", {pf, sp(6)}},
      {"lower case is no declaration", "pin 3 = q reg", {"pin 3 = q reg"}},
      {"PIN without type goes to rule 30",
       "PIN 7 = SOME SIGNAL",
       {sp(15) + "GNAL"}},
  });
}

// Rules 22, 23, 30 and 31 blank 15 columns, rules 24 to 27 the whole line, and rules 28 and 29
// leave it alone but put two notes ahead of it. The register texts end in a space, so "Q.R=A" is
// not taken.
TEST(Rules, PowerPinsConstantsAndRegisters) {
  check({
      {"22: written with a line end", "PIN 1 VCC", {sp(9)}},
      {"22: first 15 blanked", "PIN 24 = VCC ; power", {sp(15) + "power"}},
      {"23", "GND PIN 12", {sp(10)}},
      {"24", "Q.RSTF = GND", {sp(12)}},
      {"25", "Q.SETF = GND", {sp(12)}},
      {"26", "Q.TRST = VCC", {sp(12)}},
      {"27", "Q.TRST = GND", {sp(12)}},
      {"28 .R", "Q.R = A", {us1, us2, "Q.R = A"}},
      {"28 .S", "Q.S = B", {us1, us2, "Q.S = B"}},
      {"29 .J", "Q.J = A", {us1, us2, "Q.J = A"}},
      {"29 .K", "Q.K = B", {us1, us2, "Q.K = B"}},
      {"no space after the letter", "Q.R=A", {"Q.R=A"}},
      {"30 before the suffix rules",
       "PIN 7 = Q.D    something",
       {sp(15) + "something"}},
      {"31", "NODE 8 = n.D   one", {sp(15) + "one"}},
  });
}

// A rebuild joins the token, the suffix and the whole line with its start blanked, so the result
// is longer than the input. For "Q.D = A * B" the token is "Q", 1 + 2 columns of the copy are
// blanked, and four spaces stand before the "=". Rule 34 cuts at the colon, so its token "Q.T "
// keeps the space; it does not finish, and rule 35 writes the line.
TEST(Rules, SuffixRewrites) {
  check({
      {"32", "Q.D = A * B", {"Q    = A * B"}},
      {"33", "Q.ACLK = CLK", {"Q.CLKF       = CLK"}},
      {"34", "Q.T := A", {"Q.T      = A"}},
      {".D before :", "Q.D := A", {"Q    := A"}},
      {".TRST with : is rule 34", "Q.TRST := OE", {"Q.TRST" + sp(9) + "= OE"}},
      {"first point is not the suffix", "A.B.D = X", {"A   .D = X"}},
      {"leading spaces belong to the token",
       "  Q.D = A",
       {"  Q" + sp(6) + "= A"}},
      {"leading delimiter skipped", ".D", {"D  "}},
      {"suffix at the very end", "X.D", {"X   "}},
      {"colon at the very end", "Q.T:", {"Q.T    "}},
      {"blanked option line reaches rule 35",
       "TURBO Q.D = A",
       {sp(13), sp(13)}},
  });
}

// Every declaration rule on a line with a non-blank character on both sides
// of both of its column boundaries: the last blanked and the first kept
// column of the prefix (W), and of the tail cut (K). A width one off in
// either direction changes the line.
TEST(Rules, DeclarationColumnBoundaries) {
  for (const ExpectedDecl& r : kExpectedDecls) {
    // The first keyword, x up to column w, then the kept "AB", then one
    // character and the type keyword, which the cut takes together.
    const std::string head =
        std::string(r.first) + std::string(r.w - strlen(r.first), 'x');
    // The "_" stands for the character that the cut takes along with the keyword. For PIN and
    // REGISTERED, with 17 and 11, the x's fill columns 4 to 17, "AB" is kept and "_REGISTERED" is
    // blanked.
    const std::string line = head + "AB" + "_" + r.type;
    std::vector<std::string> want;
    // Unused note slots are null and are skipped; the notes that remain come before the
    // declaration.
    for (const char* note : r.notes)
      if (note != nullptr) want.push_back(note);
    want.push_back(sp(r.w) + "AB" + sp(r.k));
    EXPECT_EQ(want, rewrite(line)) << r.first << " " << r.type;
  }
}

// The blanked columns of the equation rules, with a non-blank character on
// both sides of each boundary.
TEST(Rules, EquationColumnBoundaries) {
  // The letters touch the suffix here, so a width one off would keep or lose a visible character.
  // In "QQQ.DAB=C" the token has 3 characters, 3 + 2 columns are blanked, and "AB=C" follows five
  // spaces. In the PIN rows "A" is column 15, the last one blanked, and "B" is column 16.
  check({
      {"22: 15 columns", "PINxxxxxxxxxxxAB VCC", {sp(15) + "B VCC"}},
      {"23: 15 columns", "PINxxxxxxxxxxxAB GND", {sp(15) + "B GND"}},
      {"30: 15 columns", "PINxxxxxxxxxxxAB", {sp(15) + "B"}},
      {"31: 15 columns", "NODExxxxxxxxxxAB", {sp(15) + "B"}},
      {"24: every column", "Q.RSTF=GND", {sp(10)}},
      {"32: token and 2", "Q.DAB=C", {"Q   AB=C"}},
      {"32: longer token", "QQQ.DAB=C", {"QQQ     AB=C"}},
      {"33: token and 5", "Q.ACLKAB=C", {"Q.CLKF      AB=C"}},
      {"33: longer token", "QQ.ACLKAB=C", {"QQ.CLKF       AB=C"}},
      {"33 finishes the line: rule 34 does not take it after",
       "Q.ACLK := X.T",
       {"Q.CLKF       := X.T"}},
      {"34: token and 1", "Q.T:=A", {"Q.T    =A"}},
      {"34: longer token", "QQ.T:=A", {"QQ.T     =A"}},
  });
}

// Lines that hold a text of the rules less its last character, and not the
// text itself: no rule for that text may take them.
TEST(Rules, NearMissesOfEveryText) {
  // A clipped keyword may still hold a shorter one, and that rule then takes the line: REGISTERE
  // holds REG, so rule 10 blanks 4 characters. Where no type is left, PIN alone leads to rule 30,
  // which blanks 15 columns and so leaves two spaces of the padding before "Q".
  const std::string pin = col17("PIN 2") + "Q ";
  check({
      {"OPTION", "OPTION X", {"OPTION X"}},
      {"TURB", "TURB X", {"TURB X"}},
      {"SECURIT", "SECURIT X", {"SECURIT X"}},
      {"CHI", "CHI FX", {"CHI FX"}},
      {"F", "CHIP F1", {"CHIP F1"}},
      {"PI", "PI Q REGISTERED", {"PI Q REGISTERED"}},
      {"NOD", "NOD Q COMB", {"NOD Q COMB"}},
      {"REGISTERE: rule 10", pin + "REGISTERE", {sp(17) + "Q REGIS" + sp(4)}},
      {"COMBINATORIA: rule 11",
       pin + "COMBINATORIA",
       {sp(17) + "Q COMBINA" + sp(5)}},
      {"DELAYCL: rule 30", pin + "DELAYCL", {sp(15) + "  Q DELAYCL"}},
      {"CMBFB: rule 30", pin + "CMBFB", {sp(15) + "  Q CMBFB"}},
      {"REGFB: rule 10", pin + "REGFB", {sp(17) + "Q R" + sp(4)}},
      {"RE: rule 30", pin + "RE", {sp(15) + "  Q RE"}},
      {"COM: rule 30", pin + "COM", {sp(15) + "  Q COM"}},
      {"PINFB: rule 30", "PINFB" + sp(12) + "Q", {sp(15) + "  Q"}},
      {"LATCHE: rule 30", pin + "LATCHE", {sp(15) + "  Q LATCHE"}},
      {"VC", "Q.TRST = VC", {"Q.TRST = VC"}},
      {"GN", "Q.RSTF = GN", {"Q.RSTF = GN"}},
      {".RST", "Q.RST = GND", {"Q.RST = GND"}},
      {".SET", "Q.SET = GND", {"Q.SET = GND"}},
      {".TRS", "Q.TRS = GND", {"Q.TRS = GND"}},
      {".R", "Q.Rx = A", {"Q.Rx = A"}},
      {".S", "Q.Sx = A", {"Q.Sx = A"}},
      {".J", "Q.Jx = A", {"Q.Jx = A"}},
      {".K", "Q.Kx = A", {"Q.Kx = A"}},
      {".", "A.B = C", {"A.B = C"}},
      {".ACL", "Q.ACL = C", {"Q.ACL = C"}},
      {".T", "A.B := C", {"A.B := C"}},
  });
}

// Output may exceed the 79 characters of a read. The longest row is rule 33 with a token of 78
// characters, then the 5 of ".CLKF", then 79 blanks: 162 and a NUL, which has to fit in
// kRebuiltMax.
TEST(Rules, RebuiltLinesLongerThan79AreWrittenWhole) {
  check({
      {"32 from a full line",
       "Q.D = " + std::string(73, 'A'),
       {"Q" + sp(4) + "= " + std::string(73, 'A')}},
      {"32 longest token",
       ".D" + std::string(77, 'Z'),
       {"D" + std::string(77, 'Z') + sp(79)}},
      {"33 longest token",
       ".ACLK" + std::string(74, 'X'),
       {"ACLK" + std::string(74, 'X') + ".CLKF" + sp(79)}},
      {"34 longest token",
       std::string(76, 'T').replace(0, 2, ".T") + ":",
       {".T" + std::string(74, 'T') + sp(77)}},
  });
}

// The 11 characters past the limit are dropped, not carried over into a second output line.
TEST(Rules, InputIsCutAt79Characters) {
  EXPECT_EQ(std::vector<std::string>{std::string(79, 'w')},
            rewrite(std::string(90, 'w')));
}

}  // namespace

namespace {

// The rule that takes a line is part of what rewrite_line tells: vekcheck
// reads it to know what vek did.
TEST(Rules, TellsTheRuleThatTookTheLine) {
  // Rule numbers start at 1, so 0 is free to mean that no option rule took the line. The rule
  // column is the first other rule that acted: "Q.T := A" expects 34 although rule 35 writes the
  // line afterwards.
  struct {
    const char* line;
    int option_rule, rule;
  } cases[] = {
      {"OPTIONS X", 1, 35},
      {"TURBO = ON", 2, 35},
      {"SECURITY = OFF", 3, 35},
      {"SECURITY PIN 3 Q REGISTERED", 3, 5},
      {"CHIP x iFX780", 0, 4},
      {"PIN 3 Q REGISTERED", 0, 5},
      {"PIN 3 Q COMBINATORIAL", 0, 6},
      {"PIN 3 Q DELAYCLK", 0, 7},
      {"PIN 3 Q CMBFBK", 0, 8},
      {"PIN 3 Q REGFBK", 0, 9},
      {"PIN 3 Q REG", 0, 10},
      {"PIN 3 Q COMB", 0, 11},
      {"PIN 3 Q PINFBK", 0, 12},
      {"PIN 3 Q LATCHED", 0, 13},
      {"NODE 3 Q COMBINATORIAL", 0, 14},
      {"NODE 3 Q REGISTERED", 0, 15},
      {"NODE 3 Q CMBFBK", 0, 16},
      {"NODE 3 Q REGFBK", 0, 17},
      {"NODE 3 Q DELAYCLK", 0, 18},
      {"NODE 3 Q LATCHED", 0, 19},
      {"NODE 3 Q REG", 0, 20},
      {"NODE 3 Q COMB", 0, 21},
      {"PIN 20 VCC", 0, 22},
      {"PIN 10 GND", 0, 23},
      {"Q.RSTF = GND", 0, 24},
      {"Q.SETF = GND", 0, 25},
      {"Q.TRST = VCC", 0, 26},
      {"Q.TRST = GND", 0, 27},
      {"Q.R = A", 0, 28},
      {"Q.S = A", 0, 28},
      {"Q.J = A", 0, 29},
      {"Q.K = A", 0, 29},
      {"PIN 3 CLK", 0, 30},
      {"NODE 3 X", 0, 31},
      {"Q.D = A", 0, 32},
      {"Q.ACLK = C", 0, 33},
      {"Q.T := A", 0, 34},
      {"A = B", 0, 35},
  };
  // One chip line serves all the rows, as only rule numbers are compared here and the design name
  // does not affect them.
  const ChipLine chip("x");
  for (const auto& c : cases) {
    Rewritten out;
    rewrite_line(c.line, strlen(c.line), chip, &out);
    EXPECT_EQ(out.option_rule ? rule_number(*out.option_rule) : 0,
              c.option_rule)
        << c.line;
    // This must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(out.rule, nullptr) << c.line;
    EXPECT_EQ(rule_number(*out.rule), c.rule) << c.line;
  }
}

// What the table tells vekcheck: the type keywords in the order of the
// rules, the note lines of each kind, and the rows that blank whole lines.
TEST(Rules, TheTableTellsWhatItsRowsDo) {
  const char* const types[] = {"REGISTERED", "COMBINATORIAL", "DELAYCLK",
                               "CMBFBK",     "REGFBK",        "REG",
                               "COMB",       "PINFBK",        "LATCHED"};
  // The loop below indexes both arrays with one counter, so a difference in length has to stop the
  // test first.
  ASSERT_EQ(sizeof types / sizeof types[0],
            sizeof kTypeKeywords / sizeof kTypeKeywords[0]);
  for (size_t i = 0; i < sizeof types / sizeof types[0]; i++)
    EXPECT_STREQ(types[i], keyword(kTypeKeywords[i]).text) << i;
  const struct {
    Note note;
    std::vector<std::string> lines;
  } notes[] = {{Note::none, {}},
               {Note::feedback, {pf}},
               {Note::latch, {lt1, lt2}},
               {Note::jk_sr, {us1, us2}}};
  for (const auto& n : notes) {
    std::vector<std::string> lines;
    // The count keeps the loop off the null entries of kNoteLines, from which no string may be
    // built.
    for (int i = 0; i < note_line_count(n.note); i++)
      lines.emplace_back(note_lines(n.note)[i]);
    EXPECT_EQ(n.lines, lines);
  }
  // Rules 22, 23, 30 and 31 also have the blank action but stop at a width, so they must not
  // appear in this list.
  std::vector<int> whole;
  for (const Rule& r : kRules)
    if (r.whole_line) whole.push_back(rule_number(r));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 24, 25, 26, 27}), whole);
  EXPECT_EQ(0, text_count(kRules[kRuleCount - 1]));
}

// Bytes above 0x7f are text like any other: no keyword starts with one.
TEST(Rules, BytesAbove127AreText) {
  // The scan uses each byte as an index into 256-entry tables, so bytes that are negative in a
  // signed char must still land in range. The four bytes also count in the token length: 5 + 2
  // columns are blanked, and the space before "=" makes eight.
  const std::string high = "\x80\xa0\xfe\xff";
  EXPECT_EQ(rewrite("Q" + high + ".D = A"),
            std::vector<std::string>{"Q" + high + sp(8) + "= A"});
  EXPECT_EQ(rewrite(high + high), std::vector<std::string>{high + high});
  // Behind a byte that keywords begin with, as their second byte too.
  const std::string after =
      "P\xff"
      "C\xff"
      ".\xff"
      "R\xff";
  // P, C, the point and R each begin some keyword, but none has FF as its second byte, so the
  // second-byte mask leaves nothing to compare. The literal is split because a hex escape would
  // otherwise swallow the C that follows it as another digit.
  EXPECT_EQ(rewrite(after), std::vector<std::string>{after});
}

}  // namespace
