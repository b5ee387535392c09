#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/fields.h"
#include "json/reader.h"
#include "policy/canonical/digest.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/rule_metadata_json.h"

namespace {

json::Value parsed(std::string_view text) {
  auto value = json::read_document(text, [](json::Reader& r) { return r.read_value(); });
  EXPECT_TRUE(value) << value.error().text();
  return value ? *value : json::Value();
}

// The keys of every object of an array, in written order.
std::vector<std::vector<std::string>> key_orders_of_array(std::string_view text) {
  json::Reader reader(text);
  std::vector<std::vector<std::string>> orders;
  EXPECT_TRUE(reader.begin_array());
  while (reader.next_element().value_or(false)) {
    std::vector<std::string>& keys = orders.emplace_back();
    EXPECT_TRUE(reader.begin_object());
    while (auto key = reader.next_key().value_or(std::nullopt)) {
      keys.emplace_back(*key);
      EXPECT_TRUE(reader.skip_value());
    }
  }
  return orders;
}

std::string rules_array_text(std::string_view catalogue_text) {
  constexpr std::string_view kPrefix = R"({"version":1,"rules":)";
  EXPECT_TRUE(catalogue_text.starts_with(kPrefix));
  EXPECT_TRUE(catalogue_text.ends_with("}"));
  return std::string(catalogue_text.substr(kPrefix.size(), catalogue_text.size() -
                                                                kPrefix.size() - 1));
}

const json::Object& rule_named(const json::Array& rules, std::string_view code) {
  for (const json::Value& rule : rules) {
    if (rule.as_object().at("code").as_string() == code) return rule.as_object();
  }
  ADD_FAILURE() << "no rule " << code;
  static const json::Object kNone;
  return kNone;
}

TEST(Catalogue, HoldsTheBuiltInRulesInByteWiseCodeOrder) {
  const json::Value response = parsed(rilo::catalogue_json());
  ASSERT_TRUE(response.is_object());
  EXPECT_EQ(response.as_object().at("version"), json::Value(1u));
  const json::Array& rules = response.as_object().at("rules").as_array();
  ASSERT_EQ(rules.size(), 44u);

  std::vector<std::string> codes;
  for (const json::Value& rule : rules) codes.push_back(rule.as_object().at("code").as_string());
  EXPECT_EQ(codes.front(), "ZEMTH001");
  EXPECT_EQ(codes.back(), "ZEMTX201");
  EXPECT_TRUE(std::ranges::is_sorted(codes));
  EXPECT_EQ(std::ranges::adjacent_find(codes), codes.end()) << "codes must be unique";
  const auto position = [&](std::string_view code) { return std::ranges::find(codes, code); };
  EXPECT_LT(position("ZEMTJ002"), position("ZEMTJ101"));
  EXPECT_LT(position("ZEMTR401"), position("ZEMTR500"));
}

TEST(Catalogue, FamiliesFollowTheFamilyLetter) {
  const std::map<char, std::pair<std::string, size_t>> expected = {
      {'S', {"structure", 10}}, {'L', {"layers", 2}},  {'R', {"layers", 9}},
      {'J', {"joins", 3}},      {'N', {"naming", 3}},  {'H', {"hygiene", 9}},
      {'T', {"sql-tests", 5}},  {'X', {"tests", 3}},
  };
  std::map<char, size_t> counts;
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) {
    ASSERT_EQ(rule.code.size(), 8u) << rule.code;
    EXPECT_TRUE(rule.code.starts_with("ZEMT")) << rule.code;
    const char letter = rule.code[4];
    ASSERT_TRUE(expected.contains(letter)) << rule.code;
    EXPECT_EQ(rule.family, expected.at(letter).first) << rule.code;
    ++counts[letter];
  }
  for (const auto& [letter, family] : expected) EXPECT_EQ(counts[letter], family.second) << letter;
}

