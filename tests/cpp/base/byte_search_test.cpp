#include "base/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace base {
namespace {

TEST(FindDoubled, AgreesWithAPlainSearchEverywhere) {
  // Texts of every length around the 16-byte steps, with pairs, runs and lone bytes at
  // every place, searched from every offset (and past the end).
  std::mt19937 random(17);
  for (size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, 'a');
      for (char& c : text) {
        if (random() % 3 == 0) c = '_';
      }
      for (size_t from = 0; from <= length + 1; ++from) {
        ASSERT_EQ(find_doubled(text, from, '_'), std::string_view(text).find("__", from))
            << "text \"" << text << "\" from " << from;
      }
    }
  }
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
  std::mt19937 random(18);
  for (size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, 'a');
      for (char& c : text) {
        const unsigned roll = random() % 12;
        if (roll == 0) c = '_';
        if (roll == 1) c = '\\';
        if (roll == 2) c = '\xff';
      }
      for (size_t from = 0; from <= length + 1; ++from) {
        const size_t expected =
            from > length ? std::string_view::npos : std::string_view(text).find_first_of("_\\", from);
        ASSERT_EQ(find_either(text, from, '_', '\\'), expected) << "text \"" << text << "\" from " << from;
      }
    }
  }
  EXPECT_EQ(find_either(std::string(30, 'a') + "\xff", 0, 'b', '\xff'), 30u);
}

}  // namespace
}  // namespace base
