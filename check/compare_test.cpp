/*
 * Puts single design lines through vek's rewrite, the reading of their meaning, the comparison and
 * the notes, and checks the findings as exact strings. findings_of builds vek's lines and the
 * meant line from the same source line and chip, gathers pointers to them in one view, and passes
 * it to check_line and then, with the Comparison that comes back, to note_line. Both report to one
 * sink, whose function collect turns a finding into a string at the end of a vector. The tests
 * compare those strings, so wording, column, kind and order all count.
 */
#include "check/compare.h"

#include <string.h>

#include <string>
#include <vector>

#include "check/notes.h"
#include "check/text.h"
#include "gtest/gtest.h"

namespace {

// The sink calls this while check_line or note_line runs. It appends, so the order of the reports
// is the order of the strings that a row is compared with. The long long has no name and goes
// unused: the strings give a column but no line number.
void collect(void* context, long long, const Finding& f) {
  // The cast is unchecked: context must be the address of a std::vector<std::string>, which
  // findings_of stores in the sink beside this function. A sink that pairs collect with a pointer
  // to another type would make the push_back below undefined behaviour.
  auto* out = static_cast<std::vector<std::string>*>(context);
  // Whatever is not a warning is written as a note. The text is taken by pointer and length, so it
  // needs no closing zero, and it is copied, so the string outlasts the finding. std::to_string
  // stands first because one side of each plus must be a std::string. A finding of kind range in
  // column 18 that is no warning becomes "18: note: ", its text, then " [range]".
  out->push_back(
      std::to_string(f.column) +
      (f.severity == Severity::warning ? ": warning: " : ": note: ") +
      std::string(f.text, f.len) + " [" + f.kind + "]");
}

// The findings of one design line that vek reads whole, as
// "COLUMN: warning|note: TEXT [KIND]".
std::vector<std::string> findings_of(const std::string& line) {
  // The name in the chip line comes from here, not from the design line: 'XFX = CHIP_SEL' holds no
  // count4, yet its row expects 'CHIP COUNT4 GENERIC'. The same object goes to rewrite_line and to
  // meant_line. With two different chips, a plain chip line such as 'CHIP  count4  iFX780' would
  // no longer compare as equal, and its empty row would fail.
  const ChipLine chip("count4");
  // Gathers what vek writes for this one line. It is local, so the lines of one row cannot be
  // counted for the next.
  VekLines vek;
  // Has to come before add_rewrite, which adds to what is there. The comparison goes by the number
  // of vek's lines and their tokens, so anything left in the object would count as written by vek.
  clear(&vek);
  Rewritten r;
  // The result can be more than one line. 'OPTIONS PIN  18   RDY LATCHED' has 29 characters, and
  // its row expects 29 spaces, then 2 note lines, then a declaration in which RDY keeps its
  // columns 19 to 21 and all else is blank.
  rewrite_line(line.data(), line.size(), chip, &r);
  // One call is enough because the source line went through rewrite_line in one piece. From here
  // on vek stands for the whole output; r is not read again.
  add_rewrite(&vek, r);
  // The meaning is read from the source line and not from vek's output, which keeps the two sides
  // of the comparison apart. For 'ANODE = X + Y' vek is taken in by the NODE in the name and
  // writes 13 spaces, while the meaning still leaves an equation to set against them.
  const Meaning m = read_meaning(line.data(), line.size());
  // Holds the line as it should read after the conversion. For a declaration this can be far less
  // than the source: 'PIN 14 SPINX REG' means just 'SPINX'.
  Text meant;
  // Needs m, so it follows read_meaning. EXPECT_TRUE is used because the ASSERT macros of gtest
  // return without a value and do not compile in a function that returns a vector. A failure here
  // is recorded, and the function goes on to its end.
  EXPECT_TRUE(meant_line(line.data(), line.size(), m, chip, &meant));
  LineRanges ranges;
  // Also works from m. The ranges do not take part in meant_line: the row for 'PIN  3
  // Q[3:0] REGISTERED ; counter' expects 'Q[3:0] ; counter' as the meaning, with the range as it
  // stands, and the names Q3 to Q0 come up in a separate note.
  EXPECT_TRUE(find_ranges(line.data(), m, &ranges));
  // The view takes pointers to the source text, vek and ranges, so these must live, and stay
  // unchanged, until note_line has returned. The locals last to the end of the function. A
  // temporary string passed as line lasts to the end of the caller's full expression, which is
  // long enough too.
  LineView view;
  // No expected string depends on this number, since collect leaves line numbers out. A different
  // value would change no row.
  view.number = 9;
  view.text = line.data();
  // The full size counts, blanks at the end included, because vek cuts by position. For REGISTERED
  // it cuts the last 11 characters. With one blank after the type these are 'REGISTERED ' and
  // nothing is left over; with two they are 'EGISTERED  ', so an R stays behind, and that row
  // expects a type-not-last warning.
  view.len = line.size();
  // Set after add_rewrite has run, so the view shows the complete output. Note lines are part of
  // it: the rows for latches expect messages that tell whether vek puts them before the line.
  view.vek = &vek;
  view.ranges = &ranges;
  // Declared before the sink, which takes its address. It stays empty when nothing is reported,
  // and that is what the rows with {} ask for.
  std::vector<std::string> out;
  // One sink serves both calls below, so warnings and notes end up in the same vector. It points
  // to a local and must not be used after the function returns.
  const FindingSink sink{collect, &out};
  // A null meant.data is replaced by an empty string, so check_line gets a pointer to real
  // characters even if the meant text is empty. That case matters here, as the table has option
  // lines that mean nothing. The result c has to be kept, because the notes depend on what the
  // comparison found.
  const Comparison c = check_line(
      view, m, meant.data != nullptr ? meant.data : "", meant.len, sink);
  // Comes second because it needs c, and because the rows list the warning ahead of the notes
  // whatever their columns. 'STB.R = TURBOFAN' expects a warning in column 9 followed by a note in
  // column 1. With the two calls swapped, or the findings sorted by column, the vectors would
  // differ.
  note_line(view, m, c, sink);
  // The strings own their text, so nothing in the result refers to the locals that end here.
  return out;
}

// One case of the table. The rows are built as plain aggregates, so the order of the two fields is
// the order in which each row gives them: first the line, then its findings.
struct Row {
  // Blanks matter, since the columns in the findings count from 1 at its first character. In 'PIN
  // 14         Q0 REGISTERED' the name starts in column 17, the last that vek blanks in a pin
  // declaration, so Q is lost and 0 remains. One blank more puts it in column 18, and that row
  // expects no finding. The text ends at its first zero byte when it becomes a std::string.
  const char* line;
  // The complete list, in the order reported; {} means no finding at all. A long string is split
  // into adjacent literals, which the compiler joins, so only a comma starts the next finding. A
  // comma left out would merge a warning and its note into one string that matches neither.
  std::vector<std::string> want;
};

// Realistic design lines: each kind of warning with its cause, lines that
// vek converts as meant although a rule's text stands in a name, and each
// kind of note, with the note lines that vek does or does not write.
const Row kRows[] = {
    {"TURBO_EN = A * B",
     {"1: warning: 'TURBO' inside the name 'TURBO_EN' makes vek take the line "
      "for an option line: vek writes 16 spaces, then 16 spaces, where the "
      "line means 'TURBO_EN = A * B' [keyword-in-name]"}},
    {"ANODE = X + Y",
     {"2: warning: 'NODE' inside the name 'ANODE' makes vek take the line for "
      "a node line: vek writes 13 spaces, where the line means 'ANODE = X + Y' "
      "[keyword-in-name]"}},
    {"XFX = CHIP_SEL",
     {"7: warning: 'CHIP' inside the name 'CHIP_SEL' makes vek take the line "
      "for the chip line: vek writes 'CHIP COUNT4 GENERIC', where the line "
      "means 'XFX = CHIP_SEL' [keyword-in-name]"}},
    // A bound left out is no number: the names cannot be listed.
    {"PIN  3           A[:0] REGISTERED",
     {"18: note: vek leaves the range 'A[:0]' as it stands: write its names "
      "one by one [range]"}},
    {"PIN  5 A[2:0] COMBINATORIAL",
     {"8: warning: vek blanks columns 1 to 17 of a pin declaration, and "
      "'A[2:0]' starts in column 8: vek writes 27 spaces, where the line means "
      "'A[2:0]' [blanked-columns]",
      "8: note: vek does not keep the range 'A[2:0]' whole: write 'A2 A1 A0' "
      "[range]"}},
    {"PIN 14           Q0 REGISTERED  ",
     {"21: warning: the type 'REGISTERED' does not end the line, and vek cuts "
      "the last 11 characters: vek writes '                 Q0 R           ', "
      "where the line means 'Q0' [type-not-last]"}},
    {"PIN 14           Q0 REGISTERED ", {}},
    // A line that begins with a sign is no equation: the PIN in it is text.
    {"+=PIN",
     {"3: warning: 'PIN' in the line makes vek take the line for a pin line: "
      "vek writes 5 spaces, where the line means '+=PIN' [keyword-in-text]"}},
    // No type keyword, so no type that fails to end the line.
    {"                PIN  1-2-3 EN 0",
     {"1: warning: vek writes '                PIN  1-2-3 EN 0', where the "
      "line means '1-2-3 EN 0' [not-as-meant]"}},
    {"PIN  14          D[31:0] REGISTERED",
     {"18: note: vek leaves the range 'D[31:0]' as it stands: write 'D31 D30 "
      "D29 ... D0' [range]"}},
    {"PIN  14          D[N:0] REGISTERED",
     {"18: note: vek leaves the range 'D[N:0]' as it stands: write its names "
      "one by one [range]"}},
    {"PIN  14         Q0 REGISTERED",
     {"17: warning: vek blanks columns 1 to 17 of a pin declaration, and 'Q0' "
      "starts in column 17: vek writes '                 0           ', where "
      "the line means 'Q0' [blanked-columns]"}},
    {"PIN  14          Q0 REGISTERED", {}},
    {"NODE 26       JK0 REG",
     {"15: warning: vek blanks columns 1 to 15 of a node declaration, and "
      "'JK0' starts in column 15: vek writes '               K0    ', where "
      "the line means 'JK0' [blanked-columns]"}},
    {"NODE 26        JK0 REG", {}},
    {"NODE 25          SPIN_ST REGISTERED", {}},
    {"NODE 25 SPIN_ST REGISTERED",
     {"10: warning: 'PIN' inside the name 'SPIN_ST' makes vek take the line "
      "for a pin declaration of type REGISTERED: vek writes 26 spaces, where "
      "the line means 'SPIN_ST' [keyword-in-name]"}},
    {"PIN  14          DATA_REG COMB", {}},
    {"PIN  19          REGA COMB", {}},
    {"PIN 4-7          A[3:0]",
     {"18: note: vek leaves the range 'A[3:0]' as it stands: write 'A3 A2 A1 "
      "A0' [range]"}},
    {"PIN 4 REGA LATCHED",
     {"7: warning: 'REG' inside the name 'REGA' makes vek take the line for a "
      "pin declaration of type REG: vek writes 18 spaces, where the line means "
      "'REGA' [keyword-in-name]",
      "7: note: the signal 'REGA' is a latched output: vek writes no note line "
      "for it; write the latch in the translator's syntax (the note line: "
      "';This signal is a latched output, see zq.pld example "
      "file in') [latched]"}},
    // The PIN of column 1 stands in its place, so the rule found its REG in
    // REGA, not in the type PINFBK, which holds a PIN too.
    {"PIN 17   REGA  PINFBK",
     {"10: warning: 'REG' inside the name 'REGA' makes vek take the line for a "
      "pin declaration of type REG: vek writes 21 spaces, where the line means "
      "'REGA' [keyword-in-name]",
      "10: note: the signal 'REGA' may be bi-directional: vek writes no note "
      "line for it; check its direction (the note line: ';This signal may be "
      "bi-directional, see KORDA reference guide (4-18).') [pin-feedback]"}},
    // Of two names that hold the rule's text, the first is named.
    {"NODE 5 PINA PINB COMB",
     {"8: warning: 'PIN' inside the name 'PINA' makes vek take the line for a "
      "pin declaration of type COMB: vek writes 21 spaces, where the line "
      "means 'PINA PINB' [keyword-in-name]"}},
    // A PIN as long as the type REG, but not in its place, is still named.
    {"NODE 5 PINA REG",
     {"8: warning: 'PIN' inside the name 'PINA' makes vek take the line for a "
      "pin declaration of type REG: vek writes 15 spaces, where the line means "
      "'PINA' [keyword-in-name]"}},
    // A node's PINFBK stands in the type's place, yet only its head is the
    // PIN that the rule found.
    {"NODE 5 X PINFBK",
     {"10: warning: 'PIN' inside the name 'PINFBK' makes vek take the line for "
      "a pin declaration of type PINFBK: vek writes 1 note line, then 15 "
      "spaces, where the line means 'X' [keyword-in-name]",
      "8: note: the signal 'X' may be bi-directional: vek puts a note line "
      "before it; check its direction (the note line: ';This signal may be "
      "bi-directional, see KORDA reference guide (4-18).') [pin-feedback]"}},
    {"PIN  18          RDY LATCHED",
     {"18: note: the signal 'RDY' is a latched output: vek puts two note lines "
      "before it; write the latch in the translator's syntax (the note line: "
      "';This signal is a latched output, see zq.pld "
      "example file in') [latched]"}},
    {"PIN  19          DIR PINFBK",
     {"18: note: the signal 'DIR' may be bi-directional: vek puts a note line "
      "before it; check its direction (the note line: ';This signal may be "
      "bi-directional, see KORDA reference guide "
      "(4-18).') "
      "[pin-feedback]"}},
    {"PIN  19          PINFBKX LATCHED",
     {"18: note: the signal 'PINFBKX' is a latched output: vek puts the "
      "bi-directional note line before it instead of the two latch note lines; "
      "write the latch in the translator's syntax (the note line: ';This "
      "signal is a latched output, see zq.pld example file in') "
      "[latched]"}},
    {"JK0.J = CARRY",
     {"1: note: the register input 'JK0.J' belongs to a J-K or S-R register: "
      "vek puts two note lines before it; write the register in the "
      "translator's syntax (the note line: ';This "
      "register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example') "
      "[jk-sr-register]"}},
    {"CNT0.J=STATE1",
     {"1: note: the register input 'CNT0.J' belongs to a J-K or S-R register: "
      "vek writes no note line for it, since no space follows the letter; "
      "write the register in the translator's syntax (the note line: ';This "
      "register uses J-Ks,or S-Rs, see wmk.pld or "
      "hy.pld example') [jk-sr-register]"}},
    // ".R " in an expression: J-K note lines that the line does not call
    // for, before a line that is as meant.
    {"X = Q.R + B",
     {"1: note: vek puts the two J-K and S-R note lines before it, where the "
      "line calls for none: delete them [stray-note-lines]"}},
    // What keeps vek from the note lines of a J-K or S-R input.
    {"q.j = a",
     {"1: note: the register input 'q.j' belongs to a J-K or S-R register: "
      "vek writes no note line for it, since vek finds '.J ' in capitals "
      "only; write the register in the translator's syntax (the note line: "
      "';This register uses J-Ks,or S-Rs, see wmk.pld "
      "or hy.pld example') [jk-sr-register]"}},
    {"q.s=a",
     {"1: note: the register input 'q.s' belongs to a J-K or S-R register: "
      "vek writes no note line for it, since vek finds '.S ' only in "
      "capitals and with a space after the letter; write the register in the "
      "translator's syntax (the note line: ';This "
      "register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example') "
      "[jk-sr-register]"}},
    {"Q.K\t= A",
     {"1: note: the register input 'Q.K' belongs to a J-K or S-R register: "
      "vek writes no note line for it, since no space follows the letter; "
      "write the register in the translator's syntax (the note line: ';This "
      "register uses J-Ks,or S-Rs, see wmk.pld or "
      "hy.pld example') [jk-sr-register]"}},
    {"Q . R = A",
     {"1: note: the register input 'Q . R' belongs to a J-K or S-R register: "
      "vek writes no note line for it; write the register in the translator's "
      "syntax (the note line: ';This register uses "
      "J-Ks,or S-Rs, see wmk.pld or hy.pld example') "
      "[jk-sr-register]"}},
    {"PIN_Q.J = VCC",
     {"1: warning: 'PIN' inside the name 'PIN_Q.J' makes vek take the line for "
      "a power pin: vek writes 13 spaces, where the line means 'PIN_Q.J = "
      "VCC' [keyword-in-name]",
      "1: note: the register input 'PIN_Q.J' belongs to a J-K or S-R "
      "register: vek writes no note line for it, since vek takes the line for "
      "a power pin; write the register in the translator's syntax (the note "
      "line: ';This register uses J-Ks,or S-Rs, see "
      "wmk.pld or hy.pld example') [jk-sr-register]"}},
    // The option rule blanks the line and goes on, and no later rule but
    // the default takes what is left.
    {"STB.R = TURBOFAN",
     {"9: warning: 'TURBO' inside the name 'TURBOFAN' makes vek take the line "
      "for an option line: vek writes 16 spaces, then 16 spaces, where the "
      "line means 'STB.R = TURBOFAN' [keyword-in-name]",
      "1: note: the register input 'STB.R' belongs to a J-K or S-R register: "
      "vek writes no note line for it, since vek takes the line for a line "
      "that no other rule takes; write the register in the translator's "
      "syntax (the note line: ';This register uses J-Ks,or S-Rs, see wmk.pld "
      "or hy.pld example') [jk-sr-register]"}},
    // A declaration's second word is its number field only when it is a
    // number: digits, or a span of them.
    {"PIN Q0 REGISTERED",
     {"5: warning: vek blanks columns 1 to 17 of a pin declaration, and 'Q0' "
      "starts in column 5: vek writes 17 spaces, where the line means 'Q0' "
      "[blanked-columns]"}},
    {"NODE BUSY REG",
     {"6: warning: vek blanks columns 1 to 15 of a node declaration, and "
      "'BUSY' starts in column 6: vek writes 13 spaces, where the line means "
      "'BUSY' [blanked-columns]"}},
    {"PIN 14-17        A[3:0] COMB",
     {"18: note: vek leaves the range 'A[3:0]' as it stands: write 'A3 A2 A1 "
      "A0' [range]"}},
    {"PIN 14- Q2 COMB",
     {"5: warning: vek blanks columns 1 to 17 of a pin declaration, and '14-' "
      "starts in column 5: vek writes 15 spaces, where the line means '14- "
      "Q2' [blanked-columns]"}},
    {"PIN -14 Q2 COMB",
     {"5: warning: vek blanks columns 1 to 17 of a pin declaration, and '-14' "
      "starts in column 5: vek writes 15 spaces, where the line means '-14 "
      "Q2' [blanked-columns]"}},
    {"PIN 1-2-3 Q2 COMB",
     {"5: warning: vek blanks columns 1 to 17 of a pin declaration, and "
      "'1-2-3' starts in column 5: vek writes 17 spaces, where the line means "
      "'1-2-3 Q2' [blanked-columns]"}},
    {"PIN 1x Q2 COMB",
     {"5: warning: vek blanks columns 1 to 17 of a pin declaration, and '1x' "
      "starts in column 5: vek writes 14 spaces, where the line means '1x Q2' "
      "[blanked-columns]"}},
    // An option line that vek does not blank.
    {"options: turbo = on",
     {"1: warning: vek finds 'OPTIONS' in capitals only: vek writes 'options: "
      "turbo = on', where the line means nothing, so that vek's lines for it "
      "are to be deleted [lower-case]",
      "1: note: vek does not blank the option line, whose options are meant "
      "to be dropped: set them in the translator if the design needs them "
      "[options-dropped]"}},
    {"options GND PIN",
     {"1: note: vek turns the option line into blanks, so its options "
      "are dropped: set them in the translator if the design needs them "
      "[options-dropped]"}},
    {"Security = on",
     {"1: warning: vek finds 'SECURITY' in capitals only: vek writes "
      "'Security = on', where the line means nothing, so that vek's lines for "
      "it are to be deleted [lower-case]",
      "1: note: vek does not blank the option line, whose options are meant "
      "to be dropped: set them in the translator if the design needs them "
      "[options-dropped]"}},
    {"OPTIONS: TURBO = ON",
     {"1: note: vek blanks the option line, so its options are dropped: set "
      "them in the translator if the design needs them [options-dropped]"}},
    {"OPTIONS PIN  18   RDY LATCHED",
     {"9: warning: 'PIN' and 'LATCHED' in the option line make vek write a pin "
      "declaration after it: vek writes 29 spaces, then 2 note lines, then '   "
      "               RDY        ', where the line means nothing, so that "
      "vek's lines for it are to be deleted; vek puts the two latch note lines "
      "before it [keyword-in-text]",
      "1: note: vek blanks the option line, so its options are dropped: set "
      "them in the translator if the design needs them [options-dropped]"}},
    {"TITLE PIN 3 X LATCHED",
     {"7: warning: 'PIN' in the title makes vek take the line for a pin "
      "declaration of type LATCHED: vek writes 2 note lines, then 21 spaces, "
      "where the line means 'TITLE PIN 3 X LATCHED'; vek puts the two latch "
      "note lines before it [keyword-in-text]"}},
    {"PIN 10 GND",
     {"8: warning: vek blanks columns 1 to 15 of a power pin, and 'GND' starts "
      "in column 8: vek writes 10 spaces, where the line means 'GND' "
      "[blanked-columns]"}},
    {"PIN            123456 Q0 REG",
     {"16: warning: vek blanks columns 1 to 17 of a pin declaration, and the "
      "number field '123456' ends in column 21: vek writes '                 "
      "3456 Q0    ', where the line means 'Q0' [blanked-columns]"}},
    {"PIN               5 Q0 REG",
     {"19: warning: vek blanks columns 1 to 17 of a pin declaration, and the "
      "number field '5' ends in column 19: vek writes '                  5 Q0 "
      "   ', where the line means 'Q0' [blanked-columns]"}},
    {"PIN             5 Q0 REG", {}},
    {"PIN  10          GNDREF", {}},
    {"Q0.RSTF = GND", {}},
    {"STATE1.RSTF = RESET ; was GND",
     {"27: warning: 'GND' in the comment makes vek take the line for a "
      "constant reset: vek writes 29 spaces, where the line means 'STATE1.RSTF "
      "= RESET ; was GND' [keyword-in-text]"}},
    {"Q0.TRST = OE", {}},
    {"Y = A.D",
     {"6: warning: '.D' in the right-hand side makes vek take the line for a "
      "register input (.D): vek writes 'Y = A       ', where the line means 'Y "
      "= A.D' [keyword-in-text]"}},
    {"Q.DIR = A",
     {"2: warning: '.D' inside the name 'Q.DIR' makes vek take the line for a "
      "register input (.D): vek writes 'Q   IR = A', where the line means "
      "'Q.DIR = A' [keyword-in-name]"}},
    {"T0.T := Q0 * Q1", {}},
    {"TITLE    TURBO fan controller",
     {"10: warning: 'TURBO' in the title makes vek take the line for an option "
      "line: vek writes 29 spaces, then 29 spaces, where the line means 'TITLE "
      "   TURBO fan controller' [keyword-in-text]"}},
    {"; TURBO mode select",
     {"3: warning: 'TURBO' in the comment makes vek take the line for an "
      "option line: vek writes 19 spaces, then 19 spaces, where the line means "
      "'; TURBO mode select' [keyword-in-text]"}},
    {"TITLE    CHIP select decoder for GFX card",
     {"10: warning: 'CHIP' in the title makes vek take the line for the chip "
      "line: vek writes 'CHIP COUNT4 GENERIC', where the line means 'TITLE    "
      "CHIP select decoder for GFX card' [keyword-in-text]"}},
    {"CHIP  count4  iFX780", {}},
    {"CHIP count4 ifx780",
     {"13: warning: vek finds 'FX' in capitals only: vek writes 'CHIP count4 "
      "ifx780', where the line means 'CHIP COUNT4 GENERIC' [lower-case]"}},
    {"pin 14 q0 registered",
     {"1: warning: vek finds 'PIN' and 'REGISTERED' in capitals only: vek "
      "writes 'pin 14 q0 registered', where the line means 'q0' [lower-case]"}},
    {"q0.d = !q0 * en",
     {"4: warning: vek finds '.D' in capitals only: vek writes 'q0.d = !q0 * "
      "en', where the line means 'q0 = !q0 * en' [lower-case]"}},
    // 'a' and '9' are the edges of the small letters and the digits.
    {"Q.aCLK = CLK",
     {"3: warning: vek finds '.ACLK' in capitals only: vek writes 'Q.aCLK = "
      "CLK', where the line means 'Q.CLKF = CLK' [lower-case]"}},
    {"Q9.D = B9", {}},
    {"PIN  3           Q[3:0] REGISTERED ; counter",
     {"25: warning: the type 'REGISTERED' does not end the line, and vek cuts "
      "the last 11 characters: vek writes '                 Q[3:0] REGISTERE   "
      "        ', where the line means 'Q[3:0] ; counter' [type-not-last]",
      "18: note: vek leaves the range 'Q[3:0]' as it stands: write 'Q3 Q2 Q1 "
      "Q0' [range]"}},
    {"NODE 31          TURBOFAN REG", {}},
    {"CHIP TURBO iFX780",
     {"6: warning: 'TURBO' in the line makes vek take the line for an option "
      "line: vek writes 17 spaces, then 17 spaces, where the line means 'CHIP "
      "COUNT4 GENERIC' [keyword-in-text]"}},
    {"Q0.XNODE = 1",
     {"5: warning: 'NODE' inside the name 'Q0.XNODE' makes vek take the line "
      "for a node line: vek writes 12 spaces, where the line means 'Q0.XNODE = "
      "1' [keyword-in-name]"}},
    {"PIN 10 GND;power",
     {"8: warning: vek blanks columns 1 to 15 of a power pin, and 'GND' starts "
      "in column 8: vek writes '               r', where the line means 'GND "
      ";power' [blanked-columns]"}},
    {"aNODE = 1",
     {"2: warning: 'NODE' inside the name 'aNODE' makes vek take the line for "
      "a node line: vek writes 9 spaces, where the line means 'aNODE = 1' "
      "[keyword-in-name]"}},
    {"Q0.D=A", {}},
    {"EN.TRST = OE ; VCC",
     {"16: warning: 'VCC' in the comment makes vek take the line for a "
      "constant output enable: vek writes 18 spaces, where the line means "
      "'EN.TRST = OE ; VCC' [keyword-in-text]"}},
    {"OPTIONS: SECURITY = OFF   ; tie to VCC",
     {"27: warning: vek blanks the whole option line, its comment too: vek "
      "writes 38 spaces, then 38 spaces, where the line means '; tie to VCC' "
      "[comment-lost]",
      "1: note: vek blanks the option line, so its options are dropped: set "
      "them in the translator if the design needs them [options-dropped]"}},
    {"Q0.RSTF = GND ; off",
     {"15: warning: vek blanks the whole line, its comment too: vek writes 19 "
      "spaces, where the line means '; off' [comment-lost]"}},
    {"CHIP    count4    iFX740   ; outputs",
     {"28: warning: vek puts the chip line in place of the whole line, its "
      "comment too: vek writes 'CHIP COUNT4 GENERIC', where the line means "
      "'CHIP COUNT4 GENERIC ; outputs' [comment-lost]"}},
    {"PINX.SETF = GND ; Q0.D is next", {}},
    {"X", {}},
    {"PIN 14 SPINX REG",
     {"8: warning: vek blanks columns 1 to 17 of a pin declaration, and "
      "'SPINX' starts in column 8: vek writes 16 spaces, where the line means "
      "'SPINX' [blanked-columns]"}},
    {"PIN 123456789012345678;note",
     {"5: warning: vek blanks columns 1 to 15 of a pin line, and the number "
      "field '123456789012345678' ends in column 22: vek writes '              "
      " 2345678;note', where the line means ';note' [blanked-columns]"}},
    {"CHIP .D = A", {}},
    {"PIN  14          D[1000:998] REGISTERED",
     {"18: note: vek leaves the range 'D[1000:998]' as it stands: write 'D1000 "
      "D999 D998' [range]"}},
    {"PIN  14          D[10000:0] REGISTERED",
     {"18: note: vek leaves the range 'D[10000:0]' as it stands: write its "
      "names one by one [range]"}},
    {"PIN  14          D[12:10] REGISTERED",
     {"18: note: vek leaves the range 'D[12:10]' as it stands: write 'D12 D11 "
      "D10' [range]"}},
    {"PIN  14          A[3] REGISTERED", {}},
    {"PIN  14          D[0:2] COMB",
     {"18: note: vek leaves the range 'D[0:2]' as it stands: write 'D0 D1 D2' "
      "[range]"}},
    {"PIN  14          D[1001:1000] REGISTERED",
     {"18: note: vek leaves the range 'D[1001:1000]' as it stands: write "
      "'D1001 D1000' [range]"}},
    {"PIN  14          D[15:0] REGISTERED",
     {"18: note: vek leaves the range 'D[15:0]' as it stands: write 'D15 D14 "
      "D13 D12 D11 D10 D9 D8 D7 D6 D5 D4 D3 D2 D1 D0' [range]"}},
    {"PIN  14          D[16:0] REGISTERED",
     {"18: note: vek leaves the range 'D[16:0]' as it stands: write 'D16 D15 "
      "D14 ... D0' [range]"}},
    {"Pin 14 Q0 Registered",
     {"1: warning: vek finds 'PIN' and 'REGISTERED' in capitals only: vek "
      "writes 'Pin 14 Q0 Registered', where the line means 'Q0' [lower-case]"}},
    {"PIN  3           NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN[1:0] REG",
     {"18: note: vek leaves the range "
      "'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN[1:0]' as it stands: write "
      "'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN1 "
      "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN0' [range]"}},
    {"PIN  3           NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN[1:0] REG",
     {"18: note: vek leaves the range "
      "'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN[1:0]' as it stands: write "
      "'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN1 "
      "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN0' [range]"}},
    {"CHIP  count4  iFX", {}},
    {"CHIP count4 GAL22X", {}},
    {"PIN            14 Q0 REGISTERED ", {}},
    {"PIN 1 X REG ; c",
     {"7: warning: vek blanks columns 1 to 17 of a pin declaration, and 'X' "
      "starts in column 7: vek writes 15 spaces, where the line means 'X ; c' "
      "[blanked-columns]"}},
    {"PIN            14 Q0 REGISTERED ; x",
     {"22: warning: the type 'REGISTERED' does not end the line, and vek cuts "
      "the last 11 characters: vek writes '                  Q0 REG           "
      "', where the line means 'Q0 ; x' [type-not-last]"}},
    {"ZPIN = 1",
     {"2: warning: 'PIN' inside the name 'ZPIN' makes vek take the line for a "
      "pin line: vek writes 8 spaces, where the line means 'ZPIN = 1' "
      "[keyword-in-name]"}},
    {"zPIN = 1",
     {"2: warning: 'PIN' inside the name 'zPIN' makes vek take the line for a "
      "pin line: vek writes 8 spaces, where the line means 'zPIN = 1' "
      "[keyword-in-name]"}},
    {"PIN  18          X LATCHED",
     {"18: note: the signal 'X' is a latched output: vek puts two note lines "
      "before it; write the latch in the translator's syntax (the note line: "
      "';This signal is a latched output, see zq.pld "
      "example file in') [latched]"}},
    {"PIN 3 REG ; c",
     {"7: warning: the type 'REG' does not end the line, and vek cuts the last "
      "4 characters: vek writes 13 spaces, where the line means '; c' "
      "[type-not-last]"}},
    {"Q0.D AB C",
     {"3: warning: '.D' in the line makes vek take the line for a register "
      "input (.D): vek writes 'Q0     AB C', where the line means 'Q0.D AB C' "
      "[keyword-in-text]"}},
    {"X_PIN = VCC",
     {"3: warning: 'PIN' inside the name 'X_PIN' makes vek take the line for a "
      "power pin: vek writes 11 spaces, where the line means 'X_PIN = VCC' "
      "[keyword-in-name]"}},
    {"Q0.SETF = GNDX",
     {"11: warning: 'GND' inside the name 'GNDX' makes vek take the line for a "
      "constant set: vek writes 14 spaces, where the line means 'Q0.SETF = "
      "GNDX' [keyword-in-name]"}},
    {"Q0.TRST = GND_",
     {"11: warning: 'GND' inside the name 'GND_' makes vek take the line for a "
      "constant output enable: vek writes 14 spaces, where the line means "
      "'Q0.TRST = GND_' [keyword-in-name]"}},
    {"T0.TX := Q0 * Q1",
     {"3: warning: '.T' inside the name 'T0.TX' makes vek take the line for a "
      "toggle input (.T :=): vek writes 'T0.TX        = Q0 * Q1', where the "
      "line means 'T0.TX := Q0 * Q1' [keyword-in-name]"}},
    {"Q0.ACLK := CLK",
     {"1: warning: vek writes 'Q0.CLKF        := CLK', where the line means "
      "'Q0.CLKF = CLK' [not-as-meant]"}},
    {"Q0.D + A",
     {"3: warning: '.D' in the line makes vek take the line for a register "
      "input (.D): vek writes 'Q0     + A', where the line means 'Q0.D + A' "
      "[keyword-in-text]"}},
    {"q0.d =",
     {"4: warning: vek finds '.D' in capitals only: vek writes 'q0.d =', where "
      "the line means 'q0 =' [lower-case]"}},
    {"JK0.J := CARRY",
     {"1: note: the register input 'JK0.J' belongs to a J-K or S-R register: "
      "vek puts two note lines before it; write the register in the "
      "translator's syntax (the note line: ';This "
      "register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example') "
      "[jk-sr-register]"}},
    {"pin 18 rdy latched",
     {"1: warning: vek finds 'PIN' and 'LATCHED' in capitals only: vek writes "
      "'pin 18 rdy latched', where the line means 'rdy' [lower-case]",
      "8: note: the signal 'rdy' is a latched output: vek writes no note line "
      "for it; write the latch in the translator's syntax (the note line: "
      "';This signal is a latched output, see zq.pld example "
      "file in') [latched]"}},
    {"NODE 3 X.RSTF = GND",
     {"9: warning: '.RSTF' in the line makes vek take the line for a constant "
      "reset: vek writes 19 spaces, where the line means 'X.RSTF = GND' "
      "[keyword-in-text]"}},
    {"PIN  14          D[0:10000] REGISTERED",
     {"18: note: vek leaves the range 'D[0:10000]' as it stands: write its "
      "names one by one [range]"}},
    {"PIN 3 LATCHED",
     {"7: note: the signal of the line is a latched output: vek puts two note "
      "lines before it; write the latch in the translator's syntax (the note "
      "line: ';This signal is a latched output, see "
      "zq.pld example file in') [latched]"}},
    {"Q.D := A.T",
     {"1: warning: vek writes 'Q    := A.T', where the line means 'Q = A.T' "
      "[not-as-meant]"}},
    {"Q0.ACLKX = CLK",
     {"3: warning: '.ACLK' inside the name 'Q0.ACLKX' makes vek take the line "
      "for a clock (.ACLK): vek writes 'Q0.CLKF       X = CLK', where the line "
      "means 'Q0.ACLKX = CLK' [keyword-in-name]"}},
};

// Both directions are checked: a finding that is missing fails a row, and so does one too many.
// Many rows therefore come in pairs around a limit. In 'NODE 26       JK0 REG' the name starts in
// column 15 and loses its J to the blanks; from column 16 it is kept and nothing is expected.
// Likewise D[15:0] lists all 16 names, while D[16:0], with 17, shows the first three, dots and the
// last.
TEST(CheckLine, WarnsExactlyWhereVekWritesOtherwiseThanMeant) {
  // EXPECT_EQ lets the loop go on after a row that fails, so one run shows all rows that differ.
  // The message adds the source line in quotes, which makes blanks at its end visible; some rows
  // differ from others in nothing else. Each row calls findings_of anew and shares no state with
  // the one before.
  for (const Row& row : kRows)
    EXPECT_EQ(findings_of(row.line), row.want) << "line: '" << row.line << "'";
}

// No text is cut without a mark: sixteen names of 30 characters each are
// shown whole, with the closing quote.
TEST(CheckLine, ShowsTheNamesOfAWideRangeWhole) {
  // With its number added, a name has 31 characters for 0 to 9 and 32 for 10 to 15. The sixteen
  // take 10 * 31 + 6 * 32 = 502 characters, and the 15 blanks between them make 517, all within
  // one quoted list.
  const std::string name(30, 'N');
  // The line is laid out so that nothing but the range is worth a finding. The text before the
  // name fills columns 1 to 17, so the name starts in column 18, past the blanked columns, and
  // REGISTERED ends the line, so the cut takes just the type. The range 15 to 0 has sixteen names,
  // the most that the table shows listed without dots.
  std::vector<std::string> found =
      findings_of("PIN  3           " + name + "[15:0] REGISTERED");
  // Has to be an ASSERT: the next check reads found[0], which does not exist if nothing was found.
  // It also makes sure that no warning comes along with the note.
  ASSERT_EQ(found.size(), 1u);
  // Looks at the end of the note, where a cut would show. The last two names must stand next to
  // each other, so the short form with dots, which leaves out the name before the last, would fail
  // as well. The closing quote and the kind right after them show that the text runs on to its
  // end. On failure the whole finding is printed.
  EXPECT_NE(found[0].find(name + "1 " + name + "0' [range]"), std::string::npos)
      << found[0];
}

}  // namespace
