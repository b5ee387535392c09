#include "rilo/catalogue/selection.h"

#include <algorithm>

#include "policy/policy/resolution.h"
#include "rilo/config/rule_codes.h"
#include "rilo/catalogue/rule_policy_facts.h"

namespace rilo {
namespace {

// Only the blocking tier matters here: the warn group is always empty.
std::expected<std::vector<size_t>, std::string> blocking_rules(
    std::span<const RuleMetadata> rules, policy::PolicySelectors selectors,
    const policy::RuleCodeGrammar& grammar) {
  auto selection = policy::resolve_policy(rules, selectors, grammar);
  if (!selection) return std::unexpected(policy_error(selection.error()));
  return std::move(selection->blocking);
}

}  // namespace

std::expected<std::vector<RuleMetadata>, std::string> select(
    std::span<const RuleMetadata> rules, std::span<const std::string> select_list,
    std::span<const std::string> ignore_list) {
  auto grammar = product_grammar();
  if (!grammar) return std::unexpected(grammar.error());

  std::vector<std::string> selectors(select_list.begin(), select_list.end());
  // Ignores are left out here so that an ignored custom rule still pulls in the
  // coverage rule, which an ignore entry may then remove in turn.
  auto first = blocking_rules(rules, {.select = selectors, .warn = {}, .ignore = {}}, *grammar);
  if (!first) return std::unexpected(first.error());
  const auto rule_at = [&](size_t i) -> const RuleMetadata& { return rules[i]; };
  if (selects_custom_rule(*first, rule_at) &&
      std::ranges::find(selectors, kCustomRuleCoverageCode) == selectors.end()) {
    selectors.emplace_back(kCustomRuleCoverageCode);
  }

  std::vector<std::string> ignores(ignore_list.begin(), ignore_list.end());
  auto second = blocking_rules(
      rules, {.select = std::move(selectors), .warn = {}, .ignore = std::move(ignores)},
      *grammar);
  if (!second) return std::unexpected(second.error());

  std::vector<RuleMetadata> selected;
  selected.reserve(second->size());
  for (const size_t i : *second) selected.push_back(rules[i]);
  return selected;
}

SelectedRuleMap selected_rule_map(std::span<const RuleMetadata> selected) {
  SelectedRuleMap map;
  for (const RuleMetadata& rule : selected) map.emplace(rule.code, rule);
  return map;
}

}  // namespace rilo
