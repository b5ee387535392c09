#include "base/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace base {
namespace {

// Texts of every length around the 16-byte steps, each byte drawn from `bytes` ('a'
// three times in four), searched from every offset and past the end: `check(text, from)`.
template <class Check>
void for_every_text_and_offset(std::string_view bytes, unsigned seed, Check&& check) {
  std::mt19937 random(seed);
  for (size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, 'a');
      for (char& c : text) {
        if (random() % 4 == 0) c = bytes[random() % bytes.size()];
      }
      for (size_t from = 0; from <= length + 1; ++from) check(text, from);
    }
  }
}

TEST(FindDoubled, AgreesWithAPlainSearchEverywhere) {
  // Pairs, runs and lone bytes at every place.
  for_every_text_and_offset("_", 17, [](const std::string& text, size_t from) {
    ASSERT_EQ(find_doubled(text, from, '_'), std::string_view(text).find("__", from))
        << "text \"" << text << "\" from " << from;
  });
}

TEST(FindDoubled, FindsTheFirstPairOfARun) {
  EXPECT_EQ(find_doubled("a___b", 0, '_'), 1u);
  EXPECT_EQ(find_doubled("a___b", 2, '_'), 2u);
  EXPECT_EQ(find_doubled("a___b", 3, '_'), std::string_view::npos);
  EXPECT_EQ(find_doubled(std::string(40, 'x') + "__", 0, '_'), 40u);  // at the very end
  EXPECT_EQ(find_doubled("_x_x_x_x_x_x_x_x_x_x_x_x_x_x_x_x_x_x", 0, '_'), std::string_view::npos);
  // Bytes above 0x7f compare as themselves.
  EXPECT_EQ(find_doubled(std::string(20, 'a') + "\xff\xff", 0, '\xff'), 20u);
}

TEST(FindEither, AgreesWithAPlainSearchEverywhere) {
  for_every_text_and_offset("_\\\xff", 18, [](const std::string& text, size_t from) {
    const size_t expected = from > text.size() ? std::string_view::npos
                                               : std::string_view(text).find_first_of("_\\", from);
    ASSERT_EQ(find_either(text, from, '_', '\\'), expected)
        << "text \"" << text << "\" from " << from;
  });
  EXPECT_EQ(find_either(std::string(30, 'a') + "\xff", 0, 'b', '\xff'), 30u);
}

}  // namespace
}  // namespace base