TEST(Catalogue, FlagsAndStampsOfBuiltInEntries) {
  const std::set<std::string> project_wide = {
      "ZEMTH101", "ZEMTH201", "ZEMTH301", "ZEMTH302", "ZEMTH303", "ZEMTH304",
      "ZEMTH305", "ZEMTR500", "ZEMTR501", "ZEMTR502", "ZEMTR503", "ZEMTT001",
      "ZEMTT002", "ZEMTT003", "ZEMTT004", "ZEMTT101", "ZEMTX201",
  };
  ASSERT_EQ(project_wide.size(), 17u);
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) {
    EXPECT_TRUE(rule.enabled_by_default) << rule.code;
    EXPECT_FALSE(rule.custom) << rule.code;
    EXPECT_EQ(rule.implementation_fingerprint, "0.82.0") << rule.code;
    EXPECT_EQ(rule.project_wide, project_wide.contains(rule.code)) << rule.code;
    EXPECT_EQ(rule.guidance.has_value(), rule.code == "ZEMTX002") << rule.code;
    EXPECT_FALSE(rule.slug.empty() || rule.message.empty() || rule.remediation.empty())
        << rule.code;
  }
}

TEST(Catalogue, EveryCallBuildsEqualFreshEntries) {
  std::vector<rilo::RuleMetadata> first = rilo::catalogue();
  first.front().message = "changed by the caller";
  EXPECT_NE(rilo::catalogue().front().message, first.front().message);
  EXPECT_EQ(rilo::catalogue_json(), rilo::catalogue_json());
}

TEST(CatalogueJson, IsCompactWithKeysInDeclaredOrder) {
  const std::string text = rilo::catalogue_json();
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string && c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = !in_string;
    } else if (!in_string) {
      ASSERT_TRUE(c != ' ' && c != '\n' && c != '\t' && c != '\r') << "whitespace at " << i;
    }
  }
  EXPECT_EQ(text.find('\n'), std::string::npos) << "line feeds must be escaped";

  const std::vector<std::string> declared = {
      "code",     "family",   "slug", "message", "remediation",
      "guidance", "implementation_fingerprint", "enabled_by_default",
      "project_wide", "custom",
  };
  const auto orders = key_orders_of_array(rules_array_text(text));
  ASSERT_EQ(orders.size(), 44u);
  for (const auto& keys : orders) EXPECT_EQ(keys, declared);

  const json::Array rules = parsed(text).as_object().at("rules").as_array();
  for (const json::Value& rule : rules) {
    const json::Object& fields = rule.as_object();
    EXPECT_EQ(fields.at("guidance").is_null(), fields.at("code").as_string() != "ZEMTX002");
  }
}

// Entries whose texts carry double quotes and angle brackets, written byte for byte.
TEST(CatalogueJson, WritesEntriesByteForByte) {
  const std::string_view entries[] = {
      R"({"code":"ZEMTL101","family":"layers","slug":"declared-table-references",)"
      R"("message":"table dependencies must use __ref or __source",)"
      R"("remediation":"Replace this qualified table with __ref(\"<model>\") or )"
      R"(__source(\"<source>\") so it participates in the DAG.",)"
      R"("guidance":null,"implementation_fingerprint":"0.82.0",)"
      R"("enabled_by_default":true,"project_wide":false,"custom":false})",
      R"({"code":"ZEMTT004","family":"sql-tests","slug":"structured-test-name",)"
      R"("message":"every SQL unit-test block must have a target-aware )"
      R"(subject__expected_behavior name",)"
      R"("remediation":"Add name \"<resolved_subject>__<expected_behavior>\" to this )"
      R"(TEST header.","guidance":null,"implementation_fingerprint":"0.82.0",)"
      R"("enabled_by_default":true,"project_wide":true,"custom":false})",
      R"({"code":"ZEMTH002","family":"hygiene","slug":"named-numeric-decisions",)"
      R"("message":"non-canonical numeric comparisons must use constants",)"
      R"("remediation":"Declare the threshold as a CONSTANT and compare through )"
      R"(@const(\"<name>\"); only -1, 0, and 1 are self-explanatory.","guidance":null,)"
      R"("implementation_fingerprint":"0.82.0","enabled_by_default":true,)"
      R"("project_wide":false,"custom":false})",
  };
  const std::string text = rilo::catalogue_json();
  for (std::string_view entry : entries) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
}

