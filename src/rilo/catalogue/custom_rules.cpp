/*
 * Merges a request's custom rules into the sorted built-in catalogue. Each custom code must pass
 * the product grammar's exact check and lie in the custom namespace before it is added. After
 * sorting, any two adjacent equal codes, built-in or custom, count as a duplicate.
 */
#include "rilo/catalogue/custom_rules.h"

#include <algorithm>

#include "base/pass_error.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/config/rule_codes.h"

namespace rilo {
namespace {

// Besides the exact grammar match, the code must be more than four bytes long and begin with
// kCustomNamespace.
bool is_custom_code(const policy::ProductRuleCodeGrammar& grammar, std::string_view code) {
  return grammar.rule_code_is_exact(code) && code.size() > 4 &&
         code.starts_with(kCustomNamespace);
}

}  // namespace

RuleMetadata custom_rule_metadata(const CustomRule& rule) {
  return RuleMetadata{
      .code = rule.code,
      .family = rule.family,
      .slug = rule.slug,
      .message = rule.message,
      .remediation = rule.remediation,
      .guidance = std::nullopt,
      .implementation_fingerprint = rule.implementation_fingerprint,
      .enabled_by_default = rule.enabled_by_default,
      .project_wide = rule.project_wide,
      .custom = true,
  };
}

// The first bad code in input order fails the call before any duplicate check. Because the list is
// sorted, the duplicate reported is the smallest code given twice.
std::expected<std::vector<RuleMetadata>, std::string> with_custom(
    std::span<const CustomRule> custom_rules) {
  // The grammar is obtained before anything else, so its failure is returned even when there are
  // no custom rules.
  ASSIGN_OR_RETURN(auto grammar, product_grammar());

  std::vector<RuleMetadata> rules = catalogue();
  rules.reserve(rules.size() + custom_rules.size());
  for (const CustomRule& rule : custom_rules) {
    if (!is_custom_code(grammar, rule.code)) {
      return std::unexpected("invalid rilo rule code: " + rule.code);
    }
    rules.push_back(custom_rule_metadata(rule));
  }
  sort_by_code(rules);

  const auto duplicate = std::ranges::adjacent_find(rules, {}, &RuleMetadata::code);
  if (duplicate != rules.end()) {
    return std::unexpected("duplicate rilo rule codes: " + duplicate->code);
  }
  return rules;
}

}  // namespace rilo
