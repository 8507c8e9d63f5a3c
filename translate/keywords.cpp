// The keyword scan: for each byte of the line, only the keywords that begin
// with that byte are compared.
#include "translate/keywords.h"

namespace {

// Room in each list of keywords that share a first byte, the end mark
// included; ten keywords begin with ".".
constexpr int kListRoom = 16;

// The table and its enum agree: row i names Kw i, and no text is empty.
constexpr bool table_in_order() {
  for (int i = 0; i < kKeywordCount; i++) {
    if (static_cast<int>(kKeywords[i].kw) != i || kKeywords[i].len == 0)
      return false;
  }
  return static_cast<int>(Kw::colon) == kKeywordCount - 1;
}

constexpr int most_with_one_first_byte() {
  int most = 0;
  for (int i = 0; i < kKeywordCount; i++) {
    int n = 0;
    for (int j = 0; j < kKeywordCount; j++)
      n += kKeywords[j].text[0] == kKeywords[i].text[0];
    if (n > most) most = n;
  }
  return most;
}

static_assert(table_in_order(), "kKeywords must list every Kw, in order");
static_assert(kKeywordCount <= 64, "a KeywordSet holds 64 keywords at most");
static_assert(most_with_one_first_byte() < kListRoom,
              "too many keywords share a first byte");

// For each byte, the keywords that begin with it, in a list ended by -1.
struct ByFirstByte {
  signed char kw[256][kListRoom];
  constexpr ByFirstByte() : kw() {
    for (auto& list : kw)
      for (signed char& k : list) k = -1;
    for (int k = 0; k < kKeywordCount; k++) {
      signed char* list = kw[static_cast<unsigned char>(kKeywords[k].text[0])];
      while (*list != -1) list++;
      *list = static_cast<signed char>(k);
    }
  }
};

constexpr ByFirstByte kByFirstByte;

// True when at holds the keyword, whose first byte is known to match; a
// loop the compiler inlines beats a call for texts this short.
inline bool same_tail(const char* at, const Keyword& kw) {
  for (size_t i = 1; i < kw.len; i++)
    if (at[i] != kw.text[i]) return false;
  return true;
}

}  // namespace

KeywordSet::KeywordSet(const char* text, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const signed char* k = kByFirstByte.kw[static_cast<unsigned char>(text[i])];
    for (; *k != -1; k++) {
      const Keyword& kw = kKeywords[*k];
      if (kw.len <= n - i && same_tail(text + i, kw))
        bits_ |= uint64_t{1} << *k;
    }
  }
}
