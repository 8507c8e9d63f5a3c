// Findings: what vekcheck has to say about one line of a report.
//
// A finding is a warning (vek will write the line otherwise than it means)
// or a note (work that is left to finish by hand), with the column that it
// points at, its kind (a short name that ends its line in brackets, to look
// up and grep for) and its text. Texts are formed in a fixed buffer, so
// that checking a line allocates nothing; a text that does not fit is cut
// with a mark, and a long quoted text is shown by its two ends.
#ifndef VEK_CHECK_FINDINGS_H_
#define VEK_CHECK_FINDINGS_H_

#include <stddef.h>

// Checks the printf formats of the functions below. MinGW's own printf
// knows no %zu, so the Windows build asks for the GNU one by name.
#ifdef __MINGW32__
#define VEK_PRINTF(string_index, first_to_check) \
  __attribute__((format(gnu_printf, string_index, first_to_check)))
#else
#define VEK_PRINTF(string_index, first_to_check) \
  __attribute__((format(printf, string_index, first_to_check)))
#endif

enum class Severity { warning, note };

// Room for the text of one finding, its end included.
constexpr size_t kFindingText = 2048;

// The mark that ends a text that had to be cut.
constexpr char kCutMark[] = " [...]";

struct Finding {
  Severity severity = Severity::note;
  long long column = 1;       // counted from 1 in the report's line
  long long last_column = 1;  // the last column of the part it is about
  const char* kind = "";
  size_t len = 0;
  // The text's first cause_len bytes are its cause: what in the line makes
  // vek go wrong, before the text quotes what vek writes or what the line
  // means; 0 when no one text or column explains it (not-as-meant).
  size_t cause_len = 0;
  bool cut = false;  // the text did not fit and ends with kCutMark
  // Given a record sink (check/record.h), the walk marks each finding that
  // the fixed design file fixes, as check/line_record.h decides it.
  bool fixed = false;
  char text[kFindingText];
};

// Where findings go, one at a time in report order, with the number of
// the report line that each is about.
struct FindingSink {
  void (*put)(void* context, long long line, const Finding& finding);
  void* context;
};

// Empties f and gives it its severity, column and kind; its part of the
// line is that column alone until set_part() widens it.
void start(Finding* f, Severity severity, long long column, const char* kind);

// Makes f about the len bytes at offset at of its line (at least the one
// column at at + 1).
void set_part(Finding* f, size_t at, size_t len);

// Ends the cause of f where its text now ends.
void end_cause(Finding* f);

// Appends to f's text what printf forms from format; what does not fit is
// cut, and the text then ends with kCutMark.
void append(Finding* f, const char* format, ...) VEK_PRINTF(2, 3);

// Appends n bytes of text in single quotes, each control byte (0x00 to
// 0x1f, 0x7f, and 0x80 to 0x9f) written as \xNN so that no byte of a report
// reaches the console as a control; a text longer than max_shown bytes is
// shown by its first and last bytes around "...".
void append_quoted(Finding* f, const char* text, size_t n,
                   size_t max_shown = 120);

// The same without the quotes.
void append_escaped(Finding* f, const char* text, size_t n, size_t max_shown);

// Appends "N character" or "N characters", and the like for other units.
void append_count(Finding* f, long long n, const char* unit);

#endif  // VEK_CHECK_FINDINGS_H_
