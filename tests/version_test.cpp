// The version: the project VERSION of CMakeLists.txt is its one source. The
// build forms the manual pages and vekcheck --version from it; the
// documents that a user reads as they are hold it in their text, and are
// held to it here.
#include <cstring>
#include <regex>
#include <string>

#include "gtest/gtest.h"
#include "tests/files.h"

namespace {

struct Place {
  const char* file;
  const char* before;  // the text that first stands just before the version
  const char* after;   // the text that stands just after it
};

const Place kPlaces[] = {
    {"VEK.TXT", "User guide, ", "\r\n"},
    {"CHANGELOG.md", "\n## ", " ("},
    {"packaging/changelog.Debian", "vek (", "-" VEK_DEBIAN_RELEASE ") "},
};

TEST(Version, StandsWhereEachDocumentNamesIt) {
  for (const Place& p : kPlaces) {
    const std::string text = source_file(p.file);
    size_t at = text.find(p.before);
    // The changes not yet released stand above the version's.
    if (text.compare(at + strlen(p.before), 11, "Unreleased\n") == 0)
      at = text.find(p.before, at + 1);
    ASSERT_NE(at, std::string::npos) << p.file;
    const std::string want = std::string(VEK_VERSION) + p.after;
    EXPECT_EQ(text.substr(at + strlen(p.before), want.size()), want)
        << p.file << " names another version";
  }
}

// Every version-shaped text (three numbers between points) of the documents
// that name the version in passing, as in a package's file name.
TEST(Version, IsTheOnlyVersionThatTheReadmeAndTheGuideName) {
  const std::regex run("[0-9][0-9.]*[0-9]"),
      version("[0-9]+[.][0-9]+[.][0-9]+");
  for (const char* file : {"README.md", "VEK.TXT"}) {
    const std::string text = source_file(file);
    for (std::sregex_iterator it(text.begin(), text.end(), run), end; it != end;
         ++it) {
      if (std::regex_match(it->str(), version)) {
        EXPECT_EQ(it->str(), VEK_VERSION)
            << file << " at byte " << it->position();
      }
    }
  }
}

}  // namespace
