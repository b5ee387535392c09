// Every built-in rule's code, written here and nowhere else, with the slug the code
// names the rule by, and the families the codes fall into.
//
// Code that runs or describes a built-in rule names it by slug through rule_code():
//
//   {{rule_code("nested-cte")}, CheckGate::Always, each_rule<check_nested_with>},
//   selected_rule(selected, rule_code("domain-level-layout"));
//
// The lookup happens when the program compiles, so a slug that names no rule does not
// compile, and the catalogue (builtin_rules.cpp) checks at compile time that it holds one
// entry for each rule here and none besides. A model check or project pass therefore
// cannot name a code that the catalogue lacks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/ascii.h"
#include "rilo/config/rule_codes.h"

namespace rilo {

struct RegisteredRule {
  std::string_view code;
  std::string_view slug;
};

// Grouped by family letter, each family in ascending code order, families in the order
// they are documented. The catalogue answers in byte-wise code order whatever this is.
inline constexpr RegisteredRule kRuleRegistry[] = {
    {"ZEMTS000", "cte-comment-discipline"},
    {"ZEMTS001", "cte-only-body"},
    {"ZEMTS002", "single-terminal-select"},
    {"ZEMTS101", "dependency-import-ctes"},
    {"ZEMTS201", "select-star-discipline"},
    {"ZEMTS202", "set-operation-star"},
    {"ZEMTS301", "nested-cte"},
    {"ZEMTS302", "recursive-cte"},
    {"ZEMTS401", "view-marker"},
    {"ZEMTS501", "descriptive-cte-name"},
    {"ZEMTL001", "forward-only-references"},
    {"ZEMTL101", "declared-table-references"},
    {"ZEMTR001", "model-name-grammar"},
    {"ZEMTR002", "folder-layer"},
    {"ZEMTR201", "source-token-policy"},
    {"ZEMTR301", "reference-name-policy"},
    {"ZEMTR401", "contract-enforced-required"},
    {"ZEMTR500", "domain-level-layout"},
    {"ZEMTR501", "owner-leaf-or-branch"},
    {"ZEMTR502", "maximum-subdomain-depth"},
    {"ZEMTR503", "shared-owner-prefix"},
    {"ZEMTJ001", "no-comma-join"},
    {"ZEMTJ002", "no-cross-join"},
    {"ZEMTJ101", "explicit-join-key"},
    {"ZEMTN001", "boolean-column-name"},
    {"ZEMTN002", "timestamp-column-name"},
    {"ZEMTN003", "date-column-name"},
    {"ZEMTH001", "named-enum-decisions"},
    {"ZEMTH002", "named-numeric-decisions"},
    {"ZEMTH101", "duplicate-enums"},
    {"ZEMTH201", "declaration-domain-placement"},
    {"ZEMTH301", "declaration-container-shape"},
    {"ZEMTH302", "declaration-container-depth"},
    {"ZEMTH303", "declaration-container-capacity"},
    {"ZEMTH304", "declaration-bucket-name"},
    {"ZEMTH305", "declaration-container-prefix"},
    {"ZEMTT001", "canonical-test-roots"},
    {"ZEMTT002", "test-filename-grammar"},
    {"ZEMTT003", "semantic-test-mirroring"},
    {"ZEMTT004", "structured-test-name"},
    {"ZEMTT101", "scenario-business-description"},
    {"ZEMTX001", "minimum-audits"},
    {"ZEMTX002", "minimum-tests"},
    {"ZEMTX201", "custom-rule-test-coverage"},
};

// The family letter follows the product namespace in a code; two letters share "layers".
struct RuleFamily {
  char letter;
  std::string_view word;

  // Whether `code` is a built-in code of this family.
  constexpr bool holds(std::string_view code) const {
    return code.size() > kProductNamespace.size() && code.starts_with(kProductNamespace) &&
           code[kProductNamespace.size()] == letter;
  }
};

inline constexpr RuleFamily kRuleFamilies[] = {
    {'S', "structure"}, {'L', "layers"},  {'R', "layers"},    {'J', "joins"},
    {'N', "naming"},    {'H', "hygiene"}, {'T', "sql-tests"}, {'X', "tests"},
};

// The family word of a built-in code; empty for any other text.
constexpr std::string_view family_of(std::string_view code) {
  for (const RuleFamily& family : kRuleFamilies) {
    if (family.holds(code)) return family.word;
  }
  return {};
}

// The one family with this word. "layers", which two letters share, names none.
consteval RuleFamily rule_family(std::string_view word) {
  const auto named = [&](const RuleFamily& family) { return family.word == word; };
  if (std::ranges::count_if(kRuleFamilies, named) != 1) {
    throw "rule_family: no single rule family has this word";
  }
  return *std::ranges::find_if(kRuleFamilies, named);
}

// A built-in rule's code, obtained only from the registry (rule_code), or no code at all
// for an unused slot of a table.
class RuleCode {
 public:
  constexpr RuleCode() = default;

  constexpr std::string_view text() const { return code_; }
  constexpr operator std::string_view() const { return code_; }
  constexpr bool empty() const { return code_.empty(); }

  friend constexpr bool operator==(RuleCode, RuleCode) = default;

 private:
  friend consteval RuleCode rule_code(std::string_view slug);
  constexpr explicit RuleCode(std::string_view code) : code_(code) {}

  std::string_view code_;
};

// The code of the built-in rule with this slug, looked up when the program compiles.
consteval RuleCode rule_code(std::string_view slug) {
  for (const RegisteredRule& rule : kRuleRegistry) {
    if (rule.slug == slug) return RuleCode(rule.code);
  }
  throw "rule_code: no built-in rule has this slug";
}

namespace rule_registry_checks {

using base::is_ascii_digit;

// The product namespace, a family letter and three digits.
constexpr bool is_builtin_code(std::string_view code) {
  const size_t letter = kProductNamespace.size();
  return code.size() == letter + 4 && !family_of(code).empty() &&
         is_ascii_digit(code[letter + 1]) && is_ascii_digit(code[letter + 2]) &&
         is_ascii_digit(code[letter + 3]);
}

// Lower-case words joined by single hyphens.
constexpr bool is_slug(std::string_view slug) {
  if (slug.empty() || slug.front() == '-' || slug.back() == '-') return false;
  for (size_t i = 0; i < slug.size(); ++i) {
    const char c = slug[i];
    const bool word_char = base::is_ascii_lower(c) || is_ascii_digit(c);
    if (!word_char && !(c == '-' && slug[i - 1] != '-')) return false;
  }
  return true;
}

constexpr bool well_formed() {
  for (size_t i = 0; i < std::size(kRuleRegistry); ++i) {
    const RegisteredRule& rule = kRuleRegistry[i];
    if (!is_builtin_code(rule.code) || !is_slug(rule.slug)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kRuleRegistry[j].code == rule.code || kRuleRegistry[j].slug == rule.slug) return false;
    }
  }
  return true;
}

}  // namespace rule_registry_checks

static_assert(rule_registry_checks::well_formed(),
              "every registered code is the product namespace, a family letter and three "
              "digits, every slug lower-case words joined by hyphens, and neither repeats");

}  // namespace rilo
