// Findings: what vekcheck has to say about one read of a report.
//
// A finding is a warning (the conversion will not do what the designer
// meant) or a note (work that is left to finish by hand), with the column
// that it points at and its text. Texts are formed in fixed buffers, so
// that checking a line allocates nothing.
#ifndef VEK_CHECK_FINDINGS_H_
#define VEK_CHECK_FINDINGS_H_

#include <stddef.h>

#include "translate/rules.h"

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

// Room for the text of one finding; a longer text is cut.
constexpr int kFindingText = 480;
// Findings kept for one read; more are dropped.
constexpr int kMaxFindings = 12;

struct Finding {
  Severity severity = Severity::note;
  int column = 1;  // counted from 1
  char text[kFindingText];
};

// The findings of one read, in the order of their columns once sorted.
struct Findings {
  int count = 0;
  Finding item[kMaxFindings];
};

// Adds a finding whose text printf forms from format; returns it, or null
// (nothing added) when the read already has kMaxFindings.
Finding* add_finding(Findings* out, Severity severity, int column,
                     const char* format, ...)
    VEK_PRINTF(4, 5);

// Appends to the finding's text what printf forms from format, cutting
// what does not fit; a null finding (one that was dropped) is passed over,
// here and in the other appends.
void append(Finding* f, const char* format, ...)
    VEK_PRINTF(2, 3);

// Appends n bytes of text in single quotes, a control byte or a backslash
// written as an escape (\x1b, \\), so that no byte of a report reaches the
// console as it stands.
void append_quoted(Finding* f, const char* text, size_t n);

// Appends "vek writes " and the lines that r holds: each line in quotes, or
// as "N spaces", note lines as "N note lines", joined by ", then ".
void append_output(Finding* f, const Rewritten& r);

// Puts the findings in the order of their columns, keeping the order of
// those that share one.
void sort_by_column(Findings* found);

#endif  // VEK_CHECK_FINDINGS_H_
