// Which rules a request selects: the configured `select` and `ignore` lists resolved
// over the request's rule list (see custom_rules.h for building that list).
#pragma once

#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "policy/policy/error.h"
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

// The message of a failed resolution.
std::string policy_error(const policy::PolicyError& error);

// Answers a ResolveRulesRequest text with the compact JSON array of selected codes.
std::expected<std::string, std::string> selected_codes_json(std::string_view request_text);

}  // namespace rilo
