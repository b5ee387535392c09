/*
 * Tests that malformed glob patterns fail to compile with the expected error kind and byte offset
 * under both option sets. They also check that escape handling differs between those sets. Error
 * text must report a one-based character column. GlobSet must match when any member matches and
 * report the index of the first member that fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glob/glob.h"
#include "glob/glob_set.h"

namespace {

struct ErrorCase {
  std::string pattern;
  glob::ErrorKind kind;
  size_t offset;
};

TEST(GlobErrors, EachMalformedPatternNamesItsFault) {
  using glob::ErrorKind;
  // Each offset is where the fault starts: the unclosed '[' (7 in "models/[a-"), the unclosed '{',
  // the stray '}', or the 33rd '{', which goes past 32 levels. "[]" and "[!]" stay unclosed
  // because a ']' right after the opening is a member, not the end.
  const std::vector<ErrorCase> cases = {
      {"models/[a-", ErrorKind::UnclosedCharacterClass, 7},
      {"[", ErrorKind::UnclosedCharacterClass, 0},
      {"[]", ErrorKind::UnclosedCharacterClass, 0},
      {"[!]", ErrorKind::UnclosedCharacterClass, 0},
      {"{a,[}", ErrorKind::UnclosedCharacterClass, 3},
      {"x[z-a]", ErrorKind::InvalidRange, 2},
      {"{a,b", ErrorKind::UnclosedAlternation, 0},
      {"a{b,{c}", ErrorKind::UnclosedAlternation, 1},
      {"a}", ErrorKind::UnmatchedCloseBrace, 1},
      {"{a}}", ErrorKind::UnmatchedCloseBrace, 3},
      {"{}", ErrorKind::EmptyAlternation, 0},
      {"a{,}", ErrorKind::EmptyAlternation, 1},
      {std::string(33, '{') + "a" + std::string(33, '}'), ErrorKind::NestingTooDeep, 32},
  };
  for (const glob::Options& options : {glob::kDefaultOptions, glob::kRepositoryPathOptions}) {
    for (const ErrorCase& c : cases) {
      auto compiled = glob::Glob::compile(c.pattern, options);
      ASSERT_FALSE(compiled.has_value()) << c.pattern;
      // The whole Error is compared, so pattern, kind and offset must all agree.
      EXPECT_EQ(compiled.error(), (glob::Error{c.pattern, c.kind, c.offset})) << c.pattern;
    }
  }
}

TEST(GlobErrors, EscapeRulesDependOnTheMode) {
  // In default mode a trailing backslash has nothing to escape and is reported at its own offset,
  // 1. In repository mode backslash is a plain character, so the same text compiles.
  auto dangling = glob::Glob::compile("a\\", glob::kDefaultOptions);
  ASSERT_FALSE(dangling.has_value());
  EXPECT_EQ(dangling.error().kind, glob::ErrorKind::DanglingEscape);
  EXPECT_EQ(dangling.error().offset, 1u);
  EXPECT_TRUE(glob::Glob::compile("a\\", glob::kRepositoryPathOptions).has_value());

  // Escaped, braces and brackets are plain characters; without escapes the same text opens
  // a group and a class that never close.
  EXPECT_TRUE(glob::Glob::compile("\\{\\[\\}", glob::kDefaultOptions).has_value());
  // Here the backslash is literal, so '[' opens a class that never closes.
  EXPECT_FALSE(glob::Glob::compile("\\[", glob::kRepositoryPathOptions).has_value());
}

TEST(GlobErrors, NestingUpToTheLimitCompiles) {
  // 32 levels is the deepest accepted; 33 fails in the first test.
  const std::string deepest = std::string(32, '{') + "a" + std::string(32, '}');
  auto compiled = glob::Glob::compile(deepest);
  ASSERT_TRUE(compiled.has_value());
  EXPECT_TRUE(compiled->is_match("a"));
}

TEST(GlobErrors, TextNamesPatternAndCharacterColumn) {
  // Columns count characters from one. The '[' at byte 7 is column 8; in "é}" the '}' at byte 2
  // follows a two-byte character, so it is column 2.
  EXPECT_EQ(glob::Glob::compile("models/[a-").error().text(),
            "invalid glob \"models/[a-\": unclosed character class at column 8");
  EXPECT_EQ(glob::Glob::compile("é}").error().text(),
            "invalid glob \"é}\": unmatched '}' at column 2");
  EXPECT_EQ(glob::Glob::compile("a{b").error().text(),
            "invalid glob \"a{b\": unclosed alternation at column 2");
}

TEST(GlobSet, MatchesWhenAnyMemberMatches) {
  const std::vector<std::string> patterns = {"models/*.sql", "**/seeds/*.csv"};
  auto set = glob::GlobSet::compile(patterns, glob::kRepositoryPathOptions);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->size(), 2u);
  EXPECT_TRUE(set->is_match("models/a.sql"));
  EXPECT_TRUE(set->is_match("x/seeds/b.csv"));
  // In repository mode '*' does not cross '/', so this path fails the first member and matches
  // neither. An empty GlobSet matches nothing.
  EXPECT_FALSE(set->is_match("models/x/a.sql"));
  EXPECT_FALSE(glob::GlobSet().is_match("anything"));
}

TEST(GlobSet, ReportsTheFirstMemberThatFails) {
  const std::vector<std::string> patterns = {"a", "[", "{"};
  auto set = glob::GlobSet::compile(patterns);
  ASSERT_FALSE(set.has_value());
  // Index 1 is reported even though the "{" after it is also malformed.
  EXPECT_EQ(set.error().index, 1u);
  EXPECT_EQ(set.error().error.pattern, "[");
  EXPECT_EQ(set.error().text(), "invalid glob \"[\": unclosed character class at column 1");
}

}  // namespace
