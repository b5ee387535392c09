// What the policy needs to know of a rule record. A rule type takes part by offering
// `policy_facts(const Rule&)`, found next to the type (argument-dependent lookup); the
// views it returns must stay valid while the policy call runs.
#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <string_view>
#include <vector>

namespace policy {

struct RuleFacts {
  std::string_view code;
  bool enabled_by_default = false;
  // Rules sharing a key share one implementation and must not both be selected.
  std::string_view implementation_key;
};

inline RuleFacts policy_facts(const RuleFacts& facts) { return facts; }

template <typename Rule>
concept PolicyRule = requires(const Rule& rule) {
  { policy_facts(rule) } -> std::convertible_to<RuleFacts>;
};

template <typename Rules>
concept PolicyRuleList =
    std::ranges::forward_range<const Rules> && PolicyRule<std::ranges::range_value_t<Rules>>;

// A rule seen through its facts, with its position in the caller's list.
struct RuleEntry {
  size_t index = 0;
  RuleFacts facts;
};

template <PolicyRuleList Rules>
std::vector<RuleEntry> rule_entries(const Rules& rules) {
  std::vector<RuleEntry> entries;
  size_t index = 0;
  for (const auto& rule : rules) entries.push_back(RuleEntry{index++, policy_facts(rule)});
  return entries;
}

}  // namespace policy
