/*
 * Pins the page module's exact output: the intake verdicts, the JSON strings, the messages word
 * for word, and the rows of a report walk. The early tests build rows and findings by hand and
 * compare the appended JSON or text byte for byte, so a changed word or key shows up here. The
 * walk tests go through walk_bytes, which runs walk_rows on a temporary report and then vek's own
 * extraction and translation on the same file. expect_rows_agree sets the two results side by
 * side, which ties the page's rows to what vek really writes.
 */
#include "web/page_data.h"

#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "check/finding_record.h"
#include "check/report_check.h"
#include "extract/extract.h"
#include "gtest/gtest.h"
#include "tests/files.h"
#include "translate/translate.h"

namespace {

const char kHeader[] = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";

// The verdict depends on the share of control bytes in the head, with tab, line feed, form feed,
// carriage return and Ctrl-Z not counted and 0x7f counted. One in twenty is still a report, more
// is binary.
TEST(Classify, TakesTextAndRefusesTheRest) {
  const std::string text = "PIN  1  CLK\r\n\tQ0.D = A\f\x1a";
  // A single NUL does not make a file binary: one byte in 100 is well under the limit of one in
  // twenty.
  std::string one_nul(100, 'A');
  one_nul[50] = '\0';
  std::string twenty(20, 'A');
  twenty[3] = '\x01';  // one control byte in twenty: still a report
  std::string nineteen(19, 'A');
  nineteen[3] = '\x01';  // one in nineteen: more than one in twenty
  // Holds every byte value once. Some two dozen of the 256 are counted control bytes, where one in
  // twenty allows 12, so this is binary at a permitted size.
  std::string binary;
  for (int i = 0; i < 256; i++) binary += static_cast<char>(i);
  // The size is passed apart from the head, so the cases around kPageMaxBytes need no buffer of 32
  // MB. The bound itself is still taken, one byte more is not, and the last case shows that the
  // size is judged before the content: a binary head gives too_large there.
  const struct {
    std::string head;
    long long size;
    Intake want;
  } cases[] = {
      {"", 0, Intake::empty},
      {text, static_cast<long long>(text.size()), Intake::report},
      {one_nul, 100, Intake::report},
      {twenty, 20, Intake::report},
      {nineteen, 19, Intake::binary},
      {std::string(10, '\x7f'), 10, Intake::binary},
      {"\x01", 1, Intake::binary},  // the first byte counts too
      {"\x1f", 1, Intake::binary},
      {"\t\n\f\r\x1a\t\n\f\r\x1a", 10, Intake::report},  // text controls
      {"\x19\x1b", 2, Intake::binary},  // the controls beside Ctrl-Z
      {binary, 256, Intake::binary},
      {text, kPageMaxBytes, Intake::report},
      {text, kPageMaxBytes + 1, Intake::too_large},
      {binary, kPageMaxBytes + 1, Intake::too_large},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.head.data(), c.head.size(), c.size), c.want)
        << show_bytes(c.head) << " of " << c.size << " bytes";
}

// The texts are compared whole, since a user acts on them. Sizes are told in units of 2^20 bytes,
// so 500LL << 20 reads as 500 MB and kPageMaxBytes as 32 MB. A file that is taken gives an empty
// message.
TEST(Classify, MessagesNameTheFileAndWhatToDo) {
  EXPECT_EQ(intake_message(Intake::report, "a.rpt", 10), "");
  EXPECT_EQ(intake_message(Intake::empty, "a.rpt", 0),
            "a.rpt is empty: drop the report that PLDshell wrote for the "
            "design (NAME.rpt).");
  EXPECT_EQ(intake_message(Intake::binary, "b.rpt", 9),
            "b.rpt is not a report: it holds binary data, where a report is "
            "text. Drop the report that PLDshell wrote for the design "
            "(NAME.rpt).");
  EXPECT_EQ(intake_message(Intake::too_large, "c.rpt", 500LL << 20),
            "c.rpt is too large for the page (500 MB; this page takes up to "
            "32 MB). Convert it with the programs on the command line: "
            "vekcheck NAME, then vek NAME.");
}