TEST(CatalogueJson, MinimumTestsCarriesItsGuidanceTwice) {
  const std::string good_example =
      "For example:\n\nTEST();\n\nWITH\n__ref__upstream_model AS (\n"
      "  SELECT 1 AS order_id, 2 AS quantity\n),\n__expected__example_model AS (\n"
      "  SELECT 1 AS order_id, 4 AS doubled_quantity\n)\nSELECT 1";
  const std::string anti_tautology =
      "Choose input rows and concrete expected values that exercise the model's actual "
      "filter, join, aggregation, or mapping. Do not merely assert that inputs survive "
      "unchanged or re-derive expected values with the model's own logic.";
  const std::string mutation_check =
      "Prove the test is failable: temporarily perturb the model logic or expected value, "
      "confirm the test fails, then revert the mutation.";
  ASSERT_EQ(good_example.size(), 183u);

  const json::Array rules = parsed(rilo::catalogue_json()).as_object().at("rules").as_array();
  const json::Object& rule = rule_named(rules, "ZEMTX002");
  ASSERT_TRUE(rule.at("guidance").is_object());
  const json::Object& guidance = rule.at("guidance").as_object();
  EXPECT_EQ(guidance.at("good_example").as_string(), good_example);
  EXPECT_EQ(guidance.at("anti_tautology").as_string(), anti_tautology);
  EXPECT_EQ(guidance.at("mutation_check").as_string(), mutation_check);
  EXPECT_EQ(rule.at("remediation").as_string(),
            "Add a SQL unit test that mocks each real import and asserts concrete "
            "transformed rows.\n\n" +
                good_example + "\n\n" + anti_tautology + "\n\n" + mutation_check);

  const auto entries = rilo::catalogue();
  const auto entry = std::ranges::find(entries, "ZEMTX002", &rilo::RuleMetadata::code);
  ASSERT_NE(entry, entries.end());
  std::string written;
  json::Writer out(written);
  rilo::write_rule_guidance(out, *entry->guidance);
  EXPECT_TRUE(written.starts_with(R"({"good_example":"For example:\n\nTEST();\n\nWITH\n)"))
      << written;
  EXPECT_NE(written.find(R"(","anti_tautology":"Choose input rows)"), std::string::npos);
  EXPECT_NE(written.find(R"(","mutation_check":"Prove the test)"), std::string::npos);
}

// Every text of the catalogue enters the ruleset fingerprint and so every cache identity.
// This digest was taken after checking each text by hand; a deliberate change of a text
// must update it.
TEST(CatalogueJson, TextsAreUnchanged) {
  EXPECT_EQ(policy::sha256_hex(rilo::catalogue_json()),
            "3004531bb1d6b19aed6a210d2763b5f15707105b2af97f3d205ff6804cf74c2c");
}

TEST(RuleMetadataJson, WritesCustomEntriesAndListsInGivenOrder) {
  const rilo::RuleMetadata custom{
      .code = "XZEMTA001",
      .family = "acme",
      .slug = "tab\there",
      .message = "m",
      .remediation = "r",
      .guidance = std::nullopt,
      .implementation_fingerprint = "",
      .enabled_by_default = false,
      .project_wide = true,
      .custom = true,
  };
  rilo::RuleMetadata second = custom;
  second.code = "XZEMTA000";
  const std::vector<rilo::RuleMetadata> rules = {custom, second};
  std::string text;
  json::Writer out(text);
  rilo::write_rule_list(out, rules);
  const std::string one =
      R"({"code":"XZEMTA001","family":"acme","slug":"tab\there","message":"m",)"
      R"("remediation":"r","guidance":null,"implementation_fingerprint":"",)"
      R"("enabled_by_default":false,"project_wide":true,"custom":true})";
  std::string two = one;
  two.replace(two.find("A001"), 4, "A000");
  EXPECT_EQ(text, "[" + one + "," + two + "]");
}

}  // namespace
