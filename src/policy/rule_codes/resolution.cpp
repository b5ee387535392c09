/*
 * Resolves the select, warn and ignore groups of selectors against a list of rule entries.
 * resolve_catalogue_policy first validates each group, then resolved_tiers matches each group and
 * settles the overlaps into blocking, warning and ignored; check_implementations then refuses two
 * selected rules with one implementation key. Matched entries are pointers into the caller's span,
 * and codes are views of entry text, so the span must outlive them.
 */
#include "policy/rule_codes/resolution.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/pass_error.h"

namespace policy::detail {
namespace {

using Entries = std::vector<const RuleEntry*>;

// Whether each selector is valid, decided once per group instead of once per rule.
std::vector<bool> selector_validity(std::span<const std::string> selectors,
                                    const RuleCodeGrammar& grammar) {
  std::vector<bool> valid;
  valid.reserve(selectors.size());
  for (const std::string& selector : selectors) {
    valid.push_back(grammar.rule_selector_is_valid(selector));
  }
  return valid;
}

Entries match_entries(std::span<const RuleEntry> rules, std::span<const std::string> selectors,
                      bool require_default, const RuleCodeGrammar& grammar) {
  Entries matched;
  // An empty group matches nothing, so its validity is never computed.
  if (selectors.empty()) return matched;
  const std::vector<bool> valid = selector_validity(selectors, grammar);
  for (const RuleEntry& rule : rules) {
    const std::string_view code = rule.facts.code;
    // A rule whose code is not exact is never matched by any selector.
    if (!grammar.rule_code_is_exact(code)) continue;
    bool any_match = false;
    bool named_exactly = false;
    for (size_t i = 0; i < selectors.size(); ++i) {
      // Invalid selectors are skipped here; validate_selector_group is where they are reported.
      if (!valid[i] || !code.starts_with(selectors[i])) continue;
      any_match = true;
      named_exactly = named_exactly || selectors[i] == code;
    }
    if (!any_match) continue;
    // For namespace "AB", selector "AB" skips a rule "ABC123" that is off by default, while
    // selector "ABC123" takes it.
    if (require_default && !named_exactly && !rule.facts.enabled_by_default) continue;
    // Results follow rule order, not selector order, and each rule appears at most once.
    matched.push_back(&rule);
  }
  return matched;
}

std::vector<size_t> indices_of(const Entries& entries) {
  std::vector<size_t> indices;
  indices.reserve(entries.size());
  for (const RuleEntry* entry : entries) indices.push_back(entry->index);
  return indices;
}

std::unordered_set<std::string_view> codes_of(const Entries& entries) {
  std::unordered_set<std::string_view> codes;
  for (const RuleEntry* entry : entries) codes.insert(entry->facts.code);
  return codes;
}

const RuleEntry* first_with_code_in(const Entries& entries,
                                    const std::unordered_set<std::string_view>& codes) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&codes](const RuleEntry* e) {
    return codes.contains(e->facts.code);
  });
  return found == entries.end() ? nullptr : *found;
}

bool matches_any(std::span<const RuleEntry> rules, std::string_view selector,
                 const RuleCodeGrammar& grammar) {
  return std::any_of(rules.begin(), rules.end(), [&](const RuleEntry& rule) {
    return selector_matches_code(grammar, selector, rule.facts.code);
  });
}

}  // namespace

std::vector<size_t> matching_rules(std::span<const RuleEntry> rules,
                                   std::span<const std::string> selectors, bool require_default,
                                   const RuleCodeGrammar& grammar) {
  return indices_of(match_entries(rules, selectors, require_default, grammar));
}

