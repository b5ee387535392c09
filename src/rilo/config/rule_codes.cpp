/*
 * Builds the rule-code grammar from the product and custom namespaces; creation may fail with a
 * message.
 */
#include "rilo/config/rule_codes.h"

namespace rilo {

std::expected<policy::ProductRuleCodeGrammar, std::string> product_grammar() {
  return policy::ProductRuleCodeGrammar::create(std::string(kProductNamespace),
                                                std::string(kCustomNamespace));
}

}  // namespace rilo
