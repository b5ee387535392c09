// The rule-code namespaces of this product and the grammar built from them.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "policy/rule_codes/grammar.h"

namespace rilo {

inline constexpr std::string_view kProductNamespace = "ZEMT";
// Project-defined rules live here, never in the product namespace.
inline constexpr std::string_view kCustomNamespace = "XZEMT";

// Built afresh by each operation that needs it.
std::expected<policy::ProductRuleCodeGrammar, std::string> product_grammar();

}  // namespace rilo
