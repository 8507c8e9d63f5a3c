// The user guide VEK.TXT: readable with "type VEK.TXT | more" at a DOS
// prompt, its list of texts held to the texts that vek looks for, its lists
// of kinds and of hand work held to vekcheck and to the manual pages.
#include <string.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/kinds.h"
#include "extract/extract.h"
#include "gtest/gtest.h"
#include "tests/files.h"
#include "tests/run.h"
#include "translate/keywords.h"

namespace {

std::string guide() { return source_file("VEK.TXT"); }

TEST(Guide, IsAsciiWithDosLineEndsAndAtMost79Columns) {
  const std::string text = guide();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  size_t line = 1, column = 0;
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      EXPECT_EQ(text[i + 1], '\n') << "a lone CR on line " << line;
      continue;
    }
    if (c == '\n') {
      EXPECT_EQ(i > 0 ? text[i - 1] : 0, '\r') << "a bare LF on line " << line;
      line++;
      column = 0;
      continue;
    }
    EXPECT_TRUE(c >= 0x20 && c < 0x7f)
        << "byte " << int(c) << " on line " << line;
    EXPECT_LE(++column, 79u) << "line " << line;
  }
}

// The texts between double quotes in the guide's section on names.
std::set<std::string> listed_texts() {
  const std::string text = guide();
  const size_t from =
      text.find("5. TEXTS THAT A SIGNAL NAME MUST NOT CONTAIN\r\n");
  const size_t to = text.find("6. THE COLUMN RULES\r\n");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  const std::string section = text.substr(from, to - from);
  // The list starts after the sentence that introduces it.
  size_t at = section.find("double quotes");
  std::set<std::string> texts;
  while ((at = section.find('"', at)) != std::string::npos) {
    size_t end = section.find('"', at + 1);
    if (end == std::string::npos) break;
    texts.insert(section.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return texts;
}

TEST(Guide, ListsExactlyTheTextsThatTheConversionLooksFor) {
  std::set<std::string> want = {kOptimizerMarker, kSimulationMarker, kRamText};
  for (const Keyword& k : kKeywords) want.insert(k.text);
  std::set<std::string> listed = listed_texts();
  EXPECT_EQ(listed, want);
}

// The kinds of finding that a document lists: in the guide, the words alone
// on a line of their own under section 8; in the manual page, the tags of
// its FINDINGS section.
std::vector<std::string> kinds_in_guide() {
  const std::string text = guide();
  const size_t from = text.find("8. VEKCHECK");
  std::vector<std::string> found;
  for (size_t at = text.find("\r\n  ", from); at != std::string::npos;
       at = text.find("\r\n  ", at + 2)) {
    const size_t end = text.find("\r\n", at + 2);
    const std::string line = text.substr(at + 4, end - at - 4);
    if (!line.empty() &&
        line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") ==
            std::string::npos)
      found.push_back(line);
  }
  return found;
}

std::vector<std::string> kinds_in_manual() {
  const std::string page = source_file("man/vekcheck.1");
  const size_t from = page.find(".SH FINDINGS");
  const size_t to = page.find("\n.SH ", from);
  std::vector<std::string> found;
  for (size_t at = page.find(".TP\n.B ", from); at < to;
       at = page.find(".TP\n.B ", at + 1)) {
    const size_t end = page.find('\n', at + 7);
    found.push_back(page.substr(at + 7, end - at - 7));
  }
  return found;
}

TEST(Guide, ListsEveryKindOfFindingWhereTheManualDoes) {
  const std::vector<std::string> want(std::begin(kinds::kAll),
                                      std::end(kinds::kAll));
  EXPECT_EQ(kinds_in_guide(), want);
  EXPECT_EQ(kinds_in_manual(), want);
}

// The manual page's entry of a kind under FINDINGS, as plain text: the
// font macros' words joined (the alternating ones without blanks), font
// escapes and \c dropped, blanks squeezed.
std::string manual_entry(const std::string& kind) {
  const std::string page = source_file("man/vekcheck.1");
  const size_t from = page.find(".TP\n.B " + kind + "\n");
  if (from == std::string::npos) return "";
  const size_t begin = page.find('\n', from + 4) + 1;
  const size_t end =
      std::min(page.find("\n.TP\n", begin), page.find("\n.PP\n", begin));
  std::string text;
  size_t at = begin;
  while (at < end) {
    size_t eol = page.find('\n', at);
    if (eol > end) eol = end;
    std::string line = page.substr(at, eol - at);
    at = eol + 1;
    std::smatch m;
    if (std::regex_match(line, m, std::regex("\\.(B|I|R) (.*)"))) {
      line = std::regex_replace(m[2].str(), std::regex("\""), "");
    } else if (std::regex_match(line, m, std::regex("\\.[BIR][BIR] (.*)"))) {
      line =
          std::regex_replace(m[1].str(), std::regex("\"([^\"]*)\"|\\s+"), "$1");
    }
    const bool join = line.size() >= 2 && line.substr(line.size() - 2) == "\\c";
    if (join) line.resize(line.size() - 2);
    text += line + (join ? "" : " ");
  }
  text = std::regex_replace(text, std::regex("\\\\f[BIR]|\\\\&"), "");
  text = std::regex_replace(text, std::regex("\\\\-"), "-");
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Guide, TheKindsSummariesAndAdviceAreTheManualsWords) {
  ASSERT_EQ(std::size(kinds::kTexts), std::size(kinds::kAll));
  for (size_t i = 0; i < std::size(kinds::kAll); i++) {
    const kinds::KindText& k = kinds::kTexts[i];
    EXPECT_STREQ(k.kind, kinds::kAll[i]);
    // Each is the manual's whole sentences: a blank or the end follows.
    const std::string entry = manual_entry(k.kind) + " ";
    const size_t n = strlen(k.summary);
    EXPECT_EQ(entry.substr(0, n + 1), k.summary + std::string(" ")) << k.kind;
    EXPECT_NE(entry.find(std::string(" ") + k.advice + " "), std::string::npos)
        << k.kind << ": " << entry;
  }
}

// The hand work that vek's rules cannot see and vekcheck reports, as the
// guide's section 4 and vek(1)'s CAVEATS give it: an example in parentheses,
// then vekcheck's words in double quotes. Blanks are collapsed, and the
// page's quotes and escapes made plain.
using HandWork = std::vector<std::pair<std::string, std::string>>;

HandWork hand_work(std::string text) {
  for (const char* quote : {"\\(lq", "\\(rq"}) {
    for (size_t at; (at = text.find(quote)) != std::string::npos;)
      text.replace(at, 4, "\"");
  }
  text = std::regex_replace(text, std::regex("[ \t\r\n]+"), " ");
  const std::regex item("\\(([^()]*)\\): \"([^\"]*)\"");
  HandWork found;
  for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end;
       ++it)
    found.emplace_back((*it)[1], (*it)[2]);
  return found;
}

std::string between(const std::string& text, const std::string& from,
                    const std::string& to) {
  const size_t a = text.find(from), b = text.find(to, a);
  EXPECT_NE(a, std::string::npos) << from;
  EXPECT_NE(b, std::string::npos) << to;
  return text.substr(a, b - a);
}

TEST(Guide, TellsTheHandWorkInVekchecksWordsAsTheManualPageDoes) {
  const HandWork guide_items = hand_work(between(
      guide(), "4. WHAT IS LEFT TO FINISH BY HAND", "5. TEXTS THAT A SIGNAL"));
  const HandWork page_items = hand_work(
      between(source_file("man/vek.1"), ".SH CAVEATS", ".SH EXAMPLES"));
  EXPECT_EQ(guide_items.size(), 3u);
  EXPECT_EQ(page_items, guide_items);

  // vekcheck says those words of the example's first line, read as the
  // ninth line of a report.
  for (const auto& [examples, words] : guide_items) {
    const std::string line = examples.substr(0, examples.find(", "));
    TempDir dir;
    write_file(dir.path("t.rpt"),
               "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nCHIP  t  iFX780\r\n" +
                   line + "\r\nSIMULATION\r\n");
    const RunResult r = run_vekcheck_in(dir.path(), {"t"});
    bool said = false;
    for (size_t at = r.out.find("t.rpt:9:"); at != std::string::npos;
         at = r.out.find("t.rpt:9:", at + 1))
      said |= r.out.substr(at, r.out.find('\n', at) - at).find(words) !=
              std::string::npos;
    EXPECT_TRUE(said) << line << ": vekcheck says\n" << r.out;
  }
}

}  // namespace
