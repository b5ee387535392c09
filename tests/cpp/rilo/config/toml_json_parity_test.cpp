/*
 * Checks that the TOML project file and the JSON form read into the same configuration. load
 * writes TOML into a fresh project directory and returns either the JSON that load_config_json
 * produces or its error text. from_json reads JSON through read_config and writes it back out with
 * config_json. Comparing the two strings covers every section in one document. A second test
 * compares the wording of errors from both readers after the TOML position suffix is removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/pass_error.h"
#include "json/fields.h"
#include "project_dir.h"
#include "rilo/config/config_json.h"
#include "rilo/config/load.h"

namespace {

// Success and failure both come back as plain strings, so a TOML error shows up as a mismatch in
// EXPECT_EQ instead of needing its own branch.
std::string load(std::string_view toml) {
  ProjectDir project;
  project.write_project_file(toml);
  auto result = rilo::load_config_json(project.path().string());
  return result ? *result : result.error();
}

std::expected<std::string, json::Error> from_json(std::string_view text) {
  // A read error is returned as json::Error. Only a successful read reaches config_json.
  ASSIGN_OR_RETURN(
      const rilo::RiloConfig config,
      json::read_document(text, [](json::Reader& r) { return rilo::read_config(r); }));
  return rilo::config_json(config);
}

TEST(TomlJsonParity, OneConfigurationInBothForms) {
  const std::string_view toml = R"(
[rilo]
select = ["ZEMT", "XZEMTA001"]
ignore = ["ZEMTS"]
rule_paths = ["rules"]
rule_modules = ["pkg.rules"]
domains = ["sales", "finance"]
approved_source_tokens = ["erp"]
cte_name_whitelist = ["base"]
cte_name_denylist = ["tmp"]

[rilo.thresholds]
min_tests_per_model = 2
max_subdomain_depth = 0

[[rilo.threshold_overrides]]
paths = ["models/staging/**", "models/legacy/*.sql"]
thresholds = { min_tests_per_model = 0, min_audits_per_model = 3 }
reason = "legacy"

[rilo.rule_options.ZEMTS002]
limit = 3
names = ["a", "b"]
nested = { flag = false, ratio = 0.25 }

[[rilo.rule_exceptions]]
rule = "ZEMTS001"
path = "models/a.sql"
reason = "known"

[[rilo.rule_ignores]]
rules = ["ZEMTJ"]
paths = ["*.sql"]
reason = "joins later"

[[rilo.select_star_allow]]
paths = ["models/staging/**"]
reason = "staging"

[rilo.retired_source_tokens]
old = "new"

[rilo.sql_tests]
pipeline_directory = "pipelines/daily"

[rilo.layout]
levels = ["staging", "mart"]
domain_roots = ["models"]

[rilo.cache]
require_cacheable = true
)";
  // The same settings as the TOML above, written as top-level JSON keys with no "rilo" table
  // around them.
  const std::string_view json_text = R"({
    "select": ["ZEMT", "XZEMTA001"], "ignore": ["ZEMTS"], "rule_paths": ["rules"],
    "rule_modules": ["pkg.rules"], "domains": ["sales", "finance"],
    "approved_source_tokens": ["erp"], "cte_name_whitelist": ["base"],
    "cte_name_denylist": ["tmp"],
    "thresholds": {"min_tests_per_model": 2, "max_subdomain_depth": 0},
    "threshold_overrides": [{"paths": ["models/staging/**", "models/legacy/*.sql"],
      "thresholds": {"min_tests_per_model": 0, "min_audits_per_model": 3}, "reason": "legacy"}],
    "rule_options": {"ZEMTS002": {"limit": 3, "names": ["a", "b"],
      "nested": {"flag": false, "ratio": 0.25}}},
    "rule_exceptions": [{"rule": "ZEMTS001", "path": "models/a.sql", "reason": "known"}],
    "rule_ignores": [{"rules": ["ZEMTJ"], "paths": ["*.sql"], "reason": "joins later"}],
    "select_star_allow": [{"paths": ["models/staging/**"], "reason": "staging"}],
    "retired_source_tokens": {"old": "new"},
    "sql_tests": {"pipeline_directory": "pipelines/daily"},
    "layout": {"levels": ["staging", "mart"], "domain_roots": ["models"]},
    "cache": {"require_cacheable": true}
  })";
  const auto written = from_json(json_text);
  ASSERT_TRUE(written) << written.error().text();
  // Both sides pass through config_json, so key order and formatting cannot cause a false
  // mismatch; only a difference in the configuration itself can.
  EXPECT_EQ(load(toml), *written);
  // The written form reads back to itself.
  EXPECT_EQ(from_json(*written).value_or("unreadable"), *written);
}

// The two readers word the same fault the same way; only the positions differ.
TEST(TomlJsonParity, SameFaultSameMessage) {
  struct Case {
    std::string_view toml;
    std::string_view json;
  };
  // Each pair is one fault: an unknown key, a wrong value type, an integer that is negative or
  // beyond uint32_t, or a misshapen table or array entry. It is written once in TOML and once in
  // JSON.
  const Case cases[] = {
      {"[rilo.layout]\nlevel = []", R"({"layout":{"level":[]}})"},
      {"[rilo.cache]\nenabled = 1", R"({"cache":{"enabled":1}})"},
      {"[rilo.cache]\nenabled = \"no\"", R"({"cache":{"enabled":"no"}})"},
      {"[rilo.sql_tests]\npipeline_directory = []", R"({"sql_tests":{"pipeline_directory":[]}})"},
      {"[rilo.sql_tests]\nx = 1", R"({"sql_tests":{"x":1}})"},
      {"[rilo]\nselect = [true]", R"({"select":[true]})"},
      {"[rilo]\ndomains = {}", R"({"domains":{}})"},
      {"[rilo]\nthresholds = []", R"({"thresholds":[]})"},
      {"[rilo.thresholds]\na = -5", R"({"thresholds":{"a":-5}})"},
      {"[rilo.thresholds]\na = 99999999999", R"({"thresholds":{"a":99999999999}})"},
      {"[rilo.thresholds]\na = \"1\"", R"({"thresholds":{"a":"1"}})"},
      {"[rilo.retired_source_tokens]\na = 1", R"({"retired_source_tokens":{"a":1}})"},
      {"[rilo.rule_options]\nZEMTS001 = []", R"({"rule_options":{"ZEMTS001":[]}})"},
      {"[[rilo.select_star_allow]]\npaths = []\nreason = \"r\"\nwhy = 1",
       R"({"select_star_allow":[{"paths":[],"reason":"r","why":1}]})"},
      {"[[rilo.threshold_overrides]]\npaths = \"a\"\nthresholds = {}\nreason = \"r\"",
       R"({"threshold_overrides":[{"paths":"a","thresholds":{},"reason":"r"}]})"},
      {"[rilo]\nrule_exceptions = [[]]", R"({"rule_exceptions":[[]]})"},
  };
  const std::string prefix = "invalid rilo config: ";
  for (const Case& c : cases) {
    const std::string toml_error = load(c.toml);
    const auto json_result = from_json(c.json);
    ASSERT_FALSE(json_result) << c.json;
    ASSERT_TRUE(toml_error.starts_with(prefix)) << toml_error;
    const std::string message = toml_error.substr(prefix.size(), toml_error.rfind(" at line ") - prefix.size());
    EXPECT_EQ(message, json_result.error().message) << c.toml;
  }
}

}  // namespace
