// The texts that the translation rules look for, and one scan of a line
// that finds them all.
//
// Every rule is a substring test for one or two of these texts. Scanning a
// line once for all of them gives the same answers as a substring test for
// each, at a fraction of the cost; the rules then only ask which were found.
#ifndef VEK_TRANSLATE_KEYWORDS_H_
#define VEK_TRANSLATE_KEYWORDS_H_

#include <stddef.h>
#include <stdint.h>

// One name for each text, in the order of kKeywords, and none, which names
// no text (a rule that tests fewer than two texts holds it).
enum class Kw : uint8_t {
  options,
  turbo,
  security,
  chip,
  fx,
  pin,
  node,
  registered,
  combinatorial,
  delayclk,
  cmbfbk,
  regfbk,
  reg,
  comb,
  pinfbk,
  latched,
  vcc,
  gnd,
  dot_rstf,
  dot_setf,
  dot_trst,
  dot_r_space,
  dot_s_space,
  dot_j_space,
  dot_k_space,
  dot_d,
  dot_aclk,
  dot_t,
  colon,
  none,
};

// A text that a rule looks for, with its length.
struct Keyword {
  template <size_t N>
  constexpr Keyword(Kw k, const char (&s)[N]) : kw(k), text(s), len(N - 1) {}
  Kw kw;
  const char* text;
  size_t len;
};

// Every text, tried exactly as written (capitals and small letters differ).
// clang-format off
constexpr Keyword kKeywords[] = {
    {Kw::options, "OPTIONS"},         {Kw::turbo, "TURBO"},
    {Kw::security, "SECURITY"},       {Kw::chip, "CHIP"},
    {Kw::fx, "FX"},                   {Kw::pin, "PIN"},
    {Kw::node, "NODE"},               {Kw::registered, "REGISTERED"},
    {Kw::combinatorial, "COMBINATORIAL"},
    {Kw::delayclk, "DELAYCLK"},       {Kw::cmbfbk, "CMBFBK"},
    {Kw::regfbk, "REGFBK"},           {Kw::reg, "REG"},
    {Kw::comb, "COMB"},               {Kw::pinfbk, "PINFBK"},
    {Kw::latched, "LATCHED"},         {Kw::vcc, "VCC"},
    {Kw::gnd, "GND"},                 {Kw::dot_rstf, ".RSTF"},
    {Kw::dot_setf, ".SETF"},          {Kw::dot_trst, ".TRST"},
    {Kw::dot_r_space, ".R "},         {Kw::dot_s_space, ".S "},
    {Kw::dot_j_space, ".J "},         {Kw::dot_k_space, ".K "},
    {Kw::dot_d, ".D"},                {Kw::dot_aclk, ".ACLK"},
    {Kw::dot_t, ".T"},                {Kw::colon, ":"},
};
// clang-format on

constexpr int kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

// The bit of a keyword in a KeywordSet mask; Kw::none has none.
constexpr uint64_t bit_of(Kw k) {
  return k == Kw::none ? 0 : uint64_t{1} << static_cast<int>(k);
}

// The text of a keyword other than Kw::none.
constexpr const Keyword& keyword(Kw k) {
  return kKeywords[static_cast<int>(k)];
}

// The keywords that occur in a text.
class KeywordSet {
 public:
  KeywordSet() = default;

  // Scans the n bytes of text once for every keyword.
  KeywordSet(const char* text, size_t n);

  // True when every keyword of mask was found.
  bool has_all(uint64_t mask) const { return (bits_ & mask) == mask; }

  // True when any keyword of mask was found.
  bool has_any(uint64_t mask) const { return (bits_ & mask) != 0; }

  // The keywords found, one bit_of() each.
  uint64_t bits() const { return bits_; }

 private:
  uint64_t bits_ = 0;
};

#endif  // VEK_TRANSLATE_KEYWORDS_H_
