// The rule list of a request: the built-in catalogue joined with the request's custom
// rules.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/custom_rule.h"

namespace rilo {

// The catalogue entry of a custom rule; its source and host details stay behind.
RuleMetadata custom_rule_metadata(const CustomRule& rule);

// Built-in and custom entries sorted by code. Fails on a custom code outside the custom
// namespace ("invalid rilo rule code: {}") and on a code given twice ("duplicate rilo
// rule codes: {}").
std::expected<std::vector<RuleMetadata>, std::string> with_custom(
    std::span<const CustomRule> custom_rules);

}  // namespace rilo
