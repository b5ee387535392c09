#include "rilo/rules/model/literal_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<uint8_t> by_find(std::string_view text, const std::vector<std::string_view>& literals) {
  std::vector<uint8_t> found;
  for (std::string_view literal : literals) found.push_back(text.find(literal) != text.npos);
  return found;
}

// Literals that are prefixes, suffixes and infixes of one another, overlapping matches,
// repeats, the empty literal and bytes above 0x7F; nine or more literals are found in
// one pass, fewer one by one, so each table runs both ways.
TEST(LiteralSearch, AgreesWithFindingEachLiteral) {
  const std::string text =
      "select 'he''s', 1200 from t where code = -15 and name = 'éa' -- ushers";
  const std::vector<std::string_view> literals = {
      "'he''s'", "he", "she", "hers", "ushers", "'", "1200", "200", "20", "-15", "15", "1500",
      "'éa'", "éa", "é", "", "'he''s'", "code = -15", "xyz", "s'", "where code", "where cod3"};
  for (size_t count = 1; count <= literals.size(); ++count) {
    const std::vector<std::string_view> some(literals.begin(), literals.begin() + count);
    EXPECT_EQ(rilo::occurring_literals(text, some), by_find(text, some)) << count;
  }
  EXPECT_EQ(rilo::occurring_literals("", literals), by_find("", literals));
  // Long literals are left to the automaton, however few.
  const std::string run(70, 'x');
  const std::string longer = run + "x";
  const std::string with_run = text + run;
  const std::vector<std::string_view> long_ones = {run, longer, "he"};
  EXPECT_EQ(rilo::occurring_literals(with_run, long_ones), (std::vector<uint8_t>{1, 0, 1}));
}

// Small alphabets make matches that end inside other matches, where an automaton's
// failure and output links go wrong first.
TEST(LiteralSearch, AgreesWithFindingEachLiteralOnRandomTexts) {
  std::mt19937 random(19);
  const std::string alphabet = "ab'";
  auto word = [&](size_t most) {
    std::string made(random() % (most + 1), ' ');
    for (char& c : made) c = alphabet[random() % alphabet.size()];
    return made;
  };
  for (int round = 0; round < 300; ++round) {
    const std::string text = word(40);
    std::vector<std::string> owned(1 + random() % 30);
    for (std::string& literal : owned) literal = word(6);
    const std::vector<std::string_view> literals(owned.begin(), owned.end());
    ASSERT_EQ(rilo::occurring_literals(text, literals), by_find(text, literals))
        << "text " << text << ", round " << round;
  }
}

}  // namespace
