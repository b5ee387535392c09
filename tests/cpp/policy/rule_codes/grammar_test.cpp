/*
 * Tests the rule-code grammar built from a product namespace and a custom namespace. It checks
 * which namespace pairs creation refuses, which strings are exact rule codes, which are valid
 * selectors, and when a selector matches a code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy/rule_codes/grammar.h"

namespace {

// Every test here uses ZEMT as the product namespace and XZEMT as the custom one.
policy::ProductRuleCodeGrammar grammar() {
  return policy::ProductRuleCodeGrammar::create("ZEMT", "XZEMT").value();
}

// Refused pairs include identical names, a custom name not starting with X, empty or lowercase
// names and digits; "XA"/"XB" is accepted, so the product namespace may itself start with X as
// long as the two differ.
TEST(RuleCodeGrammar, RejectsBadNamespacesWithOneMessage) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"ZEMT", "ZEMT"}, {"ZEMT", "YZEMT"}, {"", "X"},   {"Zemt", "XZEMT"},
      {"ZEMT", ""},     {"XA", "XA"},      {"Z1", "X"}, {"ZEMT", "Xzemt"},
  };
  for (const auto& [product, custom] : bad) {
    auto built = policy::ProductRuleCodeGrammar::create(product, custom);
    ASSERT_FALSE(built.has_value()) << product << "/" << custom;
    EXPECT_EQ(built.error(),
              "rule namespaces must be distinct ASCII uppercase names and the custom namespace "
              "must start with X");
  }
  EXPECT_TRUE(policy::ProductRuleCodeGrammar::create("Z", "X").has_value());
  EXPECT_TRUE(policy::ProductRuleCodeGrammar::create("XA", "XB").has_value());
}

// Per these cases an exact code is a full namespace, one uppercase letter and exactly three
// digits: ZEMTS01 and ZEMTS0001 fail on the digit count, and AZEMTS001 fails because nothing may
// precede the namespace.
TEST(RuleCodeGrammar, ExactCodes) {
  const auto g = grammar();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ZEMTS001", true},  {"XZEMTA123", true}, {"XZEMTA001", true}, {"ZEMTS01", false},
      {"ZEMTS0001", false}, {"ZEMTs001", false}, {"ZEMT1001", false}, {"XZEMT", false},
      {"ZEMT", false},      {"", false},          {"XZEMTAB01", false}, {"ZEMTS00a", false},
      {"zemtS001", false},  {"AZEMTS001", false},
  };
  for (const auto& [text, exact] : cases) EXPECT_EQ(g.rule_code_is_exact(text), exact) << text;
}

// A valid selector is a non-empty leading part of some exact code: "Z", "XZE" and "ZEMTS00" pass,
// while "ZM" and "XX" lead into no namespace, and "ZEMTS0010" and "XZEMTA1234" run past a code's
// length.
TEST(RuleCodeGrammar, Selectors) {
  const auto g = grammar();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},         {"Z", true},          {"ZE", true},        {"ZEMT", true},
      {"X", true},         {"XZE", true},        {"XZEMT", true},     {"ZEMTS", true},
      {"ZEMTS0", true},    {"ZEMTS00", true},    {"ZEMTS001", true},  {"XZEMTA", true},
      {"XZEMTA12", true},  {"ZEMTS0010", false}, {"zemt", false},     {"ZEMT1", false},
      {"ZM", false},       {"ZEMTSS", false},    {"XZEMTA1234", false}, {"XX", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(g.rule_selector_is_valid(text), valid) << text;
  }
}

TEST(RuleCodeGrammar, SelectorMatchesCodesItPrefixes) {
  const auto g = grammar();
  EXPECT_TRUE(policy::selector_matches_code(g, "ZEMTS", "ZEMTS001"));
  EXPECT_TRUE(policy::selector_matches_code(g, "Z", "ZEMTS001"));
  EXPECT_TRUE(policy::selector_matches_code(g, "ZEMTS001", "ZEMTS001"));
  EXPECT_FALSE(policy::selector_matches_code(g, "ZEMTS002", "ZEMTS001"));
  EXPECT_FALSE(policy::selector_matches_code(g, "X", "ZEMTS001"));
  // A prefix that is not a valid selector, or a code that is not exact, never matches.
  EXPECT_FALSE(policy::selector_matches_code(g, "ZEMTS0010", "ZEMTS0010"));
  EXPECT_FALSE(policy::selector_matches_code(g, "ZEMT", "ZEMTS01"));
}

}  // namespace
