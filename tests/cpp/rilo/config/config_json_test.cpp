/*
 * Checks that a config read from JSON through rilo::read_config and written back by
 * rilo::config_json keeps a fixed form. Keys are written in declared order, absent keys take
 * defaults, maps are sorted by key, and lists keep their order. Expected texts come from the
 * shared default with one top-level value swapped. reread folds both outcomes into one string, so
 * each case is a single comparison of the written JSON or the reader's error.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/fields.h"
#include "json/reader.h"
#include "rilo/config/config_json.h"
#include "config_texts.h"

namespace {

using config_texts::default_with;
using config_texts::kDefaultJson;

// The written form of a config read from `text`, or the reader's error text.
std::string reread(std::string_view text) {
  auto config = json::read_document(text, [](json::Reader& r) { return rilo::read_config(r); });
  // The "error: " prefix keeps a failure from ever equalling written JSON, which always starts
  // with "{".
  return config ? rilo::config_json(*config) : "error: " + config.error().text();
}

// The three lines together show that the empty config, an empty object and the default text all
// write the same default text.
TEST(ConfigJson, DefaultConfigIsWrittenInDeclaredOrder) {
  EXPECT_EQ(rilo::config_json(rilo::RiloConfig{}), kDefaultJson);
  EXPECT_EQ(reread("{}"), kDefaultJson);
  EXPECT_EQ(reread(kDefaultJson), kDefaultJson);
}

// An absent table takes the default's values, but a present table fills only its own missing keys.
// The default writes cache enabled as true, yet {"cache":{}} writes it as false. Likewise, layout
// given only domain_roots still writes the four default levels.
TEST(ConfigJson, AbsentKeysTakeTheirDefaults) {
  struct Case {
    std::string_view input;
    std::string_view key;
    std::string_view written;
  };
  const Case cases[] = {
      {R"({"layout":{"domain_roots":["models"]}})", "layout",
       R"({"levels":["staging","intermediate/clean","intermediate/enriched","mart"],"domain_roots":["models"]})"},
      {R"({"layout":{"levels":["mart"]}})", "layout", R"({"levels":["mart"],"domain_roots":[]})"},
      {R"({"sql_tests":{}})", "sql_tests", R"({"pipeline_directory":"pipelines"})"},
      {R"({"cache":{"require_cacheable":true}})", "cache",
       R"({"enabled":false,"require_cacheable":true})"},
      {R"({"cache":{}})", "cache", R"({"enabled":false,"require_cacheable":false})"},
      {R"({"cache":{"enabled":true}})", "cache", R"({"enabled":true,"require_cacheable":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.input), default_with(c.key, c.written)) << c.input;
}

// Map keys are written sorted bytewise, so "B" comes before "a" and "b". Nested option objects are
// sorted the same way. A repeated map key keeps its last value, while a repeated struct field is
// an error. List entries, even duplicates, keep their order. 4294967295, the largest unsigned
// 32-bit value, is accepted.
TEST(ConfigJson, MapsAreWrittenByKeyAndListsInGivenOrder) {
  struct Case {
    std::string_view input;
    std::string_view key;
    std::string_view written;
  };
  const Case cases[] = {
      {R"({"thresholds":{"min_tests_per_model":2,"max_subdomain_depth":3}})", "thresholds",
       R"({"max_subdomain_depth":3,"min_tests_per_model":2})"},
      {R"({"thresholds":{"min_tests_per_model":0,"max_subdomain_depth":4294967295}})",
       "thresholds", R"({"max_subdomain_depth":4294967295,"min_tests_per_model":0})"},
      {R"({"thresholds":{"a":1,"a":2}})", "thresholds", R"({"a":2})"},
      {R"({"retired_source_tokens":{"b":"x","B":"y","a":"z"}})", "retired_source_tokens",
       R"({"B":"y","a":"z","b":"x"})"},
      {R"({"select":["ZEMTS","ZEMT","ZEMTS"]})", "select", R"(["ZEMTS","ZEMT","ZEMTS"])"},
      {R"({"rule_options":{"ZEMTS002":{"z":[1,{"b":null,"a":1.5}],"a":"\u00e9"},"ZEMTA001":{}}})",
       "rule_options", R"({"ZEMTA001":{},"ZEMTS002":{"a":"é","z":[1,{"a":1.5,"b":null}]}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.input), default_with(c.key, c.written)) << c.input;
}

TEST(ConfigJson, EntriesKeepTheirKeyOrder) {
  const std::string_view input =
      R"({"threshold_overrides":[{"reason":"r","thresholds":{"min_tests_per_model":0},"paths":["a/**"]}],)"
      R"("rule_exceptions":[{"reason":"r","path":"p.sql","rule":"ZEMTS001"}],)"
      R"("rule_ignores":[{"paths":["x"],"reason":"r","rules":["ZEMTS"]}],)"
      R"("select_star_allow":[{"reason":"r","paths":["a","b"]},{"paths":[],"reason":""}]})";
  std::string expected = default_with(
      "threshold_overrides",
      R"([{"paths":["a/**"],"thresholds":{"min_tests_per_model":0},"reason":"r"}])");
  // Replaces the three empty entry lists in one step, since they sit next to each other in the
  // default. If the default ever stops holding them in that adjacent order, find yields npos and
  // replace throws std::out_of_range.
  expected = [&] {
    std::string e = expected;
    const std::string from = R"("rule_exceptions":[],"rule_ignores":[],"select_star_allow":[])";
    const std::string to =
        R"("rule_exceptions":[{"rule":"ZEMTS001","path":"p.sql","reason":"r"}],)"
        R"("rule_ignores":[{"rules":["ZEMTS"],"paths":["x"],"reason":"r"}],)"
        R"("select_star_allow":[{"paths":["a","b"],"reason":"r"},{"paths":[],"reason":""}])";
    return e.replace(e.find(from), from.size(), to);
  }();
  EXPECT_EQ(reread(input), expected);
  // Reading the written form again gives it back unchanged, so the written form is a fixed point
  // of read and write.
  EXPECT_EQ(reread(expected), expected);
}

TEST(ConfigJson, BadValuesAreReaderErrors) {
  struct Case {
    std::string_view input;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"selects":[]})", "unknown field `selects`, expected one of `select`, `ignore`"},
      {R"({"layout":{"level":[]}})", "unknown field `level`, expected one of `levels`, `domain_roots`"},
      {R"({"rule_ignores":[{"rules":[],"paths":[],"reason":"r","why":1}]})", "unknown field `why`"},
      {R"({"select":[],"select":[]})", "duplicate field `select` at line 1 column 14"},
      {R"({"cache":{"enabled":true,"enabled":false}})", "duplicate field `enabled`"},
      {R"({"rule_ignores":[{"rules":[],"reason":"r"}]})", "missing field `paths`"},
      {R"({"rule_exceptions":[{"rule":"ZEMTS001","path":"a"}]})", "missing field `reason`"},
      {R"({"threshold_overrides":[{}]})", "missing field `paths`"},
      {R"({"select_star_allow":[{"paths":[]}]})", "missing field `reason`"},
      {R"({"thresholds":{"min_tests_per_model":4294967296}})",
       "invalid value: integer 4294967296 is out of range, expected an unsigned 32-bit integer"},
      {R"({"thresholds":{"min_tests_per_model":-1}})",
       "invalid type: number -1, expected an unsigned 32-bit integer"},
      {R"({"thresholds":{"min_tests_per_model":1.0}})", "invalid type: number 1.0"},
      {R"({"cache":{"enabled":"yes"}})", "invalid type: a string, expected a boolean"},
      {R"({"select":"ZEMT"})", "invalid type: a string, expected an array"},
      {R"({"select":[1]})", "invalid type: number 1, expected a string"},
      {R"({"layout":null})", "invalid type: null, expected an object"},
      {R"({"rule_options":{"ZEMTS001":[]}})", "invalid type: an array, expected an object"},
      {R"({"retired_source_tokens":{"a":1}})", "invalid type: number 1, expected a string"},
      {R"([])", "invalid type: an array, expected an object"},
  };
  for (const auto& c : cases) {
    const std::string result = reread(c.input);
    EXPECT_TRUE(result.starts_with("error: " + std::string(c.error))) << c.input << " -> " << result;
  }
}

}  // namespace
