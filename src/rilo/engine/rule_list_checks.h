// Checks that the configuration's exceptions and ignores speak about rules the request
// knows, before any rule runs.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/config/config.h"

namespace rilo {

// Every `rule_exceptions` rule must be a code of the rule list (selected or not); the
// unknown ones are listed once each, byte-wise ascending:
// "rilo exceptions target unknown rules: {}".
std::expected<void, std::string> check_exception_rules(const RiloConfig& config,
                                                       std::span<const RuleMetadata> rules);

// Every `rule_ignores` selector must be a prefix of some code of the rule list; the first
// one that is not fails: "rilo rule-ignore selector matches no rules: {}".
std::expected<void, std::string> check_ignore_selectors(const RiloConfig& config,
                                                        std::span<const RuleMetadata> rules);

}  // namespace rilo
