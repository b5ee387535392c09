// Arbitrary pattern bytes must compile or fail cleanly, and the two simulations (one word
// of state bits, and sets of program counters for long programs) must agree on every path.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glob/bit_matcher.h"
#include "glob/program.h"
#include "glob/syntax.h"

namespace {

std::string random_text(std::mt19937& random, std::string_view alphabet, int max_length) {
  std::uniform_int_distribution<int> length(0, max_length);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
  return text;
}

TEST(GlobRandomInput, EnginesAgreeOnArbitraryPatterns) {
  // Metacharacters are over-represented, and bytes of broken UTF-8 are in the mix.
  constexpr std::string_view kPatternBytes = "ab/*?*[]!^-{},{}\\*/a\xc3\xa9\xff";
  constexpr std::string_view kPathBytes = "ab/-,{}[]\\\xc3\xa9\xff";
  std::mt19937 random(7);
  int compiled = 0;
  for (int round = 0; round < 6000; ++round) {
    const std::string pattern = random_text(random, kPatternBytes, 14);
    for (const glob::Options& options : {glob::kDefaultOptions, glob::kRepositoryPathOptions}) {
      auto sequence = glob::syntax::parse(pattern, options);
      if (!sequence) {
        EXPECT_EQ(sequence.error().pattern, pattern);
        EXPECT_LE(sequence.error().offset, pattern.size());
        continue;
      }
      ++compiled;
      const glob::Program program(*sequence, options);
      const auto bits = glob::BitMatcher::build(program);
      ASSERT_TRUE(bits.has_value()) << pattern;
      for (int p = 0; p < 12; ++p) {
        const std::string path = random_text(random, kPathBytes, 10);
        ASSERT_EQ(program.matches(path), bits->matches(path, program))
            << "pattern " << pattern << " path " << path;
      }
    }
  }
  EXPECT_GT(compiled, 1000);  // the generator must reach the matchers, not only the errors
}

}  // namespace
