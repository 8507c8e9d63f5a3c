// The keyword scan: at each byte of the line, only the keywords whose first
// two bytes stand there are compared.
#include "translate/keywords.h"

namespace {

// The table and its enum agree: row i names Kw i, and no text is empty.
constexpr bool table_in_order() {
  for (int i = 0; i < kKeywordCount; i++) {
    if (static_cast<int>(kKeywords[i].kw) != i || kKeywords[i].len == 0)
      return false;
  }
  return static_cast<int>(Kw::none) == kKeywordCount;
}

static_assert(table_in_order(), "kKeywords must list every Kw, in order");
static_assert(kKeywordCount <= 64, "a KeywordSet holds 64 keywords at most");

// For each byte, the keywords that may begin with it as their first byte,
// and as their second byte; a keyword of one byte has any second byte.
struct ByteMasks {
  uint64_t first[256];
  uint64_t second[256];
  uint64_t one_byte;  // the keywords of a single byte
  constexpr ByteMasks() : first(), second(), one_byte() {
    for (int k = 0; k < kKeywordCount; k++) {
      const Keyword& kw = kKeywords[k];
      const uint64_t bit = uint64_t{1} << k;
      first[static_cast<unsigned char>(kw.text[0])] |= bit;
      if (kw.len == 1) {
        one_byte |= bit;
        for (uint64_t& m : second) m |= bit;
      } else {
        second[static_cast<unsigned char>(kw.text[1])] |= bit;
      }
    }
  }
};

constexpr ByteMasks kMasks;

// True when at holds the keyword, whose first two bytes are known to match;
// a loop the compiler inlines beats a call for texts this short.
inline bool same_tail(const char* at, const Keyword& kw) {
  for (size_t i = 2; i < kw.len; i++)
    if (at[i] != kw.text[i]) return false;
  return true;
}

}  // namespace

KeywordSet::KeywordSet(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++) {
    uint64_t m = kMasks.first[static_cast<unsigned char>(text[i])] & ~bits_;
    if (m == 0) continue;
    m &= i + 1 < n ? kMasks.second[static_cast<unsigned char>(text[i + 1])]
                   : kMasks.one_byte;
    for (; m != 0; m &= m - 1) {
      const int k = __builtin_ctzll(m);
      const Keyword& kw = kKeywords[k];
      if (kw.len <= n - i && same_tail(text + i, kw)) bits_ |= uint64_t{1} << k;
    }
  }
}
