#include "rilo/catalogue/selection.h"

#include <algorithm>

#include "base/pass_error.h"
#include "policy/rule_codes/resolution.h"
#include "rilo/catalogue/rule_policy_facts.h"
#include "rilo/catalogue/rule_registry.h"
#include "rilo/config/rule_codes.h"

namespace rilo {
namespace {

// Selected whenever a custom rule is: it checks that custom rules are tested.
constexpr RuleCode kCustomRuleCoverage = rule_code("custom-rule-test-coverage");

// Only the blocking tier matters here: the warn group is always empty.
std::expected<std::vector<size_t>, std::string> blocking_rules(
    std::span<const RuleMetadata> rules, policy::PolicySelectors selectors,
    const policy::RuleCodeGrammar& grammar) {
  ASSIGN_OR_RETURN(policy::PolicySelection selection,
                   policy::resolve_policy(rules, selectors, grammar), policy_error);
  return std::move(selection.blocking);
}

}  // namespace

std::expected<std::vector<RuleMetadata>, std::string> select(
    std::span<const RuleMetadata> rules, std::span<const std::string> select_list,
    std::span<const std::string> ignore_list) {
  ASSIGN_OR_RETURN(auto grammar, product_grammar());

  std::vector<std::string> selectors(select_list.begin(), select_list.end());
  // Ignores are left out here so that an ignored custom rule still pulls in the
  // coverage rule, which an ignore entry may then remove in turn.
  ASSIGN_OR_RETURN(auto first,
                   blocking_rules(rules, {.select = selectors, .warn = {}, .ignore = {}}, grammar));
  const auto rule_at = [&](size_t i) -> const RuleMetadata& { return rules[i]; };
  if (selects_custom_rule(first, rule_at) &&
      std::ranges::find(selectors, kCustomRuleCoverage.text()) == selectors.end()) {
    selectors.emplace_back(kCustomRuleCoverage.text());
  }

  std::vector<std::string> ignores(ignore_list.begin(), ignore_list.end());
  ASSIGN_OR_RETURN(
      const std::vector<size_t> second,
      blocking_rules(rules,
                     {.select = std::move(selectors), .warn = {}, .ignore = std::move(ignores)},
                     grammar));

  std::vector<RuleMetadata> selected;
  selected.reserve(second.size());
  for (const size_t i : second) selected.push_back(rules[i]);
  return selected;
}

SelectedRuleMap selected_rule_map(std::span<const RuleMetadata> selected) {
  SelectedRuleMap map;
  for (const RuleMetadata& rule : selected) map.emplace(rule.code, rule);
  return map;
}

}  // namespace rilo
