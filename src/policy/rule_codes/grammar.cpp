/*
 * Decides, for the two namespaces of a ProductRuleCodeGrammar, which texts are exact rule codes
 * and which are selectors. Both checks split the text into a namespace and a tail of one capital
 * letter and digits, differing only in how many digits they allow; a selector may also stop
 * partway through a namespace.
 */
#include "policy/rule_codes/grammar.h"

#include <algorithm>

#include "base/ascii.h"

namespace policy {
namespace {

using base::is_ascii_digit;
using base::is_ascii_upper;

bool is_namespace_name(std::string_view name) {
  // Empty names are rejected; every character must be an ASCII capital.
  return !name.empty() && std::all_of(name.begin(), name.end(), is_ascii_upper);
}

// `tail` is what follows the namespace: a family letter and then digits, `digits` of them
// at most and `minimum_digits` at least.
bool is_family_tail(std::string_view tail, size_t minimum_digits, size_t digits) {
  if (tail.empty() || !is_ascii_upper(tail.front())) return false;
  const std::string_view number = tail.substr(1);
  return number.size() >= minimum_digits && number.size() <= digits &&
         std::all_of(number.begin(), number.end(), is_ascii_digit);
}

bool is_exact_in(std::string_view name_space, std::string_view text) {
  // Four is the family letter plus three digits: for namespace "AB", "ABC123" has length 6 and is
  // exact, "ABC12" is not.
  return text.size() == name_space.size() + 4 && text.starts_with(name_space) &&
         is_family_tail(text.substr(name_space.size()), 3, 3);
}

bool is_selector_in(std::string_view name_space, std::string_view text) {
  if (text.empty()) return false;
  // Text no longer than the namespace must be a prefix of it: for "AB", both "A" and "AB" are
  // valid.
  if (text.size() <= name_space.size()) return name_space.starts_with(text);
  // Longer text is the namespace, a letter and up to three digits: "ABC" and "ABC12" pass,
  // "ABC1234" fails.
  return text.starts_with(name_space) && is_family_tail(text.substr(name_space.size()), 0, 3);
}

}  // namespace

bool selector_matches_code(const RuleCodeGrammar& grammar, std::string_view selector,
                           std::string_view code) {
  // A selector that is not a prefix of the code fails before either grammar check runs.
  return code.starts_with(selector) && grammar.rule_code_is_exact(code) &&
         grammar.rule_selector_is_valid(selector);
}

std::expected<ProductRuleCodeGrammar, std::string> ProductRuleCodeGrammar::create(
    std::string product_namespace, std::string custom_namespace) {
  const bool valid = is_namespace_name(product_namespace) && is_namespace_name(custom_namespace) &&
                     custom_namespace.front() == 'X' && product_namespace != custom_namespace;
  if (!valid) return std::unexpected(std::string(kNamespaceError));
  return ProductRuleCodeGrammar(std::move(product_namespace), std::move(custom_namespace));
}

bool ProductRuleCodeGrammar::rule_code_is_exact(std::string_view text) const {
  return is_exact_in(product_namespace_, text) || is_exact_in(custom_namespace_, text);
}

bool ProductRuleCodeGrammar::rule_selector_is_valid(std::string_view text) const {
  return is_selector_in(product_namespace_, text) || is_selector_in(custom_namespace_, text);
}

}  // namespace policy
