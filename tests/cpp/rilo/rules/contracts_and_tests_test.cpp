/*
 * Checks ZEMTR401, which requires the model config to hold the string "enforced" under the key
 * contract. It also checks ZEMTX001 and ZEMTX002, which compare a model's declared audits and
 * targeting tests with minimum thresholds. kPassthrough only selects from its import CTE and needs
 * neither count, while kFiltered adds a WHERE and does. Thresholds are 1 when unconfigured, and
 * config.thresholds replaces them. Each override whose glob fully matches the model path replaces
 * a threshold it names, and among those the last one in the list wins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model_fixture.h"

namespace {

using rules_test::catalogue_fault;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

constexpr std::string_view kPassthrough =
    "WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src";
constexpr std::string_view kFiltered =
    "WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src WHERE id > 0";

// Only a string equal to "enforced" passes. Other case, a trailing space, non-string values, a
// missing key or a differently named key are all reported.
TEST(EnforcedContract, OnlyTheExactStringEnforced) {
  struct Case {
    std::string_view label;
    json::Object config;
    bool reported;
  };
  const Case cases[] = {
      {"enforced", {{"contract", "enforced"}}, false},
      {"enforced among other keys", {{"alias", "x"}, {"contract", "enforced"}}, false},
      {"upper case", {{"contract", "ENFORCED"}}, true},
      {"trailing space", {{"contract", "enforced "}}, true},
      {"boolean", {{"contract", true}}, true},
      {"object", {{"contract", json::Object{{"enforced", true}}}}, true},
      {"null", {{"contract", nullptr}}, true},
      {"empty", {}, true},
      {"other key", {{"contracts", "enforced"}}, true},
  };
  for (const Case& c : cases) {
    rilo::Model model = model_with_sql(std::string(kFiltered));
    model.config = c.config;
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{catalogue_fault("ZEMTR401")} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(model, {"ZEMTR401"}), expected) << c.label;
  }
}

const std::vector<std::string> kCountCodes = {"ZEMTX001", "ZEMTX002"};

// Builds the expected ZEMTX001 fault. The default name is the one carried by the models in these
// tests.
Seen audits(uint32_t count, uint32_t required, std::string_view name = "sales__mart__orders") {
  return {"ZEMTX001", 1, 1,
          "model \"" + std::string(name) + "\" has " + std::to_string(count) + " audits; " +
              std::to_string(required) + " required"};
}

Seen tests(uint32_t count, uint32_t required) {
  return {"ZEMTX002", 1, 1,
          "model \"sales__mart__orders\" has " + std::to_string(count) + " tests; " +
              std::to_string(required) + " required"};
}

TEST(MinimumAuditsAndTests, PassthroughModelsNeedNeither) {
  EXPECT_TRUE(faults_of(model_with_sql(std::string(kPassthrough)), kCountCodes).empty());
  // With no configured thresholds, a filtered model with zero of each fails both rules, audits
  // first.
  EXPECT_EQ(faults_of(model_with_sql(std::string(kFiltered)), kCountCodes),
            (std::vector<Seen>{audits(0, 1), tests(0, 1)}));
  EXPECT_EQ(faults_of(model_with_sql(std::string(kFiltered)), {"ZEMTX002"}),
            (std::vector<Seen>{tests(0, 1)}));
}

TEST(MinimumAuditsAndTests, CountsAgainstTheConfiguredThresholds) {
  rilo::RiloConfig config;
  config.thresholds = {{"min_audits_per_model", 3}, {"min_tests_per_model", 0}};
  struct Case {
    uint32_t audits;
    uint32_t tests;
    std::vector<Seen> expected;
  };
  // The largest uint32_t count still simply meets the threshold of 3. A tests threshold of 0 is
  // met by any count, so no case reports ZEMTX002.
  const Case cases[] = {
      {0, 0, {audits(0, 3)}},
      {2, 5, {audits(2, 3)}},
      {3, 0, {}},
      {4294967295u, 0, {}},
  };
  for (const Case& c : cases) {
    rilo::Model model = model_with_sql(std::string(kFiltered));
    model.declared_audit_count = c.audits;
    model.targeting_test_count = c.tests;
    EXPECT_EQ(faults_of(model, kCountCodes, config), c.expected) << c.audits << " audits";
  }
}

// The third field is a fixed reason string, which these tests never compare.
rilo::ThresholdOverride override_of(std::vector<std::string> paths,
                                    std::map<std::string, uint32_t> thresholds) {
  return {std::move(paths), std::move(thresholds), "reason"};
}

TEST(MinimumAuditsAndTests, OverridesApplyByModelPath) {
  rilo::RiloConfig config;
  config.thresholds = {{"min_tests_per_model", 2}};
  config.threshold_overrides = {override_of({"models/staging/**"}, {{"min_tests_per_model", 0}})};
  struct Case {
    std::string_view path;
    uint32_t tests;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"models/staging/sales/sales__staging__orders.sql", 0, {}},
      {"models/mart/sales__mart__orders.sql", 1, {tests(1, 2)}},
      {"models/mart/sales__mart__orders.sql", 2, {}},
      // Globs match the whole path, case-sensitively.
      {"models/Staging/sales__staging__orders.sql", 0, {tests(0, 2)}},
  };
  for (const Case& c : cases) {
    rilo::Model model = model_with_sql(std::string(kFiltered), std::string(c.path));
    model.targeting_test_count = c.tests;
    EXPECT_EQ(faults_of(model, {"ZEMTX002"}, config), c.expected) << c.path;
  }
}

// The default path matches the first two overrides, which set audits to 3 and then 5. The third
// names only tests, and the staging glob does not match. So 4 audits against 5 required is
// reported, and tests, set to 0 by the third override, are not.
TEST(MinimumAuditsAndTests, TheLastMatchingOverrideNamingTheThresholdWins) {
  rilo::RiloConfig config;
  config.threshold_overrides = {
      override_of({"models/**"}, {{"min_audits_per_model", 3}}),
      override_of({"models/mart/*.sql"}, {{"min_audits_per_model", 5}}),
      override_of({"models/mart/*.sql"}, {{"min_tests_per_model", 0}}),
      override_of({"models/staging/**"}, {{"min_audits_per_model", 0}}),
  };
  rilo::Model model = model_with_sql(std::string(kFiltered));
  model.declared_audit_count = 4;
  EXPECT_EQ(faults_of(model, kCountCodes, config), (std::vector<Seen>{audits(4, 5)}));
}

TEST(MinimumAuditsAndTests, TheModelNameIsQuoted) {
  rilo::Model model = model_with_sql(std::string(kFiltered));
  // The message escapes the quote, the backslash and the newline, as the expected name shows.
  model.name = "odd\"name\\\n";
  EXPECT_EQ(faults_of(model, {"ZEMTX001"}),
            (std::vector<Seen>{audits(0, 1, "odd\\\"name\\\\\\n")}));
}

}  // namespace
