/*
 * Tests how a threshold value is resolved. find_threshold maps a configuration name to a
 * Threshold, configured_threshold returns the value set in RiloConfig::thresholds or the default,
 * and model_threshold applies the path-matched overrides that resolve_threshold_overrides compiles
 * from RiloConfig::threshold_overrides. Each test builds a RiloConfig in memory, so no file is
 * read, and the lookup helper compiles the overrides again before every query.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "glob/glob.h"
#include "rilo/config/thresholds.h"

namespace {

using rilo::Threshold;

// Every name in the table must resolve, give its listed default, and also honour an explicit
// setting.
TEST(Thresholds, NamesAndDefaults) {
  struct Case {
    std::string_view name;
    uint32_t default_value;
  };
  const Case cases[] = {
      {"max_subdomain_depth", 1},          {"min_shared_owner_prefix_directories", 2},
      {"max_role_container_depth", 1},     {"min_shared_container_prefix_files", 2},
      {"max_macro_container_files", 10},   {"max_enum_container_files", 10},
      {"max_constant_container_files", 10}, {"min_custom_rule_test_cases", 1},
      {"min_audits_per_model", 1},         {"min_tests_per_model", 1},
  };
  const rilo::RiloConfig defaults;
  for (const Case& c : cases) {
    const auto threshold = rilo::find_threshold(c.name);
    ASSERT_TRUE(threshold) << c.name;
    EXPECT_EQ(rilo::configured_threshold(defaults, *threshold), c.default_value) << c.name;
    rilo::RiloConfig configured;
    // Setting 0 and reading back 0 shows that a configured zero is stored and used, not mistaken
    // for an absent value that falls back to the default.
    configured.thresholds[std::string(c.name)] = 0;
    EXPECT_EQ(rilo::configured_threshold(configured, *threshold), 0u) << c.name;
  }
  // A name that is not in the table, even one that looks plausible, resolves to nothing.
  EXPECT_FALSE(rilo::find_threshold("max_depth"));
}

rilo::ThresholdOverride entry(std::vector<std::string> paths,
                              std::map<std::string, uint32_t> thresholds) {
  // The reason is fixed because these tests look only at paths and values.
  return {std::move(paths), std::move(thresholds), "reason"};
}

// Compiles the overrides and then asks for the value that applies to one path; a compile error
// fails the calling test.
uint32_t lookup(const rilo::RiloConfig& config, Threshold threshold, std::string_view path) {
  auto overrides = rilo::resolve_threshold_overrides(config);
  EXPECT_TRUE(overrides) << overrides.error();
  return rilo::model_threshold(config, *overrides, threshold, path);
}

TEST(Thresholds, OverridesReplaceTheValueForMatchingModels) {
  rilo::RiloConfig config;
  config.thresholds["min_tests_per_model"] = 2;
  config.threshold_overrides = {entry({"models/staging/**"}, {{"min_tests_per_model", 0}})};
  EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, "models/staging/a/b.sql"), 0u);
  EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, "models/mart/b.sql"), 2u);
  // The override does not name audits.
  EXPECT_EQ(lookup(config, Threshold::MinAuditsPerModel, "models/staging/b.sql"), 1u);
}

TEST(Thresholds, TheLastMatchingOverrideThatNamesTheThresholdWins) {
  rilo::RiloConfig config;
  config.threshold_overrides = {
      entry({"models/**"}, {{"min_tests_per_model", 3}}),
      entry({"other/**", "models/*.sql"}, {{"min_tests_per_model", 5}}),
      entry({"models/**"}, {{"min_audits_per_model", 7}}),
      entry({"elsewhere/**"}, {{"min_tests_per_model", 9}}),
  };
  EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, "models/x/a.sql"), 5u);
  EXPECT_EQ(lookup(config, Threshold::MinAuditsPerModel, "models/x/a.sql"), 7u);
  EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, "models/x/a.py"), 3u);
  EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, "seeds/a.sql"), 1u);
}

TEST(Thresholds, OverridePathsUseTheDefaultGlobMode) {
  struct Case {
    std::string_view glob;
    std::string_view path;
    bool matches;
  };
  const Case cases[] = {
      {"models/*.sql", "models/x/a.sql", true},  // `*` crosses `/`
      {"models/?/a.sql", "models/x/a.sql", true},
      {"models/a?sql", "models/a/sql", true},
      {"models/\\*.sql", "models/*.sql", true},  // `\` escapes
      {"models/\\*.sql", "models/a.sql", false},
      {"*.sql", "models/a.SQL", false},
      {"models", "x/models", false},  // used as written: whole path, no prefix added
      {"models/{a,b}.sql", "models/b.sql", true},
  };
  for (const Case& c : cases) {
    rilo::RiloConfig config;
    config.threshold_overrides = {entry({std::string(c.glob)}, {{"min_tests_per_model", 0}})};
    // A glob that does not match leaves the default of 1, so 0 against 1 shows whether the glob
    // matched.
    EXPECT_EQ(lookup(config, Threshold::MinTestsPerModel, c.path), c.matches ? 0u : 1u)
        << c.glob << " " << c.path;
  }
}

// The second entry holds a valid glob, then "models/[", then "c/{". The reported error is the glob
// compiler's own text for "models/[", so compiling stops at the first bad path in entry and list
// order.
TEST(Thresholds, AnInvalidGlobIsTheCompilerError) {
  rilo::RiloConfig config;
  config.threshold_overrides = {entry({"a/**"}, {{"min_tests_per_model", 0}}),
                                entry({"b", "models/[", "c/{"}, {{"min_tests_per_model", 0}})};
  auto overrides = rilo::resolve_threshold_overrides(config);
  ASSERT_FALSE(overrides);
  EXPECT_EQ(overrides.error(), glob::Glob::compile("models/[").error().text());
}

}  // namespace
