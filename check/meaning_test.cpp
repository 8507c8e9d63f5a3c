#include "check/meaning.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/alloc_count.h"

namespace {

// The line as meant, with "-" in front when its statement is dropped.
std::string meant(const std::string& line) {
  // The chip line is built from this name and not from the line read, so "chip x ifx780" also
  // gives COUNT4.
  const ChipLine chip("count4");
  const Meaning m = read_meaning(line.data(), line.size());
  Text out;
  // The mark added below tells a dropped statement from a declaration with nothing left: "OPTIONS:
  // TURBO = ON" gives "-", while "PIN 3 REG" gives an empty text.
  EXPECT_TRUE(meant_line(line.data(), line.size(), m, chip, &out));
  return (m.dropped || m.statement == Statement::option ? "-" : "") +
         std::string(out.data, out.len);
}

// Each statement of the reading, its words in any case of letters.
TEST(Meaning, EachStatementAsMeant) {
  const struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"OPTIONS: TURBO = ON", "-"},
      {"options turbo", "-"},
      {"  TURBO = ON ; fast", "-; fast"},
      {"Security = off", "-"},
      {"TURBO_EN = A * B", "TURBO_EN = A * B"},
      {"CHIP  count4  iFX780", "CHIP COUNT4 GENERIC"},
      {"chip x ifx780", "CHIP COUNT4 GENERIC"},
      {"CHIP count4 GAL22", "CHIP count4 GAL22"},  // no word holds FX
      {"CHIP count4 ifx", "CHIP COUNT4 GENERIC"},
      {"CHIP count4 F X", "CHIP count4 F X"},
      {"CHIP count4 ; iFX780", "CHIP count4 ; iFX780"},
      {"CHIP count4 iFX780 ; the counter", "CHIP COUNT4 GENERIC ; the counter"},
      {"PIN  14          Q0 REGISTERED", "Q0"},
      {"pin 14 q0 registered", "q0"},
      {"PIN 4-7          A[3:0]", "A[3:0]"},
      {"PIN 4- Q", "4- Q"},  // a second word that is no number is kept
      {"PIN -7 Q", "-7 Q"},
      {"PIN 4-7-9 Q", "4-7-9 Q"},
      {"PIN 1a-2 Q", "1a-2 Q"},
      {"PIN 1-2b Q", "1-2b Q"},
      {"PIN 10 GND", "GND"},
      {"PIN\t20\t\tVCC", "VCC"},
      {"NODE 25 SPIN_ST REGISTERED ; state", "SPIN_ST ; state"},
      {"PIN 3 REG", ""},
      {"PIN 3 A B LATCHED", "A B"},
      {"PIN 3 LATCHED X", "LATCHED X"},  // the type is the last word only
      {"PIN", ""},
      {"Q0.D = !Q0 * EN", "Q0 = !Q0 * EN"},
      {"q0.d = !q0 * en ; next", "q0 = !q0 * en ; next"},
      {"Q0.D := A", "Q0 = A"},
      {"RDY.ACLK = CLK", "RDY.CLKF = CLK"},
      {"T0.T := Q0 * Q1", "T0.T = Q0 * Q1"},
      {"T0.t:=Q0", "T0.t = Q0"},
      {"T0.T:=; no right-hand side", "T0.T = ; no right-hand side"},
      {"T0.T = Q0", "T0.T = Q0"},
      {"Q0.RSTF = GND", "-"},
      {"Q0.SETF = gnd", "-"},
      {"Q0.TRST = VCC", "-"},
      {"Q0.TRST = GND ; off", "-; off"},
      {"Q0.RSTF = VCC", "Q0.RSTF = VCC"},
      {"Q0.SETF = VCC", "Q0.SETF = VCC"},
      {"Q0.J = GND", "Q0.J = GND"},
      {"Q0.D = VCC", "Q0 = VCC"},
      {"Y = GND", "Y = GND"},
      {"STATE1.RSTF = RESET ; was GND", "STATE1.RSTF = RESET ; was GND"},
      {"Q0.RSTF = GND * A", "Q0.RSTF = GND * A"},
      {"CNT0.J=STATE1", "CNT0.J=STATE1"},
      {"Y = A.D", "Y = A.D"},
      {"A.B.D = X", "A.B.D = X"},  // two suffixes: no equation
      {"TITLE    TURBO fan controller", "TITLE    TURBO fan controller"},
      {"; TURBO mode select", "; TURBO mode select"},
      {"     + Q0 * !EN", "     + Q0 * !EN"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(meant(c.line), c.want) << c.line;
}

// Without memory for the line as meant, meant_line fails rather than hand
// on a part of it: at its first byte, and at the space before a comment.
TEST(Meaning, FailsWhenMemoryRunsOut) {
#if !VEK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "the sanitizers own malloc";
#else
  const ChipLine chip("count4");
  // The words kept fill the text's first 256 bytes but for its NUL, so that
  // the space after them needs more.
  const std::string wide = "PIN 14           " + std::string(255, 'Q') + " ;c";
  const struct {
    std::string line;
    long granted;
  } cases[] = {{"TITLE x", 0}, {"", 0}, {wide, 1}};
  for (const auto& c : cases) {
    const Meaning m = read_meaning(c.line.data(), c.line.size());
    Text out;
    fail_one_allocation(c.granted);
    const bool ok = meant_line(c.line.data(), c.line.size(), m, chip, &out);
    allow_allocations();
    EXPECT_FALSE(ok) << c.line;
  }
#endif
}

TEST(Meaning, PartsOfDeclarationsAndEquations) {
  const std::string decl = "PIN  18          RDY LATCHED  ; out";
  Meaning m = read_meaning(decl.data(), decl.size());
  EXPECT_EQ(m.statement, Statement::declaration);
  EXPECT_EQ(m.keyword, Kw::pin);
  // Stops the test on failure, since type and type_word hold a reading only when has_type is set.
  ASSERT_TRUE(m.has_type);
  EXPECT_EQ(m.type, Kw::latched);
  EXPECT_EQ(m.type_word.at, 21u);
  EXPECT_EQ(m.kept.at, 17u);
  // The kept part ends before the blank at 20, because blanks in front of a dropped type word are
  // trimmed too.
  EXPECT_EQ(m.kept.len, 3u);
  EXPECT_EQ(m.comment, 30u);

  const std::string eq = "  CNT0.j := A";
  m = read_meaning(eq.data(), eq.size());
  EXPECT_EQ(m.statement, Statement::equation);
  EXPECT_EQ(m.suffix_kind, Suffix::j);
  EXPECT_EQ(m.signal.at, 2u);
  EXPECT_EQ(m.suffix.at, 7u);
  // The flag is set for every suffix, though only .T needs it to choose a rewrite.
  EXPECT_TRUE(m.colon_equals);
  EXPECT_EQ(m.right.at, 12u);
}

// The suffixes that the meaning reads are the rules' own: each text of a
// rule that names a suffix is read as one, and each suffix is a rule's
// text.
TEST(Meaning, SuffixesAreTheRulesTexts) {
  bool tested[kKeywordCount] = {};
  for (const Rule& r : kRules) {
    for (int i = 0; i < text_count(r); i++) {
      const SuffixName name = suffix_name(r.texts[i]);
      if (name.len == 0) continue;
      tested[static_cast<int>(r.texts[i])] = true;
      const std::string line =
          "Q0." + std::string(name.text, name.len) + " = A";
      const Meaning m = read_meaning(line.data(), line.size());
      EXPECT_EQ(suffix_text(m.suffix_kind), r.texts[i]) << line;
    }
  }
  for (int s = static_cast<int>(Suffix::d); s < static_cast<int>(Suffix::other);
       s++) {
    const Kw text = suffix_text(static_cast<Suffix>(s));
    ASSERT_NE(text, Kw::none) << s;
    EXPECT_TRUE(tested[static_cast<int>(text)]) << keyword(text).text;
  }
}

TEST(Meaning, EndOfTheDesignSection) {
  // SIMULATION must be the whole first word, in any case of letters; the banner is matched byte
  // for byte from where the first word starts, so leading blanks are allowed but small letters are
  // not.
  const struct {
    const char* line;
    bool ends;
  } cases[] = {
      {"SIMULATION", true},
      {"  simulation vectors", true},
      {"INTEL Logic Optimizing Compiler 2.1", true},
      {"  INTEL Logic Optimizing", true},
      {"; SIMULATION vectors are in sim.scl", false},
      {"; fits the INTEL Logic Optimizing Compiler 2.1", false},
      {"SIMULATION_ON = 1", false},
      {"intel logic optimizing", false},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    EXPECT_EQ(read_meaning(line.data(), line.size()).ends_section, c.ends)
        << c.line;
  }
}

TEST(Tokens, BlanksAndSpacingDoNotCountTokensDo) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Q0    = A", "Q0 = A", true},
      {"\tQ0=A ", "Q0 = A", true},
      {"Q0.CLKF = C", "Q0 . CLKF = C", true},
      {"T := A", "T : = A", false},  // ':=' is one token
      {"T := A", "T = A", false},
      {"AB", "A B", false},
      {"Q0", "Q0 R", false},
      {"", "   ", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_tokens(c.a, strlen(c.a), c.b, strlen(c.b)), c.same)
        << "'" << c.a << "' / '" << c.b << "'";
  // The explicit length keeps the bytes after the NUL, which a plain C string would lose.
  const std::string nul("A\0B", 3);
  EXPECT_TRUE(same_tokens(nul.data(), nul.size(), "A B", 3));
  EXPECT_FALSE(has_tokens(" \t", 2));
  EXPECT_TRUE(has_tokens(" ;", 2));
}

}  // namespace