std::expected<PolicyTiers, PolicyError> resolved_tiers(std::span<const RuleEntry> rules,
                                                       const PolicySelectors& selectors,
                                                       const RuleCodeGrammar& grammar) {
  // The ignore group takes rules whether or not they are enabled by default.
  const Entries ignored = match_entries(rules, selectors.ignore, false, grammar);
  const auto ignored_codes = codes_of(ignored);
  Entries blocking = match_entries(rules, selectors.select, true, grammar);
  // Ignore overrides select without error, but it does not shrink the warning tier.
  std::erase_if(blocking, [&](const RuleEntry* e) { return ignored_codes.contains(e->facts.code); });
  const Entries warning = match_entries(rules, selectors.warn, true, grammar);

  // After ignores are removed, a code in both blocking and warning is an error; the one reported
  // is the first in rule order.
  if (const RuleEntry* both = first_with_code_in(blocking, codes_of(warning))) {
    return std::unexpected(
        tier_conflict(std::string(both->facts.code), PolicyTier::Blocking, PolicyTier::Warning));
  }
  // Warning is not reduced by ignores, so an overlap there is reported instead.
  if (const RuleEntry* both = first_with_code_in(warning, ignored_codes)) {
    return std::unexpected(
        tier_conflict(std::string(both->facts.code), PolicyTier::Warning, PolicyTier::Ignored));
  }
  return PolicyTiers{indices_of(blocking), indices_of(warning), indices_of(ignored)};
}

std::expected<void, PolicyError> validate_selector_group(std::string_view group,
                                                         std::span<const std::string> selectors,
                                                         std::span<const RuleEntry> all_rules,
                                                         std::span<const RuleEntry> applicable,
                                                         const RuleCodeGrammar& grammar) {
  for (const std::string& selector : selectors) {
    // Groups are checked in turn, selectors in order, and the first failure is returned.
    if (!grammar.rule_selector_is_valid(selector)) {
      return std::unexpected(PolicyError::InvalidSelector{std::string(group), selector});
    }
    if (matches_any(applicable, selector, grammar)) continue;
    // The error records whether the selector was an exact code, separating a rule named outright
    // from a prefix that only reaches rules outside `applicable`.
    if (matches_any(all_rules, selector, grammar)) {
      return std::unexpected(PolicyError::SelectorMatchesOnlyInapplicableRules{
          std::string(group), selector, grammar.rule_code_is_exact(selector)});
    }
    return std::unexpected(PolicyError::SelectorMatchesNoConfiguredRule{std::string(group), selector});
  }
  return {};
}

std::expected<PolicySelection, PolicyError> resolve_catalogue_policy(
    std::span<const RuleEntry> applicable, std::span<const RuleEntry> all_rules,
    const PolicySelectors& selectors, const RuleCodeGrammar& grammar) {
  // Pointers avoid copying the groups; this order decides which group's error is reported first.
  const std::pair<std::string_view, const std::vector<std::string>*> groups[] = {
      {"select", &selectors.select}, {"warn", &selectors.warn}, {"ignore", &selectors.ignore}};
  for (const auto& [name, group] : groups) {
    RETURN_IF_ERROR(validate_selector_group(name, *group, all_rules, applicable, grammar));
  }
  // Tiers are matched only over applicable rules, and each holds the entries' own index values.
  ASSIGN_OR_RETURN(auto tiers, resolved_tiers(applicable, selectors, grammar));

  PolicySelection selection;
  selection.rules.reserve(applicable.size());
  // Every applicable rule is selected, whatever its tier.
  for (const RuleEntry& rule : applicable) selection.rules.push_back(rule.index);
  selection.blocking = std::move(tiers.blocking);
  selection.warning = std::move(tiers.warning);
  selection.ignored = std::move(tiers.ignored);
  return selection;
}

std::expected<void, PolicyError> check_implementations(std::span<const RuleEntry> all_rules,
                                                       const PolicySelection& selection) {
  std::unordered_map<std::string_view, std::string_view> code_by_key;
  // Blocking is scanned before warning, so the code recorded first for a key comes from the higher
  // tier when they collide.
  for (const std::vector<size_t>* tier : {&selection.blocking, &selection.warning}) {
    for (const size_t index : *tier) {
      // The stored index is used as a position in all_rules, which holds only when each entry's
      // index equals its place in the list.
      const RuleFacts& facts = all_rules[index].facts;
      // try_emplace keeps the first code seen for a key, so the second rule with that key triggers
      // the error naming both codes.
      const auto [recorded, inserted] = code_by_key.try_emplace(facts.implementation_key, facts.code);
      if (!inserted) {
        return std::unexpected(PolicyError::DuplicateImplementation{
            std::string(recorded->second), std::string(facts.code),
            std::string(facts.implementation_key)});
      }
    }
  }
  return {};
}

}  // namespace policy::detail
