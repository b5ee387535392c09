// Which rules a request selects: the configured `select` and `ignore` lists resolved
// over the request's rule list (see custom_rules.h for building that list).
#pragma once

#include <algorithm>
#include <expected>
#include <functional>
#include <map>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "policy/errors/policy_error.h"
#include "rilo/catalogue/custom_rules.h"
#include "rilo/catalogue/rule_metadata.h"

namespace rilo {

// The selected rules keyed by code, in byte-wise code order; a rule stage runs a check
// only when its code is a key.
using SelectedRuleMap = std::map<std::string, RuleMetadata>;

// The blocking rules, in rule-list order. Selecting any custom rule also selects the
// custom-rule coverage rule, unless an ignore entry removes it.
std::expected<std::vector<RuleMetadata>, std::string> select(
    std::span<const RuleMetadata> rules, std::span<const std::string> select_list,
    std::span<const std::string> ignore_list);

SelectedRuleMap selected_rule_map(std::span<const RuleMetadata> selected);

// Whether the rules hold a custom rule: selecting one also selects the coverage rule,
// and keeps results out of the cache unless the project says they can be cached.
// `rule_of` maps each element to its rule, for a selection held as positions.
template <std::ranges::input_range Rules, class RuleOf = std::identity>
bool selects_custom_rule(const Rules& rules, RuleOf rule_of = {}) {
  return std::ranges::any_of(
      rules, [&](const auto& element) { return std::invoke(rule_of, element).custom; });
}

// The message of a failed resolution.
std::string policy_error(const policy::PolicyError& error);

// Answers a ResolveRulesRequest text with the compact JSON array of selected codes.
std::expected<std::string, std::string> selected_codes_json(std::string_view request_text);

}  // namespace rilo
