// Tests of the growing text.
#include "check/text.h"

#include <algorithm>
#include <string>

#include "gtest/gtest.h"

namespace {

// Texts that end at every size around the buffer's steps hold their bytes
// and the NUL behind them (the sanitizer build sees a NUL past the buffer).
TEST(Text, HoldsEveryLengthWithItsNul) {
  for (size_t total : {1, 255, 256, 257, 511, 512, 513, 1024}) {
    for (size_t piece : {size_t{1}, size_t{79}, total}) {
      Text t;
      std::string want;
      while (want.size() < total) {
        const size_t n = std::min(piece, total - want.size());
        const std::string part(n, static_cast<char>('a' + want.size() % 26));
        ASSERT_TRUE(append(&t, part.data(), part.size()));
        want += part;
      }
      ASSERT_EQ(std::string(t.data, t.len), want) << total << " " << piece;
      EXPECT_EQ(t.data[t.len], '\0') << total << " " << piece;
      EXPECT_GT(t.cap, t.len);
    }
  }
}

}  // namespace
