// A plain reference of what vek writes, for the fuzz targets, written
// straight from the rule list. It shares no code with the passes: it splits
// a report into reads with string operations and tries the rules as a chain
// of substring tests in rule order.
#ifndef VEK_TESTS_FUZZ_REFERENCE_H_
#define VEK_TESTS_FUZZ_REFERENCE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// Prints what went wrong, with the bytes that show it, and aborts, which
// the fuzzer takes for a fault.
[[noreturn]] void fault(const char* what, const std::string& detail = "");

// The texts of the reads that a file yields: carriage returns dropped,
// nothing from a Ctrl-Z on, at most 79 characters a read (a line feed right
// after 79 characters is a read of its own), and each text cut at a NUL.
Lines reads_of(const std::string& bytes);

// A read that vek's passes meet, with the report line (counted from 1) that
// it comes from.
struct LineRead {
  std::string text;
  size_t line;
};

// The extraction pass, walking the report's lines in turn and each line's
// reads: puts into *copied the reads that NAME.vek holds (reads 8 and on,
// up to the first stop marker), each with its line, and into *raw, when
// given, the bytes of each line before a Ctrl-Z, carriage returns kept
// ([0] empty). Returns true (and *copied unfinished) when the report needs
// on-chip RAM.
bool extract_reference(const std::string& report, std::vector<LineRead>* copied,
                       Lines* raw = nullptr);

// NAME.vek as the extraction pass writes the reads: each with CR LF.
std::string vek_text(const std::vector<LineRead>& copied);

// The reads that the translation pass meets in NAME.vek: each copied read,
// then an empty one after each of kReadMax characters (which NAME.vek
// gives back as itself and an empty line), and last the empty read that
// meets the end, of line 0.
std::vector<LineRead> translation_reads(const std::vector<LineRead>& copied);

// The chip line of the design name: "CHIP ", the name in capitals,
// " GENERIC".
std::string chip_text(const std::string& name);

// The lines that the rules write for one read of NAME.vek, given the chip
// line; *notes, when given, tells which of them are note lines.
Lines rewrite_reference(const std::string& line, const std::string& chip,
                        std::vector<bool>* notes = nullptr);

class ChipLine;

// Rewrites the read (of which the rules see kReadMax bytes at most, and
// which holds no NUL) with rewrite_line and faults where the lines differ
// from the reference, or where the Rewritten breaks its own invariants (one
// to four lines, each within its room, note flags on the note lines alone,
// a rule that acted); returns the lines.
Lines checked_rewrite(const std::string& read, const ChipLine& chip_line,
                      const std::string& chip);

// The lines as one text, each ended by CR LF.
std::string join_crlf(const Lines& lines);

// A design name taken from the fuzzer's bytes: the first byte gives its
// length (up to 31), the bytes after it its text, with the bytes that a
// file name cannot hold (a slash of either kind, NUL, CR, LF) made '_'.
// *used is how many bytes it took.
std::string design_name(const uint8_t* data, size_t size, size_t* used);

#endif  // VEK_TESTS_FUZZ_REFERENCE_H_
