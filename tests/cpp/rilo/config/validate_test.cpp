/*
 * Tests rilo::validate on configs that are given as JSON, read through read_config and reduced to
 * "ok" or the first error text. Many cases put two faults in one config, so the expected text
 * fixes the order of checks. Layout levels come first, then domain roots, the pipeline directory,
 * thresholds, threshold overrides, selectors, rule option codes, rule exceptions, rule ignores and
 * select_star_allow entries. Within one list, entries are checked in their order, and names read
 * from JSON objects are checked in sorted order, not as written.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "glob/glob.h"
#include "json/fields.h"
#include "rilo/config/config_json.h"
#include "rilo/config/validate.h"

namespace {

// The validation result of a config given as JSON: "ok" or the error text.
std::string validate_json(std::string_view text) {
  auto config = json::read_document(text, [](json::Reader& r) { return rilo::read_config(r); });
  // The "unreadable: " prefix keeps a read failure apart from every validation result.
  if (!config) return "unreadable: " + config.error().text();
  auto result = rilo::validate(*config);
  return result ? "ok" : result.error();
}

struct Case {
  std::string config;
  std::string expected;
};

void expect_validation(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(validate_json(c.config), c.expected) << c.config;
}

// The list is inserted as raw JSON, so callers pass JSON array text.
std::string levels(std::string_view list) {
  return R"({"layout":{"levels":)" + std::string(list) + "}}";
}

TEST(Validate, DefaultConfigPasses) { EXPECT_EQ(validate_json("{}"), "ok"); }

TEST(Validate, LevelsAreNormalizedRelativePaths) {
  const std::string bad = "rilo.layout.levels entries must be normalized project-relative paths";
  // These entries are rejected for a leading "./", a trailing or doubled "/", an absolute path or
  // drive prefix, a backslash, a ".." segment, a lone ".", and blank or empty text.
  const std::string_view rejected[] = {
      R"(["./mart"])", R"(["mart/"])", R"(["a//b"])",   R"(["/mart"])",   R"(["c:/mart"])",
      R"(["c:"])",     R"(["a\\b"])",  R"(["../mart"])", R"(["mart/.."])", R"(["a/../b"])",
      R"(["   "])",    R"([""])",      R"(["\u3000"])",  R"(["."])",
  };
  for (std::string_view list : rejected) EXPECT_EQ(validate_json(levels(list)), bad) << list;
  // These are accepted: a "." segment after the first one, a colon that is not part of a leading
  // drive prefix, spaces kept as written rather than trimmed, "..." as an ordinary name, and
  // "marts" beside "mart", because overlap is judged by whole segments.
  const std::string_view accepted[] = {
      R"(["a/./b"])", R"(["a/."])", R"(["a/b:"])", R"([" mart "])", R"(["..."])", R"(["mart","marts"])",
  };
  for (std::string_view list : accepted) EXPECT_EQ(validate_json(levels(list)), "ok") << list;
}

TEST(Validate, LayoutListsInTheirOrder) {
  // Overlap is only checked once every entry has passed the path and duplicate checks. That is why
  // "./x" wins over the earlier overlapping pair. The domain-root overlap is reported before the
  // blank pipeline directory.
  const Case cases[] = {
      {levels("[]"), "rilo.layout.levels must contain at least one normalized relative path"},
      {levels(R"(["mart","staging","mart"])"), "duplicate rilo layout level: mart"},
      // Each level is checked whole before the next one.
      {levels(R"(["mart","mart","./x"])"), "duplicate rilo layout level: mart"},
      {levels(R"(["mart","./x","mart"])"),
       "rilo.layout.levels entries must be normalized project-relative paths"},
      {levels(R"(["mart","mart/core"])"), "rilo.layout.levels entries must not overlap: mart, mart/core"},
      {levels(R"(["mart/core","mart"])"), "rilo.layout.levels entries must not overlap: mart/core, mart"},
      // The first pair by the earlier entry, then by the later one.
      {levels(R"(["c","a/b","c/d","a"])"), "rilo.layout.levels entries must not overlap: c, c/d"},
      {levels(R"(["a/b","c","c/d","a","a/b/c"])"),
       "rilo.layout.levels entries must not overlap: a/b, a"},
      {levels(R"(["mart","mart/core","./x"])"),
       "rilo.layout.levels entries must be normalized project-relative paths"},
      {R"({"layout":{"domain_roots":["models","../x"]}})",
       "rilo.layout.domain_roots entries must be normalized project-relative paths"},
      {R"({"layout":{"domain_roots":["models","models"]}})",
       "duplicate rilo layout domain root: models"},
      {R"({"layout":{"domain_roots":["models/a","models"]}})",
       "rilo.layout.domain_roots entries must not overlap: models/a, models"},
      {R"({"layout":{"levels":["a","a/b"],"domain_roots":["./x"]}})",
       "rilo.layout.levels entries must not overlap: a, a/b"},
      {R"({"layout":{"domain_roots":["a","a/b"]},"sql_tests":{"pipeline_directory":""}})",
       "rilo.layout.domain_roots entries must not overlap: a, a/b"},
  };
  expect_validation(cases);
}

TEST(Validate, PipelineDirectoryAndThresholdNames) {
  // The pipeline directory is checked before threshold names, so "/x" is reported ahead of the
  // unknown max_depth.
  const std::string pipeline =
      "rilo.sql_tests.pipeline_directory must be a normalized path relative to tests/unit";
  const Case cases[] = {
      {R"({"sql_tests":{"pipeline_directory":"pipelines/daily"}})", "ok"},
      {R"({"sql_tests":{"pipeline_directory":"../pipelines"}})", pipeline},
      {R"({"sql_tests":{"pipeline_directory":" "}})", pipeline},
      {R"({"sql_tests":{"pipeline_directory":"/x"},"thresholds":{"max_depth":1}})", pipeline},
      {R"({"thresholds":{"max_depth":1}})", "unknown rilo thresholds: max_depth"},
      {R"({"thresholds":{"zz":1,"min_tests_per_model":1,"aa":2}})", "unknown rilo thresholds: aa"},
      {R"({"thresholds":{"max_subdomain_depth":0,"min_shared_owner_prefix_directories":0,)"
       R"("max_role_container_depth":0,"min_shared_container_prefix_files":0,)"
       R"("max_macro_container_files":0,"max_enum_container_files":0,)"
       R"("max_constant_container_files":0,"min_custom_rule_test_cases":0,)"
       R"("min_audits_per_model":0,"min_tests_per_model":0}})",
       "ok"},
  };
  expect_validation(cases);
}

std::string override_entry(std::string_view paths, std::string_view thresholds,
                           std::string_view reason) {
  // The paths and thresholds are inserted as raw JSON, and the reason is inserted unescaped into a
  // JSON string. That lets a case pass JSON escapes such as \t.
  return R"({"threshold_overrides":[{"paths":)" + std::string(paths) + R"(,"thresholds":)" +
         std::string(thresholds) + R"(,"reason":")" + std::string(reason) + R"("}]})";
}

TEST(Validate, ThresholdOverrides) {
  const std::string requires_all = "rilo.threshold_overrides requires paths, thresholds, and reason";
  const std::string bad_class = glob::Glob::compile("models/[").error().text();
  // max_subdomain_depth is a valid threshold name but is rejected inside an override; only the
  // per-model test and audit thresholds appear as accepted there. A blank reason, empty paths or
  // empty thresholds all give the same requires_all text, and the last case shows each entry is
  // checked, not only the first.
  const Case cases[] = {
      {override_entry(R"(["models/**"])", R"({"min_tests_per_model":0})", "legacy"), "ok"},
      {override_entry(R"(["a","b"])", R"({"min_audits_per_model":2,"min_tests_per_model":0})", "r"), "ok"},
      {override_entry("[]", R"({"min_tests_per_model":0})", "r"), requires_all},
      {override_entry(R"(["a"])", "{}", "r"), requires_all},
      {override_entry(R"(["a"])", R"({"min_tests_per_model":0})", " \\t\\n"), requires_all},
      {override_entry(R"(["a"])", R"({"max_subdomain_depth":2})", "r"),
       "unknown rilo threshold override: max_subdomain_depth"},
      {override_entry(R"(["a"])", R"({"min_tests_per_model":1,"foo":1,"bar":1})", "r"),
       "unknown rilo threshold override: bar"},
      {override_entry(R"(["  "])", R"({"min_tests_per_model":0})", "r"),
       "rilo threshold override paths must be non-empty globs"},
      {override_entry(R"(["models/["])", R"({"min_tests_per_model":0})", "r"),
       "invalid rilo threshold override path models/[: " + bad_class},
      // Paths in order; names before paths; the reason before names.
      {override_entry(R"(["models/[", " "])", R"({"min_tests_per_model":0})", "r"),
       "invalid rilo threshold override path models/[: " + bad_class},
      {override_entry(R"([" "])", R"({"foo":0})", "r"), "unknown rilo threshold override: foo"},
      {override_entry(R"([" "])", R"({"foo":0})", ""), requires_all},
      {R"({"thresholds":{"foo":1},"threshold_overrides":[{"paths":[],"thresholds":{},"reason":""}]})",
       "unknown rilo thresholds: foo"},
      {R"({"threshold_overrides":[{"paths":["a"],"thresholds":{"min_tests_per_model":0},"reason":"r"},)"
       R"({"paths":["a"],"thresholds":{},"reason":"r"}]})",
       requires_all},
  };
  expect_validation(cases);
}

TEST(Validate, RuleCodesAndSelectors) {
  // Select entries are checked before ignore entries, and both are checked before rule_options
  // keys. Selectors accept prefixes such as "Z" or "ZEMTS00", while rule_options keys must be full
  // codes, checked in sorted order: "ZEMTA1" is reported before "ZEMTS0". Threshold overrides are
  // checked before selectors.
  const Case cases[] = {
      {R"({"select":["ZEMT","Z","XZE","ZEMTS001","XZEMTA","XZEMTA123"],"ignore":["ZEMTS00"]})", "ok"},
      {R"({"select":["ZEMT","zemt"]})", "malformed rilo rule selector: zemt"},
      {R"({"select":[""]})", "malformed rilo rule selector: "},
      {R"({"ignore":["ZEMT1"]})", "malformed rilo rule selector: ZEMT1"},
      {R"({"ignore":["ZEMTS0010"],"select":["Q"]})", "malformed rilo rule selector: Q"},
      {R"({"select":["ZEMTS"],"ignore":["ZEMTS0010"],"rule_options":{"x":{}}})",
       "malformed rilo rule selector: ZEMTS0010"},
      {R"({"rule_options":{"XZEMTA123":{"a":1},"ZEMTS001":{}}})", "ok"},
      {R"({"rule_options":{"ZEMTS01":{}}})", "invalid rilo rule code: ZEMTS01"},
      {R"({"rule_options":{"ZEMTS0":{},"ZEMTA1":{}}})", "invalid rilo rule code: ZEMTA1"},
      {R"({"rule_options":{"ZEMT":{}},"rule_exceptions":[{"rule":"","path":"","reason":""}]})",
       "invalid rilo rule code: ZEMT"},
      {R"({"threshold_overrides":[{"paths":[],"thresholds":{},"reason":""}],"select":["q"]})",
       "rilo.threshold_overrides requires paths, thresholds, and reason"},
  };
  expect_validation(cases);
}

std::string exception_entry(std::string_view rule, std::string_view path, std::string_view reason) {
  return R"({"rule_exceptions":[{"rule":")" + std::string(rule) + R"(","path":")" +
         std::string(path) + R"(","reason":")" + std::string(reason) + R"("}]})";
}

TEST(Validate, SuppressionEntries) {
  const std::string fields = "rilo.rule_exceptions fields must be non-empty strings";
  const std::string ignores = "rilo.rule_ignores requires rules, paths, and reason";
  const std::string star = "rilo.select_star_allow requires paths and reason";
  // Blank fields are reported before the rule code is checked, as the "zemts001" case shows, and
  // the escaped reason counts as blank. An exception needs a full rule code, while rule_ignores
  // take a selector such as "ZEMTS".
  const Case cases[] = {
      {exception_entry("ZEMTS001", "models/a.sql", "legacy"), "ok"},
      {exception_entry(" ", "models/a.sql", "legacy"), fields},
      {exception_entry("ZEMTS001", "", "legacy"), fields},
      {exception_entry("ZEMTS001", "models/a.sql", "\\u00a0"), fields},
      {exception_entry("ZEMTS", "models/a.sql", "legacy"), "invalid rilo rule code: ZEMTS"},
      {exception_entry("zemts001", "", "legacy"), fields},
      {R"({"rule_ignores":[{"rules":["ZEMTS"],"paths":["a.sql"],"reason":"r"}]})", "ok"},
      {R"({"rule_ignores":[{"rules":[],"paths":["a.sql"],"reason":"r"}]})", ignores},
      {R"({"rule_ignores":[{"rules":["ZEMTS"],"paths":[],"reason":"r"}]})", ignores},
      {R"({"rule_ignores":[{"rules":["ZEMTS"],"paths":["a"],"reason":""}]})", ignores},
      {R"({"rule_ignores":[{"rules":["ZEMTS","zemts"],"paths":["a"],"reason":"r"}]})",
       "malformed rilo rule selector: zemts"},
      {R"({"select_star_allow":[{"paths":["a"],"reason":"r"}]})", "ok"},
      {R"({"select_star_allow":[{"paths":[],"reason":"r"}]})", star},
      {R"({"select_star_allow":[{"paths":["a"],"reason":"  "}]})", star},
      // Exceptions, then ignores, then star allowances.
      {R"({"rule_exceptions":[{"rule":"ZEMTS001","path":"a","reason":""}],)"
       R"("rule_ignores":[{"rules":[],"paths":[],"reason":""}]})",
       fields},
      {R"({"rule_ignores":[{"rules":[],"paths":[],"reason":""}],)"
       R"("select_star_allow":[{"paths":[],"reason":""}]})",
       ignores},
  };
  expect_validation(cases);
}

TEST(RelativePaths, OverlapNamesTheLabelAndThePair) {
  // Pairs are ordered by the earlier entry, so a with a/b/c is reported before b with b/c. Equal
  // entries do not count as overlapping, because duplicates are a separate check. Siblings and
  // names that share only a character prefix, such as "ab", do not overlap.
  const std::vector<std::string> paths = {"x", "a", "b", "a/b/c", "b/c"};
  EXPECT_EQ(rilo::validate_non_overlapping_paths(paths, "label").error(),
            "label entries must not overlap: a, a/b/c");
  const std::vector<std::string> equal = {"a", "a"};
  EXPECT_TRUE(rilo::validate_non_overlapping_paths(equal, "label"));
  const std::vector<std::string> siblings = {"a/b", "a/c", "ab", "a-b"};
  EXPECT_TRUE(rilo::validate_non_overlapping_paths(siblings, "label"));
  EXPECT_EQ(rilo::validate_relative_path("./x", "label").error(),
            "label entries must be normalized project-relative paths");
}

}  // namespace
