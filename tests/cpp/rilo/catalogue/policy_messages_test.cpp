/*
 * Checks the text rilo::policy_error gives for each PolicyError kind, and that
 * rilo::selected_rule_map keys a selection by rule code in sorted order. The two selector kinds
 * read as sentences that name the selector. The other kinds fall back to "invalid rilo policy: "
 * followed by a debug form that lists every field by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"

namespace {

using policy::PolicyError;
using policy::PolicyTier;

// Selection over one configuration never produces the last three kinds (no warn group,
// every rule applicable, codes unique), so they are built here by hand.
TEST(PolicyError, NamesTheSelectorOrFallsBackToTheDebugText) {
  struct Case {
    PolicyError error;
    std::string message;
  };
  const Case cases[] = {
      {PolicyError::InvalidSelector{"ignore", "zemt"}, "malformed rilo rule selector: zemt"},
      {PolicyError::SelectorMatchesNoConfiguredRule{"select", "ZEMTQ"},
       "rilo rule selector matches no rules: ZEMTQ"},
      {PolicyError::SelectorMatchesOnlyInapplicableRules{"warn", "ZEMTS001", true},
       R"(invalid rilo policy: SelectorMatchesOnlyInapplicableRules { group: "warn", )"
       R"(selector: "ZEMTS001", exact: true })"},
      {policy::tier_conflict("ZEMTS001", PolicyTier::Blocking, PolicyTier::Warning),
       R"(invalid rilo policy: TierConflict { code: "ZEMTS001", first: Blocking, )"
       R"(second: Warning })"},
      {PolicyError::DuplicateImplementation{"XZEMTA001", "XZEMTA002", "X\"1"},
       R"(invalid rilo policy: DuplicateImplementation { first_code: "XZEMTA001", )"
       R"(second_code: "XZEMTA002", implementation_code: "X\"1" })"},
  };
  // In the debug form strings are quoted and inner quotes escaped, so the implementation code X"1
  // appears as "X\"1", while tiers and booleans are written bare.
  for (const Case& c : cases) EXPECT_EQ(rilo::policy_error(c.error), c.message);
}

TEST(SelectedRuleMap, KeysTheSelectionByCode) {
  const std::vector<rilo::RuleMetadata> all = rilo::catalogue();
  // The rules are taken out of order, as indices 40, 3 and 0. The checks below then pass only if
  // the map sorts by code, all[0]'s code sorts first and all[40]'s last. The catalogue must hold
  // at least 41 rules.
  const std::vector<rilo::RuleMetadata> selected = {all[40], all[3], all[0]};
  const rilo::SelectedRuleMap map = rilo::selected_rule_map(selected);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.begin()->first, all[0].code);
  EXPECT_EQ(std::prev(map.end())->second, all[40]);
  EXPECT_EQ(map.at(all[3].code), all[3]);
  EXPECT_FALSE(map.contains(all[1].code));
}

}  // namespace
