// Which texts are rule codes and which are rule selectors.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace policy {

class RuleCodeGrammar {
 public:
  virtual ~RuleCodeGrammar() = default;

  // A namespace followed by a capital family letter and three digits.
  virtual bool rule_code_is_exact(std::string_view text) const = 0;
  // A non-empty prefix of a namespace, or a namespace followed by a family letter and up
  // to three digits.
  virtual bool rule_selector_is_valid(std::string_view text) const = 0;
};

// A selector matches a code it is a prefix of, when the code is exact and the selector valid.
bool selector_matches_code(const RuleCodeGrammar& grammar, std::string_view selector,
                           std::string_view code);

// Two namespaces of ASCII capitals: one for the product's own rules and one, starting with
// X, for rules a project defines. The product namespace is tried first.
class ProductRuleCodeGrammar final : public RuleCodeGrammar {
 public:
  static constexpr std::string_view kNamespaceError =
      "rule namespaces must be distinct ASCII uppercase names and the custom namespace must "
      "start with X";

  static std::expected<ProductRuleCodeGrammar, std::string> create(std::string product_namespace,
                                                                   std::string custom_namespace);

  bool rule_code_is_exact(std::string_view text) const override;
  bool rule_selector_is_valid(std::string_view text) const override;

  const std::string& product_namespace() const { return product_namespace_; }
  const std::string& custom_namespace() const { return custom_namespace_; }

 private:
  ProductRuleCodeGrammar(std::string product_namespace, std::string custom_namespace)
      : product_namespace_(std::move(product_namespace)),
        custom_namespace_(std::move(custom_namespace)) {}

  std::string product_namespace_;
  std::string custom_namespace_;
};

}  // namespace policy
