/*
 * Tests how rule selectors turn a product's rules into tiers. matching_rules picks rule indices
 * for one selector list, resolve_policy places rules into blocking, warning and ignored from the
 * select, warn and ignore groups or returns the first error, resolve_catalogue_policy also leaves
 * out rules a predicate marks inapplicable, and validate_selector_group checks one group alone.
 * Results are indices into the rule vector, so each expectation depends on the order of
 * sample_rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy/rule_codes/resolution.h"

namespace {

using policy::PolicyError;
using policy::PolicySelectors;
using policy::PolicyTier;

// A rule record of its own, reached through argument-dependent lookup, as a product would.
namespace catalogue {
// A rule record of the test's own shape; policy only sees it through policy_facts.
struct Rule {
  std::string code;
  bool enabled_by_default = true;
  std::string implementation;
};
// An empty implementation falls back to the rule's own code, so a rule without one counts as its
// own implementation when duplicates are checked.
policy::RuleFacts policy_facts(const Rule& rule) {
  return {rule.code, rule.enabled_by_default, rule.implementation.empty() ? rule.code : rule.implementation};
}
}  // namespace catalogue

using catalogue::Rule;
using Rules = std::vector<Rule>;

// Built once on first use and shared by every test in this file.
const policy::ProductRuleCodeGrammar& grammar() {
  static const auto built = policy::ProductRuleCodeGrammar::create("ZEMT", "XZEMT").value();
  return built;
}

// ZEMTS001 (default), ZEMTS002 (not default), ZEMTL101, ZEMTX201, XZEMTA001 (not default).
Rules sample_rules() {
  // Indices used by the expectations below: 0 XZEMTA001, 1 ZEMTL101, 2 ZEMTS001, 3 ZEMTS002, 4
  // ZEMTX201.
  return {{"XZEMTA001", false, ""},
          {"ZEMTL101", true, ""},
          {"ZEMTS001", true, ""},
          {"ZEMTS002", false, ""},
          {"ZEMTX201", true, ""}};
}

// With require_default a prefix reaches only default rules, so "ZEMTS" yields {2}, and the
// non-default rule 3 or 0 comes in only by its exact code; {"Z","X"} yields {1,2,4} because "X"
// reaches only rule 0. Invalid selectors match nothing here rather than failing, and indices come
// back in ascending order.
TEST(MatchingRules, RequireDefaultTakesNonDefaultRulesOnlyByExactName) {
  const Rules rules = sample_rules();
  struct Case {
    std::vector<std::string> selectors;
    bool require_default;
    std::vector<size_t> expected;
  };
  const std::vector<Case> cases = {
      {{"ZEMTS"}, true, {2}},
      {{"ZEMTS", "ZEMTS002"}, true, {2, 3}},
      {{"ZEMTS"}, false, {2, 3}},
      {{"ZEMT"}, true, {1, 2, 4}},
      {{"Z", "X"}, true, {1, 2, 4}},
      {{"XZEMTA001"}, true, {0}},
      {{}, true, {}},
      {{"ZEMTQ"}, true, {}},
      {{"ZEMTS0010", "zemt"}, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(policy::matching_rules(rules, c.selectors, c.require_default, grammar()), c.expected);
  }
  EXPECT_TRUE(policy::matching_rules(Rules{}, std::vector<std::string>{"Z"}, false, grammar()).empty());
}

// ZEMTS01 has only two digits, so although "ZEMTS" prefixes it, only index 1 is returned.
TEST(MatchingRules, RulesWithInexactCodesAreNeverMatched) {
  const Rules rules = {{"ZEMTS01", true, ""}, {"ZEMTS001", true, ""}};
  EXPECT_EQ(policy::matching_rules(rules, std::vector<std::string>{"ZEMTS"}, false, grammar()),
            (std::vector<size_t>{1}));
}

// Selection lists all five rules each time. Ignore wins over select without an error: select ZEMT
// gives {1,2,4}, ignore ZEMTS takes 2 and also 3, leaving blocking {1,4}; the same code in select
// and ignore lands only in ignored.
TEST(ResolvePolicy, TiersFromSelectorGroups) {
  const Rules rules = sample_rules();
  struct Case {
    PolicySelectors selectors;
    std::vector<size_t> blocking;
    std::vector<size_t> warning;
    std::vector<size_t> ignored;
  };
  const std::vector<Case> cases = {
      {{{"ZEMTS"}, {}, {}}, {2}, {}, {}},
      {{{"ZEMTS", "ZEMTS002"}, {}, {}}, {2, 3}, {}, {}},
      {{{"ZEMT"}, {}, {"ZEMTS"}}, {1, 4}, {}, {2, 3}},
      {{{"ZEMT"}, {"XZEMTA001"}, {"ZEMTX"}}, {1, 2}, {0}, {4}},
      {{{"ZEMTS001"}, {}, {"ZEMTS001"}}, {}, {}, {2}},
      {{{}, {}, {}}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    auto selection = policy::resolve_policy(rules, c.selectors, grammar());
    ASSERT_TRUE(selection.has_value()) << selection.error().debug_text();
    EXPECT_EQ(selection->rules, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(selection->blocking, c.blocking);
    EXPECT_EQ(selection->warning, c.warning);
    EXPECT_EQ(selection->ignored, c.ignored);
  }
}

// Select is checked before warn and ignore, so bad warn and ignore entries go unreported while
// select fails; "ZEMTQ" is a valid selector matching nothing, unlike the invalid "ZEMT1". A rule
// reached by both select and warn, or warn and ignore, is a tier conflict; with select ZEMTL the
// conflict names ZEMTL101, since ZEMTS001 was never selected.
TEST(ResolvePolicy, FirstErrorInGroupAndTierOrder) {
  const Rules rules = sample_rules();
  struct Case {
    PolicySelectors selectors;
    PolicyError expected;
  };
  const std::vector<Case> cases = {
      {{{"ZEMTQ"}, {}, {}}, PolicyError::SelectorMatchesNoConfiguredRule{"select", "ZEMTQ"}},
      {{{"ZEMT1"}, {}, {}}, PolicyError::InvalidSelector{"select", "ZEMT1"}},
      {{{""}, {}, {}}, PolicyError::InvalidSelector{"select", ""}},
      {{{"ZEMT"}, {"zemt"}, {}}, PolicyError::InvalidSelector{"warn", "zemt"}},
      {{{"ZEMT"}, {}, {"ZEMTS009"}},
       PolicyError::SelectorMatchesNoConfiguredRule{"ignore", "ZEMTS009"}},
      // Validation of select comes before anything in the other groups.
      {{{"ZEMTQ"}, {"bad"}, {"bad"}},
       PolicyError::SelectorMatchesNoConfiguredRule{"select", "ZEMTQ"}},
      {{{"ZEMTS001"}, {"ZEMTS001"}, {}},
       policy::tier_conflict("ZEMTS001", PolicyTier::Blocking, PolicyTier::Warning)},
      {{{"ZEMTL"}, {"ZEMTS001", "ZEMTL"}, {}},
       policy::tier_conflict("ZEMTL101", PolicyTier::Blocking, PolicyTier::Warning)},
      {{{}, {"ZEMTS"}, {"ZEMTS001"}},
       policy::tier_conflict("ZEMTS001", PolicyTier::Warning, PolicyTier::Ignored)},
  };
  for (const Case& c : cases) {
    auto selection = policy::resolve_policy(rules, c.selectors, grammar());
    ASSERT_FALSE(selection.has_value()) << c.expected.debug_text();
    EXPECT_EQ(selection.error(), c.expected) << selection.error().debug_text();
  }
}

// Rules 0 and 2 share "shared", so selecting both as blocking fails naming them in index order.
TEST(ResolvePolicy, SelectedRulesMustNotShareAnImplementation) {
  const Rules rules = {{"ZEMTA001", true, "shared"},
                       {"ZEMTB001", true, "own"},
                       {"ZEMTC001", true, "shared"}};
  auto blocking_pair = policy::resolve_policy(rules, {{"ZEMT"}, {}, {}}, grammar());
  ASSERT_FALSE(blocking_pair.has_value());
  EXPECT_EQ(blocking_pair.error(),
            (PolicyError{PolicyError::DuplicateImplementation{"ZEMTA001", "ZEMTC001", "shared"}}));

  // Blocking is walked before warning, so the blocking rule is the one recorded first.
  auto across_tiers = policy::resolve_policy(rules, {{"ZEMTC"}, {"ZEMTA"}, {}}, grammar());
  ASSERT_FALSE(across_tiers.has_value());
  EXPECT_EQ(across_tiers.error(),
            (PolicyError{PolicyError::DuplicateImplementation{"ZEMTC001", "ZEMTA001", "shared"}}));

  // Ignoring ZEMTC001 removes it from the comparison, so only non-ignored rules must have distinct
  // implementations.
  EXPECT_TRUE(policy::resolve_policy(rules, {{"ZEMT"}, {}, {"ZEMTC"}}, grammar()).has_value());
}

// The predicate rejects the ZEMTS family, so rules 2 and 3 drop out of the selection entirely; a
// selector reaching only those rules fails, with the flag true for the exact code ZEMTS001 and
// false for the prefix ZEMTS.
TEST(ResolveCataloguePolicy, InapplicableRulesAreReportedAndLeftOut) {
  const Rules rules = sample_rules();
  const auto not_family_s = [](const Rule& rule) { return !rule.code.starts_with("ZEMTS"); };

  auto selection = policy::resolve_catalogue_policy(rules, not_family_s, {{"ZEMT"}, {}, {}}, grammar());
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->rules, (std::vector<size_t>{0, 1, 4}));
  EXPECT_EQ(selection->blocking, (std::vector<size_t>{1, 4}));

  struct Case {
    PolicySelectors selectors;
    PolicyError expected;
  };
  const std::vector<Case> cases = {
      {{{"ZEMTS001"}, {}, {}},
       PolicyError::SelectorMatchesOnlyInapplicableRules{"select", "ZEMTS001", true}},
      {{{}, {}, {"ZEMTS"}},
       PolicyError::SelectorMatchesOnlyInapplicableRules{"ignore", "ZEMTS", false}},
  };
  for (const Case& c : cases) {
    auto failed = policy::resolve_catalogue_policy(rules, not_family_s, c.selectors, grammar());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), c.expected) << failed.error().debug_text();
  }
}

// With applicable {1,4}, "ZEMTS" reaches only rules 2 and 3 and fails, so "ZEMTQ" after it is
// never checked; in the last call "ZEMTQ" fails first, so the invalid "!" is never reached.
TEST(ValidateSelectorGroup, StopsAtTheFirstFailingSelector) {
  const Rules rules = sample_rules();
  const std::vector<size_t> applicable = {1, 4};
  const auto validate = [&](std::vector<std::string> selectors) {
    return policy::validate_selector_group("warn", selectors, rules, applicable, grammar());
  };
  EXPECT_TRUE(validate({}).has_value());
  EXPECT_TRUE(validate({"Z", "ZEMTL101"}).has_value());
  EXPECT_EQ(validate({"ZEMTL", "ZEMTS", "ZEMTQ"}).error(),
            (PolicyError{PolicyError::SelectorMatchesOnlyInapplicableRules{"warn", "ZEMTS", false}}));
  EXPECT_EQ(validate({"ZEMTQ", "!"}).error(),
            (PolicyError{PolicyError::SelectorMatchesNoConfiguredRule{"warn", "ZEMTQ"}}));
}

TEST(PolicyError, DebugTextNamesVariantAndFields) {
  struct Case {
    PolicyError error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {policy::tier_conflict("ZEMTS001", PolicyTier::Blocking, PolicyTier::Warning),
       R"(TierConflict { code: "ZEMTS001", first: Blocking, second: Warning })"},
      {policy::tier_conflict("ZEMTS001", PolicyTier::Warning, PolicyTier::Ignored),
       R"(TierConflict { code: "ZEMTS001", first: Warning, second: Ignored })"},
      {PolicyError::InvalidSelector{"select", "a\"b\\c\td\x1b"},
       R"(InvalidSelector { group: "select", selector: "a\"b\\c\td\u{1b}" })"},
      {PolicyError::SelectorMatchesNoConfiguredRule{"ignore", "ZEMTQ"},
       R"(SelectorMatchesNoConfiguredRule { group: "ignore", selector: "ZEMTQ" })"},
      {PolicyError::SelectorMatchesOnlyInapplicableRules{"warn", "ZEMTS001", true},
       R"(SelectorMatchesOnlyInapplicableRules { group: "warn", selector: "ZEMTS001", exact: true })"},
      {PolicyError::SelectorMatchesOnlyInapplicableRules{"warn", "ZEMTS", false},
       R"(SelectorMatchesOnlyInapplicableRules { group: "warn", selector: "ZEMTS", exact: false })"},
      {PolicyError::DuplicateImplementation{"ZEMTA001", "ZEMTC001", "shared"},
       R"(DuplicateImplementation { first_code: "ZEMTA001", second_code: "ZEMTC001", implementation_code: "shared" })"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.debug_text(), c.text);
}

}  // namespace
