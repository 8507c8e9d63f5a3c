// The per-line record: what vekcheck knows of one line of a report, as its
// walk hands it on (check/line_record.h builds it).
//
// A record tells where the line stands (the header, the design section,
// after the design's end), its bytes, the lines that vek writes for it and
// the lines that stand for it in the fixed design file: the line as meant,
// laid out in vek's columns. `vekcheck --fix` writes the fixed lines,
// `vekcheck --diff` compares them with vek's, and the page shows both side
// by side; all of them read the same records. The findings about a line go
// to the FindingSink before its record, each with the record's number.
#ifndef VEK_CHECK_RECORD_H_
#define VEK_CHECK_RECORD_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Where a report line stands.
enum class Zone : uint8_t {
  header,     // one of the report's first seven lines
  design,     // a line of the design section as meant
  after_end,  // the line that ends the design section as meant, or a later
              // one
  file_end,   // no report line: the empty line that ends the design file
};

// One line of the design file, without its line end (each is followed by
// CR LF in the file).
struct PldLine {
  const char* text = nullptr;
  size_t len = 0;
  bool note = false;  // one of vek's note lines (bi-directional, latched,
                      // J-K and S-R)
};

// Each line of a design file is its text and CR LF; a line feed inside the
// text, which only a design name can bring into the chip line, goes out as
// CR LF too, as vek writes it. out gets each piece of the text, which
// CR LF follows in the file.
template <typename Out>
void each_piece(const char* text, size_t len, Out out) {
  for (;;) {
    const void* lf = memchr(text, '\n', len);
    const size_t k = lf != nullptr ? static_cast<const char*>(lf) - text : len;
    out(text, k);
    if (lf == nullptr) return;
    text += k + 1;
    len -= k + 1;
  }
}

// Lines of the design file, in order.
struct PldLines {
  const PldLine* line = nullptr;
  size_t count = 0;
};

// One line of the report and what stands for it in the two design files.
struct LineRecord {
  long long number = 0;  // counted from 1; for Zone::file_end, one past the
                         // last line read
  Zone zone = Zone::design;
  const char* text = nullptr;  // the line's bytes as its reads stored them:
  size_t len = 0;              // carriage returns dropped, NUL bytes kept
  PldLines vek;                // what vek writes for it, note lines included
  PldLines fixed;              // what --fix writes for it
  bool changed = false;        // fixed is not vek's lines byte for byte
  bool statement = false;      // a design line that is, as meant, a chip
                               // line, a declaration or an equation
};

// Where records go, one for each report line that the walk reads, in report
// order, then one of Zone::file_end. Each comes after the findings about
// its line; the findings that only the end of the walk shows (a missing
// chip line or stop marker) come before the Zone::file_end record. The
// pointers of a record hold only during the call. Written in order, each
// line followed by CR LF, the vek lines of all records are byte for byte
// the NAME.pld that vek writes for the report, and the fixed lines the one
// that --fix writes. For a report that vek refuses for its RAM text, which
// gets no design file from vek or --fix, each line's record holds its zone
// and its bytes with neither vek lines nor fixed lines, and no record of
// Zone::file_end comes; for a report that cannot be read to its end, the
// records come up to the failure.
struct RecordSink {
  void (*put)(void* context, const LineRecord& record);
  void* context;
  // The walk reads the report to its end, so that every line after the
  // design's end gets its record too; otherwise it stops as soon as
  // nothing left can change a record or a finding.
  bool every_line = false;
  // Where set, the walk stops reading as soon as *stop is true (the reader
  // of the records has all it can hold); the records end there.
  const bool* stop = nullptr;
};

#endif  // VEK_CHECK_RECORD_H_
