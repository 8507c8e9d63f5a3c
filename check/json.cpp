// JSON strings, base64, numbers and URIs.
#include "check/json.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence that begins s (n bytes
// left), or 0 when none does.
size_t sequence_len(const unsigned char* s, size_t n) {
  // Reads s[0] before looking at n, so n must be at least 1; both callers loop only while bytes
  // are left.
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xbf;  // the bounds of the second byte
  // 0xc0 and 0xc1 could only begin overlong forms of ASCII, so they fall through to 0, as does a
  // continuation byte that stands first.
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    // After 0xe0, a second byte below 0xa0 would spell a code point below U+0800, which has a
    // shorter form.
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    // The same for four bytes: 0xf0 needs 0x90 or more to reach U+10000, and 0xf4 with more than
    // 0x8f would pass U+10FFFF.
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  // The length is tested first, so that a sequence cut short by the end of the text is not read
  // past it.
  if (n < len || s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < len; i++)
    if (s[i] < 0x80 || s[i] > 0xbf) return 0;
  return len;
}

// Writes the one byte c of a string, escaped as JSON asks.
void put_char(Writer* w, unsigned char c) {
  char e[7] = {'\\', 0, 0, 0, 0, 0, 0};
  if (c == '"' || c == '\\') {
    e[1] = static_cast<char>(c);
    return put(w, e, 2);
  }
  if (c >= 0x20) {
    const char one = static_cast<char>(c);
    return put(w, &one, 1);
  }
  memcpy(e + 1, "u00", 3);
  e[4] = kHex[c >> 4];
  e[5] = kHex[c & 0xf];
  put(w, e, 6);
}

}  // namespace

bool is_utf8(const char* s, size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    const size_t k = sequence_len(u + i, n - i);
    if (k == 0) return false;
    i += k;
  }
  return true;
}

void put_json_string(Writer* w, const char* s, size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  put(w, "\"", 1);
  for (size_t i = 0; i < n;) {
    const size_t k = sequence_len(u + i, n - i);
    if (k == 1) {
      put_char(w, u[i]);
    } else if (k > 1) {
      put(w, s + i, k);
    } else {
      // The doubled backslash is JSON's escape for one, so the byte 0xe9 goes out as \\xe9 and a
      // reader of the JSON gets \xe9.
      const char e[] = {'\\', '\\', 'x', kHex[u[i] >> 4], kHex[u[i] & 0xf]};
      put(w, e, sizeof e);
    }
    // A stray byte is passed alone and the next one is tried afresh: in c3 c3 a9 the first byte is
    // shown in hex and the other two pass as one character.
    i += k > 0 ? k : 1;
  }
  put(w, "\"", 1);
}

void put_json_string(Writer* w, const char* s) {
  put_json_string(w, s, strlen(s));
}

void put_base64(Writer* w, const char* s, size_t n) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  put(w, "\"", 1);
  for (size_t i = 0; i < n; i += 3) {
    // Bytes past the end count as 0 and are not read. For "fo", b is 0x666f00, whose digits 25, 38
    // and 60 give Zm8, and '=' takes the fourth place.
    const unsigned long b = (static_cast<unsigned long>(u[i]) << 16) |
                            (i + 1 < n ? u[i + 1] << 8 : 0) |
                            (i + 2 < n ? u[i + 2] : 0);
    const char quad[] = {kDigits[b >> 18], kDigits[(b >> 12) & 63],
                         i + 1 < n ? kDigits[(b >> 6) & 63] : '=',
                         i + 2 < n ? kDigits[b & 63] : '='};
    put(w, quad, sizeof quad);
  }
  put(w, "\"", 1);
}

void put_number(Writer* w, long long n) {
  // Room for the longest 64-bit number, a sign and 19 digits, with its NUL.
  char text[24];
  const int k = snprintf(text, sizeof text, "%lld", n);
  put(w, text, static_cast<size_t>(k));
}

void put_uri(Writer* w, const char* s) {
  put(w, "\"", 1);
  for (const char* c = s; *c != '\0'; c++) {
    // Unsigned, so that a byte of 0x80 or more gives table indexes from 0 to 15 below: 0xe9
    // becomes %E9.
    const unsigned char u = static_cast<unsigned char>(*c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                       (u >= '0' && u <= '9') || strchr("-._~/", u) != nullptr;
    if (plain) {
      put(w, c, 1);
    } else {
      const char e[] = {'%', kUpperHex[u >> 4], kUpperHex[u & 0xf]};
      put(w, e, sizeof e);
    }
  }
  put(w, "\"", 1);
}
