/*
 * Checks the repository path helpers against tables of cases. It covers which strings count as
 * canonical relative POSIX paths, how validation names a rejected path, how compiled glob patterns
 * match paths, and how single patterns and pattern sets report an invalid pattern exactly as
 * written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy/paths/paths.h"

namespace {

// Per these cases a canonical path is relative, has no empty, "." or ".." segment, no backslash,
// no NUL byte and no leading drive letter such as "C:" or "c:x"; "a/..b/c." passes because "..b"
// and "c." are not exactly "." or "..", and "x/C:/y" and "1:x" pass because the drive check
// concerns only a leading letter.
TEST(RepositoryPaths, CanonicalPosixParts) {
  struct Case {
    std::string text;
    bool canonical;
  };
  // The NUL case is built with an explicit length of 3, since a plain literal would end at the
  // NUL.
  const std::vector<Case> cases = {
      {"models/a.sql", true},  {"a", true},         {"C/x.sql", true},   {"C", true},
      {"a/..b/c.", true},      {"x/C:/y", true},    {"", false},         {"/a", false},
      {"./a", false},          {"a/./b", false},    {"a/../b", false},   {"..", false},
      {"a//b", false},         {"a/", false},       {"a\\b", false},     {"C:/x", false},
      {"c:x", false},          {"C:", false},       {"1:x", true},       {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(policy::canonical_posix_parts(c.text), c.canonical) << c.text;
  }
}

TEST(RepositoryPaths, ValidateNamesTheRejectedPath) {
  EXPECT_TRUE(policy::validate_repository_path("models/a.sql").has_value());
  auto rejected = policy::validate_repository_path("a//b");
  ASSERT_FALSE(rejected.has_value());
  EXPECT_EQ(rejected.error().display(), "path must be repository-relative POSIX text: a//b");
}

// A pattern without a slash matches the last segments at any depth ("*.sql" on models/x/a.sql,
// "models" on x/y/models), while one with a slash is anchored at the root; "*" and "?" never cross
// a slash, "**" spans zero or more segments, and matching is case-sensitive.
TEST(PathPatterns, MatchRepositoryPaths) {
  struct Case {
    const char* pattern;
    const char* path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"*.sql", "a.sql", true},
      {"*.sql", "models/x/a.sql", true},
      {"models/*.sql", "models/a.sql", true},
      {"models/*.sql", "models/x/a.sql", false},
      {"models/**/*.sql", "models/a.sql", true},
      {"models/**/*.sql", "models/x/a.sql", true},
      {"**", "a", true},
      {"**", "models/x/a.sql", true},
      {"models", "models", true},
      {"models", "x/y/models", true},
      {"models", "models/a.sql", false},
      {"*.SQL", "a.sql", false},
      {"a?.sql", "ab.sql", true},
      {"a?.sql", "a/.sql", false},
      {"{staging,mart}/*.sql", "mart/a.sql", true},
      {"{staging,mart}/*.sql", "x/mart/a.sql", false},
  };
  for (const Case& c : cases) {
    auto compiled = policy::compile_pattern(c.pattern);
    ASSERT_TRUE(compiled.has_value()) << c.pattern;
    EXPECT_EQ(compiled->is_match(c.path), c.expected) << c.pattern << " on " << c.path;
  }
}

// The empty pattern and the path-shaped faults from canonical_posix_parts are rejected like glob
// syntax errors, each carrying the pattern text unchanged.
TEST(PathPatterns, InvalidPatternsAreNamedAsWritten) {
  const std::vector<std::string> invalid = {"models/[a-", "[a-", "{a,b", "a}", "",
                                            "/models/*.sql", "./a", "a//b", "C:/x", "a\\*"};
  for (const std::string& pattern : invalid) {
    auto compiled = policy::compile_pattern(pattern);
    ASSERT_FALSE(compiled.has_value()) << pattern;
    EXPECT_EQ(compiled.error(), policy::LifecycleError{policy::LifecycleError::InvalidPathPattern{pattern}});
  }
  EXPECT_EQ(policy::compile_pattern("[a-").error().display(),
            "invalid repository path pattern: [a-");
}

// "[x" is reported although "a//b" is also invalid, so compile_paths stops at the first bad
// pattern in list order; an empty set compiles and matches nothing.
TEST(PathPatterns, CompilePathsMatchesAnyAndReportsTheFirstBadPattern) {
  const std::vector<std::string> patterns = {"models/*.sql", "seeds.csv"};
  auto set = policy::compile_paths(patterns);
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(set->is_match("models/a.sql"));
  EXPECT_TRUE(set->is_match("data/seeds.csv"));
  EXPECT_FALSE(set->is_match("models/x/a.sql"));

  const std::vector<std::string> broken = {"*.sql", "[x", "a//b"};
  auto failed = policy::compile_paths(broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "invalid repository path pattern: [x");

  auto empty = policy::compile_paths({});
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->is_match("a"));
}

}  // namespace
