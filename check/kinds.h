// The kinds of finding. Each ends its finding's line in brackets, so that a
// user can look it up and grep for it; the manual page and the user guide
// tell, under the same name, what to do about it.
#ifndef VEK_CHECK_KINDS_H_
#define VEK_CHECK_KINDS_H_

#include "extract/extract.h"
#include "linefile/linefile.h"

namespace kinds {

// Warnings: the line will come out other than it means.
constexpr char kInName[] = "keyword-in-name";
// describe() in check/line_check.cpp gives this when no name character touches the text, and for
// any text in the comment, even inside a longer name there. An option line that a declaration rule
// takes gets it too.
constexpr char kInText[] = "keyword-in-text";
// explain_case looks only at the words that decide the meaning, such as an equation's suffix or
// the FX of a chip line's device; the finding's column is that of the first one in small letters.
constexpr char kLowerCase[] = "lower-case";
// explain_columns compares offsets from 0 with the rule's width: with a width of 17, a name at
// offset 16 (column 17) is hit and one at offset 17 (column 18) is not. The number field is tested
// before the name.
constexpr char kBlanked[] = "blanked-columns";
// Tested after kBlanked, so a line with both troubles is reported as kBlanked. With two spaces
// behind the type, a cut by the keyword's length takes them and leaves the keyword's first two
// letters.
constexpr char kTypeNotLast[] = "type-not-last";
// Given only when the line has a comment, whose start is the finding's column.
constexpr char kCommentLost[] = "comment-lost";
// explain() tests for it after the header and the NUL byte, so a long line with a lost tail is
// reported as kNulByte.
constexpr char kLongLine[] = "long-line";
constexpr char kNulByte[] = "nul-byte";
// The first cause that explain() tests, before any other. A header line gets no notes: check_line
// returns after its warning.
constexpr char kHeader[] = "header";
constexpr char kEarlyStop[] = "early-stop";
constexpr char kLateStop[] = "late-stop";
constexpr char kCtrlZ[] = "ctrl-z";
// A line's own warning can tell of the missing chip line too, under that line's kind: warn() adds
// the words when no_chip_line is set.
constexpr char kNoChip[] = "no-chip-line";
constexpr char kChipFolder[] = "folder-in-chip-line";
constexpr char kRam[] = "on-chip-ram";
// warn() starts each finding with this kind, and it stays when explain() finds no cause; the text
// then begins with what vek writes.
constexpr char kNotAsMeant[] = "not-as-meant";

// Notes: work left to do by hand.
constexpr char kOptions[] = "options-dropped";
// One note for each range in a declaration's kept words; brackets without a colon are passed over.
// Numbers of up to four digits are spelled out as names, but beyond 16 names only the first three
// and the last are shown: A[99:0] gives 'A99 A98 A97 ... A0'.
constexpr char kRange[] = "range";
// note_signal serves this kind and kFeedback. It tells which note lines vek really put before the
// line, which may be none or those of another kind.
constexpr char kLatched[] = "latched";
constexpr char kFeedback[] = "pin-feedback";
// The note quotes the signal with its suffix. When vek put no note lines, it gives the reason: no
// space follows the suffix letter.
constexpr char kRegister[] = "jk-sr-register";
// For lines that are otherwise as meant: where the line itself also differs, warn() names the
// stray note lines in that line's warning.
constexpr char kNoteLines[] = "stray-note-lines";
constexpr char kNoStop[] = "no-stop-marker";

// Every kind, warnings first, in the order in which the documents list
// them.
constexpr const char* kAll[] = {
    kInName,   kInText,     kLowerCase, kBlanked,    kTypeNotLast, kCommentLost,
    kLongLine, kNulByte,    kHeader,    kEarlyStop,  kLateStop,    kCtrlZ,
    kNoChip,   kChipFolder, kRam,       kNotAsMeant, kOptions,     kRange,
    kLatched,  kFeedback,   kRegister,  kNoteLines,  kNoStop};

// What a kind means and what to do about it, as the manual page's list
// of findings words them: the entry begins with the summary and holds the
// advice.
struct KindText {
  // One of the constants above, so that a kind's name is spelled in one place.
  const char* kind;
  const char* summary;
  const char* advice;
};

// The entries stand in the order of kAll, one for each kind; a new kind needs its place in both
// lists.
constexpr KindText kTexts[] = {
    {kInName,
     "A text that a rule of vek looks for stands inside a longer name (PIN "
     "in SPIN_EN, TURBO in TURBO_EN) and makes vek take the line for "
     "something else.",
     "Rename the signal so that it holds none of the texts that VEK.TXT "
     "lists."},
    {kInText,
     "Such a text stands as a word in a title, a comment or an expression, "
     "as TURBO in TITLE TURBO fan controller.",
     "Reword it, in small letters, or mend the line in name.pld by hand."},
    {kLowerCase,
     "The statement, type keyword or suffix is written in small letters, "
     "which vek does not see.",
     "Write PIN, REGISTERED, .D and the like in capitals."},
    {kBlanked,
     "A name, or the end of the number field, stands in the first 17 "
     "columns of a declaration (15 for a node of type REG or COMB, for a "
     "power pin and for other pin and node lines), which vek blanks.",
     "Start the name in column 18 (16), as the compiler does."},
    {kTypeNotLast,
     "Something follows the type keyword, which vek cuts from the end of "
     "the line by its length.",
     "Put nothing after the type keyword, not even spaces or a comment."},
    {kCommentLost,
     "vek blanks or replaces the whole line (an option statement, a "
     "constant .RSTF, .SETF or .TRST, the chip line), and the comment on it "
     "goes too.",
     "Put the comment on a line of its own."},
    {kLongLine,
     "The line is longer than 79 characters: vek reads it in parts, and "
     "each part becomes a line of its own.",
     "Split the line."},
    {kNulByte,
     "A NUL byte ends the line for vek, and what stands behind it is lost.",
     "Remove the byte."},
    {kHeader,
     "The report's header takes more than the seven reads that vek skips "
     "(a header line of 79 characters or more takes two), so vek copies a "
     "header line into the design.",
     "Shorten the header line, or delete the copied line from name.pld."},
    {kEarlyStop,
     "SIMULATION or INTEL Logic Optimizing stands in a comment, a name, a "
     "title or the header, and ends vek's copy of the design there; the "
     "warning says how many lines are lost, and what vek writes for the "
     "part of the line before the text when the text stands behind its "
     "column 79.",
     "Reword the text."},
    {kLateStop,
     "The line that ends the design is one that vek does not see: a "
     "SIMULATION in small letters, one behind a NUL byte, or one that a "
     "long line splits across two reads. vek goes on and copies the lines "
     "after it into the design.",
     "Write SIMULATION in capitals, in the first 79 characters of its "
     "line."},
    {kCtrlZ,
     "A Ctrl-Z ends the report's data for vek, and there is more behind "
     "it.",
     "Remove the Ctrl-Z."},
    {kNoChip,
     "vek writes no chip line, because the design has none, its chip "
     "statement is not written in capitals, or vek's copy ends before it.",
     "Add or mend the line CHIP name iFX780."},
    {kChipFolder,
     "The design name holds a folder: vek makes the chip line from the name "
     "as typed, CHIP DESIGNS/COUNT4 GENERIC, where the chip statement means "
     "the name alone.",
     "Run vek in the design's folder."},
    {kRam,
     "The report holds RAM_DEFAULTS: vek refuses the design, which needs a "
     "Dornel TF6800 FPGA, and writes no design file.",
     "Convert the design with the tools of that device."},
    {kNotAsMeant, "Any other difference.",
     "Compare the two quoted texts and mend the line in name.pld by hand."},
    {kOptions, "An option statement, which vek blanks.",
     "Set the options in the translator if the design needs them."},
    {kRange,
     "A range string such as A[2:0] in a declaration, which vek leaves as "
     "it stands; the note gives the names to write (A2 A1 A0).",
     "Write them in place of the range, as vekcheck --fix does."},
    {kLatched, "A declaration of type LATCHED.",
     "Write the latch in the translator's syntax, as the example file "
     "zq.pld does."},
    {kFeedback, "A declaration of type PINFBK.",
     "Check the signal's direction against the KORDA reference guide "
     "(4-18)."},
    {kRegister, "An equation of a J-K or S-R register input (.J, .K, .R, .S).",
     "Write the register in the translator's syntax, as wmk.pld and hy.pld "
     "do."},
    {kNoteLines,
     "A line that calls for no note lines, and that vek converts as meant "
     "but for the note lines that it puts before it.",
     "Delete those note lines, as vekcheck --fix does."},
    {kNoStop,
     "The report has no stop marker at all: vek copies every line to the "
     "report's end.",
     "Check that the report is whole."},
};

// The descriptions spell the longest read, kLineMax - 1 characters, as 79
// and the header's kHeaderReads reads as seven.
static_assert(kLineMax - 1 == 79);
// A change of either constant stops the build here until the words are mended. The header warning
// in explain(), in check/line_check.cpp, spells out the same two numbers and must change with
// them.
static_assert(kHeaderReads == 7);

}  // namespace kinds

#endif  // VEK_CHECK_KINDS_H_
