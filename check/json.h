// JSON texts as vekcheck writes them, piece by piece into a Writer, so that
// a document of any length goes out as it is formed.
//
// Strings are UTF-8: a byte of a report that is no part of a well-formed
// UTF-8 sequence is written as the four characters \xNN (its value in hex,
// as the console shows a control byte), so that every string is valid JSON
// and shows what the report holds. Where bytes must come out exact, the
// writer offers base64 and the test for well-formed UTF-8 that decides
// between the two.
#ifndef VEK_CHECK_JSON_H_
#define VEK_CHECK_JSON_H_

#include <stddef.h>

#include "linefile/linefile.h"

// True when the n bytes of s are well-formed UTF-8 throughout. Never fails.
bool is_utf8(const char* s, size_t n);

// Writes the n bytes of s as a JSON string, quotes included. Never fails;
// w keeps what failed.
void put_json_string(Writer* w, const char* s, size_t n);

// The same for a NUL-terminated s.
void put_json_string(Writer* w, const char* s);

// Writes the n bytes of s in base64, in quotes. Never fails, as above.
void put_base64(Writer* w, const char* s, size_t n);

// Writes the number n. Never fails, as above.
void put_number(Writer* w, long long n);

// Writes s as a URI reference: every byte but letters, digits, '-', '.',
// '_', '~' and '/' as %XX, in quotes. Never fails, as above.
void put_uri(Writer* w, const char* s);

#endif  // VEK_CHECK_JSON_H_
