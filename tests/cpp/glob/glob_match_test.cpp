/*
 * Table-driven tests of Glob::is_match: each case compiles a pattern, which must succeed, and
 * checks whether one path matches. Shared syntax runs under both option sets: classes,
 * alternations, globstars and multi-byte characters. Separate tables cover where default and
 * repository modes differ on '/' and backslash. One table covers invalid UTF-8 bytes, and the last
 * runs long paths against heavily ambiguous patterns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glob/glob.h"

namespace {

struct MatchCase {
  const char* pattern;
  std::string path;
  bool expected;
};

// An ASSERT failure returns from this helper at the first pattern that does not compile, printing
// its error text. Match results use EXPECT, so every mismatch is reported.
void expect_cases(const std::vector<MatchCase>& cases, const glob::Options& options) {
  for (const MatchCase& c : cases) {
    auto compiled = glob::Glob::compile(c.pattern, options);
    ASSERT_TRUE(compiled.has_value()) << c.pattern << ": " << compiled.error().text();
    EXPECT_EQ(compiled->is_match(c.path), c.expected)
        << "pattern " << c.pattern << " path " << c.path;
  }
}

TEST(GlobMatch, SyntaxSharedByBothModes) {
  const std::vector<MatchCase> cases = {
      {"models/a.sql", "models/a.sql", true},
      {"models/a.sql", "models/a.sq", false},
      {"models/a.sql", "xmodels/a.sql", false},
      {"*.SQL", "a.sql", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"?", "é", true},
      {"??", "é", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "ax", false},
      {"[^a]", "b", true},
      {"[^a]", "a", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[à-ÿ]", "é", true},
      {"[à-ÿ]", "e", false},
      {"{a,b}.sql", "b.sql", true},
      {"{a,b}.sql", "c.sql", false},
      {"{a,b}.sql", ".sql", false},
      {"{a,}x", "ax", true},
      {"{a,}x", "x", false},
      {"{a,b{c,d}}e", "bde", true},
      {"{a,b{c,d}}e", "ae", true},
      {"{a,b{c,d}}e", "be", false},
      {"{a/b,c}", "a/b", true},
      {"x,y", "x,y", true},
      {"**", "", true},
      {"**", "a/b/c.sql", true},
      {"**/x", "x", true},
      {"**/x", "a/b/x", true},
      {"**/x", "ax", false},
      {"a/**", "a/b/c", true},
      {"a/**", "a", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"**/**/x", "x", true},
      {"a/**/**", "a/b/c", true},
      {"{**/a,b}", "x/y/a", true},
      {"{**/a,b}", "a", true},
      {"{**/a,b}", "b", true},
      {"x/{**,y}", "x/p/q", true},
      {"*a*a*", "aa", true},
      {"*a*a*", "a", false},
  };
  // Every case in the table must hold under both option sets.
  expect_cases(cases, glob::kDefaultOptions);
  expect_cases(cases, glob::kRepositoryPathOptions);
}

TEST(GlobMatch, DefaultModeCrossesSeparatorsAndEscapes) {
  // In default mode '*', '?' and negated classes match '/', and backslash escapes the next
  // character, inside classes too. The class [a\-z] holds 'a', '-' and 'z' rather than a range, so
  // "b" fails.
  expect_cases(
      {
          {"models/*.sql", "models/x/a.sql", true},
          {"*", "a/b", true},
          {"a?c", "a/c", true},
          {"a**b", "a/x/b", true},
          {"[!a]", "/", true},
          {"\\*", "*", true},
          {"\\*", "a", false},
          {"\\{a,b\\}", "{a,b}", true},
          {"{a\\,b,c}", "a,b", true},
          {"[\\]]", "]", true},
          {"[a\\-z]", "-", true},
          {"[a\\-z]", "b", false},
          {"a\\\\b", "a\\b", true},
      },
      glob::kDefaultOptions);
}

TEST(GlobMatch, RepositoryModeKeepsSeparatorsLiteral) {
  // In repository mode '*' and '?' stop at '/', and classes never match it. '**' spans parts only
  // as a whole part; elsewhere it acts like '*', so "a**b" matches "axyb" but not "a/x/b".
  // Backslash is an ordinary character.
  expect_cases(
      {
          {"*.sql", "a.sql", true},
          {"*.sql", "models/a.sql", false},
          {"**/*.sql", "models/x/a.sql", true},
          {"**/*.sql", "a.sql", true},
          {"models/*.sql", "models/a.sql", true},
          {"models/*.sql", "models/x/a.sql", false},
          {"models/**/*.sql", "models/a.sql", true},
          {"models/**/*.sql", "models/x/a.sql", true},
          {"**/models", "models", true},
          {"**/models", "a/models", true},
          {"**/models", "models/a.sql", false},
          {"a?c", "a/c", false},
          {"a**b", "a/x/b", false},
          {"a**b", "axyb", true},
          {"***", "a/b", false},
          {"x/{**,y}z", "x/abz", true},
          {"x/{**,y}z", "x/a/bz", false},
          {"[!a]", "/", false},
          {"[/]", "/", false},
          {"a\\b", "a\\b", true},
          {"a\\b", "ab", false},
          {"\\", "\\", true},
      },
      glob::kRepositoryPathOptions);
}

TEST(GlobMatch, InvalidUtf8BytesAreSingleCharacters) {
  expect_cases(
      {
          {"?", "\xff", true},
          {"?", "\xc3", true},
          {"??", "\xc3\xa9", false},
          {"?", "\xed\xa0\x80", false},  // an encoded surrogate is three invalid bytes
          {"???", "\xed\xa0\x80", true},
          {"a\xff*", "a\xff/b", true},
          {"[\xfe-\xff]", "\xff", true},
      },
      glob::kDefaultOptions);
}

// Patterns that drive a backtracking matcher into exponential time. The automaton answers
// them in time proportional to path length times pattern size.
TEST(GlobMatch, AdversarialPatternsStayPolynomial) {
  // 20000 'a's with no 'b' gives nine stars an enormous number of ways to split the path before
  // the match fails.
  const std::string many_a(20000, 'a');
  struct Case {
    std::string pattern;
    std::string path;
    bool expected;
  };
  std::string alternations;
  // Each {a,a*} can take one 'a' or a run, so 24 copies give a choice per copy. Without a trailing
  // "b", the last a* absorbs the rest and the match succeeds.
  for (int i = 0; i < 24; ++i) alternations += "{a,a*}";
  std::string globstars;
  for (int i = 0; i < 16; ++i) globstars += "**/a*/";
  const std::vector<Case> cases = {
      {"*a*a*a*a*a*a*a*a*a*b", many_a, false},
      {"*a*a*a*a*a*a*a*a*a*b", many_a + "b", true},
      {alternations + "b", many_a, false},
      {alternations, many_a, true},
      {globstars + "c", std::string(4000, 'a') + "/", false},
  };
  for (const glob::Options& options : {glob::kDefaultOptions, glob::kRepositoryPathOptions}) {
    for (const Case& c : cases) {
      auto compiled = glob::Glob::compile(c.pattern, options);
      ASSERT_TRUE(compiled.has_value());
      EXPECT_EQ(compiled->is_match(c.path), c.expected) << c.pattern;
    }
  }
}

}  // namespace
