// The JSON writer: strings escaped as JSON asks and every report byte
// shown, base64 and URIs.
#include "check/json.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/written.h"

namespace {

std::string json(const std::string& s) {
  return written_by([&](Writer* w) { put_json_string(w, s.data(), s.size()); });
}

TEST(Json, StringsAreEscapedAndStrayBytesShownInHex) {
  const struct {
    std::string in, out;
  } kCases[] = {
      {"", "\"\""},
      {"plain ~ text", "\"plain ~ text\""},
      {"\"q\" \\b", "\"\\\"q\\\" \\\\b\""},
      {std::string("\0\x01\t\r\n\x1f\x20\x7f", 8),
       "\"\\u0000\\u0001\\u0009\\u000d\\u000a\\u001f \x7f\""},
      // Well-formed sequences of two, three and four bytes pass as they are.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // The lowest and highest second byte of a pair.
      {"\xc2\x80 \xc2\xbf \xdf\xbf", "\"\xc2\x80 \xc2\xbf \xdf\xbf\""},
      {"\xed\x9f\xbf \xf4\x8f\xbf\xbf \xe0\xa0\x80 \xf0\x90\x80\x80",
       "\"\xed\x9f\xbf \xf4\x8f\xbf\xbf \xe0\xa0\x80 \xf0\x90\x80\x80\""},
      // A Latin-1 byte, a lone continuation, an overlong form, a surrogate,
      // a code point past U+10FFFF, a sequence cut short, 0xff.
      {"L\xe9!", "\"L\\\\xe9!\""},
      {"\x80", "\"\\\\x80\""},
      {"\xc0\xaf \xc1\xbf", "\"\\\\xc0\\\\xaf \\\\xc1\\\\xbf\""},
      {"\xe0\x9f\xbf", "\"\\\\xe0\\\\x9f\\\\xbf\""},
      {"\xed\xa0\x80", "\"\\\\xed\\\\xa0\\\\x80\""},
      {"\xf0\x8f\xbf\xbf", "\"\\\\xf0\\\\x8f\\\\xbf\\\\xbf\""},
      {"\xf4\x90\x80\x80", "\"\\\\xf4\\\\x90\\\\x80\\\\x80\""},
      {"\xf5\x80\x80\x80", "\"\\\\xf5\\\\x80\\\\x80\\\\x80\""},
      {"\xc2\x7f", "\"\\\\xc2\x7f\""},
      {"\xe2\x82", "\"\\\\xe2\\\\x82\""},
      {"\xe2\x82x", "\"\\\\xe2\\\\x82x\""},
      {"\xc3\xc3\xa9", "\"\\\\xc3\xc3\xa9\""},
      {"\xf0\x9f\x98", "\"\\\\xf0\\\\x9f\\\\x98\""},
      {"\xf0\x9f\x98x", "\"\\\\xf0\\\\x9f\\\\x98x\""},
      {"\xff", "\"\\\\xff\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(json(c.in), c.out) << c.in;
    EXPECT_EQ(is_utf8(c.in.data(), c.in.size()),
              c.out.find("\\\\x") == std::string::npos)
        << c.in;
  }
}

TEST(Json, Base64IsExactForEveryLength) {
  const struct {
    std::string in, out;
  } kCases[] = {{"", "\"\""},
                {"f", "\"Zg==\""},
                {"fo", "\"Zm8=\""},
                {"foo", "\"Zm9v\""},
                {"foob", "\"Zm9vYg==\""},
                {"fooba", "\"Zm9vYmE=\""},
                {"foobar", "\"Zm9vYmFy\""},
                {std::string("\xff\xfe\x00\x80?", 5), "\"//4AgD8=\""}};
  for (const auto& c : kCases)
    EXPECT_EQ(
        written_by([&](Writer* w) { put_base64(w, c.in.data(), c.in.size()); }),
        c.out)
        << c.in;
  // Only the n bytes given are read: those that follow change nothing.
  EXPECT_EQ(written_by([](Writer* w) { put_base64(w, "fo\xff", 2); }),
            "\"Zm8=\"");
  EXPECT_EQ(written_by([](Writer* w) { put_base64(w, "f\xff\xff", 1); }),
            "\"Zg==\"");
}

TEST(Json, UrisAndNumbers) {
  EXPECT_EQ(written_by([](Writer* w) { put_uri(w, "designs/a-b_c.~9Z.rpt"); }),
            "\"designs/a-b_c.~9Z.rpt\"");
  EXPECT_EQ(
      written_by([](Writer* w) { put_uri(w, "my design%#?\xe9\\:@.rpt"); }),
      "\"my%20design%25%23%3F%E9%5C%3A%40.rpt\"");
  EXPECT_EQ(written_by([](Writer* w) { put_uri(w, "`{|}"); }),
            "\"%60%7B%7C%7D\"");
  EXPECT_EQ(written_by([](Writer* w) {
              put_number(w, 0);
              put_number(w, -12);
              put_number(w, 9223372036854775807LL);
            }),
            "0-129223372036854775807");
  EXPECT_EQ(written_by([](Writer* w) { put_json_string(w, "a\"b"); }),
            "\"a\\\"b\"");
}

}  // namespace