TEST(Json, EveryByteIsAnAsciiCharacterOfTheSameNumber) {
  const struct {
    std::string bytes, want;
  } cases[] = {
      {"", "\"\""},
      {"A = B", "\"A = B\""},
      {"say \"x\" \\ y", "\"say \\\"x\\\" \\\\ y\""},
      {std::string("a\0b\x1f\x7f", 5), "\"a\\u0000b\\u001f\\u007f\""},
      {" ~", "\" ~\""},  // the printable ends stay as they are
      {"\xe9\xff", "\"\\u00e9\\u00ff\""},
  };
  for (const auto& c : cases) {
    // The bracket put there first shows that the function appends: a version that assigned to the
    // string would lose it and fail.
    std::string out = "[";
    append_json_string(&out, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(out, "[" + c.want) << show_bytes(c.bytes);
  }
}

TEST(Json, TextIsReadAsUtf8AndAStrayByteAsLatin1) {
  const struct {
    std::string bytes, want;
  } cases[] = {
      {"\xc3\xbcn\xc3\xaf.rpt", "\"\\u00fcn\\u00ef.rpt\""},  // ü, ï
      {"say \"x\" \\ y", "\"say \\\"x\\\" \\\\ y\""},
      {" ~\x1f\x7f", "\" ~\\u001f\\u007f\""},
      {"\xe2\x82\xac", "\"\\u20ac\""},                 // three bytes
      {"\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\""},      // four: a pair
      {"\xf4\x8f\xbf\xbf", "\"\\udbff\\udfff\""},      // U+10FFFF
      {"\xdf\xbf\xe0\xa0\x80", "\"\\u07ff\\u0800\""},  // the edges
      {"\xf0\x90\x80\x80", "\"\\ud800\\udc00\""},      // U+10000
      // Not UTF-8: each byte for itself.
      {"\xfc.rpt", "\"\\u00fc.rpt\""},
      {"\xc3", "\"\\u00c3\""},             // cut short
      {"\xc3(", "\"\\u00c3(\""},           // no continuation
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},  // overlong
      {"\xc1\xbf", "\"\\u00c1\\u00bf\""},
      {"\xe0\x9f\xbf", "\"\\u00e0\\u009f\\u00bf\""},  // overlong
      {"\xf0\x8f\xbf\xbf", "\"\\u00f0\\u008f\\u00bf\\u00bf\""},
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate
      {"\xed\x9f\xbf", "\"\\ud7ff\""},                // just below them
      {"\xee\x80\x80", "\"\\ue000\""},                // just above
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // too high
      {"\xf5\x80\x80\x80", "\"\\u00f5\\u0080\\u0080\\u0080\""},
      {"\xef\xbf\xbf", "\"\\uffff\""},
      {"\xc2\x80\xc2\xbf", "\"\\u0080\\u00bf\""},  // the least of two bytes
      {"\xc3\xaf\xd0\x80", "\"\\u00ef\\u0400\""},
      {"\xed\xbf\xbf", "\"\\u00ed\\u00bf\\u00bf\""},  // the last surrogate
      {"\xef\xbf", "\"\\u00ef\\u00bf\""},             // cut short
      {"\xf0\x8f\xbf\xbf\xf0\x90\x80",
       "\"\\u00f0\\u008f\\u00bf\\u00bf\\u00f0\\u0090\\u0080\""},
      {"\xf7\xbf\xbf\xbf", "\"\\u00f7\\u00bf\\u00bf\\u00bf\""},
      {"\xf8\x88\x80\x80\xff", "\"\\u00f8\\u0088\\u0080\\u0080\\u00ff\""},
      {"a\x01\x1f\xc2\xa0\xe2\x80\xa8", "\"a\\u0001\\u001f\\u00a0\\u2028\""},
      {"\xf0\x9f\x98\x80x\xf3\xb0\x80\x81",
       "\"\\ud83d\\ude00x\\udb80\\udc01\""},
      {"\x80", "\"\\u0080\""},
  };
  // As in the byte-wise test, a bracket stands in the string beforehand, so a call that overwrites
  // instead of appending is caught.
  for (const auto& c : cases) {
    std::string out = "[";
    append_json_text(&out, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(out, "[" + c.want) << show_bytes(c.bytes);
  }
}

// ENOMEM has a message of its own, because dropping the file again would not help there. Other
// errors carry the system's words from strerror, which the expected text takes from the same call
// since they differ between C libraries.
TEST(Messages, SayWhatFailedAndWhatToDo) {
  Failure oom;
  oom.err = ENOMEM;
  EXPECT_EQ(failure_message("\xc3\xbc.rpt", oom),
            "\xc3\xbc.rpt is too much for the page: this browser tab ran out "
            "of memory while the page read it. Convert it with the programs "
            "on the command line: vekcheck NAME, then vek NAME.");
  Failure io;
  io.err = EIO;
  EXPECT_EQ(failure_message("a.rpt", io),
            "a.rpt could not be read: " + std::string(strerror(EIO)) +
                ". If the file changed since you dropped it, drop it again; "
                "else convert it with the programs on the command line: "
                "vekcheck NAME, then vek NAME.");
  // The operation that failed selects the verb: with open_input the message says opened instead of
  // read. The 27 characters compared end just before the system's words.
  io.op = Op::open_input;
  EXPECT_EQ(failure_message("a.rpt", io).substr(0, 27),
            "a.rpt could not be opened: ");
  WalkFindings found;
  found.too_much_at = 1712;
  // One byte over 75 KB must be told as 76 KB, so the size is rounded up, while exactly 75 * 1024
  // bytes stays at 75 KB. The pair catches both rounding down and adding one in every case.
  found.too_much_line_bytes = 75 * 1024 + 1;
  WalkFindings round = found;
  round.too_much_line_bytes = 75 * 1024;  // just 75 KB
  EXPECT_NE(too_much_message("e.rpt", round).find("alone gives 75 KB"),
            std::string::npos);
  EXPECT_EQ(too_much_message("e.rpt", found),
            "e.rpt is too much for the page: by line 1712, the lines that "
            "vek and vekcheck --fix write for it and its findings pass 128 "
            "MB, more than a browser tab can hold (line 1712 alone gives 76 "
            "KB). Convert it with the programs on the command line: "
            "vekcheck NAME, then vek NAME.");
}

// The bound is inclusive: rows holding exactly kPageMaxHeld are still kept, and the first byte
// beyond it is too much. Zero, the state before the first row, is within it.
TEST(Held, TheBoundIsTheMostThePageHolds) {
  EXPECT_FALSE(holds_too_much(0));
  EXPECT_FALSE(holds_too_much(kPageMaxHeld));
  EXPECT_TRUE(holds_too_much(kPageMaxHeld + 1));
  EXPECT_EQ(kPageMaxHeld, 128LL << 20);
}

TEST(Held, VeksLinesTheChangedLinesAsMeantAndTheFindings) {
  PageRow row;
  row.text = std::string(100, 'R');  // the report's own line stays there
  // The two lines hold 3 + 2 = 5 bytes. The 7 bytes of the line as meant count once the row is
  // changed, which makes 12, and two findings of 4 bytes bring it to 20. Note lines count like the
  // others.
  row.vek = {{"abc", true}, {"de", false}};
  row.meant = {{"abcdefg", false}};
  EXPECT_EQ(held_bytes(row), 5);  // unchanged: the lines as meant are vek's
  row.changed = true;
  EXPECT_EQ(held_bytes(row), 12);
  PageFinding f;
  f.text = "four";
  row.findings = {f, f};
  EXPECT_EQ(held_bytes(row), 20);
}

// The marks are half-open ranges found by taking off the longest common beginning, then the
// longest common end of what is left. An empty range is a valid result and gives the place where
// the other line has more.
TEST(Marks, ThePartBetweenTheCommonEnds) {
  PageRow row;
  row.changed = true;
  // Fifteen spaces stand where the line as meant has 'SPINDLE_ON = MO', also 15 characters. The
  // first characters already differ, and 'TOR * !STOP' is the common end, so both ranges are [0,
  // 15).
  row.vek = {
      {";note", true}, {"   ", false}, {"               TOR * !STOP", false}};
  row.meant = {{"SPINDLE_ON = MOTOR * !STOP", false}};
  mark_difference(&row);
  // The index counts all of vek's lines, the skipped ones too, because the page uses it to find
  // the line in the row's list.
  EXPECT_EQ(row.mark_vek, 2);  // neither the note line nor the blank one
  EXPECT_EQ(row.mark_meant, 0);
  EXPECT_EQ(row.vek_from, 0u);
  EXPECT_EQ(row.vek_to, 15u);
  EXPECT_EQ(row.meant_from, 0u);
  EXPECT_EQ(row.meant_to, 15u);

  // The 13 characters of vek's line are all common beginning, so its range is empty at 13, while
  // the line as meant has one more character, the range ending at 14.
  PageRow same_start = row;
  same_start.vek = {{"Q0.CLKF = CLK", false}};
  same_start.meant = {{"Q0.CLKF = CLK2", false}};
  mark_difference(&same_start);
  EXPECT_EQ(same_start.vek_from, 13u);
  EXPECT_EQ(same_start.vek_to, 13u);
  EXPECT_EQ(same_start.meant_to, 14u);

  // Lines that agree but for an end, or not at all.
  const struct {
    // For 'AAB' against 'AB' the common beginning is 'A'. From the back 'B' agrees and then 'A'
    // would too, but that 'A' is already taken by the beginning. Stopping there gives [1, 2) and
    // [1, 1); without the stop a range would end before it starts. The cases with a NUL show that
    // lengths, not terminators, bound the comparison.
    std::string vek, meant;
    size_t vek_from, vek_to, meant_from, meant_to;
  } ends[] = {
      {"A = B", "A = B", 5, 5, 5, 5},
      {"A = B", "A = B * C", 5, 5, 5, 9},
      {"A = B * C", "A = B", 5, 9, 5, 5},
      {"X", "Y", 0, 1, 0, 1},
      {"XAB", "AB", 0, 1, 0, 0},
      {"AAB", "AB", 1, 2, 1, 1},  // the common end stops at the common start
      {"AB", "AAB", 1, 1, 1, 2},
      {"A", std::string("A\0B", 3), 1, 1, 1, 3},
      {std::string("A\0B", 3), "A", 1, 3, 1, 1},
  };
  for (const auto& e : ends) {
    // The copy still carries the marks of the earlier call, so these cases also show that a new
    // call overwrites them.
    PageRow r = row;
    r.vek = {{e.vek, false}};
    r.meant = {{e.meant, false}};
    mark_difference(&r);
    EXPECT_EQ(r.vek_from, e.vek_from) << e.vek << " | " << e.meant;
    EXPECT_EQ(r.vek_to, e.vek_to) << e.vek << " | " << e.meant;
    EXPECT_EQ(r.meant_from, e.meant_from) << e.vek << " | " << e.meant;
    EXPECT_EQ(r.meant_to, e.meant_to) << e.vek << " | " << e.meant;
  }

  PageRow blank = row;
  // The copied row already has mark 2, so it is set back to -1 first. Otherwise the check below
  // could not tell a row left unmarked from one with an old mark.
  blank.mark_vek = -1;
  blank.vek = {{";note", true}, {"     ", false}, {"", false}};  // none counts
  mark_difference(&blank);
  EXPECT_EQ(blank.mark_vek, -1);

  PageRow clean = row;
  clean.mark_vek = -1;
  // With changed unset the row is left unmarked even though the two texts differ, so the flag has
  // to be set before mark_difference is called.
  clean.changed = false;  // vek writes the line as meant
  mark_difference(&clean);
  EXPECT_EQ(clean.mark_vek, -1);
}

// The row is a JSON array without keys, so the page knows a value by its position alone. Adding,
// dropping or moving a field here means changing the page's reader together with it.
TEST(RowJson, TheFieldsInTheOrderThePageReads) {
  PageFinding f;
  f.line = 9;
  f.warning = true;
  f.column = 2;
  f.kind = "keyword-in-name";
  f.text = "'PIN' inside";
  // The finding's own JSON is made by the function that the row uses and spliced into the expected
  // text, so this test fixes the place of the findings and leaves their form to another test.
  std::string fj;
  append_finding_json(&fj, f);
  PageRow row;
  row.number = 9;
  row.region = 'd';
  row.text = "SPIN = A";
  row.vek = {{";n", true}, {"   = A", false}};
  row.meant = {{"SPIN = A", false}};
  row.findings = {f};
  row.changed = true;
  // The lines share the end ' = A' of 4 characters, leaving [0, 2) of the 6 in vek's line and [0,
  // 4) of the 8 in the line as meant. vek's index is 1, since the note line before it is passed
  // over, and so the marks read [1,0,2,0,0,4].
  mark_difference(&row);
  std::string out;
  append_row_json(&out, row);
  // The last field is 0 although the finding is a warning: the writer takes PageRow::warned as it
  // stands and does not look through the findings. Whoever fills a row must set the flag.
  EXPECT_EQ(out,
            "[9,\"d\",\"SPIN = A\",[[\";n\",1,0],[\"   = A\",0,0]],"
            "[[\"SPIN = A\",0,0]],[" +
                fj + "],[1,0,2,0,0,4],null,null,0]");
  // The row tells that one of its findings is a warning.
  row.warned = true;
  out.clear();
  append_row_json(&out, row);
  EXPECT_EQ(out.substr(out.size() - 3), ",1]");
  // Two findings, a note among them, and a mark on vek's first line.
  PageFinding note = f;
  note.warning = false;
  note.kind = "range";
  note.text = "write A1 A0";
  std::string nj;
  append_finding_json(&nj, note);
  row.findings = {f, note};
  row.vek = {{"   = A", false}};
  row.warned = false;
  // The marks have to be made again after vek's lines were replaced. Without this call the row
  // would still point at index 1, and the list now has one line.
  mark_difference(&row);
  out.clear();
  append_row_json(&out, row);
  EXPECT_EQ(out,
            "[9,\"d\",\"SPIN = A\",[[\"   = A\",0,0]],[[\"SPIN = A\",0,0]],"
            "[" +
                fj + "," + nj + "],[0,0,2,0,0,4],null,null,0]");
  row.region = 'h';
  row.findings.clear();
  // A mark_vek of -1 is enough to write null for the marks, even while changed is still set and
  // the ranges hold numbers from before.
  row.mark_vek = -1;
  out.clear();
  append_row_json(&out, row);
  EXPECT_EQ(out,
            "[9,\"h\",\"SPIN = A\",[[\"   = A\",0,0]],[[\"SPIN = A\",0,0]],[],"
            "null,null,null,0]");
}

TEST(RowJson, EmptyLinesAndCellsWithoutLinesAreTold) {
  PageRow row;
  row.number = 12;
  row.text = "A = B";
  // The empty line between the two parts of a long line, and a line of
  // spaces, which is not empty.
  row.vek = {{"A = B", false}, {"", false}, {" ", false}};
  std::string out;
  append_row_json(&out, row);
  EXPECT_EQ(
      out,
      "[12,\"d\",\"A = B\",[[\"A = B\",0,0],[\"\",0,1],[\" \",0,0]],[],[],"
      "null,null,\"not converted\",0]");
  // After an early stop: vek writes nothing, --fix converts the line.
  row.vek.clear();
  // Now the sides are swapped, so 'not converted' moves to the field before. This shows that the
  // two fields belong to their own cells, first vek's and then the one as meant.
  row.meant = {{"A = B", false}};
  out.clear();
  append_row_json(&out, row);
  EXPECT_EQ(out,
            "[12,\"d\",\"A = B\",[],[[\"A = B\",0,0]],[],null,"
            "\"not converted\",null,0]");
}

// Two files of the runs are called count4.pld, vek's and the one in the fix folder. The fixed one
// keeps that name when saved, as it goes to the translator, and vek's is renamed to
// count4.unfixed.pld so that neither replaces the other in a download folder.
TEST(SavesJson, EveryFileUnderANameOfItsOwn) {
  std::string out;
  append_saves_json(&out, page_files("count4"));
  EXPECT_EQ(out,
            "[[\"count4.vek\",\"count4.vek\",\"count4.vek\","
            "\"the design section of the report, as vek copies it\"],"
            "[\"count4.pld\",\"count4.unfixed.pld\","
            "\"count4.unfixed.pld (vek's)\","
            "\"count4.pld as vek writes it, before vekcheck --fix\"],"
            "[\"fix/count4.pld\",\"count4.pld\","
            "\"count4.pld (fixed, for the translator)\","
            "\"count4.pld as vekcheck --fix writes it: the design file for "
            "the translator\"],"
            "[\"vekcheck.out\",\"count4.findings.txt\",\"count4.findings.txt\","
            "\"the findings as vekcheck prints them\"]]");
  // A name in UTF-8 stays as it is, and a quote in it is escaped.
  out.clear();
  append_saves_json(&out, page_files("z\xc3\xa4hler\""));
  EXPECT_NE(
      out.find("[\"z\\u00e4hler\\\".pld\",\"z\\u00e4hler\\\".unfixed.pld\""),
      std::string::npos)
      << out;
}

// The decision rests on the finding's kind alone, wherever it stands in the list, and an empty
// list refuses nothing.
TEST(Refusal, OnlyForTheRamText) {
  PageFinding ram;
  ram.kind = "on-chip-ram";
  PageFinding other;
  other.kind = "keyword-in-name";
  EXPECT_FALSE(vek_refuses({other}));
  EXPECT_FALSE(vek_refuses({}));
  EXPECT_TRUE(vek_refuses({other, ram}));
  EXPECT_EQ(refusal_message("ram.rpt", "ram.pld"),
            "vek refuses ram.rpt: the design may use on-chip RAM or ROM, "
            "which takes a Dornel TF6800 FPGA, so vek writes no ram.pld (see "
            "vek's console below).");
}

// A break is the offset where the next line begins, so the space before it stays at the end of the
// line above. With a width of 79, a space at offset 39 gives a break at 40, in the second half;
// one at offset 38 would give 39, which is too early, and the line is cut at 79 instead.
TEST(Findings, WrapAtTheWidthOfALine) {
  PageFinding f;
  f.line = 20;
  f.column = 18;
  f.kind = "latched";
  f.text = "short";
  EXPECT_EQ(shown_finding(f), "20:18: note: short [latched]");
  f.warning = true;
  EXPECT_EQ(shown_finding(f), "20:18: warning: short [latched]");
  const std::string w(kFindingWidth, 'x');
  const struct {
    std::string shown;
    std::vector<size_t> breaks;
  } cases[] = {
      {"", {}},
      {w, {}},                     // a line's width fits
      {w + "y", {kFindingWidth}},  // no space: cut at the width
      // After the last space of the line, which stands in its second half.
      {std::string(60, 'a') + " " + std::string(30, 'b'), {61}},
      // A space in the first half is too early: cut at the width.
      {std::string(30, 'a') + " " + std::string(60, 'b'), {kFindingWidth}},
      // The space at the very end of the line's width, one past it, and at
      // the line's middle.
      {std::string(78, 'a') + " " + "bc", {79}},
      {std::string(79, 'a') + " " + "bc", {kFindingWidth}},
      // The last space of the line, not an earlier one.
      {std::string(70, 'a') + " " + std::string(7, 'b') + " cc", {79}},
      {std::string(39, 'a') + " " + std::string(60, 'b'), {40}},
      {std::string(38, 'a') + " " + std::string(60, 'b'), {kFindingWidth}},
      // Three lines.
      {w + w + "z", {kFindingWidth, 2 * kFindingWidth}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(finding_breaks(c.shown), c.breaks) << c.shown;
  // Under its line, the finding takes the lines of its cause.
  f.text = std::string(100, 'x');
  // Wrapping covers the whole shown text, not the cause alone: 16 characters of '20:18: warning:
  // ', 100 of cause and 10 of ' [latched]' make 126, which is two lines. Text added after
  // cause_len changes nothing, and a cause of 5 characters makes 31, which is one line.
  f.cause_len = f.text.size();
  EXPECT_EQ(finding_lines(f), 2);
  f.text += ": and what vek writes";
  EXPECT_EQ(finding_lines(f), 2);
  f.cause_len = 5;
  EXPECT_EQ(finding_lines(f), 1);
}

TEST(Findings, TheTableShowsTheCauseAndTheWholeOnDemand) {
  PageFinding f;
  f.line = 12;
  f.warning = true;
  f.column = 8;
  f.last_column = 10;
  f.kind = "keyword-in-name";
  f.text = "'PIN' inside a name: vek writes '   = A'";
  // The length of 'PIN' inside a name with its quotes, up to but not including the colon. The text
  // and cause_len have to be set together, since the cause is just that many first bytes.
  f.cause_len = 19;
  EXPECT_EQ(finding_cause(f), "'PIN' inside a name");
  EXPECT_EQ(shown_cause(f),
            "12:8: warning: 'PIN' inside a name [keyword-in-name]");
  EXPECT_EQ(shown_finding(f),
            "12:8: warning: 'PIN' inside a name: vek writes '   = A' "
            "[keyword-in-name]");
  std::string out;
  append_finding_json(&out, f);
  EXPECT_EQ(out,
            "{\"severity\":\"w\",\"kind\":\"keyword-in-name\",\"columns\":[8,"
            "10],\"cause\":\"'PIN' inside a name\",\"at\":\"12:8: warning: "
            "'PIN' inside a name [keyword-in-name]\",\"breaks\":[],"
            "\"sentence\":\"12:8: warning: 'PIN' inside a name: vek writes "
            "'   = A' [keyword-in-name]\",\"advice\":\"" +
                std::string(advice_of("keyword-in-name")) + "\"}");
  // The expected JSON above takes its advice from advice_of too, and would match even if the
  // advice were empty. This line rules that out.
  EXPECT_NE(std::string(advice_of("keyword-in-name")), "");
  // A finding that no one text explains has the words for that as its
  // cause; a note is a note; a long cause wraps where its lines begin.
  f.cause_len = 0;
  f.warning = false;
  f.kind = "not-as-meant";
  EXPECT_EQ(shown_cause(f),
            "12:8: note: no one text or column of the line explains the "
            "difference [not-as-meant]");
  // '12:8: note: ' has 12 characters, the cause 90 and ' [not-as-meant]' 15, so the shown text of
  // 117 has one break. Its last space within the width is at offset 11, far too early, hence the
  // cut at 79.
  f.text = std::string(90, 'y');
  f.cause_len = 90;
  out.clear();
  append_finding_json(&out, f);
  EXPECT_NE(out.find("{\"severity\":\"n\","), std::string::npos) << out;
  EXPECT_NE(out.find("\"breaks\":[79],"), std::string::npos) << out;
}

TEST(PageTexts, EachWordForWordWithItsPlaces) {
  std::string out;
  append_page_texts_json(&out);
  EXPECT_EQ(out,
            "{\"hint\":\"n and p go to the next and the previous finding.\","
            "\"current\":\"{n} of {m}: line {finding}\","
            "\"waiting\":\"{n} of {m}: \\u2026\","
            "\"stopped\":\"The page could not finish {name}: vek and vekcheck, "
            "which run inside this page, stopped, most likely because this "
            "browser tab ran out of memory. Convert it with the programs on "
            "the command line: vekcheck NAME, then vek NAME. (The browser "
            "said: {said})\","
            "\"cut\":\"Build with -s ASSERTIONS=1\","
            "\"lost\":\"The page no longer holds the lines of {name}, since "
            "its converter stopped on another report: drop it again.\","
            "\"unsaved\":\"The page could not make {file} again from {name}: "
            "the file may have changed or gone since you dropped it. Drop it "
            "again.\",\"save\":\"Save: \",\"whole\":\"the whole finding\","
            "\"empty\":\"an empty line\"}");
}

// Silence gives an empty string, without even the line naming the command, so the page can tell
// that there is nothing to show.
TEST(PageTexts, AStandardErrorWithItsCommandCutAtTheBound) {
  EXPECT_EQ(stderr_text("vekcheck t", ""), "");
  EXPECT_EQ(stderr_text("vekcheck t", "vekcheck: can't write\n"),
            "vekcheck t, on its standard error:\nvekcheck: can't write\n");
  // Text of exactly the bound is shown whole. The cut is recognized by the length of what is
  // handed over, so a caller has to catch more than kStderrShown bytes for '(and more)' to appear.
  const std::string most(kStderrShown, 'e');
  EXPECT_EQ(stderr_text("c", most), "c, on its standard error:\n" + most);
  EXPECT_EQ(stderr_text("c", most + "ef"),
            "c, on its standard error:\n" + most + "\n(and more)");
}

// The keys are the values that PageRow::region takes, so a new region letter needs an entry here
// as well. The design section's tag is empty but its title is not.
TEST(Regions, EachWithItsTagAndTitle) {
  std::string out;
  append_regions_json(&out);
  EXPECT_EQ(out,
            "{\"t\":\"regions\",\"regions\":{\"h\":[\"H\",\"header\"],"
            "\"d\":[\"\",\"design section\"],\"a\":[\"A\",\"the end of the "
            "design section, or after it\"]}}");
}

// Zero takes the plural, '0 warnings', and one the singular, for lines as well. The short form for
// the tab shows both counts even when one is 0.
TEST(Counts, TheirTextsAsThePageShowsThem) {
  WalkFindings found;
  found.warnings = 1;
  found.notes = 3;
  std::string out;
  append_count_json(&out, found, 55);
  EXPECT_EQ(out,
            "{\"t\":\"count\",\"warnings\":1,\"notes\":3,\"texts\":{"
            "\"warnings\":\"1 warning\",\"notes\":\"3 notes\",\"lines\":"
            "\"in 55 lines\",\"tab\":\"(1w 3n)\"}}");
  found.warnings = 0;
  found.notes = 1;
  out.clear();
  append_count_json(&out, found, 1);
  EXPECT_NE(out.find("\"0 warnings\",\"notes\":\"1 note\",\"lines\":\"in 1 "
                     "line\",\"tab\":\"(0w 1n)\""),
            std::string::npos)
      << out;
}

TEST(Files, EveryNameFromTheDesignName) {
  // What follows the last dot is dropped, so a.b.RPT keeps its first dot. A dot at the very
  // beginning starts no extension: .rpt stays whole, where dropping it would leave an empty design
  // name.
  const struct {
    const char* file;
    const char* design;
  } names[] = {{"count4.rpt", "count4"}, {"a.b.RPT", "a.b"}, {"plain", "plain"},
               {".rpt", ".rpt"},         {"x.", "x"},        {"", ""}};
  for (const auto& n : names) EXPECT_EQ(design_name_of(n.file), n.design);
  const PageFiles f = page_files("count4");
  EXPECT_EQ(f.rpt, "count4.rpt");
  EXPECT_EQ(f.fixed_pld, "fix/count4.pld");
  EXPECT_EQ(f.fix_err, "fix/vekcheck.err");
  std::string out;
  // The numbers in outputs name the run that writes the file: 0 vek, 1 vekcheck --fix, 2 vekcheck.
  // The 7 reads are one for vek's extraction pass and two for each of the three checks, 1 + 3 * 2.
  append_files_json(&out, f);
  EXPECT_EQ(out,
            "{\"design\":\"count4\",\"rpt\":\"count4.rpt\",\"vek\":"
            "\"count4.vek\",\"outputs\":{\"count4.vek\":0,\"count4.pld\":0,"
            "\"fix/count4.pld\":1,\"vekcheck.out\":2},\"caught\":["
            "\"vek.console\",\"vekcheck.err\",\"fix/vekcheck.out\","
            "\"fix/vekcheck.err\"],\"spared\":[\"count4.pld\","
            "\"vekcheck.out\",\"fix/count4.pld\",\"fix/vekcheck.out\"],"
            "\"reads\":7}");
}

// Side by side, the longer of the two lists counts: 3 and 1 lines take 3. Stacked, they add up
// with the report line: 1 + 3 + 1 = 5. The two findings at the end wrap to two lines each and add
// 4 in both layouts, giving 8 and 12.
TEST(Findings, RowsTakeTheirLinesSideBySideAndStacked) {
  PageRow row;
  EXPECT_EQ(row_lines(row, false), 1);  // "not converted"
  EXPECT_EQ(row_lines(row, true), 3);   // the line and two such cells
  row.vek = {{"a", true}, {"b", false}, {"c", false}};
  row.meant = {{"b", false}};
  EXPECT_EQ(row_lines(row, false), 3);
  EXPECT_EQ(row_lines(row, true), 5);
  row.meant = {{"a", false}, {"b", false}, {"c", false}, {"d", false}};
  EXPECT_EQ(row_lines(row, false), 4);
  EXPECT_EQ(row_lines(row, true), 8);
  PageFinding f;
  f.line = 1;
  f.text = std::string(100, 'x');
  f.cause_len = f.text.size();
  row.findings = {f, f};
  EXPECT_EQ(row_lines(row, false), 8);
  EXPECT_EQ(row_lines(row, true), 12);
}

// The context pointer is the vector that walk_bytes passes in, and the cast must match it, as the
// compiler cannot check a void pointer. Returning true leaves it to walk_rows itself to stop,
// which the test of the held bytes relies on.
bool keep_row(void* context, const PageRow& row) {
  static_cast<std::vector<PageRow>*>(context)->push_back(row);
  return true;
}

// Both views of one report: the page's rows and findings, and the file vek made. pld_written stays
// false when the extraction does not copy the design, which keeps a refused design apart from an
// empty file.
struct Walked {
  std::vector<PageRow> rows;
  WalkFindings findings;
  std::string pld;  // what vek writes
  bool pld_written = false;
};

// The rows of the report holding bytes, its findings and vek's NAME.pld.
Walked walk_bytes(const std::string& bytes) {
  TempDir dir;
  const std::string rpt = dir.path("t.rpt");
  write_file(rpt, bytes);
  Walked w;
  ChipLine chip("t");
  Failure fail;
  // EXPECT and not ASSERT, because an ASSERT of GoogleTest returns without a value and cannot
  // stand in a function that returns one. After a failure the function goes on and returns what it
  // has.
  EXPECT_TRUE(walk_rows(rpt.c_str(), "t", RowVisitor{keep_row, &w.rows},
                        &w.findings, &fail));
  const std::string vek = dir.path("t.vek"), pld = dir.path("t.pld");
  RunInputs inputs;
  // The extraction must come first: it writes the .vek file and fills inputs, and the translation
  // takes both. Any result but copied leaves nothing to translate.
  if (extract_design(rpt.c_str(), vek.c_str(), &inputs, &fail) ==
      Extracted::copied) {
    EXPECT_TRUE(
        translate_design(vek.c_str(), pld.c_str(), chip, &inputs, &fail));
    w.pld = read_file(pld, &w.pld_written);
  }
  return w;
}

// vek's lines of every row, each with its line end, and the empty line
// that ends the design file.
std::string rows_pld(const std::vector<PageRow>& rows) {
  // Rows without lines of vek's add nothing, so the header drops out by itself, while note lines
  // are joined in like the rest. The last CRLF belongs to no report line and has to be added here:
  // lines A and B give A, B and one empty line.
  std::string out;
  for (const PageRow& r : rows)
    for (const RowLine& l : r.vek) out += l.text + "\r\n";
  return out + "\r\n";
}

// The rows against vek itself: together, their lines are NAME.pld byte for
// byte; each report line is one row; each finding stands at its line.
void expect_rows_agree(const std::string& what, const std::string& bytes,
                       long long lines) {
  SCOPED_TRACE(what);
  const Walked w = walk_bytes(bytes);
  // Without a file from vek there is nothing to compare, so a refused design must not be passed to
  // this helper. The ASSERT leaves the helper alone; the calling test goes on with its next case.
  ASSERT_TRUE(w.pld_written);
  EXPECT_EQ(show_bytes(rows_pld(w.rows)), show_bytes(w.pld));
  ASSERT_EQ(static_cast<long long>(w.rows.size()), lines);
  size_t attached = 0;
  for (size_t i = 0; i < w.rows.size(); i++) {
    const PageRow& r = w.rows[i];
    EXPECT_EQ(r.number, static_cast<long long>(i) + 1);
    if (i < 7) {
      EXPECT_EQ(r.region, 'h') << r.number;
    }
    // The page counts no bytes of the lines as meant for an unchanged row, which holds good if
    // they really equal vek's, note flags included. The sizes are asserted first, as the loop
    // indexes both lists.
    if (!r.changed) {  // the line as meant is vek's, byte for byte
      ASSERT_EQ(r.meant.size(), r.vek.size()) << r.number;
      for (size_t k = 0; k < r.vek.size(); k++) {
        EXPECT_EQ(r.meant[k].text, r.vek[k].text) << r.number;
        EXPECT_EQ(r.meant[k].note, r.vek[k].note) << r.number;
      }
    }
    for (const PageFinding& f : r.findings) EXPECT_EQ(f.line, r.number);
    attached += r.findings.size();
  }
  // Each finding stands at its line, or comes after the rows, for a line
  // that there is.
  for (const PageFinding& f : w.findings.late)
    EXPECT_TRUE(f.line >= 1 && f.line <= lines) << f.line;
  // The counts come from the walk and the other side from what was handed over, so a finding that
  // was lost, or given both with its row and late, breaks the sum.
  EXPECT_EQ(static_cast<long long>(attached + w.findings.late.size()),
            w.findings.warnings + w.findings.notes);
}

long long lines_of(const std::string& bytes) {
  long long n = 0;
  for (char c : bytes) n += c == '\n';
  // A last line without a line end counts too: 'a\nb' has one line feed and two lines, 'a\n' has
  // one of each. The test for empty also keeps back() from being called on an empty string.
  return n + (!bytes.empty() && bytes.back() != '\n');
}

TEST(WalkRows, AgreesWithVekOnTheShippedReports) {
  for (const char* file : {"/examples/count4.rpt", "/tests/data/full.rpt"}) {
    const std::string bytes = read_file(std::string(VEK_SOURCE_DIR) + file);
    expect_rows_agree(file, bytes, lines_of(bytes));
  }
}

TEST(WalkRows, AgreesWithVekOnLongLinesAndStops) {
  const std::string chip = "CHIP  t  iFX780\r\n";
  const std::string long79 = std::string(60, 'A') + " = " +
                             std::string(16, 'B') + "\r\n";  // 79 characters
  const std::string long100 = "Q.D = " + std::string(94, 'C') + "\r\n";
  const struct {
    const char* what;
    std::string design;
    long long lines;
  } cases[] = {
      {"a line of 79 characters", chip + long79, 9},
      {"a line of 100 characters", chip + long100 + "X = Y\r\n", 10},
      {"a stop marker, then lines after it",
       chip + "A = B\r\nSIMULATION\r\nC = D\r\n", 11},
      {"SIMULATION in a comment", chip + "A = B ; SIMULATION\r\nE = F\r\n", 10},
      {"no line end at the end", chip + "PIN 1 X REG", 9},
  };
  for (const auto& c : cases)
    expect_rows_agree(c.what, std::string(kHeader) + c.design, c.lines);
  // A report of one line is all header.
  expect_rows_agree("one line", "CHIP  t  iFX780\r\n", 1);
  // A Ctrl-Z ends the data inside the one line of the report.
  expect_rows_agree("one line ended by a Ctrl-Z", "CHIP  t\x1a iFX780", 1);
}

TEST(WalkRows, TellsTheRegionsApart) {
  const Walked w = walk_bytes(std::string(kHeader) +
                              "CHIP  t  iFX780\r\nSIMULATION\r\nA = B\r\n");
  // One letter per row makes the borders easy to read: seven header lines, the chip line as d, and
  // the stop marker itself already as a, together with the line after it.
  std::string regions;
  for (const PageRow& r : w.rows) regions += r.region;
  EXPECT_EQ(regions, "hhhhhhhdaa");
  EXPECT_EQ(w.rows[7].meant[0].text, "CHIP T GENERIC");
  EXPECT_TRUE(w.rows[9].vek.empty());  // vek stopped at the marker
}

TEST(WalkRows, ARefusedDesignHasNoLinesOfVek) {
  const Walked w = walk_bytes(std::string(kHeader) +
                              "CHIP  t  iFX780\r\nA = B ; RAM_DEFAULTS\r\n");
  EXPECT_FALSE(w.pld_written);
  ASSERT_EQ(w.rows.size(), 9u);
  for (const PageRow& r : w.rows) {
    EXPECT_TRUE(r.vek.empty()) << r.number;
    EXPECT_TRUE(r.meant.empty()) << r.number;
  }
  EXPECT_TRUE(w.rows[8].warned);
}

TEST(WalkRows, TellsTheRegionsOfARefusedDesignApart) {
  // The optimizer's banner as the last header line ends no design
  // section; SIMULATION as a design line ends it.
  const Walked w = walk_bytes(
      "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nINTEL Logic Optimizing\r\n"
      "CHIP  t  iFX780\r\nA = B ; RAM_DEFAULTS\r\nSIMULATION\r\nC = D\r\n");
  EXPECT_FALSE(w.pld_written);
  std::string regions;
  // No lines of vek's exist here to tell the regions by, so the letters must come from the
  // report's own lines: the chip line and the equation are d, the marker and what follows a.
  for (const PageRow& r : w.rows) regions += r.region;
  EXPECT_EQ(regions, "hhhhhhhddaa");
}

TEST(WalkRows, AFindingOfTheFirstLineStandsAtIt) {
  // A Ctrl-Z with more behind it ends the report in its first line.
  const Walked w = walk_bytes("h1\x1a more\r\n" + std::string(kHeader));
  ASSERT_FALSE(w.rows.empty());
  ASSERT_FALSE(w.rows[0].findings.empty());
  EXPECT_EQ(w.rows[0].findings[0].line, 1);
  EXPECT_EQ(w.rows[0].findings[0].kind, "ctrl-z");
}

TEST(WalkRows, FindingsToldAtTheEndComeLate) {
  // No stop marker: the note of it stands at the last line, and the walk
  // tells it when that line's row has gone.
  const Walked w =
      walk_bytes(std::string(kHeader) + "CHIP  t  iFX780\r\nA = B\r\n");
  ASSERT_EQ(w.rows.size(), 9u);
  ASSERT_EQ(w.findings.late.size(), 1u);
  EXPECT_EQ(w.findings.late[0].line, 9);
  EXPECT_EQ(w.findings.late[0].kind, "no-stop-marker");
  EXPECT_TRUE(w.rows[8].findings.empty());
  EXPECT_EQ(w.findings.warnings, 0);
  EXPECT_EQ(w.findings.notes, 1);
}

TEST(WalkRows, StopsWhereTheRowsWouldHoldTooMuch) {
  // Each declaration's range expands to thousands of names in the line as
  // meant: the walk stops at the row that passes the bound, and hands on
  // no row and no finding past it.
  std::string report = std::string(kHeader) + "CHIP  t  iFX780\r\n";
  // At more than 60000 bytes a row, 128 MB is passed within about 2240 rows, so 4000 declarations
  // are enough for the walk to stop well before the end.
  for (int i = 0; i < 4000; i++)
    report += "PIN 5  A" + std::to_string(i) + "[9999:0] COMB\r\n";
  const Walked w = walk_bytes(report);
  const long long at = w.findings.too_much_at;
  ASSERT_GT(at, 8);
  EXPECT_LT(at, 4008);
  EXPECT_GT(w.findings.too_much_line_bytes, 60000);
  // The row that passes the bound is not handed on: the visitor got the lines before it, and their
  // sum is still within the bound. Adding that one line's bytes takes it beyond, which shows that
  // the walk stopped neither too early nor too late.
  ASSERT_EQ(static_cast<long long>(w.rows.size()), at - 1);
  long long held = 0;
  for (const PageRow& r : w.rows) held += held_bytes(r);
  EXPECT_LE(held, kPageMaxHeld);
  EXPECT_GT(held + w.findings.too_much_line_bytes, kPageMaxHeld);
  // The check stopped reading soon after: no finding of a later line (the
  // declarations have one warning each).
  EXPECT_LE(w.findings.warnings, at - 7);
  EXPECT_TRUE(w.findings.late.empty());
}

TEST(WalkRows, TellsWhetherTheDesignSectionHoldsADesign) {
  const std::string chip = "CHIP  t  iFX780\r\n";
  const struct {
    const char* what;
    std::string report;
    bool design;
  } cases[] = {
      {"prose",
       "Notes on the board\r\n\r\n" + std::string() +
           "Notes on the board\r\n\r\nNotes on the board\r\n\r\n"
           "Notes on the board\r\n\r\nNotes on the board\r\n\r\n"
           "Notes on the board\r\n\r\nAsk about the clock.\r\n",
       false},
      {"the header alone", kHeader, false},
      {"a chip line in the header",
       chip + "h2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n", false},
      {"comments, blank lines and options",
       kHeader + std::string("; a comment\r\n\r\nOPTIONS TURBO\r\n"), false},
      {"a chip line after the design's end",
       kHeader + std::string("SIMULATION\r\n") + chip, false},
      {"a chip line", kHeader + chip, true},
      {"a declaration", kHeader + std::string("PIN 5  A COMB\r\n"), true},
      {"an equation", kHeader + std::string("; sum\r\nA = B\r\n"), true},
      {"a design that vek refuses", kHeader + chip + "A = B ; RAM_DEFAULTS\r\n",
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(walk_bytes(c.report).findings.design, c.design) << c.what;
  EXPECT_EQ(no_design_message("notes.rpt"),
            "notes.rpt holds no design: none of its lines after the seven "
            "header lines is a chip line, a pin or node declaration or an "
            "equation. Is it the report that PLDshell wrote for the design?");
}

// A report that cannot be opened fails before any row is made: the visitor's vector stays empty,
// and fail.op tells the opening from a later read error, on which the wording of failure_message
// depends.
TEST(WalkRows, FailsOnAReportThatIsNotThere) {
  Failure fail;
  WalkFindings none;
  std::vector<PageRow> rows;
  EXPECT_FALSE(walk_rows("/nonexistent/t.rpt", "t", RowVisitor{keep_row, &rows},
                         &none, &fail));
  EXPECT_EQ(fail.op, Op::open_input);
  EXPECT_TRUE(rows.empty());
}

}  // namespace
