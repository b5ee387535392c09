/*
 * Validates the configuration against the rule list by scanning the rule metadata linearly.
 * check_exception_rules gathers every exception code that is absent from the list and reports all
 * of them in one message. check_ignore_selectors stops at the first selector that is a prefix of
 * no code. Both only read their inputs and can run in either order.
 */
#include "rilo/engine/rule_list_checks.h"

#include <set>
#include <string_view>

namespace rilo {
namespace {

// Only an exact match counts here; a prefix of a code is not enough.
bool is_known_code(std::span<const RuleMetadata> rules, std::string_view code) {
  for (const RuleMetadata& rule : rules) {
    if (rule.code == code) return true;
  }
  return false;
}

// An empty selector is a prefix of every code, so it matches whenever the list is non-empty;
// against an empty list nothing matches.
bool selector_matches_any(std::span<const RuleMetadata> rules, std::string_view selector) {
  for (const RuleMetadata& rule : rules) {
    if (std::string_view(rule.code).starts_with(selector)) return true;
  }
  return false;
}

}  // namespace

std::expected<void, std::string> check_exception_rules(const RiloConfig& config,
                                                       std::span<const RuleMetadata> rules) {
  std::set<std::string> unknown;  // byte-wise order, each code once
  for (const RuleException& exception : config.rule_exceptions) {
    if (!is_known_code(rules, exception.rule)) unknown.insert(exception.rule);
  }
  // With no unknown codes the call succeeds and no message is built.
  if (unknown.empty()) return {};
  std::string message = "rilo exceptions target unknown rules: ";
  bool first = true;
  // Codes are joined with ", " in set order; for example, unknown codes B2 and A1 give "rilo
  // exceptions target unknown rules: A1, B2".
  for (const std::string& code : unknown) {
    if (!first) message += ", ";
    message += code;
    first = false;
  }
  return std::unexpected(std::move(message));
}

std::expected<void, std::string> check_ignore_selectors(const RiloConfig& config,
                                                        std::span<const RuleMetadata> rules) {
  for (const RuleIgnore& ignore : config.rule_ignores) {
    for (const std::string& selector : ignore.rules) {
      if (!selector_matches_any(rules, selector)) {
        return std::unexpected("rilo rule-ignore selector matches no rules: " + selector);
      }
    }
  }
  return {};
}

}  // namespace rilo
