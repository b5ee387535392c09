// Resolving selector groups against a rule list into the three tiers. Generic over the rule
// record: any list whose elements offer `policy_facts` (see rule_facts.h) will do. The
// templates only gather facts; the work happens once, in resolution.cpp.
#pragma once

#include <concepts>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/pass_error.h"
#include "policy/errors/policy_error.h"
#include "policy/rule_codes/grammar.h"
#include "policy/rule_codes/rule_facts.h"
#include "policy/rule_codes/selection.h"

namespace policy {

namespace detail {

std::vector<size_t> matching_rules(std::span<const RuleEntry> rules,
                                   std::span<const std::string> selectors, bool require_default,
                                   const RuleCodeGrammar& grammar);

std::expected<PolicyTiers, PolicyError> resolved_tiers(std::span<const RuleEntry> rules,
                                                       const PolicySelectors& selectors,
                                                       const RuleCodeGrammar& grammar);

std::expected<void, PolicyError> validate_selector_group(std::string_view group,
                                                         std::span<const std::string> selectors,
                                                         std::span<const RuleEntry> all_rules,
                                                         std::span<const RuleEntry> applicable,
                                                         const RuleCodeGrammar& grammar);

std::expected<PolicySelection, PolicyError> resolve_catalogue_policy(
    std::span<const RuleEntry> applicable, std::span<const RuleEntry> all_rules,
    const PolicySelectors& selectors, const RuleCodeGrammar& grammar);

// Fails when two selected rules (blocking, then warning) share an implementation key.
// `all_rules` must be the whole list, so that a position finds its entry.
std::expected<void, PolicyError> check_implementations(std::span<const RuleEntry> all_rules,
                                                       const PolicySelection& selection);

}  // namespace detail

// The rules some selector matches; with `require_default`, a rule not enabled by default
// is taken only when a selector names its exact code.
template <PolicyRuleList Rules>
std::vector<size_t> matching_rules(const Rules& rules, std::span<const std::string> selectors,
                                   bool require_default, const RuleCodeGrammar& grammar) {
  return detail::matching_rules(rule_entries(rules), selectors, require_default, grammar);
}

template <PolicyRuleList Rules>
std::expected<PolicyTiers, PolicyError> resolved_tiers(const Rules& rules,
                                                       const PolicySelectors& selectors,
                                                       const RuleCodeGrammar& grammar) {
  return detail::resolved_tiers(rule_entries(rules), selectors, grammar);
}

// `applicable` holds positions in `all_rules`.
template <PolicyRuleList Rules>
std::expected<void, PolicyError> validate_selector_group(std::string_view group,
                                                         std::span<const std::string> selectors,
                                                         const Rules& all_rules,
                                                         std::span<const size_t> applicable,
                                                         const RuleCodeGrammar& grammar) {
  const std::vector<RuleEntry> entries = rule_entries(all_rules);
  std::vector<RuleEntry> applicable_entries;
  applicable_entries.reserve(applicable.size());
  for (const size_t index : applicable) applicable_entries.push_back(entries.at(index));
  return detail::validate_selector_group(group, selectors, entries, applicable_entries, grammar);
}

template <PolicyRuleList Rules, typename Applicability>
  requires std::predicate<const Applicability&, const std::ranges::range_value_t<Rules>&>
std::expected<PolicySelection, PolicyError> resolve_catalogue_policy(
    const Rules& rules, const Applicability& applicability, const PolicySelectors& selectors,
    const RuleCodeGrammar& grammar) {
  const std::vector<RuleEntry> entries = rule_entries(rules);
  std::vector<RuleEntry> applicable;
  size_t index = 0;
  for (const auto& rule : rules) {
    if (applicability(rule)) applicable.push_back(entries[index]);
    ++index;
  }
  return detail::resolve_catalogue_policy(applicable, entries, selectors, grammar);
}

// The entry point: every rule is applicable, and no two selected rules may share an
// implementation.
template <PolicyRuleList Rules>
std::expected<PolicySelection, PolicyError> resolve_policy(const Rules& rules,
                                                           const PolicySelectors& selectors,
                                                           const RuleCodeGrammar& grammar) {
  const std::vector<RuleEntry> entries = rule_entries(rules);
  ASSIGN_OR_RETURN(auto selection,
                   detail::resolve_catalogue_policy(entries, entries, selectors, grammar));
  RETURN_IF_ERROR(detail::check_implementations(entries, selection));
  return selection;
}

}  // namespace policy
